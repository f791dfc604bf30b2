#include "platform/Text.h"

#include <gtest/gtest.h>

namespace zrv {
namespace {

TEST(Text, EveryByteSurvivesTheRoundTripThroughUtf8) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  std::string utf8 = toUtf8(all);
  EXPECT_EQ(fromUtf8(utf8), all);
}

TEST(Text, ConversionTable) {
  struct Case {
    const char* name;
    std::string ansi;
    std::string utf8;
  };
  const Case cases[] = {
      {"plain ASCII is unchanged", "abc 123", "abc 123"},
      {"euro sign is byte 0x80", "\x80", "\xE2\x82\xAC"},
      {"umlauts are Latin-1 bytes", "\xC4\xF6\xDF", "\xC3\x84\xC3\xB6\xC3\x9F"},
      {"undefined byte 0x81 maps to U+0081", "\x81", "\xC2\x81"},
      {"typographic quotes", "\x93x\x94", "\xE2\x80\x9Cx\xE2\x80\x9D"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toUtf8(c.ansi), c.utf8) << c.name;
    EXPECT_EQ(fromUtf8(c.utf8), c.ansi) << c.name;
  }
}

TEST(Text, CharactersOutsideTheCodePageAndBrokenSequencesBecomeQuestionMarks) {
  EXPECT_EQ(fromUtf8("\xE4\xB8\xAD"), "?");            // a CJK character
  EXPECT_EQ(fromUtf8("a\xF0\x9F\x98\x80" "b"), "a?b");   // an emoji
  EXPECT_EQ(fromUtf8("a\xC3"), "a?");                   // cut-off sequence
  EXPECT_EQ(fromUtf8("\xC0\x80"), "??");                // overlong zero
  EXPECT_EQ(fromUtf8("\xED\xA0\x80"), "???");           // surrogate half
}

TEST(Text, CaseFollowsTheCodePage) {
  EXPECT_EQ(upper("abc\xE4\xF6\xFC\xDF\xB5\x9A\xFF"), "ABC\xC4\xD6\xDC\xDF\xB5\x8A\x9F");
  EXPECT_EQ(lower("ABC\xC4\xD6\xDC\xD7"), "abc\xE4\xF6\xFC\xD7");  // the multiplication sign stays
  EXPECT_TRUE(equalsNoCase("M\xFCller", "M\xDCLLER"));
  EXPECT_FALSE(equalsNoCase("abc", "abd"));
  EXPECT_LT(compareNoCase("apple", "BANANA"), 0);
  EXPECT_EQ(compareNoCase("ab", "AB"), 0);
  EXPECT_GT(compareNoCase("abc", "AB"), 0);
  EXPECT_EQ(NoCaseHash{}("Key"), NoCaseHash{}("KEY"));
}

TEST(Text, UpperOfLongTextsAgreesWithTheCharacterTable) {
  // Long texts are folded sixteen characters at a time: every byte, at every place within such a
  // block and in the short tail after the last block, comes out as upperChar has it.
  for (size_t shift = 0; shift < 17; ++shift) {
    std::string text(shift, 'q');
    for (int i = 0; i < 256; ++i) text.push_back(static_cast<char>(i));
    for (int i = 255; i >= 0; --i) text.push_back(static_cast<char>(i));
    std::string expected = text;
    for (char& c : expected) c = static_cast<char>(upperChar(static_cast<unsigned char>(c)));
    ASSERT_EQ(upper(text), expected) << "shifted by " << shift;
  }
}

}  // namespace
}  // namespace zrv

namespace zrv {
namespace {
TEST(Text, OrdinalOrderFollowsTheCharactersSixteenBitCodes) {
  EXPECT_LT(compareOrdinal("a", "b"), 0);
  EXPECT_LT(compareOrdinal("B", "a"), 0);          // case-sensitive: capitals first
  EXPECT_LT(compareOrdinal("\xE4", "\x80"), 0);    // U+00E4 before the euro sign U+20AC
  EXPECT_GT(compareOrdinal("\x80", "\x7F"), 0);
  EXPECT_LT(compareOrdinal("ab", "abc"), 0);
  EXPECT_EQ(compareOrdinal("same", "same"), 0);
}
}  // namespace
}  // namespace zrv
