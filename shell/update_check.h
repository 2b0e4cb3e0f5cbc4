#pragma once
// The update check: "version.txt" from the maker's site compared with the running version.
#include <string>

#include "shell/version.h"

namespace shell {

// The dialog's text for a downloaded "version.txt": LF line ends become CR LF (when the
// text has no CR); a first line of three point-separated numbers gives the verdict
// "- Update Available -" (followed by a blank line and the text) or "- No Update Available -";
// any other first line shows the text unchanged.
std::string updateText(std::string downloaded, const ProgramVersion& running = kProgramVersion);

// Fetches the version file through the transfer and returns the dialog's text. A failed or
// empty fetch gives a text that says the check failed and why.
std::string checkUpdateText(const std::string& versionUrl);

// " Update Check   (you have version 1.4.0)"
std::string updateCaption(const ProgramVersion& running = kProgramVersion);

}  // namespace shell
