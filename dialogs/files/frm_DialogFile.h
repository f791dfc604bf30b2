// The file open and save window "frm_DialogFile". The dialog front asks the factory for it from
// FILELOAD and FILESAVE, sets vConnect to a filled parameter block, shows it modally and reads the
// block afterwards: DIALOG.CHOICE (2 aborted, 1 chosen) and item 1 of FILE.ITEMS, the chosen file.
// The window writes nothing else into the block.
//
// Read from the block: DIALOG.MODE (1 open; any other value saves, but only 2 runs the save steps
// of OK), TITLE, ICON, FILTER (alternating display texts and patterns), FILTERINDEX, WARNING,
// FILE.ITEMS (the start file or a pattern, then the recent files), FILE.DEFEXT, FILE.FOLDERS (the
// location bar), CALLBACK.PREVIEW (a preview frame and deferred preview calls) and CALLBACK.HELP
// (the Help button). The folder-view engine (FolderView) holds the location, history and rows; the
// window copies them into its controls after every navigation, listing and search.
//
// Ending: OK and Abort only set the answer and switch the 100 ms unload timer on; the window
// unloads on its first tick, never from inside the command handler. The close box lets it unload
// with the answer still 2. The help and preview handlers run from the deferred queue ctl_ReEvent
// after the event that asked for them; their errors are swallowed.
//
// A name typed while the location is the computer, the network neighbourhood or the favourites
// root is refused with a message (those places have no folder to put a file in). The list keeps
// one selected row, so OK returns one file.
//
// Procedures the file-dialog tools fill in (the icon loader, the layout, the location bar, the tool
// menu and the favourites) are members below that do the minimum until then.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <vector>

#include "dialogs/common/DialogForm.h"
#include "dialogs/files/FileDialogLayout.h"
#include "dialogs/files/FolderTools.h"
#include "dialogs/files/FolderView.h"
#include "dialogs/files/IconLoader.h"

namespace zrv::forms {
class ComboBox;
class ImageCombo;
class Label;
class ListItem;
class ListView;
class PictureBox;
class Timer;
}  // namespace zrv::forms
namespace zrv::kavrin {
class ctl_Button;
class ctl_CmdBar;
class ctl_Executor;
class ctl_Frame;
class ctl_Label;
class ctl_ReEvent;
class ctl_StatusBar;
class ctl_Steps;
}  // namespace zrv::kavrin
namespace zrv::stavik {
class cls_CmdBarButtons;
}

namespace zrv::gorvan {

// The window's description as the factory's forms are built from it.
std::string hFileDialogDesign();

// Where a typed name leads, once folder captions and network paths are ruled out: the folder gone
// to first (its folder part, when that names a folder), then either nothing more, a folder to go
// to, a pattern to list with, or a file name to take in the folder reached.
struct TypedRoute {
  enum Kind { Nothing, Folder, Pattern, File };
  std::string firstFolder;
  Kind kind = Nothing;
  std::string target;  // the folder, the pattern or the file name
};
// Reads pName against the folder pBase (a real folder ending in "\"): "/" counts as "\", a drive
// alone or with a name ("C:", "C:x.txt") means that drive's root, folder parts are resolved as
// paths are ("..", "\" and drives), a folder part naming no folder is left out.
TypedRoute hRouteTyped(const std::string& pBase, const std::string& pName,
                       const std::function<bool(const std::string&)>& pIsFolder);

class frm_DialogFile : public DialogForm {
  ZRV_OBJECT(frm_DialogFile)
 public:
  // Where the list's view is kept (the current user's hive), split as the registry tools split it.
  static constexpr const char* kViewSetting = "Software\\Talvor\\Core\\Settings\\FolderView";

  frm_DialogFile();

  // The caller's parameter and result block (never freed here). Setting it makes it the form's
  // CONNECT too, so the form protocol's readers see the same block.
  ObjectRef vConnect() const;
  void setvConnect(const ObjectRef& pValue);

  // ---- controls ----------------------------------------------------------------------------------
  kavrin::ctl_Steps& cat_Folder();
  forms::ImageCombo& lst_Folder();
  forms::ListView& lst_Files();
  forms::ComboBox& txt_SearchFor();
  forms::ComboBox& txt_Filename();
  forms::ComboBox& lst_Filter();
  forms::Label& lab_FileInfo();
  kavrin::ctl_Label& lab_FileCount();
  forms::PictureBox& pic_Preview();
  kavrin::ctl_Frame& frm_Preview();
  kavrin::ctl_CmdBar& bar_Buttons();
  kavrin::ctl_Button& but_View();
  kavrin::ctl_Executor& ctl_Executor();
  kavrin::ctl_ReEvent& ctl_ReEvent();
  forms::Timer& tmr_Unload();
  forms::Timer& tmr_IconLoad();

  // ---- state -----------------------------------------------------------------------------------
  FolderView& view() { return view_; }
  // The favourite stores, tool menu and deletion shared with the folder dialog; the icon loader
  // over the rows of the last listing; the last layout pass.
  FolderTools& tools() { return tools_; }
  IconLoader& loader() { return loader_; }
  const FileDialogLayout& lastLayout() const { return layout_; }
  const std::string& vFolder() const { return view_.folder(); }
  const std::string& vParent() const { return view_.parent(); }
  const std::string& vFilePattern() const { return view_.filePattern; }
  bool vListFocus = false;
  bool vUpdating = false;
  bool vLoading = false;
  // The location bar's entries (built by hBuildSidebar); CatChanged goes to the ID of an entry.
  Ref<stavik::cls_CmdBarButtons> vSidebar;

  // ---- the form's events -----------------------------------------------------------------------
  void Form_Load() override;
  void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;
  void Form_Resize() override;
  void connectControl(forms::Control& pControl) override;

  // ---- commands --------------------------------------------------------------------------------
  // The executor's commands (compared upper-cased): "DIALOG.OK();", "DIALOG.ABORT();",
  // "DIALOG.HELP();", "SHOWALL"; others are ignored.
  void command(const std::string& pCommand);
  // The deferred queue's commands "HELP" and "PREVIEW" (compared exactly); always done.
  void deferred(bool& rDone, const std::string& pCommand);
  // The view menu's choice ("VIEW.LARGE", "VIEW.SMALL", "VIEW.LIST", "VIEW.DETAILS", any case):
  // sets the list's view, stores it and sizes the columns.
  void viewChoice(const std::string& pIdentifier);
  void hOK();
  void hAbort();

  // ---- navigation and the list -----------------------------------------------------------------
  void hGoFolder(const std::string& pFolder, bool pFromSidebar = false, const std::string& pFilename = {});
  void hUpdateFolder(bool pKeepSearch);
  void hCreateFolder();
  // The row click: quick info, preview request, name box.
  void rowClick(const Ref<forms::ListItem>& pRow);
  // The open action of the list (double click, OK on the list, the tool menu's "OPEN").
  void openSelected();
  void filterClick();
  void folderBoxClick();
  void filenameClick();
  void searchChange();
  void hClearPreview();
  void hSizeColumns();
  static bool hHasWildcard(const std::string& pText) { return FolderView::hHasWildcard(pText); }

  // ---- procedures of the file-dialog tools -----------------------------------------------------
  // Loads vAppFavorites and vUserFavorites into the engine.
  virtual void hLoadFavorites();
  // Builds the location bar from FILE.FOLDERS and the fixed places into vSidebar and cat_Folder.
  virtual void hBuildSidebar();
  // Adds the current folder as a favourite.
  virtual void hAddFavorite();
  // The tool menu; pOnItem True shows the entry that opens the selected row.
  virtual void hToolMenu(bool pOnItem);
  // A command of the tool menu or another control that the handler above does not know
  // (upper-cased): "CREATEFOLDER" and the others of the tool menu. Nothing until it is built.
  virtual void hToolCommand(const std::string& pCommand);
  // One tick of the icon loader (tmr_IconLoad, 20 ms): switches itself off until it is built.
  virtual void hIconLoad();
  // Places the controls for the window's size; nothing while vLoading.
  virtual void hLayout();

 private:
  Ref<stavik::cls_Connect> block();
  // Copies the engine's rows, box entries and count line into the controls.
  void showListing();
  void showRows();
  void startShared();
  std::string folderBehind() const;

  void wireTools();
  // The loader's rows follow the engine's after every listing and search.
  void restartLoader();

  FolderView view_;
  FolderTools tools_;
  IconLoader loader_;
  std::vector<FolderRow> loaderRows_;
  FileDialogLayout layout_;
  bool toolsWired_ = false;
  std::string startFolder_;
  ObjectRef vConnect_;
  int shownBoxBuilds_ = -1;
  bool secondOk_ = false;
};

}  // namespace zrv::gorvan
