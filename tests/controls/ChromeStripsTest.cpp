// The window chrome's strips on real forms: where the menu footer and the title strip place
// themselves among docked bars, the status bar's docking, heights, memory levels and events,
// deferred drawing through the library's queue, the title strip's links and pointer, and every
// control's design through a form description.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/system/cls_APIFile.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/system/cls_SharedEvents.h"
#include "controls/chrome/ctl_Header.h"
#include "controls/chrome/ctl_MenuFooter.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/chrome/ctl_Title.h"
#include "controls/foundation/ctl_Executor.h"
#include "platform/Dispatch.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/ChromeFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::kavrin::test {
namespace {

// Builds forms from descriptions, calls the controls' paint, position and mouse handlers directly,
// and compares places, pixels, queue counts and events with fixed numbers. Places are in twips, 15
// to a pixel, unless the form is opened in pixels. Colours are read from a control's persistent
// image, so those tests switch AutoRedraw on before they paint. A test that opens a second form
// named frmTest resets the forms first, and the memory test also stores the new amount and drops
// the cached settings before each form opens.
constexpr const char* kChromeFooter = "ZRV_Kavrin.ctl_MenuFooter";
constexpr const char* kChromeTitle = "ZRV_Kavrin.ctl_Title";
constexpr const char* kChromeStatus = "ZRV_Kavrin.ctl_StatusBar";
constexpr const char* kChromeHeader = "ZRV_Kavrin.ctl_Header";
constexpr const char* kChromeExecutor = "ZRV_Kavrin.ctl_Executor";

// Puts red in the lowest byte, the order at() returns, so the two compare directly: (0, 17, 61)
// gives 0x3D1100. Each part must be within 0 to 255, or it spills into its neighbour.
constexpr uint32_t chromeRgb(int r, int g, int b) { return static_cast<uint32_t>(r | (g << 8) | (b << 16)); }

class Chrome : public ChromeTest {
 protected:
  // One of each strip on a single form, so that they have to find their places among each other.
  // The flag reaches just the footer and the title strip.
  std::vector<Item> everything(bool fixed = true) {
    return {{kChromeFooter, "ftrMenu", {{"FixedHeight", fixed}}, {}},
            {kChromeTitle, "ttlHead", {{"FixedHeight", fixed}}, {}},
            {kChromeStatus, "barStatus", {{"Text", "Bereit"}}, {{"Align", 2.0}}},
            {kChromeHeader, "hdrTop", {}, {}},
            {kChromeExecutor, "exeMain", {}, {}}};
  }
};

TEST_F(Chrome, StripsPlaceThemselvesBelowTheTopBarsAndBesideTheSideBars) {
  auto f = open(everything());
  auto& footer = f->control<ctl_MenuFooter>("ftrMenu");
  auto& title = f->control<ctl_Title>("ttlHead");
  const float sw = f->ScaleWidth();
  // 1200 and 420 are the width of picSide and the height of picTools from the fixture, so the
  // strip starts in the corner between them.
  EXPECT_FLOAT_EQ(footer.Left(), 1200);
  EXPECT_FLOAT_EQ(footer.Top(), 420);
  EXPECT_FLOAT_EQ(footer.Width(), sw - 1200);
  EXPECT_FLOAT_EQ(footer.Height(), 180);
  EXPECT_FLOAT_EQ(title.Left(), 1200);
  EXPECT_FLOAT_EQ(title.Top(), 420);
  EXPECT_FLOAT_EQ(title.Width(), sw - 1200 + 15) << "one pixel wider than the free area";
  EXPECT_FLOAT_EQ(title.Height(), 750);

  // Placed once; later paints find them in place. The bottom status bar counts for neither.
  const int32_t footerMoves = footer.moves();
  const int32_t titleMoves = title.moves();
  EXPECT_EQ(footerMoves, 1);
  footer.UserControl_Paint();
  title.UserControl_Paint();
  // An empty text makes the status bar lower, which changes the room at the bottom of the form.
  // The strips must not react to that.
  f->control<ctl_StatusBar>("barStatus").letTEXT("");
  // Called directly, POSITION still counts no move when the strip is in place already. Without
  // that check each paint could move the strip again.
  footer.POSITION();
  title.POSITION();
  EXPECT_EQ(footer.moves(), footerMoves);
  EXPECT_EQ(title.moves(), titleMoves);
  EXPECT_FLOAT_EQ(footer.Top(), 420);
}

TEST_F(Chrome, FixedHeightsAreInTheFormsScaleAndOffLeavesTheHeight) {
  auto f = open(everything(), true);
  // The same heights as in twips, divided by 15: 180 gives 12 and 750 gives 50.
  EXPECT_FLOAT_EQ(f->control<ctl_MenuFooter>("ftrMenu").Height(), 12);
  EXPECT_FLOAT_EQ(f->control<ctl_Title>("ttlHead").Height(), 50);
  EXPECT_FLOAT_EQ(f->control<ctl_Title>("ttlHead").Width(), f->ScaleWidth() - 80 + 1) << "one pixel in pixels";
  forms::resetFormsForTests();

  auto g = open(everything(false));
  // 600 is the height from the design. With FixedHeight off the strip keeps it, but is still
  // placed below the top bar.
  EXPECT_FLOAT_EQ(g->control<ctl_MenuFooter>("ftrMenu").Height(), 600);
  EXPECT_FLOAT_EQ(g->control<ctl_Title>("ttlHead").Height(), 600);
  EXPECT_FLOAT_EQ(g->control<ctl_MenuFooter>("ftrMenu").Top(), 420);
}

TEST_F(Chrome, TheFooterFadesFromTheMenuColourToTheWindowColour) {
  auto f = open({{kChromeFooter, "ftrMenu", {{"BorderColor", int32_t(0x0000FF)}, {"BackColor", int32_t(0xFF0000)}}, {}}});
  auto& footer = f->control<ctl_MenuFooter>("ftrMenu");
  // at() reads the persistent image, so the paint has to go there; without an image it returns
  // 0xFFFFFFFF and no colour would match.
  footer.letAutoRedraw(true);
  footer.UserControl_Paint();
  EXPECT_EQ(at(footer, 10, 0), 0x0000FFu) << "top row";
  const uint32_t above = at(footer, 10, 10);
  // The back colour is 0xFF0000, so the shift picks out its one full byte. More than 200 of 255
  // means the fade is almost complete in row 10.
  EXPECT_GT((above >> 16) & 0xFF, 200u) << "nearly the back colour above the line";
  // Row 11 is the last of the 12 pixel rows of a fixed-height footer. The mask drops the top byte
  // of the system colour, as at() does.
  EXPECT_EQ(at(footer, 10, 11), static_cast<uint32_t>(mdl_GlobalExtern::hGraphics()->COLOR()->SYSTEM(22)) & 0xFFFFFF);

  // A new footer takes the scheme's colours as RGB values and a fixed height.
  auto& fresh = dynamic_cast<ctl_MenuFooter&>(f->addControl(kChromeFooter, "ftrNew"));
  EXPECT_TRUE(fresh.FixedHeight());
  EXPECT_EQ(fresh.BorderColor(), mdl_GlobalExtern::hGraphics()->COLOR()->SYSTEM(4));
  EXPECT_EQ(fresh.BackColorValue(), mdl_GlobalExtern::hGraphics()->COLOR()->SYSTEM(5));
}

TEST_F(Chrome, TheStatusBarDocksAtTheBottomAndSizesItselfByItsText) {
  // The design asks for the top (1) on purpose, to show that the bar overrides it.
  auto f = open({{kChromeStatus, "barStatus", {{"Text", ""}, {"RamSensitive", true}}, {{"Align", 1.0}}}});
  auto& bar = f->control<ctl_StatusBar>("barStatus");
  EXPECT_EQ(bar.Align(), 2) << "the first pass docks it at the bottom";
  // 125 / 15 is 8.33, so 8 whole pixels remain, which is 120 twips. The 375 twips with a text are
  // exactly 25 pixels and need no rounding.
  EXPECT_FLOAT_EQ(bar.Height(), 120) << "125 twips, whole pixels";
  bar.letTEXT("Kopiere...");
  EXPECT_FLOAT_EQ(bar.Height(), 375);
  EXPECT_TRUE(bar.changedProperties().empty()) << "its setters report nothing";
  bar.letRamSensitiveQuiet(false);
  EXPECT_TRUE(bar.changedProperties().empty());

  std::vector<std::string> log;
  ScopedConnection c1 = bar.Clicked.connect([&] { log.push_back("Click"); });
  ScopedConnection c2 = bar.DBLCLICK.connect([&] { log.push_back("DBLCLICK"); });
  // The access key raises the same Click event as the mouse, hence two "Click" entries in the log
  // before the double click.
  bar.UserControl_AccessKeyPress('B');
  bar.UserControl_Click();
  bar.UserControl_DblClick();
  EXPECT_EQ(log, (std::vector<std::string>{"Click", "Click", "DBLCLICK"}));
}

// Five cases: 40, 20 and 10 MB give three levels on a sensitive bar, while 10 and 20 MB on a bar
// that is not sensitive still give the full drawing.
TEST_F(Chrome, TheStatusBarDrawsLessWithLessMemoryOnlyWhenRamSensitive) {
  const uint32_t topLine = chromeRgb(0, 17, 61), secondLine = chromeRgb(184, 197, 211), back = chromeRgb(0, 24, 87);
  const struct {
    int32_t ram;
    bool sensitive;
    const char* level;
  } cases[] = {{40, true, "full"}, {20, true, "edge"}, {10, true, "line"}, {10, false, "full"}, {20, false, "full"}};
  for (const auto& c : cases) {
    setLong(stavik::cls_APISystem::kRamKey, c.ram);
    // The settings are cached, so without this call the next form could still draw for the amount
    // of the round before.
    mdl_Tools::forgetCachedSettings();
    auto f = open({{kChromeStatus, "barStatus", {{"Text", "Bereit"}, {"RamSensitive", c.sensitive}}, {}}});
    auto& bar = f->control<ctl_StatusBar>("barStatus");
    bar.letAutoRedraw(true);
    bar.UserControl_Paint();
    const std::string what = std::to_string(c.ram) + " MB " + (c.sensitive ? "sensitive" : "full always");
    if (std::string(c.level) == "full") {
      EXPECT_EQ(at(bar, 30, 0), topLine) << what;
      EXPECT_EQ(at(bar, 30, 1), secondLine) << what;
      // The highest byte is blue. The plain back colour has 87 there, so more than 150 can only be
      // the lighter gradient.
      EXPECT_GT((at(bar, 2, 3) >> 16) & 0xFF, 150u) << what << ": the gradient's light upper band";
    } else {
      EXPECT_EQ(at(bar, 30, 0), 0u) << what << ": the black line";
      // Both reduced levels have the black line in row 0; row 1 tells them apart, as it has the
      // back colour when there is no raised edge.
      if (std::string(c.level) == "edge")
        EXPECT_NE(at(bar, 30, 1), back) << what << ": the raised edge";
      else
        EXPECT_EQ(at(bar, 30, 1), back) << what << ": nothing but the line";
    }
    forms::resetFormsForTests();
  }
}

TEST_F(Chrome, DrawingWaitsForTheWindowOnceAndOnlyForTheRedrawTopics) {
  // Controls made by code have no window until a form sites them: their paints are deferred.
  auto a = make<ctl_StatusBar>();
  auto b = make<ctl_MenuFooter>();
  auto events = mdl_GlobalExtern::hSharedEvents();
  for (int i = 0; i < 20; ++i) a->UserControl_Paint();
  EXPECT_EQ(events->count(), 1) << "one entry however often painted";
  // Setting a colour asks for a redraw too, so the footer joins the queue without being painted by
  // the test.
  b->letBorderColor(7);
  EXPECT_EQ(events->count(), 2) << "one per control";
  tick();
  EXPECT_EQ(events->count(), 0) << "still no window at the tick: nothing is left queued";
  a->UserControl_Paint();
  EXPECT_EQ(events->count(), 1) << "the next paint posts again";
  tick();

  // On a form: only "D" and "DRAWALL", exactly, redraw; the answer is always Empty.
  auto f = open({{kChromeStatus, "barB", {{"Text", "B"}}, {}}}, false, true, false);
  auto& bar = f->control<ctl_StatusBar>("barB");
  // Align serves as the probe: a drawing pass docks the bar and sets it to 2, so a 0 that is still
  // there after the callback shows that nothing was drawn.
  bar.setAlign(0);
  for (const char* topic : {"d", "drawall", "MOUSEOVER", "BLINK", ""}) {
    EXPECT_TRUE(bar.CALLBACK(nullptr, topic, Variant(0), Variant(0), nullptr).isEmpty()) << topic;
    EXPECT_EQ(bar.Align(), 0) << topic;
  }
  EXPECT_TRUE(bar.CALLBACK(nullptr, "D", Variant(0), Variant(0), nullptr).isEmpty());
  EXPECT_EQ(bar.Align(), 2);
  bar.setAlign(0);
  EXPECT_TRUE(bar.CALLBACK(nullptr, "DRAWALL", Variant(0), Variant(0), nullptr).isEmpty());
  EXPECT_EQ(bar.Align(), 2);
}

TEST_F(Chrome, TitleLinksOpenThroughTheDesktopOrReachTheExecutor) {
  zrv::test::TempFolder tmp;
  const std::filesystem::path record = tmp.path() / "opened.txt";
  const std::filesystem::path opener = tmp.path() / "opener.sh";
  {
    std::ofstream o(opener);
    // The script notes the number of arguments and the first one. "1|MAILTO:..." therefore proves
    // that the address arrived whole, as a single argument.
    o << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << record.string() << "'\n";
  }
  // Without the execute right the script could not be started as a program.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  stavik::cls_APIFile::setOpener(opener.string());

  auto f = open({{kChromeTitle, "ttlHead",
                  {{"Title", "<A HREF=\"MAILTO:hilfe@example.org\">Hilfe</A>"},
                   {"Text", "Weiter mit <A HREF=\"DIALOG.OK();\">OK</A> und mehr"}},
                  {}},
                 {kChromeExecutor, "exeMain", {}, {}}},
                false, true, false);
  std::vector<std::string> executed;
  ScopedConnection c =
      f->control<ctl_Executor>("exeMain").EXECUTE.connect([&](std::string& s) { executed.push_back(s); });
  auto& title = f->control<ctl_Title>("ttlHead");
  // The link areas are worked out while painting, so the strip is painted before they are read.
  title.UserControl_Paint();
  // An ASSERT, because the next lines index entries 1 and 2 and must not run on a shorter list.
  ASSERT_EQ(title.links().size(), 3u) << "entry 0 and the two links";
  const auto& mail = title.links()[1];
  const auto& ok = title.links()[2];
  // Aims at the centre of a link, half way between its ends and half a line down, so small
  // differences in font metrics do not make the pointer miss.
  auto middle = [](const LinkArea& l) {
    return std::pair<float, float>((l.StartX + l.EndX) / 2.0f, l.StartY + l.LineHeight / 2.0f);
  };

  // The pointer: the hand only over links.
  title.UserControl_MouseMove(0, 0, middle(ok).first, middle(ok).second);
  // 99 is the custom pointer, which carries the hand, and 0 the default one.
  EXPECT_EQ(title.MousePointer(), 99);
  title.UserControl_MouseMove(0, 0, 1, 1);
  EXPECT_EQ(title.MousePointer(), 0);

  title.UserControl_MouseDown(1, 0, 1, 1);  // beside every link
  EXPECT_TRUE(executed.empty());
  // Button 2 follows a link just as button 1 does below.
  title.UserControl_MouseDown(2, 0, middle(ok).first, middle(ok).second);
  EXPECT_EQ(executed, std::vector<std::string>{"DIALOG.OK();"});
  title.UserControl_MouseDown(1, 0, middle(mail).first, middle(mail).second);
  // The opener is set for the whole process, so it is cleared before other tests can run the
  // script.
  stavik::cls_APIFile::setOpener(std::string());
  EXPECT_EQ(executed.size(), 1u) << "a mail link does not reach the executor";
  std::string lines;
  // The opener runs as a process of its own, so the test polls the record for up to 20 seconds. A
  // file that does not exist yet reads as empty and keeps the wait going.
  EventLoop::current().waitUntilTrue(
      [&] {
        std::ifstream in(record);
        std::stringstream s;
        s << in.rdbuf();
        lines = s.str();
        return !lines.empty();
      },
      EventLoop::Clock::now() + std::chrono::seconds(20));
  EXPECT_EQ(lines, "1|MAILTO:hilfe@example.org\n");
}

TEST_F(Chrome, TheTitleIconAndPictureExcludeEachOther) {
  auto f = open({{kChromeTitle, "ttlHead", {}, {}}}, false, true, false);
  auto& t = f->control<ctl_Title>("ttlHead");
  EXPECT_EQ(t.PICTUREICON(), "Ico\\32\\Computer\\Signs\\OK.ico") << "the key-missing default";
  auto pic = draw::LoadPicture();
  t.setPICTUREICONPIC(pic);
  EXPECT_EQ(t.PICTUREICON(), "");
  EXPECT_EQ(dispatch::get(t.icon(), "PICTUREICONPIC").toObject().get(), pic.get()) << "held by the image control";
  // Only a path with text displaces the picture. An empty one has to leave it alone, or clearing
  // the path would lose a picture set before.
  t.letPICTUREICON("");
  EXPECT_EQ(t.PICTUREICONPIC().get(), pic.get()) << "an empty path keeps the picture";
  t.letPICTUREICON("Ico\\32\\Computer\\Signs\\Help.ico");
  EXPECT_FALSE(t.PICTUREICONPIC());
  EXPECT_EQ(dispatch::get(t.icon(), "PICTUREICON").toString(), "Ico\\32\\Computer\\Signs\\Help.ico");
  EXPECT_EQ(t.icon()->typeName(), "ctl_Image");
  const auto& changed = t.changedProperties();
  EXPECT_NE(std::find(changed.begin(), changed.end(), "PictureIconPic"), changed.end());
  EXPECT_NE(std::find(changed.begin(), changed.end(), "PictureIcon"), changed.end());
}

TEST_F(Chrome, ALongDescriptionTakesTwoLinesOfRoom) {
  // Both strips stand on the same form and differ in their text alone, so a different title
  // position comes from the length of the description.
  auto f = open({{kChromeTitle, "ttlA", {{"Text", "kurz"}}, {}},
                 {kChromeTitle, "ttlB", {{"Text", std::string(400, 'x')}}, {}}},
                false, true, false);
  auto& a = f->control<ctl_Title>("ttlA");
  auto& b = f->control<ctl_Title>("ttlB");
  a.UserControl_Paint();
  b.UserControl_Paint();
  EXPECT_LT(b.titleTop(), a.titleTop()) << "the title block moves up by half a text line";
}

TEST_F(Chrome, DesignsRoundTripAndMissingKeysTakeTheirDefaults) {
  // Stored values through a description and back.
  auto f = open({{kChromeStatus, "barA", {{"Text", "Fertig"}, {"RamSensitive", true}}, {}},
                 {kChromeFooter, "ftrA", {{"BorderColor", 1}, {"BackColor", 2}, {"FixedHeight", false}}, {}},
                 {kChromeTitle, "ttlA", {{"Title", "T"}, {"Text", "X"}, {"BorderColor", 3}, {"BackColor", 4}}, {}},
                 {kChromeStatus, "barMissing", {}, {}},
                 {kChromeHeader, "hdrA",
                  {{"Title", "Kopf"}, {"Text", "Zeile"}, {"BackStyle", 2}, {"Style", 1}, {"ShowTalvor", false},
                   {"ShowQuardine", true}, {"PictureOffX", 7}, {"PictureOffY", -3}, {"PictureFactor", 0.5}},
                  {}},
                 {kChromeHeader, "hdrMissing", {}, {}}},
                false, true, false);
  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmTest";
  // Each control describes itself, and the descriptions are gathered under a new root of the same
  // name.
  for (const char* name : {"barA", "ftrA", "ttlA", "barMissing", "hdrA", "hdrMissing"})
    d.root.children.push_back(f->control<forms::UserControl>(name).describe());
  const std::string saved = forms::writeFormDescription(d);
  // The first form is gone before the second is made, so the values checked below can come only
  // from the saved text.
  forms::resetFormsForTests();
  auto g = make<forms::Form>(saved);
  g->loadForm();
  EXPECT_EQ(g->control<ctl_StatusBar>("barA").TEXT(), "Fertig");
  EXPECT_TRUE(g->control<ctl_StatusBar>("barA").RamSensitive());
  EXPECT_EQ(g->control<ctl_MenuFooter>("ftrA").BorderColor(), 1);
  EXPECT_EQ(g->control<ctl_MenuFooter>("ftrA").BackColorValue(), 2);
  EXPECT_FALSE(g->control<ctl_MenuFooter>("ftrA").FixedHeight());
  EXPECT_EQ(g->control<ctl_Title>("ttlA").Title(), "T");
  EXPECT_EQ(g->control<ctl_Title>("ttlA").TEXT(), "X");
  EXPECT_EQ(g->control<ctl_Title>("ttlA").BorderColor(), 3);
  EXPECT_EQ(g->control<ctl_Title>("ttlA").BackColorValue(), 4);
  auto& hdr = g->control<ctl_Header>("hdrA");
  EXPECT_EQ(hdr.Title(), "Kopf");
  EXPECT_EQ(hdr.TEXT(), "Zeile");
  EXPECT_EQ(hdr.BACKSTYLE(), 2);
  EXPECT_EQ(hdr.Style(), 1);
  EXPECT_FALSE(hdr.ShowTalvor());
  EXPECT_TRUE(hdr.ShowQuardine());
  EXPECT_EQ(hdr.PictureOffX(), 7) << "written as PictureoffX, read as PictureOffX";
  EXPECT_EQ(hdr.PictureOffY(), -3);
  EXPECT_DOUBLE_EQ(hdr.PictureFactor(), 0.5);
  // A header whose bag lacked the logo keys kept the reader's defaults through the description.
  EXPECT_TRUE(g->control<ctl_Header>("hdrMissing").ShowTalvor());
  EXPECT_FALSE(g->control<ctl_Header>("hdrMissing").ShowQuardine());
  // Missing keys: "Noname" and RamSensitive False, where a new bar has "" and True.
  EXPECT_EQ(g->control<ctl_StatusBar>("barMissing").TEXT(), "Noname");
  EXPECT_FALSE(g->control<ctl_StatusBar>("barMissing").RamSensitive());
  auto& fresh = dynamic_cast<ctl_StatusBar&>(g->addControl(kChromeStatus, "barNew"));
  EXPECT_EQ(fresh.TEXT(), "");
  EXPECT_TRUE(fresh.RamSensitive());
  EXPECT_NE(fresh.CTRLID(), "");
  // Asked twice on purpose: the id must stay the same once it has been given.
  EXPECT_EQ(fresh.CTRLID(), fresh.CTRLID());
  EXPECT_EQ(dispatch::get(fresh.self(), "ctrlType").toString(), "ctl_StatusBar");
}

TEST_F(Chrome, TheTitleLaysItsIconOutByTheImageControlsSize) {
  auto f = open({{kChromeTitle, "ttlHead", {{"PictureIcon", "Ico\\32\\Computer\\Signs\\Ok.ico"}}, {}}}, false,
                true, false);
  auto& t = f->control<ctl_Title>("ttlHead");
  t.UserControl_Paint();
  // 32 pixels x 15 twips are 480; the factor 0.5 set below halves that to 240.
  EXPECT_DOUBLE_EQ(t.iconPlace().width, 480) << "a 32-pixel icon, in twips";
  EXPECT_DOUBLE_EQ(t.iconPlace().height, 480);
  // Set on the inner image control and not on the strip, so the strip has to ask for the size
  // again at its next paint.
  dispatch::let(t.icon(), "PictureFactor", Variant(0.5));
  t.UserControl_Paint();
  EXPECT_DOUBLE_EQ(t.iconPlace().width, 240);
  t.letPICTUREICON("Ico\\Fehlt\\Nichts.ico");
  t.UserControl_Paint();
  EXPECT_GE(t.iconPlace().width, 0) << "a missing icon is no error";
}

}  // namespace
}  // namespace zrv::kavrin::test
