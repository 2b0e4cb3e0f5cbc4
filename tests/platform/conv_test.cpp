/*
 * Pins down how numbers become text and text becomes numbers: rounding to integers, reading a
 * leading number, writing and formatting, checking typed field entries and trimming. The larger
 * groups are tables, where a TEST_P body runs once per row and a lambda builds the row's test name
 * from its values. The decimal separator is state shared by the whole process, so a test that
 * changes it must put the point back for those that run later.
 */
#include "platform/conv.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "platform/errors.h"
#include "tests/param_names.h"

namespace {

struct RoundCase {
    double in;
    int expected;
};
class CintTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(CintTest, RoundsHalvesToEven) {
    EXPECT_EQ(conv::cint(GetParam().in), GetParam().expected);
    EXPECT_EQ(conv::clng(GetParam().in), GetParam().expected);
}
// The last digits sit at the edges of 16 bits: 32767.4 rounds down into range, and -32768.5 is a
// tie that goes to the even -32768, so it still fits. The same rows serve cint and clng because
// the results fit both.
INSTANTIATE_TEST_SUITE_P(Table, CintTest,
                         ::testing::Values(RoundCase{0.5, 0}, RoundCase{1.5, 2}, RoundCase{2.5, 2},
                                           RoundCase{3.5, 4}, RoundCase{-0.5, 0},
                                           RoundCase{-1.5, -2}, RoundCase{-2.5, -2},
                                           RoundCase{2.4999, 2}, RoundCase{2.5001, 3},
                                           RoundCase{-2.6, -3}, RoundCase{32767.4, 32767},
                                           RoundCase{-32768.5, -32768}, RoundCase{0.0, 0}),
                         [](const auto& i) {
                             // Gives names such as Minus1p5_to_Minus2 for the row {-1.5, -2};
                             // gtest needs them to be unique within the table.
                             return testnames::join(testnames::number(i.param.in), "to",
                                                    testnames::number(i.param.expected));
                         });

TEST(Conv, OverflowRaisesErrorSix) {
    // The range applies to the rounded value: 32767.5 is a tie that goes to the even 32768, one
    // too many, and -32768.6 becomes -32769. NaN and infinity have no integer to round to and must
    // end in the same error.
    for (double v : {32767.5, 32768.0, -32768.6, 1e10, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()}) {
        try {
            conv::cint(v);
            // Reached only when cint returns; without it a missing throw would pass unnoticed.
            ADD_FAILURE() << v << " should overflow";
        } catch (const HabError& e) {
            EXPECT_EQ(e.number, 6);
            EXPECT_EQ(e.description, "Overflow");
        }
    }
    EXPECT_THROW(conv::clng(2147483647.5), HabError);
    // This tie goes down to the even 2147483646, while 2147483647.5 above goes up to 2147483648,
    // past the 32-bit limit.
    EXPECT_EQ(conv::clng(2147483646.5), 2147483646);
    EXPECT_THROW(conv::cbyte(255.5), HabError);
    EXPECT_THROW(conv::cbyte(-0.6), HabError);
    // Rounds to 0 and is taken, whereas -0.6 rounds to -1 and is refused.
    EXPECT_EQ(conv::cbyte(-0.5), 0);
    EXPECT_THROW(conv::toInt16(32768), HabError);
}

struct ValCase {
    const char* text;
    double expected;
};
class ValTest : public ::testing::TestWithParam<ValCase> {};
TEST_P(ValTest, ReadsLeadingNumber) {
    EXPECT_DOUBLE_EQ(conv::val(GetParam().text), GetParam().expected);
}
// Reading stops at the first character that cannot continue the number, so "1,5" gives 1 and
// "1.2.3" gives 1.2, and text with no number gives 0. Blanks between digits are skipped, D works
// as an exponent letter like E, and an exponent without digits is dropped ("7E+" is 7). &HFFFF is
// read as a signed 16-bit value, hence -1.
INSTANTIATE_TEST_SUITE_P(Table, ValTest,
                         ::testing::Values(ValCase{"", 0}, ValCase{"abc", 0}, ValCase{"12", 12},
                                           ValCase{"  1 2 3", 123}, ValCase{"-4.5xyz", -4.5},
                                           ValCase{"1,5", 1}, ValCase{".25", 0.25},
                                           ValCase{"-.5", -0.5}, ValCase{"1E-05", 1e-05},
                                           ValCase{"2.5e3", 2500}, ValCase{"3D2", 300},
                                           ValCase{"7E", 7}, ValCase{"7E+", 7}, ValCase{"+8", 8},
                                           ValCase{"&HFF", 255}, ValCase{"&HFFFF", -1},
                                           ValCase{"&O17", 15}, ValCase{"1.2.3", 1.2},
                                           ValCase{"\t5\r\n", 5}, ValCase{"-", 0}, ValCase{".", 0}),
                         [](const auto& i) { return "Text_" + testnames::spell(i.param.text); });

struct StrCase {
    float in;
    const char* expected;
};
class StrTest : public ::testing::TestWithParam<StrCase> {};
TEST_P(StrTest, GeneralTextOfFloat) {
    EXPECT_EQ(conv::str(GetParam().in), GetParam().expected);
}
// Seven significant digits are kept: 1234567 stays plain, but 12345678 needs eight and turns into
// 1.234568E+07. On the small side 0.0001 is still plain and 0.00001 is not. Negative zero loses
// its sign in the text, though its test name keeps it as Minus0.
INSTANTIATE_TEST_SUITE_P(
    Table, StrTest,
    ::testing::Values(StrCase{0.0f, "0"}, StrCase{-0.0f, "0"}, StrCase{1.0f, "1"},
                      StrCase{-1.0f, "-1"}, StrCase{0.5f, "0.5"}, StrCase{0.1f, "0.1"},
                      StrCase{1.0f / 3.0f, "0.3333333"}, StrCase{2.0f / 3.0f, "0.6666667"},
                      StrCase{123.456f, "123.456"}, StrCase{1234567.0f, "1234567"},
                      StrCase{12345678.0f, "1.234568E+07"}, StrCase{0.0001f, "0.0001"},
                      StrCase{0.00001f, "1E-05"}, StrCase{-0.000012345f, "-1.2345E-05"},
                      StrCase{5.95f, "5.95"}, StrCase{1e20f, "1E+20"}),
    [](const auto& i) { return "Float_" + testnames::number(i.param.in); });

TEST(Conv, StrUsesUserDecimalSeparator) {
    conv::setDecimalSeparator(',');
    EXPECT_EQ(conv::str(2.5f), "2,5");
    EXPECT_EQ(conv::format(2.5, "0.00"), "2,50");
    EXPECT_EQ(conv::strLead(2.5f), " 2.5");  // the old Str always wrote a point
    // A failed EXPECT does not leave the test, so this reset is reached even when a check above
    // fails.
    conv::setDecimalSeparator('.');
    EXPECT_EQ(conv::str(2.5f), "2.5");
}

TEST(Conv, StrIgnoresTheCLocale) {
    // Qt sets the C locale from the environment; our texts must not follow it by accident.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string the pointer refers to.
    std::string saved = old ? old : "C";
    // Both locales write a decimal comma. setlocale returns null for one that is not installed,
    // and with neither present the checks are skipped.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        EXPECT_EQ(conv::str(2.5f), "2.5");
        EXPECT_DOUBLE_EQ(conv::val("2.5"), 2.5);
        EXPECT_EQ(conv::format(1.25, "0.0#"), "1.25");
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// A number that is not negative gets a blank where the minus sign would stand, and the zero before
// the point is left out: 0.5 gives " .5", -0.25 gives "-.25".
TEST(Conv, StrLeadLikeOldStr) {
    EXPECT_EQ(conv::strLead(1.0f), " 1");
    EXPECT_EQ(conv::strLead(-1.0f), "-1");
    EXPECT_EQ(conv::strLead(0.5f), " .5");
    EXPECT_EQ(conv::strLead(-0.25f), "-.25");
    EXPECT_EQ(conv::strLead(0.0f), " 0");
    EXPECT_EQ(conv::strLead(1e-5f), " 1E-05");
}

struct FormatCase {
    double in;
    const char* pattern;
    const char* expected;
};
class FormatTest : public ::testing::TestWithParam<FormatCase> {};
TEST_P(FormatTest, Patterns) {
    // Set for each row, so that the result does not depend on which tests ran before.
    conv::setDecimalSeparator('.');
    EXPECT_EQ(conv::format(GetParam().in, GetParam().pattern), GetParam().expected);
}
// Halves go away from zero here, unlike in cint: 2.5 with "0" gives 3, not 2. A '#' place drops a
// zero that a '0' place would write, but the point stays, so 5 with "#.##" is "5.". Rounding may
// carry, as 9.9999 does to "10.0", and a negative value that rounds to zero loses its sign. A
// section after ';' serves negative numbers and brings its own sign marks.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatTest,
    ::testing::Values(
        FormatCase{1.5, "0.0#####", "1.5"}, FormatCase{2, "0.0#####", "2.0"},
        FormatCase{1.23456789, "0.0#####", "1.234568"}, FormatCase{0.0000004, "0.0#####", "0.0"},
        FormatCase{-0.0000004, "0.0#####", "0.0"}, FormatCase{-1.25, "0.0#####", "-1.25"},
        FormatCase{0.125, "0.00", "0.13"}, FormatCase{0.135, "0.00", "0.14"},
        FormatCase{2.5, "0", "3"}, FormatCase{-2.5, "0", "-3"}, FormatCase{9.9999, "0.0##", "10.0"},
        FormatCase{0.5, "#.##", ".5"}, FormatCase{5, "#.##", "5."},
        FormatCase{1234567.891, "#,##0.00", "1,234,567.89"}, FormatCase{0.25, "0%", "25%"},
        FormatCase{3, "000", "003"}, FormatCase{1.0 / 3.0, "0.0###", "0.3333"},
        FormatCase{-4, "0;(0)", "(4)"}, FormatCase{7, "\"x=\"0", "x=7"},
        FormatCase{0.0005, "0.000", "0.001"}, FormatCase{123456789012.0, "0", "123456789012"},
        FormatCase{0.1 + 0.2, "0.0#####", "0.3"}),
    [](const auto& i) {
        return testnames::join(testnames::number(i.param.in), testnames::spell(i.param.pattern));
    });

TEST(Conv, FixDecimalPointAndHex) {
    EXPECT_EQ(conv::fixDecimalPoint("1,5 2,25"), "1.5 2.25");
    EXPECT_EQ(conv::fixDecimalPoint("3"), "3");
    EXPECT_EQ(conv::hex(255), "FF");
    EXPECT_EQ(conv::hex(0), "0");
}

// A typed number a field cannot use: the message names the field and what it takes, the
// error keeps its kind (13 no number, 6 beyond a float, 5 outside the field's range).
struct FieldCase {
    const char* name;
    conv::Field field;
    const char* text;
    int number;  // 0: taken
    const char* message;
};
class FieldEntry : public ::testing::TestWithParam<FieldCase> {};
TEST_P(FieldEntry, NamesTheFieldAndWhatItTakes) {
    const FieldCase& c = GetParam();
    try {
        const float x = conv::entry(c.text, c.field);
        // A row that expects an error fails here if entry returns; a row that expects a value
        // fails in the handler if entry throws, as its number is 0.
        EXPECT_EQ(c.number, 0) << x;
        EXPECT_FLOAT_EQ(x, static_cast<float>(conv::val(c.text)));
    } catch (const HabError& e) {
        EXPECT_EQ(e.number, c.number);
        EXPECT_EQ(e.description, c.message);
    }
}
// aboveLow shuts out the lower limit itself while the upper one stays allowed: 0 is refused, 32767
// taken.
const conv::Field kDistance{.name = "Distance", .low = 0, .high = 32767, .aboveLow = true};
const conv::Field kAngle{
    .name = "Angle alpha", .low = 0, .high = 180, .aboveLow = true, .belowHigh = true};
// With no limits given, the range in the message is that of a float.
const conv::Field kAny{.name = "k"};
// The count changes the wording to "three numbers"; entry still reads a single number from the
// text in this table.
const conv::Field kHKL{.name = "H K L", .low = -32768, .high = 32767, .count = 3};
INSTANTIATE_TEST_SUITE_P(
    Table, FieldEntry,
    ::testing::Values(
        FieldCase{"DistanceTaken", kDistance, "2.5", 0, ""},
        FieldCase{"DistanceAtItsTop", kDistance, "32767", 0, ""},
        FieldCase{"DistanceZero", kDistance, "0", 5, "Distance: a number above 0, up to 32767"},
        FieldCase{"DistanceTooLarge", kDistance, "40000", 5,
                  "Distance: a number above 0, up to 32767"},
        FieldCase{"DistanceNoNumber", kDistance, "abc", 13,
                  "Distance: a number above 0, up to 32767"},
        FieldCase{"AngleStraight", kAngle, "180", 5, "Angle alpha: a number above 0, below 180"},
        FieldCase{"AngleTaken", kAngle, "179.9", 0, ""},
        FieldCase{"AnyNumberBeyondAFloat", kAny, "1e39", 6,
                  "k: a number from -3.402823E+38 to 3.402823E+38"},
        FieldCase{"AnyNumberEmpty", kAny, "", 13, "k: a number from -3.402823E+38 to 3.402823E+38"},
        FieldCase{"IndicesBelowTheRange", kHKL, "-40000", 5,
                  "H K L: three numbers from -32768 to 32767"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(Conv, FieldKeepsTheNumberOfAnErrorItWraps) {
    const conv::Field f{.name = "max hkl", .low = -32768, .high = 32767};
    try {
        // The value is outside the field's limits, yet the error is the overflow of the 16-bit
        // conversion and not the 5 that entry gives for a range error. Only the description is
        // replaced by the field's message.
        conv::entryInt16("40000", f);
        ADD_FAILURE();
    } catch (const HabError& e) {
        EXPECT_EQ(e.number, err::Overflow);
        EXPECT_EQ(e.description, "max hkl: a number from -32768 to 32767");
    }
    // Goes through the same rounding of halves to even, so 2.5 gives 2.
    EXPECT_EQ(conv::entryInt16("2.5", f), 2);
    // When the callable does not throw, its result comes back unchanged.
    EXPECT_EQ(conv::asField(f, [] { return 7; }), 7);
}

// The program's fields trim blanks alone, so a tab typed into one stays; text from outside
// names the tabs and line ends it takes off as well.
TEST(Conv, TrimTakesOffOnlyTheCharactersItIsGivenAtTheEnds) {
    EXPECT_EQ(conv::trim("  1 0  0  "), "1 0  0");
    // The tab and the newline at the ends stop the default trim at once, so even the blanks next
    // to them stay.
    EXPECT_EQ(conv::trim("\t 1 0 0 \r\n"), "\t 1 0 0 \r\n");
    EXPECT_EQ(conv::trim("\t 1 0 0 \r\n", conv::kWhiteSpace), "1 0 0");
    // The newline is not in the given set, so it also shields the tab before it.
    EXPECT_EQ(conv::trim(" a.hbr\t\n", " \t"), "a.hbr\t\n");
    EXPECT_EQ(conv::trim("    "), "");
    EXPECT_EQ(conv::trim(""), "");
    EXPECT_EQ(conv::trim("x"), "x");
    EXPECT_EQ(conv::trimStartView("  a b  "), "a b  ");
    EXPECT_EQ(conv::trimEndView("  a b  "), "  a b");
    EXPECT_EQ(conv::trimStartView("   "), "");
    EXPECT_EQ(conv::trimEndView("   "), "");
    // A view stays inside the text it was cut from.
    const std::string_view text = "  quartz ";
    const std::string_view v = conv::trimView(text);
    EXPECT_EQ(v, "quartz");
    // Comparing addresses shows that the view points two characters into the original text, not
    // into a copy; it is valid only while that text lives.
    EXPECT_EQ(v.data(), text.data() + 2);
}

TEST(Errors, NumbersAndTexts) {
    try {
        err::raise(err::Subscript);
    } catch (const HabError& e) {
        EXPECT_EQ(e.number, 9);
        EXPECT_STREQ(e.what(), "Subscript out of range");
    }
    // describe gives the text for a number without throwing.
    EXPECT_EQ(err::describe(11), "Division by zero");
}

}  // namespace
