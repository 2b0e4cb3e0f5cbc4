// runBFDH and its helpers: BFDH face generation and ranking.
#pragma once
// BFDH face generation: lattice planes of large interplanar spacing d form the large
// faces. runBFDH enumerates (h k l), keeps the planes of large d without their higher
// orders, ranks them by d, turns each into a face by a growth law and builds the solid.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/model.h"

namespace mBFDHQV4 {

// Copper K-alpha-1 in angstrom; it only sets the automatic index limits.
inline constexpr float kWavelength = 1.54056f;

// cell: a, b, c, alpha, beta, gamma in degrees; the angles come back in radians, so callers
// pass a scratch copy. Unless quiet, the options dialog is shown over owner first and a
// cancel leaves everything but solidValid (0) as it was. A run that finds no plane to keep
// also ends with solidValid 0 and the previous crystal in place; a run stopped with Esc ends
// with solidValid 0, its unfinished faces for no caller to take over.
void runBFDH(CellArray& cell, void* owner, int16_t quiet);
// Fills hklCandidates; returns the number found.
int16_t enumerateHKL(float lambda, const CellArray& cell, const int16_t& maxIndex);
// Interplanar spacing of (h k l) for the cell with its angles in radians.
float dSpacing(int16_t h, int16_t k, int16_t l, const CellArray& cell);
// list[lo..hi] by the candidates' d, largest first.
void sortByD(std::vector<int32_t>& list, int32_t lo, int32_t hi);
void makeRandomPalette();
// The XRD enhancement factor of a plane as the enumeration stores it.
float xrdEnhancementFactor(int16_t h, int16_t k, int16_t l, float d);

// The options dialog of an interactive run: shows options (owned by owner), returns true
// after OK with the user's values in options, false when cancelled and options untouched.
// The Qt layer installs the real dialog; without one every interactive run is cancelled.
using BFDHDialog = std::function<bool(BFDHOptions& options, void* owner)>;
void setBFDHDialog(BFDHDialog dialog);

}  // namespace mBFDHQV4
