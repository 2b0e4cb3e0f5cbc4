// ClipFace, CellPos: the face table's texts and distance arithmetic, without a window.
#pragma once
// The texts of the face table that do not need a window: how numbers are written into it,
// what a committed cell keeps, the face clipboard text, and the arithmetic of the distance
// commands (slider, scale, randomise). The table commands in editor.h call these.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mQV4EDITOR {

// The text addFace writes: a whole number when x lies within 0.001 of one, else "0.0#####".
// HabError Overflow outside the 16-bit range.
std::string formatValue(float x);

// What a committed in-place edit stores: commas become points, the text is trimmed and
// reduced to "-./0123456789". A number in the exponent form the program itself writes
// (1E-05, 1.5E+07) is kept whole, so it reads back as the same number. nullopt when
// nothing is left: the cell keeps its old text.
std::optional<std::string> filterCellText(const std::string& editorText);

// ---- face clipboard text --------------------------------------------------------------------
inline constexpr const char* kClipboardMarker = "HBRCOPY";

struct ClipFace {
    std::string h, k, l, distance;  // the cell texts, unchanged
    int32_t colour = 0;             // RGB, red in the low byte
};
// "HBRCOPY" CR LF, then per face a blank and h k l D red green blue, blank-separated, CR LF.
// Empty when faces is empty.
std::string buildFaceClipboardText(const std::vector<ClipFace>& faces);
// True when the text carries the marker anywhere.
bool hasFaceClipboardMarker(const std::string& text);
// The face lines of a clipboard text (line 0 is skipped whatever it holds), ended by CR LF
// or LF alone; empty lines at the end are ignored. Stops with HabError Subscript at the
// first line with fewer than seven items; the faces before it are returned through `parsed`
// so the caller can write what came before the fault. Colour components are clamped to
// 0..255.
std::vector<ClipFace> parseFaceClipboardText(const std::string& text,
                                             std::vector<ClipFace>* parsed = nullptr);

// ---- distances ---------------------------------------------------------------------------
// The slider value v gives the shift -v / 100.
float sliderDelta(int value);
// "d0 +0.25", "d0 -0.25", "d0 +0.0".
std::string sliderText(float delta);
// base + delta, never below 0.1.
float shiftedDistance(float base, float delta);
// distance text × factor in the pattern "0.0###"; HabError Overflow beyond a 32-bit float.
std::string scaledDistanceText(const std::string& distanceText, float factor);
// Uniform numbers in [0, 1) for randomising; tests replace it.
using UniformSource = std::function<double()>;
// Seeds the default source from the clock and returns it.
UniformSource clockSeededUniform();
// d + (u - 0.5) × amplitude, 0.1 when that is not above 0.
float randomizedDistance(float d, float amplitude, double u);

// ---- in-place editor keys ----------------------------------------------------------------
enum CellKey : int { KeyTab = 9, KeyLeft = 37, KeyUp = 38, KeyRight = 39, KeyDown = 40 };
struct CellPos {
    int row;
    int col;
};
// Where Tab and the arrows move the current cell among the number columns 2..5 of the face
// rows 1..lastRow. Returns the same position when the key cannot move.
CellPos cellKeyMove(int key, CellPos at, int lastRow, int lastCol = 5);

}  // namespace mQV4EDITOR
