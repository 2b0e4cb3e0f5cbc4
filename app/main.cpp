/*
 * Hands the command line to runHabitor, whose result becomes the process's exit status.
 */
#include "shell/qt/startup_qt.h"

int main(int argc, char** argv) {
    return shell::qt::runHabitor(argc, argv);
}
