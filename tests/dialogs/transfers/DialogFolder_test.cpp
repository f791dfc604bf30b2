// The folder dialog driven as a user would on temporary trees mapped as a drive: the start cases
// as a table (missing start folder, the desktop, a start without its final "\", a wildcard item
// dropped only with two items), OK with and without the list's focus, the refusals in the views
// and the desktop's answer, the recent list kept, abort and the close box, the help deferred, the
// path box's indentation, making a folder (an existing name opens it), the categories, Backspace,
// sorting, the view stored, favourites shared with the file dialog's tools, the network levels,
// the description written back unchanged and pictures of the main views.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "classlib/core/Interfaces.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/mdl_Registry.h"
#include "classlib/ui/cls_Dialog.h"
#include "classlib/ui/cls_CmdBarButton.h"
#include "classlib/ui/cls_DialogFolderFavorite.h"
#include "controls/foundation/ctl_ReEvent.h"
#include "controls/text/ctl_Steps.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/transfers/frm_DialogFolder.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/SystemFolders.h"
#include "platform/forms/ImageCombo.h"
#include "platform/forms/ListView.h"
#include "tests/dialogs/transfers/TransferFixture.h"
#include "tests/support/FolderUser.h"
#include "tests/support/TempFolder.h"

namespace zrv::gorvan::test {

// A help handler that records its calls and then fails, as a careless host's handler might.
class cls_FolderHelpRecorder : public Object, public stavik::tmp_Callback {
  ZRV_OBJECT(cls_FolderHelpRecorder)
 public:
  // Notes the call before throwing, so the test can tell that the handler was reached although it
  // fails.
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant&, const Variant&,
                   const ObjectRef&) override {
    topics.push_back(pTopic);
    // Keeps the result of the type check and not the caller itself, so the recorder does not
    // prolong the life of the form.
    callerWasForm = std::dynamic_pointer_cast<frm_DialogFolder>(pCaller) != nullptr;
    throw std::runtime_error("the host's help failed");
  }
  std::vector<std::string> topics;
  bool callerWasForm = false;
};
ZRV_CLASS(cls_FolderHelpRecorder, "ZRV_Test", ClassKind::NotCreatable, "") { c.implements("tmp_Callback"); }

namespace {

namespace fs = std::filesystem;
namespace user = zrv::test::DialogUser;
namespace folderUser = zrv::test::FolderUser;

// Maps a temporary tree as drive D and places the documents and the desktop in it, so the paths in
// the tests are the same on every machine. `block` carries the request into the dialog and the
// answer back out.
class DialogFolder : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    path::setDrive('D', tmp.path().string(), path::kFixed, "Daten");
    // Work holds "Zeta" and "alpha" with differing case, and A holds B, which gives the tests a
    // path three levels deep below the drive.
    for (const char* d : {"Docs", "Desk/OnDesk", "Work/A/B", "Work/Zeta", "Work/alpha"}) fs::create_directories(tmp.path() / d);
    folders::setHost(SpecialFolder::Documents, (tmp.path() / "Docs").string());
    folders::setHost(SpecialFolder::Desktop, (tmp.path() / "Desk").string());
  }
  // The special folders and the drive map are shared by the whole process and point into this
  // test's temporary folder, so they are reset before that folder goes.
  void TearDown() override {
    folders::setHost(SpecialFolder::Documents, "");
    folders::setHost(SpecialFolder::Desktop, "");
    path::resetDrives();
    TransferTest::TearDown();
  }
  // Shows the dialog on the block; pUser runs once it is up.
  Ref<frm_DialogFolder> run(const std::function<void(frm_DialogFolder&)>& pUser) {
    // The block is handed over before SHOW, which reads its start folder from it. pUser must close
    // the window: SHOW returns after that, and the form is expected to be unloaded by then. The
    // returned form can still be inspected.
    auto f = make<frm_DialogFolder>();
    f->setvConnect(block);
    user::answer([&pUser](forms::Form& form, stavik::cls_Connect&) { pUser(dynamic_cast<frm_DialogFolder&>(form)); });
    dispatch::invoke(f->self(), "SHOW", int32_t{1});
    EXPECT_FALSE(f->loaded());
    return f;
  }
  // Fills FILE.ITEMS, which serves as the recent list and supplies the start folder; call it
  // before run().
  void start(const std::vector<std::string>& items) {
    for (const std::string& i : items) block->FILE()->ITEMS()->add(i);
  }
  static std::vector<std::string> rowTexts(frm_DialogFolder& w) {
    std::vector<std::string> out;
    const auto items = w.lst_Files().ListItemsObject();
    for (int32_t i = 1; i <= items->Count(); ++i) out.push_back(items->Item(Variant(i))->Text());
    return out;
  }
  // Selects a row without opening it. Keys of folders on the drive are the path in upper case with
  // a trailing backslash, as in "D:\\WORK\\A\\". The assertion leaves this helper alone, not the
  // calling test.
  static void selectRow(frm_DialogFolder& w, const std::string& key) {
    const Ref<forms::ListItem> item = folderUser::rowOf(w, key);
    ASSERT_TRUE(item) << key;
    w.lst_Files().setSelectedItem(item);
  }
  std::vector<std::string> items() const { return block->FILE()->ITEMS()->items(); }

  zrv::test::TempFolder tmp;
  // Tests that show the dialog for several cases put a new block here, so items and CHOICE do not
  // carry over.
  Ref<stavik::cls_Connect> block = make<stavik::cls_Connect>();
};

TEST_F(DialogFolder, StartFolderCases) {
  struct Case {
    std::vector<std::string> items;
    const char* folder;       // where the dialog starts
    std::vector<std::string> left;  // FILE.ITEMS after loading
  };
  const std::vector<Case> cases = {
      {{}, "D:\\Docs\\", {}},
      {{"D:\\Missing\\"}, "D:\\Docs\\", {"D:\\Missing\\"}},
      {{"D:\\Work"}, "D:\\Work\\", {"D:\\Work"}},
      {{"d:\\desk\\ "}, "DESKTOP:\\", {"d:\\desk\\"}},
      {{"D:\\Work\\*.txt"}, "D:\\Docs\\", {"D:\\Work\\*.txt"}},
      {{"D:\\Work\\*.txt", "D:\\Work\\A\\", "D:\\Docs\\"}, "D:\\Docs\\", {"D:\\Docs\\", "D:\\Work\\A\\"}},
  };
  for (const Case& c : cases) {
    block = make<stavik::cls_Connect>();
    start(c.items);
    std::string folder, caption;
    int32_t choice = 0;
    run([&](frm_DialogFolder& w) {
      folder = w.view().folder();
      caption = w.Caption();
      // Read while the dialog is still open: CHOICE is already 2 then, so any way of closing that
      // does not set it counts as an abort.
      choice = block->DIALOG()->CHOICE;
      press(w, "bar_Buttons", "ABORT");
    });
    EXPECT_EQ(folder, c.folder) << (c.items.empty() ? "" : c.items[0]);
    EXPECT_EQ(items(), c.left);
    EXPECT_EQ(caption, "Ordner w\xE4hlen");
    EXPECT_EQ(choice, 2);
    EXPECT_EQ(block->DIALOG()->CHOICE, 2);
  }
}

TEST_F(DialogFolder, OkWithAndWithoutTheListsFocusAndTheRecentListKept) {
  start({"D:\\Work\\", "D:\\Docs\\", "d:\\work\\a\\"});
  block->DIALOG()->TITLE = "Ziel";
  std::string caption;
  std::vector<std::string> afterFocusedOk;
  bool stillLoaded = false;
  run([&](frm_DialogFolder& w) {
    caption = w.Caption();
    // With the list's focus OK opens the selected row and the dialog stays.
    w.lst_Files().SetFocus();
    // The focus event has to be handled before vListFocus tells the truth, and the branch OK takes
    // depends on that flag.
    folderUser::pumpEvents();
    ASSERT_TRUE(w.vListFocus);
    selectRow(w, "D:\\WORK\\A\\");
    // Written in lower case where other tests use capitals: the command is understood either way.
    w.runCommand("dialog.ok();");
    stillLoaded = w.loaded();
    afterFocusedOk = rowTexts(w);
    // Without it (the path box has it) the current folder is the answer.
    folderUser::leaveList(w);
    ASSERT_FALSE(w.vListFocus);
    folderUser::press(w, 'O');
  });
  EXPECT_EQ(caption, "Ziel");
  EXPECT_TRUE(stillLoaded);
  EXPECT_EQ(afterFocusedOk, (std::vector<std::string>{"B"}));
  EXPECT_EQ(block->DIALOG()->CHOICE, 1);
  // The answer first, the equal entry moved there rather than added twice, the others kept.
  EXPECT_EQ(items(), (std::vector<std::string>{"D:\\Work\\A\\", "D:\\Work\\", "D:\\Docs\\"}));
}

TEST_F(DialogFolder, ViewsAreRefusedAndTheDesktopAnswersItsFolder) {
  // These views are lists and not folders, so there is no path that could be returned. OK has to
  // refuse and leave the dialog open.
  for (const char* view : {"WORKSTATION:\\", "NETHOOD:\\", "FAVORITES:\\"}) {
    block = make<stavik::cls_Connect>();
    std::vector<std::string> said;
    bool stays = false;
    run([&](frm_DialogFolder& w) {
      w.hOpenFolder(view);
      answerMessage(said);
      w.runCommand("DIALOG.OK();");
      stays = w.loaded();
      press(w, "bar_Buttons", "ABORT");
    });
    EXPECT_TRUE(stays) << view;
    EXPECT_EQ(said, (std::vector<std::string>{"W\xE4hlen Sie bitte einen Ordner aus!"})) << view;
    EXPECT_EQ(block->DIALOG()->CHOICE, 2);
    // A refused OK followed by an abort adds nothing to the recent list.
    EXPECT_TRUE(items().empty()) << view;
  }
  // The desktop is also shown as a view, DESKTOP:\\, but it has a real folder behind it, so OK
  // accepts it and answers that folder's path.
  block = make<stavik::cls_Connect>();
  start({"D:\\Desk\\"});
  run([&](frm_DialogFolder& w) { folderUser::press(w, 'O'); });
  EXPECT_EQ(block->DIALOG()->CHOICE, 1);
  EXPECT_EQ(items().front(), "D:\\Desk\\");
}

TEST_F(DialogFolder, AbortTheCloseBoxAndTheDeferredHelp) {
  start({"D:\\Work\\"});
  run([&](frm_DialogFolder& w) { w.runCommand("DIALOG.ABORT();"); });
  EXPECT_EQ(block->DIALOG()->CHOICE, 2);
  EXPECT_EQ(items(), (std::vector<std::string>{"D:\\Work\\"}));

  run([&](frm_DialogFolder& w) { forms::TestDriver::close(w.Name()); });
  EXPECT_EQ(block->DIALOG()->CHOICE, 2);

  // Without a help handler the button is off and the command does nothing.
  bool helpShown = true;
  int32_t queued = -1;
  run([&](frm_DialogFolder& w) {
    helpShown = w.bar_Buttons().butHelp();
    w.runCommand("DIALOG.HELP();");
    queued = w.ctl_ReEvent().COUNT();
    press(w, "bar_Buttons", "ABORT");
  });
  EXPECT_FALSE(helpShown);
  EXPECT_EQ(queued, 0);

  // With one the request runs deferred, once, with the form as caller; its error is swallowed.
  const auto helper = make<cls_FolderHelpRecorder>();
  block->CALLBACK()->HELP = helper;
  // 99 is a value the recorder cannot reach here; 0 shows that the command returned before the
  // handler was called.
  size_t callsAtOnce = 99;
  bool stillOpen = false;
  run([&](frm_DialogFolder& w) {
    helpShown = w.bar_Buttons().butHelp();
    w.runCommand("Dialog.Help();");
    callsAtOnce = helper->topics.size();
    // Waits up to 200 times 5 milliseconds, about a second, for the deferred call and stops as
    // soon as it has come.
    for (int i = 0; i < 200 && helper->topics.empty(); ++i) {
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more turn of the loop would bring out a second call, which the comparison with a single
    // topic would catch.
    pump();
    stillOpen = w.loaded();
    press(w, "bar_Buttons", "ABORT");
  });
  EXPECT_TRUE(helpShown);
  EXPECT_EQ(callsAtOnce, 0u);
  EXPECT_EQ(helper->topics, (std::vector<std::string>{"FILE.HELP"}));
  EXPECT_TRUE(helper->callerWasForm);
  EXPECT_TRUE(stillOpen);
}

TEST_F(DialogFolder, PathBoxIndentationBackspaceAndTheFolderUpTable) {
  start({"D:\\Work\\A\\B\\"});
  std::vector<std::string> entries;
  std::string selected;
  std::vector<std::string> ups;
  run([&](frm_DialogFolder& w) {
    const Ref<forms::ImageCombo> box = std::static_pointer_cast<forms::ImageCombo>(w.lst_Folder().self());
    for (int32_t i = 1; i <= box->count(); ++i) {
      const auto e = box->item(Variant(i));
      // Limits the comparison to the branch of drive D, as the box also holds entries such as the
      // desktop and the computer.
      if (e->Key().rfind("D:\\", 0) == 0)
        entries.push_back(e->Key() + "|" + e->Text() + "|" + e->Image().toString() + "|" +
                          std::to_string(e->Indentation()));
    }
    if (const auto s = std::dynamic_pointer_cast<forms::ComboItem>(box->SelectedItem())) selected = s->Key();
    // Backspace in the list, up to the desktop and no further.
    for (int i = 0; i < 6; ++i) {
      folderUser::up(w);
      ups.push_back(w.view().folder());
    }
    // The favourites have no parent, so going up leaves the view where it is.
    w.hOpenFolder("FAVORITES:\\");
    folderUser::up(w);
    ups.push_back(w.view().folder());
    press(w, "bar_Buttons", "ABORT");
  });
  // The drive has indentation 2 and each folder below it one more, up to 5 for B. The keys are in
  // upper case while the texts keep the case of the disk, and the current folder alone has the
  // open picture.
  EXPECT_EQ(entries, (std::vector<std::string>{"D:\\|Daten (D:)|DRIVE.HDD|2", "D:\\WORK\\|Work|CLOSED|3",
                                               "D:\\WORK\\A\\|A|CLOSED|4", "D:\\WORK\\A\\B\\|B|OPEN|5"}));
  EXPECT_EQ(selected, "D:\\WORK\\A\\B\\");
  EXPECT_EQ(ups, (std::vector<std::string>{"D:\\Work\\A\\", "D:\\Work\\", "D:\\", "WORKSTATION:\\", "DESKTOP:\\",
                                           "DESKTOP:\\", "FAVORITES:\\"}));
}

TEST_F(DialogFolder, CreatingAFolderOpensItAndAnExistingNameToo) {
  start({"D:\\Work\\"});
  std::vector<std::string> folders;
  std::vector<std::string> said;
  run([&](frm_DialogFolder& w) {
    // The name is queued before the call, because hCreateFolder() asks for it in a dialog and
    // waits for the answer.
    user::enter("Neu");
    w.hCreateFolder();
    folders.push_back(w.view().folder());
    w.hOpenFolder("D:\\Work\\");
    // SetUp has already made Work\\A, so this is the case of an existing name: it is opened
    // without an error.
    user::enter("A");
    w.hCreateFolder();
    folders.push_back(w.view().folder());
    w.hOpenFolder("WORKSTATION:\\");
    answerMessage(said);
    w.hCreateFolder();
    // The view is unchanged after the refusal.
    folders.push_back(w.view().folder());
    press(w, "bar_Buttons", "ABORT");
  });
  EXPECT_EQ(folders, (std::vector<std::string>{"D:\\Work\\Neu\\", "D:\\Work\\A\\", "WORKSTATION:\\"}));
  EXPECT_TRUE(fs::is_directory(tmp.path() / "Work" / "Neu"));
  EXPECT_EQ(said, (std::vector<std::string>{"Hier k\xF6nnen Sie keine Ordner anlegen!"}));
}

TEST_F(DialogFolder, CategoriesDefaultOrTheCallersFolders) {
  std::vector<std::string> ids, opened;
  run([&](frm_DialogFolder& w) {
    const auto c = w.cat_Folder().Categories();
    for (int32_t i = 1; i <= c->count(); ++i) ids.push_back(c->ITEM(Variant(i), true)->ID());
    // Categories count from 1, so this opens the first one, the desktop.
    w.cat_Folder().CatChange(1);
    opened.push_back(w.view().folder());
    press(w, "bar_Buttons", "ABORT");
  });
  EXPECT_EQ(ids, (std::vector<std::string>{"DESKTOP:\\", "DEFAULT:\\", "USER:\\", "WORKSTATION:\\", "NETHOOD:\\"}));
  EXPECT_EQ(opened, (std::vector<std::string>{"DESKTOP:\\"}));

  block = make<stavik::cls_Connect>();
  block->FILE()->FOLDERS()->CREATE("D:\\Work\\", "&Arbeit", "Ico\\20\\Computer\\Folders\\ok.ico");
  ids.clear();
  opened.clear();
  run([&](frm_DialogFolder& w) {
    const auto c = w.cat_Folder().Categories();
    for (int32_t i = 1; i <= c->count(); ++i) ids.push_back(c->ITEM(Variant(i), true)->ID());
    w.cat_Folder().CatChange(2);
    opened.push_back(w.view().folder());
    press(w, "bar_Buttons", "ABORT");
  });
  EXPECT_EQ(ids, (std::vector<std::string>{"DESKTOP:\\", "D:\\Work\\", "USER:\\", "WORKSTATION:\\", "NETHOOD:\\"}));
  EXPECT_EQ(opened, (std::vector<std::string>{"D:\\Work\\"}));
}

TEST_F(DialogFolder, SortingAndTheStoredView) {
  start({"D:\\Work\\"});
  std::vector<std::string> orders;
  int16_t viewAtStart = -1;
  run([&](frm_DialogFolder& w) {
    viewAtStart = w.lst_Files().View();
    forms::ListView& l = w.lst_Files();
    // Gives the sort column, counted from 0, then + or - for the direction and the row texts, so
    // "1+ " means ascending by the second column.
    auto order = [&] {
      std::string s;
      for (int32_t i = 1; i <= l.ListItemsObject()->Count(); ++i) s += l.ListItemsObject()->Item(Variant(i))->Text() + " ";
      return std::to_string(l.SortKey()) + (l.SortOrder() == 0 ? "+ " : "- ") + s;
    };
    // The first click on column 2 sorts ascending, the second reverses it, and changing to column
    // 3 starts ascending again: "1+ ", "1- ", "2+ ".
    for (int16_t column : {2, 2, 3}) {
      l.ColumnClick.raise(l.ColumnHeadersObject()->Item(Variant(int32_t{column})));
      orders.push_back(order());
    }
    w.chooseView("view.details");
    press(w, "bar_Buttons", "ABORT");
  });
  EXPECT_EQ(viewAtStart, 2);
  ASSERT_EQ(orders.size(), 3u);
  EXPECT_EQ(orders[0].substr(0, 3), "1+ ");
  EXPECT_EQ(orders[1].substr(0, 3), "1- ");
  EXPECT_EQ(orders[2].substr(0, 3), "2+ ");
  // The default of -1 keeps a value that was not written apart from the 3 stored for the details
  // view.
  EXPECT_EQ(mdl_CoreDevWrapper::hReg()->READ()->LONGVAL(stavik::ID_RegKey_User,
                                                         "Software\\Talvor\\Core\\Settings\\FolderView", -1),
            3);
  // A stored view outside 0 to 3 gives the list.
  mdl_CoreDevWrapper::hReg()->STORE()->LONGVAL(stavik::ID_RegKey_User, "Software\\Talvor\\Core\\Settings\\FolderView", 9);
  run([&](frm_DialogFolder& w) {
    viewAtStart = w.lst_Files().View();
    press(w, "bar_Buttons", "ABORT");
  });
  EXPECT_EQ(viewAtStart, 2);
}

TEST_F(DialogFolder, FavouritesOfTheSharedStoresAndThePathBox) {
  // A favourite stored by the file dialog's tools is listed here.
  {
    // Works on the stores alone, without a dialog. The block ends its life before the dialog
    // opens, so the favourite can reach it only through what was saved.
    FolderTools other;
    other.hLoadFavorites();
    other.userFavorites()->CREATE("D:\\Work\\", "Arbeit");
    other.hSaveFavorites();
  }
  std::vector<std::string> rows, ids;
  bool favouriteInBox = false;
  run([&](frm_DialogFolder& w) {
    const auto c = w.cat_Folder().Categories();
    for (int32_t i = 1; i <= c->count(); ++i) ids.push_back(c->ITEM(Variant(i), true)->ID());
    w.hOpenFolder("FAVORITES:\\");
    rows = rowTexts(w);
    pump();
    picture(w, "folder_favorites.png");
    const Ref<forms::ImageCombo> box = std::static_pointer_cast<forms::ImageCombo>(w.lst_Folder().self());
    // In the path box a favourite's key is the view's name followed by its folder.
    for (int32_t i = 1; i <= box->count(); ++i)
      favouriteInBox = favouriteInBox || box->item(Variant(i))->Key() == "FAVORITES:\\D:\\Work\\";
    // Opening it goes to its folder.
    selectRow(w, "D:\\Work\\");
    w.openSelected();
    // The folder reached is appended to the row texts, so the comparison below covers both the
    // list and the jump.
    rows.push_back(w.view().folder());
    press(w, "bar_Buttons", "ABORT");
  });
  // With a favourite stored, the favourites come first among the categories; the default list in
  // the category test has no such entry.
  EXPECT_EQ(ids.front(), "FAVORITES:\\");
  EXPECT_EQ(rows, (std::vector<std::string>{"Arbeit", "D:\\Work\\"}));
  EXPECT_TRUE(favouriteInBox);
}

TEST_F(DialogFolder, NetworkLevelsThroughTheEngine) {
  std::vector<std::string> rows;
  bool ghosted = false;
  run([&](frm_DialogFolder& w) {
    // The three lookups are replaced with fixed answers, so the levels can be walked without a
    // network.
    w.view().networkDomains = [] { return std::vector<std::string>{"WORKGROUP"}; };
    w.view().networkHosts = [](const std::string&) { return std::vector<std::string>{"srv"}; };
    w.view().networkShares = [](const std::string&) {
      return std::vector<NetworkShare>{{"data$", ""}, {"public", "Public files"}};
    };
    w.hOpenFolder("NETHOOD:\\");
    ASSERT_TRUE(folderUser::openRow(w, "NETHOOD:\\WORKGROUP\\"));
    ASSERT_TRUE(folderUser::openRow(w, "NETHOOD:\\WORKGROUP\\srv\\"));
    rows = rowTexts(w);
    ghosted = folderUser::rowOf(w, "\\\\srv\\data$\\")->Ghosted();
    press(w, "bar_Buttons", "ABORT");
  });
  // A share with a remark is shown by the remark, one without by its name. The share ending in $
  // is ghosted and stands last, although the lookup returned it first.
  EXPECT_EQ(rows, (std::vector<std::string>{"Public files", "data$"}));
  EXPECT_TRUE(ghosted);
}

TEST_F(DialogFolder, ChosenThroughTheFrontByAUser) {
  const std::string work = "D:\\Work\\A\\";
  // Registered before FOLDER() is called, since that call shows the dialog and returns the chosen
  // path.
  user::answer([&](forms::Form& f, stavik::cls_Connect&) { folderUser::choose(f, work); });
  mdl_CoreDevWrapper::hReg()->STORE()->LONGVAL(stavik::ID_RegKey_User, stavik::cls_APISystem::kRamKey, 512);
  const Ref<stavik::cls_Dialog> front = mdl_CoreDevWrapper::hDialog();
  const std::string chosen = front->FOLDER("Ordner", "D:\\Docs\\", "", Variant(), "", true, nullptr, nullptr);
  // Which form appears is decided by the front. If it was not this one, there is nothing to check
  // here and the test is skipped.
  if (user::last("frm_DialogFolder") == nullptr) GTEST_SKIP() << "the front took the older path form";
  EXPECT_EQ(chosen, work);
}

TEST_F(DialogFolder, DescriptionWrittenBackUnchangedAndPictures) {
  EXPECT_EQ(rewritten(frm_DialogFolder::description()), frm_DialogFolder::description());
  start({"D:\\Work\\"});
  run([&](frm_DialogFolder& w) {
    w.hOpenFolder("DESKTOP:\\");
    pump();
    picture(w, "folder_desktop.png");
    w.hOpenFolder("WORKSTATION:\\");
    pump();
    picture(w, "folder_computer.png");
    // Three kinds of share for the picture: a plain one with a remark, one ending in $ and one
    // with the $ in the middle.
    w.view().networkShares = [](const std::string&) {
      return std::vector<NetworkShare>{{"public", "Public files"}, {"data$", ""}, {"x$y", ""}};
    };
    // Opens the host's level directly by its path, without walking through the levels above it.
    w.hOpenFolder("NETHOOD:\\WORKGROUP\\srv\\");
    pump();
    picture(w, "folder_shares.png");
    press(w, "bar_Buttons", "ABORT");
  });
}

}  // namespace
}  // namespace zrv::gorvan::test
