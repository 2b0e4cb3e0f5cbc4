/*
 * Converts numbers to text and text to numbers, and narrows fractions to integers with overflow
 * checks. Typed text is read by val, checked by entry or entryInt16, and given the field's own
 * message through asField when it is refused. Going out, str and strLead share generalText, while
 * format lays out decimal digits itself under a pattern. The separator in g_decimal is shared
 * state that changes what str and format write, but not what val reads or strLead writes.
 */
#include "platform/conv.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>

#include "platform/errors.h"

namespace conv {
namespace {
// Text meant for val needs "." whatever is set here: "1,5" would read as 1. fixDecimalPoint makes
// that change.
char g_decimal = '.';

// Characters the old number reader passed over wherever they stood.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string applySeparator(std::string s) {
    if (g_decimal != '.')
        for (char& c : s)
            if (c == '.') c = g_decimal;
    return s;
}

// printf's %G form, but independent of the C locale (Qt sets it from the environment).
std::string generalText(double x, int digits) {
    // Catches negative zero and NaN as well, so neither "-0" nor "nan" reaches a text.
    if (x == 0 || std::isnan(x)) return "0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, digits);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}
}  // namespace

double roundHalfEven(double x) {
    return std::nearbyint(x);
}  // default mode: to nearest even

int16_t cint(double x) {
    double r = roundHalfEven(x);
    // The range is tested after rounding: 32767.4 fits, 32767.5 rounds to 32768 and overflows. The
    // test is negated so that NaN, which fails every comparison, is refused too. clng and cbyte
    // work the same way.
    if (!(r >= -32768.0 && r <= 32767.0)) err::raise(err::Overflow);
    return static_cast<int16_t>(r);
}

int32_t clng(double x) {
    double r = roundHalfEven(x);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) err::raise(err::Overflow);
    return static_cast<int32_t>(r);
}

uint8_t cbyte(double x) {
    double r = roundHalfEven(x);
    if (!(r >= 0.0 && r <= 255.0)) err::raise(err::Overflow);
    return static_cast<uint8_t>(r);
}

int16_t toInt16(long long x) {
    if (x < -32768 || x > 32767) err::raise(err::Overflow);
    return static_cast<int16_t>(x);
}

double val(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    // Blanks go before anything is parsed, so "1 000" reads as 1000.
    for (char c : text)
        if (!isBlank(c)) s += c;
    if (s.size() >= 2 && s[0] == '&' &&
        (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
        unsigned long long v = 0;
        auto r = std::from_chars(s.data() + 2, s.data() + s.size(), v, base);
        // The pointer has not moved when no valid digit follows the prefix.
        if (r.ptr == s.data() + 2) return 0;
        // The old reader gave 16-bit hexadecimal constants their signed value.
        if (v <= 0xFFFF) return static_cast<double>(static_cast<int16_t>(v));
        // Larger values up to 32 bits are signed as well: &HFFFFFFFF gives -1, while &H10000 gives
        // 65536.
        if (v <= 0xFFFFFFFFull) return static_cast<double>(static_cast<int32_t>(v));
        return static_cast<double>(v);
    }
    size_t i = 0;
    std::string num;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        // from_chars accepts no leading plus, so only a minus is copied.
        if (s[i] == '-') num += '-';
        ++i;
    }
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) num += s[i++], ++digits;
    if (i < s.size() && s[i] == '.') {
        num += s[i++];
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            num += s[i++], ++digits;
    }
    if (digits == 0) return 0;
    // The exponent is collected apart and added only if it has digits, so "2E+" reads as 2. A "D"
    // is written as "e", the form from_chars knows.
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        size_t j = i + 1;
        std::string ex = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ex += s[j++];
        size_t ed = 0;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ex += s[j++], ++ed;
        if (ed) num += ex;
    }
    // Puts a zero before a leading point, after the sign if there is one: "-.5" becomes "-0.5".
    // num cannot be empty here, as at least one digit was found.
    if (num.front() == '.' || (num.size() > 1 && num[0] == '-' && num[1] == '.'))
        num.insert(num.front() == '-' ? 1 : 0, "0");
    double v = 0;
    auto r = std::from_chars(num.data(), num.data() + num.size(), v);
    if (r.ec == std::errc::result_out_of_range) err::raise(err::Overflow);
    return v;
}

float entry(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    const char first = i < text.size() ? text[i] : '\0';
    // val answers 0 both for "0" and for text without a number, so the first character that is not
    // blank has to tell them apart.
    if (!(first == '+' || first == '-' || first == '.' || first == '&' ||
          std::isdigit(static_cast<unsigned char>(first))))
        err::raise(err::TypeMismatch);
    const double x = val(text);
    // Checked while still a double, because converting 1e39 to a float has no defined result.
    if (!(std::fabs(x) <= std::numeric_limits<float>::max())) err::raise(err::Overflow);
    return static_cast<float>(x);
}

int16_t entryInt16(std::string_view text) {
    return cint(entry(text));
}

std::string takes(const Field& f) {
    const std::string what = f.count == 1   ? "a number"
                             : f.count == 3 ? "three numbers"
                                            : str(f.count) + " numbers";
    // Showing the limits as 32-bit floats keeps them to seven digits: the default high reads
    // 3.402823E+38 when the separator is a point.
    const std::string low = str(static_cast<float>(f.low)), high = str(static_cast<float>(f.high));
    std::string range;
    if (!f.aboveLow && !f.belowHigh)
        range = "from " + low + " to " + high;
    else
        range = (f.aboveLow ? "above " : "from ") + low + (f.belowHigh ? ", below " : ", up to ") +
                high;
    return f.name + ": " + what + " " + range;
}

float entry(std::string_view text, const Field& f) {
    // asField renames only the errors entry raises; the range check below supplies takes(f)
    // itself.
    const float x = asField(f, [text] { return entry(text); });
    const bool inside =
        (f.aboveLow ? x > f.low : x >= f.low) && (f.belowHigh ? x < f.high : x <= f.high);
    if (!inside) err::raise(err::InvalidCall, takes(f));
    return x;
}

int16_t entryInt16(std::string_view text, const Field& f) {
    return asField(f, [text] { return entryInt16(text); });
}

std::string str(float x) {
    return applySeparator(generalText(x, 7));
}
std::string str(double x) {
    return applySeparator(generalText(x, 15));
}
std::string str(long long x) {
    return std::to_string(x);
}

namespace {
std::string leadText(double x, int digits) {
    std::string s = generalText(x, digits);
    // The sign is set aside so the test for a leading zero works on negative numbers too, and is
    // put back at the end.
    bool neg = !s.empty() && s[0] == '-';
    if (neg) s.erase(0, 1);
    // The old Str dropped the zero before the point: " .5", "-.25".
    if (s.size() > 1 && s[0] == '0' && s[1] == '.') s.erase(0, 1);
    return (neg ? "-" : " ") + s;
}
}  // namespace

std::string strLead(float x) {
    return leadText(x, 7);
}
std::string strLead(double x) {
    return leadText(x, 15);
}

std::string format(double x, std::string_view pattern) {
    // Choose the section: "positive;negative".
    std::string_view sec = pattern;
    // A negative section brings its own sign, so no "-" is added later: -5 under "0;(0)" gives
    // "(5)".
    bool negSection = false;
    if (auto p = pattern.find(';'); p != std::string_view::npos) {
        if (x < 0) {
            sec = pattern.substr(p + 1);
            auto q = sec.find(';');
            if (q != std::string_view::npos) sec = sec.substr(0, q);
            negSection = true;
        } else {
            sec = pattern.substr(0, p);
        }
    }
    // Split the pattern into prefix literal, number mask and suffix literal.
    std::string prefix, suffix;
    // intZeros is the least number of integer digits; fracZeros and fracMax are the least and
    // greatest number of fraction digits.
    int intZeros = 0, fracZeros = 0, fracMax = 0;
    bool hasPoint = false, grouping = false, percent = false, seenDigit = false;
    bool inNumber = false, afterNumber = false;
    for (size_t i = 0; i < sec.size(); ++i) {
        char c = sec[i];
        if (c == '\\' && i + 1 < sec.size()) {
            (inNumber || afterNumber ? suffix : prefix) += sec[++i];
            if (inNumber) afterNumber = true, inNumber = false;
            continue;
        }
        if (c == '"') {
            size_t e = sec.find('"', i + 1);
            std::string lit(
                sec.substr(i + 1, (e == std::string_view::npos ? sec.size() : e) - i - 1));
            (seenDigit ? suffix : prefix) += lit;
            if (inNumber) afterNumber = true, inNumber = false;
            // Leaves i on the closing quote for the loop to step over. An unclosed quote takes the
            // rest of the section.
            i = (e == std::string_view::npos) ? sec.size() : e;
            continue;
        }
        // The first literal after the mask closes it, and later digit signs are plain text: 5
        // under "0 0" gives "5 0".
        if (!afterNumber && (c == '0' || c == '#')) {
            inNumber = seenDigit = true;
            if (hasPoint) {
                ++fracMax;
                // A "0" also forces the places before it, so "0.#0" shows two decimals while
                // "0.0#" needs only one.
                if (c == '0') fracZeros = fracMax;
            } else if (c == '0') {
                ++intZeros;
            }
            continue;
        }
        if (!afterNumber && c == '.') {
            hasPoint = inNumber = true;
            continue;
        }
        // Where the comma stands between the integer digits does not matter; it just turns on
        // groups of three.
        if (inNumber && !hasPoint && c == ',') {
            grouping = true;
            continue;
        }
        // The sign scales the value and still falls through as a literal: 0.5 under "0%" gives
        // "50%".
        if (c == '%') percent = true;
        if (inNumber) afterNumber = true, inNumber = false;
        (seenDigit || hasPoint ? suffix : prefix) += c;
    }
    double ax = std::fabs(x) * (percent ? 100.0 : 1.0);
    // Decimal digits of the value (15 significant, as the old formatter saw a double).
    std::string intPart = "0", fracPart;
    // Zero and values that are not finite skip the digit work and are laid out as 0.
    if (ax != 0 && std::isfinite(ax)) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, 14);
        std::string sci(buf, r.ptr);
        auto epos = sci.find('e');
        int e10 = std::stoi(sci.substr(epos + 1));
        std::string digs;
        for (size_t i = 0; i < epos; ++i)
            if (std::isdigit(static_cast<unsigned char>(sci[i]))) digs += sci[i];
        // value = 0.digs * 10^(e10+1)
        int pointPos = e10 + 1;  // digits before the point
        // keep is how many digits survive. For 12.345 under "0.00", pointPos is 2 and keep is 4;
        // the next digit is 5, so 1234 becomes 1235 and the result is "12.35".
        int keep = pointPos + fracMax;
        // Below zero, even the first digit lies beyond the place that decides rounding: 0.001
        // under "0.0" is 0. At exactly zero rounding still applies, so 0.06 gives "0.1".
        if (keep < 0) {
            digs.clear();
            pointPos = 0;
        } else if (keep < static_cast<int>(digs.size())) {
            bool up = digs[keep] >= '5';
            digs.resize(keep);
            if (up) {
                int k = keep - 1;
                while (k >= 0 && digs[k] == '9') digs[k--] = '0';
                if (k >= 0) {
                    ++digs[k];
                } else {
                    // The carry ran through all kept digits, so the number gains a place: 9.99
                    // under "0.0" turns 99 into 100 and gives "10.0".
                    digs.insert(digs.begin(), '1');
                    ++pointPos;
                }
            }
        }
        if (pointPos > 0) {
            // Beyond the 15 known digits the integer part is filled up with zeros.
            if (static_cast<int>(digs.size()) < pointPos) digs.append(pointPos - digs.size(), '0');
            intPart = digs.substr(0, pointPos);
            fracPart = digs.substr(pointPos);
        } else {
            intPart = "0";
            fracPart = std::string(-pointPos, '0') + digs;
        }
        size_t nz = intPart.find_first_not_of('0');
        intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
    }
    if (static_cast<int>(fracPart.size()) > fracMax) fracPart.resize(fracMax);
    // Drops trailing zeros only down to the places the pattern forces: 1.5 under "0.0##" stays
    // "1.5".
    while (static_cast<int>(fracPart.size()) > fracZeros && !fracPart.empty() &&
           fracPart.back() == '0')
        fracPart.pop_back();
    if (static_cast<int>(fracPart.size()) < fracZeros)
        fracPart.append(fracZeros - fracPart.size(), '0');
    // Judged on the rounded digits, so -0.001 under "0.00" gives "0.00" without a minus.
    bool zero = intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
    // With no "0" before the point, a zero integer part vanishes: 0.5 under "#.0" gives ".5".
    if (intPart == "0" && intZeros == 0) intPart.clear();
    if (static_cast<int>(intPart.size()) < intZeros)
        intPart.insert(0, intZeros - intPart.size(), '0');
    if (grouping && intPart.size() > 3) {
        // Works from the right, so a comma already inserted does not shift the positions still to
        // come: 1234567 becomes 1234,567 and then 1,234,567.
        for (int p = static_cast<int>(intPart.size()) - 3; p > 0; p -= 3) intPart.insert(p, ",");
    }
    std::string out = prefix;
    if (x < 0 && !negSection && !zero) out += '-';
    out += intPart;
    if (hasPoint) out += g_decimal;
    out += fracPart;
    out += suffix;
    return out;
}

// Commas that group thousands change as well, "1,234.5" to "1.234.5", so the text must come
// without grouping.
std::string fixDecimalPoint(std::string text) {
    for (char& c : text)
        if (c == ',') c = '.';
    return text;
}

// The result points into text, so the caller's characters must outlive it; trim makes a copy
// instead.
std::string_view trimStartView(std::string_view text, std::string_view chars) {
    const size_t first = text.find_first_not_of(chars);
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view trimEndView(std::string_view text, std::string_view chars) {
    const size_t last = text.find_last_not_of(chars);
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view trimView(std::string_view text, std::string_view chars) {
    return trimEndView(trimStartView(text, chars), chars);
}

std::string trim(std::string_view text, std::string_view chars) {
    return std::string(trimView(text, chars));
}

char decimalSeparator() {
    return g_decimal;
}
void setDecimalSeparator(char c) {
    g_decimal = c;
}
void setDecimalSeparatorFromLocale() {
    const lconv* lc = std::localeconv();
    // Falls back to "." when the locale names no separator.
    g_decimal = (lc && lc->decimal_point && *lc->decimal_point) ? *lc->decimal_point : '.';
}

std::string hex(uint32_t x) {
    char buf[16];
    // to_chars writes lower case without leading zeros, and "0" for zero.
    auto r = std::to_chars(buf, buf + sizeof buf, x, 16);
    std::string s(buf, r.ptr);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace conv
