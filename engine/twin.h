// TwinCopies: twinning, a transformed second individual appended to faceList.
#pragma once
// Twinning: a second individual, a transformed copy of every face of the current solid,
// appended to faceList. The copies are made from the face polygons as they stand; only the
// composition plane of a reflection twin recomputes the solid (through the face table).
#include <cstdint>
#include <vector>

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
// The copies the last twin operation appended, read back from faces 0..count-1 of faceList
// alone (an opened document keeps no other trace of them): the list ends with copies, in
// order and with the same labels, of the faces before them, of every one (parallel growth,
// rotation twin) or at least of every one with corners (reflection twin). `begin` is the
// first copy (-1 when the faces do not end so), source[i] the face that copy begin + i was
// made from.
struct TwinCopies {
    int begin = -1;
    std::vector<int> source;
};
TwinCopies lastTwinCopies(int count);

// For each of faces 0..faceCount-1 the working plane that holds its indices and distance:
// its own, or for a copy a twin appended (which has no plane of its own) the plane of the
// face it was copied from; the face number modulo planeCount where neither tells. Empty
// without planes.
std::vector<int> facePlanes();

// v turned about the unit axis by angle degrees (clockwise seen from the axis tip).
Vec3f axisRotationMatrix(const Vec3f& v, const Vec3f& axis, float angle);

}  // namespace mBFDHQV4
