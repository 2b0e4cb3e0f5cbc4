// The text pieces of the CIF reader: cutting values off the text, reading their numbers,
// cleaning titles, symbols and labels, and reading the file as text.
#include "files/cif_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "files/cif_reader.h"
#include "files/file_io.h"
#include "files/text_file.h"
#include "platform/conv.h"
#include "platform/errors.h"

namespace mCIF {

namespace text {

// Only plain ASCII counts, so each byte of a multi-byte UTF-8 character is unprintable and can be
// skipped or blanked by the callers.
bool printable(unsigned char c) {
    return c >= 32 && c <= 126;
}

bool contains(std::string_view s, std::string_view what) {
    return s.find(what) != npos;
}

bool startsWith(std::string_view s, std::string_view what) {
    return s.substr(0, what.size()) == what;
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    // An empty pattern would match at every position without moving i forward, and the loop would
    // never end.
    if (from.empty()) return;
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    // The search resumes behind each match and never looks at inserted text: "aa" to "a" turns
    // "aaa" into "aa", not "a".
    for (size_t p; (p = s.find(from, i)) != npos; i = p + from.size()) {
        out.append(s, i, p - i);
        out += to;
    }
    out.append(s, i, npos);
    s.swap(out);
}

void removeAll(std::string& s, std::string_view what) {
    replaceAll(s, what, "");
}

void removeChars(std::string& s, std::string_view chars) {
    s.erase(std::remove_if(s.begin(), s.end(),
                           [chars](char c) { return chars.find(c) != std::string_view::npos; }),
            s.end());
}

std::string upper(std::string_view s) {
    std::string u(s);
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

std::string upToNextName(const std::string& s) {
    size_t p = s.find('_');
    return p == npos ? s : s.substr(0, p);
}

void dropLeadingComma(std::string& s) {
    if (!s.empty() && s[0] == ',') s = conv::trim(std::string_view(s).substr(1));
}

// Separators are tried by kind, not by nearness: a CR within the first 255 characters, then the
// first LF, space, comma or tab anywhere. "5.43 0.5\nx" therefore gives "5.43 0.5" and leaves "x".
// When none is found, cut is false and the value stays in text, so a loop must test cut or it gets
// the same value again.
std::string takeValue(std::string_view& text, bool* cut) {
    while (!text.empty() && !printable(static_cast<unsigned char>(text[0])) && text.size() >= 3)
        text = conv::trimView(text.substr(1));
    size_t at = text.substr(0, 255).find('\r');
    if (at == npos) at = text.find('\n');
    if (at == npos) at = text.find(' ');
    if (at == npos) at = text.find(',');
    if (at == npos) at = text.find('\t');
    if (cut) *cut = at != npos;
    if (at == npos) return conv::trim(text);
    std::string value = conv::trim(text.substr(0, at + 1));
    // An opening quote is dropped and the value ends at the next one, so "'P -1' x" gives "P -1".
    // An unquoted value also ends at its first apostrophe.
    if (!value.empty() && value[0] == '\'') value.erase(0, 1);
    size_t q = value.find('\'');
    if (q != npos) value.resize(q);
    text = conv::trimStartView(text.substr(at + 1));
    return conv::trim(value);
}

// The separator stays on the word: "a;b" with ";" gives "a;" and leaves "b". Without a match the
// whole rest is returned and text becomes empty, which ends a loop over words.
std::string takeWord(std::string_view& text, std::string_view sep) {
    size_t p = text.find(sep);
    if (p == npos || sep.empty()) {
        std::string all = conv::trim(text);
        text = {};
        return all;
    }
    std::string word = conv::trim(text.substr(0, p + sep.size()));
    text = conv::trimStartView(text.substr(p + sep.size()));
    return word;
}

float leadingNumber(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i < s.size() && s[i] == '.') ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    // The exponent belongs to the number only if a digit follows, so "2.5eV" is read as 2.5 and
    // "1e-3" whole.
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            i = j;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        }
    }
    try {
        double v = conv::val(s.substr(start, i - start));
        // The limit lies just below the largest float, which keeps the cast in range.
        if (!std::isfinite(v) || std::fabs(v) > 3.0e38) return 0;
        return static_cast<float>(v);
    } catch (const HabError&) {
        return 0;
    }
}

std::string fileText(const std::string& path) {
    std::vector<uint8_t> bytes = mQV4IMPORT::readWholeFile(path, kMaxFileBytes);
    std::string s(bytes.begin(), bytes.end());
    return mQV4IMPORT::isValidUtf8(s) ? s : mQV4IMPORT::cp1252ToUtf8(s);
}

}  // namespace text

using namespace text;

// An empty result can mean an empty file or a failed read; fileText lets the HabError through for
// callers that need the reason.
std::string readWholeFile(const std::string& path) {
    try {
        return fileText(path);
    } catch (const HabError&) {
        return {};
    }
}

std::string nextCifValue(std::string& text) {
    std::string_view v = text;
    bool cut = false;
    std::string value = takeValue(v, &cut);
    // The view points into text, so the rest is copied to a new string before text is replaced.
    // Without a cut, text keeps even its skipped leading characters.
    if (cut) text = std::string(v);
    return value;
}

std::string nextWord(std::string& text, std::string_view separator) {
    std::string_view v = text;
    std::string word = takeWord(v, separator);
    text = std::string(v);
    return word;
}

float cifNumber(const std::string& value) {
    std::string copy = value;
    cleanValueText(copy);
    // For "5.431(2)" the bracket is at 5 and only "5.431" is parsed.
    size_t paren = copy.find('(');
    if (paren != npos) return leadingNumber(std::string_view(copy).substr(0, paren));
    return leadingNumber(value);
}

void stripQuotesAndBreaks(std::string& s) {
    removeAll(s, "\r\n");
    removeChars(s, "\n\r\";'~");
    dropLeadingComma(s);
}

void skipLeadingControl(std::string& s) {
    std::string_view v = s;
    // Skipping stops once fewer than three characters remain, so a very short text can keep a
    // leading control character.
    while (!v.empty() && !printable(static_cast<unsigned char>(v[0])) && v.size() >= 3)
        v = conv::trimView(v.substr(1));
    if (v.size() != s.size()) s = std::string(v);
}

void cleanValueText(std::string& s) {
    if (s.empty()) return;
    stripQuotesAndBreaks(s);
    skipLeadingControl(s);
    s = conv::trim(s);
}

void cleanTitleText(std::string& s) {
    removeAll(s, "\r\n");
    // Removing '?' turns the CIF mark for an unknown value into an empty title. Semicolons stay,
    // unlike in stripQuotesAndBreaks.
    removeChars(s, "\n\r\"'~?");
    s = conv::trim(s);
    dropLeadingComma(s);
    if (!s.empty() && s.back() == ',') {
        s.pop_back();
        s = conv::trim(s);
    }
}

void cleanSymbolText(std::string& s) {
    for (char& c : s)
        if (!printable(static_cast<unsigned char>(c))) c = ' ';
    // "P2_1/c" becomes "P21/c".
    removeChars(s, "_");
    dropLeadingComma(s);
    s = conv::trim(s);
}

void computeCellVolume() {
    auto& c = cifRecord().cell;
    const double rad = 3.14159265358979 / 180.0;
    const double ca = std::cos(c[3] * rad), cb = std::cos(c[4] * rad), cg = std::cos(c[5] * rad);
    const double q = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
    // Written as a negation so that NaN is refused too. Angles 30, 30, 90 give q = 1 - 0.75 - 0.75
    // = -0.5, and cell[6] keeps its value.
    if (!(q >= 0)) return;
    const double v = static_cast<double>(c[0]) * c[1] * c[2] * std::sqrt(q);
    if (std::isfinite(v) && std::fabs(v) < 3.0e38) c[6] = static_cast<float>(v);
}

std::string elementFromLabel(std::string label) {
    label = conv::trim(label);
    removeChars(label, "'\"()*\\");
    // Bonds, charges and long labels are reduced to their first two characters, then freed of
    // signs and digits: "Fe2+" gives "Fe", "O2-" gives "O". Shorter plain labels keep their
    // digits.
    if (contains(label, "-") || contains(label, "+") || label.size() >= 6) {
        if (label.size() > 2) label.resize(2);
        for (char& c : label)
            if (std::string_view("-({+[/").find(c) != std::string_view::npos) c = ' ';
        removeChars(label, "0123456789");
        label = conv::trim(label);
    }
    if (label == "WAT" || label == "H2O") label = "Wa";
    return label;
}

// Exactly 1 stays 1, and a value further out stays outside the range: 2.5 gives 1.5.
float wrapFraction(float value) {
    if (value < 0) return value + 1;
    if (value > 1) return value - 1;
    return value;
}

std::string fileNameOfPath(const std::string& path) {
    size_t p = path.find_last_of("/\\");
    // A path that ends in a separator gives an empty name.
    return p == npos ? path : path.substr(p + 1);
}

}  // namespace mCIF
