// The "Styles" page on a panel: the list of the class's files in the user's folder, saving with
// its questions and refused names, loading, deleting, and the page without a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "controls/foundation/ControlStyles.h"
#include "controls/foundation/ctl_Pannel.h"
#include "controls/foundation/pag_Styles.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/Dispatch.h"
#include "platform/NativeLibrary.h"
#include "platform/PathMap.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/PropertyPage.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/ControlFixture.h"
#include "tests/support/FolderUser.h"
#include "tests/support/TempFolder.h"

namespace zrv::kavrin::test {
namespace {

// Drives the property page that lists, saves, loads and deletes a control's style files, mostly
// for one panel on a shown form. The style folder is either pointed at a temporary folder before
// the page opens or left unset, since the page shows a different state for each. Styles reach the
// disk directly through ctrlSaveStyle or through the page's click handlers, with a TestDriver
// holding the answers to the boxes they show. Results are read back from the list rows, the
// directory and the panel's properties.
class StylePage : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The border style of 30 is the starting value that the damaged style test compares against
    // after its failed load.
    form = make<forms::Form>(design({Placed{"ZRV_Kavrin.ctl_Pannel", "pnlA", bag({{"BorderStyle", 30}})}}));
    form->show();
    pump();
  }
  ctl_Pannel& pnl() { return form->control<ctl_Pannel>("pnlA"); }
  // The host member holds the opened pages, so the returned reference must not be used after
  // another open() replaces it. If the page at index 2 were of another type, the reference cast
  // would throw std::bad_cast and fail the test.
  pag_Styles& open() {
    host = forms::showPropertyPages({pnl().self()});
    return dynamic_cast<pag_Styles&>(host->page(2));
  }
  // Items are counted from 1, so the loop runs through Count() itself. Names come back in the
  // order of the list, unsorted.
  std::vector<std::string> rows(pag_Styles& page) {
    std::vector<std::string> names;
    auto items = page.lst_Styles().ListItemsObject();
    for (int32_t i = 1; i <= items->Count(); ++i) names.push_back(items->Item(Variant(i))->Text());
    return names;
  }
  std::string file(const std::string& name) const { return folder.file(name); }

  // Declared before form and host so that it is destroyed last, after both references are
  // released.
  zrv::test::TempFolder folder;
  Ref<forms::Form> form;
  Ref<forms::PropertyPageHost> host;
};

TEST_F(StylePage, WithoutAFolderOnlyTheFolderButtonWorks) {
  pag_Styles& page = open();
  EXPECT_EQ(page.Caption(), "Styles");
  EXPECT_FALSE(page.lst_Styles().Visible());
  for (const char* name : {"but_Save", "but_Load", "but_Delete"}) EXPECT_FALSE(page.button(name).Enabled()) << name;
  EXPECT_TRUE(page.button("but_URL").Enabled());
}

TEST_F(StylePage, TheListShowsTheClassesFilesWithWholeNames) {
  setStyleFolder(folder.path().string());
  // The name has a dot of its own: only the ending ".ctl_Pannel.zrv-csy" may be cut off, leaving
  // "Blau.v2" and not "Blau".
  pnl().ctrlSaveStyle(file("Blau.v2.ctl_Pannel.zrv-csy"));
  pnl().ctrlSaveStyle(file("Rot.ctl_Pannel.zrv-csy"));
  // Two files that must not be listed. This one was written by the same panel, so only the class
  // in its file name sets it apart.
  pnl().ctrlSaveStyle(file("Knopf.ctl_Button.zrv-csy"));
  std::ofstream(file("Notiz.txt")) << "x";
  pag_Styles& page = open();
  ASSERT_TRUE(page.lst_Styles().Visible());
  auto names = rows(page);
  // Sorted because the test does not rely on the order of the rows.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Blau.v2", "Rot"}));
  auto first = page.lst_Styles().ListItemsObject()->Item(Variant(int32_t{1}));
  // Only the length is checked: 4 + 1 + 2 + 1 + 2 = 10 characters.
  EXPECT_EQ(first->SubItems(2).size(), 10u) << "yyyy-mm-dd";
  EXPECT_FALSE(first->SubItems(1).empty());
}

TEST_F(StylePage, SavingAsksBeforeReplacingAndRefusesPathNames) {
  setStyleFolder(folder.path().string());
  pag_Styles& page = open();
  forms::TestDriver d;
  // Answers are queued before the click because saveClicked asks its questions within the call.
  d.answerInputBox("Gelb");
  page.saveClicked();
  ASSERT_TRUE(std::filesystem::exists(file("Gelb.ctl_Pannel.zrv-csy")));
  EXPECT_EQ(rows(page), (std::vector<std::string>{"Gelb"}));
  const auto before = std::filesystem::file_size(file("Gelb.ctl_Pannel.zrv-csy"));

  // Changes the panel between the two saves, so that a rewritten style holding this text would
  // differ in size from the first.
  pnl().letTEXT(std::string(200, 'x'));
  d.answerInputBox("Gelb");
  d.answerMsgBox(forms::vbNo);
  page.saveClicked();
  EXPECT_EQ(std::filesystem::file_size(file("Gelb.ctl_Pannel.zrv-csy")), before) << "No keeps the file";
  // The literal is split after \xFC because a hex escape takes in every hex digit that follows,
  // and the "be" of the next word would be read as part of it.
  EXPECT_EQ(d.lastPrompt(), "Eine solcher Style existiert schon. Style \xFC" "berschreiben?");

  // A parent path, a slash, a drive colon, blanks only, and two dots without any separator. Each
  // name uses up one input answer and one OK.
  for (const char* bad : {"..\\oben", "a/b", "c:x", "   ", "x..y"}) {
    d.answerInputBox(bad);
    d.answerMsgBox(forms::vbOK);
    page.saveClicked();
  }
  EXPECT_TRUE(d.finished()) << d.failures();
  // Counts the entries directly in the folder; the one left is the "Gelb" file saved first.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "nothing else written";
}

TEST_F(StylePage, LoadingAndDeletingTheSelectedStyle) {
  setStyleFolder(folder.path().string());
  pnl().letBORDERSTYLE(80);
  pnl().ctrlSaveStyle(file("Gruppe.ctl_Pannel.zrv-csy"));
  // Moves the panel away from the saved 80, so that reading 80 after the load can only come from
  // the file.
  pnl().letBORDERSTYLE(10);
  pag_Styles& page = open();
  forms::TestDriver d;
  // No row is selected yet, so loading answers with a message instead of a style.
  d.answerMsgBox(forms::vbOK);
  page.loadClicked();
  EXPECT_EQ(d.lastPrompt(), "W\xE4hlen Sie erst einen Style aus der Liste aus!");

  auto item = page.lst_Styles().ListItemsObject()->Item(Variant(int32_t{1}));
  page.lst_Styles().setSelectedItem(item);
  page.loadClicked();
  EXPECT_EQ(pnl().BORDERSTYLE(), 80);

  d.answerMsgBox(forms::vbYes);
  page.deleteClicked();
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_FALSE(std::filesystem::exists(file("Gruppe.ctl_Pannel.zrv-csy")));
  // The page was not reopened, so deleteClicked has to refresh the list itself.
  EXPECT_TRUE(rows(page).empty());
}

TEST_F(StylePage, ADoubleClickOnARowLoadsThatStyle) {
  setStyleFolder(folder.path().string());
  pnl().letBORDERSTYLE(80);
  pnl().ctrlSaveStyle(file("Gruppe.ctl_Pannel.zrv-csy"));
  pnl().letBORDERSTYLE(10);
  pag_Styles& page = open();
  // The clicks below go to a place on the window, so the page must be in front and laid out before
  // the row's position is read.
  host->selectPage(2);
  pump();
  ASSERT_EQ(rows(page), (std::vector<std::string>{"Gruppe"}));
  // Top and Height are divided by 15 below to get pixels, the same ratio at which 9600 twips make
  // 640 pixels.
  auto item = page.lst_Styles().ListItemsObject()->Item(Variant(int32_t{1}));
  // The middle of the first row, in pixels of the list.
  const int y = static_cast<int>((item->Top() + item->Height() / 2) / 15);
  const std::string path = host->Name() + "." + page.lst_Styles().Name();
  // Two clicks at one point with no pump between them make up the double click.
  forms::TestDriver::clickAt(path, 40, y);
  forms::TestDriver::clickAt(path, 40, y);
  pump();
  EXPECT_EQ(pnl().BORDERSTYLE(), 80);
}

TEST_F(StylePage, TheFolderButtonChoosesWhereStylesAreKept) {
  NativeLibrary::open("ZRV_Gorvan");  // the dialog library's factory, as on an installed system
  // Saved while no style folder is set, so the row can only appear once the dialog has chosen this
  // folder.
  pnl().ctrlSaveStyle(file("Gruppe.ctl_Pannel.zrv-csy"));
  pag_Styles& page = open();
  host->selectPage(2);
  pump();
  ASSERT_FALSE(page.lst_Styles().Visible());
  const std::string chosen = path::toWindows(folder.path().string()) + "\\";
  // The folder dialog: the user goes to the folder and confirms it.
  forms::TestDriver user;
  // A last step waits for the dialog to close, so that it waits for the user meanwhile.
  user.whenModal("frm_DialogFolder", [&](forms::Form& f) { zrv::test::FolderUser::choose(f, chosen); });
  user.when([] { return forms::TestDriver::form("frm_DialogFolder") == nullptr; }, [] {});
  forms::TestDriver::click(host->Name() + "." + page.button("but_URL").Name());
  pump();
  EXPECT_TRUE(user.finished()) << user.failures();
  const std::string kept = styleFolder();
  EXPECT_FALSE(kept.empty());
  EXPECT_TRUE(page.lst_Styles().Visible());
  EXPECT_TRUE(page.button("but_Save").Enabled());
  EXPECT_EQ(rows(page), (std::vector<std::string>{"Gruppe"}));

  // Closed without a choice (nobody answers it): the folder stays.
  page.folderClicked();
  EXPECT_EQ(styleFolder(), kept);
}

TEST_F(StylePage, ADamagedStyleShowsItsErrorAndChangesNothing) {
  setStyleFolder(folder.path().string());
  // The file name is well formed, so the file is listed; only reading its content can fail.
  std::ofstream(file("Kaputt.ctl_Pannel.zrv-csy"), std::ios::binary) << "no bag at all";
  pag_Styles& page = open();
  ASSERT_EQ(rows(page), (std::vector<std::string>{"Kaputt"}));
  page.lst_Styles().setSelectedItem(page.lst_Styles().ListItemsObject()->Item(Variant(int32_t{1})));
  forms::TestDriver d;
  d.answerMsgBox(forms::vbOK);
  page.loadClicked();
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_FALSE(d.lastPrompt().empty()) << "the load's own error text";
  EXPECT_EQ(pnl().BORDERSTYLE(), 30);
}

TEST_F(StylePage, AControlWithoutStyleMethodsCanNeitherSaveNorLoad) {
  setStyleFolder(folder.path().string());
  forms::Control& sep = form->addControl("ZRV_Kavrin.ctl_Seperator", "sepA");
  auto h = make<forms::PropertyPageHost>();
  // Opens the page by its ProgID for a control of another class, so it is the host's only page and
  // has index 0.
  h->open({sep.self()}, {"ZRV_Kavrin.pag_Styles"});
  auto& page = dynamic_cast<pag_Styles&>(h->page(0));
  EXPECT_TRUE(page.lst_Styles().Visible());
  EXPECT_FALSE(page.button("but_Save").Enabled());
  EXPECT_FALSE(page.button("but_Load").Enabled());
  EXPECT_TRUE(page.button("but_URL").Enabled());
  page.saveClicked();  // asks nothing: no box is waiting for an answer
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 0);
}

TEST_F(StylePage, TwoStylePagesShareAHost) {
  setStyleFolder(folder.path().string());
  pnl().ctrlSaveStyle(file("Gruppe.ctl_Pannel.zrv-csy"));
  auto h = make<forms::PropertyPageHost>();
  // Naming the same ProgID twice must give two instances, each with its own list and buttons.
  h->open({pnl().self()}, {"ZRV_Kavrin.pag_Styles", "ZRV_Kavrin.pag_Styles"});
  ASSERT_EQ(h->pageCount(), 2);
  auto& first = dynamic_cast<pag_Styles&>(h->page(0));
  auto& second = dynamic_cast<pag_Styles&>(h->page(1));
  EXPECT_NE(&first.lst_Styles(), &second.lst_Styles());
  EXPECT_NE(&first.button("but_Load"), &second.button("but_Load"));
  EXPECT_EQ(rows(second), (std::vector<std::string>{"Gruppe"}));
}

}  // namespace
}  // namespace zrv::kavrin::test
