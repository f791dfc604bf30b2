// The term editor on a real form: the glyph list of the drawing pass for the typeset cases (raised
// exponents, bracket sizes, errors, functions, subscripts, elements, pairs and Symbol glyphs), the
// empty term, the hit test, the keys with their repeat on timers driven by hand, moves by drawn
// units, the mouse selection and its events, deep nesting, and the design.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/text/ctl_TermEdit.h"
#include "tests/controls/TextFixture.h"

namespace zrv::kavrin::test {
namespace {

// Checks the term editor through what it computes: a term is set, the control lays it out as a
// list of glyphs, and the tests read text, position, size, font and colour from that list.
// Positions count the term's characters from 1, and the list starts with a placeholder that the
// helpers leave out. Keys, mouse and timer ticks are fed in by calling the control's handlers
// directly, with the timers in manual mode so that nothing moves on its own.
constexpr const char* kTerm = "ZRV_Kavrin.ctl_TermEdit";
using Glyph = ctl_TermEdit::Glyph;

class TermEditTest : public TextControlTest {
 protected:
  void SetUp() override {
    TextControlTest::SetUp();
    // The switch is static and so shared by all editors; it is set before any editor is made and
    // taken back in TearDown, or later tests would run without timers.
    ctl_TermEdit::setManualTimers(true);
  }
  void TearDown() override {
    ctl_TermEdit::setManualTimers(false);
    TextControlTest::TearDown();
  }
  // The form is handed back through f because it owns the editor: the returned reference is good
  // only while the caller keeps f.
  ctl_TermEdit& editor(Ref<forms::Form>& f, double width = 300) {
    f = pixelForm("frmTerm", {{kTerm, "trmTest", 10, 10, width, 40, {}}});
    return f->control<ctl_TermEdit>("trmTest");
  }
  // The glyphs of a term, without the placeholder.
  static std::vector<Glyph> glyphsOf(ctl_TermEdit& t, const std::string& term) {
    // The glyphs are copied out because the next letTERM on the same editor rebuilds its list.
    // Skipping the first entry is possible even for an empty term, which still has the
    // placeholder.
    t.letTERM(term);
    const auto& g = t.glyphs();
    return std::vector<Glyph>(g.begin() + 1, g.end());
  }
  // Joins the glyph texts with "|" so that units can be told apart: "2^3^4" gives "2|3|4", while a
  // function name stays one piece.
  static std::string texts(const std::vector<Glyph>& g) {
    std::string s;
    for (const Glyph& e : g) s += (s.empty() ? "" : "|") + e.text;
    return s;
  }
  // The result points into g, which must outlive it. A missing position is recorded as a failure
  // and yields an empty glyph, so the remaining checks still run.
  static const Glyph& at(const std::vector<Glyph>& g, int32_t position) {
    for (const Glyph& e : g)
      if (e.position == position) return e;
    static Glyph none;
    ADD_FAILURE() << "no glyph for position " << position;
    return none;
  }
  // For checking that a position has no glyph, where at() would report a failure.
  static bool has(const std::vector<Glyph>& g, int32_t position) {
    return std::any_of(g.begin(), g.end(), [&](const Glyph& e) { return e.position == position; });
  }
  // One press without a timer tick in between, so it acts once. The codes used here are 8
  // Backspace, 35 End, 36 Home, 37 Left, 39 Right and 46 Delete.
  static void key(ctl_TermEdit& t, int16_t code) {
    t.UserControl_KeyDown(code, 0);
    t.UserControl_KeyUp(code, 0);
  }
};

TEST_F(TermEditTest, ExponentsAreRaisedByHalfTheirHeightAtEightyPerCent) {
  Ref<forms::Form> f;
  auto& t = editor(f);
  for (const char* term : {"x^2", "2^2"}) {
    SCOPED_TRACE(term);
    const auto g = glyphsOf(t, term);
    ASSERT_EQ(g.size(), 2u) << texts(g) << ": the ^ is never drawn";
    EXPECT_FALSE(has(g, 2));
    EXPECT_DOUBLE_EQ(at(g, 3).fontSize, 8);
    EXPECT_DOUBLE_EQ(at(g, 1).fontSize, 10);
    const int32_t h = at(g, 3).height;
    // The middle term is where the exponent would sit if centred on its base; half its height is
    // then taken off. With a base at y 10 of height 16 and an exponent of height 12 this gives 10
    // + 2 - 6 = 6. The tolerance allows for rounding to pixels.
    EXPECT_NEAR(at(g, 3).y, at(g, 1).y + (at(g, 1).height - h) / 2.0 - h / 2.0, 1.5) << "half its height above";
  }
  {
    // Position 7 is the exponent and 2 is the "a", so the comparison is with the bracket's content
    // and not with the larger or smaller bracket itself.
    const auto g = glyphsOf(t, "(a+b)^2");
    EXPECT_LT(at(g, 7).y, at(g, 2).y) << "after a bracket too";
    EXPECT_DOUBLE_EQ(at(g, 7).fontSize, 8);
  }
  {
    const auto g = glyphsOf(t, "2^3^4");
    ASSERT_EQ(texts(g), "2|3|4");
    const int32_t h4 = at(g, 5).height;
    // Compares the centres of "2" and "4": two raises of half a height each add up to one full
    // height.
    EXPECT_NEAR(at(g, 1).y + at(g, 1).height / 2.0 - (at(g, 5).y + h4 / 2.0), h4, 1.5) << "a full height up";
    EXPECT_LT(at(g, 5).y, at(g, 3).y);
  }
  {
    // «a^bc+1»: the raised word keeps the base size; «+1» is back on the middle line.
    const auto g = glyphsOf(t, "a^bc+1");
    ASSERT_EQ(texts(g), "a|b|c|+|1");
    EXPECT_DOUBLE_EQ(at(g, 3).fontSize, 10);
    EXPECT_DOUBLE_EQ(at(g, 4).fontSize, 10);
    EXPECT_LT(at(g, 3).y, at(g, 1).y);
    EXPECT_EQ(at(g, 3).y, at(g, 4).y);
    EXPECT_NEAR(at(g, 6).y + at(g, 6).height / 2.0, at(g, 1).y + at(g, 1).height / 2.0, 1.5);
    EXPECT_TRUE(at(g, 5).bold);
    EXPECT_EQ(at(g, 5).color, t.COLOROPERATOR());
  }
}

TEST_F(TermEditTest, BracketsGrowWithTheirNestingAndAnUnmatchedOneShowsTheError) {
  Ref<forms::Form> f;
  auto& t = editor(f);
  // Each pair is a character position and its font size. In "(a+(b))" the outer brackets stand at
  // 1 and 7 and the inner ones at 4 and 6; partners share a size, and the innermost pair keeps the
  // base size of 10.
  struct Case {
    const char* term;
    std::vector<std::pair<int32_t, double>> sizes;
  } cases[] = {
      {"(a+(b))", {{1, 17.5}, {4, 10}, {6, 10}, {7, 17.5}}},
      {"(((a)))", {{1, 20}, {2, 15}, {3, 10}, {5, 10}, {6, 15}, {7, 20}}},
      {"[x]", {{1, 10}, {3, 10}}},
  };
  for (const Case& c : cases) {
    const auto g = glyphsOf(t, c.term);
    for (const auto& [pos, size] : c.sizes) {
      EXPECT_DOUBLE_EQ(at(g, pos).fontSize, size) << c.term << " at " << pos;
      EXPECT_EQ(at(g, pos).color, t.COLORBRACKET()) << c.term << " at " << pos;
      EXPECT_TRUE(at(g, pos).bold);
    }
  }
  const auto e = glyphsOf(t, "a)+b");
  EXPECT_EQ(at(e, 2).color, t.COLORERROR());
  EXPECT_DOUBLE_EQ(at(e, 2).fontSize, 10);
  // The run stays below 0: a later pair's closing bracket is an error too.
  const auto later = glyphsOf(t, "(x)+a)+(b)");
  EXPECT_EQ(at(later, 6).color, t.COLORERROR());
  EXPECT_EQ(at(later, 10).color, t.COLORERROR());
  // The two brackets of "(b)" stand at 8 and 10. The opening one grows to 25 while the closing one
  // stays at 10, because the stray bracket at 6 has already upset the count.
  EXPECT_DOUBLE_EQ(at(later, 8).fontSize, 25) << "N > 0 and the depth back at 0";
  EXPECT_DOUBLE_EQ(at(later, 10).fontSize, 10);
  // An opening bracket without a partner takes the rest.
  const auto open = glyphsOf(t, "(a+b");
  EXPECT_EQ(texts(open), "(|a|+|b");
}

TEST_F(TermEditTest, FunctionsSubscriptsElementsAndOperatorGlyphs) {
  Ref<forms::Form> f;
  auto& t = editor(f);
  // The name is found whatever its case but drawn as typed. The unit carries the position of its
  // last character, hence 3.
  for (const char* term : {"sin(x)", "SIN(x)"}) {
    const auto g = glyphsOf(t, term);
    ASSERT_GE(g.size(), 1u);
    EXPECT_EQ(g[0].text, std::string(term).substr(0, 3)) << "one unit";
    EXPECT_EQ(g[0].position, 3);
    EXPECT_TRUE(g[0].bold);
    EXPECT_EQ(g[0].color, t.COLORFUNCTION());
  }
  {
    const auto g = glyphsOf(t, "LOG10");
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].text, "LOG10");
    // The digits are printed lower and smaller within the unit.
    const auto& p = t.printOps();
    ASSERT_EQ(p.size(), 5u);
    EXPECT_GT(p[3].y, p[0].y);
    EXPECT_DOUBLE_EQ(p[3].font.size, 8);
    EXPECT_DOUBLE_EQ(p[0].font.size, 10);
  }
  {
    const auto g = glyphsOf(t, "x1");
    ASSERT_EQ(texts(g), "x|1");
    EXPECT_GT(g[1].y, g[0].y) << "a subscript";
    EXPECT_DOUBLE_EQ(g[1].fontSize, 8);
    EXPECT_EQ(g[1].color, t.COLORTEXT());
    EXPECT_EQ(g[1].position, 2);
  }
  {
    // The word "pi" becomes a single "p" in the Symbol font, which shows the Greek letter there,
    // so the text means little without checking the font name too.
    const auto g = glyphsOf(t, "2*pi");
    ASSERT_EQ(texts(g), "2|\xB7|p");
    EXPECT_EQ(g[2].fontName, "Symbol");
    EXPECT_EQ(g[2].color, t.COLORFUNCTION());
    EXPECT_FALSE(g[2].bold);
    EXPECT_EQ(g[2].position, 4) << "the unit stands for the word's last character";
  }
  // The position is the one the glyph carries for the whole pair: mostly that of its first
  // character, but 3 for "=>", so it cannot be worked out from the length alone.
  struct Pair {
    const char* term;
    const char* glyph;
    int32_t position;
    bool symbol;
  } pairs[] = {
      {"a<=b", "\xA3", 2, true}, {"a>=b", "\xB3", 2, true},  {"a=>b", "\xB3", 3, true}, {"a<>b", "\xB9", 2, true},
      {"a<-b", "\xAC", 2, true}, {"a->b", "\xAE", 2, true},  {"a/b", "\xB8", 2, true},  {"a%b", "mod", 2, false},
      {"a=b", "=", 2, false},    {"a<b", "<", 2, false},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.term);
    const auto g = glyphsOf(t, p.term);
    ASSERT_EQ(g.size(), 3u) << texts(g) << ": one glyph for the pair";
    EXPECT_EQ(g[1].text, p.glyph);
    EXPECT_EQ(g[1].position, p.position);
    EXPECT_EQ(g[1].fontName, p.symbol ? "Symbol" : "Arial");
    EXPECT_EQ(g[1].color, t.COLOROPERATOR());
  }
  // The odd sequences as their tests give them: «=<» draws ≥ after a kept "=".
  EXPECT_EQ(texts(glyphsOf(t, "a=<b")), "a|=|\xB3|b");
  // Four characters give three glyphs here: the "<" adds none of its own.
  EXPECT_EQ(texts(glyphsOf(t, "a-<b")), "a|-|b");
}

TEST_F(TermEditTest, TheEmptyTermAndTheHitTest) {
  Ref<forms::Form> f;
  auto& t = editor(f);
  t.letTERM("");
  EXPECT_EQ(t.glyphs().size(), 1u);
  EXPECT_EQ(t.caret().x, 5);
  // The surface is 10 wider than the right edge of the last glyph, so with no glyphs just those 10
  // remain.
  EXPECT_EQ(t.surfaceWidth(), 10);
  EXPECT_EQ(t.HITTEST(30, 0), 0);
  EXPECT_GT(t.caret().height, 5);
  EXPECT_NEAR(t.caret().y + t.caret().height / 2.0, (t.ScaleHeight() - 2) / 2.0, 1) << "centred";

  const auto g = glyphsOf(t, "ab+c");
  ASSERT_EQ(g.size(), 4u);
  EXPECT_EQ(t.surfaceWidth(), g.back().x + g.back().width + 10);
  // The hit test returns how many characters lie before the point, from 0 to 4 for this term. The
  // middle of a glyph decides between its two sides, and points outside the text are held to the
  // ends.
  struct Case {
    int32_t x, position;
  } cases[] = {
      {-3, 0},
      {g[0].x + 1, 0},                 // left half of the first glyph: before it
      {g[0].x + g[0].width - 1, 1},    // right half: after it
      {g[2].x + 1, 2},                 // left half of "+": after "b"
      {g[2].x + g[2].width - 1, 3},
      {g[3].x + g[3].width, 4},        // at the right edge: the length
      {g[3].x + g[3].width + 50, 4},
  };
  // The y of 99 lies below the 40 pixel control, which shows that only x counts.
  for (const Case& c : cases) EXPECT_EQ(t.HITTEST(c.x, 99), c.position) << "at " << c.x;
}

TEST_F(TermEditTest, KeysEditThroughTheTextBoxAndRepeatWhileHeld) {
  Ref<forms::Form> f;
  auto& t = editor(f);
  int changes = 0;
  // The connection is declared after the counter it writes to, so it ends before the counter goes
  // out of scope.
  ScopedConnection c = t.CHANGED.connect([&] { ++changes; });
  t.UserControl_GotFocus();
  for (char ch : std::string("a+b")) {
    int16_t k = ch;
    t.UserControl_KeyPress(k);
  }
  EXPECT_EQ(t.TERM(), "a+b");
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(t.SELSTART(), 3);
  key(t, 46);
  EXPECT_EQ(t.TERM(), "a+b") << "Delete at the end";
  key(t, 36);
  key(t, 8);
  EXPECT_EQ(t.TERM(), "a+b") << "Backspace at 0";
  // Still 3: keys that change nothing raise no CHANGED.
  EXPECT_EQ(changes, 3);
  key(t, 46);
  EXPECT_EQ(t.TERM(), "+b");
  EXPECT_EQ(t.SELSTART(), 0);
  key(t, 35);
  key(t, 8);
  EXPECT_EQ(t.TERM(), "+");
  EXPECT_EQ(t.SELSTART(), 1);
  // A selection: both keys delete it only.
  t.letTERM("x+y+z");
  t.letSELSTART(1);
  // Start 1 and length 2 select "+y" in "x+y+z". The key removes just that, not the "x" before it
  // as well.
  t.letSELLENGTH(2);
  key(t, 8);
  EXPECT_EQ(t.TERM(), "x+z");
  t.letSELSTART(0);
  t.letSELLENGTH(2);
  key(t, 46);
  EXPECT_EQ(t.TERM(), "z");

  // A held Left: at once, after 200 ms, then every 100 ms.
  t.letTERM("abcdefgh");
  t.letSELSTART(8);
  int16_t left = 37;
  // The key press itself moves from 8 to 7. The first tick does nothing, the second moves to 6,
  // and the third and fourth to 5 and 4; releasing the key stops the timer.
  t.UserControl_KeyDown(left, 0);
  EXPECT_EQ(t.SELSTART(), 7);
  EXPECT_TRUE(t.repeatTimerOn());
  t.tmr_Repeat_Timer();  // 100 ms
  EXPECT_EQ(t.SELSTART(), 7);
  t.tmr_Repeat_Timer();  // 200 ms
  EXPECT_EQ(t.SELSTART(), 6);
  t.tmr_Repeat_Timer();
  t.tmr_Repeat_Timer();
  EXPECT_EQ(t.SELSTART(), 4);
  t.UserControl_KeyUp(left, 0);
  EXPECT_FALSE(t.repeatTimerOn());
}

TEST_F(TermEditTest, ArrowsMoveByDrawnUnits) {
  Ref<forms::Form> f;
  auto& t = editor(f);
  t.letTERM("2*pi");
  // From the end at 4, Left skips both letters of "pi" to 2 and then the operator to 1; Right
  // takes the same two steps back.
  t.letSELSTART(4);
  key(t, 37);
  EXPECT_EQ(t.SELSTART(), 2) << "«pi» in one step";
  key(t, 37);
  EXPECT_EQ(t.SELSTART(), 1);
  key(t, 39);
  key(t, 39);
  EXPECT_EQ(t.SELSTART(), 4);
  t.letTERM("sin+a%b");
  t.letSELSTART(0);
  key(t, 39);
  EXPECT_EQ(t.SELSTART(), 3) << "a function name in one step";
}

TEST_F(TermEditTest, TheCaretAndTheBandInNotXorAndTheBlink) {
  Ref<forms::Form> f;
  auto& t = editor(f);
  t.letTERM("a+b");
  t.UserControl_GotFocus();
  t.letSELSTART(3);
  // Setting the selection does not draw, so the caret must be drawn explicitly before pixels are
  // read.
  t.hDraw();
  EXPECT_TRUE(t.caretAllowed());
  EXPECT_TRUE(t.caretShown());
  // Turns surface coordinates into control coordinates by taking off the scrolled part and adding
  // the border; y is the middle of the caret, away from its ends.
  const int32_t x = t.caret().x - t.scrollOffset() + t.border();
  const int32_t y = t.caret().y + t.caret().height / 2 + t.border();
  EXPECT_EQ(pixelOf(t, x, y), 0u) << "black on white";
  // The caret is inverted into the image, so drawing it again in the same place brings back the
  // white.
  t.tmr_Blink_Timer();
  EXPECT_FALSE(t.caretShown());
  EXPECT_EQ(pixelOf(t, x, y), 0xFFFFFFu);
  t.tmr_Blink_Timer();
  EXPECT_EQ(pixelOf(t, x, y), 0u);
  // A selection: the band, and no caret to blink.
  t.letSELSTART(0);
  t.letSELLENGTH(3);
  t.hDraw();
  EXPECT_FALSE(t.caretAllowed());
  EXPECT_LT(t.selectionLeft(), t.selectionRight());
  t.tmr_Blink_Timer();
  EXPECT_FALSE(t.caretShown());
  t.UserControl_LostFocus();
  EXPECT_FALSE(t.blinkTimerOn());
}

TEST_F(TermEditTest, TheMouseSelectsAndReportsTheCharacterPositions) {
  Ref<forms::Form> f;
  auto& t = editor(f);
  const auto g = glyphsOf(t, "a+b+c");
  std::vector<int32_t> downs, moves, ups;
  ScopedConnection c1 = t.MOUSEDOWN.connect([&](int32_t, int32_t, int32_t, int32_t, int32_t p) { downs.push_back(p); });
  ScopedConnection c2 = t.MOUSEMOVE.connect([&](int32_t, int32_t, int32_t, int32_t, int32_t p) { moves.push_back(p); });
  ScopedConnection c3 = t.MOUSEUP.connect([&](int32_t, int32_t, int32_t, int32_t, int32_t p) { ups.push_back(p); });
  // Glyphs are measured on the surface but the mouse on the control, so the border is added to
  // each x.
  const float b = static_cast<float>(t.border());
  t.UserControl_MouseDown(1, 0, static_cast<float>(g[0].x + g[0].width) - 1 + b, 10);
  EXPECT_EQ(t.SELSTART(), 1);
  // The right half of the second "+" gives position 4. With the anchor at 1 the selection covers 4
  // - 1 = 3 characters.
  t.UserControl_MouseMove(1, 0, static_cast<float>(g[3].x + g[3].width) - 1 + b, 10);
  EXPECT_EQ(t.SELSTART(), 1);
  EXPECT_EQ(t.SELLENGTH(), 3);
  EXPECT_EQ(t.SELTEXT(), "+b+");
  t.UserControl_MouseUp(1, 0, static_cast<float>(g[3].x + g[3].width) - 1 + b, 10);
  // The move event is still raised with position 0, which is why moves ends as 4, 0.
  t.UserControl_MouseMove(0, 0, 0, 10);
  EXPECT_EQ(t.SELLENGTH(), 3) << "no button, no selection change";
  EXPECT_EQ(downs, std::vector<int32_t>{1});
  EXPECT_EQ(moves, (std::vector<int32_t>{4, 0}));
  EXPECT_EQ(ups, std::vector<int32_t>{4});
  t.letSELTEXT("*");
  EXPECT_EQ(t.TERM(), "a*c");
  EXPECT_EQ(t.eventDispId("CHANGED"), 1);
  EXPECT_EQ(t.eventDispId("MOUSEMOVE"), 2);
  EXPECT_EQ(t.eventDispId("MOUSEUP"), 3);
  EXPECT_EQ(t.eventDispId("MOUSEDOWN"), 4);
}

TEST_F(TermEditTest, DeepNestingDrawsAndAWideTermWidensTheSurfaceOnce) {
  Ref<forms::Form> f;
  auto& t = editor(f, 120);
  const std::string deep = std::string(400, '(') + "x" + std::string(400, ')');
  t.letTERM(deep);
  // 400 + 1 + 400 characters and the placeholder make 802.
  EXPECT_EQ(t.glyphs().size(), 802u);
  EXPECT_DOUBLE_EQ(t.glyphs()[401].fontSize, 10) << "the innermost pair at the base size";
  // Brackets that are never closed are drawn too: 300, the "y" and the placeholder make 302.
  t.letTERM(std::string(300, '[') + "y");
  EXPECT_EQ(t.glyphs().size(), 302u);
  const int32_t passes = t.passes();
  t.letTERM("a+b+c+d+e+f+g+h+i+j+k+l+m+n+o+p+q+r+s+t+u+v+w+x+y+z");
  EXPECT_EQ(t.passes(), passes + 2) << "the change and the let draw once each";
  EXPECT_GT(t.surfaceWidth(), 120);
  EXPECT_EQ(t.scrollOffset(), 0) << "a new text puts the caret at 0";
  // 26 letters and 25 plus signs make 51 characters, so this is the end of the term.
  t.letSELSTART(51);
  t.hDraw();
  EXPECT_GT(t.scrollOffset(), 0) << "the caret at the end is kept in view";
  // The scroll offset leaves the caret 5 pixels inside the right edge of the area between the
  // borders.
  EXPECT_EQ(t.caret().x - t.scrollOffset() + 5, static_cast<int32_t>(t.ScaleWidth()) - 2 * t.border());
  t.letSELSTART(0);
  t.hDraw();
  EXPECT_EQ(t.scrollOffset(), 0);
}

TEST_F(TermEditTest, TheDesignRoundTripsAndSettersOfTheSelectionDoNotDraw) {
  Ref<forms::Form> f;
  auto& t = editor(f);
  t.letTERM("a<=b");
  t.letCOLORERROR(0x010203);
  t.letCOLORNUMBER(0x040506);
  t.letBackColor(0xF0F0F0);
  t.letBORDERSIMPLE(false);
  EXPECT_FALSE(t.BORDERSIMPLE());
  const int32_t passes = t.passes();
  t.letSELSTART(2);
  t.letSELLENGTH(1);
  EXPECT_EQ(t.passes(), passes);
  auto g = roundTrip(t);
  auto& back = g->control<ctl_TermEdit>("trmTest");
  EXPECT_EQ(back.TERM(), "a<=b");
  EXPECT_EQ(back.COLORERROR(), 0x010203);
  EXPECT_EQ(back.COLORNUMBER(), 0x040506);
  EXPECT_EQ(back.BackColorValue(), 0xF0F0F0);
  EXPECT_FALSE(back.BORDERSIMPLE());
  // A colour that was never set must come back as the same default.
  EXPECT_EQ(back.COLOROPERATOR(), t.COLOROPERATOR());
  EXPECT_TRUE(back.FUNCTIONS()->EXISTS("log10"));
  EXPECT_TRUE(back.ELEMENTS()->EXISTS(Variant("PI")));
  // Null does not leave the editor without a list: reading it afterwards gives an empty one.
  back.setFUNCTIONS(nullptr);
  EXPECT_EQ(back.FUNCTIONS()->count(), 0) << "made anew, empty";
}

}  // namespace
}  // namespace zrv::kavrin::test
