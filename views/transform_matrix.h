// CMatrix: the scene's 4x4 transform matrix with its stack.
#pragma once
// A 4x4 transform in OpenGL's column order (element (r, c) at 4c + r) with a stack of ten
// saved matrices and a keyboard-style turn about a chosen axis. The scene keeps the crystal's
// orientation in one of these.
#include <array>
#include <cstdint>

namespace views {

class CMatrix {
  public:
    using M16 = std::array<float, 16>;

    int32_t TransformMode = 1;

    CMatrix();

    int32_t ActiveAxis() const { return activeAxis_; }
    // Clamped to 0..5. 0..2 turn about the object's own axes, 3..5 about axes fixed in the view.
    void ActiveAxis(int32_t newValue);

    static double ArcCos(const float& x);
    static double Arcsin(const float& x);
    static float DegToRadf(const float& a);
    static float RadToDegf(const float& a);

    void GetMatrix(M16& out) const { out = m_; }
    const M16& data() const { return m_; }

    // Multiply the current OpenGL matrix (needs a current context).
    void Apply() const;
    void ApplyRotation() const;
    void ApplyTranslation();
    void ApplyNegTranslation() const;

    // Turn by 5 w degrees about the active axis.
    void KeyDown(float w);

    // A full stack or an empty one raises Subscript and leaves matrix and depth untouched.
    void Push();
    void Pop();
    int32_t depth() const { return depth_; }

    void Identity();
    void Copy(const M16& in) { m_ = in; }
    void CopyTo(M16& out) const { out = m_; }
    void Transpose(std::array<double, 16>& out) const;
    void SetTranslation(float x, float y, float z);
    void SetTransOnly(float x, float y, float z);
    void SetScale(float x, float y, float z);
    void SetScaleOnly(float x, float y, float z);
    void SetRotationX(float theta);
    void SetRotationY(float theta);
    void SetRotationZ(float theta);
    // theta in degrees; the caller's axis is normalised in place.
    void SetRotation(float theta, float& x, float& y, float& z);
    void DotV3(std::array<float, 3>& vOut, const std::array<float, 3>& v) const;
    void MulPoint3(std::array<float, 3>& ptOut, const std::array<float, 3>& ptIn) const;
    void Invert();

    // A × B with both in column order.
    static M16 multiply(const M16& a, const M16& b);
    // Rotation about axis 0 (x), 1 (y) or 2 (z) by r radians, cosine and sine in 32 bits.
    static M16 axisRotation(int axis, float r);

  private:
    M16 m_{};
    std::array<M16, 10> stack_{};
    int32_t depth_ = 0;
    int32_t activeAxis_ = 0;
};

// Raises the arithmetic error a float result stands for (overflow or invalid operation).
float checkedFloat(double x);

}  // namespace views
