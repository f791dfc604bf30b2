// The resource picker "frm_DialogFileResource": the user chooses one file of the framework's
// resource library ("Ico\20\Computer\Signs\OK.ico"). The dialog front opens it for FILERESOURCE
// and ICON: the opener sets vBase (the folder whose sub-folders form the tree's top level), vPath
// (the folder shown first), vFile (the entry to preselect) and vPattern (patterns split at ";"),
// shows it modally and reads CONNECT.DIALOG.CHOICE (1 OK, 2 Abort) and CONNECT.FILE.NAME.
//
// Left: the folder tree, filled lazily two levels deep (folders whose path begins with "_" left
// out); right: the folder's files that match a pattern, each with the image of its type
// ("Ico\32\Computer\Files\<ext>.ico"), an ".ico" file with itself, "@UKN@" when neither loads.
// Three drop buttons: favourite places with the user's own folders (stored for every application
// of the user in the registry, written on unload after OK and Abort alike), the file-kind filters
// ("Andere" asks for patterns) and the list's views. Their commands reach the form through its
// executor. OK needs a chosen entry; a double click on one is OK.
//
// Every step of loading, navigating and listing is skipped on its own when it fails, without a
// message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/common/DialogForm.h"

namespace zrv::forms {
class ImageList;
class ListView;
class Node;
class TreeView;
}  // namespace zrv::forms
namespace zrv::kavrin {
class ctl_Button;
class ctl_CmdBar;
}  // namespace zrv::kavrin
namespace zrv::stavik {
class cls_Collection;
}

namespace zrv::gorvan {

// A name as the picker shows it: the first character upper-cased and the rest lower-cased; one
// character or none upper-cased whole.
std::string hCapitalize(const std::string& pText);
// The own folders a stored value holds (the package text of a string list); none for an empty
// value or one that does not unpack.
Ref<stavik::cls_Collection> hOwnFoldersOf(const std::string& pStored);

class frm_DialogFileResource : public DialogForm {
  ZRV_OBJECT(frm_DialogFileResource)
 public:
  // Where the user's own folders are kept (the current user's hive).
  static constexpr const char* kOwnFoldersKey = "Software\\Talvor\\Core\\COMs\\WPU_Dialog";
  static constexpr const char* kOwnFoldersValue = "UserFolders";

  frm_DialogFileResource();

  std::string vBase;
  std::string vPath;
  std::string vFile;
  std::string vPattern;

  kavrin::ctl_CmdBar& bar_Side();
  forms::TreeView& tre_Folders();
  forms::ListView& lst_Files();
  kavrin::ctl_Button& but_Favorites();
  kavrin::ctl_Button& but_Filter();
  kavrin::ctl_Button& but_View();

  // The user's own folders, in their order.
  const Ref<stavik::cls_Collection>& ownFolders() const { return ownFolders_; }

  void Form_Load() override;
  void Form_Unload(int16_t& Cancel) override;
  void connectControl(forms::Control& pControl) override;

  // A drop-menu command, as the executor hands it on.
  void command(const std::string& pCommand);
  // The side bar's buttons by name: "OK", "ABORT" ("HELP" does nothing).
  void sideClick(const std::string& pButton);
  // Goes to a folder: expands the tree down to it, selects its node and lists it.
  void hGoPath(const std::string& pPath);
  // Lists a folder's files that match the patterns.
  void hListFiles(const std::string& pFolder);

 private:
  void hFillTree(const std::string& pFolder, const Ref<forms::Node>& pParent, int pDepth);
  void hSplitPattern();
  bool hMatchPattern(const std::string& pPath);
  void hSetPattern(const std::string& pPattern);
  void hSelectFile(const std::string& pPath);
  void hBuildFavoritesMenu();
  void buildFilterAndViewMenus();
  void expandNode(const Ref<forms::Node>& pNode);
  void loadOwnFolders();
  void choose();

  std::vector<std::string> patterns_;
  Ref<stavik::cls_Collection> ownFolders_;
  bool ownFoldersChanged_ = false;
};

}  // namespace zrv::gorvan
