/*
 * Feeds text, a rectangle and DT_ format flags to layoutText and checks the lines, runs,
 * underline, bounds and flags that come back in a TextLayout. The layout asks a TextMeasure for
 * its sizes, and most tests pass a fake one with round numbers so that expected pixels can be
 * worked out by hand. A table covers the flags one by one, further tests look at tab runs, prefix
 * underlines and calculated bounds, and the last repeats the sums with a real font.
 */
#include <gtest/gtest.h>

#include "platform/draw/Font.h"
#include "platform/draw/TextLayout.h"

namespace zrv::draw {
namespace {

// Every character 10 pixels wide, lines 16 high, average width 8, external leading 2.
class TenPixels final : public TextMeasure {
 public:
  // The advance (10) differs from the average width (8) on purpose of the sums: default tab stops
  // fall at 8 * 8 = 64, where the advance would give 80.
  int32_t advance(unsigned char) const override { return 10; }
  int32_t lineHeight() const override { return 16; }
  int32_t externalLeading() const override { return 2; }
  int32_t aveCharWidth() const override { return 8; }
};

struct LineExpect {
  std::string text;  // the runs joined by "|"
  int32_t x;
  int32_t y;
};

struct LayoutCase {
  const char* what;
  std::string text;
  // Left, top, right, bottom: {20, 30, 120, 80} is 100 wide and 50 high.
  LayoutRect rect;
  uint32_t format;
  std::vector<LineExpect> lines;
  // Counted from the rectangle's top, so it includes the offset of a vertically aligned line: 17 +
  // 16 = 33 when centred in 50.
  int32_t height;
};

// An expanded tab separates runs and shows as "|", while an unexpanded one stays inside its run's
// text.
std::string layoutJoin(const LayoutLine& l) {
  std::string s;
  for (size_t i = 0; i < l.runs.size(); ++i) s += (i ? "|" : "") + l.runs[i].text;
  return s;
}

// With 10 pixels a character, "abc" centred in 100 starts at (100 - 30) / 2 = 35. An ellipsis
// takes 30 pixels itself, so a width of 60 leaves room for three characters. The height may exceed
// the rectangle: four lines give 64 in a rectangle 50 high.
TEST(FontLayout, FlagTable) {
  const LayoutRect r{0, 0, 100, 50};
  const LayoutCase cases[] = {
      {"left, top", "abc", r, DT_LEFT, {{"abc", 0, 0}}, 16},
      {"centre: half the free space", "abc", r, DT_CENTER, {{"abc", 35, 0}}, 16},
      {"right", "abc", r, DT_RIGHT, {{"abc", 70, 0}}, 16},
      {"odd free space: the extra pixel goes right", "abcd", {0, 0, 61, 50}, DT_CENTER, {{"abcd", 10, 0}}, 16},
      {"vertical centre on one line", "abc", r, DT_SINGLELINE | DT_VCENTER, {{"abc", 0, 17}}, 33},
      {"bottom on one line", "abc", r, DT_SINGLELINE | DT_BOTTOM, {{"abc", 0, 34}}, 50},
      {"vertical centre needs a single line", "abc", r, DT_VCENTER, {{"abc", 0, 0}}, 16},
      {"offset rectangle", "abc", {20, 30, 120, 80}, DT_SINGLELINE | DT_VCENTER | DT_CENTER, {{"abc", 55, 47}}, 33},
      {"line breaks: CR LF, LF, CR", "a\r\nb\nc\rd", r, DT_LEFT, {{"a", 0, 0}, {"b", 0, 16}, {"c", 0, 32}, {"d", 0, 48}}, 64},
      {"a final break starts no line", "ab\r\n", r, DT_LEFT, {{"ab", 0, 0}}, 16},
      {"an empty line between", "a\n\nb", r, DT_LEFT, {{"a", 0, 0}, {"", 0, 16}, {"b", 0, 32}}, 48},
      {"single line ignores breaks", "a\nb", r, DT_SINGLELINE, {{"a\nb", 0, 0}}, 16},
      {"external leading", "a\nb", r, DT_EXTERNALLEADING, {{"a", 0, 0}, {"b", 0, 18}}, 36},
      {"empty text", "", r, DT_LEFT, {}, 0},
      {"word break: a line of exactly the width", "aa bbbb cc", {0, 0, 70, 50}, DT_WORDBREAK,
       {{"aa bbbb", 0, 0}, {"cc", 0, 16}}, 32},
      {"word break: spaces at the break go", "aa   bb cc", {0, 0, 50, 50}, DT_WORDBREAK,
       {{"aa", 0, 0}, {"bb cc", 0, 16}}, 32},
      {"word break: a long word is split", "abcdefgh ij", {0, 0, 35, 50}, DT_WORDBREAK,
       {{"abc", 0, 0}, {"def", 0, 16}, {"gh", 0, 32}, {"ij", 0, 48}}, 64},
      {"word break keeps explicit breaks", "aa\nbb cc", {0, 0, 45, 50}, DT_WORDBREAK,
       {{"aa", 0, 0}, {"bb", 0, 16}, {"cc", 0, 32}}, 48},
      {"word break with centring", "aa bb", {0, 0, 40, 50}, DT_WORDBREAK | DT_CENTER, {{"aa", 10, 0}, {"bb", 10, 16}}, 32},
      {"tabs expand to 8 average widths", "a\tb", r, DT_EXPANDTABS, {{"a|b", 0, 0}}, 16},
      {"tab stops by count", "a\tb", r, DT_EXPANDTABS | DT_TABSTOP | (2 << 8), {{"a|b", 0, 0}}, 16},
      {"tabs without expansion are characters", "a\tb", r, DT_LEFT, {{"a\tb", 0, 0}}, 16},
      {"prefix removed", "&File", r, DT_LEFT, {{"File", 0, 0}}, 16},
      {"double ampersand", "a&&b", r, DT_LEFT, {{"a&b", 0, 0}}, 16},
      {"lone ampersand at the end", "ab&", r, DT_LEFT, {{"ab", 0, 0}}, 16},
      {"no prefix", "&File", r, DT_NOPREFIX, {{"&File", 0, 0}}, 16},
      {"end ellipsis", "abcdefghij", {0, 0, 60, 50}, DT_END_ELLIPSIS, {{"abc...", 0, 0}}, 16},
      {"end ellipsis leaves a fitting text", "abcdef", {0, 0, 60, 50}, DT_END_ELLIPSIS, {{"abcdef", 0, 0}}, 16},
      {"word ellipsis cuts at a word end", "aa bbbb cc", {0, 0, 80, 50}, DT_WORD_ELLIPSIS, {{"aa...", 0, 0}}, 16},
      {"path ellipsis keeps the last part", "c:\\dir\\sub\\file.txt", {0, 0, 150, 50}, DT_PATH_ELLIPSIS,
       {{"c:\\...\\file.txt", 0, 0}}, 16},
      {"path ellipsis with too little room", "c:\\dir\\sub\\file.txt", {0, 0, 80, 50}, DT_PATH_ELLIPSIS,
       {{"...\\f...", 0, 0}}, 16},
      {"right-aligned ellipsis", "abcdefghij", {0, 0, 65, 50}, DT_END_ELLIPSIS | DT_RIGHT, {{"abc...", 5, 0}}, 16},
  };
  TenPixels m;
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TextLayout l = layoutText(c.text, c.rect, c.format, m);
    // Must stop the test on a mismatch, because the loop below indexes the actual lines by the
    // expected count.
    ASSERT_EQ(l.lines.size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(layoutJoin(l.lines[i]), c.lines[i].text) << i;
      EXPECT_EQ(l.lines[i].x, c.lines[i].x) << i;
      EXPECT_EQ(l.lines[i].y, c.lines[i].y) << i;
    }
    EXPECT_EQ(l.height, c.height);
  }
}

TEST(FontLayout, TabRunsStartAtTheirStops) {
  TenPixels m;
  // "a" ends at 10 and "bb" at 64 + 20 = 84, so the next stops are 64 and 128. Run positions
  // include the rectangle's left edge of 5, but the line width does not: 128 + 10 = 138.
  TextLayout l = layoutText("a\tbb\tc", {5, 0, 500, 50}, DT_EXPANDTABS, m);
  ASSERT_EQ(l.lines.size(), 1u);
  ASSERT_EQ(l.lines[0].runs.size(), 3u);
  EXPECT_EQ(l.lines[0].runs[0].x, 5);
  EXPECT_EQ(l.lines[0].runs[1].x, 5 + 64);
  EXPECT_EQ(l.lines[0].runs[2].x, 5 + 128);
  EXPECT_EQ(l.lines[0].width, 138);
  // With DT_TABSTOP the second byte of the format holds the stop distance in average characters: 2
  // * 8 = 16.
  l = layoutText("a\tb", {0, 0, 500, 50}, DT_EXPANDTABS | DT_TABSTOP | (2 << 8), m);
  EXPECT_EQ(l.lines[0].runs[1].x, 16);
}

TEST(FontLayout, PrefixUnderlinesTheMarkedCharacter) {
  TenPixels m;
  struct Case {
    const char* text;
    uint32_t format;
    int32_t x;
    int32_t width;
    bool drawText;
  } cases[] = {
      {"&File", 0, 0, 10, true},
      {"Fi&le", DT_CENTER, 50, 10, true},  // "File" centred in 100: starts at 30
      {"a&&b", 0, 0, 0, true},
      {"&a&b", 0, 0, 10, true},            // the first mark counts
      {"&File", DT_NOPREFIX, 0, 0, true},
      {"&File", DT_HIDEPREFIX, 0, 0, true},
      {"&File", DT_PREFIXONLY, 0, 10, false},
  };
  for (const Case& c : cases) {
    // The format is part of the trace because "&File" appears with several flags.
    SCOPED_TRACE(c.text + std::string(" ") + std::to_string(c.format));
    const TextLayout l = layoutText(c.text, {0, 0, 100, 20}, c.format, m);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0].underlineWidth, c.width);
    // A width of 0 means no underline, and its position is then not compared.
    if (c.width) EXPECT_EQ(l.lines[0].underlineX, c.x);
    EXPECT_EQ(l.drawText, c.drawText);
  }
  // The mark follows its line through word breaks and is lost with the part an ellipsis cuts.
  TextLayout l = layoutText("aa b&b", {0, 0, 30, 50}, DT_WORDBREAK, m);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.lines[0].underlineWidth, 0);
  // Counted within the wrapped line "bb", whose second character is marked.
  EXPECT_EQ(l.lines[1].underlineX, 10);
  l = layoutText("abcdefg&h", {0, 0, 60, 50}, DT_END_ELLIPSIS, m);
  EXPECT_EQ(l.lines[0].underlineWidth, 0);
}

TEST(FontLayout, CalcRectBoundsTheLines) {
  TenPixels m;
  TextLayout l = layoutText("abc\nabcdef", {10, 20, 500, 30}, DT_CALCRECT, m);
  // The bounds shrink or grow to the text: the right edge is 10 + 60, the bottom 20 + 2 * 16, past
  // the given 30.
  EXPECT_EQ(l.bounds, (LayoutRect{10, 20, 70, 52}));
  l = layoutText("aa bb cc", {10, 20, 60, 30}, DT_CALCRECT | DT_WORDBREAK, m);
  // "aa bb" fills the 50 pixels exactly and stays together; "cc" makes the second line.
  EXPECT_EQ(l.bounds, (LayoutRect{10, 20, 60, 52}));
  // A word wider than the rectangle is split, so the bounds keep the rectangle's width.
  l = layoutText("abcdefgh", {0, 0, 35, 10}, DT_CALCRECT | DT_WORDBREAK, m);
  // The pieces are "abc", "def" and "gh": the widest is 30, and three lines make 48.
  EXPECT_EQ(l.bounds, (LayoutRect{0, 0, 30, 48}));
  l = layoutText("abc", {0, 0, 0, 0}, DT_CALCRECT | DT_SINGLELINE, m);
  EXPECT_EQ(l.bounds, (LayoutRect{0, 0, 30, 16}));
  EXPECT_TRUE(l.clip);
  EXPECT_FALSE(layoutText("abc", {0, 0, 0, 0}, DT_NOCLIP, m).clip);
}

TEST(FontLayout, RealFontMeasures) {
  auto f = FontEngine::shared().open([] {
    FontRequest r;
    r.height = -11;
    r.faceName = "Tahoma";
    return r;
  }());
  FontMeasure m(*f);
  // Without DT_EXPANDTABS the tab is measured as an ordinary character, and the ampersand adds no
  // width.
  const TextLayout l = layoutText("&Open\tCtrl+O", {0, 0, 200, 20}, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT, m);
  ASSERT_EQ(l.lines.size(), 1u);
  EXPECT_EQ(l.bounds.right, f->extent("Open\tCtrl+O").cx);
  // DT_CALCRECT leaves out the centring offset: the bottom is the bare line height, although the
  // rectangle is 20 high.
  EXPECT_EQ(l.bounds.bottom, f->metrics().height);
  EXPECT_EQ(l.lines[0].underlineWidth, f->advance('O'));
}

}  // namespace
}  // namespace zrv::draw
