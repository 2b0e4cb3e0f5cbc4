// Whether a cell can hold a crystal: the one rule of the engine, the face table and the
// native documents. No engine state is touched, so the file readers use it as it stands.
#include <cmath>

#include "engine/linear.h"
#include "engine/model.h"
#include "platform/errors.h"

namespace mBFDHQV4 {

namespace detail {

int directRows(const CellArray& workingCell, Mat3f& m) {
    const double a = workingCell[0], b = workingCell[1], c = workingCell[2];
    const double alpha = workingCell[3], beta = workingCell[4], gamma = workingCell[5];
    const double X = std::cos(gamma) - std::cos(alpha) * std::cos(beta);
    const double sinAlpha = std::sin(alpha);
    if (sinAlpha == 0.0) return err::DivisionByZero;
    const double radicand =
        a * a * (std::sin(beta) * std::sin(beta) - X * X / (sinAlpha * sinAlpha));
    if (!(radicand >= 0.0) || !std::isfinite(radicand)) return err::InvalidCall;
    m[0] = {static_cast<float>(std::sqrt(radicand)), static_cast<float>(a * X / sinAlpha),
            static_cast<float>(a * std::cos(beta))};
    m[1] = {0.0f, static_cast<float>(b * sinAlpha), static_cast<float>(b * std::cos(alpha))};
    m[2] = {0.0f, 0.0f, static_cast<float>(c)};
    for (const auto& row : m)
        for (float v : row)
            if (!std::isfinite(v)) return err::Overflow;
    return 0;
}

}  // namespace detail

bool cellUsable(const CellArray& cell) {
    for (float x : cell)
        if (!std::isfinite(x)) return false;
    for (int i = 0; i < 3; ++i)
        if (!(cell[i] > 0) || !(cell[i + 3] > 0 && cell[i + 3] < 180)) return false;
    CellArray working = cell;
    for (int i = 3; i < 6; ++i) working[i] = static_cast<float>(cell[i] * kDegToRad);
    Mat3f m{}, inverse{};
    return detail::directRows(working, m) == 0 && detail::invert3x3(m, inverse);
}

void checkCell(const CellArray& cell) {
    if (!cellUsable(cell)) err::raise(err::InvalidCall, kInvalidCellText);
}

}  // namespace mBFDHQV4
