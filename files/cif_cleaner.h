// The one-time cleaning of a CIF file whose atom loop could not be read (functions).
#pragma once
// The one-time cleaning of a CIF file whose atom loop could not be read: control characters
// become blanks, lines are trimmed, empty lines and comment lines go. The file is rewritten
// in place through a temporary file beside it, after a copy of it was kept as "<path>.bak".
#include <string>
#include <string_view>

namespace mCIF {

// Cleans the file in place. A file whose cleaning changes nothing is left alone, and so is
// its ".bak". Otherwise "<path>.bak" first becomes a copy of this file as it is now, then the
// file is replaced (keeping its mode). HabError (PermissionDenied, DiskFull, ...) when the
// file or its copy cannot be written; the file is then unchanged.
void cleanCIFFile(const std::string& path, char commentChar);

// The text the cleaner writes for the bytes of a file, in one pass over them.
std::string cleanedCIFText(std::string_view bytes, char commentChar);

}  // namespace mCIF
