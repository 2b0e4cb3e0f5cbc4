// The solids users already have stay exactly as they are: the installed sample crystals and
// the BFDH habits of real cells, built as the program builds them, down to the last bit of
// every coordinate, the order of the vertices and corners and the planes of each vertex.
// The digests were taken from the engine as it was before its tolerances learned to scale;
// the same table passes in every build type and with gcc and clang.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "apply_fixture.h"
#include "sample_source.h"

using namespace applytest;
using mBFDHQV4::CellArray;
using mBFDHQV4::engine;

namespace {

// FNV-1a over the bytes of everything a build leaves behind.
class Digest {
  public:
    template <class T>
    void add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) hash_ = (hash_ ^ b) * 0x100000001B3ull;
    }
    void add(const std::string& text) {
        add(text.size());
        for (unsigned char b : text) hash_ = (hash_ ^ b) * 0x100000001B3ull;
    }
    std::string hex() const {
        char text[19];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
        return text;
    }

  private:
    uint64_t hash_ = 0xCBF29CE484222325ull;
};

struct Built {
    int planes = 0;
    int vertices = 0;
    int present = 0;
    std::string digest;
};

// The solid in the engine now, with the vertices and their plane lists from the vertex search
// run once more on the same planes (the builds release the plane lists at their end, a BFDH
// run the vertices too).
Built describeSolid() {
    auto& e = engine();
    Digest d;
    Built b;
    d.add(e.planeCount), d.add(e.faceCount), d.add(e.vertexCount), d.add(e.solidCentre);
    d.add(e.solidValid), d.add(e.maxDistance), d.add(e.maxRadius), d.add(e.minRadius);
    for (int f = 0; f < e.faceCount; ++f) {
        const auto& face = e.faceList[f];
        d.add(face.present);
        if (face.present == 0) continue;
        ++b.present;
        d.add(face.cornerCount), d.add(face.centre), d.add(face.normal), d.add(face.distance);
        for (const auto& p : face.polygon) d.add(p.x), d.add(p.y), d.add(p.z), d.add(p.vertex);
    }
    b.planes = e.planeCount;
    b.vertices = e.vertexCount;
    const bool kept = static_cast<int>(e.solidVertices.size()) >= e.vertexCount;
    const std::vector<mBFDHQV4::Vec3d> built =
        kept ? std::vector<mBFDHQV4::Vec3d>(e.solidVertices.begin(),
                                            e.solidVertices.begin() + e.vertexCount)
             : std::vector<mBFDHQV4::Vec3d>();
    const mBFDHQV4::Vec3f centre = e.solidCentre;
    mBFDHQV4::findVertices();
    EXPECT_EQ(e.vertexCount, b.vertices);
    EXPECT_EQ(std::memcmp(&e.solidCentre, &centre, sizeof centre), 0);
    for (int v = 0; v < e.vertexCount; ++v) {
        if (kept && v < b.vertices) {
            EXPECT_EQ(std::memcmp(&e.solidVertices[v], &built[v], sizeof built[v]), 0) << v;
        }
        d.add(e.solidVertices[v]), d.add(e.vertexFaces[v]);
    }
    b.digest = d.hex();
    return b;
}

// What a build must give again: its counts and the digest of everything it left.
struct Pinned {
    int planes;
    int vertices;
    int present;
    const char* digest;
};

void expectPinned(const Pinned& pinned) {
    ASSERT_EQ(engine().solidValid, 1);
    const Built b = describeSolid();
    EXPECT_EQ(b.planes, pinned.planes);
    EXPECT_EQ(b.vertices, pinned.vertices);
    EXPECT_EQ(b.present, pinned.present);
    EXPECT_EQ(b.digest, pinned.digest);
}

struct PinnedSample {
    const char* name;
    const char* source;  // under samples/sources
    Pinned pinned;
};

void PrintTo(const PinnedSample& c, std::ostream* os) {
    *os << c.name;
}

class InstalledSamples : public EngineTest, public ::testing::WithParamInterface<PinnedSample> {};

// A sample's text source applied to the face table as the build's sample maker applies it.
void applySample(const std::string& source, links::MemoryGrid& grid) {
    enginetest::SampleSource s = enginetest::readSampleSource(source);
    ASSERT_GT(s.rows.size(), 3u) << source;
    grid.setRowCount(static_cast<int>(s.rows.size()) + 11);
    for (size_t r = 0; r < s.rows.size(); ++r) {
        const enginetest::SampleRow& f = s.rows[r];
        grid.setFace(static_cast<int>(r) + 1, f.h, f.k, f.l, f.distance, f.colour);
    }
    mBFDHQV4::applyEditorFaces(s.cell, grid, 0);
}

TEST_P(InstalledSamples, AreBuiltBitForBitAsBefore) {
    applySample(GetParam().source, grid);
    expectPinned(GetParam().pinned);
}

INSTANTIATE_TEST_SUITE_P(
    Pinned, InstalledSamples,
    ::testing::Values(
        PinnedSample{"Calcite", "Calcite.qvr", {18, 26, 18, "93ddd5c0b9a36f1f"}},
        PinnedSample{"Pyrite", "Pyrite.qvr", {18, 32, 18, "bc9c8a87f982e1fc"}},
        PinnedSample{"Quartz", "Quartz.qvr", {18, 32, 18, "a4844a060b551aaf"}},
        PinnedSample{"Alum", "SampleSetA/alaun2.qvr", {26, 48, 26, "24dad6efd9b9c679"}},
        PinnedSample{"Fluorite", "SampleSetA/Fluorite.qvr", {14, 24, 14, "147339b7cf304596"}},
        PinnedSample{"Garnet", "SampleSetA/Garnet.qvr", {36, 62, 36, "e8bdf32031fff958"}},
        PinnedSample{"Halite", "SampleSetA/Halite.qvr", {14, 24, 14, "c70f04cc1e1c730d"}},
        PinnedSample{"Apatite", "SampleSetB/Apatite.qvr", {20, 24, 20, "8b0a09f80087aede"}},
        PinnedSample{"Beryl", "SampleSetB/Beryl.qvr", {20, 36, 20, "449b6a7c5d4bd532"}},
        PinnedSample{"Rutile", "SampleSetB/Rutile.qvr", {24, 42, 24, "9b1d734909ec310d"}},
        PinnedSample{"Zircon", "SampleSetB/Zircon.qvr", {16, 26, 16, "b4e2b4747c29bfc8"}},
        PinnedSample{"Albite", "SampleSetC/Albite.qvr", {12, 20, 12, "376987aaf312a03f"}},
        PinnedSample{"Gypsum", "SampleSetC/Gypsum.qvr", {10, 12, 10, "45ec90da9c85c28a"}},
        PinnedSample{"Olivine", "SampleSetC/Olivine.qvr", {22, 40, 22, "ac7d137ab0d9acfc"}},
        PinnedSample{"Orthoclase", "SampleSetC/Orthoclase.qvr", {12, 20, 12, "20f97feccd340809"}},
        PinnedSample{"Topaz", "SampleSetC/Topaz.qvr", {22, 36, 22, "c9cd9769fdec2f51"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PinnedBFDH {
    const char* name;
    CellArray cell;  // degrees; the index limit automatic
    Pinned pinned;
};

void PrintTo(const PinnedBFDH& c, std::ostream* os) {
    *os << c.name;
}

class BFDHCrystals : public EngineTest, public ::testing::WithParamInterface<PinnedBFDH> {};

TEST_P(BFDHCrystals, AreBuiltBitForBitAsBefore) {
    CellArray cell = GetParam().cell;
    mBFDHQV4::runBFDH(cell, nullptr, 1);
    expectPinned(GetParam().pinned);
}

INSTANTIATE_TEST_SUITE_P(
    Pinned, BFDHCrystals,
    ::testing::Values(
        PinnedBFDH{
            "Quartz", {4.913f, 4.913f, 5.405f, 90, 90, 120}, {21, 12, 8, "640bacb96be2f29f"}},
        PinnedBFDH{
            "Calcite", {4.99f, 4.99f, 17.061f, 90, 90, 120}, {73, 12, 8, "272a7683694ffb5d"}},
        PinnedBFDH{"Halite", {5.64f, 5.64f, 5.64f, 90, 90, 90}, {26, 8, 6, "eaf95d4cca446023"}},
        PinnedBFDH{"Albite",
                   {8.144f, 12.787f, 7.16f, 94.26f, 116.6f, 87.67f},
                   {55, 24, 14, "61d9ce96e5500b0a"}},
        PinnedBFDH{
            "Muscovite", {5.19f, 9.03f, 20.11f, 90, 95.78f, 90}, {185, 12, 8, "85b46838ae276e78"}},
        PinnedBFDH{"Kaolinite",
                   {5.15f, 8.94f, 7.39f, 91.93f, 105.04f, 89.79f},
                   {67, 24, 14, "eb568c6c1c275da6"}},
        PinnedBFDH{
            "Gypsum", {6.284f, 15.2f, 6.523f, 90, 127.41f, 90}, {57, 12, 8, "ee0db9f2220dbfb2"}},
        PinnedBFDH{"Orthoclase",
                   {8.562f, 12.996f, 7.193f, 90, 116.01f, 90},
                   {63, 12, 8, "e170381f491fbada"}},
        PinnedBFDH{"Topaz", {4.65f, 8.8f, 8.39f, 90, 90, 90}, {104, 8, 6, "461cc23ca51322d2"}},
        PinnedBFDH{"Olivine", {4.756f, 10.207f, 5.98f, 90, 90, 90}, {80, 8, 6, "374c24bd62579a39"}},
        PinnedBFDH{"PlatyTriclinic", {4, 14, 24, 86, 93, 99}, {425, 24, 14, "a2a4139a83cf357c"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
