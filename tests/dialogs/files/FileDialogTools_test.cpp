// The file window's tools: the layout as a table (the minimum sizes and one twip less, the gaps at
// two screen densities, the preview quarter, the 60 : 40 search row for both captions, the count
// line under the list), the window's own pass at the minimum and a large size with a preview, the
// icon loader filling the list from the window's timer, the location bar's favourites entry and a
// favourite added in one window listed by the next. Pictures: the list while loading and done,
// the preview frame at both sizes, the tool menu open.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/core/Interfaces.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/menus/cls_Menu.h"
#include "classlib/ui/cls_CmdBarButton.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_Dialog.h"
#include "classlib/ui/cls_DialogFolderFavorite.h"
#include "controls/foundation/ctl_Frame.h"
#include "controls/text/ctl_Label.h"
#include "controls/text/ctl_Steps.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/files/FileDialogLayout.h"
#include "dialogs/files/frm_DialogFile.h"
#include "dialogs/menu/frm_DialogMenu.h"
#include "platform/Clock.h"
#include "platform/PathMap.h"
#include "platform/SystemFolders.h"
#include "platform/forms/ListView.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/dialogs/common/DialogFixture.h"
#include "tests/support/DialogUser.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::gorvan::test {
namespace {

namespace fs = std::filesystem;
using stavik::cls_Connect;
namespace user = zrv::test::DialogUser;

// Checks the size rule without a window. tooSmall() returns whether the size must grow and writes
// the size to use into its last two arguments, also when nothing changes.
TEST(FileDialogLayoutTable, MinimumSizesAndOneTwipLess) {
  struct Case {
    float width, height;
    bool preview;
    bool grows;
    float toWidth, toHeight;
  };
  // The least width is 9285, or 12500 with a preview, and the least height is 5340 for both. In
  // the last row both are too small, yet only the width is corrected and 5000 stays, so one call
  // does not always give a final size.
  const Case cases[] = {
      {9285, 5340, false, false, 9285, 5340},   {9284, 5340, false, true, 9285, 5340},
      {9285, 5339, false, true, 9285, 5340},    {12500, 5340, true, false, 12500, 5340},
      {12499, 5340, true, true, 12500, 5340},   {12500, 5339, true, true, 12500, 5340},
      {9285, 5340, true, true, 12500, 5340},    {9000, 5000, false, true, 9285, 5000},  // width first
  };
  for (const Case& c : cases) {
    float w = 0, h = 0;
    EXPECT_EQ(FileDialogLayout::tooSmall(c.width, c.height, c.preview, w, h), c.grows) << c.width << "x" << c.height;
    EXPECT_EQ(w, c.toWidth) << c.width << "x" << c.height;
    EXPECT_EQ(h, c.toHeight) << c.width << "x" << c.height;
  }
}

TEST(FileDialogLayoutTable, GapsFollowTheScreensDensityAndThePreviewTakesAQuarter) {
  struct Case {
    float twips;
    bool preview;
  };
  // 1440 twips make an inch, so 15 twips per pixel means 96 dots per inch and 10 means 144.
  for (const Case c : {Case{15, false}, Case{15, true}, Case{10, false}, Case{10, true}}) {
    FileDialogLayout l;
    l.scaleWidth = 12380;
    l.scaleHeight = 4875;
    l.twipsPerPixelX = l.twipsPerPixelY = c.twips;
    l.preview = c.preview;
    l.searchLabelWidth = 900;
    l.compute();
    // Gaps are five pixels, so they measure 75 twips at the first density and 50 at the second,
    // while the preview's 3095 stays the same.
    const float mx = 5 * c.twips, my = 5 * c.twips, q = 3095;  // a quarter of 12380
    const float middle = 12380 - 1395 - 1455;
    // The middle is 12380 - 1395 - 1455 = 9530 twips. With a preview at 15 twips per pixel, 9530 -
    // 3095 - 75 = 6360 remain, and the file frame takes 6360 - 150 = 6210 of them.
    const float w = c.preview ? middle - q - mx : middle;
    EXPECT_EQ(l.fileFrame.left, 1395 + mx);
    EXPECT_EQ(l.fileFrame.width, w - 2 * mx);
    EXPECT_EQ(l.folderFrame.width, l.fileFrame.width);
    // The frames are stacked from the bottom: the file frame ends one gap above 4755, and the
    // folder frame one gap above the file frame.
    EXPECT_EQ(l.fileFrame.top + l.fileFrame.height + my, 4875 - 120);
    EXPECT_EQ(l.folderFrame.top + l.folderFrame.height + my, l.fileFrame.top);
    if (c.preview) {
      EXPECT_EQ(l.previewFrame.width, q);
      // At 15 twips per pixel and with a left edge of 7755, 7755 + 3095 + 75 gives 10925, where
      // the middle ends. The file frame ends one gap before that left edge, at 1470 + 6210 = 7680.
      EXPECT_EQ(l.previewFrame.left + q + mx, 1395 + middle);  // a gap before the command bar
      EXPECT_EQ(l.fileFrame.left + l.fileFrame.width + mx, l.previewFrame.left - mx + mx);
      // This margin is a fixed 120 twips on each side and does not follow the density: 3095 - 240
      // = 2855.
      EXPECT_EQ(l.picture.width, q - 2 * 120);
      EXPECT_EQ(l.previewFrame.top + l.previewFrame.height + my, 4875 - 120);
    }
    EXPECT_EQ(l.files.left, 2 * mx);
    EXPECT_EQ(l.files.width, l.folderFrame.width - 4 * mx);
    EXPECT_EQ(l.countLine.width, l.files.width);
    // The list's position counts from the folder frame, the count line's from the window, so the
    // frame's left edge is added: 1470 + 150 = 1620 at 15 twips per pixel.
    EXPECT_EQ(l.countLine.left, l.folderFrame.left + l.files.left);
    // Half a gap is 37.5 twips at the first density, so the layout rounds to whole twips and the
    // expected value must be rounded the same way.
    EXPECT_EQ(l.countLine.top, std::nearbyint(l.folderFrame.top + l.files.top + l.files.height + my / 2));
    EXPECT_EQ(l.buttonsLeft, l.folderFrame.width - l.buttonsWidth - 2 * mx);
  }
}

TEST(FileDialogLayoutTable, TheSearchRowSharesItsRoomSixtyToFortyForBothCaptions) {
  for (const float label : {900.0f, 1140.0f}) {  // "&Suche nach:" and a longer caption
    FileDialogLayout l;
    l.scaleWidth = 11000;
    l.scaleHeight = 6000;
    l.searchLabelWidth = label;
    l.compute();
    // Both boxes share what the label leaves free before the buttons. With the buttons in the same
    // place, a label 240 twips wider takes about 144 from the folder box and 96 from the search
    // box.
    const float s = l.buttonsLeft - l.folderFrame.left - label + 2 * 75;
    EXPECT_EQ(l.folderBoxWidth, std::nearbyint(s * 0.6)) << label;
    EXPECT_EQ(l.searchWidth, std::nearbyint(s * 0.4)) << label;
    // The row is checked from right to left: the search box ends one gap before the buttons, and
    // the label one gap before the search box.
    EXPECT_EQ(l.searchLeft + l.searchWidth + 75, l.buttonsLeft) << label;
    EXPECT_EQ(l.searchLabelLeft + label + 75, l.searchLeft) << label;
  }
  FileDialogLayout shortLabel, longLabel;
  for (auto* l : {&shortLabel, &longLabel}) {
    l->scaleWidth = 11000;
    l->scaleHeight = 6000;
  }
  shortLabel.searchLabelWidth = 900;
  longLabel.searchLabelWidth = 1140;
  shortLabel.compute();
  longLabel.compute();
  EXPECT_LT(longLabel.folderBoxWidth, shortLabel.folderBoxWidth);
}

// A handler that only has to be there: the caller's preview.
class PreviewHandler : public Object, public stavik::tmp_Callback {
  ZRV_OBJECT(PreviewHandler)
 public:
  Variant CALLBACK(const ObjectRef&, const std::string&, const Variant&, const Variant&, const ObjectRef&) override {
    return Variant();
  }
};
ZRV_CLASS(PreviewHandler, "FileDialogToolsTests", ClassKind::NotCreatable, "") {}

// Drive D: is mapped to the temporary folder, so "D:\\Work\\" in a test is the folder Work under
// tmp. Documents and desktop point there too, which keeps the listings independent of the machine.
class FileDialogTools : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    path::setDrive('D', tmp.path().string(), path::kFixed, "Daten");
    fs::create_directories(tmp.path() / "Docs");
    fs::create_directories(tmp.path() / "Desk");
    folders::setHost(SpecialFolder::Documents, (tmp.path() / "Docs").string());
    folders::setHost(SpecialFolder::Desktop, (tmp.path() / "Desk").string());
    user::install();
    user::reset();
    // Messages are answered with OK, so that one coming up does not hold a modal test.
    user::answerMessages(stavik::ID_MessageSel_OK);
  }
  void TearDown() override {
    // The loader test's clock source refers to that test's local variables, so it must not outlive
    // the test. It is taken out first here, also when an ASSERT has ended the test early.
    clock::resetSource();
    user::reset();
    path::resetDrives();
    folders::setHost(SpecialFolder::Documents, "");
    folders::setHost(SpecialFolder::Desktop, "");
    DialogTest::TearDown();
  }
  // Only builds the form and hands it its block; showModal() in the test shows it. The start
  // folder travels as the first entry of the file items.
  static Ref<frm_DialogFile> window(const std::string& start, bool preview = false) {
    auto b = make<cls_Connect>();
    b->DIALOG()->MODE = 1;
    b->FILE()->ITEMS()->add(start);
    if (preview) b->CALLBACK()->PREVIEW = make<PreviewHandler>();
    auto f = make<frm_DialogFile>();
    f->setvConnect(b);
    return f;
  }
  static std::vector<std::string> sidebar(frm_DialogFile& f) {
    std::vector<std::string> out;
    // The collection counts from 1, so the loop includes count().
    for (int32_t i = 1; i <= f.vSidebar->count(); ++i) out.push_back(f.vSidebar->ITEM(Variant(i))->ID());
    return out;
  }
  static std::vector<std::string> rowsShown(frm_DialogFile& f) {
    std::vector<std::string> out;
    const auto items = f.lst_Files().ListItemsObject();
    for (int32_t i = 1; i <= items->Count(); ++i) {
      const auto r = items->Item(Variant(i));
      // One string holds name, size column and icon key, so a whole row is compared at once:
      // "a.q71||WAITLOAD" before loading, "a.q71|1 KB|EXT.Q71" after it.
      out.push_back(r->Text() + "|" + r->SubItems(1) + "|" + r->Icon().toString());
    }
    return out;
  }

  // Members are destroyed after TearDown(), so drive D: is unmapped before its folder is removed.
  zrv::test::ScratchRegistry registry;
  zrv::test::TempFolder tmp;
};

TEST_F(FileDialogTools, TheLoaderFillsTheListFromTheWindowsTimer) {
  fs::create_directories(tmp.path() / "Work");
  // Two files share an extension and must end with the same icon key, the third gets its own. Five
  // bytes are shown as 1 KB.
  for (const char* n : {"a.q71", "b.q71", "c.q72"}) std::ofstream(tmp.path() / "Work" / n) << "12345";
  // The runtime's clock follows the host's, except that while the test ticks the loader itself
  // every reading moves it on by 10 ms (so timers set meanwhile are not put far ahead).
  const uint64_t start = clock::tickCount64();
  const auto began = std::chrono::steady_clock::now();
  uint64_t offset = 0;
  bool stepping = false;
  clock::Source source;
  source.ticks = [&] {
    // The added time is kept when stepping ends. Three readings while stepping put the clock 30 ms
    // ahead for good, so it does not jump back when stepping is switched off.
    if (stepping) offset += 10;
    const auto gone = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    return start + static_cast<uint64_t>(gone.count()) + offset;
  };
  clock::setSource(source);
  auto f = window("D:\\");
  std::vector<std::string> loading, done;
  ASSERT_TRUE(showModal<frm_DialogFile>(*f, [&](frm_DialogFile& w) {
    // A listing of types not seen before; the test runs the ticks itself, before any event.
    w.hGoFolder("D:\\Work\\");
    // Must come before the first pump(), or the timer could run the loader and the waiting rows
    // would never be seen.
    w.tmr_IconLoad().setEnabled(false);
    loading = rowsShown(w);
    pump();  // the timer is off: this only paints
    picture(w, "filedialog-loading.png");
    int ticks = 0;
    stepping = true;
    // The limit of 100 keeps a loader that never finishes from hanging the test; the count below
    // then fails instead.
    while (w.loader().running() && ticks < 100) {
      w.hIconLoad();
      ++ticks;
    }
    stepping = false;
    // After the third file the loader still reports that it is running, and only the fourth call
    // ends it.
    EXPECT_EQ(ticks, 4);  // N + 1 for N files
    done = rowsShown(w);
    pump();
    picture(w, "filedialog-done.png");
    forms::TestDriver::close(w.Name());
  }));
  EXPECT_EQ(loading, (std::vector<std::string>{"a.q71||WAITLOAD", "b.q71||WAITLOAD", "c.q72||WAITLOAD"}));
  EXPECT_EQ(done, (std::vector<std::string>{"a.q71|1 KB|EXT.Q71", "b.q71|1 KB|EXT.Q71", "c.q72|1 KB|EXT.Q72"}));
}

TEST_F(FileDialogTools, TheWindowsPassAtTheMinimumAndALargeSizeWithAPreview) {
  auto f = window("D:\\", true);
  ASSERT_TRUE(showModal<frm_DialogFile>(*f, [&](frm_DialogFile& w) {
    w.setWidth(9000);
    w.setHeight(5000);
    pump();
    // Windows and controls take whole pixels: within one of the layout's values.
    EXPECT_NEAR(w.Width(), 12500, 15);
    EXPECT_EQ(w.Height(), 5340);
    EXPECT_TRUE(w.frm_Preview().Visible());
    const FileDialogLayout& l = w.lastLayout();
    EXPECT_NEAR(w.frm_Preview().Width(), l.previewFrame.width, 15);
    EXPECT_NEAR(w.lst_Files().Width(), l.files.width, 15);
    picture(w, "filedialog-preview-minimum.png");
    w.setWidth(16000);
    w.setHeight(9000);
    pump();
    // Above the minimum the preview follows the window, so the expected width comes from the inner
    // width the window really has, not from the 16000 asked for.
    EXPECT_NEAR(w.frm_Preview().Width(), w.ScaleWidth() * 0.25, 15);
    EXPECT_NEAR(w.lab_FileCount().Width(), w.lst_Files().Width(), 15);
    picture(w, "filedialog-preview-large.png");
    forms::TestDriver::close(w.Name());
  }));
  auto plain = window("D:\\");
  ASSERT_TRUE(showModal<frm_DialogFile>(*plain, [&](frm_DialogFile& w) {
    // Without a preview handler the smaller minimum holds: one twip below 9285 grows back to 9285,
    // not to 12500.
    w.setWidth(9284);
    pump();
    EXPECT_NEAR(w.Width(), 9285, 15);
    EXPECT_FALSE(w.frm_Preview().Visible());
    forms::TestDriver::close(w.Name());
  }));
}

TEST_F(FileDialogTools, AFavouriteAddedInOneWindowIsListedByTheNext) {
  fs::create_directories(tmp.path() / "Projekte");
  auto first = window("D:\\Projekte\\");
  std::vector<std::string> before, after;
  ASSERT_TRUE(showModal<frm_DialogFile>(*first, [&](frm_DialogFile& w) {
    before = sidebar(w);
    // Takes the place of the user's edit step: it names the favourite, sets toUser and returns
    // true, so hAddFavorite() runs through without further input.
    w.tools().editFavorite = [](const Ref<stavik::cls_DialogFolderFavorite>& fav, bool& toUser) {
      fav->TEXT = "Projekte";
      toUser = true;
      return true;
    };
    w.hAddFavorite();
    after = sidebar(w);
    forms::TestDriver::close(w.Name());
  }));
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before.front(), "DESKTOP:\\");
  // The favourites entry appears at the front with the first favourite. Before that the desktop
  // leads the bar, and the size check shows that nothing else was added.
  EXPECT_EQ(after.front(), "FAVORITES:\\");
  EXPECT_EQ(after.size(), before.size() + 1);

  // This is a new form with a new block, so the favourite cannot come from the first window's
  // members and must have been stored.
  auto next = window("FAVORITES:\\");
  std::vector<std::string> favorites;
  ASSERT_TRUE(showModal<frm_DialogFile>(*next, [&](frm_DialogFile& w) {
    w.hGoFolder("FAVORITES:\\");
    for (const FolderRow& r : w.view().rows()) favorites.push_back(r.key + "|" + r.text);
    forms::TestDriver::close(w.Name());
  }));
  // The tool menu with a row selected, open as the user sees it (the favourite in its submenu).
  FolderTools tools;
  // The favourites are loaded before the menu is built, since its submenu lists them.
  tools.hLoadFavorites();
  const Ref<stavik::cls_Menu> menu = tools.hBuildToolMenu(true, true);
  auto shown = std::dynamic_pointer_cast<frm_DialogMenu>(make<cls_CoreDialog>()->Create("frm_DialogMenu").toObject());
  ASSERT_TRUE(shown);
  shown->POS_X = 3000;
  shown->POS_Y = 2000;
  shown->DLG_VISIBLE = true;
  shown->vMenu = menu;
  // Position, visibility and menu are set before this call. With false it returns while the menu
  // stays open, so the picture can be taken, and the test must unload the form itself.
  shown->show(false);
  pump();
  picture(*shown, "filedialog-toolmenu.png");
  shown->unloadForm(forms::vbFormCode);
  EXPECT_EQ(favorites, (std::vector<std::string>{"D:\\Projekte\\|Projekte"}));
}

}  // namespace
}  // namespace zrv::gorvan::test
