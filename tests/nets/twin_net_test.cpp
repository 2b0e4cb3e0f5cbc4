// Twinned crystals unfold into paper models that fold: every edge of a face is glued to
// exactly one other face, and each set of faces glued together lies in the net as one piece
// whose shared edges meet. Also after the twin was saved as a native file and opened again.
#include <cmath>
#include <filesystem>
#include <map>
#include <numeric>

#include "engine/loaded.h"
#include "engine/twin.h"
#include "files/native_file.h"
#include "files/record_model.h"
#include "net_fixture.h"
#include "platform/errors.h"

using namespace nettest;

namespace {

struct Fold {
    int faces = 0;
    int pieces = 0;         // sets of faces glued to each other
    int unpairedEdges = 0;  // edges glued to no face, or to more than one
    int openJoins = 0;      // faces of one piece that the net does not join edge to edge
};

// What folding the net would give.
Fold fold(const nets::NetState& net) {
    Fold r;
    const int F = net.unfoldedCount;
    r.faces = F;
    std::vector<int> glue(F), join(F);
    std::iota(glue.begin(), glue.end(), 0);
    std::iota(join.begin(), join.end(), 0);
    auto root = [](std::vector<int>& u, int i) {
        while (u[i] != i) i = u[i] = u[u[i]];
        return i;
    };
    double edgeSum = 0;
    int edges = 0;
    for (int i = 0; i < F; ++i)
        for (int k = 1; k <= net.netFaces[i].vertexCount; ++k, ++edges)
            edgeSum += dist2(net.netFaces[i].points[k - 1], net.netFaces[i].points[k]);
    const double tol = 1e-3 * edgeSum / std::max(edges, 1);
    for (int i = 0; i < F; ++i) {
        const auto& a = net.netFaces[i];
        for (int k = 1; k <= a.vertexCount; ++k) {
            int partners = 0;
            for (int j = 0; j < F; ++j) {
                if (j == i) continue;
                const auto& b = net.netFaces[j];
                for (int m = 1; m <= b.vertexCount; ++m) {
                    if (a.points[k - 1][2] != b.points[m][2] ||
                        a.points[k][2] != b.points[m - 1][2])
                        continue;
                    ++partners;
                    glue[root(glue, i)] = root(glue, j);
                    if (dist2(a.points[k - 1], b.points[m]) < tol &&
                        dist2(a.points[k], b.points[m - 1]) < tol)
                        join[root(join, i)] = root(join, j);
                }
            }
            if (partners != 1) ++r.unpairedEdges;
        }
    }
    for (int i = 0; i < F; ++i) {
        if (root(glue, i) == i) ++r.pieces;
        for (int j = 0; j < F; ++j)
            if (root(glue, i) == root(glue, j) && root(join, i) != root(join, j)) ++r.openJoins;
    }
    return r;
}

nets::NetState unfoldTwin() {
    nets::NetState net;
    nets::NetTexts texts;
    net.netTitle = "Twin";
    nets::PolyNet(net, faces(), faceCount(), 600, 400, texts);
    EXPECT_EQ(*texts.titlePanel, "Twin  (rotate with mouse)");
    return net;
}

// The face table's AddHKL as the editor does it: the face in the first free row, the crystal
// computed again, the row cleared.
void installAddHKL() {
    links::mainWindow().AddHKL = [](int16_t h, int16_t k, int16_t l, float d, int16_t clearAfter) {
        auto& grid = table();
        int r = 1;
        while (!(grid.textMatrix(r, 2) + grid.textMatrix(r, 3) + grid.textMatrix(r, 4)).empty())
            ++r;
        grid.setFace(r, conv::str(h), conv::str(k), conv::str(l), conv::str(d), 0x808080);
        mBFDHQV4::CellArray cell{5, 5, 5, 90, 90, 90};
        mBFDHQV4::applyEditorFaces(cell, grid, 0);
        if (clearAfter != 0)
            for (int c = 2; c <= 5; ++c) grid.setTextMatrix(r, c, "");
    };
}

struct TwinCase {
    const char* name;
    int type;  // 0 translation, 1 rotation, 2 contact twin at a composition plane
    mBFDHQV4::Vec3f vector;
    float angle;
    int faces, pieces;
};

std::ostream& operator<<(std::ostream& out, const TwinCase& c) {
    return out << c.name;
}

void makeTwin(const TwinCase& c) {
    cube();
    auto& t = mBFDHQV4::engine().twinSettings;
    t.twinVector = c.vector;
    if (c.type == 0) mBFDHQV4::twinByTranslation(c.vector);
    if (c.type == 1) mBFDHQV4::twinByRotation(c.vector, c.angle);
    if (c.type == 2) {
        installAddHKL();
        t.twinHKL = {1, 0, 0};
        mBFDHQV4::twinByHalfTurn(-1);
    }
}

class TwinNet : public ::testing::TestWithParam<TwinCase> {
  protected:
    platform::testing::Scripted scripted;
};

TEST_P(TwinNet, FoldsIntoEachIndividual) {
    makeTwin(GetParam());
    const Fold f = fold(unfoldTwin());
    EXPECT_EQ(f.faces, GetParam().faces);
    EXPECT_EQ(f.unpairedEdges, 0);
    EXPECT_EQ(f.pieces, GetParam().pieces);
    EXPECT_EQ(f.openJoins, 0);
    EXPECT_TRUE(scripted.dialogs.shown.empty());
}

const float kThird = 0.57735027f;
INSTANTIATE_TEST_SUITE_P(
    Twins, TwinNet,
    ::testing::Values(TwinCase{"RotationAbout111By60", 1, {kThird, kThird, kThird}, 60, 12, 2},
                      TwinCase{"ParallelGrowth", 0, {3, 0.5f, 0}, 0, 12, 2},
                      // The two halves meet at the plane and fold into one solid.
                      TwinCase{"ContactTwinAt100", 2, {1, 0, 0}, 0, 10, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Saved as a native document and opened again, the twin keeps both individuals, their own
// corners, and a net that folds.
TEST(TwinDocument, SavedAndOpenedAgainStillFolds) {
    platform::testing::Scripted scripted;
    namespace fs = std::filesystem;
    std::string error;
    const std::string exe = fs::canonical("/proc/self/exe").parent_path().string() + "/";
    auto control = mQV4IMPORT::loadCipherControl(exe + "libsealkit1.so", &error);
    ASSERT_NE(control, nullptr) << error;
    std::string t = fs::temp_directory_path().string() + "/habtwin.XXXXXX";
    const std::string dir = std::string(::mkdtemp(t.data())) + "/";
    auto& ctx = mQV4IMPORT::nativeFileContext();
    ctx.cipherControl = control.get();
    ctx.scratchFolder = dir;

    makeTwin({"", 1, {kThird, kThird, kThird}, 60, 0, 0});
    const auto before =
        std::vector<mBFDHQV4::FaceRecord>(faces().begin(), faces().begin() + faceCount());
    mQV4IMPORT::saveNativeFile(dir + "twin.hbr", mQV4IMPORT::collectRecord("Twin", 32));

    mBFDHQV4::resetEngine();
    const auto record = mQV4IMPORT::readNativeFile(dir + "twin.hbr");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->nIndividuals, 2);
    mQV4IMPORT::loadRecordIntoModel(*record);
    mBFDHQV4::CellArray cell = record->cell;
    mBFDHQV4::rebuildFromFileRecord(cell);
    ASSERT_EQ(faceCount(), 12);
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(faces()[i].polygon.size(), before[i].polygon.size());
        for (size_t k = 0; k < before[i].polygon.size(); ++k) {
            EXPECT_EQ(faces()[i].polygon[k].vertex, before[i].polygon[k].vertex);
            EXPECT_NEAR(faces()[i].polygon[k].x, before[i].polygon[k].x, 1e-5);
        }
    }
    const Fold f = fold(unfoldTwin());
    EXPECT_EQ(f.faces, 12);
    EXPECT_EQ(f.unpairedEdges, 0);
    EXPECT_EQ(f.pieces, 2);
    EXPECT_EQ(f.openJoins, 0);

    ctx = {};
    fs::remove_all(dir);
}

}  // namespace
