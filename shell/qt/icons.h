// The toolbar's pictures (functions).
#pragma once
// The toolbar's pictures, drawn here so the program needs no image files.
#include <QIcon>

namespace shell::qt {
// Icon of toolbar button n (1..23); separators have none.
QIcon toolIcon(int button);
// The program's own picture (a crystal), for the window and the splash.
QIcon programIcon();
// The overflow button's picture of a menu bar or toolbar: chevrons along the bar.
QIcon extensionIcon(bool horizontal);
}  // namespace shell::qt
