// Small services of the shell module every part may use (functions).
#pragma once
// Small services of the shell module every part may use.
#include <string>

namespace shell {

// Turns every comma of text into a point and returns the (changed) text.
std::string fixDecimalPoint(std::string& text);

}  // namespace shell
