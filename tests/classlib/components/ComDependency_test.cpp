// The dependency window over a test store: ranks and counts of the main list, the dependents by
// level, the report byte for byte, the "OLD\" and search rules, a cycle, the commands, the report on
// the clipboard and on paper (rendered by pdftoppm), builds that are asked for again or closed
// while they run, the layout of the top area, and a picture of the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "classlib/components/frm_COMDependency.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "platform/forms/Clipboard.h"
#include "platform/forms/Printer.h"
#include "platform/forms/TestDriver.h"
#include "tests/classlib/components/ComDependencyLiteral.h"
#include "tests/classlib/components/ComWindowStore.h"
#include "tests/support/Helpers.h"
#include "tests/support/DialogUser.h"

namespace zrv::stavik::comwin::dependency {
namespace {

// Drives the dependency window as a user would and compares its lists, report, clipboard text and
// printout with small stores whose result can be worked out by hand. component() puts descriptions
// into the test store and open() builds the window over them; what is installed later shows only
// after a rebuild, by search() or the UPDATE command. selectMain() or a SELECT command then fills
// the dependents list and the report, which the copy and print tests pass on. The helpers that act
// through clicks or commands pump the event loop, so a test can read the result on its next line.
// Where exact ranks matter, descriptions go straight to fillFrom() instead of through the store.
constexpr const char* kHead = "Abh\xE4ngigkeiten f\xFCr ";
// One byte per umlaut, not UTF-8. The comparisons are byte for byte, so saving these texts in
// another encoding would fail them.
constexpr const char* kNothing = "Es sind keine Abh\xE4ngigkeiten zur ausgew\xE4hlten Komponente vorhanden.";
const Variant kNone;

class ComDependencyTest : public ComWindowStore {
 protected:
  void SetUp() override {
    ComWindowStore::SetUp();
  }
  void TearDown() override {
    ComWindowStore::TearDown();
  }

  // An installed component with its description; ID and dependency IDs as given.
  std::string component(const std::string& activeX, const std::string& name, const std::string& id,
                        const std::vector<std::string>& depends = {}) {
    // The dependency list is cleared first, so that it holds exactly the IDs in depends, whatever
    // describe() put there.
    auto info = describe(activeX, name, id);
    info->DEPENDS()->CLEAR();
    for (const std::string& d : depends) info->DEPENDS()->CREATE(d);
    return install(info);
  }
  Ref<frm_COMDependency> open() {
    auto window = make<frm_COMDependency>();
    // The centre is set before the window is shown, because showing it starts the first build, and
    // callers expect a filled list when open() returns.
    window->setPARENT(centre());
    window->show(false);
    pump();
    return window;
  }
  void command(frm_COMDependency& window, const std::string& name, const Variant& value = Variant()) {
    window.COMMAND(name, value, kNone, kNone, kNone);
    pump();
  }
  // The main list's key of a component named after its ActiveX name.
  std::string mainKey(const std::string& activeX) const {
    // The key is the full path in upper case, built from the ActiveX name and not from the name
    // shown: "Solo" gives the current folder in capitals followed by "SOLO.WPU".
    return upper(centre()->FOLDERS()->CURRENT + activeX + "." + centre()->EXTENSION);
  }
  // A second press on the same spot soon after the first is a double click; a press elsewhere in
  // between keeps two clicks two clicks.
  static void forgetLastClick() { forms::TestDriver::click("frm_COMDependency.txt_Search"); }
  static void clickButton(const std::string& name) {
    forgetLastClick();
    forms::TestDriver::click("frm_COMDependency." + name);
    pump();
  }
  // Finds the row by its visible text and clicks the first that matches. FAIL() leaves only this
  // helper, so after a missing name the calling test still runs on with the old selection.
  void selectMain(frm_COMDependency& window, const std::string& name) {
    forgetLastClick();
    forms::ListView& list = window.lst_Main();
    for (int32_t i = 0; i < list.count(); ++i) {
      if (list.itemAt(i).Text() == name) {
        clickRow("frm_COMDependency.lst_Main", list, i);
        return;
      }
    }
    FAIL() << name << " is not in the main list";
  }
  // Changes the check box and nothing else: neither list is refreshed until the next selection or
  // build.
  static void setRecursive(frm_COMDependency& window, bool on) { window.opt_Recursive().setValue(on ? 1 : 0); }
  // Goes through the button, so each call is a full rebuild with the text as filter; an empty text
  // lists everything again.
  static void search(frm_COMDependency& window, const std::string& text) {
    window.txt_Search().setText(text);
    clickButton("but_Search");
  }
  static std::vector<std::string> names(forms::ListView& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.count(); ++i) out.push_back(list.itemAt(i).Text());
    return out;
  }
};

TEST_F(ComDependencyTest, AChainRanksWhateverTheFileOrderAndListsItsDependentsByLevel) {
  // File names sort against the ranks.
  component("Z_A", "Alpha", "Zrv\\A");
  // The lower-case ID here and the blanks around the ID in the next line must still find their
  // components; otherwise the chain would break and the counts below would drop.
  component("Y_B", "Beta", "Zrv\\B", {"zrv\\a"});
  component("X_C", "Gamma", "Zrv\\C", {" Zrv\\B "});
  auto window = open();
  EXPECT_EQ(window->Caption(), "Abh\xE4ngigkeiten");
  // A row reads name, rank, number of own dependencies, number of dependents. Alpha needs nothing
  // and has two dependents, Beta directly and Gamma through Beta, hence "0|2".
  EXPECT_EQ(rows(window->lst_Main()),
            (std::vector<std::string>{"Alpha|0001|0|2", "Beta|0002|1|1", "Gamma|0003|1|0"}));
  forms::ListItem& alpha = window->lst_Main().itemAt(0);
  EXPECT_EQ(alpha.Key(), mainKey("Z_A"));
  // In this list the tag is the component's ID; in the dependents list below it is the path of the
  // file.
  EXPECT_EQ(alpha.Tag().toString(), "Zrv\\A");
  ASSERT_EQ(window->vComs().size(), 3u);
  EXPECT_EQ(window->vComs()[2]->NAME, "Gamma");
  EXPECT_EQ(window->vReport(), "") << "nothing selected after loading";
  EXPECT_EQ(window->lst_Coms().count(), 0);

  // The build's progress window: no cancel button, n + 3m steps, closed at the end.
  const ObjectRef progress = zrv::test::DialogUser::lastWindow("frm_DialogProcess");
  ASSERT_TRUE(progress);
  auto& progressForm = dynamic_cast<forms::Form&>(*progress);
  EXPECT_FALSE(progressForm.loaded()) << "closed at the end";
  // The window is held only as a plain object, so its connect block is fetched by name.
  const auto block = std::dynamic_pointer_cast<cls_Connect>(dispatch::get(progress, "CONNECT").toObject());
  EXPECT_EQ(block->DIALOG()->TITLE, "Abh\xE4ngigkeiten");
  // The literal is split after each \xFC because the next letters, "b" and "f", are hex digits and
  // would otherwise be read as part of the escape.
  EXPECT_EQ(block->DIALOG()->MESSAGE, "Abh\xE4ngigkeiten werden \xFC" "berpr\xFC" "ft. Bitte haben Sie etwas Geduld!");
  EXPECT_EQ(block->DIALOG()->FLAGS, 0) << "no cancel button";

  selectMain(*window, "Alpha");
  EXPECT_EQ(rows(window->lst_Coms()), (std::vector<std::string>{"Beta|1|About Beta", "Gamma|2|About Gamma"}));
  forms::ListItem& beta = window->lst_Coms().itemAt(0);
  // The key is "ID", the ID in upper case and the rank in the main list. The 2 is Beta's rank
  // 0002, not its level, which is 1.
  EXPECT_EQ(beta.Key(), "IDZRV\\B2");
  EXPECT_EQ(beta.Tag().toString(), centre()->FOLDERS()->CURRENT + "Y_B.WPU");
  // The report is the header, an empty line, and one line per dependent with name, ActiveX name
  // and level parted by tabs. Every line ends in CR LF, the last one too.
  EXPECT_EQ(window->vReport(), std::string(kHead) + "Alpha\r\n\r\nBeta\tY_B\t1\r\nGamma\tX_C\t2\r\n");

  // The check box counts from the next selection for the list and from the next build for the
  // counts.
  setRecursive(*window, false);
  EXPECT_EQ(rows(window->lst_Main())[0], "Alpha|0001|0|2");
  selectMain(*window, "Alpha");
  EXPECT_EQ(names(window->lst_Coms()), (std::vector<std::string>{"Beta"}));
  EXPECT_EQ(window->vReport(), std::string(kHead) + "Alpha\r\n\r\nBeta\tY_B\t1\r\n");
  // An empty search is a plain rebuild. Only now does Alpha's count fall from 2 to 1, since Gamma
  // depends on it only through Beta.
  search(*window, "");
  EXPECT_EQ(rows(window->lst_Main()),
            (std::vector<std::string>{"Alpha|0001|0|1", "Beta|0002|1|1", "Gamma|0003|1|0"}));
  EXPECT_EQ(window->vReport(), std::string(kHead) + "Alpha\r\n\r\nBeta\tY_B\t1\r\n") << "kept over a rebuild";
}

TEST_F(ComDependencyTest, AComponentReachedTwiceStandsOnceAtTheLevelOfTheFirstPath) {
  // Z needs X directly and also through Y. The walk from X goes to Y and on to Z before it comes
  // to X's direct link to Z, so Z stands at level 2, and X counts two dependents, not three.
  component("Zed", "Z", "Q\\Z", {"Q\\X", "Q\\Y"});
  component("Why", "Y", "Q\\Y", {"Q\\X"});
  component("Ex", "X", "Q\\X");
  auto window = open();
  EXPECT_EQ(rows(window->lst_Main()), (std::vector<std::string>{"X|0001|0|2", "Y|0002|1|1", "Z|0003|2|0"}));
  selectMain(*window, "X");
  EXPECT_EQ(rows(window->lst_Coms()), (std::vector<std::string>{"Y|1|About Y", "Z|2|About Z"}));
  EXPECT_EQ(window->vReport(), std::string(kHead) + "X\r\n\r\nY\tWhy\t1\r\nZ\tZed\t2\r\n");
}

TEST_F(ComDependencyTest, RandomAcyclicStoresShowTheRanksAndCountsOfTheStepByStepProcedure) {
  // The seed is fixed, so a round that fails can be run again with the same stores.
  std::mt19937 rng(7031);
  auto window = open();
  int compared = 0;
  for (int round = 0; round < 30; ++round) {
    // Even rounds count dependents through all levels, odd rounds only the direct ones.
    const bool recursive = round % 2 == 0;
    std::vector<Ref<cls_COMInfo>> infos;
    std::vector<ComDependencies::Node> nodes;  // as the descriptions hold them
    for (const ComDependencies::Node& drawn : comdeplit::randomStore(rng, 2 + static_cast<int>(rng() % 30))) {
      auto info = describe("C" + std::to_string(infos.size()), "N" + std::to_string(infos.size()), drawn.id);
      info->DEPENDS()->CLEAR();
      for (const std::string& d : drawn.depends) info->DEPENDS()->CREATE(d);
      // The node is read back from the description instead of copied from the drawn one, so the
      // reference procedure works on the same dependencies as the window, even if CREATE stores an
      // entry differently. ITEM counts from 1.
      ComDependencies::Node held{info->ID, {}};
      for (int32_t i = 1; i <= info->DEPENDS()->count(); ++i) held.depends.push_back(info->DEPENDS()->ITEM(i)->ID);
      nodes.push_back(held);
      infos.push_back(info);
    }
    const comdeplit::Literal literal = comdeplit::literalRun(nodes, recursive);
    // A run of the reference that did not end has no ranks to compare with, so the round is
    // skipped; the count after the loop keeps such skips from emptying the test.
    if (!literal.ended) continue;
    // The box must be set before fillFrom(), because the counts follow its state at the time of
    // the build.
    setRecursive(*window, recursive);
    window->fillFrom(infos);
    std::vector<std::string> expected;
    for (size_t r = 0; r < nodes.size(); ++r) {
      // order[r] is the index of the node at rank r + 1, while children is indexed by rank. With
      // order[0] = 4 the first row expected is "N4|0001|", then node 4's own dependencies and
      // children[0].
      const int e = literal.order[r];
      char rank[16];
      std::snprintf(rank, sizeof rank, "%04d", static_cast<int>(r + 1));
      expected.push_back("N" + std::to_string(e) + "|" + rank + "|" + std::to_string(nodes[e].depends.size()) + "|" +
                         std::to_string(literal.children[r]));
    }
    EXPECT_EQ(rows(window->lst_Main()), expected) << "round " << round;
    ++compared;
  }
  // At least 21 of the 30 rounds must really have been compared.
  EXPECT_GT(compared, 20);
}

TEST_F(ComDependencyTest, OldFolderDescriptionlessFilesAndTheSearchText) {
  // Of the three IDs under this folder only this one is left out. The prefix counts in capitals
  // only, so "old\Lower" stays, and only for entries directly in the folder, so "OLD\Sub\Deep"
  // stays too.
  component("Gone", "Gone", "OLD\\Gone");
  component("Lower", "Lower", "old\\Lower");
  component("Deep", "Deep", "OLD\\Sub\\Deep");
  component("Tools", "Tools", "Zrv\\Tools");
  component("ToolsX", "ToolsX", "Zrv\\ToolsExtra");
  component("Other", "Other", "Other\\Tools");
  put(installed(), "Bare");  // no description beside it
  auto window = open();
  struct Case {
    const char* search;
    std::vector<std::string> listed;  // sorted
  };
  // The text is matched against the ID, not the name. "Tools" therefore finds nothing, although a
  // component has that name: its ID begins with "Zrv\". "*tools" passes over "Zrv\ToolsExtra"
  // because nothing may follow the word.
  const std::vector<Case> cases = {
      {"", {"Deep", "Lower", "Other", "Tools", "ToolsX"}},
      {"zrv\\tools", {"Tools", "ToolsX"}},            // a plain text finds the IDs beginning with it
      {"*tools", {"Other", "Tools"}},                  // a leading "*" finds those ending with the word
      {"OLD\\*", {"Deep", "Lower"}},                   // case ignored; the folder itself stays out
      {"?rv\\Tools", {"Tools"}},                       // with "?" no "*" is added
      {"Tools", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    search(*window, c.search);
    std::vector<std::string> listed = names(window->lst_Main());
    // The search decides which components are listed, not their order, so both sides are compared
    // sorted.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, c.listed);
  }
}

TEST_F(ComDependencyTest, ACycleEndsAndEveryoneElseStandsAfterItsDependencies) {
  component("A", "A", "R\\A", {"R\\B"});
  component("B", "B", "R\\B", {"R\\A", "R\\Base"});
  component("C", "C", "R\\C", {"R\\A"});
  component("Base", "Base", "R\\Base");
  auto window = open();
  const std::vector<std::string> order = names(window->lst_Main());
  ASSERT_EQ(order.size(), 4u);
  // Gives the position in the main list, or the list's length, here 4, for a name that is not
  // there.
  auto at = [&](const std::string& n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
  // Base and C have fixed places, first and last. A and B need each other, so either may come
  // second, and the row check below takes A's rank from the list itself.
  EXPECT_EQ(at("Base"), 0);
  EXPECT_EQ(at("C"), 3);
  // Through the cycle A and B are each other's dependents, and their own.
  EXPECT_EQ(rows(window->lst_Main())[static_cast<size_t>(at("A"))], "A|000" + std::to_string(at("A") + 1) + "|1|3");
  // B needs Base, A needs B and C needs A, which gives levels 1, 2 and 3. B also needs A, but it
  // is already listed by then, and that is what ends the walk.
  selectMain(*window, "Base");
  EXPECT_EQ(rows(window->lst_Coms()),
            (std::vector<std::string>{"B|1|About B", "A|2|About A", "C|3|About C"}));
}

TEST_F(ComDependencyTest, CommandsAreComparedExactly) {
  component("Z_A", "Alpha", "Zrv\\A");
  component("Y_B", "Beta", "Zrv\\B", {"Zrv\\A"});
  component("X_C", "Gamma", "Zrv\\C", {"Zrv\\B"});
  auto window = open();
  // A text names a row by its key; a number, as in the next SELECT, is a position counted from 1,
  // so 2 is Beta.
  command(*window, "SELECT", Variant(mainKey("Z_A")));
  EXPECT_EQ(names(window->lst_Coms()), (std::vector<std::string>{"Beta", "Gamma"}));
  command(*window, "SELECT", Variant(int32_t{2}));  // a number is an index
  EXPECT_EQ(window->vReport(), std::string(kHead) + "Beta\r\n\r\nGamma\tX_C\t1\r\n");

  // A key that names nothing keeps the selection and still lists the dependents afresh.
  setRecursive(*window, false);
  command(*window, "SELECT", Variant(mainKey("Z_A")));
  command(*window, "SELECT", Variant("NO SUCH KEY"));
  EXPECT_EQ(std::dynamic_pointer_cast<forms::ListItem>(window->lst_Main().SelectedItem())->Text(), "Alpha");
  EXPECT_EQ(names(window->lst_Coms()), (std::vector<std::string>{"Beta"}));

  // The mode may come as text and is turned into a number.
  command(*window, "VIEW.MODE", Variant("1"));
  EXPECT_EQ(window->lst_Coms().View(), 1);
  // Command names in lower case do nothing: the view stays 1 and the selection stays on Alpha.
  command(*window, "view.mode", Variant(int32_t{3}));
  command(*window, "select", Variant(int32_t{3}));
  EXPECT_EQ(window->lst_Coms().View(), 1);
  EXPECT_EQ(std::dynamic_pointer_cast<forms::ListItem>(window->lst_Main().SelectedItem())->Text(), "Alpha");

  // Installed after the window was built, so it is not listed before UPDATE reads the folder
  // again.
  component("W_D", "Delta", "Zrv\\D", {"Zrv\\A"});
  window->txt_Search().setText("zrv\\");
  command(*window, "UPDATE");
  EXPECT_EQ(window->lst_Main().count(), 4);
  // The box is still off, so only the direct dependents Beta and Delta count. With it on, Gamma
  // would make it 3.
  EXPECT_EQ(rows(window->lst_Main())[0], "Alpha|0001|0|2") << "rebuilt with the check box as it is";
}

TEST_F(ComDependencyTest, KeysStayUniqueForSharedActiveXNamesAndForIdsThatSpellTheSameKey) {
  // Two files whose descriptions give one ActiveX name.
  auto one = describe("Same", "One", "K\\One");
  auto two = describe("Same", "Two", "K\\Two");
  // The file names differ, but the keys come from the ActiveX name, so both would be the same; the
  // second gets a "2" at its end.
  put(installed(), "File1", one);
  put(installed(), "File2", two);
  auto window = open();
  ASSERT_EQ(window->lst_Main().count(), 2);
  EXPECT_EQ(window->lst_Main().itemAt(0).Key(), mainKey("Same"));
  EXPECT_EQ(window->lst_Main().itemAt(1).Key(), mainKey("Same") + "2");

  // "ID" + "X1" + rank 2 and "ID" + "X" + rank 12 spell one key; both dependents are listed.
  std::vector<Ref<cls_COMInfo>> infos{describe("Root", "Root", "Root")};
  auto dependent = [](const std::string& id) {
    auto info = describe(id, id, id);
    info->DEPENDS()->CLEAR();
    info->DEPENDS()->CREATE("Root");
    return info;
  };
  infos.push_back(dependent("X1"));
  // Nine fillers take ranks 3 to 11 and push "X" to rank 12. All depend on Root alone, so they
  // keep the order in which they are given.
  for (int i = 3; i <= 11; ++i) infos.push_back(dependent("F" + std::to_string(i)));
  infos.push_back(dependent("X"));
  window->fillFrom(infos);
  command(*window, "SELECT", Variant(int32_t{1}));
  forms::ListView& list = window->lst_Coms();
  ASSERT_EQ(list.count(), 11);
  // The first to ask for the key gets it; the later one must be given another, or its row would be
  // lost.
  EXPECT_EQ(list.itemAt(0).Key(), "IDX12");
  EXPECT_EQ(list.itemAt(10).Text(), "X");
  EXPECT_NE(list.itemAt(10).Key(), "IDX12");
}

TEST_F(ComDependencyTest, CopyPutsTheReportOnTheClipboardOrSaysThereIsNone) {
  auto window = open();  // an empty folder
  auto clipboard = forms::Clipboard::instance();
  clipboard->Clear();
  // A marker text: if it is still there after the click, the copy left the clipboard alone.
  clipboard->SetText("before");
  clickButton("but_Copy");
  Ref<cls_Connect> message = zrv::test::DialogUser::last("frm_DialogMessage");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->TEXT()->TEXT, kNothing);
  EXPECT_EQ(clipboard->GetText(), "before");
  // Forgets the first message, so that the one found next can only come from the print button.
  zrv::test::DialogUser::reset();
  clickButton("but_Print");
  ASSERT_TRUE(zrv::test::DialogUser::last("frm_DialogMessage"));
  EXPECT_EQ(zrv::test::DialogUser::last("frm_DialogMessage")->TEXT()->TEXT, kNothing);

  // A component without dependents: the header and the empty line. Names outside ASCII come back
  // as they went, through the clipboard's UTF-8.
  component("Solo", "S\xF6lo \xDF", "Zrv\\Solo");
  component("Dep", "D\xE9p", "Zrv\\Dep", {"Zrv\\Solo"});
  command(*window, "UPDATE");
  command(*window, "SELECT", Variant(mainKey("Dep")));
  clickButton("but_Copy");
  // The message belongs to an empty report, not to a component without dependents: Dep is
  // selected, so its header is copied.
  EXPECT_EQ(clipboard->GetText(), std::string(kHead) + "D\xE9p\r\n\r\n");
  command(*window, "SELECT", Variant(mainKey("Solo")));
  clickButton("but_Copy");
  EXPECT_EQ(clipboard->GetText(), std::string(kHead) + "S\xF6lo \xDF\r\n\r\nD\xE9p\tDep\t1\r\n");
}

// The share of dark pixels in a grey PGM picture that pdftoppm wrote.
double darkShare(const std::filesystem::path& pgm) {
  std::ifstream in(pgm, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  // Skips the single whitespace character that ends the PGM header; left in, it would shift the
  // pixels by one.
  in.get();
  // Stream buffer iterators take every byte as it is, where >> would drop pixels whose value
  // happens to be a blank.
  std::vector<unsigned char> pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Anything that is not a complete P5 picture gives -1, which is below every minimum the caller
  // checks. The size test also keeps the loop inside the data and the division away from zero.
  if (magic != "P5" || width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height) return -1;
  size_t dark = 0;
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
    if (pixels[i] < 128) ++dark;
  return static_cast<double>(dark) / (static_cast<double>(width) * height);
}

TEST_F(ComDependencyTest, PrintWritesTheReportInArialTenAndGoesOnToTheNextPage) {
  const std::filesystem::path pdf = scratch() / "report.pdf";
  // Set before the click, because it directs the printout to this file.
  test::EnvScope printerFile("ZRV_PRINTER_FILE", pdf.c_str());
  component("Root", "Root", "P\\Root");
  // Enough dependents for more than one A4 page at 10 points.
  for (int i = 0; i < 90; ++i)
    component("Leaf" + std::to_string(i), "Leaf " + std::to_string(i), "P\\Leaf" + std::to_string(i), {"P\\Root"});
  auto window = open();
  command(*window, "SELECT", Variant(mainKey("Root")));
  ASSERT_EQ(window->lst_Coms().count(), 90);
  clickButton("but_Print");
  ASSERT_TRUE(std::filesystem::exists(pdf));
  // Read after printing, so it is the font the report left set on the printer.
  const forms::FontDesc font = static_cast<forms::DrawSurface&>(*forms::Printer::current()).font();
  EXPECT_EQ(font.name, "Arial");
  EXPECT_EQ(font.size, 10);
  EXPECT_FALSE(font.italic);
  EXPECT_EQ(font.weight, 400);
  const std::filesystem::path prefix = scratch() / "page";
  // 40 dots per inch are plenty for a share of dark pixels. The paths are quoted for the shell.
  const std::string render = "pdftoppm -r 40 -gray '" + pdf.string() + "' '" + prefix.string() + "'";
  ASSERT_EQ(std::system(render.c_str()), 0);
  std::vector<std::filesystem::path> pages;
  for (const auto& e : std::filesystem::directory_iterator(scratch()))
    if (e.path().filename().string().rfind("page", 0) == 0) pages.push_back(e.path());
  std::sort(pages.begin(), pages.end());
  // The report has 92 lines: the header, the empty line and 90 dependents.
  ASSERT_EQ(pages.size(), 2u) << "ninety-odd lines fill one page and go on to a second";
  EXPECT_GT(darkShare(pages[0]), 0.005);
  EXPECT_GT(darkShare(pages[1]), 0.0005);
  // The second page holds only the rest of the lines, so it must be lighter than the first.
  EXPECT_LT(darkShare(pages[1]), darkShare(pages[0]));
#ifdef ZRV_COMPONENTS_SCREENSHOTS
  std::filesystem::create_directories(ZRV_COMPONENTS_SCREENSHOTS);
  const std::filesystem::path shot = std::filesystem::path(ZRV_COMPONENTS_SCREENSHOTS) / "frm_COMDependency-print";
  const std::string picture =
      "pdftoppm -r 60 -png -f 1 -l 1 -singlefile '" + pdf.string() + "' '" + shot.string() + "'";
  EXPECT_EQ(std::system(picture.c_str()), 0);
#endif
}

TEST_F(ComDependencyTest, ARunningBuildIgnoresNewRequestsAndStopsWhenTheWindowCloses) {
  component("Z_A", "Alpha", "Zrv\\A");
  component("Y_B", "Beta", "Zrv\\B", {"Zrv\\A"});
  auto window = open();
  const size_t builds = zrv::test::DialogUser::windows().size();
  bool sawBuilding = false;
  // Posted before the build starts, so it runs when the build lets the event loop turn, and all
  // three requests arrive in the middle of it.
  EventLoop::current().post([&] {
    sawBuilding = window->building();
    window->COMMAND("UPDATE", kNone, kNone, kNone, kNone);
    window->COMMAND("SELECT", Variant(int32_t{1}), kNone, kNone, kNone);
    forms::TestDriver::click("frm_COMDependency.but_Search");
  });
  command(*window, "UPDATE");
  // Shows that the requests really came during the build; had they run afterwards, the checks
  // below would prove nothing.
  EXPECT_TRUE(sawBuilding);
  // One progress window more means one build: neither the inner UPDATE nor the click on Search
  // started another.
  EXPECT_EQ(zrv::test::DialogUser::windows().size(), builds + 1);
  EXPECT_EQ(window->lst_Main().count(), 2);
  EXPECT_FALSE(window->lst_Main().SelectedItem()) << "the click during the build was not taken";

  EXPECT_EQ(operations()->VISIBLE, 1);
  // Closes the window from inside its own build. The reference held here keeps the object alive,
  // so its state can still be asked afterwards.
  EventLoop::current().post([&] { window->unloadForm(); });
  window->COMMAND("UPDATE", kNone, kNone, kNone, kNone);
  pump();
  EXPECT_FALSE(window->loaded()) << "the build does not load the closed window again";
  EXPECT_FALSE(window->building());
  EXPECT_EQ(operations()->VISIBLE, 0);
  EXPECT_FALSE(dynamic_cast<forms::Form&>(*zrv::test::DialogUser::lastWindow("frm_DialogProcess")).loaded());
}

TEST_F(ComDependencyTest, TheTopAreaSitsAboveTheListsAndTheWindowIsPictured) {
  component("Z_A", "Alpha", "Zrv\\A");
  component("Y_B", "Beta", "Zrv\\B", {"Zrv\\A"});
  auto window = open();
  const float top = window->bar_Top().Height() + window->bar_Sep().Height();
  EXPECT_EQ(window->bar_Top().Height(), 675);
  EXPECT_NEAR(window->bar_Sep().Height(), 85, 15);
  // Both lists begin four pixels, at 15 twips each, below the bar and its separator.
  EXPECT_EQ(window->lst_Main().Top(), top + 4 * 15);
  EXPECT_EQ(window->lst_Coms().Top(), top + 4 * 15);
  EXPECT_NEAR(window->bar_SepLine().Width(), window->Width() * 1.2, 15);
  // The main list's columns share its width less 26 pixels: 40, 20, 15 and 15 percent.
  const double spare = window->lst_Main().Width() / 15 - 26;
  const double shares[] = {0.40, 0.20, 0.15, 0.15};
  for (size_t c = 0; c < 4; ++c)
    EXPECT_NEAR(window->lst_Main().columns()[c]->widthPixels(), spare * shares[c], 1.0) << "column " << c + 1;

  selectMain(*window, "Alpha");
  // The dependents list has rows only after the selection above; a click on one of them brings up
  // the details panel, which the picture should show.
  clickRow("frm_COMDependency.lst_Coms", window->lst_Coms(), 0);
  EXPECT_TRUE(window->bar_Details2().Visible());
  const std::filesystem::path png = scratch() / "dependency.png";
  ASSERT_TRUE(forms::TestDriver::snapshot("frm_COMDependency", png.string()));
  EXPECT_GT(std::filesystem::file_size(png), 1000U);
#ifdef ZRV_COMPONENTS_SCREENSHOTS
  std::filesystem::create_directories(ZRV_COMPONENTS_SCREENSHOTS);
  // Without overwriting, a second run would fail on the picture left by the first.
  std::filesystem::copy_file(png, std::filesystem::path(ZRV_COMPONENTS_SCREENSHOTS) / "frm_COMDependency.png",
                             std::filesystem::copy_options::overwrite_existing);
#endif
}

}  // namespace
}  // namespace zrv::stavik::comwin::dependency
