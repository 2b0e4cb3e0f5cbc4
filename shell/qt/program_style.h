#pragma once
// The desktop's style (Fusion here) as the program's window uses it: the same look, without
// the style's own image files at start. Reading the first of them (the overflow buttons'
// pictures, the group boxes' frame) makes Qt load every image plugin of the system to ask
// which one reads it, some 5 ms and half a megabyte of the start.
#include <QProxyStyle>

namespace shell::qt {

class ProgramStyle : public QProxyStyle {
    Q_OBJECT
  public:
    using QProxyStyle::QProxyStyle;
    // Chevrons of the program's own for the overflow buttons of menu bars and toolbars.
    QIcon standardIcon(StandardPixmap sp, const QStyleOption* opt,
                       const QWidget* w) const override;
    // Group boxes framed as the style frames them, its frame picture read as the PNG it is.
    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p,
                       const QWidget* w) const override;
};

}  // namespace shell::qt
