// The update program's engine object: one update run (CHECK) in any of the three modes, the
// settings, the comparison, download and checksum helpers, the update window's methods and the
// error policy, under the names the program's windows and its service host call.
//
// The run itself is UpdateRun over an UpdateEngine; this class resolves what the program knows
// (the settings, the target folders from the machine hive, the service state), shows the window
// `frm_DialogUpdate` while a run wants it and hands the run's questions to the dialog front.
//
// Target folders: the system folder is the host's library folder (cls_APIFolder.SYSTEM); the core
// folder is the machine value Software\Talvor\Core "Path", else the system folder; the resource
// folder is "PathResources", else where the class library reads its resources
// (mdl_Tools::hCoreResourcePath).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Declare.h"
#include "update/cls_Service.h"
#include "update/UpdateRun.h"
#include "update/UpdateWindow.h"

namespace zrv::pellor {

class frm_DialogUpdate;
class frm_AppService;

class cls_CoreUpdate : public Object {
  ZRV_OBJECT(cls_CoreUpdate)
 public:
  cls_CoreUpdate();
  ~cls_CoreUpdate() override;

  bool MANUAL = false;
  double DOWNLOADTOTAL = 0;
  double DOWNLOADCURRENT = 0;
  Ref<cls_Service> SERVICE;

  // One update run; errors of the listing's reading pass on to the caller.
  void CHECK(bool pManual);

  int32_t MODE();
  void letMODE(int32_t pNewMode);
  bool RUNSERVICE();
  void letRUNSERVICE(bool pNew);
  int32_t INTERVAL();
  void letINTERVAL(int32_t pNew);
  bool STARTCHECK();
  void letSTARTCHECK(bool pNew);
  bool SILENT();
  void letSILENT(bool pNew);
  bool FORCEREBOOT();
  void letFORCEREBOOT(bool pNew);
  std::string FOLDERUPDATE();
  void letFOLDERUPDATE(const std::string& pNew);
  std::string FOLDERPUBLISH();
  void letFOLDERPUBLISH(const std::string& pNew);

  bool hIsNewer(const std::string& pVersion, Date pTime, double pSize, const std::string& pLocalFile);
  // pRaiseErrors is not consulted: failures answer False.
  bool DOWNLOAD(const std::string& pRemoteFile, const std::string& pLocalFile, const std::string& pUserName,
                const std::string& pPassword, bool pRaiseErrors);
  std::string hPackFile(const std::string& pFile);

  void GUISHOW();
  void GUIHIDE();
  void GUISTEPS(const std::string& pStep1, const std::string& pStep2, const std::string& pStep3,
                const std::string& pStep4);
  void GUIACTION(const std::string& pAction, bool pClearProgress);
  void GUIPROGRESS(const std::string& pData, double pCur, double pMax);
  void GUIPROGRESSX(const std::string& pData, double pCur);
  void GUISTEPCUR(int16_t pStep);
  void GUISTEPOK(int16_t pStep);
  void GUISTEPABORT(int16_t pStep);
  // The error policy: returns (a service retries at its next interval) or ends the program.
  void ERRORMSG(const std::string& pMSG);

  int32_t hCRC(const std::string& pFile);
  int32_t CRC32(std::string& pData);

  // ---- for the program and its tests ----
  // The window's state, kept across runs.
  UpdateWindow& window() { return window_; }
  // The form while the window is shown.
  Ref<frm_DialogUpdate> form() const { return form_; }
  // The resolved target folders (host paths ending with "/"); tests give their own.
  EngineFolders targetFolders() const;
  std::optional<EngineFolders> folders;
  // Ends the program at once (App.End); tests record instead.
  std::function<void(int32_t)> onEnd;
  // Restarts the machine; unset asks the system services (cls_APISystem.REBOOT without force).
  std::function<void()> onReboot;
  // Where the run's step lines go (standard output when unset).
  std::function<void(const std::string&)> trace;
  // The result of the last run.
  RunResult lastResult() const { return lastResult_; }
  // The service host's hidden form while the service runs.
  Ref<frm_AppService> hostForm() const { return host_; }
  // Connects the service events of SERVICE to the host handlers (done when made; again after
  // SERVICE was replaced).
  void connectService();

 private:
  RunContext context() const;
  RunDialogs dialogs();
  void showForm(bool visible);

  void SERVICE_CONTROLSTART(bool& rSuccess);
  void SERVICE_CONTROLPAUSE(bool& rSuccess);
  void SERVICE_CONTROLCONTINUE(bool& rSuccess);
  void SERVICE_CONTROLEVENT(int32_t pEvent);
  void SERVICE_CONTROLSTOP();

  UpdateWindow window_;
  Ref<frm_DialogUpdate> form_;
  Ref<frm_AppService> host_;
  std::vector<ScopedConnection> serviceEvents_;
  RunResult lastResult_ = RunResult::Current;
};

// The program's one engine object, made on first use (service names set).
Ref<cls_CoreUpdate> hCoreUpdate();

}  // namespace zrv::pellor
