// The folder chooser "frm_DialogFolder" that the dialog front opens for cls_Dialog.FOLDER: a
// category bar at the left (favourites, desktop, the caller's or the default folders, user,
// shared and samples folders, computer, network), the frame "Verfügbare Ordner" with the path box,
// six tool buttons and the folder list, the command bar (OK, abort, help) at the right and the
// status strip at the bottom. Its texts are German only.
//
// The caller sets vConnect (a cls_Connect), shows the form modally and reads DIALOG.CHOICE and
// FILE.ITEMS item 1. The form sets CHOICE 2 as it loads, so every way out but OK answers abort.
// OK puts the chosen folder at position 1 of FILE.ITEMS (an equal entry, trimmed and without
// regard to case, moves there instead of being added twice) and keeps the caller's recent folders
// behind it. OK in the desktop view answers the desktop folder; in the computer view, on any level
// of the network or in the favourites it is refused with a message and the dialog stays open, so
// a view's key never reaches the caller as a folder. OK while the list has the focus opens the
// list's selected entry instead.
//
// Navigation and listing are the file dialog's engine (FolderView) with this dialog's settings:
// folders only, no count line, no icon loader, German texts; the network neighbourhood is the
// engine's too. The list's view (0 large icons, 1 small, 2 list, 3 details) is the user's DWORD
// "Software\Talvor\Core\Settings\FolderView", 2 when missing or outside 0 to 3. A start folder
// handed over without its final "\" gets one.
//
// Layout (twips): 10425 x 5880 as designed, Tahoma 8.25; at least 9285 wide (12500 with a preview
// handler) and 6810 high as it loads, 5340 high when resized.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dialogs/common/DialogForm.h"
#include "dialogs/files/FolderTools.h"
#include "dialogs/files/FolderView.h"

namespace zrv::forms {
class ImageCombo;
class ListView;
class ListItem;
}  // namespace zrv::forms
namespace zrv::kavrin {
class ctl_Button;
class ctl_CmdBar;
class ctl_Frame;
class ctl_ReEvent;
class ctl_Steps;
}  // namespace zrv::kavrin

namespace zrv::gorvan {

class frm_DialogFolder : public DialogForm {
  ZRV_OBJECT(frm_DialogFolder)
 public:
  frm_DialogFolder();
  // The window's description, as the form is built from it.
  static std::string description();

  // The caller's parameter block (a cls_Connect); the form never releases it. It is the form's
  // CONNECT as well, so whoever reads the form's block sees the caller's.
  ObjectRef vConnect() const { return vConnect_; }
  void setvConnect(const ObjectRef& pValue);

  kavrin::ctl_Steps& cat_Folder();
  kavrin::ctl_Frame& frm_Folder();
  forms::ImageCombo& lst_Folder();
  forms::ListView& lst_Files();
  kavrin::ctl_Button& button(const std::string& pName);
  kavrin::ctl_CmdBar& bar_Buttons();
  kavrin::ctl_ReEvent& ctl_ReEvent();

  // The engine the form shows (current folder, parent, history, network domain).
  FolderView& view() { return view_; }
  // The favourite stores, the tool menu and the guarded deletion the file dialog shares.
  FolderTools& tools() { return tools_; }
  bool vListFocus = false;

  void Form_Load() override;
  void Form_Resize() override;
  void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;
  void connectControl(forms::Control& pControl) override;
  void cancelUnanswered() override;

  // The command strings of the command bar ("DIALOG.OK();" ...), upper-cased before they are
  // compared; others are ignored.
  void runCommand(const std::string& pScript);
  // The single entry of all navigation; pFromCategory keeps the category bar's highlight.
  void hOpenFolder(const std::string& pFolder, bool pFromCategory = false);
  // Lists the current folder again.
  void hUpdateFolder();
  // Asks for a name and makes that folder in the current one, then opens it.
  void hCreateFolder();
  void hBuildCategories();
  void hArrangeColumns();
  // Opens the list's selected entry (its tag, else its key); nothing without one.
  void openSelected();
  // The view menu's entries ("VIEW.LARGE" ...); the choice is stored for every folder dialog.
  void chooseView(const std::string& pScript);
  // The list's selected row as the engine listed it.
  std::optional<FolderRow> selectedRow();

 private:
  Ref<stavik::cls_Connect> block() const;
  void showView();
  void confirm();
  void abort();
  void finish();
  void help();

  ObjectRef vConnect_;
  FolderView view_;
  FolderTools tools_;
  int boxBuildsShown_ = -1;
  bool vLoading_ = false;
  bool closing_ = false;
};

}  // namespace zrv::gorvan
