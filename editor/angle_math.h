// AngleCell: the angle calculator's arithmetic, without its window.
#pragma once
// The arithmetic of the angle calculator dlgANGLE: its own cell matrices in double precision,
// the reading of a vector field, and the angle between two plane normals, two directions or
// a direction and a plane normal. The dialog only moves texts in and out of these.
#include <array>
#include <optional>
#include <string>

namespace mQV4EDITOR::angles {

using Vec3d = std::array<double, 3>;
// Row r, column i: m[r][i].
using Mat3d = std::array<std::array<double, 3>, 3>;

// The calculator's own degree factor, coarser than the engine's.
inline constexpr double kDeg = 0.017453292;

// Row r of cellMatrix holds the Cartesian edge r (a, b, c), with c along z and b in the y-z
// plane; inverseCellMatrix's columns are a*, b*, c* (no factor 2 pi). Angles in radians.
struct AngleCell {
    Mat3d cellMatrix{};
    Mat3d inverseCellMatrix{};
    // False when the angles close no cell (a negative root, sin alpha 0): the matrices then
    // hold numbers that are not finite and no angle can be computed from them.
    bool valid = false;
};
AngleCell setupCellMatrices(double a, double b, double c, double alpha, double beta, double gamma);
// a, b, c and the angles in degrees, as setCell receives them.
AngleCell cellFromDegrees(const std::array<double, 6>& cell);

// The inverse into inv by cofactors; false (inv untouched) when |det| < 1e-6.
bool invertMatrix(const Mat3d& m, Mat3d& inv);

// A direction [u v w] to u a + v b + w c, or a plane (h k l) to h a* + k b* + l c*.
Vec3d vectorTimesMatrix(const AngleCell& cell, const Vec3d& t, bool isDirection);
// Divides by the length; the zero vector stays zero.
void normalize(Vec3d& v);

// A field as the user typed it: trimmed; three characters without a blank are read as three
// digits ("111" is 1 1 1); then the first three pieces between blanks, each read as a number
// from its start. nullopt when fewer than three pieces are there.
std::optional<Vec3d> readVectorField(const std::string& text);

// Degrees between the two vectors once each is made Cartesian by its kind and of unit length.
double angleBetween(const AngleCell& cell, const Vec3d& first, bool firstIsDirection,
                    const Vec3d& second, bool secondIsDirection);
inline double angleHKLHKL(const AngleCell& c, const Vec3d& p, const Vec3d& q) {
    return angleBetween(c, p, false, q, false);
}
inline double angleUVWUVW(const AngleCell& c, const Vec3d& p, const Vec3d& q) {
    return angleBetween(c, p, true, q, true);
}
inline double angleUVWHKL(const AngleCell& c, const Vec3d& uvw, const Vec3d& hkl) {
    return angleBetween(c, uvw, true, hkl, false);
}

// The output field's text: "0.0###" and " deg".
std::string angleText(double degrees);

}  // namespace mQV4EDITOR::angles
