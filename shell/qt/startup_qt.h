#pragma once
// The program's entry: splash, folders, user folder, main window, start document.

namespace shell::qt {
int runHabitor(int argc, char** argv);
}
