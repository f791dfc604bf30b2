// The dialogs' shared tools on temporary trees mapped as drives: the favourite stores as the
// registry holds them (values and types after adding, removing and deleting; a favourite added
// through one object is listed by the next; no application store without a registry base), the
// location bar's entries, the tool menu as a table (with and without a row, connections, one or
// both stores, the icons of the removal submenu), the commands it carries out and the delete
// guard.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "classlib/app/cls_AppReg.h"
#include "classlib/app/cls_Application.h"
#include "classlib/menus/cls_Menu.h"
#include "classlib/tools/mdl_Registry.h"
#include "classlib/ui/cls_CmdBarButton.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_Dialog.h"
#include "classlib/ui/cls_DialogFolderFavorite.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/files/FolderTools.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "tests/dialogs/common/DialogFixture.h"
#include "tests/support/DialogUser.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::gorvan::test {
namespace {

namespace fs = std::filesystem;
using stavik::cls_DialogFolderFavorite;
using stavik::cls_Menu;
namespace user = zrv::test::DialogUser;

// Every value of a key as name, type letter and content ("D" DWORD in decimal, "S" text).
std::vector<std::string> values(const std::string& keyPath) {
  std::vector<std::string> out;
  // The handle lives for the whole function. A key that cannot be opened gives an empty list, so
  // an absent key differs from a store that exists with a count of 0, which gives one line.
  const stavik::mdl_Registry::OpenKey key(stavik::mdl_Registry::hOpenKeyRead(stavik::ID_RegKey_User, keyPath));
  if (!key) return out;
  std::string name;
  reg::Value value;
  // The loop counts up from index 0 and ends at the first result that is not Success. Lines keep
  // the order of enumeration, and the tests compare whole lists, so that order matters to them as
  // much as the values.
  for (uint32_t i = 0; reg::enumValue(key.get(), i, name, &value) == reg::Success; ++i) {
    // A number is written in decimal after "D"; a value that is neither DWORD nor text gets "?",
    // so a value stored with the wrong type fails the comparison even when its content reads the
    // same.
    if (value.type == reg::TypeDword)
      out.push_back(name + " D " + std::to_string(reg::dwordOf(value.data)));
    else
      out.push_back(name + (value.type == reg::TypeSz ? " S " : " ? ") + reg::textOf(value.data));
  }
  return out;
}

// The menu's lines as "caption|command|icon", a submenu's lines indented by two blanks.
void lines(const Ref<cls_Menu>& menu, std::vector<std::string>& out, const std::string& indent = "") {
  // Children are numbered from 1, so the bound is inclusive.
  for (int32_t i = 1; i <= menu->CHILDREN(); ++i) {
    const Ref<cls_Menu> e = menu->child(i);
    out.push_back(indent + e->TEXT + "|" + e->ID() + "|" + e->ICON);
    // Each entry with children has its icon size checked here, in passing, and then its own lines
    // follow directly below it, two blanks deeper. The menu handed in by the caller is not checked
    // itself, only what hangs below it.
    if (e->CHILDREN() > 0) {
      EXPECT_EQ(e->IconSize, 20) << e->TEXT;
      lines(e, out, indent + "  ");
    }
  }
}

// Fixture that runs FolderTools without a window: a scratch registry, a temporary folder as drive
// D:, and hooks that either answer from the fields below or note the call in "calls". A test sets
// the fields, runs a command and compares "calls", the messages shown and the registry values.
class FolderToolsTest : public DialogTest {
 protected:
  // The base class is set up first. Message boxes are answered Yes from here on, so a test that
  // needs a refusal must switch the answer itself. With D: mapped to the temporary folder,
  // "D:\Projekte\" is the folder "Projekte" in it.
  void SetUp() override {
    DialogTest::SetUp();
    user::install();
    user::reset();
    user::answerMessages(stavik::ID_MessageSel_Yes);
    path::setDrive('D', tmp.path().string(), path::kFixed, "Daten");
    setBase("Acme", "Tool");
    wire(tools);
  }
  // Drive mappings and the network root are set through free functions and do not belong to the
  // fixture object, so they are taken back here; otherwise the next test would still see drives
  // that point into this test's temporary folder.
  void TearDown() override {
    user::reset();
    path::resetDrives();
    path::setNetworkRoot("");
    DialogTest::TearDown();
  }
  // The two names become part of the application store's key: "Acme" and "Tool" give
  // "Software\Acme\Tool\Ext", the key in kAppKey.
  static void setBase(const char* company, const char* application) {
    mdl_CoreDevWrapper::hApplication()->REG()->FILL(Variant(std::string(company)), Variant(std::string(application)));
  }
  // The hooks answered by this fixture in place of a window.
  void wire(FolderTools& t) {
    t.german = true;
    // The hooks capture the fixture and read its fields when they are called, so a test may change
    // folder, parent or selected between two commands without wiring again. A FolderTools wired
    // here must not be used after the fixture is gone.
    t.folder = [this] { return folder; };
    t.parent = [this] { return parent; };
    t.selectedRow = [this] { return selected; };
    // This only notes the target; the field "folder" stays as it was. A test that needs the new
    // place as the current one has to set it.
    t.goFolder = [this](const std::string& to) { calls.push_back("go " + to); };
    t.updateFolder = [this] { calls.push_back("update"); };
    t.openSelected = [this] { calls.push_back("open"); };
    t.createFolder = [this] { calls.push_back("create"); };
    t.rebuildSidebar = [this] { calls.push_back("sidebar"); };
    // Stands in for the favourite dialog. Returning false means it was aborted, and the favourite
    // is then left untouched. Otherwise toUser picks the store: true for the user's, false for the
    // application's.
    t.editFavorite = [this](const Ref<cls_DialogFolderFavorite>& f, bool& toUser) {
      if (!answerFavorite) return false;
      f->TEXT = favoriteText;
      f->ICON = "Ico\\16\\Computer\\Signs\\Favorite.ico";
      toUser = favoriteToUser;
      return true;
    };
  }
  fs::path dir(const std::string& relative) {
    const fs::path p = tmp.path() / relative;
    fs::create_directories(p);
    return p;
  }
  // The key is upper-cased while tag and sub[3] keep the path as written: "D:\Alt\" gives the key
  // "D:\ALT\", the tag "D:\Alt\" and sub[3] "A:D:\Alt\".
  static FolderRow folderRow(const std::string& path, const std::string& text) {
    FolderRow r;
    r.key = upper(path);
    r.text = text;
    r.tag = path;
    r.sub[3] = "A:" + path;
    return r;
  }
  // A file row differs from a folder row in two points: its tag stays unset, and sub[3] starts
  // with "B:" instead of "A:".
  static FolderRow fileRow(const std::string& path, const std::string& text) {
    FolderRow r;
    r.key = upper(path);
    r.text = text;
    r.sub[3] = "B:" + path;
    return r;
  }
  // Texts of the message boxes shown so far, in order; other dialogs are passed over. The list
  // grows over several commands, so a test that wants the messages of one step alone calls
  // user::reset() before it.
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& s : user::shown())
      if (s.name == "frm_DialogMessage" && s.block) out.push_back(s.block->TEXT()->TEXT);
    return out;
  }
  std::vector<std::string> menu(bool onItem, bool selection) {
    std::vector<std::string> out;
    lines(tools.hBuildToolMenu(onItem, selection), out);
    return out;
  }

  // Declared before tools, and therefore constructed earlier and destroyed later than it; the same
  // holds for the temporary folder.
  zrv::test::ScratchRegistry registry;
  zrv::test::TempFolder tmp;
  FolderTools tools;
  std::string folder = "DESKTOP:\\", parent;
  std::optional<FolderRow> selected;
  std::vector<std::string> calls;
  bool answerFavorite = true, favoriteToUser = true;
  std::string favoriteText = "Projekte";
};

// The values lie directly in these keys, and "FolderFavorites" is the first part of their names,
// not a subkey. That is why appKey() ends in "\FolderFavorites" while the tests read the key one
// step above it.
const char* const kAppKey = "Software\\Acme\\Tool\\Ext";
const char* const kUserKey = "Software\\Talvor\\Core\\Settings";

TEST_F(FolderToolsTest, FavouritesLandInTheirStoresByteForByteAndTheNextDialogListsThem) {
  dir("Projekte");
  dir("Fotos");
  tools.hLoadFavorites();
  folder = "D:\\Projekte\\";
  tools.hAddFavorite();
  EXPECT_EQ(calls, (std::vector<std::string>{"sidebar"}));  // the first favourite brings the bar's entry
  EXPECT_EQ(values(kUserKey), (std::vector<std::string>{
                                  "FolderFavorites.COUNT D 1",
                                  "FolderFavorites[1].TEXT S Projekte",
                                  "FolderFavorites[1].URL S D:\\Projekte\\",
                                  "FolderFavorites[1].ICON S Ico\\16\\Computer\\Signs\\Favorite.ico",
                              }));
  // A store without favourites is held as a count of 0 and nothing else.
  EXPECT_EQ(values(kAppKey), (std::vector<std::string>{"FolderFavorites.COUNT D 0"}));

  folder = "D:\\Fotos\\";
  favoriteText = "Fotos";
  // Sends the second favourite to the application's store; the numbering there starts at 1 again,
  // independent of the user's store.
  favoriteToUser = false;
  tools.hAddFavorite();
  EXPECT_EQ(calls.size(), 1u);  // the second one leaves the bar alone
  EXPECT_EQ(values(kAppKey), (std::vector<std::string>{
                                 "FolderFavorites.COUNT D 1",
                                 "FolderFavorites[1].TEXT S Fotos",
                                 "FolderFavorites[1].URL S D:\\Fotos\\",
                                 "FolderFavorites[1].ICON S Ico\\16\\Computer\\Signs\\Favorite.ico",
                             }));

  // Another dialog (another object) reads both at its start.
  FolderTools next;
  // Loading and copying need no hooks, so this object is wired only later, before its first
  // command.
  next.hLoadFavorites();
  FolderView view;
  next.copyFavoritesTo(view);
  ASSERT_EQ(view.userFavorites.size(), 1u);
  ASSERT_EQ(view.appFavorites.size(), 1u);
  EXPECT_EQ(view.userFavorites[0].url, "D:\\Projekte\\");
  EXPECT_EQ(view.appFavorites[0].text, "Fotos");

  // Removed through the menu of the next dialog: the user's store empties, the app's stays.
  wire(next);
  calls.clear();
  // The number counts within the named store, from 1. After the removal only the count may be
  // left: the TEXT, URL and ICON values of entry 1 have to go too, or a stale entry would stay in
  // the key.
  next.hRunCommand("REMOVEFAVORITE.USER.1");
  EXPECT_EQ(values(kUserKey), (std::vector<std::string>{"FolderFavorites.COUNT D 0"}));
  EXPECT_EQ(values(kAppKey).size(), 4u);
  EXPECT_TRUE(calls.empty());  // one favourite is left, and the favourites were not shown

  // Deleted in the favourites view: the last one goes, the view is listed again, the bar stays.
  folder = parent = "FAVORITES:\\";
  // The row's key is in lower case while the stored URL is "D:\Fotos\", so the favourite must be
  // found regardless of case.
  selected = FolderRow{};
  selected->key = "d:\\fotos\\";
  selected->text = "Fotos";
  next.hDeleteSelected();
  EXPECT_EQ(values(kAppKey), (std::vector<std::string>{"FolderFavorites.COUNT D 0"}));
  EXPECT_EQ(calls, (std::vector<std::string>{"update"}));
  // Both questions have gathered since the start of the test. The wording tells the two ways
  // apart: the first comes from the menu command, the second from deleting a row in the favourites
  // view.
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "Sind Sie sicher, da\xDF Sie den Favoriten 'Projekte' l\xF6schen wollen?",
                            "Wollen Sie den Favoriten 'Fotos' wirklich entfernen?",
                        }));
}

TEST_F(FolderToolsTest, AddingRefusesVirtualPlacesMissingFoldersAndKnownFavourites) {
  dir("Da");
  struct Case {
    const char* folder;
    const char* message;
  };
  // The cases build on each other and must keep their order: "D:\Da\" is accepted and becomes a
  // favourite, which is what makes "d:\da\" a known one, whatever its case. "D:\Weg\" is never
  // created and gets the same refusal as the virtual places.
  const Case cases[] = {
      {"DESKTOP:\\", "Sie k\xF6nnen nur 'echte' Ordner zu Ihren Favoriten hinzuf\xFCgen!"},
      {"USER:\\", "Sie k\xF6nnen nur 'echte' Ordner zu Ihren Favoriten hinzuf\xFCgen!"},
      {"D:\\Weg\\", "Sie k\xF6nnen nur 'echte' Ordner zu Ihren Favoriten hinzuf\xFCgen!"},
      {"D:\\Da\\", nullptr},
      {"d:\\da\\", "Dieser Ordner geh\xF6rt bereits zu Ihren Favoriten!"},
  };
  for (const Case& c : cases) {
    user::reset();
    user::answerMessages(stavik::ID_MessageSel_Yes);
    folder = c.folder;
    tools.hAddFavorite();
    EXPECT_EQ(messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.folder;
  }
  EXPECT_EQ(tools.favoriteCount(), 1);

  // The dialog aborted: nothing is added or written.
  dir("Neu");
  // The folder exists and is not yet a favourite, so the aborted dialog is the one thing that can
  // keep the count at 1.
  folder = "D:\\Neu\\";
  answerFavorite = false;
  tools.hAddFavorite();
  EXPECT_EQ(tools.favoriteCount(), 1);
}

TEST_F(FolderToolsTest, WithoutARegistryBaseTheApplicationStoreIsNeitherReadNorWritten) {
  // A list lying where a base-less key would point ("Ext\FolderFavorites" under the hive's root).
  auto stray = make<stavik::cls_DialogFolderFavorites>();
  // Created without an icon, which is why the list expected at the end has no ICON value: an empty
  // field leaves none.
  stray->CREATE("D:\\stray\\", "Stray");
  ASSERT_TRUE(stray->SAVEREG(stavik::ID_RegKey_User, "Ext\\FolderFavorites"));
  dir("Da");
  // A thread of its own has an application object whose base was never filled.
  int32_t appCount = -1, afterAdd = -1;
  std::string key = "unset";
  std::thread([&] {
    // Not wired by the fixture: it gets just the two hooks that adding a favourite needs.
    FolderTools t;
    t.folder = [] { return std::string("D:\\Da\\"); };
    t.editFavorite = [](const Ref<cls_DialogFolderFavorite>&, bool& toUser) {
      // Aims at the application's store, the one that has no key to be written to.
      toUser = false;
      return true;
    };
    key = FolderTools::appKey();
    t.hLoadFavorites();
    appCount = t.appFavorites()->count();
    t.hAddFavorite();
    afterAdd = t.appFavorites()->count();
  }).join();
  EXPECT_EQ(key, "");
  EXPECT_EQ(appCount, 0);
  // The favourite is in the object's list although it was not saved; the stray list below still
  // holds its single entry.
  EXPECT_EQ(afterAdd, 1);
  EXPECT_EQ(values("Ext"), (std::vector<std::string>{"FolderFavorites.COUNT D 1", "FolderFavorites[1].TEXT S Stray",
                                                     "FolderFavorites[1].URL S D:\\stray\\"}));
  // Back on the test's own thread the base from SetUp is in force, so the empty key above belongs
  // to the other thread's application object.
  EXPECT_EQ(FolderTools::appKey(), "Software\\Acme\\Tool\\Ext\\FolderFavorites");
}

TEST_F(FolderToolsTest, TheLocationBarFollowsTheFavouritesAndTheCallersFolders) {
  auto bar = make<stavik::cls_CmdBarButtons>();
  // Describes each entry on one line: "!alt" appears only if the alternative icon differs from the
  // icon, and the tooltip only if there is one.
  auto entries = [&] {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= bar->count(); ++i) {
      const auto b = bar->ITEM(Variant(i));
      out.push_back(b->ID() + " " + b->TEXT + " " + b->ICON + (b->ICONALT == b->ICON ? "" : " !alt") +
                    (b->TOOLTIP.empty() ? "" : " [" + b->TOOLTIP + "]"));
    }
    return out;
  };
  // No caller's entries and two empty folders: the bar gets "DEFAULT:\" and neither "SHARED:\" nor
  // "SAMPLES:\", and without a favourite there is no "FAVORITES:\" entry.
  tools.fillSidebar(bar, nullptr, "", "");
  EXPECT_EQ(entries(), (std::vector<std::string>{
                           "DESKTOP:\\ &Desktop Ico\\20\\Computer\\Folders\\Desktop.ico",
                           "DEFAULT:\\ &Vorgabe Ico\\20\\Computer\\Folders\\ok.ico [Zum vom Programm vorgeschlagenen "
                           "Speicherort wechseln]",
                           "USER:\\ &Eigene Dateien Ico\\20\\Computer\\Folders\\user.ico [Eigene Dateien anzeigen]",
                           "WORKSTATION:\\ &Arbeitsplatz Ico\\20\\Computer\\Hardware\\Workstation.ico",
                           "NETHOOD:\\ &Netzwerk Ico\\20\\Computer\\Hardware\\Nethood.ico",
                       }));

  tools.userFavorites()->CREATE("D:\\x\\", "X");
  auto caller = make<stavik::cls_CmdBarButtons>();
  caller->CREATE("D:\\Mine\\", "&Meins", "Ico\\20\\a.ico", "tip")->ICONALT = "Ico\\20\\b.ico";
  tools.german = false;
  // The same bar is filled a second time and must hold the new entries alone. The caller's entry
  // takes the place of "DEFAULT:\", and the two folder arguments bring "SHARED:\" and "SAMPLES:\".
  tools.fillSidebar(bar, caller, "D:\\S\\", "D:\\E\\");
  EXPECT_EQ(entries(), (std::vector<std::string>{
                           "FAVORITES:\\ &Favorites Ico\\20\\Computer\\Signs\\Favorite.ico",
                           "DESKTOP:\\ &Desktop Ico\\20\\Computer\\Folders\\Desktop.ico",
                           "D:\\Mine\\ &Meins Ico\\20\\a.ico !alt [tip]",
                           "USER:\\ &My files Ico\\20\\Computer\\Folders\\user.ico [Eigene Dateien anzeigen]",
                           "SHARED:\\ &Shared files Ico\\20\\Computer\\Folders\\users.ico [Gemeinsam verwendete "
                           "Dateien und Ordner]",
                           "SAMPLES:\\ &Examples Ico\\20\\Computer\\Folders\\save.ico",
                           "WORKSTATION:\\ &Workstation Ico\\20\\Computer\\Hardware\\Workstation.ico",
                           "NETHOOD:\\ &Network Ico\\20\\Computer\\Hardware\\Nethood.ico",
                       }));
  EXPECT_EQ(bar->ITEM(Variant(int32_t{3}))->ICONALT, "Ico\\20\\b.ico");
}

// The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
// two letters "f" would become part of the character code.
const char* const kOpen = "\xD6" "ffnen|OPEN|Ico\\20\\Computer\\Signs\\OK.ico";
const char* const kSep = "-||";
const char* const kCreate =
    "Neuen Ordner erstellen|CREATEFOLDER|Ico\\20\\Computer\\Folders\\Closed.ico#Ico\\20\\Overlay\\New.ico";
const char* const kDelete = "Ordner oder Datei l\xF6schen|DELETE|Ico\\20\\Computer\\Signs\\Delete.ico";
const char* const kConnect =
    "Netzwerklaufwerk verbinden|ADDCONNECTION|Ico\\20\\Computer\\Hardware\\Nethood.ico#ico\\20\\overlay\\new.ico";

TEST_F(FolderToolsTest, TheToolMenuWithAndWithoutARow) {
  // The first argument adds "open" with its separator, the second adds "delete". They are
  // independent: a selection without a click on the item still offers deletion, but not opening.
  EXPECT_EQ(menu(false, false), (std::vector<std::string>{kCreate, kSep, kConnect}));
  EXPECT_EQ(menu(true, true), (std::vector<std::string>{kOpen, kSep, kCreate, kDelete, kSep, kConnect}));
  EXPECT_EQ(menu(false, true), (std::vector<std::string>{kCreate, kDelete, kSep, kConnect}));
}

TEST_F(FolderToolsTest, TheToolMenuListsConnectionsAndFavouritesOfOneOrBothStores) {
  // The folder "net" plays the network: "srv/pub" below it stands for "\\srv\pub". Drive Z: is
  // mapped to the real folder, and the menu has to show the network name for it.
  const fs::path net = dir("net");
  fs::create_directories(net / "srv" / "pub");
  path::setNetworkRoot(net.string());
  path::setDrive('Z', (net / "srv" / "pub").string(), path::kRemote, "");

  // Favourites keep a 16-pixel icon path, and the submenu wants the 20-pixel one, so "Ico\16\"
  // becomes "Ico\20\". The next favourite has no icon and falls back to a standard one.
  tools.userFavorites()->CREATE("D:\\a\\", "A", "", "Ico\\16\\Computer\\Signs\\Favorite.ico");
  tools.userFavorites()->CREATE("D:\\b\\", "B", "", "");
  std::vector<std::string> expected{
      kCreate,
      kSep,
      kConnect,
      "Netzwerklaufwerk trennen|REMOVECONNECTION|Ico\\20\\Computer\\Hardware\\Nethood.ico#ico\\20\\overlay\\remove.ico",
      "  Z: \\\\srv\\pub|REMOVECONNECTION.Z:|Ico\\20\\Computer\\Folders\\Nethood.ico",
      kSep,
      "Favoriten l\xF6schen|REMOVEFAVORITE|Ico\\20\\Computer\\Signs\\Favorite.ico#Ico\\20\\Overlay\\Remove.ico",
      "  A|REMOVEFAVORITE.USER.1|Ico\\20\\Computer\\Signs\\Favorite.ico",
      "  B|REMOVEFAVORITE.USER.2|Ico\\20\\Computer\\Folders\\Favorite.ico",
  };
  EXPECT_EQ(menu(false, false), expected);

  // Only whole path parts are exchanged, and each of them: both "\16\" become "\20\", while the 16
  // in "y16.ico" stays.
  tools.appFavorites()->CREATE("D:\\c\\", "C", "", "Ico\\16\\X\\16\\y16.ico");
  // With both stores filled a separator divides them inside the submenu, and the application's
  // entries count from 1 again. Appending to the expected list works because the favourites come
  // last in the menu.
  expected.push_back("  -||");
  expected.push_back("  C|REMOVEFAVORITE.APP.1|Ico\\20\\X\\20\\y16.ico");
  EXPECT_EQ(menu(false, false), expected);

  // The application's store alone: no separator inside the submenu.
  tools.userFavorites()->CLEAR();
  const std::vector<std::string> appOnly = menu(false, false);
  // Stops the test before the indices below could wrap around on a shorter list.
  ASSERT_GE(appOnly.size(), 2u);
  EXPECT_EQ(appOnly[appOnly.size() - 1], "  C|REMOVEFAVORITE.APP.1|Ico\\20\\X\\20\\y16.ico");
  EXPECT_EQ(appOnly[appOnly.size() - 2].rfind("Favoriten l", 0), 0u);
}

TEST_F(FolderToolsTest, TheMenusCommandsReachTheWindowAndBareParentsDoNothing) {
  struct Case {
    const char* command;
    std::vector<std::string> calls;
  };
  // Commands are matched regardless of case. A parent entry, a missing number, a number past the
  // end of the list and an unknown command all end without a call or a message.
  const Case cases[] = {
      {"OPEN", {"open"}},
      {"createfolder", {"create"}},
      {"REMOVECONNECTION", {}},
      {"REMOVEFAVORITE", {}},
      {"REMOVEFAVORITE.USER.", {}},
      {"REMOVEFAVORITE.USER.9", {}},
      {"NOTHING.AT.ALL", {}},
  };
  for (const Case& c : cases) {
    calls.clear();
    tools.hRunCommand(c.command);
    EXPECT_EQ(calls, c.calls) << c.command;
  }
  EXPECT_TRUE(messages().empty());

  // The chosen entry of the menu as shown; nothing chosen does nothing.
  std::vector<std::string> seen;
  // Chooses by the length of the menu: the one for a clicked row has six lines and answers "OPEN",
  // the one without has four and answers nothing. The lines are appended, so "seen" must be
  // cleared between two menus.
  tools.showMenu = [&](const Ref<cls_Menu>& m) {
    lines(m, seen);
    return std::string(seen.size() > 4 ? "OPEN" : "");
  };
  calls.clear();
  selected = fileRow("D:\\a.txt", "a.txt");
  tools.hToolMenu(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"open"}));
  seen.clear();
  calls.clear();
  tools.hToolMenu(false);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(seen.size(), 4u);  // create, delete, separator, connect

  // A connected drive from the network dialog is gone to.
  tools.connectDrive = [] { return std::string("Z:\\"); };
  calls.clear();
  // The hook returns the root of the new drive, which is then opened; an empty text means nothing
  // was connected, and the view stays.
  tools.hRunCommand("ADDCONNECTION");
  EXPECT_EQ(calls, (std::vector<std::string>{"go Z:\\"}));
  tools.connectDrive = [] { return std::string(); };
  calls.clear();
  tools.hRunCommand("ADDCONNECTION");
  EXPECT_TRUE(calls.empty());
}

TEST_F(FolderToolsTest, RemovingTheLastFavouriteFromTheMenuTakesTheBarEntryAndLeavesTheView) {
  tools.userFavorites()->CREATE("D:\\a\\", "A");
  tools.userFavorites()->CREATE("D:\\b\\", "B");
  folder = "FAVORITES:\\";
  user::answerMessages(stavik::ID_MessageSel_No);
  tools.hRunCommand("REMOVEFAVORITE.USER.2");
  EXPECT_EQ(tools.favoriteCount(), 2);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Sind Sie sicher, da\xDF Sie den Favoriten 'B' l\xF6schen wollen?"}));
  user::answerMessages(stavik::ID_MessageSel_Yes);
  // The store's name is accepted in lower case too. One favourite remains, so the view, which is
  // showing the favourites, is just listed again.
  tools.hRunCommand("REMOVEFAVORITE.user.2");
  EXPECT_EQ(calls, (std::vector<std::string>{"update"}));
  calls.clear();
  // With the last favourite gone the bar is rebuilt first, and then the view leaves the favourites
  // for the desktop, as that place no longer has an entry.
  tools.hRunCommand("REMOVEFAVORITE.USER.1");
  EXPECT_EQ(calls, (std::vector<std::string>{"sidebar", "go DESKTOP:\\"}));
  EXPECT_EQ(values(kUserKey), (std::vector<std::string>{"FolderFavorites.COUNT D 0"}));
}

TEST_F(FolderToolsTest, DisconnectingMovesAwayFromTheDriveOrListsAgainAndAFailureIsShown) {
  const fs::path net = dir("net");
  fs::create_directories(net / "srv" / "pub");
  path::setNetworkRoot(net.string());
  path::setDrive('Z', (net / "srv" / "pub").string(), path::kRemote, "");
  path::addDrive('Y', (net / "srv" / "pub").string(), path::kRemote, "");
  // The current folder lies on Z: but is written in lower case; the disconnection must still
  // recognise the drive and move away from it.
  folder = "z:\\Sub\\";
  tools.hRunCommand("REMOVECONNECTION.Z:");
  EXPECT_EQ(calls, (std::vector<std::string>{"go WORKSTATION:\\"}));
  calls.clear();
  // The hook did not change "folder", so it is still on Z:. The removed drive is another one, and
  // listing again is enough.
  tools.hRunCommand("REMOVECONNECTION.Y:");
  EXPECT_EQ(calls, (std::vector<std::string>{"update"}));
  calls.clear();
  tools.hRunCommand("REMOVECONNECTION.Q:");  // not connected: the platform's error, nothing moves
  EXPECT_TRUE(calls.empty());
  ASSERT_EQ(messages().size(), 1u);
  // Only the start is compared, since the rest is the platform's own error text.
  EXPECT_EQ(messages()[0].rfind("Die Verbindung konnte nicht getrennt werden: ", 0), 0u) << messages()[0];
}

TEST_F(FolderToolsTest, TheDeleteGuard) {
  // "Alt" has a subfolder, so its deletion further down has to take the content along.
  dir("Alt/Innen");
  dir("Sub");
  std::ofstream(tmp.path() / "Brief.txt") << "x";
  std::ofstream(tmp.path() / "Nur.txt") << "x";
  // Makes the file read-only, which the guard must refuse before it asks anything.
  fs::permissions(tmp.path() / "Nur.txt", fs::perms::owner_read);
  const std::string refused = "Sie k\xF6nnen nur normale Ordner l\xF6schen!";
  struct Case {
    const char* name;
    std::optional<FolderRow> row;
    const char* message;  // the first message shown
    bool update;
  };
  // Each case expects exactly one message: a refusal without a question after it, or a question
  // without a report after the deletion. Only the last two rows are carried out and list the view
  // again.
  const Case cases[] = {
      {"no row", std::nullopt,
       "W\xE4hlen Sie aus der Liste erst die Datei oder den Ordner aus, den Sie l\xF6schen wollen!", false},
      {"drive root", folderRow("D:\\", "Daten (D:)"), refused.c_str(), false},
      {"my files", folderRow("USER:\\", "Eigene Dateien"), refused.c_str(), false},
      {"workstation", folderRow("WORKSTATION:\\", "Arbeitsplatz"), refused.c_str(), false},
      {"share root", folderRow("\\\\srv\\pub\\", "pub"), refused.c_str(), false},
      {"computer", folderRow("\\\\srv\\", "srv"), refused.c_str(), false},
      {"missing folder", folderRow("D:\\Weg\\", "Weg"), refused.c_str(), false},
      {"read-only file", fileRow("D:\\Nur.txt", "Nur.txt"), "Sie k\xF6nnen nur echte Dateien l\xF6schen!", false},
      {"folder", folderRow("D:\\Alt\\", "Alt"),
       "Sind Sie sicher, da\xDF Sie den Ordner 'D:\\Alt\\' endg\xFCltig l\xF6schen wollen?", true},
      {"file", fileRow("D:\\Brief.txt", "Brief.txt"),
       "Sind sie sicher, da\xDF Sie die Datei 'D:\\Brief.txt' endg\xFCltig l\xF6schen wollen?", true},
  };
  for (const Case& c : cases) {
    user::reset();
    user::answerMessages(stavik::ID_MessageSel_Yes);
    calls.clear();
    selected = c.row;
    tools.hDeleteSelected();
    const std::vector<std::string> shown = messages();
    ASSERT_EQ(shown.size(), 1u) << c.name;
    EXPECT_EQ(shown[0], c.message) << c.name;
    EXPECT_EQ(calls, c.update ? std::vector<std::string>{"update"} : std::vector<std::string>{}) << c.name;
  }
  // The disk is checked as well as the messages: the two confirmed items are gone, the refused
  // file and the folder "Sub" remain.
  EXPECT_FALSE(fs::exists(tmp.path() / "Alt"));
  EXPECT_FALSE(fs::exists(tmp.path() / "Brief.txt"));
  EXPECT_TRUE(fs::exists(tmp.path() / "Nur.txt"));
  EXPECT_TRUE(fs::exists(tmp.path() / "Sub"));

  // Answered No: the folder stays.
  user::reset();
  user::answerMessages(stavik::ID_MessageSel_No);
  selected = folderRow("D:\\Sub\\", "Sub");
  calls.clear();
  tools.hDeleteSelected();
  EXPECT_TRUE(fs::exists(tmp.path() / "Sub"));
  EXPECT_TRUE(calls.empty());

  // English: only the no-row message follows the language.
  user::reset();
  tools.german = false;
  selected.reset();
  tools.hDeleteSelected();
  EXPECT_EQ(messages(), (std::vector<std::string>{"Select the folder or file you want to delete first!"}));
  // Gives the file its rights back before the fixture's temporary folder is destroyed.
  fs::permissions(tmp.path() / "Nur.txt", fs::perms::owner_all);
}

}  // namespace
}  // namespace zrv::gorvan::test
