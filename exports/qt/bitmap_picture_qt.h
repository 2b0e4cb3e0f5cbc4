// cDIBSection to and from Qt pictures and the clipboard (functions).
#pragma once
// cDIBSection meets Qt: filled from a picture, turned into one, put on the clipboard.
#include <QImage>

#include "exports/bitmap_picture.h"

namespace exports {

// A section of the picture's size holding it; the section stays empty when it cannot be made.
void CreateFromPicture(cDIBSection& dib, const QImage& picture);
QImage toImage(const cDIBSection& dib);
// asDIB true: says "Noch nicht verfügbar!" and returns false. Otherwise the picture goes on
// the clipboard as a bitmap; false when there is no picture or no clipboard.
bool CopyToClipboard(const cDIBSection& dib, bool asDIB);

}  // namespace exports
