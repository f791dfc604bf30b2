// The code editor's renderer: the token scan and the three resolution steps against a recording
// surface, the end-style chain over rows, the pass limit, the code cache, caret and pointer
// places, scrolling, and the C sample drawn on a picture box into a PNG.
#include <set>

#include "classlib/data/int_Database.h"
#include "tests/classlib/text/CEditFixture.h"
#include "tests/classlib/text/HypertextFixture.h"

namespace zrv::stavik {
namespace {

using cedit_test::joinRows;
using cedit_test::place;
using namespace cedit_lang;

const std::string kCeWhite = std::to_string(kDefaultColour);
const std::string kCeYellow = std::to_string(kKeywordColour);
const std::string kCeGreen = std::to_string(kCommentColour);
const std::string kCeOrange = std::to_string(kStringColour);
const std::string kCeCyan = std::to_string(kOperatorColour);

// An editor on a recording surface 400 x 120: rows 12 units high, ten in view.
class CEditRender : public ::testing::Test {
 protected:
  void SetUp() override {
    surface = make<CEditFakeSurface>();
    edit = make<cls_CEdit>();
    edit->setDEVICE(surface);
  }
  void load(const std::vector<std::string>& rows) { edit->TEXT()->letCONTENT(joinRows(rows)); }
  void redrawAll() {
    surface->pieces.clear();
    edit->RENDER()->ALL(false);
  }
  Ref<cls_CEditStyles> smallSet(bool caseSensitive) {
    auto set = make<cls_CEditStyles>();
    set->CASESENSITIVE = caseSensitive;
    addStyle(*set, "KEYWORD", "KEYWORD", ID_StyleDura_This, true, {"int"});
    addStyle(*set, "STRING", "STRING", ID_StyleDura_EndCodeOrLineEnd, false, {"\""}, "\"");
    addStyle(*set, "BLOCK", "COMMENT", ID_StyleDura_EndCode, false, {"begin"}, "end");
    edit->setSTYLES(set);
    auto formats = edit->FORMATS();
    if (!formats->EXISTS(Variant("KEYWORD"))) {
      addFormat(*formats, "KEYWORD", kKeywordColour);
      addFormat(*formats, "STRING", kStringColour);
      addFormat(*formats, "COMMENT", kCommentColour);
    }
    return set;
  }

  Ref<CEditFakeSurface> surface;
  Ref<cls_CEdit> edit;
};

TEST_F(CEditRender, TokensResolveToTheirStyles) {
  struct Case {
    bool caseSensitive;
    std::string row;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      // A standalone keyword counts only as a whole word.
      {true, "int integer xint", {"int|" + kCeYellow, " |" + kCeWhite, "integer|" + kCeWhite, " |" + kCeWhite, "xint|" + kCeWhite, " |" + kCeWhite}},
      // A code found inside a token splits it: the equals sign stays, the quote opens the string.
      {true, "a=\"b c\"", {"a|" + kCeWhite, "=|" + kCeWhite, "\"|" + kCeOrange, "b|" + kCeOrange, " |" + kCeOrange, "c|" + kCeOrange, "\"|" + kCeOrange, " |" + kCeWhite}},
      // An open string ends with its row.
      {true, "\"open", {"\"|" + kCeOrange, "open|" + kCeOrange, " |" + kCeWhite}},
      // Without case, every spelling matches and is drawn as it stands.
      // A style that lasts for its code alone also draws the closing blank after it.
      {false, "INT Int", {"INT|" + kCeYellow, " |" + kCeWhite, "Int|" + kCeYellow, " |" + kCeYellow}},
      {true, "INT", {"INT|" + kCeWhite, " |" + kCeWhite}},
      // The end code ends the style at its own token.
      {true, "begin x end y", {"begin|" + kCeGreen, " |" + kCeGreen, "x|" + kCeGreen, " |" + kCeGreen, "end|" + kCeGreen, " |" + kCeWhite, "y|" + kCeWhite, " |" + kCeWhite}},
      {true, "begin x;end;y", {"begin|" + kCeGreen, " |" + kCeGreen, "x|" + kCeGreen, ";|" + kCeGreen, "end|" + kCeGreen, ";|" + kCeWhite, "y|" + kCeWhite, " |" + kCeWhite}},
      // The end code is compared as stored: folded tokens never meet a lower-case end code.
      {false, "begin x end y", {"begin|" + kCeGreen, " |" + kCeGreen, "x|" + kCeGreen, " |" + kCeGreen, "end|" + kCeGreen, " |" + kCeGreen, "y|" + kCeGreen, " |" + kCeGreen}},
  };
  for (const auto& c : cases) {
    smallSet(c.caseSensitive);
    edit->RENDER()->RESET();
    load({c.row});
    EXPECT_EQ(surface->rowAt(0), c.pieces) << c.row;
    surface->pieces.clear();
  }
}

TEST_F(CEditRender, BlockCommentCarriesOverRowsAndItsEndRedrawsTheChain) {
  useC(*edit);
  load({"int a;", "x /* start", "in comment", "still", "end */ y", "int b;", "z"});
  auto comment = edit->STYLES()->ITEM(Variant(3), true);
  auto& t = *edit->TEXT();
  for (int32_t r : {2, 3, 4}) EXPECT_TRUE(same(t.STYLE(r), comment)) << r;
  EXPECT_FALSE(same(t.STYLE(5), comment));
  EXPECT_EQ(surface->rowAt(24), (std::vector<std::string>{"in|" + kCeGreen, " |" + kCeGreen, "comment|" + kCeGreen, " |" + kCeGreen}));
  EXPECT_EQ(surface->rowAt(60)[0], "int|" + kCeYellow);
  // Closing the comment in row 2 redraws rows 3, 4 and 5, whose end style then stays.
  surface->pieces.clear();
  t.INSERT(place(2, 10), " */");
  std::set<double> rowsDrawn;
  for (const auto& p : surface->pieces) rowsDrawn.insert(p.y);
  EXPECT_EQ(rowsDrawn, (std::set<double>{12, 24, 36, 48}));
  for (int32_t r : {2, 3, 4, 5}) EXPECT_FALSE(same(t.STYLE(r), comment)) << r;
  EXPECT_EQ(surface->rowAt(24), (std::vector<std::string>{"in|" + kCeWhite, " |" + kCeWhite, "comment|" + kCeWhite, " |" + kCeWhite}));

  // A line comment ends with its row.
  surface->pieces.clear();
  load({"x // note", "y"});
  EXPECT_EQ(surface->rowAt(0).back(), " |" + kCeWhite);
  EXPECT_EQ(surface->rowAt(12)[0], "y|" + kCeWhite);
}

TEST_F(CEditRender, PassLimitStopsARowOfTenThousandTokens) {
  auto longRow = [](int tokens) {
    std::string s;
    for (int i = 0; i < tokens; ++i) s += i % 2 ? "+" : "a";
    return s;
  };
  for (int tokens : {9999, 10000}) {
    load({"short", "second"});
    auto& t = *edit->TEXT();
    t.letTEXT(1, longRow(tokens));
    t.letLINEWIDTH(1, -7);
    edit->CURSOR()->SETPOS(2, 3);
    edit->RENDER()->ROW(1, false, false);
    const bool whole = tokens == 9999;
    EXPECT_EQ(edit->RENDER()->CHAR()->ROW, whole ? 2 : 1) << tokens;
    EXPECT_EQ(t.LINEWIDTH(1) != -7, whole) << tokens;
    EXPECT_EQ(edit->CURSOR()->ROW(), whole ? 2 : 1) << tokens;
    EXPECT_EQ(edit->CURSOR()->Col(), whole ? 3 : 0) << tokens;
  }
}

TEST_F(CEditRender, StaleCacheUntilResetAndStylesBeyondTheSet) {
  auto set = make<cls_CEditStyles>();
  addStyle(*set, "A", "KEYWORD", ID_StyleDura_This, true, {"aa"});
  addStyle(*set, "B", "STRING", ID_StyleDura_This, true, {"bb"});
  addStyle(*set, "C", "COMMENT", ID_StyleDura_This, true, {"cc"});
  edit->setSTYLES(set);
  addFormat(*edit->FORMATS(), "KEYWORD", kKeywordColour);
  addFormat(*edit->FORMATS(), "STRING", kStringColour);
  addFormat(*edit->FORMATS(), "COMMENT", kCommentColour);
  addFormat(*edit->FORMATS(), "OPERATOR", kOperatorColour);
  load({"aa bb cc"});
  EXPECT_EQ(surface->rowAt(0), (std::vector<std::string>{"aa|" + kCeYellow, " |" + kCeWhite, "bb|" + kCeOrange, " |" + kCeWhite, "cc|" + kCeGreen, " |" + kCeGreen}));
  // A removed style (the last one takes its place) and one added at the end: the cache still
  // names the old positions 2 to 4, which now hold C, B and D.
  set->REMOVE(Variant("A"));
  addStyle(*set, "D", "OPERATOR", ID_StyleDura_This, true, {"dd"});
  redrawAll();
  EXPECT_EQ(surface->rowAt(0), (std::vector<std::string>{"aa|" + kCeGreen, " |" + kCeWhite, "bb|" + kCeOrange, " |" + kCeWhite, "cc|" + kCeCyan, " |" + kCeCyan}));
  edit->RENDER()->RESET();
  redrawAll();
  EXPECT_EQ(surface->rowAt(0), (std::vector<std::string>{"aa|" + kCeWhite, " |" + kCeWhite, "bb|" + kCeOrange, " |" + kCeWhite, "cc|" + kCeGreen, " |" + kCeGreen}));
  // An entry naming a position beyond the set rebuilds the cache and looks again.
  set->REMOVE(Variant("D"));
  set->REMOVE(Variant("C"));
  ASSERT_EQ(set->count(), 2);
  redrawAll();
  EXPECT_EQ(surface->rowAt(0), (std::vector<std::string>{"aa|" + kCeWhite, " |" + kCeWhite, "bb|" + kCeOrange, " |" + kCeWhite, "cc|" + kCeWhite, " |" + kCeWhite}));
}

TEST_F(CEditRender, MissingStylesAndFormatsRaise91) {
  load({"x"});
  auto set = make<cls_CEditStyles>();
  set->REMOVE(Variant(1), true);
  ASSERT_EQ(set->count(), 0);
  edit->setSTYLES(set);
  EXPECT_EQ(cedit_test::errorOf([&] { edit->RENDER()->ALL(); }), err::ObjectNotSet);
  auto named = make<cls_CEditStyles>();
  addStyle(*named, "X", "NO SUCH FORMAT", ID_StyleDura_This, false, {"x"});
  edit->setSTYLES(named);
  edit->RENDER()->RESET();
  EXPECT_EQ(cedit_test::errorOf([&] { edit->RENDER()->ALL(); }), err::ObjectNotSet);
}

TEST_F(CEditRender, CaretMarkAndPointerPlacesWithTabsAndTheClosingBlank) {
  load({"\t\tab", "x"});
  auto& cur = *edit->CURSOR();
  auto render = edit->RENDER();
  struct Case {
    int32_t col, x;
  };
  // The two tabs are one piece 64 wide: a column inside it is placed proportionally.
  for (const Case& c : {Case{0, 0}, Case{1, 32}, Case{2, 64}, Case{3, 72}, Case{4, 80}}) {
    cur.SETPOS(1, c.col);
    render->ROW(1);
    EXPECT_EQ(cur.POSITION()->x, c.x) << c.col;
    EXPECT_TRUE(cur.POSITION()->POSSET);
  }
  EXPECT_EQ(edit->TEXT()->LINEWIDTH(1), 88);  // the closing blank included
  for (const Case& c : {Case{0, 3}, Case{1, 33}, Case{3, 70}, Case{4, 81}, Case{4, 5000}}) {
    cur.POINTERMOVE(0, 0, c.x, 6);
    EXPECT_EQ(cur.POINTER()->Col, c.col) << c.x;
  }
  // The mark is placed like the caret.
  cur.SETPOS(1, 4);
  cur.MARKON();
  cur.SETPOS(1, 0);
  render->ROW(1);
  EXPECT_EQ(cur.MARK()->x, 80);
  EXPECT_TRUE(cur.MARK()->POSSET);
}

TEST_F(CEditRender, ScrollingFollowsTheCaret) {
  auto render = edit->RENDER();
  load({});
  EXPECT_EQ(render->TOPROW(), 1);
  EXPECT_EQ(surface->cleared, 1);
  std::vector<std::string> rows;
  for (int i = 1; i <= 30; ++i) rows.push_back("row " + std::to_string(i));
  rows[4] = std::string(80, 'w');  // 640 wide on a 400 surface
  load(rows);
  EXPECT_EQ(render->ROWSVISIBLE(), 10);
  EXPECT_EQ(render->LASTROW(), 10);
  // Any row drawing first brings the caret's row into view.
  edit->CURSOR()->SETPOS(20, 0);
  render->ROW(2);
  EXPECT_EQ(render->TOPROW(), 11);
  edit->CURSOR()->SETPOS(3, 0);
  render->ROW(25);
  EXPECT_EQ(render->TOPROW(), 3);
  // The caret at the end of the wide row scrolls it left, CHARWIDTH before the right edge.
  edit->CURSOR()->SETPOS(5, 0);
  edit->CURSOR()->MOVEEND();
  EXPECT_EQ(render->SCROLLX(), 640 - 400 + 4);
  EXPECT_EQ(edit->CURSOR()->POSITION()->x, 400 - 4);
  edit->CURSOR()->MOVEHOME();
  EXPECT_EQ(render->SCROLLX(), 0);
  render->letSCROLLX(-5);
  EXPECT_EQ(render->SCROLLX(), 0);
  render->letTOPROW(25);
  EXPECT_EQ(render->TOPROW(), 25);
  EXPECT_EQ(edit->CURSOR()->ROW(), 25);
  render->letLASTROW(12);
  EXPECT_EQ(render->TOPROW(), 3);
  EXPECT_EQ(edit->CURSOR()->ROW(), 12);
}

TEST_F(CEditRender, ModesWithoutOutputStillCarryEndStyles) {
  useC(*edit);
  load({"/* a", "b", "c */ d"});
  surface->pieces.clear();
  auto render = edit->RENDER();
  auto& t = *edit->TEXT();
  t.setSTYLE(1, nullptr);
  t.setSTYLE(2, nullptr);
  render->RENDERMODE = ID_CEditRender_PlainText;
  for (int32_t r = 1; r <= 3; ++r) render->ROW(r, true);
  EXPECT_TRUE(surface->pieces.empty());
  auto comment = edit->STYLES()->ITEM(Variant(3), true);
  EXPECT_TRUE(same(t.STYLE(1), comment));
  EXPECT_TRUE(same(t.STYLE(2), comment));
  EXPECT_EQ(render->CHAR()->ROW, 4);
  render->ALL();
  EXPECT_EQ(render->RENDERMODE, ID_CEditRender_Screen);
}

TEST(CEditPicture, StyledRowsOnAPictureBox) {
  auto host = make<frmCEditHost>();
  auto& box = host->picCode();
  box.letAutoRedraw(true);
  box.setBackColor(0x301010);
  auto edit = make<cls_CEdit>();
  edit->setDEVICE(box.self());
  useC(*edit);
  edit->TEXT()->letCONTENT(sampleC(20));
  edit->CURSOR()->SETPOS(4, 4);
  edit->CURSOR()->KeyDown(16, 1);
  edit->CURSOR()->KeyDown(39, 3);
  helptest::writeDevicePng(box, "cedit-c-sample.png");
  // Every format's colour is on the picture (glyph edges are smoothed: near enough counts).
  auto near = [&](int32_t c) {
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 420; ++x) {
        const uint32_t p = helptest::devicePixel(box, x, y);
        const int pr = (p >> 16) & 0xFF, pg = (p >> 8) & 0xFF, pb = p & 0xFF;
        if (std::abs(pr - r) < 40 && std::abs(pg - g) < 40 && std::abs(pb - b) < 40) return true;
      }
    return false;
  };
  for (int32_t c : {kKeywordColour, kCommentColour, kStringColour, kPreprocColour, kOperatorColour, kDefaultColour})
    EXPECT_TRUE(near(c)) << std::hex << c;
  edit.reset();
  host.reset();
  forms::resetFormsForTests();
}

}  // namespace
}  // namespace zrv::stavik
