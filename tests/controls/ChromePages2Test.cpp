// The title bar's and the window menu's pages in a page host: the title bar page reads the first
// bar and writes every selected one (lists by number, the factor in either decimal form, icon and
// background files); the window menu page lists the icon table, offers the form's captions, adds,
// overlays and deletes, and ignores selection changes while an icon edit holds its lock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/chrome/ctl_TitleBar.h"
#include "controls/chrome/ctl_WindowMenu.h"
#include "controls/chrome/pag_TitleBar.h"
#include "controls/chrome/pag_WindowMenu.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/draw/Image.h"
#include "platform/draw/Picture.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/PropertyPage.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/ChromeFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::kavrin::test {
namespace {

// Drives both property pages the way a host does: a form is built from a description, its controls
// go to showPropertyPages, and the tests type into the page's boxes, apply, and read the controls
// back. Before each test a small bitmap is written to a temporary folder, so picture files can be
// chosen by a real path. The window menu tests add a form with its own menu and replace the page's
// icon chooser by a lambda that notes each question and returns a prepared answer. Steps within a
// test build on the state left by earlier ones, so their order matters.
class ChromePages2 : public ChromeTest {
 protected:
  void SetUp() override {
    ChromeTest::SetUp();
    draw::Image image;
    image.width = 16;
    image.height = 16;
    // One value for each of the 16 x 16 pixels; a new width or height needs a new count here.
    image.pixels.assign(256, 0xFF2040A0u);
    bmp = path::toWindows((tmp.path() / "bild.bmp").string());
    draw::Picture::fromBitmap(std::move(image)).saveFile(bmp);
  }
  // Reads "Text" by name through dispatch, so the same call serves lists and text boxes. A list
  // answers with its whole line, such as "2: XP-Stil".
  static std::string value(PannelPageBase& page, const char* input) {
    return dispatch::get(page.input(input).self(), "Text").toString();
  }
  // Sets the text without touching the page itself: the page has to notice the change, which is
  // why tests check Changed() straight afterwards.
  static void type(PannelPageBase& page, const char* input, const std::string& text) {
    dispatch::let(page.input(input).self(), "Text", Variant(text));
  }
  // Gives one "caption=icon" string per row, counting from 1. An empty or missing icon becomes an
  // empty string, so the caption "a" without an icon reads "a=".
  static std::vector<std::string> listed(pag_WindowMenu& page) {
    std::vector<std::string> out;
    auto items = page.icons().ListItemsObject();
    for (int32_t i = 1; i <= items->Count(); ++i) {
      auto item = items->Item(Variant(i));
      const Variant icon = item->Icon();
      out.push_back(item->Text() + "=" + (icon.isEmpty() || icon.isMissing() ? std::string() : icon.toString()));
    }
    return out;
  }
  // The offer counts from 0, unlike the rows of the icon list.
  static std::vector<std::string> offered(pag_WindowMenu& page) {
    std::vector<std::string> out;
    for (int16_t i = 0; i < page.offered().ListCount(); ++i) out.push_back(page.offered().List(i));
    return out;
  }
  zrv::test::TempFolder tmp;
  std::string bmp;
};

// tbB is opened with an empty bag, so the values it shows after an apply must have come from tbA
// by way of the page.
TEST_F(ChromePages2, TheTitleBarPageReadsTheFirstAndWritesEveryBar) {
  auto f = open({{"ZRV_Kavrin.ctl_TitleBar", "tbA",
                  {{"BorderStyle", 2}, {"BorderSize", 3}, {"TextAlign", 9}, {"PictureFactor", 0.5},
                   {"Text", "&Kopf"}, {"DropButton", true}, {"PictureBack", "Ico\\b.ico"}},
                  {}},
                 {"ZRV_Kavrin.ctl_TitleBar", "tbB", {}, {}}},
                false, true, false);
  auto& a = f->control<ctl_TitleBar>("tbA");
  auto& b = f->control<ctl_TitleBar>("tbB");
  auto host = forms::showPropertyPages({a.self(), b.self()});
  auto& page = dynamic_cast<pag_TitleBar&>(host->page(0));
  EXPECT_EQ(page.Caption(), "Aussehen");
  EXPECT_EQ(value(page, "lst_BorderStyle"), "2: XP-Stil");
  EXPECT_EQ(value(page, "lst_BorderSize"), "3: Gro\xDF");
  EXPECT_EQ(value(page, "lst_TextAlign"), "9: Y Unten - X Mitte");
  EXPECT_EQ(value(page, "txt_Text"), "&Kopf");
  // Compared as a number, so the check does not depend on the decimal sign the box shows.
  EXPECT_EQ(pageNumber(value(page, "txt_PictureFactor")), 0.5);
  EXPECT_FALSE(page.Changed());

  for (const char* typed : {"0,25", "0.25"}) {
    type(page, "txt_PictureFactor", typed);
    EXPECT_TRUE(page.Changed());
    page.PropertyPage_ApplyChanges();
    EXPECT_DOUBLE_EQ(b.PictureFactor(), 0.25) << typed;
  }
  // Only the factor was typed, yet tbB now has tbA's other values too: an apply writes the
  // unchanged boxes as well.
  EXPECT_EQ(b.BORDERSTYLE(), 2);
  EXPECT_EQ(b.BorderSize(), 3);
  EXPECT_EQ(b.TEXTALIGN(), 9);
  EXPECT_EQ(b.TEXT(), "&Kopf");
  EXPECT_TRUE(b.DropButton());

  // An icon file empties the path box, so the bars keep the picture.
  page.useIconFile(bmp);
  EXPECT_EQ(value(page, "txt_PictureIcon"), "");
  page.PropertyPage_ApplyChanges();
  EXPECT_TRUE(b.PICTUREICONPIC());
  EXPECT_EQ(b.PICTUREICON(), "");
  // A background file leaves its box: the path there, set after the picture, wins.
  page.useBackFile(bmp);
  EXPECT_EQ(value(page, "txt_PictureBack"), "Ico\\b.ico");
  page.PropertyPage_ApplyChanges();
  EXPECT_EQ(b.PictureBack(), "Ico\\b.ico");
  EXPECT_FALSE(b.PictureBackPic());
  // The chosen file is still remembered from the earlier apply. With no path to follow it, the
  // picture set from it now stays.
  type(page, "txt_PictureBack", "");
  page.PropertyPage_ApplyChanges();
  EXPECT_TRUE(b.PictureBackPic()) << "with an empty box the picture stays";
  page.PropertyPage_SelectionChanged();
  EXPECT_EQ(page.iconFile(), "");
  EXPECT_EQ(page.backFile(), "");
}

// Keeps form and host as references because wm and page are plain pointers to a control and a page
// that belong to them. Each test calls openMenuForm first; until then all four are null.
class WindowMenuPage : public ChromePages2 {
 protected:
  void openMenuForm() {
    // The literal is split after \xD6 because the letters "ff" are hex digits and would otherwise
    // be read as part of the escape. The menu holds a separator and one caption twice, with and
    // without "&", to exercise the cleaning.
    const std::string design =
        "ZRVFORM 1\nBegin Form frmMenuPage\n  Width = 6000\n  Height = 4000\n"
        "  Begin Menu mnuFile\n    Caption = \"&Datei\"\n"
        "    Begin Menu mnuOpen\n      Caption = \"&\xD6" "ffnen...\"\n    End\n"
        "    Begin Menu mnuSep\n      Caption = \"-\"\n    End\n"
        "    Begin Menu mnuSave\n      Caption = \"&Speichern\"\n    End\n"
        "    Begin Menu mnuSaveToo\n      Caption = \"Speichern\"\n    End\n"
        "  End\n"
        "  Begin ZRV_Kavrin.ctl_WindowMenu wmnMain\n    Width = 420\n    Height = 420\n  End\nEnd\n";
    form = make<forms::Form>(forms::readFormDescription(design));
    form->show();
    wm = &form->control<ctl_WindowMenu>("wmnMain");
    // The table is filled before the page opens, since the page lists what it finds at that
    // moment.
    wm->ICONSET("Datei", "Ico\\16\\Computer\\Signs\\Ok.ico");
    wm->ICONSET("Leer", "");
    host = forms::showPropertyPages({wm->self()});
    page = &dynamic_cast<pag_WindowMenu&>(host->page(0));
    page->chooseIcon = [this](const std::string& start, const std::string& title) {
      asked.push_back(title + ":" + start);
      return answer;
    };
  }
  Ref<forms::Form> form;
  ctl_WindowMenu* wm = nullptr;
  Ref<forms::PropertyPageHost> host;
  pag_WindowMenu* page = nullptr;
  std::vector<std::string> asked;
  // What the chooser returns next; an empty string means the user cancelled.
  std::string answer;
};

TEST_F(WindowMenuPage, ListsTheTableAndOffersTheFormsCaptions) {
  openMenuForm();
  EXPECT_EQ(page->Caption(), "Men\xFCsymbole");
  EXPECT_EQ(listed(*page), (std::vector<std::string>{"Datei=ICO\\16\\COMPUTER\\SIGNS\\OK.ICO"}))
      << "an entry without an icon is not listed";
  // "&Datei" is in the table already, "&\xD6ffnen..." loses its "&" and dots, "-" is dropped, and
  // "&Speichern" and "Speichern" become one entry.
  EXPECT_EQ(offered(*page), (std::vector<std::string>{"\xD6" "ffnen", "Speichern"}))
      << "sorted, cleaned, once each, no separator, nothing the table has";
  EXPECT_FALSE(page->Changed());

  // All offered captions join without icons; nothing changed yet.
  page->addAll();
  EXPECT_TRUE(offered(*page).empty());
  EXPECT_FALSE(page->Changed());
  forms::TestDriver d;
  // Parts are trimmed, empty ones skipped and repeats dropped whatever their case, so this input
  // adds just "a" and "b". With Datei and the two offered captions that makes five rows.
  d.answerInputBox("a,,b,A , b");
  page->addOwn();
  EXPECT_EQ(listed(*page).size(), 5u);
  EXPECT_EQ(listed(*page)[3], "a=");
  EXPECT_EQ(listed(*page)[4], "b=");
  // Applying drops the captions still without an icon.
  page->PropertyPage_ApplyChanges();
  // The table began with Datei and Leer. One entry is left, so applying also removes the iconless
  // Leer that the page never listed.
  EXPECT_EQ(wm->ICONS()->count(), 1);
  EXPECT_EQ(wm->iconFor("&Datei"), "ICO\\16\\COMPUTER\\SIGNS\\OK.ICO");
}

TEST_F(WindowMenuPage, OverlaysReplaceTheirPartAfterTheFirstHash) {
  openMenuForm();
  // The overlay goes to the selected row, so a row is selected first.
  page->icons().setSelectedItem(page->icons().ListItemsObject()->Item(Variant(1)));
  answer = "Ico\\16\\Overlay\\Ok.ico";
  page->overlay();
  EXPECT_EQ(asked.back(), "Overlay \xE4ndern:Ico\\16\\Overlay\\Ok.ico") << "the standard overlay to start with";
  EXPECT_EQ(listed(*page)[0], "Datei=ICO\\16\\COMPUTER\\SIGNS\\OK.ICO#ICO\\16\\OVERLAY\\OK.ICO");
  EXPECT_EQ(wm->iconFor("Datei"), "ICO\\16\\COMPUTER\\SIGNS\\OK.ICO#ICO\\16\\OVERLAY\\OK.ICO") << "written at once";
  EXPECT_TRUE(page->editLock());
  // Ends the edit lock by hand instead of waiting for the timer.
  page->releaseTick();
  answer = "Ico\\16\\Overlay\\Neu.ico";
  page->overlay();
  EXPECT_EQ(asked.back(), "Overlay \xE4ndern:ICO\\16\\OVERLAY\\OK.ICO");
  EXPECT_EQ(listed(*page)[0], "Datei=ICO\\16\\COMPUTER\\SIGNS\\OK.ICO#ICO\\16\\OVERLAY\\NEU.ICO");
}

TEST_F(WindowMenuPage, TheEditLockHoldsOffSelectionChangesFor100Ms) {
  openMenuForm();
  page->icons().setSelectedItem(page->icons().ListItemsObject()->Item(Variant(1)));
  answer = "Ico\\16\\Computer\\Signs\\Help.ico";
  page->editIcon();
  EXPECT_EQ(asked.back(), "Symbol \xE4ndern:ICO\\16\\COMPUTER\\SIGNS\\OK.ICO");
  EXPECT_TRUE(page->editLock());
  EXPECT_TRUE(page->releaseRunning());
  page->addAll();  // an unsaved addition the list would lose on a rebuild
  const auto before = listed(*page);
  page->PropertyPage_SelectionChanged();
  EXPECT_EQ(listed(*page), before) << "inside the lock: ignored";
  page->releaseTick();
  EXPECT_FALSE(page->editLock());
  EXPECT_FALSE(page->releaseRunning());
  // With the lock gone the list is rebuilt from the control. The captions from addAll are lost,
  // while the Help icon survives because the edit had been written at once.
  page->PropertyPage_SelectionChanged();
  EXPECT_EQ(listed(*page), (std::vector<std::string>{"Datei=ICO\\16\\COMPUTER\\SIGNS\\HELP.ICO"}));

  // A cancelled chooser clears the lock at once; delete offers the caption again.
  answer.clear();
  page->icons().setSelectedItem(page->icons().ListItemsObject()->Item(Variant(1)));
  page->editIcon();
  EXPECT_FALSE(page->editLock());
  page->deleteItem();
  EXPECT_TRUE(listed(*page).empty());
  EXPECT_EQ(offered(*page).front(), "Datei");
  EXPECT_TRUE(page->Changed());
}

TEST_F(WindowMenuPage, AChosenCaptionGetsItsIcon) {
  openMenuForm();
  forms::TestDriver d;
  // The answer is prepared before the call, because the message box comes up inside
  // menuItemChosen.
  d.answerMsgBox(forms::vbOK);
  ASSERT_EQ(page->offered().ListIndex(), -1);
  page->menuItemChosen();
  EXPECT_TRUE(d.finished()) << "the guard message";
  // Index 1 is the second of the two offered captions, "Speichern".
  page->offered().setListIndex(1);
  answer = "Ico\\16\\Computer\\Signs\\Abort.ico";
  page->menuItemChosen();
  EXPECT_EQ(asked.back(), "Symbol f\xFCr Men\xFC" "eintrag:");
  EXPECT_EQ(listed(*page).back(), "Speichern=ICO\\16\\COMPUTER\\SIGNS\\ABORT.ICO");
  EXPECT_EQ(offered(*page), (std::vector<std::string>{"\xD6" "ffnen"}));
  // The last icon is kept as the chooser gave it, while the row shows the path in capitals.
  EXPECT_EQ(page->lastIcon(), answer);
  EXPECT_TRUE(page->Changed());
}

}  // namespace
}  // namespace zrv::kavrin::test
