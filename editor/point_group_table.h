// PointGroupContext, FormList, FormsIni, ColourKey: point groups, forms and pole multiplication.
#pragma once
// Forms of faces: the fixed table of the 34 point groups with their generator matrices, the
// unit cell matrix built from the cell angles, and the pole multiplication that collects
// every face equivalent to one face. Each form dialog owns one PointGroupContext. Also the
// window-free halves of those dialogs: reading h k l from a text, the form list texts, the
// grouping of the face table into forms, the colour key and the "forms.ini" file.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fields.h"
#include "platform/conv.h"

namespace mQV4EDITOR {

using Mat3f = std::array<std::array<float, 3>, 3>;
using Vec3f = std::array<float, 3>;
using CellValues = std::array<float, 6>;  // a, b, c, alpha, beta, gamma (degrees)

// Rows 1..34 by pointGroupNumber: ".symbol.#order#generators#m11 .. m33#...#"; row 0 is empty.
const std::array<std::string, 35>& pointGroupTable();

struct PointGroupContext {
    int16_t pointGroupNumber = 0;
    std::string pointGroupText;
    int16_t poleCount = 0;
    std::vector<Vec3f> poleHKL;
    std::vector<Vec3f> poles;
    int16_t generatorCount = 0;
    int16_t groupOrder = 0;
    std::vector<Mat3f> generators;
    Mat3f cellMatrix{};
    Mat3f inverseCellMatrix{};

    // Generators of pointGroupNumber (1..34) from the table.
    void loadPointGroup();
    // Unit-axis cell matrix from the angles of the cell and its inverse. False when the
    // angles give no cell (sin gamma 0, a negative volume term): both matrices then stay.
    bool setupCellMatrix(const CellValues& cell);
    // v := inverseCellMatrix * v: Miller indices become the plane's pole.
    void toCartesian(Vec3f& v) const;
    void MULTIPLY_POLES(const Vec3f& pole, int16_t generatorCount);
    // Row i of poleHKL: the Miller indices of pole i.
    void MAKEHKL_I(int16_t i);

    // The whole sequence for one face: toCartesian, MULTIPLY_POLES, MAKEHKL_I for every
    // pole. Answers poleHKL rows 0..poleCount-1, the face itself first.
    std::vector<Vec3f> formOf(const Vec3f& hkl);
};

// b := inverse of a; false (b unchanged) when |det a| < 1e-6.
bool invert3x3(const Mat3f& a, Mat3f& b);
double square(double x);
std::string commaToPoint(const std::string& text);

// An index as the form lists write it: the general text of the 32-bit value (at most seven
// significant digits), always with a point.
std::string indexText(float x);

// What the form dialogs' fields take: Miller indices and a distance the face table writes
// as 16-bit numbers (addFace), the distance above 0. Text crystal files are read by the same.
using mBFDHQV4::distanceField;
using mBFDHQV4::indexField;
// A Miller index typed into a dialog: conv::entry, and it must fit the 16 bits the face table
// keeps an index in. HabError with indexField's message otherwise.
float readIndex(const std::string& piece);
// The distance field of the form dialogs: HabError with distanceField's message for 0, less,
// no number, or one too large.
float readFormDistance(const std::string& text);
// h k l from a dialog field: a blank-free text of exactly three characters is read one
// character per index ("111", "-11" = "-", "1", "1"); then the first three pieces between
// blanks, each read with readIndex. nullopt for fewer than three pieces, HabError for a
// piece that is no usable index.
std::optional<Vec3f> readHKL(const std::string& text);

// The faces of the form of hkl as "h k l" texts (pieces joined by single blanks).
std::vector<std::string> formFaceTexts(PointGroupContext& ctx, const Vec3f& hkl);
// The same form as the add-face dialog lists it: "h<TAB>k<TAB>l<CR><LF>" per face.
std::string formListText(PointGroupContext& ctx, const Vec3f& hkl);
// Form of the first three blank-separated pieces of text (edit-form dialog, colour key).
// HabError Subscript when the text has fewer than three pieces.
std::vector<std::string> formFaceList(PointGroupContext& ctx, const std::string& text);

// ---- the face table grouped into forms (edit-form and colour-key dialogs) ----------------
struct TableFace {
    std::string h, k, l, distance;  // the cell texts as they stand
    int32_t colour = 0;
};
struct FormFace {
    int row = 0;          // the face table's row
    std::string indices;  // trimmed h, k, l joined by single blanks
    std::string key;      // indices of the first face of its form
    std::string colour;   // decimal colour text
    std::string distance;
};
struct FormList {
    std::vector<FormFace> faces;    // the counted faces in table order
    std::vector<std::string> keys;  // distinct keys in table order
    // The face that carries key (the first whose indices equal it); nullptr when none.
    const FormFace* faceOf(const std::string& key) const;
};
// rows: every table row from row 1 on; counting stops at the first row whose texts hold
// together three characters or fewer. HabError Subscript when a counted face's indices do
// not give three pieces.
FormList buildFormList(PointGroupContext& ctx, const std::vector<TableFace>& rows);
// "<n> forms present  (Class "<symbol>")"
std::string formsPresentText(int formCount, const std::string& pointGroupSymbol);
// Second piece of the point-group entry split at blanks ("" when there is none).
std::string pointGroupSymbolOf(const std::string& entry);

// ---- colour key ---------------------------------------------------------------------------
std::string reduceHKL(int16_t h, int16_t k, int16_t l);
struct ColourKey {
    std::array<Vec3f, 4> keyCorners{};  // corners 0..2, row 3 the reduced centre
    Mat3f keyInverse{};
};
// Default corner texts by point group; nullopt keeps the fields as they are.
std::optional<std::array<std::string, 3>> defaultKeyCorners(int pointGroupNumber);
// Corner h k l from a corner text (three-character rule of readHKL, exactly three pieces,
// each rounded to a 16-bit integer); nullopt otherwise, HabError for a piece that is no
// usable index (readIndex).
std::optional<std::array<int16_t, 3>> readCorner(const std::string& text);
// Sets corners and centre from three corner texts. Answers false when a text is invalid
// (key unchanged).
bool setKeyCorners(ColourKey& key, const std::array<std::array<int16_t, 3>, 3>& corners);
// Determinant of the corner poles' matrix (32-bit). When not exactly 0, keyInverse is
// recomputed (kept when |det| < 1e-6).
float checkCorners(const PointGroupContext& ctx, ColourKey& key);
// Angle in degrees between the poles of two faces.
double angleBetweenHKL(const PointGroupContext& ctx, const std::array<int16_t, 3>& a,
                       const std::array<int16_t, 3>& b);
// Key colour of the form whose faces are given ("h k l" texts): the face nearest to the key
// centre, its weights on the three corners (times a, b, c when axesRatios), scaled so the
// largest is 255. RGB(1, 1, 1) for a face outside the triangle or weights without maximum.
int32_t keyColour(const PointGroupContext& ctx, const ColourKey& key,
                  const std::vector<std::string>& formFaces, bool axesRatios,
                  const CellValues& cell);

// ---- "forms.ini" -------------------------------------------------------------------------
inline constexpr int kFormRows = 14;
struct FormsIni {
    double panelFlag = 0;
    std::array<int32_t, kFormRows> colours{};
    std::array<std::string, kFormRows> rows;
};
// Design colours of the fourteen row swatches.
const std::array<int32_t, kFormRows>& defaultFormRowColours();
// Reads into ini what the file holds, in order; the first missing or unreadable line ends
// the reading with what was read kept. Rows of six characters or fewer stay as they were.
// False when the file is missing.
bool readFormsIni(const std::string& path, FormsIni& ini);
// The same reading of the file's text.
void parseFormsIni(std::string_view text, FormsIni& ini);
// 29 lines ended by CR LF; false (with *why, when given, saying why) when the file cannot be
// written. A file this user may not write is refused and stays as it was.
bool writeFormsIni(const std::string& path, bool panelShown, const FormsIni& ini,
                   std::string* why = nullptr);
// A form row "h k l D": at least 7 characters, four pieces, D > 0, |h|+|k|+|l| > 0.
struct FormRow {
    Vec3f hkl;
    float distance;
};
// The row when it is valid, nullopt when it is not; HabError when a number in it is no usable
// number (readIndex, distanceField), which the dialog reports.
std::optional<FormRow> readFormRow(const std::string& text);
bool isValidFormRow(const std::string& text);

}  // namespace mQV4EDITOR
