/*
 * Encodes the section in memory and only then replaces the file, so an encoding failure never
 * touches the target. Both kinds of failure leave as errors with the same number, told apart by
 * their text alone.
 */
#include "exports/jpeg_writer.h"

#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/pictures/jpeg_encoder.h"

namespace exports {

bool writeJPEG(const cDIBSection& dib, const std::string& fileName, int32_t quality) {
    std::vector<uint8_t> bytes;
    try {
        bytes = platform::jpeg::encodeBottomUpBGR(dib.DIBSectionBitsPtr(), dib.Width(),
                                                  dib.Height(), dib.BytesPerScanLine(), quality);
    } catch (const platform::jpeg::Error& e) {
        // Only a failure to set up the encoder carries its status on; an error from any later
        // stage gets the general text below.
        if (e.stage == platform::jpeg::Error::Init)
            err::raise(vbObjectError + 1,
                       "IJL-Library kann nicht initialisiert werden: " + std::to_string(e.status));
        err::raise(vbObjectError + 1, "Speichern fehlgeschlagen");
    }
    try {
        platform::writeFileReplacing(fileName, bytes);
    } catch (const HabError&) {
        err::raise(vbObjectError + 1, "Speichern fehlgeschlagen");
    }
    return true;
}

}  // namespace exports
