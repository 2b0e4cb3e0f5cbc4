// FileRecord, FilePolygon: the native crystal document in memory and its binary image.
#pragma once
// The native crystal document in memory (FileRecord) and its plain binary image: the bytes
// that lie inside the encrypted envelope of a ".hbr" file. Little-endian, no padding, no
// trailing data. The reader checks the whole image before it hands out a record, so a
// damaged or foreign file never reaches the open document.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mQV4IMPORT {

// One face's polygon. indices[0] is the corner count n, indices[1..n] the vertex index of
// each corner in corner order.
struct FilePolygon {
    int16_t tag = 1;
    int32_t colour = 0;  // RGB, red in the low byte
    std::vector<int16_t> indices{0};

    int16_t cornerCount() const { return indices.empty() ? int16_t(0) : indices[0]; }
};

struct FileRecord {
    int16_t nIndividuals = 1;
    int16_t nVertices = 0;
    int16_t nPolygons = 0;
    int16_t nRows = 0;
    int16_t pointGroup = 0;             // 0 none, 1..34, -1 no selection
    std::array<float, 6> cell{};        // a, b, c, alpha, beta, gamma (degrees)
    std::vector<float> vertices;        // x, y, z per vertex: 3 * nVertices
    std::vector<FilePolygon> polygons;  // nPolygons
    std::vector<float> rows;            // h, k, l, D per row: 4 * nRows
    std::string title;                  // UTF-8

    float row(int r, int column) const { return rows.at(static_cast<size_t>(r) * 4 + column); }
};

// The first word of every plain image.
inline constexpr int16_t kRecordMark = 1234;

// The checks every stored record passes, shared by the reader and the writer: counts not
// negative and agreeing with the arrays, the point group in range, a row for every polygon,
// finite numbers, a cell the engine can use (mBFDHQV4::cellUsable), polygons of 0 or at
// least 3 corners inside the vertex list, a title that fits. HabError naming the fault.
void checkRecord(const FileRecord& record);

// The plain image of a record. A record that checkRecord refuses is not written (HabError);
// the title is stored as UTF-16LE and must not be empty.
std::vector<uint8_t> encodeRecord(const FileRecord& record);

// Reads and checks a whole plain image: the mark, counts not negative and inside the bytes
// present, every polygon with 0 or at least 3 corners whose indices lie inside the vertex
// list, a row for every polygon, finite numbers, a usable cell, a title of whole UTF-16
// units, nothing after the title. Any fault raises HabError with a description that names it.
FileRecord decodeRecord(std::span<const uint8_t> image);

// UTF-8 <-> UTF-16LE bytes of the stored title. Unpaired surrogates and broken UTF-8 become
// U+FFFD, so any title survives the trip into the table.
std::vector<uint8_t> utf8ToUtf16le(const std::string& text);
std::string utf16leToUtf8(std::span<const uint8_t> bytes);

}  // namespace mQV4IMPORT
