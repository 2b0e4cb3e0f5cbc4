#pragma once
// The 3x3 inversion shared by the cell metric and the vertex search; kept inline so the
// vertex search's triple loop gets it without a call, with the very same arithmetic.
#include <cmath>

#include "engine/model.h"

namespace mBFDHQV4::detail {

inline bool invert3x3(const Mat3f& A, Mat3f& Inv) {
    auto a = [&](int i, int j) { return static_cast<double>(A[i][j]); };
    const double det = a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
                       a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
                       a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
    if (std::fabs(det) < 0.000001) return false;
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            Inv[j][i] = static_cast<float>((a(i1, j1) * a(i2, j2) - a(i1, j2) * a(i2, j1)) / det);
        }
    }
    return true;
}

// The rows a, b, c of the direct matrix of a working cell (angles in radians), 0 when the
// cell has them, else the error number of the reason: angles that cannot close a cell, or
// numbers too large for the matrix. buildCellMatrices and cellUsable both build them here.
int directRows(const CellArray& workingCell, Mat3f& m);

// n . p of a plane, rounded to a 32-bit float.
inline float planeDot(float nx, float ny, float nz, const Vec3f& p) {
    return static_cast<float>(static_cast<double>(nx) * p[0] + static_cast<double>(ny) * p[1] +
                              static_cast<double>(nz) * p[2]);
}

// D + 0.0001 as the inside test compares it.
inline float insideLimit(float d) {
    return static_cast<float>(static_cast<double>(d) + 0.0001);
}

}  // namespace mBFDHQV4::detail
