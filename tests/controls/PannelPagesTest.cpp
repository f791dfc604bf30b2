// The panel's two pages in a page host: reading the first selected panel, applying to all, the
// factor in either decimal form, the pressed switch, a position the list lacks, and two pages of
// the same inputs in one host.
#include <gtest/gtest.h>

#include <cstdint>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "controls/foundation/ctl_Pannel.h"
#include "controls/foundation/pag_Pannel.h"
#include "platform/Dispatch.h"
#include "platform/NativeLibrary.h"
#include "platform/PathMap.h"
#include "platform/forms/PropertyPage.h"
#include "platform/forms/TestDriver.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/system/cls_APIFile.h"
#include "platform/EventLoop.h"
#include "platform/forms/CommonDialog.h"
#include "controls/foundation/pag_Info.h"
#include "tests/support/ResourcePickerUser.h"
#include "tests/support/TempFolder.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::kavrin::test {
namespace {

// Shows the panel's property pages in a real page host and checks what they read from and write to
// panels on a form. SetUp places pnlA with settings of its own and pnlB with little more than a
// border style; open() selects both, pnlA first, so the pages show pnlA while an apply writes to
// both. The tests edit inputs through dispatch, apply through the host or by calling a page's
// PropertyPage_ApplyChanges, and read the panels back. Starting values must be set before open(),
// or PropertyPage_SelectionChanged called afterwards, and looks and text stay null until open()
// has run.
class PannelPages : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    form = make<forms::Form>(design({
        Placed{"ZRV_Kavrin.ctl_Pannel", "pnlA",
               bag({{"BorderStyle", 40}, {"PicturePos", 3}, {"PictureFactor", 0.5}, {"Text", "&Eins"},
                    {"TextAlign", 7}, {"Script", "DIALOG.OK();"}})},
        Placed{"ZRV_Kavrin.ctl_Pannel", "pnlB", bag({{"BorderStyle", 10}}), 2000, 120},
    }));
    form->show();
  }
  ctl_Pannel& pnl(const char* name) { return form->control<ctl_Pannel>(name); }
  // The order of the selection decides whose values are shown, so pnlA must come first. The
  // reference casts throw if page 0 or 1 is of another class, so a changed page order stops the
  // test here instead of leaving a wrong pointer behind.
  void open() {
    host = forms::showPropertyPages({pnl("pnlA").self(), pnl("pnlB").self()});
    looks = &dynamic_cast<pag_Pannel&>(host->page(0));
    text = &dynamic_cast<pag_Pannel2&>(host->page(1));
  }
  // The result is text whatever the member's type, so numbers are compared as strings: a ListIndex
  // of 3 is expected as "3".
  static std::string value(PannelPageBase& page, const char* input, const char* member = "Text") {
    return dispatch::get(page.input(input).self(), member).toString();
  }
  // Assigning through the control's own property reaches the page like an edit: setting
  // opt_Pressed to 1 this way is enough to make Changed() true.
  static void let(PannelPageBase& page, const char* input, const char* member, const Variant& v) {
    dispatch::let(page.input(input).self(), member, v);
  }

  Ref<forms::Form> form;
  Ref<forms::PropertyPageHost> host;
  // Both pointers are borrowed from the host, so they may be used only while host still holds its
  // pages.
  pag_Pannel* looks = nullptr;
  pag_Pannel2* text = nullptr;
};

TEST_F(PannelPages, TheFirstPanelIsShownAndEveryPanelWritten) {
  open();
  EXPECT_EQ(looks->Caption(), "Aussehen");
  EXPECT_EQ(text->Caption(), "Text && Spezial");
  EXPECT_EQ(value(*looks, "lst_BorderStyle"), "40: Rahmen");
  // The expected text comes from the same Variant conversion, so the check does not depend on how
  // the decimal sign is written.
  EXPECT_EQ(value(*looks, "txt_PictureFactor"), Variant(0.5).toString());
  EXPECT_EQ(value(*looks, "lst_PicturePos"), "3: Unten");
  EXPECT_EQ(value(*text, "txt_Text"), "&Eins");
  EXPECT_EQ(value(*text, "lst_TextAlign"), "7: Y Oben - X Block");
  // Filling the inputs from the panel must not count as an edit, or a page would be marked as soon
  // as it opens.
  EXPECT_FALSE(looks->Changed());
  // The library's pages are larger than the host's standard: the host grows to them.
  EXPECT_NEAR(looks->Width(), 6630, 15);
  EXPECT_NEAR(text->Height(), 4770, 15);
  // The limit works out at 5205, so the button has to lie below the full height of the tallest
  // page, with the same slack of 15 as the sizes above.
  EXPECT_GT(host->findControl("cmdOK")->Top(), 450 + 4770 - 15);

  let(*looks, "opt_Pressed", "Value", Variant(int16_t{1}));
  EXPECT_TRUE(looks->Changed()) << "an edit marks the page";
  // The index counts from 0, so 8 picks the ninth entry, and both panels must then hold border
  // style 80.
  dispatch::let(looks->input("lst_BorderStyle").self(), "ListIndex", Variant(int32_t{8}));
  let(*text, "txt_Script", "Text", Variant("DIALOG.END();"));
  // Marked by hand so that the script check below does not rest on whether the let alone marks
  // this page.
  text->setChanged(true);
  host->apply();
  // pnlB was given neither a caption nor an alignment, yet it must end with "&Eins" and 7: an
  // apply writes the page's unedited inputs too, not just the changed ones.
  for (const char* name : {"pnlA", "pnlB"}) {
    EXPECT_TRUE(pnl(name).BorderPressed()) << name << ": pressed at once";
    EXPECT_EQ(pnl(name).BORDERSTYLE(), 80) << name;
    EXPECT_EQ(pnl(name).SCRIPT(), "DIALOG.END();") << name;
    EXPECT_EQ(pnl(name).TEXT(), "&Eins") << name;
    EXPECT_EQ(pnl(name).TEXTALIGN(), 7) << name;
  }
}

// The two panels hold different positions on purpose. An apply while the list has no selection has
// to leave each panel its own value, and equal values could not show that.
TEST_F(PannelPages, AStoredPositionTheListLacksSurvivesAnApply) {
  pnl("pnlA").letPicturePos(3);
  pnl("pnlB").letPicturePos(1);
  open();
  ASSERT_EQ(value(*looks, "lst_PicturePos", "ListIndex"), "3") << "\"3: Unten\" is the page's own entry";
  // The panel changes behind the open page, so the page has to be told to read the selection
  // again.
  pnl("pnlA").letPicturePos(2);
  looks->PropertyPage_SelectionChanged();
  EXPECT_EQ(value(*looks, "lst_PicturePos"), "2: Oben");
  // 7 has no entry, so the index must go to -1 and the apply must skip the property: pnlA keeps 7
  // and pnlB keeps 1. Were the entry selected before left standing, the apply would write 2 to
  // both.
  pnl("pnlA").letPicturePos(7);
  looks->PropertyPage_SelectionChanged();
  EXPECT_EQ(value(*looks, "lst_PicturePos", "ListIndex"), "-1") << "no entry: no selection, not the last one";
  looks->PropertyPage_ApplyChanges();
  EXPECT_EQ(pnl("pnlA").PicturePos(), 7);
  EXPECT_EQ(pnl("pnlB").PicturePos(), 1);
  // Position 2 does have an entry, so this time the missing selection comes from the input itself.
  // The result must be the same, with 2 and 1 kept.
  pnl("pnlA").letPicturePos(2);
  looks->PropertyPage_SelectionChanged();
  dispatch::let(looks->input("lst_PicturePos").self(), "ListIndex", Variant(int32_t{-1}));
  looks->PropertyPage_ApplyChanges();
  EXPECT_EQ(pnl("pnlA").PicturePos(), 2) << "nothing selected: kept";
  EXPECT_EQ(pnl("pnlB").PicturePos(), 1);
}

TEST_F(PannelPages, FactorsInEitherDecimalForm) {
  // Comma and point both count as the decimal sign, text after the number is ignored ("1,25x"
  // gives 1.25), and text without a number gives 0.
  for (const auto& [typed, factor] : {std::pair<const char*, double>{"0,5", 0.5}, {"0.5", 0.5}, {"2", 2},
                                      {"1,25x", 1.25}, {"viel", 0}}) {
    EXPECT_EQ(pageNumber(typed), factor) << typed;
  }
  open();
  // Sent through the page as well, to show that the apply uses the same conversion; 0.3 is looked
  // up on pnlB, which was never given a factor.
  let(*looks, "txt_PictureFactor", "Text", Variant("0,3"));
  looks->PropertyPage_ApplyChanges();
  EXPECT_EQ(pnl("pnlB").PictureFactor(), 0.3);
  // "x" converts to 0 and is written as 0. The page does not replace it by a usable factor.
  let(*looks, "txt_PictureFactor", "Text", Variant("x"));
  looks->PropertyPage_ApplyChanges();
  EXPECT_EQ(pnl("pnlA").PictureFactor(), 0) << "stored as given";
}

TEST_F(PannelPages, TwoPagesWithTheSameInputsShareAHost) {
  auto h = make<forms::PropertyPageHost>();
  // The page class is named twice here instead of being taken from the panel, which puts two sets
  // of equally named inputs into one host.
  h->open({pnl("pnlA").self()}, {"ZRV_Kavrin.pag_Pannel", "ZRV_Kavrin.pag_Pannel"});
  ASSERT_EQ(h->pageCount(), 2);
  auto& first = dynamic_cast<pag_Pannel&>(h->page(0));
  auto& second = dynamic_cast<pag_Pannel&>(h->page(1));
  // Comparing addresses shows that each page finds its own control under the shared name, not the
  // first one in the host.
  EXPECT_NE(&first.input("lst_BorderStyle"), &second.input("lst_BorderStyle"));
  EXPECT_EQ(value(second, "lst_BorderStyle"), "40: Rahmen");
}

TEST_F(PannelPages, EveryPageStandsInItsFrameBelowTheHeader) {
  open();
  auto& info = dynamic_cast<pag_Info&>(host->page(3));
  for (forms::PropertyPage* page : {static_cast<forms::PropertyPage*>(looks), static_cast<forms::PropertyPage*>(text),
                                    &host->page(2), static_cast<forms::PropertyPage*>(&info)}) {
    // The page's address in decimal digits ends the name, which keeps the frames of the four pages
    // apart although findControl searches the one host.
    const std::string suffix = "_" + std::to_string(reinterpret_cast<uintptr_t>(page));
    forms::Control* back = host->findControl("frm_Back" + suffix);
    forms::Control* header = host->findControl("pic_Header" + suffix);
    ASSERT_NE(back, nullptr) << page->Caption();
    ASSERT_NE(header, nullptr) << page->Caption();
    // The nesting goes page, frame, header. Each level is checked by itself, because the right
    // position in the wrong container would still look right in numbers.
    EXPECT_EQ(back->containerControl(), page);
    EXPECT_EQ(header->containerControl(), back);
    EXPECT_EQ(std::vector<float>({back->Left(), back->Top(), back->Width(), back->Height()}),
              std::vector<float>({60, 0, 6495, 4695}));
    EXPECT_EQ(std::vector<float>({header->Left(), header->Top(), header->Width(), header->Height()}),
              std::vector<float>({30, 120, 6435, 1155}));
  }
  EXPECT_EQ(looks->input("lst_BorderStyle").containerControl(), host->findControl(
      "frm_Back_" + std::to_string(reinterpret_cast<uintptr_t>(looks)))) << "the inputs stand in the frame";
  // rfind with position 0 tests the beginning only, so the name is recognised by its prefix
  // without building the address suffix again.
  EXPECT_EQ(info.link()->containerControl()->Name().rfind("frm_Back", 0), 0u);
}

TEST_F(PannelPages, AnIconFileAndALibraryPathReplaceEachOther) {
  zrv::test::TempFolder folder;
  writeTinyBitmap(folder.file("icon.bmp"));
  const std::string file = path::toWindows(folder.file("icon.bmp"));
  // The panel starts with a path so that choosing a file has something to replace.
  pnl("pnlA").letPICTUREICON("Ico\\32\\Computer\\Signs\\Ok.ico");
  open();
  ASSERT_EQ(value(*looks, "txt_PictureIcon"), "Ico\\32\\Computer\\Signs\\Ok.ico");
  forms::TestDriver d;
  // The handler has to be registered before iconFileClicked, because that call does not come back
  // until the dialog is closed, and the handler is what closes it.
  d.whenModal(forms::kCommonDialogFormName, [&](forms::Form&) {
    dispatch::let(forms::TestDriver::get("CommonDialogForm.txtFileName").self(), "Text", Variant(file));
    forms::TestDriver::click("CommonDialogForm.cmdOK");
  });
  looks->iconFileClicked();
  // If the dialog was never answered, the checks below would say nothing useful, so the test stops
  // here with the driver's own messages.
  ASSERT_TRUE(d.finished()) << d.failures();
  ASSERT_FALSE(looks->iconFile().empty());
  EXPECT_EQ(value(*looks, "txt_PictureIcon"), "") << "a file chosen empties the path, so the picture survives";
  EXPECT_TRUE(looks->Changed());
  // The apply hands over the picture and then the path. An empty path leaves a picture alone,
  // whereas the old path in the field would drop it again at once.
  looks->PropertyPage_ApplyChanges();
  for (const char* name : {"pnlA", "pnlB"}) {
    EXPECT_TRUE(pnl(name).PICTUREICONPIC()) << name;
    EXPECT_EQ(pnl(name).PICTUREICON(), "") << name;
  }
  // A path typed after the file wins: the picture is given first, the path after it clears it.
  let(*looks, "txt_PictureIcon", "Text", Variant("Ico\\20\\Computer\\Signs\\OK.ico"));
  looks->PropertyPage_ApplyChanges();
  EXPECT_FALSE(pnl("pnlA").PICTUREICONPIC());
  EXPECT_EQ(pnl("pnlB").PICTUREICON(), "Ico\\20\\Computer\\Signs\\OK.ico");
  // A new selection forgets the file.
  looks->PropertyPage_SelectionChanged();
  EXPECT_EQ(looks->iconFile(), "");
}

TEST_F(PannelPages, EditingTheIconPropertyPicksFromTheLibraryAndApplies) {
  NativeLibrary::open("ZRV_Gorvan");  // the dialog library's factory, as on an installed system
  open();
  // The choice is applied at once: both panels hold the new icon without any call to
  // PropertyPage_ApplyChanges.
  EXPECT_EQ(zrv::test::pickResource("Ico\\20\\Computer\\Signs\\Help.ico",
                                     [&] { looks->PropertyPage_EditProperty("PictureIcon"); }),
            1);
  EXPECT_EQ(value(*looks, "txt_PictureIcon"), "Ico\\20\\Computer\\Signs\\Help.ico");
  EXPECT_EQ(pnl("pnlA").PICTUREICON(), "Ico\\20\\Computer\\Signs\\Help.ico");
  EXPECT_EQ(pnl("pnlB").PICTUREICON(), "Ico\\20\\Computer\\Signs\\Help.ico");
  // Closed without a choice: the field and the panels keep the icon.
  zrv::test::pickResource("", [&] { looks->PropertyPage_EditProperty("PICTUREICON"); });
  EXPECT_EQ(pnl("pnlA").PICTUREICON(), "Ico\\20\\Computer\\Signs\\Help.ico");
  looks->PropertyPage_EditProperty("TEXT");  // not the page's: nothing
}

// Each panel starts with a different switch on, and both switches are then reversed on the page.
// RamSensitive was on in pnlA and AllRefresh off there, so a panel that the apply passed over
// would show up.
TEST_F(PannelPages, TheSpecialSwitchesAreReadAndAppliedToEveryPanel) {
  dispatch::let(pnl("pnlA").self(), "RamSensitive", Variant(true));
  dispatch::let(pnl("pnlB").self(), "AllRefresh", Variant(true));
  open();
  EXPECT_EQ(value(*text, "opt_RamSensitive", "Value"), "1") << "the first panel is shown";
  EXPECT_EQ(value(*text, "opt_AllRefresh", "Value"), "0");
  EXPECT_FALSE(text->Changed());
  let(*text, "opt_RamSensitive", "Value", Variant(int16_t{0}));
  let(*text, "opt_AllRefresh", "Value", Variant(int16_t{1}));
  EXPECT_TRUE(text->Changed());
  host->apply();
  for (const char* name : {"pnlA", "pnlB"}) {
    EXPECT_FALSE(dispatch::get(pnl(name).self(), "RamSensitive").toBool()) << name;
    EXPECT_TRUE(dispatch::get(pnl(name).self(), "AllRefresh").toBool()) << name;
  }
}

TEST_F(PannelPages, TheInfoLinkOpensItsTargetWithTheDesktop) {
  zrv::test::TempFolder tmp;
  const std::filesystem::path record = tmp.path() / "opened.txt";
  const std::filesystem::path opener = tmp.path() / "opener.sh";
  // The script records the number of its arguments and the first one. The target holds "?" and
  // "&", so a leading "1|" followed by the whole address shows that nothing split it on the way.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << record.string() << "'\n";
  // The execute permission is needed for the script to be started as a program.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  // Target and opener are static and outlive this test, so the target is kept here and put back at
  // the end.
  const std::string before = pag_Info::linkTarget();
  pag_Info::setLinkTarget("https://example.invalid/kavrin?a=1&b=2");
  stavik::cls_APIFile::setOpener(opener.string());
  open();
  auto& info = dynamic_cast<pag_Info&>(host->page(3));
  host->selectPage(3);
  pump();
  ASSERT_TRUE(info.link()->Visible());
  EXPECT_EQ(dispatch::get(info.link()->self(), "Caption").toString(), "https://example.invalid/kavrin?a=1&b=2");
  forms::TestDriver::click(host->Name() + "." + info.link()->Name());
  std::string lines;
  // The opener runs as a process of its own, so its file is polled for up to 20 seconds. Waiting
  // for the final line break avoids reading a half-written line.
  EventLoop::current().waitUntilTrue(
      [&] {
        std::ifstream in(record);
        std::stringstream s;
        s << in.rdbuf();
        lines = s.str();
        return !lines.empty() && lines.back() == '\n';
      },
      EventLoop::Clock::now() + std::chrono::seconds(20));
  stavik::cls_APIFile::setOpener(std::string());
  EXPECT_EQ(lines, "1|https://example.invalid/kavrin?a=1&b=2\n") << "one argument, never through a shell";

  // Without a target the link is hidden and a click opens nothing.
  pag_Info::setLinkTarget("");
  auto h = make<forms::PropertyPageHost>();
  // A second host is opened after the target was emptied, because the page in the first one was
  // built with the old target.
  h->open({pnl("pnlA").self()}, {"ZRV_Kavrin.pag_Info"});
  auto& bare = dynamic_cast<pag_Info&>(h->page(0));
  EXPECT_FALSE(bare.link()->Visible());
  // Called directly, since a hidden link offers the test driver nothing to click.
  EXPECT_NO_THROW(bare.openLink());
  pag_Info::setLinkTarget(before);
}

}  // namespace
}  // namespace zrv::kavrin::test
