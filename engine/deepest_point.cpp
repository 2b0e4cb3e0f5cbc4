// The deepest point by the simplex method on the dual programme: minimise sum b_j y_j over
// y >= 0 with sum a_j y_j = 0 and sum w_j y_j = 1. Its basis has four columns, so each step
// is a pass over the bounds and the inversion of a 4 x 4 matrix; the prices of the optimal
// basis are the point and its depth. The box's sides give a first basis that is always
// feasible (the two sides along x, half each), so no first phase is needed.
//
// Every step prices the bound the current point violates most, by its depth; after a run of
// steps that do not move the point (several bounds through one corner, which crystals are
// full of) it takes the lowest-numbered violated bound instead, which cannot cycle.
#include "engine/deepest_point.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mBFDHQV4::detail {

namespace {

using Column = std::array<double, 4>;

// The inverse of the matrix whose columns are cols[0..3], by elimination with partial
// pivoting; false when it is singular.
bool invert(const std::array<Column, 4>& cols, double inv[4][4]) {
    double m[4][8];
    for (int i = 0; i < 4; ++i)
        for (int r = 0; r < 4; ++r) {
            m[i][r] = cols[r][i];
            m[i][4 + r] = i == r ? 1 : 0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int i = c + 1; i < 4; ++i)
            if (std::fabs(m[i][c]) > std::fabs(m[pivot][c])) pivot = i;
        if (!(std::fabs(m[pivot][c]) > 0)) return false;
        if (pivot != c)
            for (int k = 0; k < 8; ++k) std::swap(m[c][k], m[pivot][k]);
        const double p = m[c][c];
        for (int k = 0; k < 8; ++k) m[c][k] /= p;
        for (int i = 0; i < 4; ++i) {
            if (i == c || m[i][c] == 0) continue;
            const double f = m[i][c];
            for (int k = 0; k < 8; ++k) m[i][k] -= f * m[c][k];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) inv[i][k] = m[i][4 + k];
    return std::isfinite(inv[0][0]) && std::isfinite(inv[3][3]);
}

constexpr double kPriceTolerance = 1e-13;  // of the magnitudes a price is made of
constexpr double kPivotTolerance = 1e-11;  // of the largest entry of a column
constexpr double kProgress = 1e-12;        // of the depth, the least a step must gain
constexpr double kZero = 1e-13;            // of the largest basic value
// Steps that leave the depth where it was before the rule that cannot cycle takes over.
constexpr int kStallSteps = 24;

}  // namespace

Deepest deepestPoint(const std::vector<Bound>& bounds, const Vec3d& centre, double reach) {
    const int m = static_cast<int>(bounds.size());
    double smallestWeight = 1;
    for (const Bound& b : bounds)
        if (b.w > 0) smallestWeight = std::min(smallestWeight, b.w);
    const double boxWeight = 1e-3 * smallestWeight;
    // The bounds about centre, then the box's six sides.
    std::vector<Column> column(static_cast<size_t>(m) + 6);
    std::vector<double> cost(static_cast<size_t>(m) + 6);
    for (int j = 0; j < m; ++j) {
        const Bound& b = bounds[j];
        column[j] = {b.x, b.y, b.z, b.w};
        cost[j] = b.b - (b.x * centre[0] + b.y * centre[1] + b.z * centre[2]);
    }
    for (int k = 0; k < 6; ++k) {
        Column c{0, 0, 0, boxWeight};
        c[k / 2] = k % 2 == 0 ? 1 : -1;
        column[m + k] = c;
        cost[m + k] = reach;
    }
    const int total = m + 6;

    std::array<int, 4> basis{m, m + 1, m + 2, m + 4};
    double inv[4][4];
    // The deepest point met on the way, with the depth every bound allows it: what is given
    // back should rounding keep the method from closing (it needs only a point well inside).
    Deepest out;
    double y[4], price[4];
    int stalled = 0;
    double lowest = 0;
    const int limit = 200 + 20 * total;
    for (int step = 0; step < limit; ++step) {
        std::array<Column, 4> cols;
        for (int r = 0; r < 4; ++r) cols[r] = column[basis[r]];
        if (!invert(cols, inv)) return out;
        for (int r = 0; r < 4; ++r) y[r] = inv[r][3];
        for (int i = 0; i < 4; ++i) {
            price[i] = 0;
            for (int r = 0; r < 4; ++r) price[i] += inv[r][i] * cost[basis[r]];
        }
        // The depth only falls; a step that does not take it below the lowest yet by more than
        // the rounding of the numbers it is made of made no progress.
        const double noise = kProgress * (std::fabs(price[0]) + std::fabs(price[1]) +
                                          std::fabs(price[2]) + std::fabs(price[3]));
        if (step == 0 || price[3] < lowest - noise) {
            stalled = 0;
            lowest = price[3];
        } else {
            ++stalled;
        }
        // The bound to enter: violated at the point (price) by more than its rounding.
        int entering = -1;
        double worst = 0, allowed = price[3];
        for (int j = 0; j < total; ++j) {
            if (j == basis[0] || j == basis[1] || j == basis[2] || j == basis[3]) continue;
            const Column& c = column[j];
            const double used =
                c[0] * price[0] + c[1] * price[1] + c[2] * price[2] + c[3] * price[3];
            const double reduced = cost[j] - used;
            allowed = std::min(allowed, price[3] + reduced / c[3]);
            const double size = std::fabs(cost[j]) + std::fabs(c[0] * price[0]) +
                                std::fabs(c[1] * price[1]) + std::fabs(c[2] * price[2]) +
                                std::fabs(c[3] * price[3]);
            if (!(reduced < -kPriceTolerance * size)) continue;
            if (stalled >= kStallSteps) {
                entering = j;
                break;
            }
            const double depth = reduced / c[3];
            if (entering < 0 || depth < worst) entering = j, worst = depth;
        }
        if (!out.found || allowed > out.depth) {
            out.found = true;
            out.point = {centre[0] + price[0], centre[1] + price[1], centre[2] + price[2]};
            out.depth = allowed;
        }
        if (entering < 0) {
            out.point = {centre[0] + price[0], centre[1] + price[1], centre[2] + price[2]};
            out.depth = price[3];
            return out;
        }
        double d[4], largest = 0;
        for (int r = 0; r < 4; ++r) {
            d[r] = 0;
            for (int i = 0; i < 4; ++i) d[r] += inv[r][i] * column[entering][i];
            largest = std::max(largest, std::fabs(d[r]));
        }
        // A basic value within the rounding of the largest is 0: ties among them go to the
        // lowest-numbered bound, as the rule that cannot cycle needs.
        double biggest = 0;
        for (int r = 0; r < 4; ++r) biggest = std::max(biggest, std::fabs(y[r]));
        int leaving = -1;
        double ratio = 0;
        for (int r = 0; r < 4; ++r) {
            if (!(d[r] > kPivotTolerance * largest)) continue;
            const double t = (y[r] > kZero * biggest ? y[r] : 0.0) / d[r];
            if (leaving < 0 || t < ratio || (t == ratio && basis[r] < basis[leaving]))
                leaving = r, ratio = t;
        }
        if (leaving < 0) return out;
        basis[leaving] = entering;
    }
    return out;
}

}  // namespace mBFDHQV4::detail
