// Graphic command lists on a surface that logs what it is asked: page ranges and their NewPage
// calls, styles scaled by the surface height, text and line commands, imports; and a two-page job
// on the printer, written as PDF and turned into pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "classlib/resources/cls_GraphicCommand.h"
#include "platform/Dispatch.h"
#include "platform/forms/Printer.h"
#include "tests/support/Helpers.h"

namespace zrv::stavik {

// Logs prints, lines, new pages and the style values that were set. Its scale height is 50 in
// every mode.
class CommandRecorder : public Object {
  ZRV_OBJECT(CommandRecorder)
 public:
  void Print(ParamArray items) {
    // The position is read when the call arrives and printing does not advance it, so several
    // items in one call would log the same place.
    for (const Variant& v : items) log += "print(" + v.toString() + ")@" + pos() + " ";
  }
  void PrintOn(ParamArray items) {
    for (const Variant& v : items) log += "printon(" + v.toString() + ")@" + pos() + " ";
  }
  void Line(double x1, double y1, double x2, double y2, const Variant& color, const std::string& flags) {
    // The flags go directly behind the word, so a plain line logs as "line(" and a filled box as
    // "lineBF(". Coordinates are rounded to whole numbers to keep the expected texts exact.
    log += "line" + flags + "(" + std::to_string(std::lround(x1)) + "," + std::to_string(std::lround(y1)) + "," +
           std::to_string(std::lround(x2)) + "," + std::to_string(std::lround(y2)) + "," + color.toString() + ") ";
  }
  // The bar marks the page break in the log. The page field stays as it is, so a test can count on
  // its starting value of 4.
  void NewPage() { log += "| "; }
  std::string pos() const { return std::to_string(std::lround(x)) + "," + std::to_string(std::lround(y)); }
  double ScaleHeight() { return 50; }
  // Accepts the assignment and drops it. The height stays 50 whatever a style writes, which fixes
  // the scale factor the style test expects.
  void letScaleHeight(double) {}

  std::string log;
  double x = 0, y = 0, scaleLeft = 0, scaleTop = 0, scaleWidth = 80;
  int32_t scaleMode = 1;
  std::string fontName = "Arial";
  double fontSize = 9;
  bool bold = false, italic = false, underline = false, strike = false, transparent = false;
  // The width of 7 differs from the command's 4 in the style test, which shows whether a style
  // wrote it or left it alone.
  int32_t fillColor = 0, foreColor = 0, drawMode = 13, drawStyle = 0, drawWidth = 7, fillStyle = 1;
  int32_t page = 4;
};
// These names are what late-bound access finds. A renamed or missing entry changes what a command
// believes the surface offers, even though the C++ member is still there.
ZRV_CLASS(CommandRecorder, "classlib_resources_tests", ClassKind::NotCreatable, "") {
  using R = CommandRecorder;
  c.field("CurrentX", &R::x);
  c.field("CurrentY", &R::y);
  c.field("Page", &R::page);
  c.field("ScaleLeft", &R::scaleLeft);
  c.field("ScaleTop", &R::scaleTop);
  c.field("ScaleWidth", &R::scaleWidth);
  c.prop("ScaleHeight", &R::ScaleHeight, &R::letScaleHeight);
  c.field("ScaleMode", &R::scaleMode);
  c.field("FontName", &R::fontName);
  c.field("FontSize", &R::fontSize);
  c.field("FontBold", &R::bold);
  c.field("FontItalic", &R::italic);
  c.field("FontUnderline", &R::underline);
  c.field("FontStrikethru", &R::strike);
  c.field("FontTransparent", &R::transparent);
  c.field("FillColor", &R::fillColor);
  c.field("ForeColor", &R::foreColor);
  c.field("DrawMode", &R::drawMode);
  c.field("DrawStyle", &R::drawStyle);
  c.field("DrawWidth", &R::drawWidth);
  c.field("FillStyle", &R::fillStyle);
  c.method("Print", &R::Print, {"pItems"});
  c.method("PrintOn", &R::PrintOn, {"pItems"});
  // Colour and flags may be left off. Missing flags arrive as an empty string, which logs a plain
  // line.
  c.method("Line", &R::Line, {"pX1", "pY1", "pX2", "pY2", opt("pColor"), opt("pBox", std::string())});
  c.method("NewPage", &R::NewPage);
}

// A caller's own surface that offers Print but no PrintOn, with the members a style needs.
class PrintOnlySurface : public Object {
  ZRV_OBJECT(PrintOnlySurface)
 public:
  void Print(ParamArray items) {
    for (const Variant& v : items) log += "print(" + v.toString() + ")@" + std::to_string(std::lround(x)) + "," +
                                          std::to_string(std::lround(y)) + " ";
  }
  std::string log;
  double x = 0, y = 0, scaleLeft = 0, scaleTop = 0, scaleWidth = 80, scaleHeight = 50;
  int32_t scaleMode = 1;
  std::string fontName = "Arial";
  bool bold = false, italic = false, underline = false, strike = false, transparent = false;
};
// PrintOn is left out on purpose, as is Line: the absence of PrintOn is what sends the text
// through Print in the fallback test.
ZRV_CLASS(PrintOnlySurface, "classlib_resources_tests", ClassKind::NotCreatable, "") {
  using R = PrintOnlySurface;
  c.field("CurrentX", &R::x);
  c.field("CurrentY", &R::y);
  c.field("ScaleLeft", &R::scaleLeft);
  c.field("ScaleTop", &R::scaleTop);
  c.field("ScaleWidth", &R::scaleWidth);
  c.field("ScaleHeight", &R::scaleHeight);
  c.field("ScaleMode", &R::scaleMode);
  c.field("FontName", &R::fontName);
  c.field("FontBold", &R::bold);
  c.field("FontItalic", &R::italic);
  c.field("FontUnderline", &R::underline);
  c.field("FontStrikethru", &R::strike);
  c.field("FontTransparent", &R::transparent);
  c.method("Print", &R::Print, {"pItems"});
}

namespace {

// The page is a double because commands compare it exactly; one test uses page 2.5 to show this.
Ref<cls_GraphicCommand> textCommand(double page, const std::string& text, double x = 0, double y = 0) {
  auto c = make<cls_GraphicCommand>();
  c->COMMAND = ID_GRAPHCMD_TEXT;
  c->POS_PAGE = page;
  c->EXTRA_TEXT = text;
  c->POS_X1 = x;
  c->POS_Y1 = y;
  return c;
}

void importInto(cls_GraphicJob& job, const Ref<cls_GraphicCommand>& command) {
  // COMMAND_IMPORT empties the variable it is given. A local one is handed over so that the
  // caller's own reference survives.
  ObjectRef variable = command;
  job.COMMAND_IMPORT(variable);
  EXPECT_FALSE(variable);  // the job holds the command now
}

// An end of -1 runs to the highest page. Once a page has had content, each later page in the range
// starts with NewPage, even an empty one: 1 to 3 gives two bars because page 2 is blank, and 3 to
// 5 gives two trailing bars. In 2 to 3 the blank page 2 comes before any content, so no bar
// appears. A range that runs backwards renders nothing.
TEST(GraphicJob, PageRangesStartNewPagesAfterTheFirstPageWithContent) {
  const struct {
    int32_t from, to;
    const char* log;
  } cases[] = {
      {1, -1, "printon(p1)@0,0 | | printon(p3)@0,0 "},
      {2, 3, "printon(p3)@0,0 "},
      {1, 1, "printon(p1)@0,0 "},
      {3, 5, "printon(p3)@0,0 | | "},
      {4, 2, ""},
  };
  // One job serves all the cases, which also shows that executing it leaves its commands in place.
  auto job = make<cls_GraphicJob>();
  importInto(*job, textCommand(1, "p1"));
  importInto(*job, textCommand(3, "p3"));
  EXPECT_EQ(job->highestPage(), 3);
  for (const auto& c : cases) {
    // A fresh surface for each case keeps the logs apart.
    auto surface = make<CommandRecorder>();
    ObjectRef device = surface;
    job->JOB_EXECUTE(device, c.from, c.to);
    EXPECT_EQ(surface->log, c.log) << c.from << ".." << c.to;
  }
  // An empty job renders nothing and never starts a page.
  auto empty = make<cls_GraphicJob>();
  auto surface = make<CommandRecorder>();
  ObjectRef device = surface;
  empty->JOB_EXECUTE(device);
  EXPECT_EQ(surface->log, "");
  // Pages are compared exactly; the highest page is the rounded one.
  importInto(*empty, textCommand(2.5, "never"));
  // 2.5 rounds to the even 2, yet none of the whole pages 1 to 3 equals 2.5, so the text is not
  // printed and no page counts as having content.
  EXPECT_EQ(empty->highestPage(), 2);
  empty->JOB_EXECUTE(device, 1, 3);
  EXPECT_EQ(surface->log, "");
  empty->JOB_CLEAR();
  EXPECT_EQ(empty->count(), 0);
  EXPECT_EQ(empty->highestPage(), 0);
}

TEST(GraphicJob, ImportingNothingAppendsAnEntryThatBecomesADefaultCommand) {
  auto job = make<cls_GraphicJob>();
  ObjectRef nothing;
  // 91 is the error for an object variable that is not set. The entry has been appended by the
  // time it is raised, as the count of 1 shows.
  EXPECT_EQ(test::errorOf([&] { job->COMMAND_IMPORT(nothing); }), 91);
  EXPECT_EQ(job->count(), 1);
  auto surface = make<CommandRecorder>();
  // 33 is a marker. A default command has its position at 0, so a change from 33 to 0 proves that
  // its style was applied.
  surface->x = 33;
  ObjectRef device = surface;
  // The default command sits on page 0, outside the range 1 to 2, so the surface is not touched.
  job->JOB_EXECUTE(device, 1, 2);
  EXPECT_EQ(surface->x, 33);
  job->JOB_EXECUTE(device, 0, 0);  // page 0: the default command applies its style
  EXPECT_EQ(surface->x, 0);
  // The default command sets a style but prints and draws nothing.
  EXPECT_EQ(surface->log, "");
}

TEST(GraphicCommand, StyleScalesFontSizeAndLineWidthByTheSurfaceHeight) {
  // The factor is the surface's height of 50 divided by the command's. At 100 it is 0.5, so font
  // size 10 becomes 5 and width 4 becomes 2; at 25 it is 2, giving 20 and 8. At 0 there is no
  // factor: the font size stays 10 and the surface keeps its own width of 7.
  const struct {
    double scaleHeight;
    double fontSize;
    int32_t drawWidth;
  } cases[] = {{100, 5, 2}, {25, 20, 8}, {0, 10, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scaleHeight);
    auto command = make<cls_GraphicCommand>();
    command->SCALE_HEIGHT = c.scaleHeight;
    // A mode other than the surface's 1, so that the last check can tell a restored mode from one
    // that was left changed.
    command->SCALE_MODE = 3;
    command->FONT_SIZE = 10;
    command->DRAW_WIDTH = 4;
    command->FONT_NAME = "Courier New";
    command->FONT_BOLD = true;
    command->COLOR_FORE = 0xFF;
    command->POS_X1 = 12;
    auto surface = make<CommandRecorder>();
    command->SET_STYLE(surface);
    EXPECT_DOUBLE_EQ(surface->fontSize, c.fontSize);
    EXPECT_EQ(surface->drawWidth, c.drawWidth);
    EXPECT_EQ(surface->fontName, "Courier New");
    EXPECT_TRUE(surface->bold);
    EXPECT_EQ(surface->foreColor, 0xFF);
    EXPECT_EQ(surface->x, 12);
    EXPECT_EQ(surface->scaleMode, 1);  // the surface's own mode comes back
  }
}

TEST(GraphicCommand, RendersTextAndLinesAtTheirOwnPositions) {
  // For a line, border alone gives "B" and border with fill gives "BF", while fill without border
  // draws nothing. For text, cr chooses Print over PrintOn. Pixel and circle commands leave the
  // log empty even with all the flags set.
  const struct {
    int32_t kind;
    bool border, fill, cr;
    const char* log;
  } cases[] = {
      {ID_GRAPHCMD_LINE, false, false, false, "line(1,2,30,40,255) "},
      {ID_GRAPHCMD_LINE, true, false, false, "lineB(1,2,30,40,255) "},
      {ID_GRAPHCMD_LINE, true, true, false, "lineBF(1,2,30,40,255) "},
      {ID_GRAPHCMD_LINE, false, true, false, ""},
      {ID_GRAPHCMD_TEXT, false, false, false, "printon(t)@1,2 "},
      {ID_GRAPHCMD_TEXT, false, false, true, "print(t)@1,2 "},
      {ID_GRAPHCMD_PIXEL, true, true, true, ""},
      {ID_GRAPHCMD_CIRCLE, true, true, true, ""},
  };
  for (const auto& c : cases) {
    // The helper's position 1,2 doubles as the first corner when the kind is changed to a line.
    auto command = textCommand(1, "t", 1, 2);
    command->COMMAND = c.kind;
    command->POS_X2 = 30;
    command->POS_Y2 = 40;
    command->COLOR_OBJECT = 255;
    command->EXTRA_BORDER = c.border;
    command->EXTRA_FILL = c.fill;
    command->EXTRA_CR = c.cr;
    auto surface = make<CommandRecorder>();
    command->DO_RENDER(surface);
    // The kind and the three flags are printed on failure, since the cases share one loop.
    EXPECT_EQ(surface->log, c.log) << c.kind << c.border << c.fill << c.cr;
  }
}

TEST(GraphicCommand, TextOnASurfaceWithoutPrintOnGoesThroughPrint) {
  // With cr set, Print is the normal route; without it, Print stands in for the missing PrintOn.
  // Both must log the same text at the same position.
  for (const bool cr : {false, true}) {
    auto command = textCommand(1, "t", 1, 2);
    command->EXTRA_CR = cr;
    auto surface = make<PrintOnlySurface>();
    command->DO_RENDER(surface);
    EXPECT_EQ(surface->log, "print(t)@1,2 ") << cr;
  }
}

TEST(GraphicCommand, GetStyleReadsWhatTheSurfaceOffers) {
  auto surface = make<CommandRecorder>();
  surface->x = 5;
  surface->fontName = "Tahoma";
  surface->foreColor = 0x123456;
  auto command = make<cls_GraphicCommand>();
  command->GET_STYLE(surface);
  EXPECT_EQ(command->POS_X1, 5);
  // The new command had no page yet, so it takes the surface's 4.
  EXPECT_EQ(command->POS_PAGE, 4);
  EXPECT_EQ(command->FONT_NAME, "Tahoma");
  // The object colour is read from ForeColor; the recorder's fill colour is still 0 here.
  EXPECT_EQ(command->COLOR_OBJECT, 0x123456);
  EXPECT_EQ(command->SCALE_HEIGHT, 50);
  EXPECT_EQ(command->DRAW_WIDTH, 7);
  // A command that has a page keeps it; a surface without the members leaves the command alone.
  command->POS_PAGE = 2;
  command->GET_STYLE(surface);
  EXPECT_EQ(command->POS_PAGE, 2);
  auto other = make<cls_GraphicCommand>();
  other->FONT_NAME = "kept";
  // A job object stands in for a surface with none of the style members. Reading from it raises
  // nothing.
  other->GET_STYLE(make<cls_GraphicJob>());
  EXPECT_EQ(other->FONT_NAME, "kept");
}

TEST(GraphicJob, TwoPagesOnThePrinterGiveATwoPagePdf) {
  // The link resolves to the running test program, so the output folder does not depend on the
  // directory the test is started from.
  const std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  const std::string pdf = (dir / "command_job.pdf").string();
  // Set before the printer is asked for and removed after EndDoc, so the file name is in place for
  // the whole job.
  setenv("ZRV_PRINTER_FILE", pdf.c_str(), 1);
  auto printer = forms::Printer::current();
  auto job = make<cls_GraphicJob>();
  const struct {
    double page, x, y;
    const char* text;
  } texts[] = {{1, 1440, 1440, "Page one: recorded at scale height 16838"}, {2, 1440, 1440, "Page two"}};
  // Scale mode 1 counts in twips, 1440 to the inch, so both texts start one inch from the left and
  // one inch from the top.
  for (const auto& t : texts) {
    auto c = textCommand(t.page, t.text, t.x, t.y);
    c->FONT_NAME = "Arial";
    c->FONT_SIZE = 20;
    c->SCALE_HEIGHT = 16838;
    c->SCALE_MODE = 1;
    // Colours are in 0xBBGGRR order, so this is a dark blue.
    c->COLOR_FORE = 0xC00000;
    importInto(*job, c);
  }
  auto box = make<cls_GraphicCommand>();
  box->COMMAND = ID_GRAPHCMD_LINE;
  box->POS_PAGE = 2;
  box->POS_X1 = 1440, box->POS_Y1 = 2880, box->POS_X2 = 8000, box->POS_Y2 = 6000;
  // A filled box needs both flags: fill without border would draw nothing.
  box->EXTRA_BORDER = box->EXTRA_FILL = true;
  box->COLOR_OBJECT = 0x00A0FF;
  box->SCALE_HEIGHT = 16838;
  box->SCALE_MODE = 1;
  box->FONT_NAME = "Arial";
  importInto(*job, box);
  ObjectRef device = printer;
  job->JOB_EXECUTE(device);
  // The NewPage between the two pages has ended page one. Page two is still open until EndDoc.
  EXPECT_EQ(printer->pagesEnded(), 1);
  // The document has to be finished before the file is looked for.
  printer->EndDoc();
  unsetenv("ZRV_PRINTER_FILE");
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const std::string prefix = (dir / "command_job").string();
  // The quotes keep a folder name with spaces in one piece. pdftoppm appends "-1.png", "-2.png"
  // and so on to the prefix.
  const std::string command = "pdftoppm -r 40 -png '" + pdf + "' '" + prefix + "' 2>/dev/null";
  // A nonzero exit skips the remaining checks; the existence of the PDF has been tested by then.
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "pdftoppm is not installed";
  EXPECT_TRUE(std::filesystem::exists(prefix + "-1.png"));
  EXPECT_TRUE(std::filesystem::exists(prefix + "-2.png"));
  // A third picture would mean that the job started a page too many.
  EXPECT_FALSE(std::filesystem::exists(prefix + "-3.png"));
  std::printf("command job pages: %s-1.png, %s-2.png\n", prefix.c_str(), prefix.c_str());
}

}  // namespace
}  // namespace zrv::stavik
