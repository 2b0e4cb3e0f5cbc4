// The cell metric: direct and reciprocal matrices, Miller indices to normals.
#include <cmath>

#include "engine/linear.h"
#include "engine/model.h"
#include "platform/errors.h"
#include "platform/services.h"

namespace mBFDHQV4 {

double square(double x) {
    return x * x;
}

bool solve3x3(const Mat3f& A, Mat3f& Inv) {
    return detail::invert3x3(A, Inv);
}

// The angles must already be in radians. The rows of directMatrix are the cell edges in Cartesian
// axes, with c along z and b in the yz plane; the columns of its inverse are therefore the
// reciprocal axes.
bool buildCellMatrices(const CellArray& workingCell) {
    Mat3f m{};
    // Angles that cannot close a cell fail here, before either matrix is touched.
    if (const int fault = detail::directRows(workingCell, m)) err::raise(fault);
    EngineState& e = engine();
    e.directMatrix = m;
    if (!solve3x3(e.directMatrix, e.reciprocalMatrix)) {
        platform::dialogs().msgBox(kInvalidCellText, platform::vbCritical, "KPO-TW");
        return false;
    }
    return true;
}

bool setCellParameters(const CellArray& cell) {
    CellArray working = cell;
    for (int i = 3; i < 6; ++i) working[i] = static_cast<float>(cell[i] * kDegToRad);
    return buildCellMatrices(working);
}

// Sums h, k and l times the reciprocal axes, then scales to length 1. For a cubic cell of edge 2,
// (1 1 0) gives about (0.5, 0.5, 0) and ends as (0.707, 0.707, 0).
void hklToNormal(Vec3f& v) {
    const Mat3f& r = engine().reciprocalMatrix;
    Vec3f w{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) w[i] = w[i] + r[i][j] * v[j];
    const float length = static_cast<float>(std::sqrt(static_cast<double>(w[0]) * w[0] +
                                                      static_cast<double>(w[1]) * w[1] +
                                                      static_cast<double>(w[2]) * w[2]));
    // (0 0 0) has no direction and stays the zero vector instead of becoming NaN.
    if (length != 0.0f)
        for (float& x : w) x = x / length;
    v = w;
}

// Unlike hklToNormal this keeps the length. The direct matrix is read transposed because its rows,
// not its columns, are the axes.
void vectorToCartesian(Vec3f& v, int16_t isDirection) {
    const EngineState& e = engine();
    Vec3f t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t[i] =
                t[i] + (isDirection != 0 ? e.directMatrix[j][i] : e.reciprocalMatrix[i][j]) * v[j];
    v = t;
}

}  // namespace mBFDHQV4
