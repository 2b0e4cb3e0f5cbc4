/*
 * Carries pixels between a cDIBSection and Qt, one row at a time. The section stores its bottom
 * row first and QImage its top row first, so both directions turn the rows over.
 */
#include "exports/qt/bitmap_picture_qt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstring>

#include "platform/services.h"

namespace exports {

void CreateFromPicture(cDIBSection& dib, const QImage& picture) {
    if (picture.isNull() || !dib.Create(picture.width(), picture.height())) return;
    // BGR888 has the section's byte order, so rows can be copied as they are. Only width * 3 bytes
    // are taken, since row lengths may differ by padding; in a picture 3 high, row 0 goes to row
    // 2.
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    const int32_t r = dib.BytesPerScanLine();
    for (int y = 0; y < bgr.height(); ++y)
        std::memcpy(dib.DIBSectionBitsPtr() + static_cast<size_t>(bgr.height() - 1 - y) * r,
                    bgr.constScanLine(y), static_cast<size_t>(bgr.width()) * 3);
}

QImage toImage(const cDIBSection& dib) {
    if (!dib.hDib()) return QImage();
    QImage bgr(dib.Width(), dib.Height(), QImage::Format_BGR888);
    const int32_t r = dib.BytesPerScanLine();
    for (int y = 0; y < dib.Height(); ++y)
        std::memcpy(bgr.scanLine(y),
                    dib.DIBSectionBitsPtr() + static_cast<size_t>(dib.Height() - 1 - y) * r,
                    static_cast<size_t>(dib.Width()) * 3);
    return bgr.convertToFormat(QImage::Format_RGB32);
}

bool CopyToClipboard(const cDIBSection& dib, bool asDIB) {
    if (asDIB) {
        platform::dialogs().msgBox("Noch nicht verfügbar!", platform::vbOKOnly);
        return false;
    }
    QClipboard* clip = QGuiApplication::clipboard();
    // Tested before the clear, so an empty section leaves the clipboard's content alone.
    if (!clip || !dib.hDib()) return false;
    clip->clear();
    clip->setImage(toImage(dib));
    return true;
}

}  // namespace exports
