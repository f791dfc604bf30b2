// The help engine on its device: both passes of the renderer, the line layout with its golden
// widths in the fixed test font (Arial resolves to Liberation Sans through the font table), the
// generated pages, pictures, links with their pointer and events, and the device's height.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <thread>


#include "classlib/core/frm_ResourceGlobal.h"
#include "classlib/resources/ResourceCache.h"
#include "classlib/resources/cls_Archive.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/draw/PictureObject.h"
#include "tests/classlib/text/HypertextFixture.h"

namespace zrv::stavik {

ZRV_CLASS(frmHelpHost, "classlib_text_tests", ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

namespace {

using helptest::devicePixel;
using helptest::HypertextTest;
using helptest::writeDevicePng;
using HypertextRender = HypertextTest;

constexpr uint32_t kWhite = 0xFFFFFF;

// The columns of a row band [y0, y1) that hold a pixel other than white: first and last, -1 when none.
std::pair<int, int> inkColumns(forms::PictureBox& box, int y0, int y1) {
  int first = -1, last = -1;
  const int w = static_cast<int>(box.ScaleWidth());
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < w; ++x)
      if (devicePixel(box, x, y) != kWhite) {
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
      }
  return {first, last};
}

// Width of a text in the renderer's default font (Arial 8), rounded as the layout rounds.
int32_t defaultWidth(forms::PictureBox& box, const std::string& text) {
  box.setScaleMode(3);
  box.setFontName("Arial");
  box.setFontSize(8);
  box.setFontBold(false);
  return static_cast<int32_t>(std::nearbyint(box.drawSurface().textWidth(text)));
}

TEST_F(HypertextRender, APageWithEveryCommandPicturesAndLinks) {
  auto h = engineOnDevice("");
  h->CLEAR();  // the resource sources: the special pages and the two style definitions
  h->INCLUDE(
      helptest::pageOf("all", "Every_command",
                       "{CENTER}{SIZE 14}{B+}Every command{B-}{SIZE 8}{CR}{LEFT}"
      "{I+}italic{I-} {U+}underlined{U-} {S+}struck{S-} {B+}bold{B-} {SIZE+}larger{SIZE-} {SZ 9.5}fractional{SZ 8}{CR}"
      "{FONT Fixedsys}Fixedsys {FONT Arial}Arial {FNT {Lucida Console}}Lucida{FONT Arial}{CR}"
      "{C0}c0 {C1}c1 {C2}c2 {C3}c3 {C4}c4 {C5}c5 {C6}c6 {C7}c7 {C8}c8 {C9}c9 {C10}c10 {C11}c11 {C12}c12 "
      "{C13}c13 {C14}c14 {C15}c15{C BLACK}{CR}{COLOR RED}red {COLOUR 32768}green {C black}{CR}"
      "{RIGHT}right aligned{CR}{ALIGN center}centred{CR}{Align middle}{ALIGNMENT Block}"
      "{IMAGE {Ico\\32\\Computer\\Signs\\Help.ico} -1 -1}Help with a picture of the text height, then a long "
      "paragraph that wraps over several lines so that block alignment spreads its words to the right "
      "edge on every line but the last.{CR}"
      "{PICTURE {Ico\\32\\Computer\\Signs\\Critical.ico} 0 0}natural size {IMAGE {Ico\\Nope.ico} 20 10}missing{CR}"
      "{_dezived_link}{LINK {Go home} {NAV.GOTO {all}} {The start}}{_dezived_text} and "
      "{BUTTON {a button} {RUN IT} {Runs it}}{CR}{foo bar}{}{TIME} o'clock on {DATE} for {USER}}last line",
                       "{BC LIGHTGREY}{FONT {Lucida Console}}"));
  log.take();
  h->letPAGE("all");
  const std::vector<std::string> events = log.take();
  const std::vector<std::string> expected = {
      "JUMP all",
      "ERROR Invalid alignment | Align",  // the measuring pass
      "ERROR Image not found | Ico\\Nope.ico",
      "ERROR Invalid alignment | Align",  // the drawing pass
      "ERROR Image not found | Ico\\Nope.ico",
      "ERROR Invalid command | foo bar",
      "ERROR Invalid command | ",
      "DONE",
  };
  EXPECT_EQ(events, expected);
  EXPECT_EQ(h->TITLE(), "Every_command");
  // The device is exactly as high as the content.
  EXPECT_EQ(box().ScaleHeight(), h->totalHeight());
  EXPECT_EQ(box().BackColor(), 0xC0C0C0);  // the hidden header's background
  ASSERT_EQ(h->links().size(), 3u);
  const typ_HypertextLink& home = h->links()[1];
  EXPECT_EQ(home.COMMAND, "NAV.GOTO {all}");
  EXPECT_EQ(home.DESCRIPTION, "The start");
  EXPECT_EQ(home.COLOR, 0x800000);  // "_dezived_link" makes links blue
  EXPECT_EQ(home.LEFT, 0);
  EXPECT_EQ(home.WIDTH, defaultWidth(box(), "Go\xA0home") + 1);
  EXPECT_EQ(h->links()[2].COMMAND, "RUN IT");
  // The missing picture left a 20-pixel gap and drew nothing there; the text height picture sits
  // at the top of its line.
  writeDevicePng(box(), "hypertext-every-command.png");

  h->INCLUDE(
      "PAGE t1 First Topics\\Getting\xA0started\\First x y; PAGE t2 Second Topics\\Getting\xA0started\\Second x y;"
      "PAGE t3 Third Topics\\Advanced\\Third x y; PAGE t4 Fourth Reference\\Fourth x y");
  h->letPAGE("_INDEX");
  EXPECT_EQ(h->links().size(), 6u);  // one per ordinary page
  writeDevicePng(box(), "hypertext-index.png");
  h->letPAGE("_HISTORY");
  writeDevicePng(box(), "hypertext-history.png");
  h->letPAGE("no such page");
  EXPECT_EQ(h->TITLE(), "Seite\xA0nicht\xA0gefunden");  // titles keep their blanks as hard spaces
  writeDevicePng(box(), "hypertext-notfound.png");
  h->letPAGE("_HELP");
  EXPECT_EQ(h->links().size(), 5u);
  writeDevicePng(box(), "hypertext-help.png");
}

TEST_F(HypertextRender, LinesHaveGoldenWidthsHeightsAndWordCounts) {
  auto h = engineOnDevice(
      helptest::pageOf("p", "P",
                       "{LEFT}one two{CR}{CR}three  four five six seven eight nine ten eleven twelve thirteen "
                       "fourteen fifteen sixteen{CR}{SIZE 20}big"));
  h->letPAGE("p");
  // Line 1 "one two", line 2 empty (one blank high), lines 3-4 the wrapped paragraph, line 5 "big".
  const std::vector<int32_t> widths(h->measuredWidths().begin() + 1, h->measuredWidths().end() - 1);
  const std::vector<int32_t> heights(h->lineHeights().begin() + 1, h->lineHeights().end() - 1);
  EXPECT_EQ(widths, (std::vector<int32_t>{38, 0, 298, 110, 36}));
  EXPECT_EQ(heights, (std::vector<int32_t>{12, 12, 12, 12, 31}));
  EXPECT_EQ(h->totalHeight(), 79);
  EXPECT_EQ(widths[0], defaultWidth(box(), "one ") + defaultWidth(box(), "two"));
}

TEST_F(HypertextRender, WrappingBlockAlignmentAndPlacement) {
  auto h = engineOnDevice("");
  const int32_t a = defaultWidth(box(), "aaaa ");
  const int32_t b = defaultWidth(box(), "bbbb");
  struct Case {
    const char* body;
    int width;             // of the device
    size_t lines;          // measured lines
  };
  const std::vector<Case> cases = {
      {"{LEFT}aaaa bbbb", a + b, 2},      // fitting exactly counts as not fitting
      {"{LEFT}aaaa bbbb", a + b + 1, 1},
      {"{LEFT}aaaa bbbb", b + 1, 2},      // "aaaa " sticks out alone; "bbbb" fits a new line
      {"{LEFT}aaaa bbbb", std::min(a, b) - 1, 1},  // no word fits any line: each stays where it is
      {"{LEFT}bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", 30, 1},
      {"{LEFT}aaaa  bbbb", 400, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body + std::string(" on ") + std::to_string(c.width));
    auto e = engine(helptest::pageOf("p", "P", c.body));
    box().setWidth(static_cast<float>(c.width));
    e->setDEVICE(box().self());
    e->letPAGE("p");
    EXPECT_EQ(e->measuredWidths().size() - 2, c.lines);
  }
  // Two blanks in a row: the second is a word of its own, one blank wide.
  {
    auto e = engine(helptest::pageOf("p", "P", "{LEFT}aaaa  bbbb"));
    box().setWidth(400);
    e->setDEVICE(box().self());
    e->letPAGE("p");
    EXPECT_EQ(e->measuredWidths()[1], a + defaultWidth(box(), " ") + b);
  }

  // Block: every wrapped line reaches the right edge (less its last blank), the last does not.
  auto e = engine(
      helptest::pageOf("p", "P",
                       "{BLOCK}Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                       "incididunt ut labore et dolore magna aliqua."));
  box().setWidth(200);
  e->setDEVICE(box().self());
  e->letPAGE("p");
  const auto& heights = e->lineHeights();
  ASSERT_GE(heights.size(), 5u);
  int y = 0;
  const size_t lines = heights.size() - 2;
  for (size_t line = 1; line <= lines; ++line) {
    const auto [first, last] = inkColumns(box(), y, y + heights[line]);
    SCOPED_TRACE(line);
    EXPECT_EQ(first, 0);
    if (line < lines)
      EXPECT_GE(last, 200 - 1 - defaultWidth(box(), " ") - 2);
    else
      EXPECT_LT(last, 200 - 30);
    y += heights[line];
  }
  writeDevicePng(box(), "hypertext-block.png");

  // Right and centre alignment use the measured width, trailing blank included.
  for (const char* align : {"RIGHT", "CENTER"}) {
    SCOPED_TRACE(align);
    auto r = engine(helptest::pageOf("p", "P", std::string("{") + align + "}word"));
    box().setWidth(200);
    r->setDEVICE(box().self());
    r->letPAGE("p");
    const int32_t w = defaultWidth(box(), "word");
    const auto [first, last] = inkColumns(box(), 0, static_cast<int>(box().ScaleHeight()));
    const int expectFirst = std::string(align) == "RIGHT" ? 200 - w - 1 : (200 - w) / 2;
    EXPECT_NEAR(first, expectFirst, 1);
    EXPECT_LT(last, std::string(align) == "RIGHT" ? 200 : 200 - (200 - w) / 2 + 1);
  }
}

TEST_F(HypertextRender, PicturesHeightsAndTheDevicesLimits) {
  // A 16 x 16 picture in front of a word makes its line 16 high and the word 16 wider.
  auto h = engineOnDevice(
      helptest::pageOf("p", "P", "{LEFT}{SIZE 6}{IMAGE {Ico\\32\\Computer\\Signs\\Help.ico} 16 16}word"));
  h->letPAGE("p");
  EXPECT_EQ(h->lineHeights()[1], 16);
  box().setFontSize(6);
  const int32_t plain = static_cast<int32_t>(std::nearbyint(box().drawSurface().textWidth("word")));
  EXPECT_NEAR(h->measuredWidths()[1], plain + 16, 1);
  EXPECT_EQ(inkColumns(box(), 0, 16).first, 0);  // the picture, at the top left

  // A missing picture is measured with the given size and draws nothing, whatever pic_Clip held.
  auto m = engine(helptest::pageOf("p", "P", "{LEFT}{IMAGE {Ico\\Nope.ico} 20 12}x"));
  m->setDEVICE(box().self());
  m->letPAGE("p");
  EXPECT_EQ(m->measuredWidths()[1], defaultWidth(box(), "x") + 20);
  EXPECT_EQ(inkColumns(box(), 0, 12).first, 20);

  // A "µ" typed in the page prints like any character.
  auto t = engine(helptest::pageOf("p", "P", "{LEFT}\xB5"));
  t->setDEVICE(box().self());
  t->letPAGE("p");
  EXPECT_EQ(t->measuredWidths()[1], defaultWidth(box(), "\xB5"));
  EXPECT_NE(inkColumns(box(), 0, 10).first, -1);

  // A page with nothing visible keeps the device one blank line high.
  auto hidden = engine("PAGE p P {HIDE+}nothing");
  hidden->setDEVICE(box().self());
  hidden->letPAGE("p");
  EXPECT_EQ(hidden->totalHeight(), 0);
  EXPECT_GT(box().ScaleHeight(), 0);
  hidden->letPAGE("p");  // and renders again without dividing by nothing
  EXPECT_GT(box().ScaleHeight(), 0);

  // Sizes the device refuses end the rendering with its error, and DONE is not raised.
  for (const char* body : {"{SIZE 0}x", "{SIZE 3000}x"}) {
    SCOPED_TRACE(body);
    auto s = engine(helptest::pageOf("p", "P", body));
    s->setDEVICE(box().self());
    log.take();
    EXPECT_EQ(errorNumber([&] { s->letPAGE("p"); }), 380);
    EXPECT_EQ(log.take(), std::vector<std::string>{"JUMP p"});
  }
}

TEST_F(HypertextRender, LinksFollowThePointerWithUnderlinesHandsAndEvents) {
  auto h = engineOnDevice(
      helptest::pageOf("p", "P", "{LEFT}{LINK {first link} {CMD 1} {One}}{LINK {second} {CMD 2} {Two}} text{CR}{LINK {empty} {} {}}") +
      helptest::pageOf("q", "Q", "{LEFT}{LINK {elsewhere} {CMD Q} {On q}}"));
  h->letPAGE("p");
  ASSERT_EQ(h->links().size(), 4u);
  const typ_HypertextLink one = h->links()[1];
  const typ_HypertextLink two = h->links()[2];
  EXPECT_EQ(one.LEFT + one.WIDTH - 1, two.LEFT);  // adjacent: a link is one pixel wider than its text
  const draw::Surface* s = box().drawSurface().imagePixels();
  ASSERT_NE(s, nullptr);
  std::vector<uint32_t> before(s->row(0), s->row(0) + s->width() * static_cast<int>(box().ScaleHeight()));
  auto snapshot = [&] {
    const draw::Surface* now = box().drawSurface().imagePixels();
    return std::vector<uint32_t>(now->row(0), now->row(0) + now->width() * static_cast<int>(box().ScaleHeight()));
  };
  log.take();
  auto move = [&](double x, double y) { box().MouseMove.raise(0, 0, static_cast<float>(x), static_cast<float>(y)); };
  auto click = [&] {
    box().MouseDown.raise(1, 0, 0, 0);
    box().MouseUp.raise(1, 0, 0, 0);
  };
  const int underline = one.TOP + one.HEIGHT - 2;
  move(200, 200);  // the first move after a rendering always reports
  EXPECT_EQ(log.take(), std::vector<std::string>{"DESCRIPTION "});
  move(201, 200);
  EXPECT_TRUE(log.take().empty());
  move(one.LEFT + 1, one.TOP + 1);
  EXPECT_EQ(log.take(), std::vector<std::string>{"DESCRIPTION One"});
  EXPECT_EQ(box().MousePointer(), 99);
  EXPECT_TRUE(std::dynamic_pointer_cast<draw::StdPicture>(box().MouseIcon()));
  EXPECT_NE(devicePixel(box(), one.LEFT + 2, underline), devicePixel(box(), one.LEFT + 2, underline) ^ 0xFFFFFFu);
  EXPECT_NE(snapshot(), before);
  move(one.LEFT + 3, one.TOP + 2);  // within the same link
  EXPECT_TRUE(log.take().empty());
  move(two.LEFT + 1, two.TOP + 1);  // straight onto the adjacent one
  EXPECT_EQ(log.take(), std::vector<std::string>{"DESCRIPTION Two"});
  box().MouseDown.raise(1, 0, 0, 0);
  EXPECT_EQ(box().MousePointer(), 99);
  move(300, 300);  // released off the link: nothing
  box().MouseUp.raise(1, 0, 0, 0);
  EXPECT_EQ(log.take(), std::vector<std::string>{"DESCRIPTION "});
  EXPECT_EQ(box().MousePointer(), 0);
  EXPECT_EQ(snapshot(), before);  // every underline inverted back
  const typ_HypertextLink empty = h->links()[3];
  move(empty.LEFT + 1, empty.TOP + 1);
  click();
  EXPECT_EQ(log.take(), (std::vector<std::string>{"DESCRIPTION ", "EXECUTE "}));

  // A handler that shows another page from inside MouseUp.
  ScopedConnection nav(h->ExecuteEvent.connect([&](const std::string& c) {
    if (c == "CMD 1") h->letPAGE("q");
  }));
  move(one.LEFT + 1, one.TOP + 1);
  click();
  EXPECT_EQ(log.take(), (std::vector<std::string>{"DESCRIPTION One", "EXECUTE CMD 1", "JUMP q", "DONE"}));
  EXPECT_EQ(h->ID(), "q");
  move(one.LEFT + 1, one.TOP + 1);  // the new page's link at the same place
  EXPECT_EQ(log.take(), std::vector<std::string>{"DESCRIPTION On q"});
}

TEST_F(HypertextRender, MissingHandPicturesLeaveTheDefaultPointerAndTheEventsStill) {
  // A core resource folder whose only package holds no pointers, on a thread of its own (each
  // thread keeps its own package cache).
  test::TempFolder core;
  test::TempFolder scratch;
  {
    reg::HKey k = 0;
    ASSERT_EQ(reg::createKey(reg::LocalMachine, "Software\\Talvor\\Core", k), reg::Success);
    reg::setString(k, "Path", path::toWindows(core.path().string()) + "\\");
    reg::setString(k, "Version", "3.1");
    reg::closeKey(k);
    auto a = make<cls_Archive>();
    a->OPENURL(path::toWindows(core.file("Core.zrv-arc")));
    const std::string item = scratch.file("note.txt");
    std::ofstream(item) << "no pointers here";
    a->ADDDIRECT(path::toWindows(item), "Txt\\note.txt");
    a->CLOSEURL();
  }
  std::thread t([&] {
    auto h = make<cls_Hypertext>();
    h->INCLUDE(helptest::pageOf("p", "P", "{LEFT}{LINK {a link} {GO} {Desc}}"));
    auto f = make<frmHelpHost>();
    h->setDEVICE(f->picHelp().self());
    std::vector<std::string> seen;
    ScopedConnection d(h->DESCRIPTION.connect([&](const std::string& s) { seen.push_back("D " + s); }));
    ScopedConnection x(h->ExecuteEvent.connect([&](const std::string& s) { seen.push_back("X " + s); }));
    h->letPAGE("p");
    const typ_HypertextLink l = h->links()[1];
    f->picHelp().MouseMove.raise(0, 0, static_cast<float>(l.LEFT + 1), static_cast<float>(l.TOP + 1));
    EXPECT_EQ(f->picHelp().MousePointer(), 0);
    f->picHelp().MouseDown.raise(1, 0, 0, 0);
    EXPECT_EQ(f->picHelp().MousePointer(), 0);
    f->picHelp().MouseUp.raise(1, 0, 0, 0);
    EXPECT_EQ(f->picHelp().MousePointer(), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"D Desc", "X GO"}));
    f.reset();
    forms::resetFormsForTests();
  });
  t.join();
}

}  // namespace
}  // namespace zrv::stavik
