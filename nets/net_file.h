// NetFileContent: the net file (.hbn).
#pragma once
// The net file (.hbn): one flat net, little-endian, no signature.
//   int16 F; F x { int32 colour; int16 U; int16 L; L+1 bytes label (UTF-16LE);
//                  (U+1) x { float x, y, id } }; int16 T; T+1 bytes title (UTF-16LE)
// L and T are the index of the text's last byte (-1 for an empty text).
#include <cstdint>
#include <string>
#include <vector>

#include "nets/net_model.h"

namespace nets {

// Writes faces 0..count-1 and the title through a unique temporary file created beside the
// target and renamed over it, so a failed write leaves an older file as it was and nothing
// else in the folder is touched. HabError on failure (a read-only file is refused).
void writeNetFile(const std::string& path, const std::vector<NetFace>& faces, int16_t count,
                  const std::string& title);
std::string netFileBytes(const std::vector<NetFace>& faces, int16_t count,
                         const std::string& title);

struct NetFileContent {
    std::vector<NetFace> faces;
    std::string title;
    int32_t edges = 0;  // sum of the corner counts
    int16_t maxId = 0;  // largest corner id (0 when there is none above 0)
};
// Reads a whole net; anything that does not fit the layout (a count past the file's end, a
// negative count, a text of an odd byte count, a point that is not a finite number) raises
// HabError and nothing is returned. Bytes after the title are not read.
NetFileContent readNetFile(const std::string& path);
NetFileContent parseNetFile(const std::string& bytes);

// UTF-8 <-> UTF-16LE bytes of the file's texts.
std::string toUtf16le(const std::string& utf8);
std::string fromUtf16le(const std::string& bytes);

}  // namespace nets
