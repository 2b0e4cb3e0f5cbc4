/*
 * Keeps the fixed list of point-group entries and the rules that tie a unit cell to its crystal
 * system. An entry's text is searched for a system name by crystalSystemOf, and the value found
 * selects the cell fields that applyCellConstraints overwrites. The cell is handled as text
 * throughout, so nothing here parses or checks a number.
 */
#include "editor/point_groups.h"

#include <algorithm>
#include <cctype>

namespace mQV4EDITOR {

const std::array<std::string, kPointGroupCount>& pointGroupEntries() {
    // Built on the first call and shared by reference after that. The position in the array must
    // match the number printed in the text, so index 12 holds " 12    3m      Trigonal".
    static const std::array<std::string, kPointGroupCount> entries = {
        "No Symmetry Specified",       " 01    1       Triclinic",    " 02   -1       Triclinic",
        " 03    2       Monoclinic",   " 04    m       Monoclinic",   " 05    2/m     Monoclinic",
        " 06    222     Orthorhombic", " 07    mm2     Orthorhombic", " 08    mmm     Orthorhombic",
        " 09    3       Trigonal",     " 10   -3       Trigonal",     " 11    32      Trigonal",
        " 12    3m      Trigonal",     " 13   -3m      Trigonal",     " 14    4       Tetragonal",
        " 15   -4       Tetragonal",   " 16    422     Tetragonal",   " 17    4/m     Tetragonal",
        " 18    4mm     Tetragonal",   " 19   -42m     Tetragonal",   " 20    4/mmm   Tetragonal",
        " 21    6       Hexagonal",    " 22   -6       Hexagonal",    " 23   -6m2     Hexagonal",
        " 24    622     Hexagonal",    " 25    6/m     Hexagonal",    " 26    6mm     Hexagonal",
        " 27    6/mmm   Hexagonal",    " 28    23      Cubic",        " 29    432     Cubic",
        " 30    m-3     Cubic",        " 31   -43m     Cubic",        " 32    m-3m    Cubic",
        " 33    235     Icosahedral",  " 34    m-3-5   Icosahedral",
    };
    return entries;
}

const std::array<std::string, 8>& crystalSystemNames() {
    static const std::array<std::string, 8> names = {"Triclinic", "Monoclinic", "Orthorhombic",
                                                     "Trigonal",  "Tetragonal", "Hexagonal",
                                                     "Cubic",     "Icosahedral"};
    return names;
}

namespace {
std::string upper(std::string s) {
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char can hold for non-ASCII text.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}
}  // namespace

CrystalSystem crystalSystemOf(const std::string& entryText) {
    const std::string text = upper(entryText);
    const auto& names = crystalSystemNames();
    // The index is cast straight to CrystalSystem, so the names and the enumerators must keep the
    // same order. " 12    3m      Trigonal" matches names[3], which is Trigonal; entry 0 contains
    // no name and gives NoSystem.
    for (size_t i = 0; i < names.size(); ++i)
        if (text.find(upper(names[i])) != std::string::npos) return static_cast<CrystalSystem>(i);
    return NoSystem;
}

void applyCellConstraints(CrystalSystem system, std::array<std::string, 6>& f) {
    enum { A, B, C, Alpha, Beta, Gamma };
    switch (system) {
        case NoSystem:
        case Triclinic:
            break;
        // Beta stays as typed, as do the three lengths: it is the one free angle of a monoclinic
        // cell.
        case Monoclinic:
            f[Alpha] = "90";
            f[Gamma] = "90";
            break;
        case Orthorhombic:
            f[Alpha] = f[Beta] = f[Gamma] = "90";
            break;
        case Trigonal:
        case Hexagonal:
            f[Alpha] = f[Beta] = "90";
            f[Gamma] = "120";
            f[B] = f[A];
            break;
        case Tetragonal:
            f[Alpha] = f[Beta] = f[Gamma] = "90";
            f[B] = f[A];
            break;
        case Cubic:
        case Icosahedral:
            f[Alpha] = f[Beta] = f[Gamma] = "90";
            f[B] = f[A];
            f[C] = f[A];
            break;
    }
}

}  // namespace mQV4EDITOR
