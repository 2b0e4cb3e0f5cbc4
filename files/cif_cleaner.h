#pragma once
// The one-time cleaning of a CIF file whose atom loop could not be read: control characters
// become blanks, lines are trimmed, empty lines and comment lines go. The file is rewritten
// in place through a temporary file beside it; the first cleaning keeps the original as
// "<path>.bak".
#include <string>

namespace mCIF {

// No result; each failing step is skipped. The file is only rewritten when its ".bak" copy
// exists (made now or kept from an earlier cleaning).
void cleanCIFFile(const std::string& path, char commentChar);

// The text the cleaner writes for the bytes of a file.
std::string cleanedCIFText(const std::string& bytes, char commentChar);

}  // namespace mCIF
