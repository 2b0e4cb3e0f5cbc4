#pragma once
// Recomputing the crystal from the face table: the cell, the working planes, faceList, the
// solid, the absent-face tints and the optional pull-in of absent faces.
#include <cstdint>

#include "engine/grid.h"
#include "engine/model.h"

namespace mBFDHQV4 {

inline constexpr int32_t kPresentTint = 0xFFFFFF;  // RGB(255, 255, 255)
inline constexpr int32_t kAbsentTint = 0xC8C8FF;   // RGB(255, 200, 200)

// cell: a, b, c, alpha, beta, gamma in degrees; the angles come back in radians.
// Rows 1, 2, ... of the grid up to the first empty Distance are the faces. With autoAdjust
// absent faces are moved in by 0.05 per build (at most 50 builds) and the final distances
// are written back into the table. The caller reads solidValid.
void applyEditorFaces(CellArray& cell, links::Grid& grid, int16_t autoAdjust);

}  // namespace mBFDHQV4
