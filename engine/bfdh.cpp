/*
 * Derives a crystal shape from the unit cell alone: lattice planes are listed with their spacing
 * d, filtered, sorted widest first and given a distance by a growth law, then passed to
 * buildSolid. runBFDH drives these steps, and they exchange data through the shared engine() state
 * rather than return values, so their order matters: candidateCount must be set before the filter
 * reads it, and the cell matrices must stand before normals are computed. Callers read the result
 * from solidValid, which stays 0 on a cancelled, refused or stopped run.
 */
#include "engine/bfdh.h"

#include <cmath>
#include <utility>

#include "engine/random.h"
#include "engine/util.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/services.h"

namespace mBFDHQV4 {

namespace {

constexpr int kCandidateCapacity = 10000;
constexpr int kWantedCandidates = 20;
constexpr int kMaxPasses = 4;
// Caps the automatic index limits only. At 6 the search visits at most 13 x 13 x 13 - 1 = 2196
// planes, well inside kCandidateCapacity.
constexpr int16_t kMaxAutoLimit = 6;
constexpr float kSmallestSpacing = 0.5f;

BFDHDialog g_dialog;

using HourglassScope = platform::BusyPointer;

// A higher order n(h k l) of a kept plane adds no face of its own.
bool isHigherOrder(const HKLCandidates& c, std::size_t i, std::size_t j) {
    // The multiple n comes from the first index pair whose ratio does not round to 0, and all
    // three indices must then match it exactly. (2 2 0) against (1 1 0) gives n = 2 and matches.
    // Because n is never negative, (2 2 0) against (-1 -1 0) fails, so opposite faces are not
    // merged.
    int16_t n = 0;
    if (c.h[j] != 0) n = conv::cint(std::fabs(c.h[i] / c.h[j]));
    if (n == 0 && c.k[j] != 0) n = conv::cint(std::fabs(c.k[i] / c.k[j]));
    if (n == 0 && c.l[j] != 0) n = conv::cint(std::fabs(c.l[i] / c.l[j]));
    const float f = n;
    return f * c.h[j] == c.h[i] && f * c.k[j] == c.k[i] && f * c.l[j] == c.l[i];
}

// Returns positions in hklCandidates, not planes, still in enumeration order; sortByD reorders
// these positions and leaves the candidate arrays alone.
std::vector<int32_t> selectCandidates() {
    const auto& c = engine().hklCandidates;
    std::vector<int32_t> kept;
    for (int32_t i = 0; i < engine().candidateCount; ++i) {
        const auto ui = static_cast<std::size_t>(i);
        if (c.d[ui] < kSmallestSpacing) continue;
        bool drop = false;
        for (int32_t j : kept)
            if (isHigherOrder(c, ui, static_cast<std::size_t>(j))) {
                drop = true;
                break;
            }
        if (!drop) kept.push_back(i);
    }
    return kept;
}

// Law 0 puts widely spaced planes nearest the centre: with a longest edge of 10, d = 5 gives 2 and
// d = 2 gives 5. Laws 1 and 2 ignore the edge and use the option k instead. An unknown law gives
// 0.
float distanceByLaw(const BFDHOptions& o, float maxCellEdge, float d) {
    switch (o.law) {
        case 0:
            return maxCellEdge / d;
        case 1:
            return static_cast<float>(std::exp(static_cast<double>(-o.k * d)));
        case 2:
            return static_cast<float>(d * std::exp(static_cast<double>(-o.k * d)));
        default:
            return 0;
    }
}

int32_t paletteColour(float d, float maxCellEdge) {
    // Scales d to a palette position: d = 4 with a longest edge of 10 gives 102. A plane with h
    // not 0 has d of at most a/|h|, and likewise for k and l, so a spacing of this cell stays
    // within 255.
    const int16_t p = conv::cint(d * 255 / maxCellEdge);
    if (p < 0 || p > 256) err::raise(err::Subscript);
    const auto& entry = engine().randomPalette[static_cast<std::size_t>(p)];
    return entry.red | (entry.green << 8) | (entry.blue << 16);
}

constexpr int32_t kPlainColour = 0xFFFF00;  // RGB(0, 255, 255)

}  // namespace

void setBFDHDialog(BFDHDialog dialog) {
    g_dialog = std::move(dialog);
}

float xrdEnhancementFactor(int16_t, int16_t, int16_t, float) {
    // The engine knows the lattice but not the atoms in it, so there is no structure factor
    // to enhance a plane by: every plane keeps its growth-law distance.
    return 1.0f;
}

// Computes 1/d² from the general triclinic formula; the angles must already be in radians. For a
// cubic cell of edge 10, (2 0 0) gives 40000 / 1000000 = 0.04, so d = 5. A zero edge, a flat cell
// or the indices (0 0 0) raise an error instead of returning infinity.
float dSpacing(int16_t h, int16_t k, int16_t l, const CellArray& cell) {
    const double a = cell[0], b = cell[1], c = cell[2];
    const double ca = std::cos(static_cast<double>(cell[3]));
    const double cb = std::cos(static_cast<double>(cell[4]));
    const double cg = std::cos(static_cast<double>(cell[5]));
    const double sa = std::sin(static_cast<double>(cell[3]));
    const double sb = std::sin(static_cast<double>(cell[4]));
    const double sg = std::sin(static_cast<double>(cell[5]));
    const double H = h, K = k, L = l;
    double s = H * H * b * b * c * c * sa * sa + K * K * a * a * c * c * sb * sb +
               L * L * a * a * b * b * sg * sg + 2 * H * K * a * b * c * c * (ca * cb - cg) +
               2 * H * L * a * b * b * c * (cg * ca - cb) +
               2 * K * L * a * a * b * c * (cb * cg - ca);
    const double abc2 = a * a * b * b * c * c;
    if (abc2 == 0) err::raise(err::DivisionByZero);
    s /= abc2;
    const double volume2 = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
    if (volume2 == 0) err::raise(err::DivisionByZero);
    s /= volume2;
    // Written as a negated comparison so that NaN is refused along with negative values, before
    // the square root.
    if (!(s >= 0)) err::raise(err::InvalidCall);
    if (s == 0) err::raise(err::DivisionByZero);
    return static_cast<float>(1 / std::sqrt(s));
}

int16_t enumerateHKL(float lambda, const CellArray& cell, const int16_t& maxIndex) {
    std::array<int16_t, 3> limit{};
    for (std::size_t e = 0; e < 3; ++e) {
        // Bragg's law allows no d below lambda / 2, which bounds the index along an edge by 2 x
        // edge / lambda.
        limit[e] = conv::cint((cell[e] + cell[e]) / lambda);
        if (limit[e] > kMaxAutoLimit) limit[e] = kMaxAutoLimit;
    }
    // A nonzero maxIndex replaces the automatic limits, cap included. A negative one makes the
    // loops below run zero times, so the result is 0 planes.
    if (maxIndex != 0) limit = {maxIndex, maxIndex, maxIndex};

    auto& c = engine().hklCandidates;
    for (auto* v : {&c.h, &c.k, &c.l, &c.d, &c.xrdFactor}) v->assign(kCandidateCapacity, 0.0f);

    float threshold = static_cast<float>(mQV4UTIL::min3(cell[0], cell[1], cell[2])) / 2;
    int n = 0;
    // Starts at half the shortest edge and lowers the threshold by 0.1 while fewer than 20 planes
    // pass, for four passes at most: an edge of 5 tries 2.5, 2.4, 2.3 and 2.2. Every pass refills
    // the arrays from the start, so planes are not listed twice.
    for (int pass = 1;; ++pass) {
        n = 0;
        for (int h = limit[0]; h >= -limit[0]; --h)
            for (int k = limit[1]; k >= -limit[1]; --k)
                for (int l = limit[2]; l >= -limit[2]; --l) {
                    if (h == 0 && k == 0 && l == 0) continue;
                    const auto hh = static_cast<int16_t>(h), kk = static_cast<int16_t>(k),
                               ll = static_cast<int16_t>(l);
                    const float d = dSpacing(hh, kk, ll, cell);
                    if (!(d > threshold)) continue;
                    if (n >= kCandidateCapacity) err::raise(err::Subscript);
                    const auto i = static_cast<std::size_t>(n);
                    c.h[i] = h;
                    c.k[i] = k;
                    c.l[i] = l;
                    c.d[i] = d;
                    c.xrdFactor[i] = xrdEnhancementFactor(hh, kk, ll, d);
                    ++n;
                }
        if (n >= kWantedCandidates || pass >= kMaxPasses) break;
        threshold = static_cast<float>(threshold - 0.1);
    }
    for (auto* v : {&c.h, &c.k, &c.l, &c.d, &c.xrdFactor}) v->resize(static_cast<std::size_t>(n));
    return static_cast<int16_t>(n);
}

// Quicksort by descending d over the inclusive positions lo to hi; the left part recurses and the
// right part continues in the loop. Spacings 2, 5, 3 become 5, 2, 3 around pivot 5, then 5, 3, 2.
// Planes of equal d may change their relative order.
void sortByD(std::vector<int32_t>& list, int32_t lo, int32_t hi) {
    const auto& d = engine().hklCandidates.d;
    auto dAt = [&](int32_t pos) {
        return d.at(static_cast<std::size_t>(list.at(static_cast<std::size_t>(pos))));
    };
    for (;;) {
        if (hi < 1) return;
        const int16_t first = conv::toInt16(lo);
        const int16_t last = conv::toInt16(hi);
        int32_t i = lo;
        int32_t j = hi;
        const float pivot = dAt(conv::clng((lo + hi) / 2.0));
        for (;;) {
            while (dAt(i) > pivot) ++i;
            while (pivot > dAt(j)) --j;
            if (i > j) break;
            std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
            ++i;
            --j;
            // Needed before the next scan: if i and j met at position 0, j is now -1 and reading
            // it would throw.
            if (i > j) break;
        }
        if (first < j) sortByD(list, first, j);
        if (!(i < last && last >= 1)) return;
        lo = i;
        hi = last;
    }
}

void makeRandomPalette() {
    for (auto& entry : engine().randomPalette) {
        // A draw of 0.5 gives 155; draws between 0 and 1 keep each channel within 55 to 255, so it
        // fits the byte paletteColour packs it into.
        entry.red = 55 + conv::cint(200 * mRandom::Rnd());
        entry.green = 55 + conv::cint(200 * mRandom::Rnd());
        entry.blue = 55 + conv::cint(200 * mRandom::Rnd());
    }
}

void runBFDH(CellArray& cell, void* owner, int16_t quiet) {
    auto& e = engine();
    if (quiet == 0) {
        // The dialog edits a copy, so cancelling leaves the stored options unchanged. With no
        // dialog installed, a run that is not quiet ends like a cancelled one.
        BFDHOptions chosen = e.bfdhOptions;
        if (!g_dialog || !g_dialog(chosen, owner)) {
            e.solidValid = 0;
            return;
        }
        chosen.statusText = e.bfdhOptions.statusText;
        e.bfdhOptions = chosen;
    }
    const BFDHOptions& options = e.bfdhOptions;
    HourglassScope hourglass;
    platform::Interruptible stoppable;
    // Until a new solid stands, the callers must not take anything over.
    e.solidValid = 0;

    // Converts the caller's array in place: it must arrive in degrees and is in radians
    // afterwards, so passing it in again would convert twice. A cancelled dialog returns before
    // this.
    for (std::size_t i = 3; i < 6; ++i) cell[i] = static_cast<float>(cell[i] * kDegToRad);
    e.maxCellEdge = static_cast<float>(mQV4UTIL::max3(cell[0], cell[1], cell[2]));
    makeRandomPalette();
    e.candidateCount = enumerateHKL(kWavelength, cell, options.maxIndex);

    std::vector<int32_t> kept = selectCandidates();
    // Nothing to build from (no plane wide enough, a negative index limit): the previous
    // crystal stays as it was.
    if (kept.empty()) return;
    sortByD(kept, 0, static_cast<int32_t>(kept.size()) - 1);

    // Must precede hklToNormal, which works from these matrices. On failure the previous faces
    // remain, though maxCellEdge, the palette and the candidates already belong to the new cell.
    if (!buildCellMatrices(cell)) return;

    const int16_t n = conv::toInt16(static_cast<long long>(kept.size()));
    e.planeCount = n;
    allocatePlanes(n);
    e.faceList.assign(static_cast<std::size_t>(n) + 1, FaceRecord{});
    e.faceCount = n;

    const auto& c = e.hklCandidates;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto ci = static_cast<std::size_t>(kept[i]);
        e.planeH[i] = c.h[ci];
        e.planeK[i] = c.k[ci];
        e.planeL[i] = c.l[ci];
        float D = distanceByLaw(options, e.maxCellEdge, c.d[ci]);
        if (options.applyXRD != 0) D = c.xrdFactor[ci] * D;
        e.planeWorkDistance[i] = D;
        e.planeDistance[i] = D;
        Vec3f v{c.h[ci], c.k[ci], c.l[ci]};
        hklToNormal(v);
        e.planeNormalX[i] = v[0];
        e.planeNormalY[i] = v[1];
        e.planeNormalZ[i] = v[2];
        auto& face = e.faceList[i];
        face.normal = v;
        face.colour = paletteColour(c.d[ci], e.maxCellEdge);
        face.setLabel(makeLabel(c.h[ci], c.k[ci], c.l[ci]));
    }
    if (options.randomColors == 0)
        for (int16_t i = 0; i < e.faceCount; ++i)
            e.faceList[static_cast<std::size_t>(i)].colour = kPlainColour;

    e.solidValid = 0;
    buildSolid();
    // A build stopped with Esc is no crystal to take over.
    if (e.vertexCount > 4 && mQV4UTIL::escPressed() == 0) e.solidValid = 1;
    // Emptied after a successful build too, while vertexCount is left as it is, so callers must
    // not use that count to index these lists.
    e.solidVertices.clear();
    e.vertexFaces.clear();
}

}  // namespace mBFDHQV4
