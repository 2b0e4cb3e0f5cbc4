/*
 * Keeps a transform in m_, changes it by building a fresh matrix or multiplying a turn into it,
 * and hands it to OpenGL, which multiplies it onto its own current matrix. Push and Pop save and
 * restore m_ on a stack private to the object, separate from OpenGL's. Products, quotients and
 * degree conversions are computed in double and narrowed by checkedFloat, which raises an error
 * instead of returning a NaN or an infinity.
 */
#include "views/transform_matrix.h"

#include <GL/gl.h>

#include <cmath>

#include "platform/errors.h"

namespace views {

namespace {
constexpr double kPi = 3.141592654;

const CMatrix::M16 kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}  // namespace

// An infinite x raises Overflow just as a finite one beyond the float range does; a tiny x may
// round to zero without an error.
float checkedFloat(double x) {
    if (std::isnan(x)) err::raise(err::InvalidCall);
    float f = static_cast<float>(x);
    if (std::isinf(f)) err::raise(err::Overflow);
    return f;
}

CMatrix::CMatrix() : m_(kIdentity) {}

void CMatrix::ActiveAxis(int32_t newValue) {
    activeAxis_ = newValue < 0 ? 0 : (newValue > 5 ? 5 : newValue);
}

// Uses atan(-x / sqrt(1 - x * x)) plus half of pi: for 0.5 that is -0.5236 + 1.5708 = 1.0472. At
// exactly 1 or -1 the root is zero and DivisionByZero is raised; beyond them it is InvalidCall.
double CMatrix::ArcCos(const float& x) {
    double xd = x;
    double q = 1.0 - xd * xd;
    if (q < 0) err::raise(err::InvalidCall);
    double s = std::sqrt(q);
    if (s == 0) err::raise(err::DivisionByZero);
    return std::atan(-xd / s) + 2.0 * std::atan(1.0);
}

double CMatrix::Arcsin(const float& x) {
    double xd = x;
    double q = 1.0 - xd * xd;
    if (q < 0) err::raise(err::InvalidCall);
    double s = std::sqrt(q);
    if (s == 0) err::raise(err::DivisionByZero);
    return std::atan(xd / s);
}

float CMatrix::DegToRadf(const float& a) {
    return checkedFloat(double(a) * kPi * (1.0 / 180.0));
}

float CMatrix::RadToDegf(const float& a) {
    return checkedFloat((double(a) * 180.0) * (1.0 / kPi));
}

void CMatrix::Apply() const {
    glMultMatrixf(m_.data());
}

void CMatrix::ApplyRotation() const {
    M16 t;
    CopyTo(t);
    // Cleared in the copy, so m_ keeps its translation; any scale in the upper 3x3 part is still
    // applied.
    t[12] = t[13] = t[14] = 0;
    glMultMatrixf(t.data());
}

void CMatrix::ApplyTranslation() {
    float x = m_[12], y = m_[13], z = m_[14];
    // m_ itself serves as scratch space, so one free stack slot is needed; a full stack raises
    // before anything changes.
    Push();
    Identity();
    m_[12] = x;
    m_[13] = y;
    m_[14] = z;
    glMultMatrixf(m_.data());
    Pop();
}

void CMatrix::ApplyNegTranslation() const {
    glTranslatef(-m_[12], -m_[13], -m_[14]);
}

CMatrix::M16 CMatrix::multiply(const M16& a, const M16& b) {
    M16 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            // Row of a times column of b, summed in double and rounded once per element. The
            // result is built in r, so m_ can be an argument and then receive the product.
            double s = double(a[row]) * b[4 * c];
            for (int k = 1; k < 4; ++k) s = s + double(a[4 * k + row]) * b[4 * c + k];
            r[4 * c + row] = checkedFloat(s);
        }
    }
    return r;
}

CMatrix::M16 CMatrix::axisRotation(int axis, float r) {
    float c = static_cast<float>(std::cos(double(r)));
    float s = static_cast<float>(std::sin(double(r)));
    M16 m = kIdentity;
    switch (axis) {
        case 0:
            m[5] = c, m[6] = s, m[9] = -s, m[10] = c;
            break;
        case 1:
            m[0] = c, m[2] = -s, m[8] = s, m[10] = c;
            break;
        default:
            // A quarter turn about z has c near 0 and s = 1, so column 0 becomes (0, 1, 0): x
            // moves to y.
            m[0] = c, m[1] = s, m[4] = -s, m[5] = c;
            break;
    }
    return m;
}

void CMatrix::KeyDown(float w) {
    float a = checkedFloat(double(w) * 5.0);
    float r = DegToRadf(a);
    // Axis 4 gives 4 % 3 = 1, a turn about y. Multiplied on the right, the turn acts before m_ and
    // so in the object's axes; on the left it acts after m_, in the view's.
    M16 rot = axisRotation(activeAxis_ % 3, r);
    m_ = activeAxis_ < 3 ? multiply(m_, rot) : multiply(rot, m_);
}

void CMatrix::Push() {
    // Refused before the depth moves, so a caller that catches the error can go on pushing
    // and popping in step.
    if (depth_ >= static_cast<int32_t>(stack_.size())) err::raise(err::Subscript);
    stack_[depth_] = m_;
    ++depth_;
}

void CMatrix::Pop() {
    if (depth_ <= 0) err::raise(err::Subscript);
    m_ = stack_[depth_ - 1];
    --depth_;
}

void CMatrix::Identity() {
    m_ = kIdentity;
}

void CMatrix::Transpose(std::array<double, 16>& out) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[4 * i + j] = m_[4 * j + i];
}

void CMatrix::SetTranslation(float x, float y, float z) {
    Identity();
    SetTransOnly(x, y, z);
}

void CMatrix::SetTransOnly(float x, float y, float z) {
    m_[12] = x;
    m_[13] = y;
    m_[14] = z;
}

void CMatrix::SetScale(float x, float y, float z) {
    Identity();
    SetScaleOnly(x, y, z);
}

void CMatrix::SetScaleOnly(float x, float y, float z) {
    // Replaces the diagonal instead of multiplying into it; the other elements keep their values.
    m_[0] = x;
    m_[5] = y;
    m_[10] = z;
}

void CMatrix::SetRotationX(float theta) {
    // axisRotation takes radians, so theta is in radians here, unlike in SetRotation. An earlier
    // translation is lost.
    m_ = axisRotation(0, theta);
}
void CMatrix::SetRotationY(float theta) {
    m_ = axisRotation(1, theta);
}
void CMatrix::SetRotationZ(float theta) {
    m_ = axisRotation(2, theta);
}

void CMatrix::SetRotation(float theta, float& x, float& y, float& z) {
    Identity();
    double len = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    // A zero axis has no direction and is left as it is, which avoids a division by zero.
    if (len != 0) {
        x = checkedFloat(x / len);
        y = checkedFloat(y / len);
        z = checkedFloat(z / len);
    }
    float r = DegToRadf(theta);
    double c = static_cast<float>(std::cos(double(r)));
    double s = static_cast<float>(std::sin(double(r)));
    double X = x, Y = y, Z = z;
    // Axis-angle formula. For axis (0, 0, 1) and 90 degrees, element 0 is about 0, element 1 is 1
    // and element 4 is -1, the layout axisRotation gives for axis 2.
    m_[0] = checkedFloat((1 - X * X) * c + X * X);
    m_[4] = checkedFloat(-(X * Y) * c + X * Y + (-Z) * s);
    m_[8] = checkedFloat(-(X * Z) * c + X * Z + s * Y);
    m_[1] = checkedFloat(-(X * Y) * c + X * Y + s * Z);
    m_[5] = checkedFloat((1 - Y * Y) * c + Y * Y);
    m_[9] = checkedFloat(-(Y * Z) * c + Y * Z + (-X) * s);
    m_[2] = checkedFloat(-(X * Z) * c + X * Z + (-Y) * s);
    m_[6] = checkedFloat(-(Y * Z) * c + Y * Z + s * X);
    m_[10] = checkedFloat((1 - Z * Z) * c + Z * Z);
}

void CMatrix::DotV3(std::array<float, 3>& vOut, const std::array<float, 3>& v) const {
    // Element i is v times column i in OpenGL's order, so the transpose is applied; for a pure
    // rotation that is the inverse turn. vOut is written during the loop and must not be the same
    // array as v.
    for (int i = 0; i < 3; ++i)
        vOut[i] = checkedFloat(double(v[1]) * m_[4 * i + 1] + double(v[0]) * m_[4 * i] +
                               double(v[2]) * m_[4 * i + 2]);
}

void CMatrix::MulPoint3(std::array<float, 3>& ptOut, const std::array<float, 3>& ptIn) const {
    float r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = checkedFloat(double(ptIn[1]) * m_[4 * i + 1] + double(ptIn[0]) * m_[4 * i] +
                            double(ptIn[2]) * m_[4 * i + 2] + m_[4 * i + 3]);
    // Stored only after all three sums are done, so ptIn and ptOut may be the same array.
    for (int i = 0; i < 3; ++i) ptOut[i] = r[i];
}

void CMatrix::Invert() {
    float t[4][4];
    // The rows of t are the columns of m_. The inverse of a transpose is the transpose of the
    // inverse, so the result is in column order again.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) t[i][j] = m_[4 * i + j];
    M16& r = m_;
    // Gauss-Jordan elimination: the row operations that reduce t to the identity are applied alike
    // to r, which turns from the identity into the inverse.
    r = kIdentity;
    for (int i = 0; i < 4; ++i) {
        int p = i;
        // A zero on the diagonal is swapped away whenever a lower row has a non-zero entry in this
        // column.
        for (int j = i + 1; j < 4; ++j)
            if (std::fabs(t[j][i]) > std::fabs(t[i][i])) p = j;
        if (p != i) {
            for (int k = 0; k < 4; ++k) {
                std::swap(t[i][k], t[p][k]);
                std::swap(r[4 * i + k], r[4 * p + k]);
            }
        }
        if (t[i][i] == 0) return;
        // Saved because the step k = i turns t[i][i] into 1 while later columns still need the old
        // divisor.
        float d = t[i][i];
        for (int k = 0; k < 4; ++k) {
            t[i][k] = checkedFloat(double(t[i][k]) / d);
            r[4 * i + k] = checkedFloat(double(r[4 * i + k]) / d);
        }
        for (int j = 0; j < 4; ++j) {
            if (j == i) continue;
            // Saved for the same reason: the step k = i clears t[j][i] before the later columns
            // are done.
            float f = t[j][i];
            for (int k = 0; k < 4; ++k) {
                t[j][k] = checkedFloat(double(t[j][k]) - double(f) * t[i][k]);
                r[4 * j + k] = checkedFloat(double(r[4 * j + k]) - double(f) * r[4 * i + k]);
            }
        }
    }
}

}  // namespace views
