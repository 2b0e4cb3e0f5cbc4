/*
 * Converts between the face table's texts and its values, and does the arithmetic of the distance
 * commands. The functions work on their arguments alone, except the random source, which carries
 * its own generator. buildFaceClipboardText and parseFaceClipboardText are a pair: the item order
 * and the colour bytes must stay alike in both. Numbers that do not fit stop with an error instead
 * of being cut.
 */
#include "editor/face_text.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>

#include "engine/colors.h"
#include "engine/util.h"
#include "platform/conv.h"
#include "platform/errors.h"

namespace mQV4EDITOR {

std::string formatValue(float x) {
    // Runs before the choice of form, so a fractional value must fit 16 bits as well. 2.0004 gives
    // "2", 2.25 gives "2.25".
    const int16_t n = conv::cint(x);
    if (std::fabs(static_cast<float>(x - n)) < 0.001f) return conv::str(static_cast<long long>(n));
    return conv::format(x, "0.0#####");
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// sign? digits ('.' digits?)? [Ee] sign? digits -- the general text of a float out of range
// of the plain form.
bool isExponentNumber(const std::string& s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    // Counts digits on both sides of the point together, so ".5E3" passes while ".E3" does not.
    size_t mantissa = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++mantissa;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++mantissa;
    }
    if (mantissa == 0 || i >= s.size() || (s[i] != 'E' && s[i] != 'e')) return false;
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t exponent = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++exponent;
    // The text must be used up here, so "1E5x" is no exponent number.
    return exponent > 0 && i == s.size();
}

int32_t clampedComponent(const std::string& item) {
    // Clamping comes before rounding, so the result fits one byte and the shifts of the caller
    // cannot spill into the next component.
    const double v = std::clamp(conv::val(item), 0.0, 255.0);
    return conv::clng(v);
}

}  // namespace

std::optional<std::string> filterCellText(const std::string& editorText) {
    const std::string t = conv::trim(conv::fixDecimalPoint(editorText));
    // The character filter would drop the E and turn "1E-05" into "1-05", hence the test before
    // it.
    std::string s = isExponentNumber(t) ? t : mQV4UTIL::numberCharsOnly(t);
    if (s.empty()) return std::nullopt;
    return s;
}

std::string buildFaceClipboardText(const std::vector<ClipFace>& faces) {
    if (faces.empty()) return {};
    std::string out = std::string(kClipboardMarker) + "\r\n";
    for (const auto& f : faces)
        out += " " + f.h + " " + f.k + " " + f.l + " " + f.distance + " " +
               mCOLOR::colorToText(f.colour) + "\r\n";
    return out;
}

bool hasFaceClipboardMarker(const std::string& text) {
    return text.find(kClipboardMarker) != std::string::npos;
}

std::vector<ClipFace> parseFaceClipboardText(const std::string& text,
                                             std::vector<ClipFace>* parsed) {
    // Lines end in CR LF when the program copied them, in LF alone when a text editor or a
    // clipboard tool wrote them; empty lines at the end are no face lines.
    std::vector<std::string> lines;
    const std::string t = conv::trim(text);
    for (size_t start = 0; start < t.size();) {
        size_t end = t.find('\n', start);
        if (end == std::string::npos) end = t.size();
        std::string line = t.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    while (!lines.empty() && conv::trim(lines.back()).empty()) lines.pop_back();
    std::vector<ClipFace> local;
    // Writing straight into the caller's vector is what lets the faces read so far survive the
    // raise below.
    std::vector<ClipFace>& faces = parsed ? *parsed : local;
    faces.clear();
    for (size_t j = 1; j < lines.size(); ++j) {
        const auto items = mQV4UTIL::splitBlanks(lines[j]);
        if (items.size() < 7) err::raise(err::Subscript);
        ClipFace f{items[0], items[1], items[2], items[3], 0};
        f.colour = clampedComponent(items[4]) | (clampedComponent(items[5]) << 8) |
                   (clampedComponent(items[6]) << 16);
        faces.push_back(std::move(f));
    }
    return faces;
}

float sliderDelta(int value) {
    // The minus is applied to the integer, so slider 0 gives +0.0 rather than a negative zero; 25
    // gives -0.25.
    return static_cast<float>(-value / 100.0);
}

std::string sliderText(float delta) {
    // Only the plus is added by hand, since a negative number brings its own sign.
    return (delta >= 0 ? "d0 +" : "d0 ") + conv::format(delta, "0.0##");
}

float shiftedDistance(float base, float delta) {
    // Base 0.3 with delta -0.25 would leave 0.05 and is raised to 0.1.
    const float d = delta + base;
    return d < 0.1f ? 0.1f : d;
}

std::string scaledDistanceText(const std::string& distanceText, float factor) {
    const double d = conv::val(distanceText) * factor;
    // Checked while still a double, before the narrowing cast; the negated form also catches NaN.
    if (!(std::fabs(d) <= FLT_MAX)) err::raise(err::Overflow);
    return conv::format(static_cast<float>(d), "0.0###");
}

UniformSource clockSeededUniform() {
    // The generator is held by a shared pointer, so copies of the returned function draw from one
    // sequence instead of repeating each other's numbers.
    auto gen = std::make_shared<std::mt19937>(static_cast<std::mt19937::result_type>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    return [gen]() { return std::uniform_real_distribution<double>(0.0, 1.0)(*gen); };
}

float randomizedDistance(float d, float amplitude, double u) {
    // With d 1 and amplitude 0.2 the result runs from 0.9 up to just under 1.1.
    const float r = static_cast<float>(d + (u - 0.5) * amplitude);
    return r > 0 ? r : 0.1f;
}

CellPos cellKeyMove(int key, CellPos p, int lastRow, int lastCol) {
    switch (key) {
        case KeyLeft:
            if (p.col > 2) return {p.row, p.col - 1};
            // Leaving the first number column wraps to the end of the row above; Right does the
            // reverse, so with lastCol 5 it goes from row 1, column 5 to row 2, column 2.
            if (p.row > 1) return {p.row - 1, lastCol};
            return p;
        case KeyUp:
            return p.row > 1 ? CellPos{p.row - 1, p.col} : p;
        case KeyRight:
            if (p.col < lastCol) return {p.row, p.col + 1};
            if (p.row < lastRow) return {p.row + 1, 2};
            return p;
        case KeyDown:
            return p.row < lastRow ? CellPos{p.row + 1, p.col} : p;
        default:
            return p;
    }
}

}  // namespace mQV4EDITOR
