// mQV4UTIL: the small stateless helpers every subsystem calls.
#pragma once
// Small stateless helpers every subsystem calls: screen units, the busy pointer, a pause,
// files and paths, the Esc poll, minimum and maximum, text splitting, a number filter,
// the arc cosine and two vector operations (mQV4UTIL); length and normalisation of a
// 3-vector (mVector). Paths are POSIX paths; folder strings end in "/".
// Flags answered as true/false by folderExists, fileExists and escPressed are -1 and 0.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mQV4UTIL {

using Vec3f = std::array<float, 3>;

int32_t twipsToPixelsX(int16_t twips);
int32_t twipsToPixelsY(int16_t twips);
// Waits, processing pending events, until seconds have passed; <= 0 returns at once.
void pause(float seconds);
void hourglassOn();
void hourglassOff();
// 1 for any value other than 0, else 0.
int16_t toBoolean(int16_t value);
// Normalises a and b in place, c := a x b, normalised.
void unitCrossProduct(Vec3f& a, Vec3f& b, Vec3f& c);
// Unit length for scale 0, length |scale| otherwise; the zero vector stays zero.
void normalizeVector(Vec3f& v, float scale);
// Deletes the file; every error is ignored. Permissions are left alone.
void deleteFile(const std::string& path);
// The path followed by "/" unless it already ends in "/"; "" gives "/".
std::string addBackslash(const std::string& path);
// Opens the folder in the desktop's file manager when it exists.
void exploreFolder(const std::string& path);
// Opens a file or address with its associated program; one that cannot be opened is told.
void openURL(const std::string& target);
// -1 when the path names an existing folder or file, else 0.
int16_t folderExists(const std::string& path);
// -1 when the file exists and holds at least one byte, else 0.
int16_t fileExists(const std::string& path);
std::string replaceExtension(const std::string& path, const std::string& extension);
std::string stripExtension(const std::string& path);
// The characters after the last "/"; "" for ""; HabError InvalidCall for a name without "/".
std::string getFileName(const std::string& path);
// "/", "\", "<", ">", ":", "*", "?" and "|" become blanks, double quotes are dropped.
std::string safeFileName(const std::string& name);
// Up to and including the last "/"; a path without "/" is returned whole.
std::string getFolderPath(const std::string& path);
void clearEscKey();
// -1 when Esc is down or was pressed since the previous poll, else 0.
int16_t escPressed();
double min2(double a, double b);
double max2(double a, double b);
double min3(double a, double b, double c);
double max3(double a, double b, double c);
// Pieces between runs of blanks; always at least one element (an empty one for no piece).
std::vector<std::string> splitBlanks(const std::string& text);
// Pieces between separators, empty pieces kept; at least one element.
std::vector<std::string> splitBy(const std::string& text, const std::string& separator);
// count += 1; list grows to 0..count when needed; list[count] := item.
void appendItem(int16_t& count, std::vector<std::string>& list, const std::string& item);
// Keeps only "-", ".", "/" and the digits.
std::string numberCharsOnly(const std::string& text);
// Radians; 0 for x >= 1, pi for x <= -1.
double arcCos(double x);

// The folder of the running program, ending in "/".
std::string programFolder();
// The per-user program folder: $XDG_DATA_HOME/Habitor/ (default ~/.local/share/Habitor/).
std::string userProgramFolder();

}  // namespace mQV4UTIL

namespace mVector {

// sqrt(v0^2 + v1^2 + v2^2), or 1 for the zero vector.
void v3Length(float& length, const std::array<float, 3>& v);
void v3Normalize(float& x, float& y, float& z);

}  // namespace mVector
