// The documents' names for whole-file reading and file replacement.
#pragma once
// The documents' names for the program's whole-file reading and file replacement.
#include "platform/file_io.h"

namespace mQV4IMPORT {
using platform::readWholeFile;
using platform::removeQuietly;
using platform::replaceWith;
using platform::writeFileReplacing;
}  // namespace mQV4IMPORT
