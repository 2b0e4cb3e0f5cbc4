// writeJPEG: a cDIBSection into a JPEG file at a quality of 1 to 100, through the JPEG
// component (libjpeg-turbo). The file is written beside its target and renamed over it, so
// a failed write leaves the file that was there.
#pragma once
#include <cstdint>
#include <string>

#include "exports/bitmap_picture.h"

namespace exports {

// Base number of errors raised by components, as the picture commands know it.
inline constexpr int vbObjectError = -2147221504;

// True when the file was written. Raises HabError number vbObjectError + 1:
// "IJL-Library kann nicht initialisiert werden: " and a status when the encoder cannot be
// set up for the picture (an empty section), "Speichern fehlgeschlagen" when encoding or
// writing fails (a folder that does not exist, no permission, a full disk).
bool writeJPEG(const cDIBSection& dib, const std::string& fileName, int32_t quality);

}  // namespace exports
