// The simple folder chooser: a drive list, the folders of the current path, a line showing the
// chosen folder and a sidebar with OK, Abort, Help and "&Anlegen" (a new folder here). The caller
// hands the caption in CONNECT.DIALOG.TITLE, the start folder in CONNECT.FILE.PATH (a Windows path,
// taken when longer than two characters) and, if wanted, a note for the status bar in
// CONNECT.TEXT.TEXT; OK writes the chosen folder, always ending in "\", to FILE.PATH and CHOICE 1.
// Abort (2) and Help (5) close and leave FILE.PATH as it was.
//
// Drives are the letters of the path map. A drive whose folder is missing or unreadable is "not
// ready": choosing it tells so (unless it is "C:") and the list goes back to "C:". A new folder is
// made with mkdir(2) from the base and the typed name joined as a Windows path, one level, with
// no shell in between; whatever the file system refuses ends in the creation error and the
// dialog stays where it was.
//
// Layout (twips): fixed dialog 5490 x 5730, window-colour background, centred; bar_Status at the
// bottom (120); bar_Sidebar at the right (1455); ctl_Pannel1 at 120, 120 (3795 x 5355) holding
// "Gewählter Ordner:" and lab_Current at 120, 360 (3495 x 255), ctl_Seperator1 at 60, 840,
// "Ordner:" with list_Dir at 120, 1260 (3495 x 3240) and "Laufwerk:" with list_Drive at 120, 4860.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "dialogs/common/DialogForm.h"

namespace zrv::forms {
class DirListBox;
class DriveListBox;
class Label;
}  // namespace zrv::forms
namespace zrv::kavrin {
class ctl_CmdBar;
class ctl_Pannel;
class ctl_Seperator;
class ctl_StatusBar;
}  // namespace zrv::kavrin

namespace zrv::gorvan {

// The text cut from the left until `pWidth` of it is at most `pRoom`: the first cut puts "..." in
// place of the first three characters, every further one drops the "..." and one more character
// and puts "..." in front again. It stops when nothing more can be cut, so a room narrower than
// "..." ends with "...".
std::string hCutFromLeft(std::string pText, double pRoom, const std::function<double(const std::string&)>& pWidth);

class frm_DialogPath : public DialogForm {
  ZRV_OBJECT(frm_DialogPath)
 public:
  frm_DialogPath();

  kavrin::ctl_StatusBar& bar_Status();
  kavrin::ctl_Pannel& ctl_Pannel1();
  forms::Label& lab_Desc(int16_t pIndex);
  forms::Label& lab_Current();
  kavrin::ctl_Seperator& ctl_Seperator1();
  forms::DirListBox& list_Dir();
  forms::DriveListBox& list_Drive();
  kavrin::ctl_CmdBar& bar_Sidebar();

  void Form_Load() override;
  void connectControl(forms::Control& pControl) override;

  // Asks for a name and makes that folder in the current one; the sidebar's "CREATE" runs it.
  void but_Create_Click();
  // The sidebar's command of that ID (upper-cased).
  void sidebarClick(const std::string& pButton);
  // Shows a folder in lab_Current: one blank and the folder, cut from the left while it is wider
  // than the label leaves room for.
  void showFolder(const std::string& pFolder);

 private:
  void driveChanged();
};

}  // namespace zrv::gorvan
