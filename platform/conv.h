// conv: every conversion between numbers and text, and the trimming of texts.
#pragma once
// Every conversion between numbers and text, and every fraction-to-integer conversion,
// goes through here so that the program behaves the same in every locale and rounds
// the way its stored files and displays have always rounded. The trimming of a text sits
// beside them, as low as can be, so every part of the program trims the same way.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace conv {

// Rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double roundHalfEven(double x);
// Fraction to integer: halves to even; HabError Overflow (6) when it does not fit (NaN too).
int16_t cint(double x);
int32_t clng(double x);
uint8_t cbyte(double x);
// Narrowing of a whole number with the same overflow rule.
int16_t toInt16(long long x);

// The number at the start of a text: blanks (space, tab, CR, LF) are skipped anywhere,
// an optional sign, digits, "." as the decimal point, an exponent with E or D;
// "&H" and "&O" prefixes read hexadecimal / octal. 0 when there is no number.
double val(std::string_view text);

// A number the user typed into a field, read as val reads it and then checked: a text with
// no number at its start (empty, "NaN") is HabError 13 "Type mismatch", a number that does
// not fit a 32-bit float (1e999, 1e39, forty digits, 1e-400) HabError 6 "Overflow". A lone
// sign or point reads as 0, text after the number is passed over ("0.25mm" is 0.25).
float entry(std::string_view text);
// The same for a whole number of 16 bits (a Miller index, a count): rounded halves to even,
// HabError 6 "Overflow" outside -32768..32767.
int16_t entryInt16(std::string_view text);

// A field the user types numbers into and the numbers it takes. A bare "Overflow" tells the
// user neither which field was refused nor what would do, so every typed number is refused
// with the field's own message: "Distance: a number above 0, up to 32767".
struct Field {
    std::string name;
    double low = -3.4028234663852886e38;  // the 32-bit float's range unless the field is narrower
    double high = 3.4028234663852886e38;
    bool aboveLow = false;   // low itself is refused
    bool belowHigh = false;  // high itself is refused
    int count = 1;           // numbers the field holds (three for h k l)
};
// "<name>: a number from <low> to <high>" and its variants ("three numbers", "above", "below").
std::string takes(const Field& f);
// entry, then the field's range. HabError keeps its number (13 no number, 6 too large for a
// float, 5 outside the field's range) and carries takes(f) as its description.
float entry(std::string_view text, const Field& f);
// entryInt16 (rounded, within 16 bits) with the field's message; the range is the 16 bits'.
int16_t entryInt16(std::string_view text, const Field& f);
// Runs read (which reads the field's numbers and raises HabError for one it cannot use) and
// gives any such error the field's message.
template <class Read>
auto asField(const Field& f, Read&& read) -> decltype(read());

// General text of a 32-bit float: at most seven significant digits, exponent form
// "1E-05" / "1.234568E+07" outside 1E-04 .. 9999999, the user's decimal separator.
std::string str(float x);
// General text of a 64-bit float (fifteen significant digits), same rules.
std::string str(double x);
// General text of a whole number.
std::string str(long long x);
inline std::string str(int x) {
    return str(static_cast<long long>(x));
}
inline std::string str(int16_t x) {
    return str(static_cast<long long>(x));
}

// Text of a number as the old Str function wrote it: a leading blank for a
// non-negative number, "-" otherwise, always "." as the decimal point.
std::string strLead(float x);
std::string strLead(double x);

// Format with a digit pattern: "0" a digit always shown, "#" a digit shown when
// significant, "." the decimal separator, "," thousands grouping, "%" per cent, anything
// else literal; "pos;neg" sections. Halves round away from zero on the decimal value.
// The decimal separator is the user's.
std::string format(double x, std::string_view pattern);

// Every "," becomes "." — for numbers written to files that must read the same everywhere.
std::string fixDecimalPoint(std::string text);

// The text without the characters of `chars` at its ends (all of it gone when nothing else is
// in it). The program's own fields and files trim blanks alone: a tab or a line end stays
// part of the text there. Text that comes from elsewhere (a desktop's files, a pasted
// list, the command line) names what it takes off as well, kWhiteSpace or its own set.
inline constexpr std::string_view kBlank = " ";
inline constexpr std::string_view kWhiteSpace = " \t\r\n";
std::string trim(std::string_view text, std::string_view chars = kBlank);
// The same as a view into text; only the start, only the end.
std::string_view trimView(std::string_view text, std::string_view chars = kBlank);
std::string_view trimStartView(std::string_view text, std::string_view chars = kBlank);
std::string_view trimEndView(std::string_view text, std::string_view chars = kBlank);

// The user's decimal separator ("." unless set, e.g. from the locale at start-up).
char decimalSeparator();
void setDecimalSeparator(char c);
// Takes the separator of the C library's current numeric locale.
void setDecimalSeparatorFromLocale();

// Hexadecimal text without leading zeros, upper case (as Hex$ wrote it).
std::string hex(uint32_t x);

template <class Read>
auto asField(const Field& f, Read&& read) -> decltype(read()) {
    try {
        return read();
    } catch (const HabError& e) {
        throw HabError(e.number, takes(f));
    }
}

}  // namespace conv
