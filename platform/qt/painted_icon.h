// Toolbar pictures drawn in code (functions).
#pragma once
// Toolbar pictures drawn in code, so the windows need no image files.
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <functional>

namespace platform::qt {

// A 20 x 20 picture on a transparent ground, drawn smoothed.
inline QIcon paintedIcon(const std::function<void(QPainter&)>& draw) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return QIcon(pm);
}

}  // namespace platform::qt
