#pragma once
// Small services of the shell module every part may use.
#include <string>

namespace shell {

// The program's title, used on its message boxes.
inline constexpr const char* kProgramTitle = "Habitor";

// True when path may be written: a file that exists (at least one byte) is made writable for
// its owner and the user is asked "File already exists. Do you want to overwrite it?";
// a missing or empty file gives true without a question.
bool askOverwrite(const std::string& path);

// Turns every comma of text into a point and returns the (changed) text.
std::string fixDecimalPoint(std::string& text);

}  // namespace shell
