// The nets the unfolding makes, held to the last bit: every sample crystal from every starting
// face, and big BFDH crystals of real cells from a spread of starting faces; every face of
// them congruent to its crystal face, and the overlaps the unfolding counts in them those
// that the areas the faces share show. Each crystal is
// unfolded from the faces the engine built for it, stored under tests/data/nets, so the nets
// stay pinned when the engine's solids move; the fingerprint of a net takes in its faces,
// their order, colours, labels and points, the texts and log of the run and how it ended.
//
// HABITOR_NET_GOLDEN_WRITE=<folder> builds the crystals with the engine, writes their faces
// and the fingerprints of their nets into that folder and checks nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>

#include "../param_names.h"
#include "net_fixture.h"
#include "platform/conv.h"
#include "platform/errors.h"

using nets::NetState;
using nets::NetTexts;

namespace {

constexpr float kW = 600, kH = 400;

struct Case {
    std::string name;
    std::string source;          // a sample's text file; empty for a BFDH crystal
    mBFDHQV4::CellArray cell{};  // a BFDH crystal's cell, degrees
    int16_t maxIndex = 0;
    int16_t law = 0;  // 0 D = 1/d; 1 D = Exp(-kd), which with a small k keeps nearly every plane
    float k = 0;
    bool everyStart = true;  // every starting face, or a spread of them
};

std::vector<Case> cases() {
    std::vector<Case> v;
    for (const std::string& path : nettest::sampleSources()) {
        const auto slash = path.rfind('/'), dot = path.rfind('.');
        v.push_back({path.substr(slash + 1, dot - slash - 1), path});
    }
    v.push_back({"PlatyBFDH", "", {4, 14, 24, 86, 93, 99}, 6, 0, 0, true});
    v.push_back({"MuscoviteBFDH", "", {5.19f, 9.03f, 20.1f, 90, 95.8f, 90}, 7, 1, 0.001f, false});
    v.push_back({"PlatyExpBFDH", "", {4, 14, 24, 86, 93, 99}, 10, 1, 0.01f, false});
    return v;
}

std::string dataFolder() {
    return std::string(HABITOR_TEST_DATA) + "/nets/";
}

// ---- the faces fed to the unfolding -------------------------------------------------------
// Present faces only, in order; corners by id, with the coordinates of every id once (the
// engine gives every corner of an id the same point). Coordinates are 32-bit floats, the
// width the unfolding works in, written with enough digits to come back to the bit.

void writeFaces(const std::string& path, const std::vector<mBFDHQV4::FaceRecord>& list, int last) {
    std::map<int, std::array<double, 3>> corners;
    std::vector<const mBFDHQV4::FaceRecord*> present;
    for (int i = 0; i <= last; ++i) {
        const auto& f = list[i];
        if (f.present == 0) continue;
        present.push_back(&f);
        for (int k = 0; k < f.cornerCount; ++k) {
            const auto& p = f.polygon[k];
            const std::array<double, 3> xyz{float(p.x), float(p.y), float(p.z)};
            const auto [it, fresh] = corners.emplace(p.vertex, xyz);
            if (!fresh && it->second != xyz)
                throw std::runtime_error("corner " + std::to_string(p.vertex) + " has two points");
        }
    }
    std::ofstream out(path, std::ios::binary);
    char buf[96];
    out << "corners " << corners.size() << "\n";
    for (const auto& [id, p] : corners) {
        std::snprintf(buf, sizeof buf, "%d %.9g %.9g %.9g\n", id, p[0], p[1], p[2]);
        out << buf;
    }
    out << "faces " << present.size() << "\n";
    for (const auto* f : present) {
        const std::string label(conv::trimEndView(f->label));
        std::snprintf(buf, sizeof buf, "%d %.9g %.9g %.9g %d", f->colour, f->normal[0],
                      f->normal[1], f->normal[2], f->cornerCount);
        out << std::quoted(label) << " " << buf;
        for (int k = 0; k < f->cornerCount; ++k) out << " " << f->polygon[k].vertex;
        out << "\n";
    }
}

// The face list as the engine keeps it: the faces and one empty record after them.
std::vector<mBFDHQV4::FaceRecord> readFaces(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string word;
    size_t n = 0;
    in >> word >> n;
    if (!in || word != "corners") throw std::runtime_error("cannot read " + path);
    std::map<int, std::array<float, 3>> corners;
    for (size_t i = 0; i < n; ++i) {
        int id = 0;
        std::string x, y, z;
        in >> id >> x >> y >> z;
        corners[id] = {std::strtof(x.c_str(), nullptr), std::strtof(y.c_str(), nullptr),
                       std::strtof(z.c_str(), nullptr)};
    }
    in >> word >> n;
    if (!in || word != "faces") throw std::runtime_error("cannot read the faces of " + path);
    std::vector<mBFDHQV4::FaceRecord> list(n + 1);
    for (size_t i = 0; i < n; ++i) {
        auto& f = list[i];
        std::string label, nx, ny, nz;
        int count = 0;
        in >> std::quoted(label) >> f.colour >> nx >> ny >> nz >> count;
        f.setLabel(label);
        f.normal = {std::strtof(nx.c_str(), nullptr), std::strtof(ny.c_str(), nullptr),
                    std::strtof(nz.c_str(), nullptr)};
        f.present = 1;
        f.cornerCount = static_cast<int16_t>(count);
        for (int k = 0; k < count; ++k) {
            int id = 0;
            in >> id;
            const auto& p = corners.at(id);
            f.polygon.push_back({p[0], p[1], p[2], static_cast<int16_t>(id)});
        }
    }
    if (!in) throw std::runtime_error("cannot read the faces of " + path);
    return list;
}

// ---- the fingerprint of a net -------------------------------------------------------------

struct Fingerprint {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    }
    template <class T>
    void add(const T& v) {
        bytes(&v, sizeof v);
    }
    void add(const std::string& s) {
        add(s.size());
        bytes(s.data(), s.size());
    }
    void add(const std::optional<std::string>& s) {
        add(s.has_value());
        if (s) add(*s);
    }
};

// Unfolds from start; odd starting faces run with the log shown, so the neighbour lines of
// every visit are part of the net's fingerprint too.
uint64_t unfoldFingerprint(const std::vector<mBFDHQV4::FaceRecord>& list, int16_t start) {
    NetState net;
    NetTexts texts;
    net.startFace = start;
    net.netTitle = "Golden";
    net.logShown = start % 2 == 1;
    std::string failure = "none";
    try {
        nets::PolyNet(net, list, static_cast<int16_t>(list.size() - 1), kW, kH, texts);
    } catch (const HabError& e) {
        failure = std::to_string(e.number) + " " + e.description;
    }
    Fingerprint f;
    f.add(failure);
    f.add(texts.details);
    f.add(texts.titlePanel);
    f.add(texts.caption);
    f.add(net.log);
    f.add(net.netReady);
    f.add(net.unfoldedCount);
    f.add(net.netFaceCount);
    f.add(net.startFace);
    f.add(net.overlapPairs);
    f.add(net.placedFlags.size());
    for (int16_t p : net.placedFlags) f.add(p);
    f.add(net.netFaces.size());
    for (const auto& face : net.netFaces) {
        f.add(face.vertexCount);
        f.add(face.color);
        f.add(face.label);
        f.add(face.points.size());
        for (const auto& p : face.points) f.bytes(p.data(), sizeof(float) * 3);
    }
    return f.h;
}

std::vector<int16_t> startsFor(const Case& c, int faces) {
    std::vector<int16_t> s;
    if (c.everyStart) {
        for (int i = 0; i < faces; ++i) s.push_back(static_cast<int16_t>(i));
        return s;
    }
    for (int k = 0; k < 8; ++k) s.push_back(static_cast<int16_t>(k * (faces - 1) / 7));
    return s;
}

void buildWithEngine(const Case& c) {
    if (!c.source.empty()) {
        nettest::sample(c.source);
        return;
    }
    mBFDHQV4::resetEngine();
    mBFDHQV4::setBFDHDialog(nullptr);
    auto& o = mBFDHQV4::engine().bfdhOptions;
    o.maxIndex = c.maxIndex;
    o.law = c.law;
    o.k = c.k;
    mBFDHQV4::CellArray cell = c.cell;
    mBFDHQV4::runBFDH(cell, nullptr, 1);
}

// name -> (starting face -> fingerprint)
std::map<std::string, std::map<int, uint64_t>> readGolden() {
    std::map<std::string, std::map<int, uint64_t>> g;
    std::ifstream in(dataFolder() + "golden.txt");
    std::string name, hash;
    int start = 0;
    while (in >> name >> start >> hash) g[name][start] = std::stoull(hash, nullptr, 16);
    return g;
}

class NetGoldenTest : public ::testing::TestWithParam<Case> {
  protected:
    platform::testing::Scripted scripted;
};

TEST_P(NetGoldenTest, NetIsUnchangedFromEveryStartingFace) {
    const Case& c = GetParam();
    const auto list = readFaces(dataFolder() + c.name + ".faces");
    const int faces = static_cast<int>(list.size()) - 1;
    const auto golden = readGolden();
    ASSERT_TRUE(golden.count(c.name)) << "no fingerprints for " << c.name;
    const auto& mine = golden.at(c.name);
    const auto starts = startsFor(c, faces);
    ASSERT_EQ(mine.size(), std::set<int16_t>(starts.begin(), starts.end()).size());
    for (int16_t s : starts) {
        ASSERT_TRUE(mine.count(s)) << "starting face " << s;
        char hex[24];
        std::snprintf(hex, sizeof hex, "%016llx",
                      static_cast<unsigned long long>(unfoldFingerprint(list, s)));
        char want[24];
        std::snprintf(want, sizeof want, "%016llx", static_cast<unsigned long long>(mine.at(s)));
        EXPECT_STREQ(hex, want) << c.name << " from starting face " << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Crystals, NetGoldenTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             return testnames::spell(i.param.name);
                         });

// Every face of every crystal above laid out congruent to its crystal face: those of the BFDH
// crystals too, where a corner the solid's rounding left turning the wrong way once folded
// the rest of its face over. The faces are laid out alike from every starting face.
class NetShapeTest : public ::testing::TestWithParam<Case> {
  protected:
    platform::testing::Scripted scripted;
};

TEST_P(NetShapeTest, EveryFaceCongruentToItsCrystalFace) {
    const auto list = readFaces(dataFolder() + GetParam().name + ".faces");
    const int last = static_cast<int>(list.size()) - 1;
    NetState net;
    NetTexts texts;
    nets::PolyNet(net, list, static_cast<int16_t>(last), kW, kH, texts);
    const nettest::Stray st = nettest::netStray(net, nettest::presentRecords(list, last));
    EXPECT_LT(st.worst, 3e-4) << "face " << st.face;
    EXPECT_EQ(st.mirrored, 0);
}

INSTANTIATE_TEST_SUITE_P(Crystals, NetShapeTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             return testnames::spell(i.param.name);
                         });

// The pairs of faces that overlap in each net above, as the unfolding counts them, are the
// pairs whose shared region holds a disc a thousandth of the mean edge wide: the BFDH crystal
// of a platy cell by D = Exp(-0.01 d) overlaps in every net, by whole faces and by corners
// poking a little way in.
class NetOverlapCountTest : public ::testing::TestWithParam<Case> {
  protected:
    platform::testing::Scripted scripted;
};

TEST_P(NetOverlapCountTest, MatchesTheSharedAreas) {
    const auto list = readFaces(dataFolder() + GetParam().name + ".faces");
    const int last = static_cast<int>(list.size()) - 1;
    for (int16_t s : startsFor(GetParam(), last)) {
        NetState net;
        NetTexts texts;
        net.startFace = s;
        nets::PolyNet(net, list, static_cast<int16_t>(last), kW, kH, texts);
        EXPECT_EQ(net.overlapPairs, nettest::overlappingPairs(net)) << "starting face " << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Crystals, NetOverlapCountTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             return testnames::spell(i.param.name);
                         });

// Writes the faces of every crystal and the fingerprints of their nets when asked to.
class GoldenWriter : public ::testing::Environment {
  public:
    void SetUp() override {
        const char* dir = std::getenv("HABITOR_NET_GOLDEN_WRITE");
        if (!dir || !*dir) return;
        platform::testing::Scripted scripted;
        const std::string folder = std::string(dir) + "/";
        std::ofstream golden(folder + "golden.txt", std::ios::binary);
        for (const Case& c : cases()) {
            buildWithEngine(c);
            const auto& e = mBFDHQV4::engine();
            writeFaces(folder + c.name + ".faces", e.faceList,
                       std::min<int>(e.faceCount, static_cast<int>(e.faceList.size()) - 1));
            const auto list = readFaces(folder + c.name + ".faces");
            const int faces = static_cast<int>(list.size()) - 1;
            std::set<int16_t> seen;
            for (int16_t s : startsFor(c, faces)) {
                if (!seen.insert(s).second) continue;
                char line[96];
                std::snprintf(line, sizeof line, "%s %d %016llx\n", c.name.c_str(), s,
                              static_cast<unsigned long long>(unfoldFingerprint(list, s)));
                golden << line;
            }
            std::printf("%s: %d faces\n", c.name.c_str(), faces);
        }
    }
};

const auto* const kWriter = ::testing::AddGlobalTestEnvironment(new GoldenWriter);

}  // namespace
