// The plain record image: byte layout, and refusal of every kind of damaged image.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "files/file_record.h"
#include "platform/errors.h"
#include "test_support.h"

using namespace mQV4IMPORT;

namespace {

struct Bytes {
    std::vector<uint8_t> b;
    void i16(int v) {
        b.push_back(static_cast<uint8_t>(v & 0xFF));
        b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    void i32(uint32_t v) {
        for (int s = 0; s < 32; s += 8) b.push_back(static_cast<uint8_t>(v >> s));
    }
    void f32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        i32(u);
    }
};

// The cube's image written out field by field, as the layout table lays it down.
std::vector<uint8_t> cubeImageByHand() {
    FileRecord r = filestest::cubeRecord();
    Bytes o;
    for (int v : {1234, 1, 8, 6, 6, 32, 7, 0, 0, 0, 0, 0}) o.i16(v);
    for (float c : r.cell) o.f32(c);
    for (float v : r.vertices) o.f32(v);
    for (auto& p : r.polygons) {
        for (int16_t i : p.indices) o.i16(i);
        o.i32(static_cast<uint32_t>(p.colour));
        o.i16(1);
    }
    for (float v : r.rows) o.f32(v);
    for (char c : std::string("Cube")) {
        o.b.push_back(static_cast<uint8_t>(c));
        o.b.push_back(0);
    }
    return o.b;
}

TEST(RecordImage, CubeIsByteExactAndReadsBack) {
    auto image = encodeRecord(filestest::cubeRecord());
    ASSERT_EQ(image.size(), 344u);
    EXPECT_EQ(image, cubeImageByHand());
    EXPECT_EQ(image[0], 0xD2);
    EXPECT_EQ(image[1], 0x04);
    EXPECT_EQ(image[12], 7);  // t: last byte index of the four-character title

    FileRecord back = decodeRecord(image);
    FileRecord cube = filestest::cubeRecord();
    EXPECT_EQ(back.nVertices, 8);
    EXPECT_EQ(back.nPolygons, 6);
    EXPECT_EQ(back.pointGroup, 32);
    EXPECT_EQ(back.cell, cube.cell);
    EXPECT_EQ(back.vertices, cube.vertices);
    EXPECT_EQ(back.rows, cube.rows);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(back.polygons[i].indices, cube.polygons[i].indices);
        EXPECT_EQ(back.polygons[i].colour, cube.polygons[i].colour);
    }
    EXPECT_EQ(back.title, "Cube");
}

TEST(RecordImage, TitleTravelsAsUtf16) {
    std::string title =
        "Quarz \xE2\x80\x93 \xCE\xB1-SiO\xE2\x82\x82 \xF0\x9F\x92\x8E";  // – α ₂ and a gem
    auto image = encodeRecord(filestest::cubeRecord(title));
    EXPECT_EQ(decodeRecord(image).title, title);
    // Six characters give t = 11 and twelve title bytes.
    auto six = encodeRecord(filestest::cubeRecord("Halite"));
    EXPECT_EQ(six[12], 11);
    EXPECT_EQ(six.size(), 336u + 12u);
}

TEST(RecordImage, AbsentFaceIsStoredWithoutPolygon) {
    FileRecord r = filestest::cubeRecord();
    r.polygons[2].indices = {0};
    auto image = encodeRecord(r);
    EXPECT_EQ(image.size(), 344u - 8u);
    EXPECT_EQ(decodeRecord(image).polygons[2].cornerCount(), 0);
}

TEST(RecordImage, EveryTruncationIsRefused) {
    auto image = encodeRecord(filestest::cubeRecord());
    for (size_t n = 0; n < image.size(); ++n) {
        std::span<const uint8_t> cut(image.data(), n);
        EXPECT_THROW(decodeRecord(cut), HabError) << "length " << n;
    }
}

// One damage per row: the offset of a 16-bit word and what is put there, or a change of the
// tail.
struct Damage {
    const char* name;
    size_t offset;  // of a signed 16-bit word; SIZE_MAX: tail changes below
    int value;
    int tail;  // bytes added (> 0) at the end
};

class DamagedImage : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedImage, IsRefused) {
    auto image = encodeRecord(filestest::cubeRecord());
    const Damage& d = GetParam();
    if (d.offset != SIZE_MAX) {
        image[d.offset] = static_cast<uint8_t>(d.value & 0xFF);
        image[d.offset + 1] = static_cast<uint8_t>((d.value >> 8) & 0xFF);
    }
    for (int i = 0; i < d.tail; ++i) image.push_back(0);
    EXPECT_THROW(decodeRecord(image), HabError);
}

constexpr size_t kPolys = 48 + 96;  // first polygon record
INSTANTIATE_TEST_SUITE_P(
    Native, DamagedImage,
    ::testing::Values(Damage{"mark", 0, 4321, 0}, Damage{"negVertices", 4, -8, 0},
                      Damage{"negPolygons", 6, -1, 0}, Damage{"negRows", 8, -6, 0},
                      Damage{"fewerRows", 8, 5, 0}, Damage{"hugeVertices", 4, 32767, 0},
                      Damage{"hugePolygons", 6, 32767, 0}, Damage{"pointGroup", 10, 35, 0},
                      Damage{"negTitle", 12, -3, 0}, Damage{"oddTitle", 12, 6, 0},
                      Damage{"longTitle", 12, 9, 0}, Damage{"twoCorners", kPolys, 2, 0},
                      Damage{"negCorners", kPolys, -4, 0}, Damage{"manyCorners", kPolys, 30000, 0},
                      Damage{"indexPastList", kPolys + 2, 8, 0},
                      Damage{"negIndex", kPolys + 2, -1, 0}, Damage{"trailing", SIZE_MAX, 0, 1},
                      Damage{"nanCell", 26, 0x7FC0, 0}, Damage{"zeroAngle", 38, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A cell the program cannot use is refused alike by the reader and the writer, so a saved
// document always opens again: the writer names the same fault the reader would.
struct CellFault {
    const char* name;
    std::array<float, 6> cell;
};
class UnusableCellRecord : public ::testing::TestWithParam<CellFault> {};

TEST_P(UnusableCellRecord, IsNeitherWrittenNorRead) {
    FileRecord r = filestest::cubeRecord();
    r.cell = GetParam().cell;
    std::string writerSays;
    try {
        encodeRecord(r);
        FAIL() << "written";
    } catch (const HabError& e) {
        writerSays = e.description;
    }
    auto image = encodeRecord(filestest::cubeRecord());
    for (int i = 0; i < 6; ++i) {
        uint32_t u;
        std::memcpy(&u, &r.cell[static_cast<size_t>(i)], 4);
        for (int b = 0; b < 4; ++b) image[24 + 4 * i + b] = static_cast<uint8_t>(u >> (8 * b));
    }
    try {
        decodeRecord(image);
        FAIL() << "read";
    } catch (const HabError& e) {
        EXPECT_EQ(e.description, writerSays);
    }
    EXPECT_EQ(writerSays, "Invalid file format: cell");
}

INSTANTIATE_TEST_SUITE_P(Native, UnusableCellRecord,
                         ::testing::Values(CellFault{"negativeEdge", {-5, 5, 5, 90, 90, 90}},
                                           CellFault{"angleZero", {5, 5, 5, 0, 90, 90}},
                                           CellFault{"angleStraight", {5, 5, 5, 90, 180, 90}},
                                           CellFault{"anglesThatCloseNoCell",
                                                     {5, 5, 5, 10, 10, 170}},
                                           CellFault{"edgeZero", {5, 0, 5, 90, 90, 90}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
