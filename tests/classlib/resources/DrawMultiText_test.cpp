// The markup renderer and the tagged-text renderer: the cut into words and tags, the entities, the
// rotated frame, line forming, alignments, sub- and superscript, visibility, links and pictures on
// a recording surface whose font is 1 unit wide per point and character, and the word output's
// fonts and outlines on a picture box.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "classlib/core/Services.h"
#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsDraw.h"
#include "classlib/resources/mdl_Draw.h"
#include "classlib/resources/mdl_DrawMultiText.h"
#include "platform/Dispatch.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/PngWriter.h"
#include "platform/draw/Surface.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Printer.h"
#include "tests/support/Helpers.h"

namespace zrv::stavik::markuptest {

// A caller's own surface, typed "cls_Printer" so that the markup renderer hands each word to its
// VIRTUALPRINT: words, positions and the font at that moment are recorded. Text is 1 unit wide per
// point and character and 2 units high per point; "|" is 2.5 units high per point, so lines ended
// by a break are told apart.
class cls_Printer : public Object {
  ZRV_OBJECT(cls_Printer)
 public:
  // One printed word with the state of the surface copied at that instant, so that a test can
  // check what the renderer had set before the call even though it changes the same fields again
  // for the next word.
  struct Word {
    std::string text;
    double x, y;
    bool bold, underline;
    double size;
    int32_t color;
    std::string font;
  };
  struct Picture {
    double x, y, w, h;
  };
  struct Box {
    double x1, y1, x2, y2;
    int32_t color;
    std::string flags;
  };
  // With the default size of 10, "ab" is 20 wide and "aa " is 30, so the expected positions in the
  // tests can be worked out in the head. A space counts like a letter.
  double TextWidth(const std::string& t) { return static_cast<double>(t.size()) * size; }
  // At size 10 a line is 20 high when it ends by wrapping or with the text and 25 when a break
  // ends it; "a<br><br>b" therefore puts b at 25 + 25 = 50.
  double TextHeight(const std::string& t) { return (t == "|" ? 2.5 : 2) * size; }
  // Values come back unchanged whatever scales are named, so the recorded positions are in the
  // same units as the frame passed to the renderer.
  double ScaleX(double v, const Variant&, const Variant&) { return v; }
  double ScaleY(double v, const Variant&, const Variant&) { return v; }
  // The word is recorded without moving x, unlike PrintOn. The renderer has to set CurrentX and
  // CurrentY before each word, and a missing step shows up as a wrong position in the tests.
  void VIRTUALPRINT(const std::string& word, bool) { record(word); }
  // Advances x by the width of each item, as printing without a line feed does, so a renderer that
  // prints item after item gets consecutive positions. y stays as it is.
  void PrintOn(ParamArray items) {
    for (const Variant& v : items) {
      record(v.toString());
      x += TextWidth(v.toString());
    }
  }
  void PaintPicture(const ObjectRef&, double px, double py, const Variant& w, const Variant& h) {
    pictures.push_back({px, py, w.toDouble(), h.toDouble()});
  }
  void Line(double x1, double y1, double x2, double y2, const Variant& c, const std::string& flags) {
    boxes.push_back({x1, y1, x2, y2, c.toLong(), flags});
  }
  void record(const std::string& w) { words.push_back({w, x, y, bold, underline, size, color, font}); }

  std::string font = "Arial";
  double size = 10;
  bool bold = false, italic = false, underline = false, strike = false;
  // An unlikely text colour, different from black and from the colours the tests ask for, so that
  // a restored or untouched colour can be told from one set by a tag or an option.
  int32_t color = 0x112233;
  double x = 0, y = 0;
  int32_t fillStyle = 1, drawStyle = 0, fillColor = 0;
  std::vector<Word> words;
  std::vector<Picture> pictures;
  std::vector<Box> boxes;
};
// The renderers reach the surface through a Variant, so they find these members by the names
// declared here and not through the C++ type. A renamed or dropped entry would raise an error at
// run time instead of failing to compile.
ZRV_CLASS(cls_Printer, "classlib_resources_tests", ClassKind::NotCreatable, "") {
  using P = cls_Printer;
  c.field("FONTNAME", &P::font);
  c.field("FONTSIZE", &P::size);
  c.field("FONTBOLD", &P::bold);
  c.field("FONTITALIC", &P::italic);
  c.field("FONTUNDERLINE", &P::underline);
  c.field("FONTSTRIKETHRU", &P::strike);
  c.field("ForeColor", &P::color);
  c.field("CurrentX", &P::x);
  c.field("CurrentY", &P::y);
  c.field("FillStyle", &P::fillStyle);
  c.field("DrawStyle", &P::drawStyle);
  c.field("FillColor", &P::fillColor);
  c.method("TextWidth", &P::TextWidth, {"pText"});
  c.method("TextHeight", &P::TextHeight, {"pText"});
  c.method("ScaleX", &P::ScaleX, {"pWidth", opt("pFromScale"), opt("pToScale")});
  c.method("ScaleY", &P::ScaleY, {"pHeight", opt("pFromScale"), opt("pToScale")});
  c.method("VIRTUALPRINT", &P::VIRTUALPRINT, {"pText", "pFlag"});
  c.method("PrintOn", &P::PrintOn, {"pItems"});
  c.method("PaintPicture", &P::PaintPicture, {"pPicture", "pX", "pY", opt("pWidth"), opt("pHeight")});
  c.method("Line", &P::Line, {"pX1", "pY1", "pX2", "pY2", opt("pColor"), opt("pBox", std::string())});
}

class frmMarkupHost : public forms::Form {
  ZRV_OBJECT(frmMarkupHost)
 public:
  // The name picText in this design text is the key by which the accessor below looks up the
  // control; both must change together.
  static constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmMarkupHost
  Caption = "Markup"
  Width = 12000
  Height = 12000
  ScaleMode = 3
  Begin PictureBox picText
    BorderStyle = 0
    BackColor = &H00FFFFFF&
  End
End
)";
  frmMarkupHost() : Form(kDesign) {}
  forms::PictureBox& picText() { return control<forms::PictureBox>("picText"); }
};
ZRV_CLASS(frmMarkupHost, "classlib_resources_tests", ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

namespace {

using namespace mdl_DrawMultiText;

// Writes the tokens in the order the two callbacks are called, W[...] for text and T[...] for a
// tag without its angle brackets. The square brackets make trailing spaces visible in the expected
// strings.
std::string markupTokens(const std::string& text) {
  std::string out;
  hCutTokens(
      text, [&](std::string_view w) { out += "W[" + std::string(w) + "]"; },
      [&](std::string_view t) { out += "T[" + std::string(t) + "]"; });
  return out;
}

TEST(MarkupLanguage, CutsWordsAndTags) {
  // A space stays with the word before it, and further spaces become words of their own. Without a
  // closing ">" the "<" is plain text, and a stray ">" ahead of a tag, as in "x>y<B>z", keeps the
  // whole run as text. An empty tag yields no token but still cuts the word. A hyphen cuts only
  // when more text follows after a space: "well-known" stays whole, "well-known word" does not.
  const struct {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"a <B>b</B>", "W[a ]T[B]W[b]T[/B]"},
      {"x<B>y", "W[x]T[B]W[y]"},
      {"1 < 2", "W[1 ]W[< ]W[2]"},
      {"a<b", "W[a<b]"},
      {"a>b c", "W[a>b ]W[c]"},
      {"x>y<B>z", "W[x>y<B>z]"},
      {"a<>b", "W[a]W[b]"},
      {"well-known", "W[well-known]"},
      {"well-known word", "W[well-]W[known ]W[word]"},
      {"a   b", "W[a ]W[ ]W[ ]W[b]"},
      {"<FONT face='Times New Roman'>x", "T[FONT face='Times New Roman']W[x]"},
      {"&lt;B&gt;", "W[&lt;B&gt;]"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(markupTokens(c.text), c.tokens) << c.text;
}

TEST(MarkupLanguage, DecodesExactlyEightEntities) {
  // Names are case-sensitive, so "&LT;" stays as it is, and the result is not decoded a second
  // time: "&&lt;lt;" becomes "&<lt;" and stops there. Umlauts decode to one byte each, not to
  // UTF-8 pairs.
  const struct {
    const char* text;
    const char* decoded;
  } cases[] = {
      {"&lt;B&gt;", "<B>"},
      {"&Auml;&Ouml;&Uuml;&auml;&ouml;&uuml;", "\xC4\xD6\xDC\xE4\xF6\xFC"},
      {"&amp; &nbsp; &szlig; &LT;", "&amp; &nbsp; &szlig; &LT;"},
      {"&&lt;lt;", "&<lt;"},
  };
  for (const auto& c : cases) EXPECT_EQ(hDecodeEntities(c.text), c.decoded) << c.text;
  // A carriage return followed by a line feed counts as one break; replacing the two characters
  // separately would give an empty line between a and b.
  EXPECT_EQ(hBreaksToTags("a\r\nb\rc\nd"), "a<br>b<br>c<br>d");
}

TEST(MarkupFrame, FitsTheRotatedFrameIntoTheRectangle) {
  // x and y are the corner where the turned text starts. At 90 degrees that is the top right
  // corner, and width and height change places. At 45 degrees the inner frame is 70.71 square and
  // touches top and bottom of the rectangle, while the outer one runs through the corners 0,0 and
  // 200,100 and is (200 + 100) / sqrt(2) = 212.13 wide.
  const struct {
    double angle;
    bool outer;
    double x, y, w, h;
  } cases[] = {
      {0, false, 0, 0, 200, 100},          {90, false, 200, 0, 100, 200},   {45, false, 100, 0, 70.71, 70.71},
      {30, false, 26.795, 0, 176.795, 13.397}, {45, true, 50, -50, 212.13, 70.71}, {180, false, 200, 100, 200, 100},
      {270, false, 0, 100, 100, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << (c.outer ? " outer" : ""));
    tMultiTextOptions o;
    o.angle = c.angle;
    o.outer = c.outer;
    const Frame f = hComputeFrame(0, 0, 200, 100, o);
    EXPECT_NEAR(f.x1, c.x, 0.01);
    EXPECT_NEAR(f.y1, c.y, 0.01);
    EXPECT_NEAR(f.w, c.w, 0.01);
    EXPECT_NEAR(f.h, c.h, 0.01);
    // The call also rewrites the angle in the options to the opposite direction, 30 becoming 330
    // and 0 staying 0. Options used for a second call therefore need their angle set again.
    EXPECT_EQ(o.angle, std::fmod(360 - c.angle, 360));
  }
  // The rectangle given the wrong way round is ordered, unless it is the outer box.
  tMultiTextOptions o;
  EXPECT_NEAR(hComputeFrame(200, 100, 0, 0, o).w, 200, 0.01);
  EXPECT_EQ(hComputeFrame(200, 100, 0, 0, o).x2, 200);
  o.outer = true;
  o.angle = 0;
  EXPECT_EQ(hComputeFrame(200, 100, 0, 0, o).x2, 0);
  // An angle far outside the integer range ends in error 6, overflow, and does not produce a frame
  // of nonsense values.
  o.angle = 1e12;
  EXPECT_EQ(test::errorOf([&] { hComputeFrame(0, 0, 1, 1, o); }), 6);
}

TEST(MarkupFrame, ParallelLinesLeaveTheTargetAlone) {
  // The points are addressed by numbers starting at 1, so slot 0 stays unused. The first four
  // numbers name the ends of two lines and the last one the slot that receives their crossing.
  std::array<tMultiTextPoint, 15> p{};
  // Both lines have slope 1 and never meet. The 7 in the target is a marker that shows whether the
  // function wrote to it.
  p[1] = {0, 0}, p[2] = {10, 10}, p[3] = {0, 5}, p[4] = {10, 15}, p[5] = {7, 7};
  hIntersectLines(p, 1, 2, 3, 4, 5);
  EXPECT_EQ(p[5].x, 7);
  // The second line now falls from 0,10 to 10,0 and crosses the diagonal at 5,5, which shows that
  // the target is written when a crossing exists.
  p[3] = {0, 10}, p[4] = {10, 0};
  hIntersectLines(p, 1, 2, 3, 4, 5);
  EXPECT_NEAR(p[5].x, 5, 1e-9);
  EXPECT_NEAR(p[5].y, 5, 1e-9);
  // Two vertical lines.
  p[1] = {1, 0}, p[2] = {1, 10}, p[3] = {4, 2}, p[4] = {4, 10}, p[5] = {7, 7};
  // Neither line has any extent in x, so a slope taken as dy / dx would divide by zero; the target
  // has to keep its marker here too.
  hIntersectLines(p, 1, 2, 3, 4, 5);
  EXPECT_EQ(p[5].x, 7);
}

// One drawing with its own surface, link list and options, so that cases in a loop don't inherit
// fonts or positions from each other. The measured sizes, such as vLastWidth, are not part of it:
// they belong to the module and describe the last drawing made.
struct MarkupRun {
  Ref<cls_Printer> surface = make<cls_Printer>();
  std::vector<tMultiTextLink> links;
  tMultiTextOptions options;
  // Alignments run in fours: 0 to 3 are middle, 4 to 7 top and 8 to 11 bottom, and within each
  // four the order is left, centred, right, justified. The default 4 is thus top left.
  MarkupRun(int32_t align = 4) { options.alignment = align; }
  void draw(const std::string& text, double w, double h) {
    hDrawMultiText(Variant(ObjectRef(surface)), 0, 0, w, h, text, links, options);
  }
  // Gives each word as text@x,y followed by a space, with rounded coordinates. A space before the
  // "@" belongs to the word itself, so "aa @0,0 " and "aa@0,0 " are different results.
  std::string printed() const {
    std::string out;
    for (const auto& w : surface->words)
      out += w.text + "@" + std::to_string(std::lround(w.x)) + "," + std::to_string(std::lround(w.y)) + " ";
    return out;
  }
};

TEST(MarkupLayout, FormsLinesAndPlacesWords) {
  // Sample sums at size 10: in "justified" three words with their spaces take 90 of 100, and the
  // remaining 10 over two gaps put bb at 35 and cc at 70. In "right bottom" the text is 50 wide
  // and 20 high, giving 50,80. A rule adds 4 to the height, hence 20 + 4 = 24. Spaces are dropped
  // from the last word of a line.
  const struct {
    const char* name;
    int32_t align;
    bool wrap;
    double w, h;
    const char* text;
    const char* printed;
    double textHeight;
  } cases[] = {
      {"wraps", 4, true, 70, 100, "aa bb cc", "aa @0,0 bb@30,0 cc@0,20 ", 40},
      {"no wrap", 4, false, 70, 100, "aa bb cc", "aa @0,0 bb @30,0 cc@60,0 ", 20},
      {"breaks", 4, true, 100, 100, "a<br><br>b", "a@0,0 b@0,50 ", 70},
      {"rule", 4, true, 100, 100, "a<HR>b", "a@0,0 b@0,24 ", 44},
      {"justified", 7, true, 100, 100, "aa bb cc dd", "aa @0,0 bb @35,0 cc@70,0 dd@0,20 ", 40},
      {"right bottom", 10, true, 100, 100, "ab cd", "ab @50,80 cd@80,80 ", 20},
      {"centre middle", 1, true, 100, 100, "ab", "ab@40,40 ", 20},
      {"three spaces", 4, true, 100, 100, "a   b", "a @0,0  @20,0  @30,0 b@40,0 ", 20},
      {"long word alone", 4, true, 30, 100, "abcdefgh ij", "abcdefgh@0,0 ij@0,20 ", 40},
      {"hyphen breaks", 4, true, 75, 100, "well-known x", "well-@0,0 known @0,20 x@60,20 ", 40},
      {"tag inside a run", 4, true, 100, 100, "a<B>b", "a@0,0 b@10,0 ", 20},
      {"plain angle brackets", 4, true, 100, 100, "1 < 2", "1 @0,0 < @20,0 2@40,0 ", 20},
      {"a later \">\" makes a tag", 4, true, 100, 100, "1 < 2 > 0", "1 @0,0  @20,0 0@30,0 ", 20},
      {"entities", 4, true, 100, 100, "&lt;B&gt; &amp;", "<B> @0,0 &amp;@40,0 ", 20},
      {"unknown and empty tags", 4, true, 100, 100, "a<foo x=1>b<>c", "a@0,0 bc@10,0 ", 20},
      {"taller than the frame", 4, true, 100, 30, "a<br>b c", "a@0,0 ", 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MarkupRun run(c.align);
    run.options.wordWrap = c.wrap;
    run.draw(c.text, c.w, c.h);
    EXPECT_EQ(run.printed(), c.printed);
    // The height counts the whole text, even lines that were not drawn: "a<br>b c" needs 25 + 20 =
    // 45 in a frame of 30, and its second line is left out. The value has to be read before the
    // next drawing replaces it.
    EXPECT_NEAR(vTextHeight(), c.textHeight, 1e-9);
  }
}

TEST(MarkupLayout, EmptyTextsReportTheVerticalStartOffset) {
  // With nothing to draw, the height is where the first line would start in a frame of 100: 50 for
  // middle, 0 for top and 100 for bottom. Values outside 0 to 11 behave like top.
  const struct {
    int32_t align;
    double height;
  } cases[] = {{0, 50}, {3, 50}, {4, 0}, {7, 0}, {8, 100}, {11, 100}, {12, 0}, {-1, 0}};
  for (const auto& c : cases) {
    MarkupRun run(c.align);
    run.draw("", 100, 100);
    EXPECT_NEAR(vLastHeight(), c.height, 0.01) << c.align;
    EXPECT_EQ(vLastWidth(), 0) << c.align;
  }
}

TEST(MarkupLayout, BottomAlignedHeightIsTheFrameAndTheTextHeightBesideIt) {
  MarkupRun run(8);
  run.draw("ab<br>cde", 100, 100);
  // The text is 25 + 20 = 45 high and starts at 100 - 45 = 55. The reported height runs from the
  // top of the frame to the end of the text, so it comes to 100 and not 45.
  EXPECT_NEAR(vLastHeight(), 100, 0.01);
  EXPECT_NEAR(vTextHeight(), 45, 1e-9);
  EXPECT_EQ(vLastWidth(), 30);
  EXPECT_EQ(run.printed(), "ab@0,55 cde@0,80 ");
  // A frame narrower than a pixel with word wrap draws nothing and keeps the last results.
  MarkupRun narrow;
  narrow.draw("x", 0.5, 100);
  EXPECT_TRUE(narrow.surface->words.empty());
  // The 30 still comes from "cde" in the first drawing, because the narrow one returns before it
  // stores any result.
  EXPECT_EQ(vLastWidth(), 30);
}

TEST(MarkupLayout, TagsChangeTheSurfaceFontUntilTheirClosingForm) {
  MarkupRun run;
  // A frame of 1000 keeps all words on one line, so a difference in y can only come from a tag.
  // The mixed case of Sub and SUB also shows that tag names are matched without regard to case.
  run.draw("a<B><B>b</B>c <red>d</red><font face='Times New Roman' size=14 color=#00FF00>e</font>f "
           "<big>g</big><Sub>h</SUB><STRONG>",
           1000, 100);
  const auto& w = run.surface->words;
  ASSERT_EQ(w.size(), 8u);
  EXPECT_FALSE(w[0].bold);
  EXPECT_TRUE(w[1].bold);
  EXPECT_FALSE(w[2].bold);  // one closing tag ends bold, however many opened it
  // Colours keep red in the lowest byte, so red is 0x0000FF, the reverse of the order used in
  // HTML.
  EXPECT_EQ(w[3].color, 0x0000FF);
  EXPECT_EQ(w[4].color, 0x00FF00);
  EXPECT_EQ(w[4].font, "Times New Roman");
  EXPECT_EQ(w[4].size, 14);
  // The closing font tag brings back colour, face and size together, to the values the surface had
  // before the drawing.
  EXPECT_EQ(w[5].color, 0x112233);
  EXPECT_EQ(w[5].font, "Arial");
  EXPECT_DOUBLE_EQ(w[6].size, 12);
  // Subscript and superscript shrink the font to 0.7 of its size, here from 10 to 7.
  EXPECT_DOUBLE_EQ(w[7].size, 7);
  EXPECT_NEAR(w[7].y, 6, 0.01);  // 0.3 of the height of "A"
  // An unclosed tag leaves the surface as the last round ended.
  EXPECT_TRUE(run.surface->bold);
}

TEST(MarkupLayout, SuperscriptRisesAboveTheLineTop) {
  MarkupRun top;
  top.draw("<SUP>x</SUP>", 100, 100);
  // The word would start 2 units above its line. On the first line of a top-aligned frame that is
  // y = -2, outside the frame, so it is not drawn at all.
  EXPECT_TRUE(top.surface->words.empty());  // above the frame's top edge
  // Middle alignment leaves room above the line, so the same superscript is drawn and its rise can
  // be measured.
  MarkupRun middle(0);
  middle.draw("a<SUP>x</SUP>", 100, 100);
  ASSERT_EQ(middle.surface->words.size(), 2u);
  EXPECT_DOUBLE_EQ(middle.surface->words[1].size, 7);
  EXPECT_NEAR(middle.surface->words[1].y, middle.surface->words[0].y - 2, 0.001);
}

TEST(MarkupLinks, RecordsOneToThreeRegionsAndDrawsTheTextTwice) {
  MarkupRun one;
  one.draw("go <A HREF=here>ab</A> now", 1000, 100);
  // Links are numbered from 1 and slot 0 is a filler, so one link gives a list of two.
  ASSERT_EQ(one.links.size(), 2u);
  EXPECT_EQ(one.links[1].target, "here");
  EXPECT_EQ(one.links[1].regionCount, 1);
  // The word "go " takes 30 units, so the link runs from 30 to 50. Its region is 25 high, the
  // height of a line ended by a break, although the word itself measures 20.
  EXPECT_NEAR(one.links[1].startX, 30, 1e-6);
  EXPECT_NEAR(one.links[1].endX, 50, 1e-6);
  EXPECT_NEAR(one.links[1].maxY, 25, 0.01);
  // The text consists of four words, "go ", "ab", " " and "now", and each is recorded once per
  // round.
  EXPECT_EQ(one.surface->words.size(), 8u);  // two rounds
  EXPECT_TRUE(one.surface->words[1].underline);
  EXPECT_EQ(one.surface->words[1].color, 0);  // the option record's link colour

  MarkupRun three;
  // The trailing space counts when a word is fitted: "aa bb " would need 60 of the 50 units. The
  // lines are therefore "aa", "bb" and "cc d", starting at 0, 20 and 40, which gives a first, a
  // middle and a last region.
  three.draw("<A HREF=t>aa bb cc d</A>", 50, 100);
  ASSERT_EQ(three.links.size(), 2u);
  const tMultiTextLink& l = three.links[1];
  ASSERT_EQ(l.regionCount, 3);
  // The middle region spans the frame and ends one unit above the last line.
  EXPECT_NEAR(l.regions[2].p[1].x, 0, 0.01);
  EXPECT_NEAR(l.regions[2].p[1].y, 25, 0.01);
  EXPECT_NEAR(l.regions[2].p[3].x, 50, 0.01);
  EXPECT_NEAR(l.regions[2].p[3].y, 39, 0.01);
  EXPECT_NEAR(l.regions[3].p[1].y, 40, 0.01);
  EXPECT_NEAR(l.regions[3].p[3].x, 40, 0.01);
  EXPECT_NEAR(l.endY, 40, 0.01);
}

// ---- pictures ----------------------------------------------------------------------------------

TEST(MarkupPictures, LoadsBySourceKindAndSizesByAttributes) {
  std::vector<std::string> asked;
  // Each stub notes its kind and the name it was given and then returns an empty reference, so no
  // file or network is touched and every load counts as failed.
  PictureSources stub;
  stub.resource = [&](const std::string& n) {
    asked.push_back("res:" + n);
    return ObjectRef();
  };
  stub.file = [&](const std::string& n) {
    asked.push_back("file:" + n);
    return ObjectRef();
  };
  stub.download = [&](const std::string& n) {
    asked.push_back("http:" + n);
    return ObjectRef();
  };
  setPictureSources(stub);
  const struct {
    const char* source;
    const char* asked;
  } cases[] = {
      {"ico\\32\\x.ico", "res:ico\\32\\x.ico"},   {"res://'Ico\\y.ico'", "res:Ico\\y.ico"},
      {"file://\"C:\\p.bmp\"", "file:C:\\p.bmp"}, {"www.example.org/p.png", "http:www.example.org/p.png"},
      {"HTTP://host/p.gif", "http:host/p.gif"},    {"C:\\plain.bmp", "file:C:\\plain.bmp"},
  };
  for (const auto& c : cases) {
    asked.clear();
    hLoadImage(c.source);
    ASSERT_EQ(asked.size(), 2u) << c.source;
    // The picture for a failed load is fetched first, before the source itself is tried, which is
    // why one load makes two requests.
    EXPECT_EQ(asked[0], "res:Ico\\32\\Computer\\Signs\\Abort.ico");
    EXPECT_EQ(asked[1], c.asked);
  }
  // Both sizes given: measured without loading, drawn stretched to them.
  asked.clear();
  MarkupRun run;
  run.draw("a<IMG SRC=x.bmp WIDTH=5 HEIGHT=30>b", 100, 100);
  EXPECT_EQ(asked.size(), 2u);  // the drawing round's load only
  ASSERT_EQ(run.surface->pictures.size(), 1u);
  EXPECT_EQ(run.surface->pictures[0].w, 5);
  EXPECT_EQ(run.surface->pictures[0].h, 30);
  // The picture is 5 wide, so b follows at 10 + 5 = 15. Being 30 high, it also sets the height of
  // the line in place of the text's 20.
  EXPECT_EQ(run.printed(), "a@0,0 b@15,0 ");
  EXPECT_NEAR(vTextHeight(), 30, 1e-9);
  // The sources are shared by the whole module and the stubs refer to the local list above. They
  // have to be replaced before the test returns, and the gallery test needs the real ones.
  setPictureSources({});
}

// ---- word output -------------------------------------------------------------------------------

class MarkupWords : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = make<frmMarkupHost>();
    forms::PictureBox& box = host_->picText();
    box.setWidth(300);
    box.setHeight(200);
    surface_ = box.self();
    dispatch::let(surface_, "AutoRedraw", Variant(true));
    dispatch::let(surface_, "ScaleMode", Variant(int16_t{3}));
    dispatch::let(surface_, "FontName", Variant("Tahoma"));
    dispatch::let(surface_, "FontSize", Variant(12.0));
    // The observer is a module-wide hook and holds a pointer to this fixture, so TearDown has to
    // remove it; a later drawing would otherwise call into a destroyed object.
    setWordObserver([this](const WordOutput& o) { outputs_.push_back(o); });
  }
  void TearDown() override { setWordObserver({}); }
  Ref<frmMarkupHost> host_;
  ObjectRef surface_;
  std::vector<WordOutput> outputs_;
};

TEST_F(MarkupWords, WeightsQualityAndEscapement) {
  std::vector<tMultiTextLink> links;
  tMultiTextOptions o;
  o.alignment = 4;
  o.aliasMode = 2;
  hDrawMultiText(Variant(surface_), 10, 10, 290, 190, "a <B>b</B>", links, o);
  ASSERT_EQ(outputs_.size(), 2u);
  // Normal text is put out with weight 300 and bold with 600. Alias mode 2 becomes font quality 4
  // and mode 1 becomes 3, as the second drawing shows.
  EXPECT_EQ(outputs_[0].weight, 300);
  EXPECT_EQ(outputs_[1].weight, 600);
  EXPECT_EQ(outputs_[0].quality, 4);
  EXPECT_EQ(outputs_[0].escapement, 0);
  EXPECT_EQ(outputs_[0].x, 10);
  outputs_.clear();
  o.angle = 90;
  o.aliasMode = 1;
  hDrawMultiText(Variant(surface_), 10, 10, 290, 190, "a", links, o);
  ASSERT_EQ(outputs_.size(), 1u);
  // Escapement is in tenths of a degree and counts against the direction of the option's angle: 90
  // becomes 360 - 90 = 270, so 2700.
  EXPECT_EQ(outputs_[0].escapement, 2700);
  EXPECT_EQ(outputs_[0].quality, 3);
}

TEST_F(MarkupWords, OutlinesDrawNineTimesOrThroughAPath) {
  // Width 1 puts out eight shifted copies and then the word, nine in all. Width 3 takes one output
  // into a path for the outline and one for the word. Width 0 draws the word alone, even with the
  // outline switched on.
  const struct {
    int32_t width;
    size_t outputs;
    size_t inPath;
  } cases[] = {{1, 9, 0}, {3, 2, 1}, {0, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    outputs_.clear();
    std::vector<tMultiTextLink> links;
    tMultiTextOptions o;
    o.alignment = 4;
    o.outline = true;
    o.outlineWidth = c.width;
    o.outlineColor = 0x0000FF;
    hDrawMultiText(Variant(surface_), 10, 10, 290, 190, "x", links, o);
    ASSERT_EQ(outputs_.size(), c.outputs);
    size_t inPath = 0;
    for (const auto& w : outputs_) inPath += w.inPath ? 1 : 0;
    EXPECT_EQ(inPath, c.inPath);
    EXPECT_NE(outputs_.back().color, 0x0000FFu);  // the word itself last, in the text colour
    if (c.width == 1) {
      EXPECT_EQ(outputs_[0].color, 0x0000FFu);
      // The first copy lies one unit to the left of the word and the eighth one unit below, so the
      // copies surround it.
      EXPECT_EQ(outputs_[0].x, outputs_.back().x - 1);
      EXPECT_EQ(outputs_[7].y, outputs_.back().y + 1);
    }
  }
}

TEST_F(MarkupWords, ThePrinterPrintsUnturnedWordsItself) {
  auto printer = forms::Printer::current();
  std::vector<tMultiTextLink> links;
  tMultiTextOptions o;
  o.alignment = 4;
  hDrawMultiText(Variant(ObjectRef(printer)), 1440, 1440, 9000, 9000, "a b", links, o);
  // Without an angle the words go to the printer's own printing and never reach the observer. Once
  // turned, both "a " and "b" pass through the word output like those on a picture box.
  EXPECT_TRUE(outputs_.empty());
  o.angle = 90;
  hDrawMultiText(Variant(ObjectRef(printer)), 1440, 1440, 9000, 9000, "a b", links, o);
  EXPECT_EQ(outputs_.size(), 2u);
  // The current printer is shared, so the document begun here is thrown away and no page is left
  // for a later test or a real device.
  printer->KillDoc();
}

// ---- tagged text ------------------------------------------------------------------------------

TEST(TaggedText, PrintsThroughTheSurfaceSoUnderlinesShow) {
  auto s = make<cls_Printer>();
  std::vector<mdl_Draw::LinkArea> links;
  mdl_Draw::hDrawTaggedText(Variant(ObjectRef(s)), 10, 20, 210, 120, "<U>F</U>ile <A HREF=go>here</A> now", links, 4,
                            false, 0, true, false, 0, true);
  std::string printed;
  for (const auto& w : s->words) printed += w.text + (w.underline ? "_ " : " ");
  // Underlined words are marked with "_". Five words are recorded once each, so this renderer,
  // unlike the markup one, does not draw a text with links twice.
  EXPECT_EQ(printed, "F_ ile  here_   now ");
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[1].Target, "go");
  // From the left edge 10, "F" takes 10 and "ile " 40, so the link starts at 60 and its four
  // letters end at 100. The line is 130 wide for 13 characters.
  EXPECT_EQ(links[1].StartX, 60);
  EXPECT_EQ(links[1].StartY, 20);
  EXPECT_EQ(links[1].EndX, 100);
  EXPECT_EQ(links[1].EndY, 20);
  EXPECT_EQ(links[1].LineHeight, 25);
  EXPECT_EQ(mdl_Draw::vLastWidth(), 130);
  EXPECT_EQ(mdl_Draw::vLastHeight(), 20);
  // The current position ends at the start of the line below the block.
  EXPECT_EQ(s->x, 10);
  EXPECT_EQ(s->y, 40);
  EXPECT_EQ(s->color, 0x112233);  // no link colour of its own
}

TEST(TaggedText, BorderPrintsEightTimesAroundEachWord) {
  auto s = make<cls_Printer>();
  std::vector<mdl_Draw::LinkArea> links;
  mdl_Draw::hDrawTaggedText(Variant(ObjectRef(s)), 0, 0, 200, 100, "ab", links, 4, false, 0, true, true, 0xFF, true);
  ASSERT_EQ(s->words.size(), 9u);
  // A set drops equal positions, so its size of 8 proves that no two of the outline prints fall on
  // the same spot. The word's own position must not be among them.
  std::set<std::pair<long, long>> around;
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(s->words[i].color, 0xFF);
    around.insert({std::lround(s->words[i].x), std::lround(s->words[i].y)});
  }
  EXPECT_EQ(around.size(), 8u);
  EXPECT_EQ(around.count({0, 0}), 0u);
  EXPECT_EQ(s->words[8].color, 0x112233);
  EXPECT_EQ(s->words[8].x, 0);
  // Multi-line block, bottom right: the height counts from y1 to the line below the block.
  auto b = make<cls_Printer>();
  mdl_Draw::hDrawTaggedText(Variant(ObjectRef(b)), 0, 0, 40, 100, "aa bb cc", links, 10, false, 0, true, false, 0,
                            true);
  EXPECT_EQ(mdl_Draw::vLastHeight(), 100);
  // "aa bb" doesn't fit into 40, so each word has its own line, and the width of 30 includes the
  // space after "aa".
  EXPECT_EQ(mdl_Draw::vLastWidth(), 30);
}

TEST(TaggedText, SurfaceErrorsReachTheCaller) {
  std::vector<mdl_Draw::LinkArea> links;
  const auto draw = [&](const Variant& device) {
    return test::errorOf([&] {
      mdl_Draw::hDrawTaggedText(device, 0, 0, 10, 10, "x", links, 4, false, 0, true, false, 0, true);
    });
  };
  // A plain number is no object, which gives error 424. An object without the needed members gives
  // 438 instead.
  EXPECT_EQ(draw(Variant(int32_t{5})), 424);
  EXPECT_EQ(draw(Variant(ObjectRef(make<cls_GraphicsDrawMTC>()))), 438);  // no ForeColor, no TextWidth
}


// ---- drawing front -----------------------------------------------------------------------------

TEST(GraphicsDrawFront, HandedOutByTheGraphicsService) {
  const ObjectRef draw = mdl_Global::hGraphics()->DRAW();
  ASSERT_TRUE(draw);
  EXPECT_EQ(draw->typeName(), "cls_GraphicsDraw");
  // The second request returns the same object, so its last measured sizes are shared by all who
  // obtain it from the service.
  EXPECT_EQ(mdl_Global::hGraphics()->DRAW(), draw);
}

TEST(GraphicsDrawFront, MultiTextCopiesTheOptionsAndReportsTheSize) {
  auto front = make<cls_GraphicsDraw>();
  auto s = make<cls_Printer>();
  auto o = make<cls_GraphicsDrawMTC>();
  // A fresh options object takes its text colour from the system colour for window text, not from
  // a fixed black.
  EXPECT_EQ(o->TEXTCOLOR, static_cast<int32_t>(gdi::GetSysColor(8)));
  o->FONTNAME = "Verdana";
  o->FONTSIZE = 5;
  o->FONTBOLD = true;
  o->TEXTCOLOR = 0x00FF00;
  o->ALIGN = 8;
  front->MULTITEXT(Variant(ObjectRef(s)), 0, 0, 100, 100, "ab cd", o);
  // The font from the options is set on the surface and is still there after the call, so a caller
  // who needs the former font has to set it again.
  EXPECT_EQ(s->font, "Verdana");
  EXPECT_EQ(s->size, 5);
  EXPECT_TRUE(s->bold);
  ASSERT_EQ(s->words.size(), 2u);
  EXPECT_EQ(s->words[0].color, 0x00FF00);
  // At size 5 a line is 10 high and starts at 100 - 10 = 90. The five characters are 25 wide, and
  // the height written back is 100 because bottom alignment measures from the top of the frame.
  EXPECT_NEAR(s->words[0].y, 90, 0.01);
  EXPECT_EQ(o->AUTOWIDTH, 25);
  EXPECT_NEAR(o->AUTOHEIGHT, 100, 0.01);
  EXPECT_EQ(front->MULTITEXTLASTWIDTH(), 25);
  // Without options the surface's own font is used; a non-surface raises nothing.
  auto plain = make<cls_Printer>();
  front->MULTITEXT(Variant(ObjectRef(plain)), 0, 0, 100, 100, "abc");
  EXPECT_EQ(plain->words[0].size, 10);
  EXPECT_EQ(front->MULTITEXTLASTWIDTH(), 30);
  // The front swallows the errors of a number and of an object without surface members. TEXTBLOCK,
  // tested below, passes the same error 438 on to its caller.
  EXPECT_NO_THROW(front->MULTITEXT(Variant(int32_t{3}), 0, 0, 100, 100, "abc", o));
  EXPECT_NO_THROW(front->MULTITEXT(Variant(ObjectRef(o)), 0, 0, 100, 100, "abc", o));
}

TEST(GraphicsDrawFront, TextBlockSizesAndBackgroundMode) {
  auto front = make<cls_GraphicsDraw>();
  auto s = make<cls_Printer>();
  front->TEXTBLOCK(Variant(ObjectRef(s)), 0, 0, 100, 100, "abcd<br>ef");
  EXPECT_EQ(front->TEXTBLOCKWIDTH().toLong(), 40);
  EXPECT_EQ(front->TEXTBLOCKHEIGHT().toLong(), 45);
  // A second, smaller block shows that the sizes are set anew for each call and not kept as a
  // maximum.
  front->TEXTBLOCK(Variant(ObjectRef(s)), 0, 0, 100, 100, "a");
  EXPECT_EQ(front->TEXTBLOCKWIDTH().toLong(), 10);
  EXPECT_EQ(test::errorOf([&] { front->TEXTBLOCK(Variant(ObjectRef(make<cls_GraphicsDrawMTC>())), 0, 0, 9, 9, "x"); }),
            438);
  const gdi::HDC dc = gdi::CreateCompatibleDC(0);
  front->BACKGROUNDMODE(Variant(static_cast<int32_t>(dc)), true);
  EXPECT_EQ(gdi::GetBkMode(dc), gdi::TRANSPARENT);
  front->BACKGROUNDMODE(Variant(static_cast<int32_t>(dc)), false);
  EXPECT_EQ(gdi::GetBkMode(dc), gdi::OPAQUE);
  gdi::DeleteDC(dc);
  // A surface object in place of a device context handle raises nothing.
  EXPECT_NO_THROW(front->BACKGROUNDMODE(Variant(ObjectRef(s)), true));
}

// ---- pictures for a person to look at ---------------------------------------------------------

std::string markupPictureFolder() {
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

// A local web server on a free port, serving one folder; stopped with the object.
struct MarkupWebServer {
  explicit MarkupWebServer(const std::string& folder) {
    // Binding to port 0 lets the system choose a free port, which getsockname then writes into the
    // address. The socket is closed again so that the server process can bind that port, and the
    // same address serves for the connection attempts below.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    ::close(probe);
    pid = ::fork();
    if (pid == 0) {
      const std::string p = std::to_string(port);
      ::execlp("python3", "python3", "-m", "http.server", p.c_str(), "--bind", "127.0.0.1", "--directory",
               folder.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // The server needs a moment to start, so connections are tried up to 100 times at 50 ms
    // intervals, about five seconds. Each attempt takes a new socket because one whose connect
    // failed can't be relied on for another try. If the server never answers, the constructor
    // still returns.
    for (int i = 0; i < 100; ++i) {
      const int c = ::socket(AF_INET, SOCK_STREAM, 0);
      const bool up = ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      ::close(c);
      if (up) break;
      ::usleep(50000);
    }
  }
  ~MarkupWebServer() {
    // The check matters because a failed fork leaves -1, and kill with -1 would signal every
    // process the user may signal. Waiting afterwards keeps the ended child from remaining as a
    // zombie.
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
  int port = 0;
  pid_t pid = -1;
};

// Puts the features side by side into one PNG for a person to judge. The few checks here cover
// what the eye can't see, such as the number of links, and the preconditions for writing the file.
TEST(MarkupGallery, EveryFeatureIntoOnePicture) {
  auto host = make<frmMarkupHost>();
  forms::PictureBox& box = host->picText();
  box.setWidth(900);
  box.setHeight(1250);
  const ObjectRef surface = box.self();
  dispatch::let(surface, "AutoRedraw", Variant(true));
  dispatch::let(surface, "ScaleMode", Variant(int16_t{3}));
  auto front = make<cls_GraphicsDraw>();
  // The box is drawn one unit outside the text frame on each side, so its line neither covers the
  // text nor is covered by it.
  const auto frame = [&](double x1, double y1, double x2, double y2) {
    dispatch::invoke(surface, "Line", x1 - 1, y1 - 1, x2 + 1, y2 + 1, int32_t{0xC0C0C0}, std::string("B"));
  };
  const auto options = [](int32_t align) {
    auto o = make<cls_GraphicsDrawMTC>();
    o->ALIGN = align;
    o->FONTNAME = "Arial";
    o->FONTSIZE = 10;
    o->TEXTCOLOR = 0;
    return o;
  };

  // Every tag.
  frame(10, 10, 590, 200);
  front->MULTITEXT(Variant(surface), 10, 10, 590, 200,
                   "<B>bold</B> <STRONG>strong</STRONG> <I>italic</I> <U>under</U> <S>strike</S> "
                   "<STRIKE>strike</STRIKE> <BIG>big</BIG> <SMALL>small</SMALL> H<SUB>2</SUB>O x<SUP>2</SUP> "
                   "<FONT FACE='Times New Roman' SIZE=14 COLOR=#8000FF>Times 14</FONT> &lt;tag&gt; &Auml;&ouml;&uuml; "
                   "<RED>red</RED> <DARKGREEN>darkgreen</DARKGREEN> <BLUE>blue</BLUE> <DARKRED>darkred</DARKRED> "
                   "<MAGENTA>magenta</MAGENTA> <DARKCYAN>darkcyan</DARKCYAN> <GRAY>gray</GRAY> <unknown>x"
                   "<HR><CENTER>centred line</CENTER><BR><RIGHT>right line</RIGHT><BR><BLOCK>a block line that runs "
                   "long enough to wrap so that its first line is justified across the frame</BLOCK>"
                   "<BR><A HREF=x>a link</A> and a picture <IMG SRC=ico\\32\\Computer\\Signs\\Critical.ico>",
                   options(4));

  // The twelve alignments.
  for (int32_t a = 0; a < 12; ++a) {
    const double x = 10 + (a % 4) * 220.0, y = 215 + (a / 4) * 95.0;
    frame(x, y, x + 210, y + 85);
    front->MULTITEXT(Variant(surface), x, y, x + 210, y + 85,
                     "Alignment " + std::to_string(a) + ": words to show where lines go in the frame", options(a));
  }

  // Angles.
  const double angles[] = {0, 30, 45, 90, 180};
  for (size_t i = 0; i < 5; ++i) {
    const double x = 10 + static_cast<double>(i) * 176;
    frame(x, 510, x + 166, 640);
    auto o = options(5);
    o->ANGLE = angles[i];
    front->MULTITEXT(Variant(surface), x, 510, x + 166, 640,
                     "<B>" + std::to_string(static_cast<int>(angles[i])) + " degrees</B> turned text in a frame", o);
  }

  // Outlines 1 and 3.
  for (int32_t w : {1, 3}) {
    const double x = w == 1 ? 10 : 300;
    auto o = options(5);
    o->FONTSIZE = 20;
    o->FONTBOLD = true;
    o->TEXTCOLOR = 0xFFFFFF;
    o->OUTLINE = true;
    o->OUTLINEWIDTH = w;
    o->OUTLINECOLOR = 0x800000;
    front->MULTITEXT(Variant(surface), x, 690, x + 280, 760, "Outline " + std::to_string(w), o);
  }

  // Highlighted links, two of them over lines.
  {
    // The renderer is called directly here so that its link list can be counted afterwards. The
    // count of 3 is the two links plus the unused slot 0.
    std::vector<tMultiTextLink> links;
    tMultiTextOptions o;
    o.alignment = 4;
    o.highlightLinks = true;
    o.linkBackColor = 0x80FFFF;
    o.linkColor = 0xC00000;
    frame(600, 690, 890, 760);
    // These options name no font, so the text takes that of the surface, where the outline samples
    // before have left size 20 and white.
    dispatch::let(surface, "FontName", Variant("Arial"));
    dispatch::let(surface, "FontSize", Variant(10.0));
    dispatch::let(surface, "ForeColor", Variant(int32_t{0}));
    hDrawMultiText(Variant(surface), 600, 690, 890, 760,
                   "Text with <A HREF=one>a highlighted link</A> and <A HREF=two>another link that runs over more "
                   "than one line of the frame</A> done.",
                   links, o);
    EXPECT_EQ(links.size(), 3u);
  }

  // Pictures from the resources, a file and a local web server.
  const std::filesystem::path icons = std::filesystem::path(markupPictureFolder()) / "served";
  std::filesystem::create_directories(icons);
  const auto icon = std::dynamic_pointer_cast<draw::StdPicture>(
      dispatch::invoke(Services::get("RESOURCE"), "ITEM", std::string("Ico\\32\\Computer\\Signs\\Critical.ico"),
                       int32_t{0}, true, true)
          .toObject());
  ASSERT_TRUE(icon);
  draw::SavePicture(icon, (icons / "Critical.ico").string());
  // The server has to live until the drawing is done, since pictures are fetched while the text is
  // measured and drawn; it stops when the test ends. The name none.ico is not saved in the folder
  // and shows what a failed download looks like.
  MarkupWebServer web(icons.string());
  frame(10, 775, 590, 850);
  front->MULTITEXT(Variant(surface), 10, 775, 590, 850,
                   "resource <IMG SRC=ico\\32\\Computer\\Signs\\Critical.ico> file <IMG SRC=\"file://" +
                       (icons / "Critical.ico").string() + "\" WIDTH=48 HEIGHT=48> web <IMG SRC=http://127.0.0.1:" +
                       std::to_string(web.port) + "/Critical.ico> missing <IMG SRC=http://127.0.0.1:" +
                       std::to_string(web.port) + "/none.ico>",
                   options(4));

  // Gradients through the front.
  front->GRADIENT(Variant(surface), 10, 865, 280, 120, 0, 0x0000FF, 0xFF0000);
  front->GRADIENT(Variant(surface), 300, 865, 280, 120, 45, 0x00FFFF, 0x800080, 64);
  front->GRADIENT(Variant(surface), 600, 865, 280, 120, 90, 0xFFFFFF, 0x008000);

  // A tagged text block with an outline and an access key.
  dispatch::let(surface, "FontName", Variant("Tahoma"));
  dispatch::let(surface, "FontSize", Variant(11.0));
  dispatch::let(surface, "ForeColor", Variant(int32_t{0xFFFFFF}));
  dispatch::let(surface, "FontTransparent", Variant(true));
  frame(10, 1000, 590, 1100);
  front->TEXTBLOCK(Variant(surface), 10, 1000, 590, 1100,
                   "<U>F</U>ile caption with an access key, <B>bold</B> words, <I>italic</I> and <S>struck</S> "
                   "text, wrapped in the block",
                   5, true, true, 0x404040);
  EXPECT_GT(front->TEXTBLOCKWIDTH().toLong(), 0);

  // The box's Image holds what was drawn, because AutoRedraw was switched on before the first
  // drawing.
  auto picture = std::dynamic_pointer_cast<draw::StdPicture>(ObjectRef(box.Image()));
  ASSERT_TRUE(picture);
  const draw::Image& img = picture->picture().image();
  auto out = draw::Surface::create(img.width, img.height);
  // The mask keeps the 24 colour bits and clears the top byte, so that anything stored there does
  // not get into the copied pixels.
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) out->row(y)[x] = img.pixel(x, y) & 0xFFFFFFu;
  const std::string png = markupPictureFolder() + "markup_gallery.png";
  ASSERT_TRUE(draw::writePng(*out, png));
  std::printf("markup gallery: %s\n", png.c_str());
}

}  // namespace
}  // namespace zrv::stavik::markuptest
