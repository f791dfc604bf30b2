/*
 * Describes one service by name and settings, passes requests about it to the platform's service
 * manager, and hosts it when the current process is that service. The setters only fill fields;
 * INSTALL gathers them into a configuration, and the other requests find the service by name_
 * alone. INSTALLED, RUNNING, INSTALL and UNINSTALL all judge by a fresh STATUS. The name must be
 * set before ISSERVICE is first asked, because that answer is kept and SELFSTART depends on it.
 */
#include "update/cls_Service.h"

#include <unistd.h>

#include <array>

#include "platform/ServiceControl.h"

namespace zrv::pellor {

ZRV_CLASS(cls_Service, "ZRV_Pellor", ClassKind::NotCreatable, "") {
  using C = cls_Service;
  c.prop("INTERACTIVE", &C::INTERACTIVE, &C::letINTERACTIVE);
  c.prop("DEPENDENCIES", &C::DEPENDENCIES, &C::letDEPENDENCIES);
  c.prop("LOADORDERGROUP", &C::LOADORDERGROUP, &C::letLOADORDERGROUP);
  c.prop("STARTMODE", &C::STARTMODE, &C::letSTARTMODE);
  c.method("ACCOUNT", &C::ACCOUNT, {"pAccountName", "pPassword"});
  c.prop("CONTROLACCEPT", &C::CONTROLACCEPT, &C::letCONTROLACCEPT, {"pControlType"});
  c.prop("NAME", &C::NAME, &C::letNAME);
  c.prop("DISPLAYNAME", &C::DISPLAYNAME, &C::letDISPLAYNAME);
  c.method("STATUS", &C::STATUS, {});
  c.method("CONTROLSEND", &C::CONTROLSEND, {"pControl"});
  c.method("ISSERVICE", &C::ISSERVICE, {});
  c.method("INSTALL", &C::INSTALL, {"pAutoReInstall"});
  c.method("UNINSTALL", &C::UNINSTALL, {});
  c.method("SELFSTART", &C::SELFSTART, {});
  c.method("INSTALLED", &C::INSTALLED, {});
  c.method("RUNNING", &C::RUNNING, {});
  c.event("CONTROLSTART", &C::CONTROLSTART, {"rSuccess"});
  c.event("CONTROLPAUSE", &C::CONTROLPAUSE, {"rSuccess"});
  c.event("CONTROLCONTINUE", &C::CONTROLCONTINUE, {"rSuccess"});
  c.event("CONTROLEVENT", &C::CONTROLEVENT, {"pEvent"});
  c.event("CONTROLSTOP", &C::CONTROLSTOP);
}

namespace {

// readlink writes no terminating zero, so the string is built from the returned length; a failure
// gives an empty path.
std::string ownProgram() {
  std::array<char, 4096> buffer{};
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
}

}  // namespace

// Stop is always accepted; pause and continue are added, as the update service wants them.
cls_Service::cls_Service() : program(ownProgram()), accepted_(svc::AcceptStop | svc::AcceptPauseContinue) {}

// Defined here because the header only forward-declares ServiceHost, and deleting host_ needs the
// full type.
cls_Service::~cls_Service() = default;

void cls_Service::ACCOUNT(const std::string& pAccountName, const std::string& pPassword) {
  account_ = pAccountName;
  password_ = pPassword;
}

bool cls_Service::CONTROLACCEPT(int32_t pControlType) const { return (accepted_ & pControlType) == pControlType; }

void cls_Service::letCONTROLACCEPT(int32_t pControlType, bool pAccept) {
  // Leaving when nothing changes keeps the arithmetic right: with mask 5, accepting 2 gives 7, and
  // accepting it again would otherwise give 9. Pass one flag at a time, since a partly set
  // combination would add a bit twice.
  if (CONTROLACCEPT(pControlType) == pAccept) return;
  // The mask is changed by adding or subtracting, as the control keeps it.
  accepted_ = pAccept ? accepted_ + pControlType : accepted_ - pControlType;
}

int32_t cls_Service::STATUS() {
  const int32_t s = svc::serviceManager().status(name_);
  // A negative state from the manager becomes 0, which the rest of the class reads as not
  // installed.
  return s >= 0 ? s : 0;
}

bool cls_Service::CONTROLSEND(int32_t pControl) {
  // 100 is the one request that goes to the manager's start; other codes are passed on as
  // controls.
  if (pControl == 100) return svc::serviceManager().start(name_);
  return svc::serviceManager().control(name_, pControl);
}

// Only a process that the service manager started (it carries the service's marker) is the
// service; a user who starts the program while the service is starting gets the main window.
bool cls_Service::ISSERVICE() {
  if (isService_ < 0) isService_ = (!svc::serviceMarker().empty() && svc::serviceMarker() == name_) ? 1 : 0;
  return isService_ == 1;
}

bool cls_Service::INSTALL(bool pAutoReInstall) {
  if (STATUS() != 0) {
    // An installed service counts as success here and keeps its existing configuration.
    if (!pAutoReInstall) return true;
    UNINSTALL();
  }
  svc::ServiceConfig config;
  config.name = name_;
  config.displayName = displayName_;
  config.program = program;
  config.dependencies = dependencies_;
  config.loadOrderGroup = loadOrderGroup_;
  config.startMode = startMode_;
  config.account = account_;
  config.interactive = interactive_;
  config.acceptedControls = accepted_;
  config.environment = svc::sharedEnvironment();
  return svc::serviceManager().install(config);
}

bool cls_Service::UNINSTALL() {
  if (STATUS() == 0) return true;
  return svc::serviceManager().uninstall(name_);
}

bool cls_Service::SELFSTART() {
  if (!ISSERVICE() || host_) return false;
  host_ = std::make_unique<svc::ServiceHost>();
  svc::ServiceHost::Events events;
  events.start = [this] {
    // Begins as true, so a start with no handler connected is accepted; a handler refuses by
    // setting it to false.
    bool success = true;
    CONTROLSTART.raise(success);
    return success;
  };
  events.pause = [this] {
    bool success = true;
    CONTROLPAUSE.raise(success);
    return success;
  };
  events.resume = [this] {
    bool success = true;
    CONTROLCONTINUE.raise(success);
    return success;
  };
  events.userCode = [this](int32_t code) { CONTROLEVENT.raise(code); };
  events.stop = [this] { CONTROLSTOP.raise(); };
  if (!host_->start(name_, accepted_, std::move(events))) {
    // Dropping the host lets SELFSTART be tried again; a kept one would make the next call return
    // false at once.
    host_.reset();
    return false;
  }
  return true;
}

bool cls_Service::INSTALLED() { return STATUS() != 0; }
bool cls_Service::RUNNING() { return STATUS() == 4; }

}  // namespace zrv::pellor
