// StartFile: the program's first steps before the main window.
#pragma once
// The program's first steps before the main window: preparing the user folder from the
// installation beside the executable, and choosing the document to open at start.
#include <optional>
#include <string>
#include <vector>

namespace shell {

// Prepares the user folder (needs initFolders): tells the user and creates DIR_APP when
// missing; when DIR_HKL is missing or "newinstall.txt" lies beside the executable, copies
// the installation's sample documents that are missing (or empty) in DIR_HKL and removes the
// signal file; creates DIR_HTML and brings the applet archives, "bgimg.jpg" and "url.txt"
// over. An error is shown in a "Userfolder Error" box and ends the preparation.
void checkDataDir();

struct StartFile {
    std::string path;
    int source;  // 0 from the command line, 1 the most recent document
};

// The command line's arguments joined by blanks, double quotes removed and trimmed, when it
// names an existing ".hbr" file (extension in any letter case); else the first recent file
// when it exists; else nothing. When the command line names a folder, a missing or an empty
// file, *complaint (if given) receives the message that tells the user so.
std::optional<StartFile> chooseStartFile(const std::vector<std::string>& args,
                                         const std::vector<std::string>& history,
                                         std::string* complaint = nullptr);

}  // namespace shell
