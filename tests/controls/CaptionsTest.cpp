// Captions on a recording surface (6 pixels a character, 13 a line): access keys in both paths,
// placement, the outline, pressed shifts; the link hit test and tag stripping.
#include <algorithm>

#include "FaceFixture.h"
#include "classlib/resources/mdl_DrawMultiText.h"
#include "controls/foundation/mdl_Draw.h"
#include "controls/foundation/mdl_DrawButton.h"
#include "platform/draw/StdFont.h"

namespace zrv::kavrin::test {

namespace {

// The text colour 0x123456 is 1193046 in decimal, which is how it shows up in the recorded prints.
FaceStyle captioned(const std::string& text, int32_t align = 0) {
  FaceStyle st;
  st.Text = text;
  st.TextAlign = align;
  st.TextColor = 0x123456;
  st.TextFont = make<draw::StdFont>();
  return st;
}

// The printed characters with "_" after an underlined one, in order (line ends left out).
std::string printed(const RecordingSurface& s) {
  // A recorded print holds the text, an @ and then the position, so everything from the @ on is
  // cut. A caption with an @ of its own could not be checked this way.
  std::string out;
  for (const auto& p : s.prints()) out += p.substr(0, p.find('@'));
  return out;
}

// Draws the caption from 0,0 to x2,y2 on a fresh surface and returns the raw prints, positions and
// colours included. The link list is only there because the call needs one.
std::vector<std::string> caption(FaceStyle st, int32_t x2 = 100, int32_t y2 = 24) {
  RecordingSurface s;
  s.mode = 3;
  std::vector<LinkArea> links;
  mdl_DrawButton::hDrawCaption(links, 0, s, st, 0, 0, x2, y2, "");
  return s.prints();
}

}  // namespace

TEST(CaptionText, AccessKeysInThePlainPath) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"&Save", "S_ave"},             // the mark is left out, the letter underlined
      {"A&&B", "A&&B"},               // doubled: both printed
      {"Stop&", "Stop&"},             // trailing: printed
      {"&Save &As", "S_ave &As"},     // only the first single mark counts
      {"Fish && &Chips", "Fish && C_hips"},
      {"&\xC3\x9C" "ber", "\xC3\x9C" "_ber"},  // a character of two bytes is printed whole
  };
  for (const Case& c : cases) {
    RecordingSurface s;
    // The letter after the mark is printed underlined and the rest plain, so "&Save" gives
    // "S_ave". The underline must be off again afterwards, or later text on the same surface would
    // carry it.
    mdl_Draw::hPrintAccelText(s, c.text);
    EXPECT_EQ(printed(s), c.shown) << c.text;
    EXPECT_FALSE(s.font_.underline);
    EXPECT_EQ(s.log.back().back(), '0');  // ends with a line end (no ";")
  }
}

TEST(CaptionText, PlainCaptionsArePlacedByAlignment) {
  // "Hi" is 12 x 13 in the rectangle (0, 0, 100, 24).
  struct Case {
    int32_t align;
    const char* first;
  };
  // The side margin is 5 pixels: left starts at 5, centre at (100 - 12) / 2 = 44 and right at 100
  // - 12 - 5 = 83. Vertically, 0 to 3 are in the middle at 6, 4 and 7 at the bottom at 24 - 13 - 3
  // = 8, and 8 and 10 at the top at 3.
  const Case cases[] = {
      {0, "H@5,6"},   {1, "H@44,6"},  {2, "H@83,6"},  {3, "H@44,6"},  // block centres
      {4, "H@5,8"},   {7, "H@44,8"},  {8, "H@5,3"},   {10, "H@83,3"},
  };
  for (const Case& c : cases) {
    const auto p = caption(captioned("Hi", c.align));
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p[0].substr(0, p[0].find(' ')), c.first) << c.align;
  }
}

TEST(CaptionText, OutlinedCaptionsArePrintedNineTimes) {
  FaceStyle st = captioned("Hi", 0);
  st.TextBorder = true;
  st.TextBorderColor = 0xAA;
  std::vector<std::string> heads;
  for (const auto& p : caption(st))
    if (p.rfind("H@", 0) == 0) heads.push_back(p);
  // Eight prints in the outline colour, 0xAA or 170, go round the place 5,6 and skip it. The text
  // itself comes last in its own colour; printed earlier, it would be partly covered by the
  // outline.
  const std::vector<std::string> expected = {"H@4,5 c170;", "H@5,5 c170;", "H@6,5 c170;", "H@4,6 c170;",
                                             "H@6,6 c170;", "H@4,7 c170;", "H@5,7 c170;", "H@6,7 c170;",
                                             "H@5,6 c1193046;"};
  EXPECT_EQ(heads, expected);
}

TEST(CaptionText, PressedPlainCaptionsMoveOnePixel) {
  FaceStyle st = captioned("Hi", 4);
  st.PressOffset = 1;
  const auto p = caption(st);
  // The same caption stands at 5,8 when not pressed, so the offset of 1 moves it by one pixel each
  // way.
  EXPECT_EQ(p[0].substr(0, p[0].find(' ')), "H@6,9");
}

// Replaces the renderer's three picture sources with ones that find nothing, so the tests need no
// picture files. The sources are static, so TearDown takes them out again.
class MarkupCaption : public ::testing::Test {
 protected:
  void SetUp() override {
    stavik::mdl_DrawMultiText::setPictureSources({[](const std::string&) { return ObjectRef(); },
                                                  [](const std::string&) { return ObjectRef(); },
                                                  [](const std::string&) { return ObjectRef(); }});
  }
  void TearDown() override { stavik::mdl_DrawMultiText::setPictureSources({}); }
};

TEST_F(MarkupCaption, MarkupAndLongCaptionsGoToTheRenderer) {
  struct Case {
    const char* name;
    std::string text;
    int32_t x2;
    std::string shown;  // words as printed, joined
  };
  // The renderer differs from the plain path: a doubled ampersand shows once and each single mark
  // underlines. The last case has no tag, but its 11 characters need 66 pixels and only 60 are
  // there; the blank at the break is not printed.
  const Case cases[] = {
      {"a tag forces markup, however short", "<B>Hi</B>", 100, "Hi"},
      {"doubled ampersand shows once", "A&&B <B>x</B>", 100, "A&B x"},
      {"every single mark underlines", "&One &Two <B></B>", 100, "O_ne T_wo"},
      {"too wide for one line: wrapped", "Hello world", 60, "Helloworld"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSurface s;
    s.mode = 3;
    FaceStyle st = captioned(c.text);
    // Three old entries go in, so that the check for one entry shows the list was reset and not
    // just added to.
    std::vector<LinkArea> links(3);
    mdl_DrawButton::hDrawCaption(links, 0, s, st, 0, 0, c.x2, 80, "");
    std::string shown;
    for (const auto& p : s.prints()) shown += p.substr(0, p.find('@'));
    shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(links.size(), 1u);  // reset to its placeholder
  }
}

TEST_F(MarkupCaption, PressedMarkupMovesTwoPixels) {
  int32_t x[2] = {0, 0}, y[2] = {0, 0};
  // The same caption is drawn unpressed and then pressed, and only the difference counts: two
  // pixels each way, where a plain caption moves one.
  for (int o = 0; o < 2; ++o) {
    RecordingSurface s;
    s.mode = 3;
    FaceStyle st = captioned("<B>Hi</B>", 4);
    st.PressOffset = o;
    std::vector<LinkArea> links;
    mdl_DrawButton::hDrawCaption(links, 0, s, st, 0, 0, 100, 40, "");
    const auto p = s.prints();
    ASSERT_FALSE(p.empty());
    const std::string at = p[0].substr(p[0].find('@') + 1);
    // The conversion stops at the comma, so "5,8" gives 5 here, and the part after the comma gives
    // 8 below.
    x[o] = std::stoi(at);
    y[o] = std::stoi(at.substr(at.find(',') + 1));
  }
  EXPECT_EQ(x[1] - x[0], 2);
  EXPECT_EQ(y[1] - y[0], 2);
  EXPECT_EQ(x[0], 5);  // the frame starts 5 in and 8 down
  EXPECT_EQ(y[0], 8);
}

TEST(CaptionText, LinkUnderAPoint) {
  std::vector<LinkArea> links(1);
  EXPECT_EQ(mdl_DrawButton::hLinkAtPoint(links, 0, 0, false), "");  // the placeholder is never a link
  links.push_back({"one", 10, 5, 50, 5, 13});    // on one line
  links.push_back({"wrap", 80, 40, 30, 66, 13});  // over three lines
  struct Case {
    int32_t x, y;
    bool twips;
    const char* target;
  };
  // Edges count as inside: "one" covers x 10 to 50 and y 5 to 18. Twips are divided by 15, so
  // 300,150 is the pixel 20,10 and 765 is pixel 51, just outside. "wrap" runs from x 80 on its
  // first line, over the whole middle line, to x 30 on its last. At y 53 the first line still
  // decides, so 5,53 misses.
  const Case cases[] = {
      {10, 5, false, "one"},    {50, 18, false, "one"},  {51, 10, false, ""},    {9, 10, false, ""},
      {300, 150, true, "one"},  {765, 150, true, ""},    {90, 41, false, "wrap"}, {70, 41, false, ""},
      {5, 60, false, "wrap"},   {5, 53, false, ""},      {30, 70, false, "wrap"}, {31, 70, false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mdl_DrawButton::hLinkAtPoint(links, c.x, c.y, c.twips), c.target) << c.x << "," << c.y;
  // Later links are tested first.
  links.push_back({"over", 0, 0, 100, 0, 20});
  EXPECT_EQ(mdl_DrawButton::hLinkAtPoint(links, 20, 10, false), "over");
}

TEST(CaptionText, StripTags) {
  // A tag runs from "<" to the next ">". Without an end it swallows the rest, so "x<y" leaves "x".
  // A ">" outside a tag is kept, so "<<>>" leaves the second one.
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},        {"a<B>b</B>c", "abc"}, {"x<y", "x"},  {"<a href=x>go</a> on", "go on"},
      {"1 > 0", "1 > 0"},        {"", ""},              {"<<>>", ">"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(mdl_DrawButton::hStripTags(in), out) << in;
}

}  // namespace zrv::kavrin::test
