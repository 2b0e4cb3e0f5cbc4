#pragma once
// Twinning: a second individual, a transformed copy of every face of the current solid,
// appended to faceList. The copies are made from the face polygons as they stand; only the
// composition plane of a reflection twin recomputes the solid (through the face table).
#include <cstdint>

#include "engine/model.h"

namespace mBFDHQV4 {

// Parallel growth: the copy shifted by shift (polygon coordinates).
void twinByTranslation(const Vec3f& shift);
// Rotation twin: the copy turned by angle degrees about the unit axis through the centre.
void twinByRotation(const Vec3f& axis, float angle);
// Reflection twin in the plane with unit normal twinSettings.twinVector. With a composition
// plane the crystal is first cut at the plane (twinHKL) through its origin, and the copy is
// mirrored in that plane, so the two halves meet there.
void twinByHalfTurn(int16_t compositionPlane);
// v turned about the unit axis by angle degrees (clockwise seen from the axis tip).
Vec3f axisRotationMatrix(const Vec3f& v, const Vec3f& axis, float angle);

}  // namespace mBFDHQV4
