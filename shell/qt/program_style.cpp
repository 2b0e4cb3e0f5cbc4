/*
 * Swaps the two toolbar overflow icons for the program's own and passes every other standard icon
 * on to the wrapped style.
 */
#include "shell/qt/program_style.h"

#include "shell/qt/icons.h"

namespace shell::qt {

QIcon ProgramStyle::standardIcon(StandardPixmap sp, const QStyleOption* opt,
                                 const QWidget* w) const {
    if (sp == SP_ToolBarHorizontalExtensionButton) return extensionIcon(true);
    if (sp == SP_ToolBarVerticalExtensionButton) return extensionIcon(false);
    return QProxyStyle::standardIcon(sp, opt, w);
}

}  // namespace shell::qt
