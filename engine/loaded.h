// The solid of an opened native document: the document stores the polygons themselves, so
// the engine completes its state around them (cell, matrices, normals, centres, distance
// range) without intersecting any planes.
#pragma once
#include "engine/model.h"

namespace mBFDHQV4 {

// cell: a, b, c, alpha, beta, gamma in degrees; the angles come back in radians. Reads
// faceList and faceCount as the loader left them. A present face with fewer than three
// corners cannot be drawn and is made absent. solidCentre becomes the centre the document's
// own solid had, found from the planes of its first individual, so the axes and everything
// else placed at the crystal's origin belong to this document, not to the last one computed.
void rebuildFromFileRecord(CellArray& cell);

}  // namespace mBFDHQV4
