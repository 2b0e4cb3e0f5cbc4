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

bool buildCellMatrices(const CellArray& workingCell) {
    const double a = workingCell[0], b = workingCell[1], c = workingCell[2];
    const double alpha = workingCell[3], beta = workingCell[4], gamma = workingCell[5];
    const double X = std::cos(gamma) - std::cos(alpha) * std::cos(beta);
    const double sinAlpha = std::sin(alpha);
    // Angles that cannot close a cell fail here, before either matrix is touched.
    if (sinAlpha == 0.0) err::raise(err::DivisionByZero);
    const double radicand = square(a) * (square(std::sin(beta)) - square(X) / square(sinAlpha));
    if (!(radicand >= 0.0) || !std::isfinite(radicand)) err::raise(err::InvalidCall);

    Mat3f m{};
    m[0] = {static_cast<float>(std::sqrt(radicand)), static_cast<float>(a * X / sinAlpha),
            static_cast<float>(a * std::cos(beta))};
    m[1] = {0.0f, static_cast<float>(b * sinAlpha), static_cast<float>(b * std::cos(alpha))};
    m[2] = {0.0f, 0.0f, static_cast<float>(c)};
    for (const auto& row : m)
        for (float v : row)
            if (!std::isfinite(v)) err::raise(err::Overflow);

    EngineState& e = engine();
    e.directMatrix = m;
    if (!solve3x3(e.directMatrix, e.reciprocalMatrix)) {
        platform::dialogs().msgBox("Invalid unit cell parameters", platform::vbCritical, "KPO-TW");
        return false;
    }
    return true;
}

bool setCellParameters(const CellArray& cell) {
    CellArray working = cell;
    for (int i = 3; i < 6; ++i) working[i] = static_cast<float>(cell[i] * kDegToRad);
    return buildCellMatrices(working);
}

void hklToNormal(Vec3f& v) {
    const Mat3f& r = engine().reciprocalMatrix;
    Vec3f w{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) w[i] = w[i] + r[i][j] * v[j];
    const float length = static_cast<float>(std::sqrt(static_cast<double>(w[0]) * w[0] +
                                                      static_cast<double>(w[1]) * w[1] +
                                                      static_cast<double>(w[2]) * w[2]));
    if (length != 0.0f)
        for (float& x : w) x = x / length;
    v = w;
}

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
