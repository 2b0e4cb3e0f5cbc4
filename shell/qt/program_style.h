// ProgramStyle: the desktop's style as the program's window uses it.
#pragma once
// The desktop's style (Fusion here) as the program's window uses it: the style draws
// everything through its public interface, but the overflow buttons of menu bars and toolbars
// get chevrons of the program's own, drawn at any size rather than read from the style's image
// files.
#include <QProxyStyle>

namespace shell::qt {

class ProgramStyle : public QProxyStyle {
    Q_OBJECT
  public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap sp, const QStyleOption* opt, const QWidget* w) const override;
};

}  // namespace shell::qt
