// The update program's service wrapper: the service's identity and settings, its state and the
// start and control requests, installing and removing it, and, in the process the service
// manager started, the hosting with the five service events.
//
// The service control is the platform's (svc::serviceManager, systemd or a plain daemon); the
// hosted side is an svc::ServiceHost. Every failure answers 0 or False; nothing is raised or
// shown here, the windows show their own messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Declare.h"
#include "platform/Events.h"

namespace zrv::svc {
class ServiceHost;
}

namespace zrv::pellor {

class cls_Service : public Object {
  ZRV_OBJECT(cls_Service)
 public:
  cls_Service();
  ~cls_Service() override;

  bool INTERACTIVE() const { return interactive_; }
  void letINTERACTIVE(bool pInterAct) { interactive_ = pInterAct; }
  std::string DEPENDENCIES() const { return dependencies_; }
  void letDEPENDENCIES(const std::string& pDep) { dependencies_ = pDep; }
  // Stored with the service, without effect.
  std::string LOADORDERGROUP() const { return loadOrderGroup_; }
  void letLOADORDERGROUP(const std::string& value) { loadOrderGroup_ = value; }
  int32_t STARTMODE() const { return startMode_; }
  void letSTARTMODE(int32_t value) { startMode_ = value; }
  // The account a system-wide service runs as; the password is kept in memory only and never
  // written into the service's record or unit.
  void ACCOUNT(const std::string& pAccountName, const std::string& pPassword);
  bool CONTROLACCEPT(int32_t pControlType) const;
  void letCONTROLACCEPT(int32_t pControlType, bool pAccept);
  std::string NAME() const { return name_; }
  void letNAME(const std::string& value) { name_ = value; }
  std::string DISPLAYNAME() const { return displayName_; }
  void letDISPLAYNAME(const std::string& value) { displayName_ = value; }

  int32_t STATUS();
  bool CONTROLSEND(int32_t pControl);
  bool ISSERVICE();
  bool INSTALL(bool pAutoReInstall);
  bool UNINSTALL();
  bool SELFSTART();
  bool INSTALLED();
  bool RUNNING();

  Event<bool&> CONTROLSTART;
  Event<bool&> CONTROLPAUSE;
  Event<bool&> CONTROLCONTINUE;
  Event<int32_t> CONTROLEVENT;
  Event<> CONTROLSTOP;

  // ---- for the program and its tests ----
  // Host path of the program that the service runs (this program by default).
  std::string program;
  std::string accountName() const { return account_; }
  int32_t acceptedControls() const { return accepted_; }
  // The hosted side once SELFSTART ran.
  svc::ServiceHost* host() const { return host_.get(); }

 private:
  std::string name_ = "UnnamedService";
  std::string displayName_;
  std::string dependencies_;
  std::string loadOrderGroup_;
  std::string account_;
  std::string password_;
  int32_t startMode_ = 3;
  int32_t accepted_;
  bool interactive_ = true;
  int isService_ = -1;  // -1 not asked yet
  std::unique_ptr<svc::ServiceHost> host_;
};

}  // namespace zrv::pellor
