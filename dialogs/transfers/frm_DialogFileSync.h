// The progress windows of the folder synchronisations: "frm_DialogFileSync" (two local folders,
// run by the file tool) and "frm_InternetFTPSync" (a local folder and an FTP server, run by the
// FTP client). One class serves both; a profile gives the name, caption, task texts and where the
// abort request goes (the window's own ABORT, or the FTP object's GLOBALABORT).
//
// The window runs the work itself: its caller creates it by name, sets SYNCLOCALPATH,
// SYNCREMOTEPATH, SYNCBASE and SYNCOPTIONS (and FTP), and shows it modally. The first paint calls
// SYNC once more with those four values and no progress object, on the thread's shared file tool
// or on FTP; that inner call finds the window open and reports into it through SHOWTASK,
// PROGRESS, LOG and LOGERROR, drives bar_ProgressSub itself and reads lst_Errors at its end. Its
// result goes to OK (an error it raises is shown and counts as False), and the timer tmr_Unload
// closes the window 100 ms later, trying again at every tick until the unload succeeds.
//
// While the work runs the window cannot be unloaded: the close box asks the abort question as the
// abort button does, and any other unload is refused, so no report ever reaches a closed window.
// Headless, the test user is shown the window once, as the work starts; it is never closed
// unanswered, since it answers itself.
//
// Layout (twips): 11040 x 7770 inside the frame, fixed dialog border, centred on the screen; the header band
// ctl_Header1 (1155) at the top; the command bar bar_Buttons (615, abort only) at the bottom with
// the status bar ctl_StatusBar1 (120) above it; the frame ctl_Frame1 "Aufgabenliste" (120, 1260,
// 3975 x 5655) with the six task rows pan_Task(i), lab_Task(i), lab_TaskDescription(i), 840
// apart from 480; ctl_Frame2 "Fortschrittsanzeige" (4260, 1260, 6675 x 1335) with the bars
// bar_ProgressTotal, bar_ProgressStep, bar_ProgressSub; ctl_Frame3 "Aktuelle Arbeitsschritte"
// (4260, 2700, 6675 x 2835) with lst_Log; ctl_Frame4 "Aufgetretene Fehler" (4260, 5640, 6675 x
// 1275) with lst_Errors.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dialogs/common/DialogForm.h"

namespace zrv::forms {
class Label;
class ListView;
class Timer;
}  // namespace zrv::forms
namespace zrv::kavrin {
class ctl_CmdBar;
class ctl_Header;
class ctl_Pannel;
class ctl_Percent;
}  // namespace zrv::kavrin

namespace zrv::gorvan {

struct SyncTask {
  const char* title;
  const char* description;
  const char* icon;
};

struct SyncWindowProfile {
  const char* name;
  const char* caption;
  std::array<SyncTask, 6> tasks;
  // True: the work is the FTP object's SYNC and the abort request its GLOBALABORT.
  bool ftp;
};

extern const SyncWindowProfile kLocalSyncWindow;
extern const SyncWindowProfile kFtpSyncWindow;

// The window's description for a profile.
std::string hSyncWindowDesign(const SyncWindowProfile& pProfile);

class frm_DialogFileSync : public DialogForm {
  ZRV_OBJECT(frm_DialogFileSync)
 public:
  explicit frm_DialogFileSync(const SyncWindowProfile& pProfile = kLocalSyncWindow);

  const SyncWindowProfile& profile() const { return profile_; }

  bool OK = false;
  std::string SYNCLOCALPATH;
  std::string SYNCREMOTEPATH;
  ObjectRef SYNCOPTIONS;
  ObjectRef SYNCBASE;
  bool ABORT = false;
  ObjectRef FTP;

  void SHOWTASK(int32_t pTask);
  void LOG(const std::string& pText);
  void PROGRESS(int32_t pValue, int32_t pMax);
  void LOGERROR(const std::string& pConcerns, const std::string& pMessage, const std::string& pAction);

  // Shows the window; modal, the work runs in its first paint.
  void showWindow(const Variant& Modal, const Variant& OwnerForm);

  // Whether the abort was requested: ABORT, or the FTP object's GLOBALABORT.
  bool abortRequested();
  // The abort command: once, the question, then the flag unless the answer is No.
  void abortCommand();
  // Whether the work has started and whether it has returned.
  bool started() const { return vStarted; }
  bool finished() const { return finished_; }

  kavrin::ctl_Header& ctl_Header1();
  kavrin::ctl_CmdBar& bar_Buttons();
  kavrin::ctl_Pannel& pan_Task(int16_t pIndex);
  forms::Label& lab_Task(int16_t pIndex);
  forms::Label& lab_TaskDescription(int16_t pIndex);
  kavrin::ctl_Percent& bar_ProgressTotal();
  kavrin::ctl_Percent& bar_ProgressStep();
  kavrin::ctl_Percent& bar_ProgressSub();
  forms::ListView& lst_Log();
  forms::ListView& lst_Errors();
  forms::Timer& tmr_Unload();
  ObjectRef ctl_Header1Object();
  ObjectRef bar_ProgressTotalObject();
  ObjectRef bar_ProgressStepObject();
  ObjectRef bar_ProgressSubObject();
  ObjectRef lst_LogObject();
  ObjectRef lst_ErrorsObject();

  void Form_Load() override;
  void Form_Paint() override;
  void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;
  void connectControl(forms::Control& pControl) override;

 private:
  void runWork();
  void timerTick();
  const SyncWindowProfile& profile_;
  bool vStarted = false;
  bool finished_ = false;
};

}  // namespace zrv::gorvan
