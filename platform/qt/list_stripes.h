// The striped background the program's file lists share (functions).
#pragma once
// The striped background the program's file lists share.
#include <QPixmap>

class QTreeWidget;

namespace platform::qt {

// Lays the striped picture under a list of rows: rows alternate between RGB(234, 244, 244)
// and RGB(196, 225, 225), each with a line of RGB(175, 216, 216) along its top. A list
// without rows is left alone. Returns the picture (four rows high).
QPixmap paintListStripes(QTreeWidget* list);

}  // namespace platform::qt
