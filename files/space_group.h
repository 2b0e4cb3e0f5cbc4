// The point group of a space group, by number or symbol (functions).
#pragma once
// The crystallographic point group of a space group, as the number of the face editor's
// point-group list (1 "1", 2 "-1", 3 "2", ... 32 "m-3m"; 0 when it cannot be told). A CIF
// file names its space group by its number in the International Tables, by its
// Hermann-Mauguin symbol or by its Hall symbol; each of them fixes the point group.
#include <cstdint>
#include <string_view>

namespace mCIF {

// Space-group number 1..230; 0 for any other number.
int16_t pointGroupOfNumber(int number);

// Hermann-Mauguin symbol, short or full, with or without blanks between its parts ("P 21/c",
// "P 1 21/c 1", "Pnma", "F d -3 m", "R -3 c :H", "P 4_2/m n m"); the old cubic forms ("Fm3m")
// too. 0 when the text is not such a symbol.
int16_t pointGroupOfHermannMauguin(std::string_view symbol);

// Hall symbol ("-P 2ybc", "-F 4vw 2vw 3", "P 61 2 (0 0 -1)"): the group its rotation parts
// generate. 0 when the text is not such a symbol.
int16_t pointGroupOfHall(std::string_view symbol);

}  // namespace mCIF
