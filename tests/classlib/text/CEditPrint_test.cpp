// Printing the code editor's text: the page frame, row numbers, wraps and cut pieces, blank and
// indented rows, fonts, margins, the screen coming back after a failing printer, and a 300-row
// file on the PDF printer turned into pictures.
#include <cstdlib>
#include <filesystem>

#include "platform/forms/Printer.h"
#include "tests/classlib/text/CEditFixture.h"
#include "tests/classlib/text/HypertextFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {

// A caller's own surface that offers Print but no PrintOn: the fake surface's other members.
class CEditPrintOnlySurface : public CEditFakeSurface {
  ZRV_OBJECT(CEditPrintOnlySurface)
};
ZRV_CLASS(CEditPrintOnlySurface, "classlib_text_tests", ClassKind::NotCreatable, "") {
  using B = CEditFakeSurface;
  using D = CEditPrintOnlySurface;
  auto field = [&c]<class T>(const char* name, T B::*member) { c.field(name, static_cast<T D::*>(member)); };
  field("CurrentX", &B::CurrentX);
  field("CurrentY", &B::CurrentY);
  field("ScaleWidth", &B::ScaleWidth);
  field("ScaleHeight", &B::ScaleHeight);
  field("ForeColor", &B::ForeColor);
  field("FillColor", &B::FillColor);
  field("BackColor", &B::BackColor);
  field("FontName", &B::FontName);
  field("FontSize", &B::FontSize);
  field("FontBold", &B::FontBold);
  field("FontItalic", &B::FontItalic);
  field("FontUnderline", &B::FontUnderline);
  field("FontStrikethru", &B::FontStrikethru);
  field("FontTransparent", &B::FontTransparent);
  field("DrawMode", &B::DrawMode);
  field("ScaleMode", &B::ScaleMode);
  field("ColorMode", &B::ColorMode);
  field("Page", &B::Page);
  c.method("TextWidth", &B::TextWidth, {"pText"});
  c.method("TextHeight", &B::TextHeight, {"pText"});
  c.method("Line", &B::Line, {"pX1", "pY1", "pX2", "pY2", opt("pColor"), opt("pBox", std::string())});
  c.method("Print", &B::Print, {"pItems"});
  c.method("Cls", &B::Cls);
  c.method("Refresh", &B::Refresh);
  c.method("NewPage", &B::NewPage);
}

namespace {

using cedit_test::joinRows;

// A page 200 x 150 with characters 8 wide and lines 10 high: with the default margins and foot
// block, rows stand at 10, 20, ... 100, ten to a page.
class CEditPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = make<CEditFakeSurface>();
    printer = make<CEditFakeSurface>();
    printer->ScaleWidth = 200;
    printer->ScaleHeight = 150;
    edit = make<cls_CEdit>();
    edit->setDEVICE(screen);
  }
  void load(const std::vector<std::string>& rows) { edit->TEXT()->letCONTENT(joinRows(rows)); }
  // The printed pieces as "page:x,y:text".
  std::vector<std::string> printed(bool withPlace = true) {
    std::vector<std::string> out;
    for (const auto& p : printer->pieces) {
      if (p.text.empty()) continue;
      out.push_back(withPlace ? std::to_string(p.page) + ":" + std::to_string(static_cast<int>(p.x)) + "," +
                                    std::to_string(static_cast<int>(p.y)) + ":" + p.text
                              : p.text);
    }
    return out;
  }
  static bool has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }

  Ref<CEditFakeSurface> screen;
  Ref<CEditFakeSurface> printer;
  Ref<cls_CEdit> edit;
};

TEST_F(CEditPrint, DefaultsPrintPagesWithTheirFootAndBringTheScreenBack) {
  std::vector<std::string> rows;
  for (int i = 1; i <= 25; ++i) rows.push_back("r" + std::to_string(i));
  load(rows);
  auto render = edit->RENDER();
  edit->CURSOR()->SETPOS(1, 2);
  render->letSCROLLX(16);  // the caret at the end of "r1" stays in view
  render->PRINTOUT(printer);
  const auto out = printed();
  EXPECT_EQ(printer->ScaleMode, 6);
  EXPECT_EQ(printer->ColorMode, 2);
  EXPECT_EQ(printer->Page, 3);
  for (const char* s : {"1:10,10:r1", "1:10,100:r10", "2:10,10:r11", "3:10,10:r21", "3:10,50:r25", "1:134,130:Seite 1",
                        "2:134,130:Seite 2", "3:134,130:Seite 3"})
    EXPECT_TRUE(has(out, s)) << s;
  // The foot rule runs from margin to margin on the second foot line.
  bool rule = false;
  for (const auto& s : printer->strokes) rule = rule || (s.x1 == 10 && s.x2 == 190 && s.y1 == 120 && s.color == 0);
  EXPECT_TRUE(rule);
  // Every row's LINEY was the printer's; the screen is back, scrolled as before, measured anew.
  EXPECT_TRUE(same(edit->DEVICE(), screen));
  EXPECT_EQ(render->RENDERMODE, ID_CEditRender_Screen);
  EXPECT_EQ(render->SCROLLX(), 16);
  EXPECT_EQ(render->LINEHEIGHT, 12);
  EXPECT_EQ(edit->TEXT()->LINEY(1), 0);
  EXPECT_EQ(edit->TEXT()->LINEY(25), 50);
}

TEST_F(CEditPrint, CaptionRowNumbersBlankRowsAndIndentation) {
  load({"a", "  \t ", "\t  b  c  ", "d"});
  edit->RENDER()->PRINTOUT(printer, "Title", "", false, false, true, true, true, true, true);
  const auto out = printed();
  EXPECT_EQ(printer->ColorMode, 1);
  // The caption, an empty line, the rule along the top of the third line; text below it.
  EXPECT_TRUE(has(out, "1:10,10:Title"));
  bool rule = false;
  for (const auto& s : printer->strokes) rule = rule || (s.y1 == 30 && s.x1 == 10 && s.x2 == 190);
  EXPECT_TRUE(rule);
  EXPECT_TRUE(has(out, "1:10,40:00001 | "));
  EXPECT_TRUE(has(out, "1:74,40:a"));
  // The blank row 2 takes no line; the numbers keep counting the text's rows.
  EXPECT_TRUE(has(out, "1:10,50:00003 | "));
  EXPECT_TRUE(has(out, "1:74,50:b"));
  EXPECT_TRUE(has(out, "1:10,60:00004 | "));
  EXPECT_FALSE(has(printed(false), "Seite 1"));
  // Row numbers are in the plain font.
  for (const auto& p : printer->pieces)
    if (p.text == "00003 | ") EXPECT_EQ(p.font, "Lucida Console");
}

TEST_F(CEditPrint, WrappedOrCutPieces) {
  const std::string word(20, 'w');  // 160 wide, with 180 between the margins
  load({"abc " + word + " " + word});
  edit->RENDER()->PRINTOUT(printer, "", "", false);
  EXPECT_EQ(printed(), (std::vector<std::string>{"1:10,10:abc", "1:34,10: ", "1:42,10:|>>|", "1:10,20:" + word,
                                                  "1:170,20: ", "1:178,20:|>>|", "1:10,30:" + word, "1:170,30: "}));
  printer->pieces.clear();
  edit->RENDER()->PRINTOUT(printer, "", "", false, true, true, false, false);
  EXPECT_EQ(printed(), (std::vector<std::string>{"1:10,10:abc", "1:34,10: ", "1:42,10: ", "1:50,10: "}));
}

// On a surface with Print alone every piece is printed with Print and then put where PrintOn would
// have left it, so the page looks the same.
TEST_F(CEditPrint, ASurfaceWithoutPrintOnPrintsThePiecesInTheirPlaces) {
  const std::string word(20, 'w');
  load({"abc " + word + " " + word, "r2"});
  edit->RENDER()->PRINTOUT(printer);
  const std::vector<std::string> withPrintOn = printed();
  auto plain = make<CEditPrintOnlySurface>();
  plain->ScaleWidth = 200;
  plain->ScaleHeight = 150;
  printer = plain;
  edit->RENDER()->PRINTOUT(plain);
  EXPECT_EQ(printed(), withPrintOn);
  EXPECT_GT(withPrintOn.size(), 4u);  // row numbers and the row's pieces side by side
}

TEST_F(CEditPrint, FontsStyledOrPlainAndMarginsInWholeMillimetres) {
  cedit_lang::useC(*edit);
  load({"int x;"});
  auto render = edit->RENDER();
  render->PRINTOUT(printer, "", "", false, true, true, false, true, false, false, 10, 10, 8, 2);
  for (const auto& p : printer->pieces) {
    EXPECT_EQ(p.font, "Lucida Console") << p.text;  // the default format's Fixedsys too
    EXPECT_EQ(p.size, 16) << p.text;
  }
  EXPECT_EQ(printer->pieces[0].color, cedit_lang::kKeywordColour);
  EXPECT_TRUE(printer->pieces[0].bold);
  printer->pieces.clear();
  render->PRINTOUT(printer, "", "", false, true, false, false, true, false, false, 10, 10, 7, 2, 10.5);
  for (const auto& p : printer->pieces) {
    EXPECT_EQ(p.font, "Lucida Console") << p.text;
    EXPECT_EQ(p.size, 7) << p.text;
    EXPECT_EQ(p.color, 0) << p.text;
    EXPECT_FALSE(p.bold) << p.text;
  }
  EXPECT_EQ(printer->pieces[0].x, 10);
  printer->pieces.clear();
  render->PRINTOUT(printer, "", "", false, true, true, false, true, false, false, 10, 10, 8, 1, 11.5, 10, 12.5);
  EXPECT_EQ(printer->pieces[0].x, 12);
  EXPECT_EQ(printer->pieces[0].y, 12);
}

TEST_F(CEditPrint, SixDigitRowNumbersKeepTheirLastFive) {
  auto& t = *edit->TEXT();
  t.RESIZE(123456);
  t.letTEXT(123456, "z");
  edit->RENDER()->PRINTOUT(printer, "", "", false, true, true, true, true, true);
  EXPECT_EQ(printed(false), (std::vector<std::string>{"23456 | ", "z", " "}));
}

TEST_F(CEditPrint, AFailingPrinterLeavesTheEditorOnTheScreen) {
  cedit_lang::useC(*edit);
  load({"int a;", "int b;", "int c;"});
  auto render = edit->RENDER();
  edit->CURSOR()->SETPOS(2, 1);
  render->ROW(2);
  render->letSCROLLX(8);
  printer->failAfterPrints = 6;
  Ref<CEditFakeSurface> flags = make<CEditFakeSurface>();  // any object serves as the flags
  EXPECT_EQ(cedit_test::errorOf([&] {
              render->PRINTOUT(printer, "", "", true, true, true, false, true, false, false, 10, 10, 8, 1, 10, 10,
                               10, 10, nullptr, Variant(ObjectRef(flags)));
            }),
            482);
  EXPECT_TRUE(same(edit->DEVICE(), screen));
  EXPECT_EQ(render->RENDERMODE, ID_CEditRender_Screen);
  EXPECT_EQ(render->SCROLLX(), 8);
  EXPECT_EQ(render->LINEHEIGHT, 12);
  // Drawing goes to the screen again, with its caret.
  screen->pieces.clear();
  edit->TEXT()->INSERT(edit->CURSOR()->POSITION(), "x");
  EXPECT_FALSE(screen->pieces.empty());
  EXPECT_TRUE(edit->CURSOR()->POSITION()->VISIBLE);
}

// The sample on the PDF printer: 300 rows with row numbers and wraps, the document ended here,
// its pages turned into PNG pictures beside the test program.
TEST(CEditPrintPdf, ThreeHundredRowsToPictures) {
  test::TempFolder temp;
  const std::string pdf = (temp.path() / "cedit.pdf").string();
  ::setenv("ZRV_PRINTER_FILE", pdf.c_str(), 1);
  auto edit = make<cls_CEdit>();
  auto screen = make<CEditFakeSurface>();
  edit->setDEVICE(screen);
  cedit_lang::useC(*edit);
  edit->TEXT()->letCONTENT(cedit_lang::sampleC(300));
  auto& t = *edit->TEXT();
  ASSERT_GE(t.count(), 300);
  for (int32_t r = 7; r <= t.count(); r += 23)
    t.letTEXT(r, t.TEXT(r) + " /* a long remark that will not fit on the line beside the code, so it wraps */");
  t.letTEXT(12, "   \t  ");
  auto printer = make<forms::Printer>();
  edit->RENDER()->PRINTOUT(printer, "cedit sample.c", "printed by the test", true, true, true, true);
  const int pages = printer->Page();
  EXPECT_GE(pages, 4);
  printer->EndDoc();
  ::unsetenv("ZRV_PRINTER_FILE");
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const std::string prefix = helptest::pictureFolder() + "cedit-print";
  const std::string command = "pdftoppm -r 60 -png '" + pdf + "' '" + prefix + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  int made = 0;
  for (const auto& e : std::filesystem::directory_iterator(helptest::pictureFolder()))
    if (e.path().filename().string().rfind("cedit-print", 0) == 0) ++made;
  EXPECT_GE(made, pages);
  std::printf("pictures: %s-*.png (%d pages)\n", prefix.c_str(), pages);
}

}  // namespace
}  // namespace zrv::stavik
