// SampleSource: an installed sample crystal's text source, read as the build's sample maker reads
// it.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model.h"

namespace enginetest {

struct SampleRow {
    std::string h, k, l, distance;
    int colour = 0;  // 0x00BBGGRR
};

struct SampleSource {
    std::string title;
    mBFDHQV4::CellArray cell{};
    std::vector<SampleRow> rows;
};

// source is under samples/sources: the title; the cell and point group; the count; rows of
// h k l D and the colour's red, green and blue.
inline SampleSource readSampleSource(const std::string& source) {
    const std::string path = std::string(HABITOR_TEST_DATA) + "/../../samples/sources/" + source;
    SampleSource s;
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::string line;
    std::getline(in, s.title);
    std::getline(in, line);
    std::istringstream cellLine(line);
    for (float& c : s.cell) cellLine >> c;
    int count = 0;
    in >> count;
    for (int r = 0; r < count; ++r) {
        SampleRow row;
        int red = 0, green = 0, blue = 0;
        in >> row.h >> row.k >> row.l >> row.distance >> red >> green >> blue;
        row.colour = red | green << 8 | blue << 16;
        s.rows.push_back(row);
    }
    EXPECT_TRUE(in) << path;
    return s;
}

}  // namespace enginetest
