// What the file dialog and the folder dialog share around their lists: the two folder-favourite
// stores (the application's and the user's, both in the current user's hive), the location bar's
// entries, the tool menu with its commands, the deletion of the selected row and the adding of
// the current folder as a favourite.
//
// One piece of code for both dialogs, so that a favourite added in one is listed by the other and
// both refuse the same deletions. The object knows no window: the dialog answers a few hooks (its
// current location, the selected row, navigation, relisting, its own "open" and "create folder")
// and copies the location-bar entries into its side bar. The menu, the network-drive dialog and
// the favourite dialog are reached through hooks as well, which default to the real ones, so
// tests can stand in for the user.
//
// Deleting is guarded beyond a plain existence test: drive roots ("D:\"), share roots
// ("\\host\share\") and the my-files row ("USER:\") are refused like virtual places, since a
// slip there would wipe a whole volume, share or the user's documents; the questions name the
// full path, so the user sees exactly what goes.
//
// The stores are read once (hLoadFavorites) and written whole after each change (hSaveFavorites);
// an application without a registry base has no store of its own: it is neither read nor written.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/files/FolderView.h"
#include "platform/Declare.h"

namespace zrv::stavik {
class cls_CmdBarButtons;
class cls_DialogFolderFavorite;
class cls_DialogFolderFavorites;
class cls_Menu;
}  // namespace zrv::stavik

namespace zrv::gorvan {

class FolderTools {
 public:
  // The user's store, shared by every application of the framework.
  static constexpr const char* kUserKey = "Software\\Talvor\\Core\\Settings\\FolderFavorites";
  // Below the application's registry base.
  static constexpr const char* kAppKeyTail = "Ext\\FolderFavorites";

  FolderTools();

  // --- Set by the dialog ----------------------------------------------------------------------
  bool german = false;  // texts built at run time; the constructor takes the user's language
  // What the window answers. Unset hooks do nothing (and answer nothing).
  std::function<std::string()> folder;  // the current location (vFolder)
  std::function<std::string()> parent;  // the folder-up target ("FAVORITES:\" in the favourites)
  // The selected row of the list, if any.
  std::function<std::optional<FolderRow>()> selectedRow;
  std::function<void(const std::string& location)> goFolder;  // hGoFolder / hOpenFolder
  std::function<void()> updateFolder;                          // hUpdateFolder(False)
  std::function<void()> openSelected;                          // the list's double click
  std::function<void()> createFolder;                          // hCreateFolder
  std::function<void()> rebuildSidebar;                        // hBuildSidebar / hBuildCategories
  std::function<void(bool busy)> setBusy;                      // the hourglass while a folder goes

  // Stand-ins for the user's side; each defaults to the real thing.
  // Shows the menu at the pointer and answers the chosen command ("" for none).
  std::function<std::string(const Ref<stavik::cls_Menu>& menu)> showMenu;
  // The network-drive dialog: the connected drive ("Z:\"), "" when aborted.
  std::function<std::string()> connectDrive;
  // The favourite dialog: fills the favourite in place; false when aborted. pUser is the chosen
  // store (true for the user's).
  std::function<bool(const Ref<stavik::cls_DialogFolderFavorite>& favorite, bool& pUser)> editFavorite;

  // --- The stores -----------------------------------------------------------------------------
  Ref<stavik::cls_DialogFolderFavorites> appFavorites() const { return app_; }
  Ref<stavik::cls_DialogFolderFavorites> userFavorites() const { return user_; }
  // The application's store key (its registry base and kAppKeyTail); "" without a base.
  static std::string appKey();
  void hLoadFavorites();
  void hSaveFavorites();
  int32_t favoriteCount() const;
  // Both stores as the folder view lists them.
  void copyFavoritesTo(FolderView& pView) const;

  // --- Location bar ---------------------------------------------------------------------------
  // Empties pBar and appends the entries: favourites (when any), desktop, the caller's entries
  // (copies) or the default entry, my files, shared and samples (when set), workstation, network.
  void fillSidebar(const Ref<stavik::cls_CmdBarButtons>& pBar, const Ref<stavik::cls_CmdBarButtons>& pCallerFolders,
                   const std::string& pSharedFolder, const std::string& pSamplesFolder) const;

  // --- Tool menu ------------------------------------------------------------------------------
  // The menu as it opens: pOnItem adds "open", pHasSelection the deletion.
  Ref<stavik::cls_Menu> hBuildToolMenu(bool pOnItem, bool pHasSelection) const;
  // Builds, shows and carries out the tool menu.
  void hToolMenu(bool pOnItem);
  // Carries out a menu command ("DELETE", "REMOVEFAVORITE.USER.2", ...); anything else does nothing.
  void hRunCommand(const std::string& pCommand);

  // --- Deleting and adding --------------------------------------------------------------------
  void hDeleteSelected();
  void hAddFavorite();

  // The folder or file a row stands for (its own letter case), "" for a row that names none.
  static std::string rowPath(const FolderRow& pRow);
  // Why a path may not be deleted as a folder: drive roots, share roots, computers and virtual
  // places are refused.
  static bool isGuardedFolder(const std::string& pPath);
  // A favourite's icon as the menu shows it (20 pixels).
  static std::string menuIcon(const std::string& pIcon);

 private:
  std::string local(const char* pGerman, const char* pEnglish) const { return german ? pGerman : pEnglish; }
  void removeFavorite(const std::string& pArgument);
  void disconnect(const std::string& pDrive);
  static void error(const std::string& pText);
  static int32_t confirm(const std::string& pText, const std::string& pTitle, const std::string& pIcon,
                         const std::string& pAskAgainID = "");

  Ref<stavik::cls_DialogFolderFavorites> app_, user_;
};

}  // namespace zrv::gorvan
