// The file window on temporary trees mapped as drive D, driven as a user would through the test
// driver: the start (filters, recent files, start folder and its fallback, a pattern as item 1,
// the desktop), OK's roads (folder captions, network and relative names, drive names, patterns,
// the default extension, the overwrite question, the places that take no file), Abort, the close
// box, the list's events, the search box, the view setting read back by the next window, the
// deferred help and preview calls, the commands, the description's round trip and pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/core/Interfaces.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/foundation/ctl_Executor.h"
#include "controls/foundation/ctl_Frame.h"
#include "controls/foundation/ctl_ReEvent.h"
#include "controls/text/ctl_Label.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/files/frm_DialogFile.h"
#include "platform/PathMap.h"
#include "platform/SystemFolders.h"
#include "platform/Text.h"
#include "platform/forms/FormDescription.h"
#include "platform/forms/ImageCombo.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/ListView.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/dialogs/common/DialogFixture.h"
#include "tests/support/DialogUser.h"
#include "tests/support/TempFolder.h"

namespace zrv::gorvan::test {
namespace {

namespace fs = std::filesystem;
using stavik::cls_Collection;
using stavik::cls_Connect;
namespace user = zrv::test::DialogUser;

constexpr int32_t kFileUser = static_cast<int32_t>(0x80000001u);

void fileTouch(const fs::path& file) { std::ofstream(file) << "x"; }

// A handler that notes each call and may fail.
class Recorder : public Object, public stavik::tmp_Callback {
  ZRV_OBJECT(Recorder)
 public:
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override {
    calls.push_back({pCaller, pTopic, pData1.isMissing() ? std::string("<missing>") : pData1.toString(),
                     pData2.isMissing(), pDataObjet});
    if (fail) throw std::runtime_error("handler failed");
    return Variant();
  }
  struct Call {
    ObjectRef caller;
    std::string topic, data1;
    bool data2Missing;
    ObjectRef object;
  };
  std::vector<Call> calls;
  bool fail = false;
};
ZRV_CLASS(Recorder, "FileDialogTests", ClassKind::NotCreatable, "") {}

class FileDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    path::setDrive('D', tmp.path().string(), path::kFixed, "Daten");
    fs::create_directories(tmp.path() / "Docs");
    fs::create_directories(tmp.path() / "Desk");
    folders::setHost(SpecialFolder::Documents, (tmp.path() / "Docs").string());
    folders::setHost(SpecialFolder::Desktop, (tmp.path() / "Desk").string());
    mdl_CoreDevWrapper::hReg()->STORE()->STRINGVAL(
        kFileUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\Desktop", "D:\\Desk");
    user::install();
    user::reset();
  }
  void TearDown() override {
    user::reset();
    path::resetDrives();
    folders::setHost(SpecialFolder::Documents, "");
    folders::setHost(SpecialFolder::Desktop, "");
    DialogTest::TearDown();
  }
  fs::path dir(const std::string& relative) {
    const fs::path p = tmp.path() / relative;
    fs::create_directories(p);
    return p;
  }
  // A block as the front fills it: the start file, then the recent files.
  static Ref<cls_Connect> block(int32_t mode, const std::vector<std::string>& items,
                                const std::vector<std::string>& filter = {}, int32_t index = 0) {
    auto b = make<cls_Connect>();
    b->DIALOG()->MODE = mode;
    for (const std::string& i : items) b->FILE()->ITEMS()->add(i);
    for (const std::string& f : filter) b->DIALOG()->FILTER()->add(f);
    b->DIALOG()->FILTERINDEX = index;
    return b;
  }
  static Ref<frm_DialogFile> window(const Ref<cls_Connect>& b) {
    auto f = make<frm_DialogFile>();
    f->setvConnect(b);
    return f;
  }
  // Shows the window; the user's steps run once it is up; the window must have closed after them
  // (or stays open, for steps that leave it open: the test's last step closes it by the close box).
  bool run(const Ref<frm_DialogFile>& f, const std::function<void(frm_DialogFile&)>& steps, bool closeAfter = false) {
    return showModal<frm_DialogFile>(*f, [&](frm_DialogFile& w) {
      steps(w);
      if (closeAfter && w.loaded()) forms::TestDriver::close(w.Name());
    });
  }
  static std::vector<std::string> rowTexts(frm_DialogFile& f) {
    std::vector<std::string> out;
    const auto items = f.lst_Files().ListItemsObject();
    for (int32_t i = 1; i <= items->Count(); ++i) out.push_back(items->Item(Variant(i))->Text());
    return out;
  }
  // The user types the name and presses OK on the side bar.
  static void typeAndOk(frm_DialogFile& f, const std::string& name) {
    f.txt_Filename().setText(name);
    pressBar(f, "OK");
  }
  static void pressBar(frm_DialogFile& f, const std::string& id) {
    for (const kavrin::CmdBarItem& i : f.bar_Buttons().items())
      if (i.ID == id) {
        forms::TestDriver::clickAt(f.Name() + ".bar_Buttons", (i.Left + i.Width / 2) / 15, (i.Top + i.Height / 2) / 15);
        return;
      }
    ADD_FAILURE() << "no side bar button " << id;
  }
  static bool hasBarButton(frm_DialogFile& f, const std::string& id) {
    for (const kavrin::CmdBarItem& i : f.bar_Buttons().items())
      if (i.ID == id) return true;
    return false;
  }
  static Ref<forms::ListItem> rowNamed(frm_DialogFile& f, const std::string& text) {
    const auto items = f.lst_Files().ListItemsObject();
    for (int32_t i = 1; i <= items->Count(); ++i)
      if (items->Item(Variant(i))->Text() == text) return items->Item(Variant(i));
    return nullptr;
  }
  std::string d(const std::string& relative) const { return "D:\\" + relative; }

  zrv::test::TempFolder tmp;
};

TEST_F(FileDialog, StartsInTheStartFileFolderWithTheChosenFilter) {
  dir("Data/Sub");
  fileTouch(tmp.path() / "Data/a.txt");
  fileTouch(tmp.path() / "Data/b.txt");
  fileTouch(tmp.path() / "Data/c.doc");
  const std::vector<std::string> filter = {"Texte", "*.txt", "Alle", "*.*"};
  struct Case {
    int32_t index;
    int16_t line;
    std::string pattern;
    std::vector<std::string> rows;
  } cases[] = {
      {2, 1, "*.*", {"Sub", "a.txt", "b.txt", "c.doc"}},
      {3, 0, "*.txt", {"Sub", "a.txt", "b.txt"}},
      {0, 0, "*.txt", {"Sub", "a.txt", "b.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    auto b = block(stavik::ID_DialogMode_Load, {d("Data\\a.txt"), d("Data\\old.txt")}, filter, c.index);
    b->DIALOG()->CHOICE = 0;
    auto f = window(b);
    EXPECT_TRUE(run(f, [&](frm_DialogFile& w) {
      EXPECT_EQ(b->DIALOG()->CHOICE, 2);
      EXPECT_EQ(w.vFolder(), d("Data\\"));
      EXPECT_EQ(w.lst_Filter().ListCount(), 2);
      EXPECT_EQ(w.lst_Filter().ListIndex(), c.line);
      EXPECT_EQ(w.vFilePattern(), c.pattern);
      EXPECT_EQ(rowTexts(w), c.rows);
      // The recent files fill the name box's list; the existing start file is in the box.
      EXPECT_EQ(w.txt_Filename().ListCount(), 2);
      EXPECT_EQ(w.txt_Filename().Text(), "a.txt");
      EXPECT_EQ(w.Caption(), "Datei \xF6" "ffnen");
      pressBar(w, "ABORT");
    }));
    EXPECT_FALSE(f->loaded());
    EXPECT_EQ(b->DIALOG()->CHOICE, 2);
  }
}

TEST_F(FileDialog, OkTakesTheTypedNameAndClosesFromTheTimer) {
  dir("Data");
  auto b = block(stavik::ID_DialogMode_Load, {d("Data\\missing.txt"), d("Data\\old.txt")});
  auto f = window(b);
  EXPECT_TRUE(run(f, [&](frm_DialogFile& w) {
    // Open mode with a missing start file leaves the name box empty.
    EXPECT_EQ(w.txt_Filename().Text(), "");
    typeAndOk(w, "new.txt");
    // The handler only set the answer: the window is still there until the timer ticks.
    EXPECT_TRUE(w.loaded());
    EXPECT_TRUE(w.tmr_Unload().Enabled());
    EXPECT_FALSE(w.tmr_IconLoad().Enabled());
  }));
  EXPECT_FALSE(f->loaded());
  EXPECT_EQ(b->DIALOG()->CHOICE, 1);
  EXPECT_EQ(b->FILE()->ITEMS()->ITEM(1), d("Data\\new.txt"));
  EXPECT_EQ(b->FILE()->ITEMS()->ITEM(2), d("Data\\missing.txt"));
}

TEST_F(FileDialog, TheCloseBoxReturnsNoFile) {
  dir("Data");
  auto b = block(stavik::ID_DialogMode_Save, {d("Data\\x.txt")});
  auto f = window(b);
  EXPECT_TRUE(run(f, [&](frm_DialogFile& w) { EXPECT_EQ(w.txt_Filename().Text(), "x.txt"); }, true));
  EXPECT_FALSE(f->loaded());
  EXPECT_EQ(b->DIALOG()->CHOICE, 2);
  EXPECT_EQ(b->FILE()->ITEMS()->count(), 1);
}

TEST_F(FileDialog, AMissingStartFolderAndAPatternAsTheStartFile) {
  dir("Data/Sub");
  for (const char* n : {"a.txt", "b.txt", "c.doc"}) fileTouch(tmp.path() / "Data" / n);
  // No start file at all: the documents folder.
  {
    auto b = block(stavik::ID_DialogMode_Load, {});
    auto f = window(b);
    EXPECT_TRUE(run(f, [&](frm_DialogFile& w) {
      EXPECT_EQ(w.vFolder(), d("Docs\\"));
      pressBar(w, "ABORT");
    }));
  }
  // A folder that is gone: the documents folder too.
  {
    auto b = block(stavik::ID_DialogMode_Load, {d("Gone\\x.txt")});
    auto f = window(b);
    EXPECT_TRUE(run(f, [&](frm_DialogFile& w) {
      EXPECT_EQ(w.vFolder(), d("Docs\\"));
      pressBar(w, "ABORT");
    }));
  }
  // Save with a pattern in an existing folder and no recent files: the name box shows the
  // pattern and its list stays empty; OK with it lists the folder with the pattern instead of
  // closing.
  auto b = block(stavik::ID_DialogMode_Save, {d("Data\\*.txt")});
  auto f = window(b);
  EXPECT_TRUE(run(f, [&](frm_DialogFile& w) {
    EXPECT_EQ(w.vFolder(), d("Data\\"));
    EXPECT_EQ(w.txt_Filename().ListCount(), 0);
    EXPECT_EQ(w.txt_Filename().Text(), "*.txt");
    EXPECT_EQ(w.Caption(), "Datei speichern");
    pressBar(w, "OK");
    EXPECT_TRUE(w.loaded());
    EXPECT_FALSE(w.tmr_Unload().Enabled());
    EXPECT_EQ(w.vFilePattern(), "*.txt");
    EXPECT_EQ(rowTexts(w), (std::vector<std::string>{"Sub", "a.txt", "b.txt"}));
    EXPECT_EQ(w.txt_Filename().Text(), "*.txt");
  }, true));
  EXPECT_EQ(b->DIALOG()->CHOICE, 2);
  // A lone pattern stays item 1; with recent files behind it, it is removed.
  EXPECT_EQ(b->FILE()->ITEMS()->items(), (std::vector<std::string>{d("Data\\*.txt")}));
  auto two = block(stavik::ID_DialogMode_Save, {d("Data\\*.txt"), d("Data\\a.txt")});
  EXPECT_TRUE(run(window(two), [&](frm_DialogFile& w) {
    EXPECT_EQ(two->FILE()->ITEMS()->items(), (std::vector<std::string>{d("Data\\a.txt")}));
    EXPECT_EQ(w.txt_Filename().Text(), "a.txt");
    pressBar(w, "ABORT");
  }));
}

TEST_F(FileDialog, TheDesktopStartsAsItsVirtualRootAndOkNamesItsFolder) {
  fileTouch(tmp.path() / "Desk" / "note.txt");
  auto b = block(stavik::ID_DialogMode_Save, {d("Desk\\note.txt")});
  auto f = window(b);
  EXPECT_TRUE(run(f, [&](frm_DialogFile& w) {
    EXPECT_EQ(w.vFolder(), "DESKTOP:\\");
    EXPECT_EQ(w.vParent(), "");
    typeAndOk(w, "brief.txt");
  }));
  EXPECT_EQ(b->DIALOG()->CHOICE, 1);
  EXPECT_EQ(b->FILE()->ITEMS()->ITEM(1), d("Desk\\brief.txt"));
}

// OK's roads, each from a fresh window on D:\Data\ (sub folders "Sub" and "Sub\Deep", a file).
TEST_F(FileDialog, OkNavigatesOrChoosesByWhatWasTyped) {
  dir("Data/Sub/Deep");
  fileTouch(tmp.path() / "Data/old.txt");
  struct Case {
    std::string typed;
    std::string folderAfter;  // where the window stands after OK
    std::string chosen;       // "" when the window stays open
    std::string boxAfter;
  } cases[] = {
      {"sub", d("Data\\Sub\\"), "", ""},                      // a folder's caption, any case
      {"Sub\\report.txt", d("Data\\Sub\\"), d("Data\\Sub\\report.txt"), ""},
      {"nope\\report.txt", d("Data\\"), d("Data\\report.txt"), ""},
      {"Sub\\Deep\\", d("Data\\Sub\\Deep\\"), "", "Sub\\Deep\\"},  // a folder path: go there, choose nothing
      {"D:\\Data\\Sub\\x.txt", d("Data\\Sub\\"), d("Data\\Sub\\x.txt"), ""},
      {"D:", "D:\\", "", "D:"},                                // a drive alone: its root
      {"D:y.txt", "D:\\", "D:\\y.txt", ""},                    // a drive and a name: in its root
      {"..", "D:\\", "", ".."},
      {".", d("Data\\"), "", "."},
      {"*.doc", d("Data\\"), "", "*.doc"},
      {"OLD.TXT", d("Data\\"), d("Data\\old.txt"), ""},  // item 1 already, in another case
      {"Sub/slash.txt", d("Data\\Sub\\"), d("Data\\Sub\\slash.txt"), ""},  // "/" separates as "\\" does
      {".\\Sub\\.\\", d("Data\\Sub\\"), "", ".\\Sub\\.\\"},        // "." names the folder it stands in
  };
  // The roads that only navigate share one window, each from D:\Data\ again.
  auto stays = block(stavik::ID_DialogMode_Load, {d("Data\\old.txt")});
  EXPECT_TRUE(run(window(stays), [&](frm_DialogFile& w) {
    for (const Case& c : cases) {
      if (!c.chosen.empty()) continue;
      SCOPED_TRACE(c.typed);
      w.hGoFolder(d("Data\\"));
      typeAndOk(w, c.typed);
      EXPECT_EQ(w.vFolder(), c.folderAfter);
      EXPECT_EQ(w.txt_Filename().Text(), c.boxAfter);
      EXPECT_FALSE(w.tmr_Unload().Enabled());
    }
  }, true));
  EXPECT_EQ(stays->DIALOG()->CHOICE, 2);
  for (const Case& c : cases) {
    if (c.chosen.empty()) continue;
    SCOPED_TRACE(c.typed);
    auto b = block(stavik::ID_DialogMode_Load, {d("Data\\old.txt")});
    std::string folderAfter;
    EXPECT_TRUE(run(window(b), [&](frm_DialogFile& w) {
      typeAndOk(w, c.typed);
      folderAfter = w.vFolder();
    }));
    EXPECT_EQ(folderAfter, c.folderAfter);
    EXPECT_EQ(b->DIALOG()->CHOICE, 1);
    EXPECT_EQ(b->FILE()->ITEMS()->ITEM(1), c.chosen);
  }
}

TEST_F(FileDialog, ANetworkPathIsGoneToWithItsBackslash) {
  dir("net/srv/pub");
  path::setNetworkRoot((tmp.path() / "net").string());
  auto b = block(stavik::ID_DialogMode_Load, {d("x.txt")});
  EXPECT_TRUE(run(window(b), [&](frm_DialogFile& w) {
    typeAndOk(w, "\\\\srv\\pub");
    EXPECT_EQ(w.vFolder(), "\\\\srv\\pub\\");
    EXPECT_EQ(w.txt_Filename().Text(), "");
  }, true));
  path::setNetworkRoot("");
  EXPECT_EQ(b->DIALOG()->CHOICE, 2);
}

TEST_F(FileDialog, SavingAddsTheDefaultExtensionAndAsksBeforeOverwriting) {
  dir("Data");
  fileTouch(tmp.path() / "Data/exists.txt");
  for (const char* ext : {"txt", ".txt"}) {
    SCOPED_TRACE(ext);
    auto b = block(stavik::ID_DialogMode_Save, {d("Data\\a.txt")});
    b->FILE()->DEFEXT = ext;
    EXPECT_TRUE(run(window(b), [&](frm_DialogFile& w) { typeAndOk(w, "report"); }));
    EXPECT_EQ(b->FILE()->ITEMS()->ITEM(1), d("Data\\report.txt"));
    auto kept = block(stavik::ID_DialogMode_Save, {d("Data\\a.txt")});
    kept->FILE()->DEFEXT = ext;
    EXPECT_TRUE(run(window(kept), [&](frm_DialogFile& w) { typeAndOk(w, "report.md"); }));
    EXPECT_EQ(kept->FILE()->ITEMS()->ITEM(1), d("Data\\report.md"));
  }
  // The overwrite question answered No: the window stays, nothing chosen, the box empty; the
  // close box then returns no file.
  auto b = block(stavik::ID_DialogMode_Save, {d("Data\\a.txt")});
  b->DIALOG()->WARNING = true;
  user::choose(stavik::ID_MessageSel_No);
  bool open = false;
  std::string box = "?";
  EXPECT_TRUE(run(window(b), [&](frm_DialogFile& w) {
    typeAndOk(w, "exists.txt");
    open = w.loaded() && !w.tmr_Unload().Enabled();
    box = w.txt_Filename().Text();
  }, true));
  EXPECT_TRUE(open);
  EXPECT_EQ(box, "");
  EXPECT_EQ(b->DIALOG()->CHOICE, 2);
  ASSERT_FALSE(user::shown().empty());
  const auto question = user::last("frm_DialogMessage");
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->TEXT()->TEXT, "Wollen Sie die Datei '" + d("Data\\exists.txt") + "' wirklich \xFC" "berschreiben?");
  EXPECT_EQ(question->DIALOG()->TITLE, "Achtung!");
  // Yes takes it; choosing item 1 again (other case, blanks) adds no second entry.
  auto yes = block(stavik::ID_DialogMode_Save, {" " + upper(d("Data\\exists.txt")) + " "});
  yes->DIALOG()->WARNING = true;
  user::choose(stavik::ID_MessageSel_Yes);
  EXPECT_TRUE(run(window(yes), [&](frm_DialogFile& w) { typeAndOk(w, "exists.txt"); }));
  EXPECT_EQ(yes->DIALOG()->CHOICE, 1);
  EXPECT_EQ(yes->FILE()->ITEMS()->count(), 1);
}

TEST_F(FileDialog, PlacesWithoutAFolderTakeNoFile) {
  auto b = block(stavik::ID_DialogMode_Save, {d("x.txt")});
  user::answerMessages(stavik::ID_MessageSel_OK);
  for (const char* place : {"WORKSTATION:\\", "FAVORITES:\\"}) {
    SCOPED_TRACE(place);
    user::reset();
    user::answerMessages(stavik::ID_MessageSel_OK);
    bool open = false;
    EXPECT_TRUE(run(window(b), [&](frm_DialogFile& w) {
      w.hGoFolder(place);
      typeAndOk(w, "file.txt");
      open = w.loaded() && !w.tmr_Unload().Enabled();
    }, true));
    EXPECT_TRUE(open);
    EXPECT_EQ(b->DIALOG()->CHOICE, 2);
    const auto refusal = user::last("frm_DialogMessage");
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->TEXT()->TEXT, "Hier k\xF6nnen Sie keine Datei ausw\xE4hlen!");
  }
  // The drive's caption in the computer view opens the drive.
  EXPECT_TRUE(run(window(b), [&](frm_DialogFile& w) {
    w.hGoFolder("WORKSTATION:\\");
    const auto drive = rowNamed(w, "Daten (D:)");
    ASSERT_NE(drive, nullptr);
    typeAndOk(w, "daten (d:)");
    EXPECT_EQ(w.vFolder(), "D:\\");
  }, true));
}

TEST_F(FileDialog, TheListsRowsClickDoubleClickAndKeys) {
  dir("Data/Sub");
  fileTouch(tmp.path() / "Data/a.txt");
  auto b = block(stavik::ID_DialogMode_Load, {d("Data\\x.txt")});
  auto f = window(b);
  EXPECT_TRUE(run(f, [&](frm_DialogFile& w) {
    forms::ListView& list = w.lst_Files();
    // A folder row: the type only, the name box unchanged.
    const auto sub = rowNamed(w, "Sub");
    ASSERT_NE(sub, nullptr);
    sub->setSelected(true);
    w.rowClick(sub);
    EXPECT_EQ(w.lab_FileInfo().Caption(), "Typ: Ordner");
    EXPECT_EQ(w.txt_Filename().Text(), "");
    // A file row: its name goes into the box.
    const auto a = rowNamed(w, "a.txt");
    a->setSelected(true);
    w.rowClick(a);
    EXPECT_EQ(w.txt_Filename().Text(), "a.txt");
    EXPECT_EQ(w.lab_FileInfo().Caption().rfind("Typ: ", 0), 0u);
    // OK with an empty box while a file row is selected and the list has no focus: nothing.
    w.txt_Filename().setText("");
    w.vListFocus = false;
    w.command("dialog.ok();");
    EXPECT_TRUE(w.loaded());
    EXPECT_FALSE(w.tmr_Unload().Enabled());
    // Backspace in the list goes up; a double click on a location row opens it.
    list.SetFocus();
    forms::TestDriver::keys("{BACKSPACE}");
    pump();
    EXPECT_EQ(w.vFolder(), "D:\\");
    const auto data = rowNamed(w, "Data");
    ASSERT_NE(data, nullptr);
    data->setSelected(true);
    w.openSelected();
    EXPECT_EQ(w.vFolder(), d("Data\\"));
    // Back, forward and up by the buttons (the history holds Data, D:\ and then Sub).
    rowNamed(w, "Sub")->setSelected(true);
    w.openSelected();
    forms::TestDriver::click(w.Name() + ".but_Previous");
    EXPECT_EQ(w.vFolder(), "D:\\");
    forms::TestDriver::click(w.Name() + ".but_NavNext");
    EXPECT_EQ(w.vFolder(), d("Data\\Sub\\"));
    forms::TestDriver::click(w.Name() + ".but_FolderUp");
    EXPECT_EQ(w.vFolder(), d("Data\\"));
    // The double click on a file takes it through OK.
    rowNamed(w, "a.txt")->setSelected(true);
    w.rowClick(rowNamed(w, "a.txt"));
    w.openSelected();
    EXPECT_TRUE(w.tmr_Unload().Enabled());
  }));
  EXPECT_EQ(b->DIALOG()->CHOICE, 1);
  EXPECT_EQ(b->FILE()->ITEMS()->ITEM(1), d("Data\\a.txt"));
}

TEST_F(FileDialog, TheLocationBoxTheNameBoxsListAndTheColumnSort) {
  dir("Data/Sub");
  dir("Other");
  for (const char* n : {"b.txt", "a.txt", "c.txt"}) fileTouch(tmp.path() / "Data" / n);
  auto b = block(stavik::ID_DialogMode_Load, {d("Data\\b.txt"), d("Other\\old.txt")});
  EXPECT_TRUE(run(window(b), [&](frm_DialogFile& w) {
    // The box: the current path under its drive, the current folder selected; a choice goes there.
    forms::ImageCombo& box = w.lst_Folder();
    const auto chosen = std::dynamic_pointer_cast<forms::ComboItem>(box.SelectedItem());
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->Key(), upper(d("Data\\")));
    EXPECT_EQ(chosen->Indentation(), 3);
    box.item(Variant(std::string("WORKSTATION:\\")))->setSelected(true);
    w.folderBoxClick();
    EXPECT_EQ(w.vFolder(), "WORKSTATION:\\");
    // A line of the name box's list: its folder, its name in the box.
    w.txt_Filename().setText(d("Other\\old.txt"));
    w.filenameClick();
    EXPECT_EQ(w.vFolder(), d("Other\\"));
    EXPECT_EQ(w.txt_Filename().Text(), "old.txt");
    // Sorting by the name column: ascending, then reversed.
    w.hGoFolder(d("Data\\"));
    const auto name = w.lst_Files().ColumnHeadersObject()->Item(Variant(int32_t{1}));
    w.lst_Files().ColumnClick.raise(name);
    EXPECT_EQ(rowTexts(w), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "Sub"}));
    w.lst_Files().ColumnClick.raise(name);
    EXPECT_EQ(rowTexts(w), (std::vector<std::string>{"Sub", "c.txt", "b.txt", "a.txt"}));
    pressBar(w, "ABORT");
  }));
}

TEST_F(FileDialog, TheSearchBoxFiltersAndListsAgainOnAShorterText) {
  dir("Data");
  for (const char* n : {"alpha.txt", "beta.txt", "Gamma.doc", "delta.txt"}) fileTouch(tmp.path() / "Data" / n);
  auto b = block(stavik::ID_DialogMode_Load, {d("Data\\x.txt")});
  EXPECT_TRUE(run(window(b), [&](frm_DialogFile& w) {
    forms::ComboBox& search = w.txt_SearchFor();
    forms::TestDriver::type(w.Name() + ".txt_SearchFor", "a");
    EXPECT_EQ(rowTexts(w), (std::vector<std::string>{"alpha.txt", "beta.txt", "delta.txt", "Gamma.doc"}));
    const int listed = w.view().listings();
    forms::TestDriver::type(w.Name() + ".txt_SearchFor", "l");
    EXPECT_EQ(w.view().listings(), listed) << "a longer text filters the rows there";
    EXPECT_EQ(rowTexts(w), (std::vector<std::string>{"alpha.txt"}));
    EXPECT_EQ(w.lab_FileCount().TEXT(), "1 Treffer f\xFCr *al*");
    // The first hit is selected and, a file, named in the box.
    EXPECT_EQ(w.txt_Filename().Text(), "alpha.txt");
    // The second letter deleted: listed again, filtered by the first.
    search.setText("a");
    EXPECT_EQ(w.view().listings(), listed + 1);
    EXPECT_EQ(rowTexts(w).size(), 4u);
    search.setText("*");
    EXPECT_EQ(w.lab_FileCount().TEXT(), "4 Treffer f\xFCr *");
    search.setText("GAM");
    EXPECT_EQ(rowTexts(w), (std::vector<std::string>{"Gamma.doc"}));
    search.setText("**");
    EXPECT_EQ(rowTexts(w).size(), 4u);
    EXPECT_EQ(w.lab_FileCount().TEXT().find("Treffer"), std::string::npos);
    // A new filter empties the search box and lists with its pattern.
    search.setText("zzz");
    EXPECT_TRUE(rowTexts(w).empty());
    EXPECT_EQ(w.lab_FileCount().TEXT(), "0 Treffer f\xFCr *zzz*");
    w.command("SHOWALL");
    EXPECT_EQ(search.Text(), "");
    EXPECT_EQ(rowTexts(w).size(), 4u);
    pressBar(w, "ABORT");
  }));
}

TEST_F(FileDialog, TheFilterBoxAndTheShowAllLink) {
  dir("Data");
  for (const char* n : {"a.txt", "b.doc", "c.doc"}) fileTouch(tmp.path() / "Data" / n);
  auto b = block(stavik::ID_DialogMode_Load, {d("Data\\x.txt")}, {"Texte", "*.txt", "Word", "*.doc"}, 1);
  EXPECT_TRUE(run(window(b), [&](frm_DialogFile& w) {
    EXPECT_EQ(rowTexts(w), (std::vector<std::string>{"a.txt"}));
    EXPECT_NE(w.lab_FileCount().TEXT().find("SHOWALL"), std::string::npos);
    w.txt_SearchFor().setText("a");
    w.lst_Filter().setListIndex(1);
    w.filterClick();
    EXPECT_EQ(w.vFilePattern(), "*.doc");
    EXPECT_EQ(w.txt_SearchFor().Text(), "");
    EXPECT_EQ(rowTexts(w), (std::vector<std::string>{"b.doc", "c.doc"}));
    // The count line's link reaches the executor: every file, the filter box as it was.
    w.ctl_Executor().DoExecute("ShowAll");
    EXPECT_EQ(w.vFilePattern(), "*.*");
    EXPECT_EQ(rowTexts(w).size(), 3u);
    EXPECT_EQ(w.lst_Filter().ListIndex(), 1);
    pressBar(w, "ABORT");
  }));
}

TEST_F(FileDialog, TheViewIsStoredAndReadBackByTheNextWindow) {
  dir("Data");
  mdl_CoreDevWrapper::hReg()->STORE()->LONGVAL(kFileUser, frm_DialogFile::kViewSetting, 1);
  auto b = block(stavik::ID_DialogMode_Load, {d("Data\\x.txt")});
  EXPECT_TRUE(run(window(b), [&](frm_DialogFile& w) {
    EXPECT_EQ(w.lst_Files().View(), forms::lvwSmallIcon);
    w.viewChoice("view.details");
    EXPECT_EQ(w.lst_Files().View(), forms::lvwReport);
    w.viewChoice("VIEW.UNKNOWN");  // stores the view as it stands
    EXPECT_EQ(w.lst_Files().View(), forms::lvwReport);
    pressBar(w, "ABORT");
  }));
  EXPECT_EQ(mdl_CoreDevWrapper::hReg()->READ()->LONGVAL(kFileUser, frm_DialogFile::kViewSetting, -1), 3);
  EXPECT_TRUE(run(window(block(stavik::ID_DialogMode_Load, {d("Data\\x.txt")})), [&](frm_DialogFile& w) {
    EXPECT_EQ(w.lst_Files().View(), forms::lvwReport);
    pressBar(w, "ABORT");
  }));
}

TEST_F(FileDialog, HelpAndPreviewRunLaterAndTheirErrorsAreSwallowed) {
  dir("Data");
  fileTouch(tmp.path() / "Data/a.txt");
  auto help = make<Recorder>();
  auto preview = make<Recorder>();
  help->fail = true;
  preview->fail = true;
  // Without handlers: no Help button, and Help does nothing.
  EXPECT_TRUE(run(window(block(stavik::ID_DialogMode_Load, {d("Data\\x.txt")})), [&](frm_DialogFile& w) {
    EXPECT_FALSE(hasBarButton(w, "HELP"));
    w.command("DIALOG.HELP();");
    EXPECT_EQ(w.ctl_ReEvent().COUNT(), 0);
    w.rowClick(rowNamed(w, "a.txt"));
    EXPECT_EQ(w.ctl_ReEvent().COUNT(), 0);
    pressBar(w, "ABORT");
  }));
  auto b = block(stavik::ID_DialogMode_Load, {d("Data\\x.txt")});
  b->CALLBACK()->HELP = help;
  b->CALLBACK()->PREVIEW = preview;
  auto f = window(b);
  EXPECT_TRUE(run(f, [&](frm_DialogFile& w) {
    EXPECT_TRUE(hasBarButton(w, "HELP"));
    pressBar(w, "HELP");
    EXPECT_TRUE(help->calls.empty()) << "not from inside the click";
    EXPECT_EQ(w.ctl_ReEvent().COUNT(), 1);
    w.ctl_ReEvent().tick();
    ASSERT_EQ(help->calls.size(), 1u);
    EXPECT_EQ(help->calls[0].topic, "FILE.HELP");
    EXPECT_TRUE(same(help->calls[0].caller, f));
    EXPECT_EQ(help->calls[0].data1, "<missing>");
    EXPECT_EQ(w.ctl_ReEvent().COUNT(), 0) << "taken off although the handler failed";
    // A folder row asks for no preview; a file row does, with its key and the picture box.
    w.rowClick(rowNamed(w, "a.txt"));
    EXPECT_EQ(w.ctl_ReEvent().COUNT(), 0) << "nothing selected";
    rowNamed(w, "a.txt")->setSelected(true);
    w.rowClick(rowNamed(w, "a.txt"));
    w.ctl_ReEvent().tick();
    ASSERT_EQ(preview->calls.size(), 1u);
    EXPECT_EQ(preview->calls[0].topic, "FILE.PREVIEW");
    EXPECT_EQ(preview->calls[0].data1, upper(d("Data\\a.txt")));
    EXPECT_TRUE(preview->calls[0].data2Missing);
    EXPECT_TRUE(same(preview->calls[0].object, w.pic_Preview().self()));
    EXPECT_TRUE(w.loaded());
    pressBar(w, "ABORT");
  }));
  // The calls hold the window, which holds the block, which holds the handlers.
  help->calls.clear();
  preview->calls.clear();
}

TEST_F(FileDialog, CreatingAFolderGoesThere) {
  dir("Data");
  auto b = block(stavik::ID_DialogMode_Load, {d("Data\\x.txt")});
  user::enter("Neu");
  EXPECT_TRUE(run(window(b), [&](frm_DialogFile& w) {
    w.hCreateFolder();
    EXPECT_EQ(w.vFolder(), d("Data\\Neu\\"));
    pressBar(w, "ABORT");
  }));
  EXPECT_TRUE(fs::is_directory(tmp.path() / "Data" / "Neu"));
}

TEST_F(FileDialog, EnglishTextsAndTheDescriptionsRoundTrip) {
  english();
  dir("Data");
  EXPECT_TRUE(run(window(block(stavik::ID_DialogMode_Load, {d("Data\\x.txt")})), [&](frm_DialogFile& w) {
    EXPECT_EQ(w.Caption(), "Open file");
    EXPECT_EQ(w.frm_Preview().TEXT(), "Preview");
    EXPECT_EQ(w.findControl("but_Previous")->ToolTipText(), "Back");
    EXPECT_EQ(dynamic_cast<forms::Label&>(*w.findControl("Label1")).Caption(), "Search in:");
    EXPECT_EQ(w.lab_FileCount().TEXT(), "0 files");
    pressBar(w, "ABORT");
  }));
  const std::string design = hFileDialogDesign();
  const std::string written = forms::writeFormDescription(forms::readFormDescription(design));
  EXPECT_EQ(written, design);
}

TEST_F(FileDialog, PicturesOfItsViews) {
  dir("Data/Projekte");
  dir("Data/Archiv");
  for (const char* n : {"Brief.txt", "Tabelle.csv", "notiz", ".versteckt"}) fileTouch(tmp.path() / "Data" / n);
  auto b = block(stavik::ID_DialogMode_Load, {d("Data\\Brief.txt")}, {"Alle Dateien", "*.*", "Texte", "*.txt"}, 1);
  EXPECT_TRUE(run(window(b), [&](frm_DialogFile& w) {
    w.viewChoice("VIEW.LIST");
    pump();
    picture(w, "file-dialog-folder-list.png");
    w.viewChoice("VIEW.DETAILS");
    pump();
    picture(w, "file-dialog-folder-details.png");
    w.hGoFolder("WORKSTATION:\\");
    pump();
    picture(w, "file-dialog-computer-details.png");
    w.viewChoice("VIEW.LIST");
    pump();
    picture(w, "file-dialog-computer-list.png");
    w.hGoFolder("DESKTOP:\\");
    pump();
    picture(w, "file-dialog-desktop-list.png");
    w.viewChoice("VIEW.DETAILS");
    pump();
    picture(w, "file-dialog-desktop-details.png");
    w.viewChoice("VIEW.LARGE");
    pump();
    picture(w, "file-dialog-desktop-large.png");
    pressBar(w, "ABORT");
  }));
  english();
  auto save = block(stavik::ID_DialogMode_Save, {d("Data\\Brief.txt")}, {"Text files", "*.txt"}, 1);
  EXPECT_TRUE(run(window(save), [&](frm_DialogFile& w) {
    w.viewChoice("VIEW.LIST");
    pump();
    picture(w, "file-dialog-english-save.png");
    pressBar(w, "ABORT");
  }));
}

}  // namespace
}  // namespace zrv::gorvan::test
