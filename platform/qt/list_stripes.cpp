/*
 * Paints a tile from the first row's measured height and makes it the list's base brush, so the
 * stripes need no per-item colouring.
 */
#include "platform/qt/list_stripes.h"

#include <QPainter>
#include <QTreeWidget>
#include <algorithm>

namespace platform::qt {

QPixmap paintListStripes(QTreeWidget* list) {
    if (list->topLevelItemCount() == 0) return QPixmap();
    // Qt's own alternate row colour would cover the picture on every other row.
    list->setAlternatingRowColors(false);
    int h = list->visualItemRect(list->topLevelItem(0)).height();
    // A hidden first row measures 0.
    if (h <= 0) h = list->fontMetrics().height() + 2;
    const int w = std::max(list->viewport()->width(), 1);
    QPixmap stripes(w, 4 * h);
    stripes.fill(QColor(234, 244, 244));
    {
        QPainter p(&stripes);
        for (int i = 0; i <= 4; ++i) {
            // With h = 20, the darker bands start at y = 20 and 60.
            if (i % 2 == 1) p.fillRect(QRect(0, i * h, w, h), QColor(196, 225, 225));
            p.setPen(QColor(175, 216, 216));
            p.drawLine(0, i * h, w, i * h);
        }
    }
    // The picture repeats down the list, four rows at a time.
    QPalette pal = list->palette();
    pal.setBrush(QPalette::Base, QBrush(stripes));
    list->setPalette(pal);
    list->viewport()->update();
    return stripes;
}

}  // namespace platform::qt
