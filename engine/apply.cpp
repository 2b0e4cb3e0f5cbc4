#include "engine/apply.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "engine/links.h"
#include "engine/util.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/frame.h"
#include "platform/services.h"

namespace mBFDHQV4 {

namespace {

constexpr int kColourCol = 1;
constexpr int kDistanceCol = 5;
constexpr int kMaxBuilds = 50;
constexpr double kAdjustStep = 0.05;

// Puts the pointer and the table's busy flag back however the recomputation ends, so an
// error raised inside never leaves the table deaf to the user's edits.
class BusyScope {
  public:
    ~BusyScope() { links::editorState().busy = 0; }  // before the pointer goes back

  private:
    platform::BusyPointer pointer_;
};

std::string cellTextOf(const CellArray& c) {
    using conv::str;
    return str(c[0]) + " x " + str(c[1]) + " x " + str(c[2]) + " <" + str(c[3]) + " " + str(c[4]) +
           " " + str(c[5]) + ">";
}

int16_t countFaceRows(const links::Grid& grid) {
    int n = 0;
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (grid.textMatrix(r, kDistanceCol).empty()) break;
        ++n;
    }
    return conv::toInt16(n);
}

// Texts read by a table in another locale may carry decimal commas.
void fixCommas(links::Grid& grid, int n) {
    for (int r = 1; r <= n; ++r)
        for (int c = 2; c <= kDistanceCol; ++c) {
            const std::string text = grid.textMatrix(r, c);
            if (text.find(',') != std::string::npos)
                grid.setTextMatrix(r, c, conv::fixDecimalPoint(text));
        }
}

// One face row as the engine reads it: h, k, l and D.
struct RowValues {
    float h, k, l, d;
};

// A cell text as a 32-bit number; a number too large for one is the row's error.
float rowNumber(const std::string& text, int row, int col) {
    double x = 0;
    try {
        x = conv::val(text);
    } catch (const HabError&) {
        x = HUGE_VAL;
    }
    if (!(std::fabs(x) <= FLT_MAX))
        err::raise(err::Overflow, conv::takes(faceTableField(col, row)));
    return static_cast<float>(x);
}

std::vector<RowValues> readRows(const links::Grid& grid, int n) {
    std::vector<RowValues> rows(static_cast<std::size_t>(n));
    for (int r = 1; r <= n; ++r)
        rows[static_cast<std::size_t>(r - 1)] = {
            rowNumber(grid.textMatrix(r, 2), r, 2), rowNumber(grid.textMatrix(r, 3), r, 3),
            rowNumber(grid.textMatrix(r, 4), r, 4),
            rowNumber(grid.textMatrix(r, kDistanceCol), r, kDistanceCol)};
    return rows;
}

int16_t countCheckedFaceRows(const links::Grid& grid) {
    const int16_t n = countFaceRows(grid);
    if (n > kMaxFaces)
        err::raise(err::Overflow, "Too many faces: a crystal holds at most " +
                                      conv::str(kMaxFaces) + " faces, the table has " +
                                      conv::str(n));
    return n;
}

// Normals, labels and distances of every face from the working planes.
void loadFacesFromPlanes(int n, bool withNormals) {
    auto& e = engine();
    for (int j = 0; j < n; ++j) {
        const auto i = static_cast<std::size_t>(j);
        e.planeDistance[i] = e.planeWorkDistance[i];
        auto& face = e.faceList[i];
        if (withNormals) {
            Vec3f v{e.planeH[i], e.planeK[i], e.planeL[i]};
            hklToNormal(v);
            e.planeNormalX[i] = v[0];
            e.planeNormalY[i] = v[1];
            e.planeNormalZ[i] = v[2];
            face.normal = v;
        }
        face.setLabel(makeLabel(e.planeH[i], e.planeK[i], e.planeL[i]));
        face.distance = e.planeWorkDistance[i];
        face.distance0 = e.planeWorkDistance[i];
    }
}

}  // namespace

std::string openFacesText() {
    const auto& e = engine();
    std::string text = "These faces do not enclose a crystal";
    std::vector<Vec3f> normals;
    for (int i = 0; i < e.planeCount && i < static_cast<int>(e.planeNormalX.size()); ++i) {
        const auto j = static_cast<std::size_t>(i);
        const Vec3f n{e.planeNormalX[j], e.planeNormalY[j], e.planeNormalZ[j]};
        if (n[0] != 0 || n[1] != 0 || n[2] != 0) normals.push_back(n);
    }
    if (normals.empty()) return text;
    // The solid runs on without end along a direction that every face turns away from (or lies
    // along). The simplest face (h k l) whose normal leans farthest that way names the side;
    // a narrower opening than these faces can point at goes unnamed.
    constexpr int kReach = 3;
    constexpr double kAlong = 1e-6;  // rounding of the 32-bit normals
    double best = -1;
    std::array<int, 3> side{};
    for (int sum = 1; sum <= 3 * kReach; ++sum)
        for (int h = -kReach; h <= kReach; ++h)
            for (int k = -kReach; k <= kReach; ++k)
                for (int l = -kReach; l <= kReach; ++l) {
                    if (std::abs(h) + std::abs(k) + std::abs(l) != sum) continue;
                    if (std::gcd(std::gcd(h, k), l) != 1) continue;
                    Vec3f m{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
                    hklToNormal(m);
                    double lean = 1;
                    for (const Vec3f& n : normals)
                        lean = std::min(lean, -(double(n[0]) * m[0] + double(n[1]) * m[1] +
                                                double(n[2]) * m[2]));
                    if (lean > best + kAlong) best = lean, side = {h, k, l};
                }
    if (best >= -kAlong)
        text += ": it is open towards (" + conv::str(side[0]) + " " + conv::str(side[1]) + " " +
                conv::str(side[2]) + ")";
    return text;
}

void checkFaceTable(const links::Grid& grid) {
    readRows(grid, countCheckedFaceRows(grid));
}

bool applyEditorFaces(CellArray& cell, links::Grid& grid, int16_t autoAdjust) {
    auto& e = engine();
    auto& editor = links::editorState();
    auto& window = links::mainWindow();
    BusyScope busyScope;
    platform::Interruptible stoppable;

    // The cell and every row are read and checked before anything changes: a cell or a number
    // the engine cannot use leaves the previous crystal whole and goes to the caller.
    checkCell(cell);
    window.doneEditCell();
    const int16_t n = countCheckedFaceRows(grid);
    grid.setCol(kColourCol);
    editor.busy = -1;
    fixCommas(grid, n);
    const std::vector<RowValues> rows = readRows(grid, n);

    for (int i = 0; i < 6; ++i)
        e.unitCell[static_cast<std::size_t>(i)] = cell[static_cast<std::size_t>(i)];
    e.cellText = cellTextOf(cell);
    for (int i = 3; i < 6; ++i)
        cell[static_cast<std::size_t>(i)] =
            static_cast<float>(cell[static_cast<std::size_t>(i)] * kDegToRad);
    e.maxCellEdge = static_cast<float>(mQV4UTIL::max3(cell[0], cell[1], cell[2]));

    allocatePlanes(n + 1);
    e.faceList.assign(static_cast<std::size_t>(n) + 1, FaceRecord{});
    e.candidateCount = n;
    e.planeCount = n;
    e.faceCount = n;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        grid.setRow(static_cast<int>(i) + 1);
        e.faceList[i].colour = grid.cellBackColor();
        e.planeH[i] = rows[i].h;
        e.planeK[i] = rows[i].k;
        e.planeL[i] = rows[i].l;
        e.planeWorkDistance[i] = rows[i].d;
        e.planeDistance[i] = rows[i].d;
    }
    editor.busy = 0;

    if (!buildCellMatrices(cell)) {
        // The reciprocal matrix is still the previous cell's: normals, polygons and any
        // adjusted distance would belong to a crystal the user did not ask for. The faces
        // are taken over without a solid, and the table keeps its distances and tints.
        loadFacesFromPlanes(n, false);
        e.solidValid = 0;
        e.solidOpen = 0;
        e.vertexCount = 0;
        e.solidVertices.clear();
        e.vertexFaces.clear();
        links::documentState().dataEdited = -1;
        return true;
    }

    int16_t cycles = 0;
    std::string absentList;
    for (;;) {
        ++cycles;
        absentList.clear();
        loadFacesFromPlanes(n, true);

        e.solidValid = 0;
        buildSolid();
        if (mQV4UTIL::escPressed() != 0) {
            // Stopped by the user: the solid is unfinished and the table keeps what was typed.
            e.solidValid = 0;
            e.vertexFaces.clear();
            platform::mainFrame().setPanelText(1, kStoppedText);
            return false;
        }
        if (e.vertexCount >= 4 && !e.solidOpen) e.solidValid = 1;
        // Faces that close no solid are on no crystal: none of them shows in any view, and no
        // distance moved in closes what their directions leave open.
        if (e.solidOpen)
            for (auto& face : e.faceList) face.present = 0;

        grid.setRedraw(false);
        editor.busy = -1;
        grid.setCol(kDistanceCol);
        e.absentCount = 0;
        for (int j = 0; j < n; ++j) {
            const auto i = static_cast<std::size_t>(j);
            auto& face = e.faceList[i];
            grid.setRow(j + 1);
            if (face.present != 0) {
                grid.setCellBackColor(kPresentTint);
                face.present = -1;
            } else {
                grid.setCellBackColor(kAbsentTint);
                face.present = 0;
                ++e.absentCount;
                absentList += conv::str(j + 1) + " ";
                if (autoAdjust != 0 && cycles < kMaxBuilds && !e.solidOpen &&
                    e.planeWorkDistance[i] > 0.05f)
                    e.planeWorkDistance[i] =
                        static_cast<float>(e.planeWorkDistance[i] - kAdjustStep);
            }
        }
        grid.setRedraw(true);
        editor.busy = 0;

        if (autoAdjust == 0) break;
        editor.busy = -1;
        if (e.absentCount > 0 && cycles < kMaxBuilds && !e.solidOpen) {
            window.doneEditCell();
            continue;
        }
        grid.setRedraw(false);
        grid.setCol(kDistanceCol);
        for (int j = 0; j < n; ++j) {
            grid.setRow(j + 1);
            grid.setText(conv::str(e.planeWorkDistance[static_cast<std::size_t>(j)]));
        }
        grid.setRedraw(true);
        editor.busy = 0;
        break;
    }

    if (e.solidOpen && n > 0) {
        platform::mainFrame().setPanelText(1, openFacesText());
    } else if (e.absentCount > 0) {
        std::string text = conv::str(e.absentCount) + " absent: " + absentList;
        if (cycles > 1) text += " [" + conv::str(cycles - 1) + " cycles]";
        platform::mainFrame().setPanelText(1, text);
    } else if (autoAdjust != 0) {
        platform::mainFrame().setPanelText(1, conv::str(cycles - 1) + " adjustment cycles");
    } else if (platform::mainFrame().panelText(1).find(" absent: ") != std::string::npos) {
        // An earlier build's list of absent faces would name faces this solid has.
        platform::mainFrame().setPanelText(1, "");
    }

    e.vertexFaces.clear();
    links::documentState().dataEdited = -1;
    return true;
}

}  // namespace mBFDHQV4
