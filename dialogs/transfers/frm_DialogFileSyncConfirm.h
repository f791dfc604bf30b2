// The confirmation windows of the folder synchronisations: "frm_DialogFileSyncConfirm" (two local
// folders) and "frm_InternetFTPConfirm" (a local folder and an FTP server). One class serves both;
// a profile gives the name, the explanation, the help text and whether a row carries its action
// code as its tag.
//
// The caller sets the eight action lists, shows the window modally and reads OK. Loading lists
// every entry as a checked row of lst_Actions, list by list in the order DL, DR, DTL, DTR, MKL,
// MMR, UP, DOWN; a row's key is the list's code, "|" and the entry's position from 1. OK counts
// the rows, refuses a plan with nothing checked, asks before it begins and then removes every
// unchecked entry from its list (REMOVE, from the last position down, so the positions not yet
// visited still name the entries their rows were made from) and closes with OK True. Abort and
// the close box leave the lists untouched and OK False.
//
// Layout (twips): 10050 x 5460 inside the frame, fixed dialog border, centred on its owner; the command sidebar
// bar_Buttons (1455, OK, abort and help) at the right, the status bar ctl_StatusBar1 (120) at the
// bottom; the frame ctl_Frame1 "Information" (120, 120, 8355 x 1275) with ctl_Image1 and Label1;
// the frame ctl_Frame3 "Geplante Aktionen" (120, 1500, 8355 x 3675) with lst_Actions.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/common/DialogForm.h"

namespace zrv::forms {
class ListView;
}
namespace zrv::kavrin {
class ctl_CmdBar;
}
namespace zrv::stavik {
class cls_Collection;
}

namespace zrv::gorvan {

struct SyncConfirmProfile {
  const char* name;
  const char* explanation;
  const char* help;
  // True: each row's tag is its action code.
  bool taggedRows;
};

extern const SyncConfirmProfile kLocalSyncConfirm;
extern const SyncConfirmProfile kFtpSyncConfirm;

std::string hSyncConfirmDesign(const SyncConfirmProfile& pProfile);

class frm_DialogFileSyncConfirm : public DialogForm {
  ZRV_OBJECT(frm_DialogFileSyncConfirm)
 public:
  explicit frm_DialogFileSyncConfirm(const SyncConfirmProfile& pProfile = kLocalSyncConfirm);

  const SyncConfirmProfile& profile() const { return profile_; }

  bool OK = false;
  Ref<stavik::cls_Collection> vLocalDeltree;
  Ref<stavik::cls_Collection> vRemoteDeltree;
  Ref<stavik::cls_Collection> vLocalDelete;
  Ref<stavik::cls_Collection> vRemoteDelete;
  Ref<stavik::cls_Collection> vLocalMake;
  Ref<stavik::cls_Collection> vRemoteMake;
  Ref<stavik::cls_Collection> vDownloads;
  Ref<stavik::cls_Collection> vUploads;

  // One checked row per entry of pList, in the list's order.
  void vList(const Ref<stavik::cls_Collection>& pList, const std::string& pCode, const std::string& pCaption);
  // Removes from pList every entry whose row is unchecked.
  void vListS(const Ref<stavik::cls_Collection>& pList, const std::string& pCode);

  // The command bar's command: "DIALOG.OK();", "DIALOG.ABORT();" or "DIALOG.HELP();" in any case.
  void command(const std::string& pScript);

  kavrin::ctl_CmdBar& bar_Buttons();
  forms::ListView& lst_Actions();
  ObjectRef lst_ActionsObject();

  void Form_Load() override;
  void connectControl(forms::Control& pControl) override;

 private:
  void accept();
  const SyncConfirmProfile& profile_;
};

}  // namespace zrv::gorvan
