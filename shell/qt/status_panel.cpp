/*
 * Paints the label's text itself, elided to the room inside frame, margin and indent, and answers
 * tooltip requests with the whole text when it was cut. Painting and tooltip both go through
 * shownText, so they agree on whether something is missing.
 */
#include "shell/qt/status_panel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace shell::qt {

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent) {
    // Messages are shown as they are written, never read as markup.
    setTextFormat(Qt::PlainText);
}

QRect StatusPanel::textRect() const {
    // The indent a framed label leaves: half an 'x'.
    const int indent = frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    return contentsRect().adjusted(margin() + indent, margin(), -margin() - indent, -margin());
}

QString StatusPanel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, textRect().width());
}

void StatusPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawFrame(&p);
    style()->drawItemText(&p, textRect(), static_cast<int>(alignment()), palette(), isEnabled(),
                          shownText(), foregroundRole());
}

bool StatusPanel::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip && shownText() != text()) {
        QString whole = text();
        // A tooltip that merely repeats the text is left out, so it is not shown twice.
        if (!toolTip().isEmpty() && toolTip() != text()) whole += "\n" + toolTip();
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), whole, this);
        return true;
    }
    // Text that fits gets the label's ordinary tooltip handling.
    return QLabel::event(e);
}

}  // namespace shell::qt
