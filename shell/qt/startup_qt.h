// The program's entry: splash, folders, user folder, main window, start document.
#pragma once
#include <string>
#include <vector>

namespace shell::qt {
class frmQV4;

int runHabitor(int argc, char** argv);

// Opens the document the command line names (its arguments), or else the most recent one;
// a folder, a missing or an empty file named on the command line is told in a message box.
void openStartFile(frmQV4* main, const std::vector<std::string>& args);
}  // namespace shell::qt
