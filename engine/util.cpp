/*
 * Small helpers for the rest of the program: unit conversion, vector scaling, text splitting, path
 * handling and calls to the desktop. Both split functions run through one routine that fills its
 * list with appendItem, and the cross product relies on normalizeVector for its inputs and its
 * result. Overflow and a file path without a slash are raised as errors, while the existence and
 * key tests answer -1 for yes and 0 for no.
 */
#include "engine/util.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/services.h"

namespace mQV4UTIL {

namespace {

// Character positions of the split helpers are 16-bit counts, as every caller relies on.
void checkPosition(size_t pos) {
    if (pos > 32767) err::raise(err::Overflow);
}

std::vector<std::string> splitAt(const std::string& text, const std::string& separator,
                                 bool keepEmpty) {
    // The list starts with one empty entry and count at -1, so the first append fills entry 0, and
    // blank text still returns one empty string that a caller can read.
    std::vector<std::string> list(1);
    int16_t count = -1;
    const std::string t = conv::trim(text);
    size_t start = 0;
    if (!separator.empty()) {
        for (;;) {
            const size_t found = t.find(separator, start);
            if (found == std::string::npos) break;
            // The position is counted from 1, so a separator found at index 32767 or later raises
            // Overflow.
            checkPosition(found + 1);
            // With keepEmpty, "a,,b" split at "," gives "a", "" and "b"; without it, a run of
            // separators acts as one.
            if (keepEmpty || found > start) appendItem(count, list, t.substr(start, found - start));
            start = found + separator.size();
        }
    }
    // A separator at the very end adds no empty item, even with keepEmpty: "a,b," gives two items.
    // With an empty separator the whole trimmed text is the single item.
    if (start < t.size()) appendItem(count, list, t.substr(start));
    return list;
}

void checkFinite(float x) {
    if (!std::isfinite(x)) err::raise(err::Overflow);
}

}  // namespace

int32_t twipsToPixelsX(int16_t twips) {
    return conv::clng(static_cast<double>(twips) / platform::desktop().twipsPerPixelX());
}

int32_t twipsToPixelsY(int16_t twips) {
    return conv::clng(static_cast<double>(twips) / platform::desktop().twipsPerPixelY());
}

void pause(float seconds) {
    if (seconds <= 0) return;
    platform::desktop().pause(seconds);
}

void hourglassOn() {
    platform::desktop().setBusy(true);
}
void hourglassOff() {
    platform::desktop().setBusy(false);
}

// Maps every nonzero value to 1, including the -1 that the yes/no functions here return.
int16_t toBoolean(int16_t value) {
    return value != 0 ? 1 : 0;
}

// Scales v in place to the length given by scale, or to length 1 when scale is 0. For (3, 0, 4)
// and scale 10, n is 5, then 0.5, and the result is (6, 0, 8). A negative scale also reverses the
// direction.
void normalizeVector(Vec3f& v, float scale) {
    float n = static_cast<float>(std::sqrt(static_cast<double>(v[0]) * v[0] +
                                           static_cast<double>(v[1]) * v[1] +
                                           static_cast<double>(v[2]) * v[2]));
    checkFinite(n);
    if (scale != 0) n = n / scale;
    checkFinite(n);
    // A zero vector has no direction and stays zero instead of being divided by 0.
    if (n == 0) {
        v = {0, 0, 0};
        return;
    }
    for (float& x : v) x = x / n;
}

// Also normalizes a and b in place, so the caller's vectors change. c must be a different object
// from both, because its components are written while a and b are still being read.
void unitCrossProduct(Vec3f& a, Vec3f& b, Vec3f& c) {
    normalizeVector(a, 0);
    normalizeVector(b, 0);
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
    normalizeVector(c, 0);
}

void deleteFile(const std::string& path) {
    if (!path.empty()) ::unlink(path.c_str());
}

std::string addBackslash(const std::string& path) {
    if (!path.empty() && path.back() == '/') return path;
    return path + "/";
}

void exploreFolder(const std::string& path) {
    if (folderExists(path) == 0) return;
    platform::openOnDesktop(path);
}

void openURL(const std::string& target) {
    platform::openOnDesktop(target);
}

int16_t folderExists(const std::string& path) {
    struct stat st {};
    return (!path.empty() && ::stat(path.c_str(), &st) == 0) ? -1 : 0;
}

// Counts only a regular file holding at least one byte; an empty file or a folder gives 0.
int16_t fileExists(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return 0;
    return (S_ISREG(st.st_mode) && st.st_size >= 1) ? -1 : 0;
}

std::string stripExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return conv::trim(path);
    return path.substr(0, dot);
}

// The extension must bring its own dot, since stripExtension removes the old one.
std::string replaceExtension(const std::string& path, const std::string& extension) {
    return stripExtension(path) + extension;
}

std::string getFileName(const std::string& path) {
    if (path.empty()) return std::string();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) err::raise(err::InvalidCall);
    return path.substr(slash + 1);
}

std::string safeFileName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (char ch : name) {
        switch (ch) {
            case '/':
            case '\\':
            case '<':
            case '>':
            case ':':
            case '*':
            case '?':
            case '|':
                out += ' ';
                break;
            // Double quotes are dropped, whereas the characters above become blanks: a/b"c turns
            // into "a bc".
            case '"':
                break;
            default:
                out += ch;
        }
    }
    return out;
}

// Keeps the final slash, so a file name can be appended directly.
std::string getFolderPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return path;
    return path.substr(0, slash + 1);
}

void clearEscKey() {
    platform::clearEsc();
}

int16_t escPressed() {
    return platform::escPressed() ? -1 : 0;
}

// If either argument is NaN the comparison fails, so min2 returns a and max2 returns b.
double min2(double a, double b) {
    return a > b ? b : a;
}
double max2(double a, double b) {
    return a >= b ? a : b;
}
double min3(double a, double b, double c) {
    return min2(a > b ? b : a, c);
}
double max3(double a, double b, double c) {
    return max2(a >= b ? a : b, c);
}

std::vector<std::string> splitBlanks(const std::string& text) {
    return splitAt(text, " ", false);
}

std::vector<std::string> splitBy(const std::string& text, const std::string& separator) {
    return splitAt(text, separator, true);
}

// count is the index of the last item, not the number of items, and must be -1 for an empty list.
// The list grows only when the new index lies past its end; otherwise the existing entry is
// overwritten.
void appendItem(int16_t& count, std::vector<std::string>& list, const std::string& item) {
    count = conv::toInt16(count + 1LL);
    if (static_cast<size_t>(count) >= list.size()) list.resize(static_cast<size_t>(count) + 1);
    list[static_cast<size_t>(count)] = item;
}

std::string numberCharsOnly(const std::string& text) {
    checkPosition(text.size());
    std::string out;
    for (char ch : text) {
        const unsigned char u = static_cast<unsigned char>(ch);
        // Codes 45 to 57 are the minus sign, the point, the slash and the digits, so "x = -1/2"
        // leaves "-1/2". Plus signs and commas are dropped.
        if (u >= 45 && u <= 57) out += ch;
    }
    return out;
}

double arcCos(double x) {
    // Arguments that rounding has pushed just past 1 or -1 are clamped here, which also keeps the
    // root below from being zero or undefined.
    if (x >= 1) return 0;
    if (x <= -1) return M_PI;
    // The first term is minus the arcsine and the second is pi/2; for x = 0.5 that is -pi/6 + pi/2
    // = pi/3.
    return std::atan(-x / std::sqrt(1 - x * x)) + 2 * std::atan(1.0);
}

std::string programFolder() {
    const std::string exe = platform::executablePath();
    return exe.empty() ? std::string() : getFolderPath(exe);
}

std::string userProgramFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    // Relative values are to be ignored, so only an absolute path counts.
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = (home != nullptr && home[0] != 0 ? std::string(home)
                                                : platform::accountHomeFolder().value_or("")) +
               "/.local/share";
    }
    return addBackslash(base) + "Habitor/";
}

}  // namespace mQV4UTIL

namespace mVector {

void v3Length(float& length, const std::array<float, 3>& v) {
    length = static_cast<float>(std::sqrt(static_cast<double>(v[0]) * v[0] +
                                          static_cast<double>(v[1]) * v[1] +
                                          static_cast<double>(v[2]) * v[2]));
    if (!std::isfinite(length)) err::raise(err::Overflow);
    // A zero vector reports length 1, so v3Normalize can take the reciprocal and leaves the vector
    // at zero.
    if (length == 0) length = 1;
}

void v3Normalize(float& x, float& y, float& z) {
    float length = 0;
    v3Length(length, {x, y, z});
    if (length == 0) return;
    const float f = 1 / length;
    x = x * f;
    y = y * f;
    z = z * f;
}

}  // namespace mVector
