// invert3x3 and the plane helpers shared by the cell metric and the vertex search.
#pragma once
// The 3x3 inversion shared by the cell metric and the vertex search; kept inline so the
// vertex search's triple loop gets it without a call, with the very same arithmetic.
#include <cmath>

#include "engine/model.h"

namespace mBFDHQV4::detail {

// The determinant exactly as the inversion computes it, so a caller that sorts triples by it
// agrees with the inversion on every one.
inline double det3(const Mat3f& A) {
    auto a = [&](int i, int j) { return static_cast<double>(A[i][j]); };
    return a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
           a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
           a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
}

// The numerator of Inv[j][i]: the cofactor the inversion divides by the determinant.
inline double inverseNumerator(const Mat3f& A, int j, int i) {
    auto a = [&](int r, int c) { return static_cast<double>(A[r][c]); };
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
    return a(i1, j1) * a(i2, j2) - a(i1, j2) * a(i2, j1);
}

inline bool invert3x3(const Mat3f& A, Mat3f& Inv) {
    const double det = det3(A);
    if (std::fabs(det) < 0.000001) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) Inv[j][i] = static_cast<float>(inverseNumerator(A, j, i) / det);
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
