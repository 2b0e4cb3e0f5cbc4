// The COM-style layer's own rules: identities, strings and the single-byte text the cipher
// control works in.
#include <gtest/gtest.h>

#include "platform/com/cipher_ids.h"
#include "platform/com/com.h"

using namespace com;

TEST(ComLayer, GuidTextBothWays) {
    GUID g;
    ASSERT_TRUE(parseGuid("{E5BE6517-257D-4433-AD36-538C4CAED8A1}", g));
    EXPECT_EQ(g, sealkid::CLSID_sealk);
    EXPECT_EQ(guidToString(sealkid::IID_Isealk), "{9DF6D79C-4D02-44EE-882A-FFC52039BF3E}");
    EXPECT_EQ(guidToString(sealkid::DIID_IsealkEvents), "{C8B934F7-2086-4CEC-85C9-E09D5EF2C1CC}");
    EXPECT_EQ(guidToString(sealkid::LIBID_sealkit1), "{72848A2D-CCB0-4539-9394-5916962A6A6F}");
    ASSERT_TRUE(parseGuid("72848a2d-ccb0-4539-9394-5916962a6a6f", g));
    EXPECT_EQ(g, sealkid::LIBID_sealkit1);
    for (const char* bad :
         {"", "{72848A2D-CCB0-4539-9394-5916962A6A6F", "72848A2D-CCB0-4539-9394-5916962A6A6G",
          "72848A2DCCB0-4539-9394-5916962A6A6F0"})
        EXPECT_FALSE(parseGuid(bad, g)) << bad;
}

TEST(ComLayer, StringsKeepTheirLengthAndEmbeddedZeros) {
    std::u16string s = u"a\0b\u00E9";
    s += u'\0';
    BSTR b = sysAllocString(s);
    EXPECT_EQ(sysStringLen(b), s.size());
    EXPECT_EQ(bstrView(b), s);
    EXPECT_EQ(b[s.size()], 0);
    sysFreeString(b);
    EXPECT_EQ(sysStringLen(nullptr), 0u);
    EXPECT_TRUE(bstrView(nullptr).empty());
    sysFreeString(nullptr);
}

TEST(ComLayer, Utf8AndUtf16) {
    const std::string text = "Kristall \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\x8E";  // é € and a gem
    std::u16string w = utf8ToUtf16(text);
    EXPECT_EQ(w.size(), 15u);  // the gem is a surrogate pair
    EXPECT_EQ(utf16ToUtf8(w), text);
    // Broken input becomes the replacement character instead of being cut short.
    EXPECT_EQ(utf8ToUtf16("a\xC3"), u"a\uFFFD");
}

TEST(ComLayer, Windows1252BothWays) {
    // é is 0xE9, € is 0x80, characters outside the code page become "?".
    EXPECT_EQ(utf16ToAnsi(u"\u00E9\u20AC\u0160x"), "\xE9\x80\x8Ax");
    EXPECT_EQ(utf16ToAnsi(u"\u4E2D\U0001F48E"), "??");
    EXPECT_EQ(ansiToUtf16("\xE9\x80\x8A"), u"\u00E9\u20AC\u0160");
    EXPECT_EQ(ansiToUtf8("Kristall-\xE9\x80"), "Kristall-\xC3\xA9\xE2\x82\xAC");
    // Every byte survives the trip through UTF-16.
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(utf16ToAnsi(ansiToUtf16(all)), all);
}

TEST(ComLayer, VariantsOwnTheirStrings) {
    VARIANT v = variantFromUtf8("x\xC3\xA9");
    std::u16string s;
    ASSERT_TRUE(variantToString(v, s));
    EXPECT_EQ(s, u"x\u00E9");
    bool b;
    EXPECT_FALSE(variantToBool(v, b));
    variantClear(v);
    EXPECT_EQ(v.vt, VT_EMPTY);
    VARIANT t = variantFromBool(true);
    EXPECT_EQ(t.boolVal, VARIANT_TRUE);
    int32_t i;
    ASSERT_TRUE(variantToI4(variantFromI4(-7), i));
    EXPECT_EQ(i, -7);
}
