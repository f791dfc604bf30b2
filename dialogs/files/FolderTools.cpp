/*
 * Carries out what the dialogs offer beside their list: favourites, location bar entries, the tool
 * menu and deletions. For the menu, control runs from hToolMenu through hBuildToolMenu, which
 * gives the entries command ids, to hRunCommand, which splits the chosen id again and passes it to
 * the dialog's hooks or to the private helpers. The two favourite stores are the shared state:
 * menu, bar and view read them, and a change is written back by hSaveFavorites. hLoadFavorites has
 * to run before the first change, since saving writes whole stores and would otherwise replace
 * what the registry holds.
 */
#include "dialogs/files/FolderTools.h"

#include <cstdlib>
#include <exception>

#include "classlib/app/cls_AppReg.h"
#include "classlib/app/cls_Application.h"
#include "classlib/collections/cls_CollectionValue.h"
#include "classlib/collections/cls_CollectionValues.h"
#include "classlib/collections/cls_CollectionVariant.h"
#include "classlib/data/int_Data.h"
#include "classlib/menus/cls_Menu.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_FileToolNetwork.h"
#include "classlib/tools/mdl_Registry.h"
#include "classlib/tools/mdl_Tools.h"
#include "classlib/ui/cls_CmdBarButton.h"
#include "classlib/ui/cls_Dialog.h"
#include "classlib/ui/cls_DialogFolderFavorite.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/files/frm_DialogFolderFavorite.h"
#include "dialogs/files/frm_DialogNetwork.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace zrv::gorvan {

using stavik::cls_CmdBarButton;
using stavik::cls_CmdBarButtons;
using stavik::cls_DialogFolderFavorite;
using stavik::cls_DialogFolderFavorites;
using stavik::cls_Menu;

namespace {

constexpr const char* kDeleteIcon = "Ico\\32\\Computer\\Signs\\Delete.ico";
// The answer of confirm() that cancels an action. The callers test for this value alone, so a
// different answer lets the action go on.
constexpr int32_t kNo = 7;

// The search resumes behind the inserted text, so a pTo that contains pFrom is not replaced again.
// pFrom must not be empty: an empty text is found at every position and the loop would not end.
std::string ftReplaceAll(std::string pText, const std::string& pFrom, const std::string& pTo) {
  for (size_t at = pText.find(pFrom); at != std::string::npos; at = pText.find(pFrom, at + pTo.size()))
    pText.replace(at, pFrom.size(), pTo);
  return pText;
}

// The pieces of a "\\host\share\sub\" path after the two backslashes, empty pieces left out.
int ftUncDepth(const std::string& pPath) {
  // Counts the starts of pieces, not the slashes, so doubled or trailing slashes add nothing:
  // "\\host\share\" gives 2, "\\host\share\sub\" gives 3.
  int depth = 0;
  bool inPiece = false;
  for (size_t i = 2; i < pPath.size(); ++i) {
    const bool slash = pPath[i] == '\\' || pPath[i] == '/';
    if (!slash && !inPiece) ++depth;
    inPiece = !slash;
  }
  return depth;
}

}  // namespace

// Creates both stores, so the other methods use app_ and user_ without a null test; their content
// comes from hLoadFavorites. showMenu stays unset here, and hToolMenu then falls back on the
// menu's own EXECUTE.
FolderTools::FolderTools()
    : german(stavik::mdl_Tools::hLocalText("1", "0") == "1"),
      app_(make<cls_DialogFolderFavorites>()),
      user_(make<cls_DialogFolderFavorites>()) {
  connectDrive = [] { return frm_DialogNetworkAdd::hConnectDrive(); };
  editFavorite = [](const Ref<cls_DialogFolderFavorite>& pFavorite, bool& pUser) {
    return frm_DialogFolderFavorite::hEdit(pFavorite, pUser);
  };
}

// ---------------------------------------------------------------------------------------------
// The stores

std::string FolderTools::appKey() {
  std::string base;
  try {
    const Ref<stavik::cls_Application> application = mdl_CoreDevWrapper::hApplication();
    if (application && application->REG()) base = application->REG()->BASE();
  } catch (const std::exception&) {  // no application object: no store of its own
  }
  // An empty base must give an empty key, not the bare tail, because loading and saving take the
  // empty key as the sign that there is no application store. The tail is joined on without a
  // separator.
  return base.empty() ? std::string() : base + kAppKeyTail;
}

// Without a key the application's store is emptied rather than left alone, so entries from an
// earlier load do not linger. The user's store is read in both cases.
void FolderTools::hLoadFavorites() {
  const std::string key = appKey();
  if (key.empty())
    app_->CLEAR();
  else
    app_->LOADREG(stavik::ID_RegKey_User, key);
  user_->LOADREG(stavik::ID_RegKey_User, kUserKey);
}

// Writes both stores whichever of them changed, so callers need not track where a favourite went.
void FolderTools::hSaveFavorites() {
  const std::string key = appKey();
  if (!key.empty()) app_->SAVEREG(stavik::ID_RegKey_User, key);
  user_->SAVEREG(stavik::ID_RegKey_User, kUserKey);
}

int32_t FolderTools::favoriteCount() const { return app_->count() + user_->count(); }

// Hands the view a snapshot: a later change in the stores reaches its lists only through another
// call. The targets are cleared first, so calling twice does not double the entries.
void FolderTools::copyFavoritesTo(FolderView& pView) const {
  auto copy = [](const Ref<cls_DialogFolderFavorites>& from, std::vector<FolderFavorite>& to) {
    to.clear();
    // The collections count from 1 to count() inclusive, here and in the other loops over them.
    for (int32_t i = 1; i <= from->count(); ++i) {
      const Ref<cls_DialogFolderFavorite> f = from->ITEM(Variant(i));
      if (f) to.push_back({f->URL(), f->TEXT, f->ICON});
    }
  };
  copy(app_, pView.appFavorites);
  copy(user_, pView.userFavorites);
}

// ---------------------------------------------------------------------------------------------
// Location bar

void FolderTools::fillSidebar(const Ref<cls_CmdBarButtons>& pBar, const Ref<cls_CmdBarButtons>& pCallerFolders,
                              const std::string& pSharedFolder, const std::string& pSamplesFolder) const {
  if (!pBar) return;
  while (pBar->count() != 0) pBar->REMOVE(Variant(int32_t{1}), true);
  // The id serves both as the button's ID and as its key in the bar. It is also the location text
  // the folder view understands, such as "DESKTOP:\".
  auto entry = [&](const std::string& id, const std::string& text, const std::string& icon,
                   const std::string& tip) {
    auto button = make<cls_CmdBarButton>();
    button->letID(id);
    button->TEXT = text;
    button->ICON = icon;
    button->ICONALT = icon;
    button->TOOLTIP = tip;
    button->ENABLED = true;
    button->VISIBLE = true;
    pBar->add(button, Variant(id));
  };
  // This entry depends on the stores, which is why removeFavorite and hAddFavorite ask for a new
  // bar when the count drops to 0 or reaches 1.
  if (favoriteCount() > 0)
    entry("FAVORITES:\\", local("&Favoriten", "&Favorites"), "Ico\\20\\Computer\\Signs\\Favorite.ico", "");
  entry("DESKTOP:\\", "&Desktop", "Ico\\20\\Computer\\Folders\\Desktop.ico", "");
  // The caller's folders take the place of the default entry; a list that is missing or empty
  // brings the default entry back.
  if (pCallerFolders && pCallerFolders->count() > 0) {
    for (int32_t i = 1; i <= pCallerFolders->count(); ++i) {
      const Ref<cls_CmdBarButton> theirs = pCallerFolders->ITEM(Variant(i));
      if (!theirs) continue;
      auto mine = make<cls_CmdBarButton>();
      // The bar gets a button of its own with the caller's data, so emptying the bar on the next
      // fill does not touch the caller's collection. The copy must come before the add, which
      // reads the key from the new button.
      mine->DATA()->COPY(theirs);
      pBar->add(mine, Variant(mine->ID()));
    }
  } else {
    entry("DEFAULT:\\", local("&Vorgabe", "&Default"), "Ico\\20\\Computer\\Folders\\ok.ico",
          "Zum vom Programm vorgeschlagenen Speicherort wechseln");
  }
  entry("USER:\\", local("&Eigene Dateien", "&My files"), "Ico\\20\\Computer\\Folders\\user.ico",
        "Eigene Dateien anzeigen");
  if (!pSharedFolder.empty())
    entry("SHARED:\\", local("&Gemeinsam", "&Shared files"), "Ico\\20\\Computer\\Folders\\users.ico",
          "Gemeinsam verwendete Dateien und Ordner");
  if (!pSamplesFolder.empty())
    entry("SAMPLES:\\", local("&Beispiele", "&Examples"), "Ico\\20\\Computer\\Folders\\save.ico", "");
  entry("WORKSTATION:\\", local("&Arbeitsplatz", "&Workstation"), "Ico\\20\\Computer\\Hardware\\Workstation.ico", "");
  entry("NETHOOD:\\", local("&Netzwerk", "&Network"), "Ico\\20\\Computer\\Hardware\\Nethood.ico", "");
}

// ---------------------------------------------------------------------------------------------
// Tool menu

std::string FolderTools::menuIcon(const std::string& pIcon) {
  // Every "16\" in the text is exchanged, so an overlay after "#" changes size along with the main
  // icon: "Ico\16\A.ico#Ico\16\B.ico" becomes "Ico\20\A.ico#Ico\20\B.ico".
  return pIcon.empty() ? std::string("Ico\\20\\Computer\\Folders\\Favorite.ico") : ftReplaceAll(pIcon, "16\\", "20\\");
}

// Builds the menu without showing it. The ids are the contract with hRunCommand: an action, and
// where one is needed a dot and an argument, as in "REMOVEFAVORITE.USER.2". A renamed id has to
// change in both places.
Ref<cls_Menu> FolderTools::hBuildToolMenu(bool pOnItem, bool pHasSelection) const {
  auto menu = make<cls_Menu>();
  menu->IconSize = 20;
  // The created entry comes back as a menu itself, which is how the sub-menus below get their own
  // entries.
  auto entry = [](const Ref<cls_Menu>& owner, const std::string& text, const std::string& id,
                  const std::string& icon) { return owner->CREATE(text, id, true, true, false, Variant(icon)); };
  auto separator = [&](const Ref<cls_Menu>& owner) { entry(owner, "-", "", ""); };
  if (pOnItem) {
    entry(menu, "\xD6""ffnen", "OPEN", "Ico\\20\\Computer\\Signs\\OK.ico");
    separator(menu);
  }
  entry(menu, "Neuen Ordner erstellen", "CREATEFOLDER", "Ico\\20\\Computer\\Folders\\Closed.ico#Ico\\20\\Overlay\\New.ico");
  if (pHasSelection) entry(menu, "Ordner oder Datei l\xF6schen", "DELETE", "Ico\\20\\Computer\\Signs\\Delete.ico");
  separator(menu);
  entry(menu, "Netzwerklaufwerk verbinden", "ADDCONNECTION",
        "Ico\\20\\Computer\\Hardware\\Nethood.ico#ico\\20\\overlay\\new.ico");

  Ref<stavik::cls_CollectionValues> connections;
  try {
    connections = mdl_CoreDevWrapper::hFile()->NETWORK()->CONNECTIONS();
  } catch (const std::exception&) {  // no drive table to ask: no connections to offer
  }
  if (connections && connections->count() > 0) {
    // The parent entry's id carries no argument; hRunCommand does nothing for it, so choosing the
    // parent itself disconnects nothing.
    Ref<cls_Menu> sub = entry(menu, "Netzwerklaufwerk trennen", "REMOVECONNECTION",
                              "Ico\\20\\Computer\\Hardware\\Nethood.ico#ico\\20\\overlay\\remove.ico");
    sub->IconSize = 20;
    for (int32_t k = 1; k <= connections->count(); ++k) {
      const Ref<stavik::cls_CollectionValue> c = connections->ITEM(k);
      const std::string name = c->NAME();
      std::string remote;
      // The first value, when there is one, is shown behind the name; without it the caption is
      // just the name and a blank.
      if (c->VALUES()->count() > 0) remote = c->VALUES()->ITEM(1).toString();
      entry(sub, name + " " + remote, "REMOVECONNECTION." + name, "Ico\\20\\Computer\\Folders\\Nethood.ico");
    }
  }

  if (favoriteCount() > 0) {
    separator(menu);
    Ref<cls_Menu> sub = entry(menu, "Favoriten l\xF6schen", "REMOVEFAVORITE",
                              "Ico\\20\\Computer\\Signs\\Favorite.ico#Ico\\20\\Overlay\\Remove.ico");
    sub->IconSize = 20;
    auto list = [&](const Ref<cls_DialogFolderFavorites>& store, const char* name) {
      for (int32_t i = 1; i <= store->count(); ++i) {
        const Ref<cls_DialogFolderFavorite> f = store->ITEM(Variant(i));
        // The id holds the store's name and the position counted from 1, not the URL. It is
        // therefore valid only as long as the store does not change between building the menu and
        // running the command.
        entry(sub, f ? f->TEXT : std::string(), std::string("REMOVEFAVORITE.") + name + "." + std::to_string(i),
              menuIcon(f ? f->ICON : std::string()));
      }
    };
    list(user_, "USER");
    // The line divides two filled groups; with one store empty there is nothing to divide.
    if (user_->count() > 0 && app_->count() > 0) separator(sub);
    list(app_, "APP");
  }
  return menu;
}

void FolderTools::hToolMenu(bool pOnItem) {
  // An unset hook counts as no selection, and the deletion entry is then left out.
  const bool selection = selectedRow && selectedRow().has_value();
  const Ref<cls_Menu> menu = hBuildToolMenu(pOnItem, selection);
  const std::string chosen = showMenu ? showMenu(menu) : menu->EXECUTE(-1, -1, nullptr);
  if (chosen.empty()) return;
  hRunCommand(chosen);
}

void FolderTools::hRunCommand(const std::string& pCommand) {
  // Splits at the first dot only, so "REMOVEFAVORITE.USER.2" gives the action REMOVEFAVORITE and
  // the argument "USER.2", which removeFavorite splits further. Without a dot the whole text is
  // the action and the argument is empty. The action ignores letter case, while the argument is
  // passed on as written.
  const size_t dot = pCommand.find('.');
  const std::string action = upper(pCommand.substr(0, dot));
  const std::string argument = dot == std::string::npos ? std::string() : pCommand.substr(dot + 1);
  if (action == "ADDCONNECTION") {
    const std::string drive = connectDrive ? connectDrive() : std::string();
    // An empty drive means the dialog was aborted, and the location stays as it is.
    if (!drive.empty() && goFolder) goFolder(drive);
  } else if (action == "REMOVECONNECTION") {
    if (!argument.empty()) disconnect(argument);
  } else if (action == "OPEN") {
    if (openSelected) openSelected();
  } else if (action == "DELETE") {
    hDeleteSelected();
  } else if (action == "CREATEFOLDER") {
    if (createFolder) createFolder();
  } else if (action == "REMOVEFAVORITE") {
    removeFavorite(argument);
  }
}

void FolderTools::disconnect(const std::string& pDrive) {
  try {
    bool changeProfile = false;
    // Two kinds of refusal end here: a false answer returns without a message, an Error is
    // explained to the user. In both cases nothing is relisted.
    if (!mdl_CoreDevWrapper::hFile()->NETWORK()->DISCONNECT(pDrive, changeProfile)) return;
  } catch (const Error& e) {
    // The connection stays; the user learns why, and the folder and list stay as they were.
    const std::string why = !e.description().empty() ? e.description() : std::string(errorText(e.number()));
    error(local("Die Verbindung konnte nicht getrennt werden: ", "The connection could not be closed: ") + why +
          " (" + std::to_string(e.number()) + ")");
    return;
  }
  const std::string current = folder ? folder() : std::string();
  // Compares the two-character drive part, so with "Z:" disconnected a dialog in "z:\Data\" has to
  // leave for the workstation, as its folder is no longer there. Elsewhere a relisting is enough,
  // which also drops the drive from a list of drives.
  if (upper(current.substr(0, 2)) == upper(pDrive)) {
    if (goFolder) goFolder("WORKSTATION:\\");
  } else if (updateFolder) {
    updateFolder();
  }
}

// Takes the part of the command behind the action: "USER.2" means the second favourite of the
// user's store. A first part that does not begin with USER selects the application's store.
void FolderTools::removeFavorite(const std::string& pArgument) {
  const bool userStore = upper(pArgument.substr(0, 4)) == "USER";
  const Ref<cls_DialogFolderFavorites>& store = userStore ? user_ : app_;
  const size_t dot = pArgument.find('.');
  if (dot == std::string::npos) return;
  const std::string number = pArgument.substr(dot + 1);
  char* end = nullptr;
  const long position = std::strtol(number.c_str(), &end, 10);
  // strtol gives 0 for text without a number, so the lower bound refuses that too. The upper bound
  // matters because the position was fixed when the menu was built.
  if (number.empty() || position < 1 || position > store->count()) return;
  const Ref<cls_DialogFolderFavorite> favorite = store->ITEM(Variant(static_cast<int32_t>(position)));
  if (!favorite) return;
  if (confirm("Sind Sie sicher, da\xDF Sie den Favoriten '" + favorite->TEXT + "' l\xF6schen wollen?",
              "Favorit l\xF6schen?", kDeleteIcon, "DIALOG.FILE.DELETEFAVORITE") == kNo)
    return;
  store->REMOVE(Variant(static_cast<int32_t>(position)), true);
  hSaveFavorites();
  const bool showingFavorites = folder && folder() == "FAVORITES:\\";
  // With the last favourite gone, the bar has to lose its entry and the favourites list would be
  // empty, so a dialog showing it moves to the desktop. While some remain, a dialog showing them
  // only needs relisting.
  if (favoriteCount() == 0) {
    if (rebuildSidebar) rebuildSidebar();
    if (showingFavorites && goFolder) goFolder("DESKTOP:\\");
  } else if (showingFavorites && updateFolder) {
    updateFolder();
  }
}

// ---------------------------------------------------------------------------------------------
// Deleting and adding

std::string FolderTools::rowPath(const FolderRow& pRow) {
  // Keys are upper case; the tag (folders) and the sort key (files) keep the name as it is.
  if (pRow.sub[3].rfind("B:", 0) == 0) return pRow.sub[3].substr(2);
  // Folder rows end in a backslash here, and hDeleteSelected relies on that to tell them from
  // files, whose "B:" prefix was cut off above.
  if (!pRow.tag.empty()) return pRow.tag;
  // Reached by favourite rows, for example: they have neither prefix nor tag, and their key is the
  // URL as stored.
  return pRow.key;
}

// A pure test on the text that touches no disk. hDeleteSelected asks it before ISPATH, because a
// drive or share root does exist and would pass that test.
bool FolderTools::isGuardedFolder(const std::string& pPath) {
  if (pPath.size() <= 3 && pPath.size() >= 2 && pPath[1] == ':') return true;  // "D:\" or "D:"
  // In a drive path the colon stands at position 1, so "C:\Temp\" passes on; in "USER:\" it stands
  // at 4 and the path is refused.
  if (pPath.find(":\\") != std::string::npos && pPath.find(":\\") > 1) return true;  // "USER:\" and the like
  if (pPath.rfind("\\\\", 0) == 0 && ftUncDepth(pPath) <= 2) return true;          // computer or share root
  return false;
}

// Takes one of three ways: in the favourites list the entry leaves the stores, a path ending in a
// backslash is deleted as a folder, and the rest is deleted as a file. Each way asks first and
// relists only after the deletion.
void FolderTools::hDeleteSelected() {
  const std::optional<FolderRow> row = selectedRow ? selectedRow() : std::nullopt;
  if (!row) {
    error(local("W\xE4hlen Sie aus der Liste erst die Datei oder den Ordner aus, den Sie l\xF6schen wollen!",
                "Select the folder or file you want to delete first!"));
    return;
  }
  const std::string& caption = row->text;
  // The folder view names the favourites list as its own parent, which makes this the test for
  // that list. It has to come before the path handling, or the folder behind the favourite would
  // be deleted instead of the entry.
  if (parent && parent() == "FAVORITES:\\") {
    if (confirm("Wollen Sie den Favoriten '" + caption + "' wirklich entfernen?", "", "") == kNo) return;
    // The row does not tell which store it came from, so its key, the URL, is removed from both.
    app_->REMOVEFOLDER(row->key);
    user_->REMOVEFOLDER(row->key);
    hSaveFavorites();
    if (updateFolder) updateFolder();
    return;
  }
  const Ref<stavik::cls_FileTool> files = mdl_CoreDevWrapper::hFile();
  const std::string path = rowPath(*row);
  if (!path.empty() && path.back() == '\\') {
    if (isGuardedFolder(path) || !files->ISPATH(path)) {
      error("Sie k\xF6nnen nur normale Ordner l\xF6schen!");
      return;
    }
    if (confirm("Sind Sie sicher, da\xDF Sie den Ordner '" + path + "' endg\xFCltig l\xF6schen wollen?",
                "Ordner L\xF6schen", kDeleteIcon) == kNo)
      return;
    // The busy state spans the deletion alone; it is over before the relisting or the error
    // message.
    if (setBusy) setBusy(true);
    const bool done = files->DELTREE(path, false, nullptr);
    if (setBusy) setBusy(false);
    if (done) {
      if (updateFolder) updateFolder();
    } else {
      error("Der Ordner '" + caption +
            "' konnte nicht gel\xF6scht werden. M\xF6glicherweise greift noch ein Programm darauf zu oder Sie "
            "verf\xFCgen nicht \xFC""ber die ben\xF6tigten Zugriffsrechte.");
    }
    return;
  }
  // A path without a trailing backslash counts as a file, and it must be reachable before the
  // question is asked.
  if (!files->ACCESS(path)) {
    error("Sie k\xF6nnen nur echte Dateien l\xF6schen!");
    return;
  }
  if (confirm("Sind sie sicher, da\xDF Sie die Datei '" + path + "' endg\xFCltig l\xF6schen wollen?",
              "Datei l\xF6schen?", kDeleteIcon) == kNo)
    return;
  if (files->DELETE(path, false)) {
    if (updateFolder) updateFolder();
  } else {
    error("Die Datei '" + caption +
          "' konnte nicht gel\xF6scht werden. M\xF6glicherweise greift noch ein anderes Programm auf diese Datei zu "
          "oder Sie verf\xFCgen nicht \xFC""ber die notwendigen Zugriffsrechte");
  }
}

void FolderTools::hAddFavorite() {
  const std::string current = folder ? folder() : std::string();
  const size_t virtualMark = current.find(":\\");
  // The same rule as in isGuardedFolder: a ":\" behind position 1 marks a virtual place. Drive
  // roots and shares may be favourites, though they may not be deleted.
  const bool isVirtual = virtualMark != std::string::npos && virtualMark > 1;
  if (current.empty() || isVirtual || !mdl_CoreDevWrapper::hFile()->ISPATH(current)) {
    error("Sie k\xF6nnen nur 'echte' Ordner zu Ihren Favoriten hinzuf\xFCgen!");
    return;
  }
  // Both stores are searched, so a folder held by one cannot be added to the other from here.
  if (user_->EXISTS(Variant(current)) || app_->EXISTS(Variant(current))) {
    error("Dieser Ordner geh\xF6rt bereits zu Ihren Favoriten!");
    return;
  }
  auto favorite = make<cls_DialogFolderFavorite>();
  favorite->letURL(current);
  // The user's store is the preset; the hook may switch it through the reference. The key for the
  // store is read from the favourite only after the hook has returned, so an edited URL counts.
  bool user = true;
  if (!editFavorite || !editFavorite(favorite, user)) return;
  (user ? user_ : app_)->add(favorite, Variant(favorite->URL()));
  // A count of 1 means the first favourite has just arrived and the bar lacks its entry. With
  // more, the entry is there already.
  if (favoriteCount() == 1 && rebuildSidebar) rebuildSidebar();
  hSaveFavorites();
}

void FolderTools::error(const std::string& pText) { mdl_CoreDevWrapper::hDialog()->ERRMSG(pText, "", nullptr, nullptr); }

int32_t FolderTools::confirm(const std::string& pText, const std::string& pTitle, const std::string& pIcon,
                             const std::string& pAskAgainID) {
  return mdl_CoreDevWrapper::hDialog()->CONFIRM(pText, pTitle, Variant(pIcon), false, pAskAgainID, nullptr);
}

}  // namespace zrv::gorvan
