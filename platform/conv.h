#pragma once
// Every conversion between numbers and text, and every fraction-to-integer conversion,
// goes through here so that the program behaves the same in every locale and rounds
// the way its stored files and displays have always rounded.
#include <cstdint>
#include <string>
#include <string_view>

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

// General text of a 32-bit float: at most seven significant digits, exponent form
// "1E-05" / "1.234568E+07" outside 1E-04 .. 9999999, the user's decimal separator.
std::string str(float x);
// General text of a 64-bit float (fifteen significant digits), same rules.
std::string str(double x);
// General text of a whole number.
std::string str(long long x);
inline std::string str(int x) { return str(static_cast<long long>(x)); }
inline std::string str(int16_t x) { return str(static_cast<long long>(x)); }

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

// The user's decimal separator ("." unless set, e.g. from the locale at start-up).
char decimalSeparator();
void setDecimalSeparator(char c);
// Takes the separator of the C library's current numeric locale.
void setDecimalSeparatorFromLocale();

// Hexadecimal text without leading zeros, upper case (as Hex$ wrote it).
std::string hex(uint32_t x);

}  // namespace conv
