// The face editor's point-group list and the cell constraints of each group.
#pragma once
// The point-group list of the face editor: its 35 fixed entries (the index is the
// pointGroupNumber kept in files and in the engine) and the cell constraints that the
// crystal system of an entry writes into the six cell fields.
#include <array>
#include <string>

namespace mQV4EDITOR {

inline constexpr int kPointGroupCount = 35;
// Entry 0 is "No Symmetry Specified"; entries 1..34 line their columns up in a fixed font.
const std::array<std::string, kPointGroupCount>& pointGroupEntries();

// The eight crystal-system names in the order they are searched for.
const std::array<std::string, 8>& crystalSystemNames();
enum CrystalSystem : int {
    NoSystem = -1,
    Triclinic = 0,
    Monoclinic,
    Orthorhombic,
    Trigonal,
    Tetragonal,
    Hexagonal,
    Cubic,
    Icosahedral
};
// The first system name found (case-insensitively) in the entry text; NoSystem when none.
CrystalSystem crystalSystemOf(const std::string& entryText);

// The six cell field texts a, b, c, alpha, beta, gamma, rewritten by the constraints of the
// system: right angles as "90", gamma "120" on hexagonal axes, and b (and c) copied from
// the text of a unchanged. Fields the system leaves free are not touched.
void applyCellConstraints(CrystalSystem system, std::array<std::string, 6>& cellFields);

}  // namespace mQV4EDITOR
