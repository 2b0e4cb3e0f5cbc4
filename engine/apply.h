// applyEditorFaces and its steps: recomputing the crystal from the face table.
#pragma once
// Recomputing the crystal from the face table: the cell, the working planes, faceList, the
// solid, the absent-face tints and the optional pull-in of absent faces.
#include <cstdint>
#include <string>

#include "engine/fields.h"
#include "engine/grid.h"
#include "engine/model.h"
#include "platform/conv.h"

namespace mBFDHQV4 {

inline constexpr int32_t kPresentTint = 0xFFFFFF;  // RGB(255, 255, 255)
inline constexpr int32_t kAbsentTint = 0xC8C8FF;   // RGB(255, 200, 200)

// The most faces a crystal can hold: the vertex search counts 5 rows per plane in 16 bits.
inline constexpr int16_t kMaxFaces = 6553;
// The status line after a recomputation the user stopped with Esc.
inline constexpr const char* kStoppedText = "Calculation stopped (Esc)";

// cell: a, b, c, alpha, beta, gamma in degrees; the angles come back in radians.
// Rows 1, 2, ... of the grid up to the first empty Distance are the faces. With autoAdjust
// absent faces are moved in by 0.05 per build (at most 50 builds) and the final distances
// are written back into the table. The caller reads solidValid. Faces whose half-spaces
// do not close (solidOpen) build no crystal: solidValid 0, every face absent, and the status
// line says openFacesText().
// Before anything changes, the cell must be usable (checkCell), the table must hold at most
// kMaxFaces faces and every number must fit a 32-bit float: otherwise HabError and the
// previous crystal stays. Esc stops the builds: solidValid is then 0, the status line says
// so and the table keeps its texts and tints. Returns false when Esc stopped it: the engine
// then holds an unfinished solid that is not the table's crystal.
bool applyEditorFaces(CellArray& cell, links::Grid& grid, int16_t autoAdjust);
// The table checks of applyEditorFaces alone (face count, numbers): HabError when a
// recomputation would refuse the table. Nothing changes.
void checkFaceTable(const links::Grid& grid);

// The status of faces whose half-spaces do not close (solidOpen): "These faces do not
// enclose a crystal", with a small face (h k l) on whose side it stays open when one is found.
std::string openFacesText();

}  // namespace mBFDHQV4
