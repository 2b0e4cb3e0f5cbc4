// Where the other parts of the program join the main window: each creates its controls in
// the containers it owns and fills its hooks. A part that is not built yet leaves its
// commands empty (shell/menus.cpp lists them) and the window shows stand-ins.
#include <QWidget>

#include "shell/qt/hooks.h"

namespace shell::qt {

void connectSubsystems(QWidget* /*mainWindow*/) {}

}  // namespace shell::qt
