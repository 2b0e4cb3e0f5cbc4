// CIFRecord: the tolerant reader of Crystallographic Information Files.
#pragma once
// mCIF: a tolerant reader of Crystallographic Information Files. It is a text scanner, not a
// CIF grammar: each data name is found by a plain search in the whole text and its value is
// cut off what follows by fixed rules. A step that cannot be carried out is skipped and the
// field it would have set keeps its value. The import takes only the title and the cell.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mCIF {

inline constexpr int kMaxAtoms = 2000;

struct CIFRecord {
    std::string title;
    // a, b, c, alpha, beta, gamma (degrees), volume. Not reset by a read: every entry is
    // assigned anew.
    std::array<float, 7> cell{};
    // The file gave the cell length a (else a is the default 10).
    bool cellLengthGiven = false;
    int16_t atomCount = 0;
    std::string formula;
    std::string reference;
    std::string spaceGroup;
    int16_t spaceGroupNumber = 0;
    int16_t formulaUnits = 1;
    std::vector<std::string> element;  // kMaxAtoms entries during a read
    std::vector<std::string> label;
    std::vector<float> occupancy;
    std::vector<int16_t> multiplicity;
    std::vector<float> x, y, z;
    // 0: isotropic displacement as B; 1..6: anisotropic 11, 22, 33, 12, 13, 23 as read
    std::vector<std::array<float, 7>> displacement;
    // "No Atoms", "No Spacegroup", "No xyz found", or what kept the file from being read or
    // cleaned ("File not found", "Permission denied", "The file is too large ...").
    std::string status;
    std::string creator;
    float density = 0;
    std::string referenceCode;
    int16_t symmetryCode = 0;  // 7 when the centroid rule made the group "P -1"
    // The point group of the space group, by the editor's point-group list (1 "1" ... 32
    // "m-3m"); 0 when the file does not tell it.
    int16_t pointGroup = 0;
};

// The module's one record, overwritten by every read.
CIFRecord& cifRecord();

// True when the file gave a usable crystal (title, cell and a space-group name in the
// record); false with cifRecord().status naming the reason. May clean the file in place
// (cleanCIFFile) once when its atom loop gave no coordinates.
bool readCIF(const std::string& path);

// ---- the pieces of the reader, open for the tests (cif_text.cpp) ---------------------------

// The whole file as text (UTF-8; a file that is not valid UTF-8 is taken as Windows-1252);
// "" when it cannot be read.
std::string readWholeFile(const std::string& path);

// Takes the next value off the front of text (the cut rules are takeValue's in cif_text.cpp).
std::string nextCifValue(std::string& text);
// Takes the text up to and including the first separator off the front of text.
std::string nextWord(std::string& text, std::string_view separator);
// The number of a value, its standard uncertainty "(..)" dropped; 0 when it holds none.
float cifNumber(const std::string& value);

void stripQuotesAndBreaks(std::string& s);
void skipLeadingControl(std::string& s);
void cleanValueText(std::string& s);
void cleanTitleText(std::string& s);
void cleanSymbolText(std::string& s);

// a x b x c x sqrt(1 - cos²α - cos²β - cos²γ + 2 cosα cosβ cosγ) of the record's cell into
// cell[6]; left as it is when the angles give no volume.
void computeCellVolume();

// An element text from an atom label: "Si1" stays "Si1", "Si1-O2" gives "Si".
std::string elementFromLabel(std::string label);
// One step back into 0..1: +1 below 0, -1 above 1.
float wrapFraction(float value);
// The part of a path after its last separator.
std::string fileNameOfPath(const std::string& path);

}  // namespace mCIF
