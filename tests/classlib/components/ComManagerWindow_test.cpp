// The component manager window over a test store: the group tree built from the cached node
// paths, the list of each group with the branch filter and the unknown rows, the server group on
// the drive table's C:, the commands, the menu and a picture of the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/components/frm_COMObjects.h"
#include "platform/PathMap.h"
#include "platform/forms/TestDriver.h"
#include "tests/classlib/components/ComWindowStore.h"

namespace zrv::stavik::comwin::manager {
namespace {

// The escape \xF6 ends at the "r", which is no hex digit. The text already holds the version and
// description columns joined as rows() joins them, so a test puts just the item text and one "|"
// in front.
constexpr const char* kUnknown = "?.?|Unbekannt - Keine zugeh\xF6rige Info-Datei vorhanden";

class ComManagerWindowTest : public ComWindowStore {
 protected:
  // The centre is handed over before show(), so the window has its store when it comes up. pump()
  // then runs what showing has queued, and a test can read the tree and the list straight away.
  Ref<frm_COMObjects> open() {
    auto window = make<frm_COMObjects>();
    window->setPARENT(centre());
    window->show(false);
    pump();
    return window;
  }
  // Every node as "key=text (picture) under parent key", in the tree's collection order.
  static std::vector<std::string> nodes(frm_COMObjects& window) {
    std::vector<std::string> out;
    auto all = window.trv_Groups().NodesObject();
    // The collection counts from 1. A number given to Item picks by position, while a text, as in
    // clickGroup(), picks by key.
    for (int32_t i = 1; i <= all->Count(); ++i) {
      Ref<forms::Node> n = all->Item(Variant(i));
      // For a root the cast gives null, and the "under" part is left out.
      auto parent = std::dynamic_pointer_cast<forms::Node>(n->Parent());
      out.push_back(n->Key() + "=" + n->Text() + " (" + n->Image().toString() + ")" +
                    (parent ? " under " + parent->Key() : ""));
    }
    return out;
  }
  // Clicks the group's node as a user does, its branch unfolded first.
  static void clickGroup(frm_COMObjects& window, const std::string& key) {
    forms::TreeView& tree = window.trv_Groups();
    Ref<forms::Node> node = tree.NodesObject()->Item(Variant(key));
    for (auto up = std::dynamic_pointer_cast<forms::Node>(node->Parent()); up;
         up = std::dynamic_pointer_cast<forms::Node>(up->Parent()))
      up->setExpanded(true);
    pump();
    const auto r = tree.nodeRect(*node);
    // An empty rectangle means the node is not displayed. A failed ASSERT leaves this helper but
    // not the calling test, which goes on with the group shown before.
    ASSERT_LT(r.left, r.right) << key << " is not shown";
    // Four units inside the right edge and at half height, so the click falls within the node's
    // own rectangle.
    forms::TestDriver::clickAt("frm_COMObjects.trv_Groups", r.right - 4, (r.top + r.bottom) / 2);
    pump();
    // Compares the node objects themselves, so the click is known to have reached this node before
    // a test reads the list.
    ASSERT_EQ(std::dynamic_pointer_cast<forms::Node>(tree.SelectedItem()), node);
  }
  // For checks where the display order is not the point; the expected rows have to be sorted in
  // the same way.
  static std::vector<std::string> sortedRows(frm_COMObjects& window) {
    std::vector<std::string> out = rows(window.lst_Coms());
    std::sort(out.begin(), out.end());
    return out;
  }
};

// The file has no description beside it and loadCache() is not called, so nothing is known about
// it. It must still be listed, under its file name and with the unknown text.
TEST_F(ComManagerWindowTest, EmptyCacheGivesTheThreeRootsAndUnknownRows) {
  put(installed(), "Lonely");
  auto window = open();
  EXPECT_EQ(window->Caption(), "Komponenten");
  EXPECT_EQ(nodes(*window), (std::vector<std::string>{"LOKAL\\=Lokal (group.local)", "SERVER\\=Server (group.server)",
                                                      "TRASH\\=Trash (group.trash)"}));
  EXPECT_EQ(rows(window->lst_Coms()), (std::vector<std::string>{std::string("Lonely|") + kUnknown}));
  forms::ListItem& item = window->lst_Coms().itemAt(0);
  // The row shows the bare name, but the tag carries the full Windows path of the file.
  EXPECT_EQ(item.Tag().toString(), win(installed() / "Lonely.WPU"));
  EXPECT_EQ(item.Icon().toLong(), 1) << "the default picture";
  EXPECT_EQ(item.SmallIcon().toLong(), 1);
}

// Builds the tree twice from changing node paths. Nodes are matched by an upper-cased key with a
// final "\", so spelling differences meet in one branch, and a second update adds branches without
// removing old ones.
TEST_F(ComManagerWindowTest, NodePathsBecomeBranchesThatOnlyGrow) {
  install(describe("One", "One", "QV3\\ONE", "Talvor\\Tools\\"));
  install(describe("Two", "Two", "QV3\\TWO", "Talvor\\Games\\"));
  install(describe("Three", "Three", "QV3\\THREE", "Talvor\\Tools"));  // no final "\": same branch
  loadCache();
  auto window = open();
  std::vector<std::string> got = nodes(*window);
  // Six nodes are the three roots, Talvor, Games and Tools. Three paths yield two leaves because
  // "Talvor\Tools" and "Talvor\Tools\" give the same key.
  ASSERT_EQ(got.size(), 6U) << testing::PrintToString(got);
  // These four have a fixed order: the roots come first, and Talvor is made before its children
  // whichever description is read first.
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4),
            (std::vector<std::string>{"LOKAL\\=Lokal (group.local)", "SERVER\\=Server (group.server)",
                                      "TRASH\\=Trash (group.trash)", "LOKAL\\TALVOR\\=Talvor (group.generic) under LOKAL\\"}));
  std::vector<std::string> branches(got.begin() + 4, got.end());
  std::sort(branches.begin(), branches.end());  // their order follows the cache's file order
  EXPECT_EQ(branches, (std::vector<std::string>{"LOKAL\\TALVOR\\GAMES\\=Games (group.generic) under LOKAL\\TALVOR\\",
                                                "LOKAL\\TALVOR\\TOOLS\\=Tools (group.generic) under LOKAL\\TALVOR\\"}));
  EXPECT_EQ(window->trv_Groups().NodesObject()->Item(Variant("LOKAL\\TALVOR\\"))->Children(), 2);

  // Another case of the same names is the same branch, keeping its first text; a new path adds
  // its branch, and branches of components that left stay.
  std::filesystem::remove(installed() / "Two.WPU");
  // The description goes together with its component, so the reloaded cache has no trace of Two
  // while its Games branch must stay.
  std::filesystem::remove(installed() / "Two.ZRV-CDF");
  // The first two levels match the existing TALVOR and TOOLS keys in spite of their case, so Extra
  // is the single new node and the count goes from 6 to 7.
  install(describe("Four", "Four", "QV3\\FOUR", "TALVOR\\tools\\ Extra \\"));
  loadCache();
  window->COMMAND("UPDATE", Variant(), Variant(), Variant(), Variant());
  got = nodes(*window);
  ASSERT_EQ(got.size(), 7U) << testing::PrintToString(got);
  // The two blanks before the bracket are the trailing blank of " Extra " and the separator that
  // nodes() writes.
  EXPECT_EQ(got.back(), "LOKAL\\TALVOR\\TOOLS\\EXTRA\\= Extra  (group.generic) under LOKAL\\TALVOR\\TOOLS\\")
      << "the key trimmed and upper-cased, the text as written";
  EXPECT_NE(std::find(got.begin(), got.end(), "LOKAL\\TALVOR\\GAMES\\=Games (group.generic) under LOKAL\\TALVOR\\"),
            got.end());
  EXPECT_EQ(window->trv_Groups().NodesObject()->Item(Variant("LOKAL\\TALVOR\\"))->Text(), "Talvor");
  EXPECT_EQ(window->trv_Groups().NodesObject()->Item(Variant("LOKAL\\TALVOR\\TOOLS\\"))->Text(), "Tools");
}

// The colon must neither split the name nor be dropped: the path gives two levels, so three roots
// and two branches make five nodes. The click then proves that the key with the colon also works
// for the filter.
TEST_F(ComManagerWindowTest, AColonInANodePathIsPartOfItsName) {
  install(describe("One", "One", "QV3\\ONE", "Talvor:Extra\\Tools\\"));
  loadCache();
  auto window = open();
  std::vector<std::string> got = nodes(*window);
  ASSERT_EQ(got.size(), 5U) << testing::PrintToString(got);
  EXPECT_EQ(got[3], "LOKAL\\TALVOR:EXTRA\\=Talvor:Extra (group.generic) under LOKAL\\");
  EXPECT_EQ(got[4], "LOKAL\\TALVOR:EXTRA\\TOOLS\\=Tools (group.generic) under LOKAL\\TALVOR:EXTRA\\");
  clickGroup(*window, "LOKAL\\TALVOR:EXTRA\\TOOLS\\");
  EXPECT_EQ(rows(window->lst_Coms()), (std::vector<std::string>{"One|1.0|About One"}));
}

// A branch lists the components whose node path begins with the branch's path, whatever the case,
// so deeper levels are included. The file unknown to the cache has no path to compare and appears
// in each local group.
TEST_F(ComManagerWindowTest, BranchesFilterTheLocalList) {
  install(describe("Ab", "Ab", "QV3\\AB", "A\\B\\"));
  install(describe("Abc", "Abc", "QV3\\ABC", "a\\b\\c\\"));
  install(describe("AbLoose", "AbLoose", "QV3\\ABLOOSE", "A\\B"));
  install(describe("Ac", "Ac", "QV3\\AC", "A\\C\\"));
  install(describe("Top", "Top", "QV3\\TOP", ""));
  loadCache();
  put(installed(), "Stray");  // after the cache: a local file it does not know
  auto window = open();
  auto row = [](const std::string& name) { return name + "|1.0|About " + name; };
  const std::string stray = std::string("Stray|") + kUnknown;
  struct Case {
    const char* key;
    std::vector<std::string> listed;
  };
  // AbLoose has the path "A\B" without the final "\". That begins with "A\", so it is listed under
  // A, but not with "A\B\", so it is missing under B, although the tree gives it no branch of its
  // own. Top has an empty path and appears at the root alone.
  const std::vector<Case> cases = {
      {"LOKAL\\", {row("Ab"), row("AbLoose"), row("Abc"), row("Ac"), stray, row("Top")}},
      {"LOKAL\\A\\", {row("Ab"), row("AbLoose"), row("Abc"), row("Ac"), stray}},
      {"LOKAL\\A\\B\\", {row("Ab"), row("Abc"), stray}},
      {"LOKAL\\A\\B\\C\\", {row("Abc"), stray}},
      {"LOKAL\\A\\C\\", {row("Ac"), stray}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    clickGroup(*window, c.key);
    std::vector<std::string> want = c.listed;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sortedRows(*window), want);
    // Changing the group leaves the operations object with no selected component.
    EXPECT_TRUE(selected().empty());
  }
  // A listed component carries its own picture in both lists, at the same index.
  clickGroup(*window, "LOKAL\\A\\C\\");
  // Picture 1 is the default, which the unknown Stray uses, and picture 2 is Ac's own. A count of
  // 2 shows that the larger groups clicked before have left no pictures behind in either image
  // list.
  forms::ListView& list = window->lst_Coms();
  for (int32_t i = 0; i < list.count(); ++i) {
    forms::ListItem& item = list.itemAt(i);
    if (item.Text() != "Ac") continue;
    EXPECT_EQ(item.Icon().toLong(), 2);
    EXPECT_EQ(item.SmallIcon().toLong(), 2);
    EXPECT_EQ(window->img_COMs().count(), 2);
    EXPECT_EQ(window->img_COMs32().count(), 2);
  }
}

// Covers the two groups that read a folder directly. No step here loads the cache, so the version
// and the text in the rows come from the description file next to each component.
TEST_F(ComManagerWindowTest, ServerAndTrashReadTheDescriptionsBesideTheFiles) {
  // C: is a folder of the test's own; the store lies on D:.
  const fs::path cdrive = scratch() / "cdrive";
  fs::create_directories(cdrive);
  path::setDrive('C', cdrive.string());
  // The fixture's centre was filled before the drives were mapped, so the test makes a centre of
  // its own on D:. TearDown() takes both mappings back.
  path::setDrive('D', (scratch() / "store").string());
  auto centre = make<cls_COMCenter>();
  centre->FILL("D:\\");
  centre->FOLDERS()->CREATE();
  auto server = describe("Offer", "Offer", "QV3\\OFFER", "Far\\Away\\");
  server->VERSION()->letCOMPLETE("3.1");
  put(cdrive, "Offer", server);
  put(cdrive, "Bare");
  // A file with another extension must not show up in the server group.
  std::ofstream(cdrive / "notes.txt") << "not a component";
  put(host(centre->FOLDERS()->TRASH), "Old", describe("Old", "Old one", "QV3\\OLD"));

  auto window = make<frm_COMObjects>();
  window->setPARENT(centre);
  window->show(false);
  pump();
  EXPECT_EQ(window->lst_Coms().count(), 0) << "nothing installed";
  clickGroup(*window, "SERVER\\");
  EXPECT_EQ(sortedRows(*window),
            (std::vector<std::string>{std::string("Bare|") + kUnknown, "Offer|3.1|About Offer"}));
  for (int32_t i = 0; i < window->lst_Coms().count(); ++i) {
    const std::string tag = window->lst_Coms().itemAt(i).Tag().toString();
    // The group spells the drive in lower case, and the tag keeps that spelling.
    EXPECT_TRUE(tag == "c:\\Offer.WPU" || tag == "c:\\Bare.WPU") << tag << ": the folder as the group names it";
  }
  clickGroup(*window, "TRASH\\");
  // The row shows the description's name, "Old one", while the tag is built from the file name,
  // Old.WPU.
  EXPECT_EQ(rows(window->lst_Coms()), (std::vector<std::string>{"Old one|1.0|About Old one"}));
  EXPECT_EQ(window->lst_Coms().itemAt(0).Tag().toString(), centre->FOLDERS()->TRASH + "Old.WPU");

  // A trash folder that is gone lists nothing.
  fs::remove_all(host(centre->FOLDERS()->TRASH));
  // The trash group is still the chosen one, so the update reads the missing folder again and must
  // end with an empty list rather than an error.
  window->UPDATE();
  EXPECT_EQ(window->lst_Coms().count(), 0);
}

TEST_F(ComManagerWindowTest, CommandsAreComparedExactly) {
  install(describe("One", "One", "QV3\\ONE", "N\\"));
  loadCache();
  auto window = open();
  forms::ListView& list = window->lst_Coms();
  struct Case {
    const char* command;
    Variant value;
    int16_t view;
  };
  // Each case starts from the view the one before it left, so a command that is not recognised
  // shows as an unchanged number: "view.mode" and the name with a trailing blank keep the 1. The
  // value is converted to a whole number: the text "1" gives 1 and 2.6 rounds to 3.
  const Case cases[] = {{"VIEW.MODE", Variant(0), 0},          {"VIEW.MODE", Variant("1"), 1},
                        {"view.mode", Variant(3), 1},          {"VIEW.MODE ", Variant(3), 1},
                        {"VIEW.MODE", Variant(2.6), 3},        {"VIEW.MODE", Variant(2), 2},
                        {"NOTHING", Variant(3), 2}};
  for (const Case& c : cases) {
    window->COMMAND(c.command, c.value, Variant(), Variant(), Variant());
    EXPECT_EQ(list.View(), c.view) << c.command << " " << c.value.toString();
  }
  // "UPDATE" takes in what entered the store; the lower-case text does nothing.
  install(describe("Two", "Two", "QV3\\TWO", "M\\"));
  loadCache();
  window->COMMAND("update", Variant(), Variant(), Variant(), Variant());
  // Two is already in the cache here, so the count of 1 shows that the lower-case command was
  // ignored, not that there was nothing to add.
  EXPECT_EQ(list.count(), 1);
  window->COMMAND("UPDATE", Variant(), Variant(), Variant(), Variant());
  EXPECT_EQ(list.count(), 2);
  // Looks the new branch up by its key, which shows that UPDATE renews the tree as well as the
  // list.
  EXPECT_NO_THROW(window->trv_Groups().NodesObject()->Item(Variant("LOKAL\\M\\")));
}

// Runs the window from a filled state to its end: a group and a row are clicked so that the
// details show in the picture, then the menu closes the window.
TEST_F(ComManagerWindowTest, FileMenuClosesAndTheWindowIsPictured) {
  auto one = describe("One", "One", "QV3\\ONE", "Talvor\\Tools\\");
  one->COPYRIGHT()->COMPANY = "Talvor";
  one->VERSION()->SORT = ID_InfoVerSort_Release;
  install(one);
  install(describe("Two", "Two", "QV3\\TWO", "Talvor\\Games\\"));
  loadCache();
  auto window = open();
  EXPECT_EQ(window->mnu_File().Caption(), "&Datei");
  clickGroup(*window, "LOKAL\\TALVOR\\TOOLS\\");
  // The details bar is checked after this click, since the picture is meant to include it.
  clickRow("frm_COMObjects.lst_Coms", window->lst_Coms(), 0);
  ASSERT_TRUE(window->bar_Details2().Visible());
  const fs::path png = scratch() / "manager.png";
  ASSERT_TRUE(forms::TestDriver::snapshot("frm_COMObjects", png.string()));
  // A size above 1000 bytes rules out an empty or broken picture file; the content is not
  // compared.
  EXPECT_GT(fs::file_size(png), 1000U);
#ifdef ZRV_COMPONENTS_SCREENSHOTS
  // Compiled in when the build defines the macro as a target folder; the picture is then kept
  // there after the temporary folder is gone.
  fs::create_directories(ZRV_COMPONENTS_SCREENSHOTS);
  fs::copy_file(png, fs::path(ZRV_COMPONENTS_SCREENSHOTS) / "frm_COMObjects.png", fs::copy_options::overwrite_existing);
#endif
  // VISIBLE is 1 while the window is open and must be back at 0 once it has closed.
  EXPECT_EQ(operations()->VISIBLE, 1);
  forms::TestDriver driver;
  driver.chooseMenu("frm_COMObjects.mnu_File.mnu_FileQuit");
  pump();
  EXPECT_TRUE(driver.finished()) << driver.failures();
  // The test still holds a reference, so the object outlives its unloading and can be asked.
  EXPECT_FALSE(window->loaded());
  EXPECT_EQ(operations()->VISIBLE, 0);
}

}  // namespace
}  // namespace zrv::stavik::comwin::manager
