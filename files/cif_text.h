// The text helpers the CIF reader's passes share (functions).
#pragma once
// The text helpers the CIF reader's passes share (cif_text.cpp); the pieces open for the tests
// are declared in cif_reader.h.
#include <cstddef>
#include <string>
#include <string_view>

namespace mCIF::text {

inline constexpr size_t npos = std::string::npos;
// Longer files are refused as a whole rather than read in part.
inline constexpr size_t kMaxFileBytes = 64u << 20;

bool printable(unsigned char c);
bool contains(std::string_view s, std::string_view what);
bool startsWith(std::string_view s, std::string_view what);
void replaceAll(std::string& s, std::string_view from, std::string_view to);
void removeAll(std::string& s, std::string_view what);
void removeChars(std::string& s, std::string_view chars);
std::string upper(std::string_view s);
// Text before the first "_": the value up to the next data name. Whole when there is none.
std::string upToNextName(const std::string& s);
void dropLeadingComma(std::string& s);
// The cut rules of nextCifValue on a view; cut is false when the value was the whole text
// (which is then left as it was).
std::string takeValue(std::string_view& text, bool* cut = nullptr);
std::string takeWord(std::string_view& text, std::string_view sep);
// Reads the longest number at the front (point as separator, whatever the locale).
float leadingNumber(std::string_view s);
// The whole file as text (UTF-8, or Windows-1252 for a file that is not UTF-8); HabError when
// it cannot be read or is longer than a CIF file can sensibly be.
std::string fileText(const std::string& path);

}  // namespace mCIF::text
