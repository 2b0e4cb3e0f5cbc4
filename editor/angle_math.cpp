/*
 * Computes the angle between two vectors, each given as a lattice direction or as a plane, in any
 * cell. cellFromDegrees or setupCellMatrices builds the two matrices of an AngleCell first;
 * angleBetween then sends both vectors through vectorTimesMatrix and normalize and takes the arc
 * cosine of their dot product. readVectorField and angleText are the text ends of that path. No
 * state is kept between calls.
 */
#include "editor/angle_math.h"

#include <cmath>
#include <vector>

#include "engine/util.h"
#include "platform/conv.h"

namespace mQV4EDITOR::angles {

namespace {

// The text cut into its characters, a UTF-8 sequence kept whole.
std::vector<std::string> characters(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        // Starting at one byte guarantees progress, even when the text begins with a stray
        // continuation byte.
        std::size_t n = 1;
        while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

bool invertMatrix(const Mat3d& m, Mat3d& inv) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // Written as a negated >= so that a NaN determinant is refused too.
    if (!(std::fabs(det) >= 1e-6)) return false;
    // cofactor(r, c) of m, by the rows and columns that remain
    auto cofactor = [&m](int r, int c) {
        const int r0 = r == 0 ? 1 : 0, r1 = r == 2 ? 1 : 2;
        const int c0 = c == 0 ? 1 : 0, c1 = c == 2 ? 1 : 2;
        const double minor = m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0];
        return ((r + c) % 2 == 0) ? minor : -minor;
    };
    // The swapped indices, cofactor(j, i), transpose the cofactor matrix, which the inverse
    // requires.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) inv[i][j] = cofactor(j, i) / det;
    return true;
}

AngleCell setupCellMatrices(double a, double b, double c, double alpha, double beta, double gamma) {
    AngleCell cell;
    Mat3d& m = cell.cellMatrix;
    // Follows from a·b = ab cos gamma: a's y part times b sin alpha must supply what the z parts
    // leave over. With all angles 90 degrees q is practically 0 and the matrix is diagonal.
    const double q = (std::cos(gamma) - std::cos(alpha) * std::cos(beta)) / std::sin(alpha);
    const double sb = std::sin(beta);
    m[0] = {a * std::sqrt(sb * sb - q * q), a * q, a * std::cos(beta)};
    m[1] = {0, b * std::sin(alpha), b * std::cos(alpha)};
    m[2] = {0, 0, c};
    // Filled beforehand because invertMatrix writes nothing when it refuses m.
    cell.inverseCellMatrix = m;
    invertMatrix(m, cell.inverseCellMatrix);
    cell.valid = true;
    for (const auto& row : m)
        for (double x : row)
            if (!std::isfinite(x)) cell.valid = false;
    return cell;
}

AngleCell cellFromDegrees(const std::array<double, 6>& cell) {
    return setupCellMatrices(cell[0], cell[1], cell[2], cell[3] * kDeg, cell[4] * kDeg,
                             cell[5] * kDeg);
}

Vec3d vectorTimesMatrix(const AngleCell& cell, const Vec3d& t, bool isDirection) {
    Vec3d r{};
    for (int i = 0; i < 3; ++i) {
        if (isDirection)
            r[i] = t[0] * cell.cellMatrix[0][i] + t[1] * cell.cellMatrix[1][i] +
                   t[2] * cell.cellMatrix[2][i];
        else
            r[i] = cell.inverseCellMatrix[i][0] * t[0] + cell.inverseCellMatrix[i][1] * t[1] +
                   cell.inverseCellMatrix[i][2] * t[2];
    }
    return r;
}

void normalize(Vec3d& v) {
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (n == 0) return;
    for (double& x : v) x /= n;
}

std::optional<Vec3d> readVectorField(const std::string& text) {
    std::string t = conv::trim(text);
    if (t.find(' ') == std::string::npos) {
        // Counted in characters, not bytes, so a three-byte symbol is one character and is not
        // split.
        const auto chars = characters(t);
        if (chars.size() == 3) t = chars[0] + " " + chars[1] + " " + chars[2];
    }
    const std::vector<std::string> pieces = mQV4UTIL::splitBlanks(t);
    if (pieces.size() < 3) return std::nullopt;
    return Vec3d{conv::entry(pieces[0]), conv::entry(pieces[1]), conv::entry(pieces[2])};
}

double angleBetween(const AngleCell& cell, const Vec3d& first, bool firstIsDirection,
                    const Vec3d& second, bool secondIsDirection) {
    Vec3d p = vectorTimesMatrix(cell, first, firstIsDirection);
    Vec3d q = vectorTimesMatrix(cell, second, secondIsDirection);
    normalize(p);
    normalize(q);
    return mQV4UTIL::arcCos(p[0] * q[0] + p[1] * q[1] + p[2] * q[2]) / kDeg;
}

std::string angleText(double degrees) {
    return conv::format(degrees, "0.0###") + " deg";
}

}  // namespace mQV4EDITOR::angles
