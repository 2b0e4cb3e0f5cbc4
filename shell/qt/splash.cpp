#include "shell/qt/splash.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "shell/qt/icons.h"

namespace shell::qt {

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("frmSplash");
    resize(420, 240);
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

void frmSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0, 110, 120));
    g.setColorAt(1, QColor(0, 40, 60));
    p.fillRect(rect(), g);
    programIcon().paint(&p, QRect(24, 56, 128, 128));
    p.setPen(Qt::white);
    QFont f("Liberation Sans");
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(170, 60, 240, 60), Qt::AlignLeft | Qt::AlignVCenter, "Habitor");
    f.setPixelSize(15);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(172, 120, 240, 24), Qt::AlignLeft | Qt::AlignVCenter, "Crystal Morphology");
    p.drawText(QRect(172, 146, 240, 24), Qt::AlignLeft | Qt::AlignVCenter, "Version 1.4.0");
    p.setPen(QColor(255, 255, 255, 120));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace shell::qt
