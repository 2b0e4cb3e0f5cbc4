// The update check against "version.txt" (functions).
#pragma once
// The update check: "version.txt" from the maker's site compared with the running version.
#include <cstddef>
#include <string>

#include "shell/version.h"

namespace shell {

// How long the check may take in all, and the most of "version.txt" it reads.
inline constexpr int kUpdateDeadlineMs = 30000;
inline constexpr size_t kMaxVersionFileBytes = 1u << 20;
// The most of it the dialog shows: release notes are a few lines, and a reply that is
// something else (a web page, a binary) is shown only as far as it tells what it is. A long
// text in the dialog's box costs memory and time far beyond its size.
inline constexpr size_t kShownNotesBytes = 64u << 10;
inline constexpr size_t kShownOtherBytes = 2u << 10;

// The dialog's text for a downloaded "version.txt": LF line ends become CR LF (when the
// text has no CR); a first line of three point-separated whole numbers gives the verdict
// "- Update Available -" (followed by a blank line and the text) or "- No Update Available -";
// any other first line says that the check failed and why, followed by the text. Of the text
// the dialog gets the first kShownNotesBytes after a version line, kShownOtherBytes of
// anything else, and the count of the bytes left out.
std::string updateText(std::string downloaded, const ProgramVersion& running = kProgramVersion);

// Fetches the version file through the transfer and returns the dialog's text. A failed,
// empty or timed-out fetch gives a text that says the check failed and why. A fetch the user
// stopped gives "" and sets *stopped.
std::string checkUpdateText(const std::string& versionUrl, bool* stopped = nullptr);

// " Update Check   (you have version 1.4.0)"
std::string updateCaption(const ProgramVersion& running = kProgramVersion);

}  // namespace shell
