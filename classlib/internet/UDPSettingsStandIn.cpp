// STAND-IN of the UDP settings form; see UDPSettingsStandIn.h.
#include "classlib/internet/UDPSettingsStandIn.h"

#include "classlib/Library.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/ThreadExit.h"

namespace zrv::stavik {

ZRV_CLASS(frm_UDPSettings, kLibrary, ClassKind::NotCreatable, "") {
  c.propSet("vNetSettings", &frm_UDPSettings::vNetSettings, &frm_UDPSettings::setvNetSettings);
  c.field("vAbort", &frm_UDPSettings::vAbort);
  c.method("SHOW", &frm_UDPSettings::SHOW, {opt("pModal", 0)});
}

namespace {
std::function<bool(const ObjectRef&)>& udpSettingsUser() {
  // Each thread has its own function, so an answer set on one thread does not affect a form shown
  // on another.
  thread_local ThreadObject<std::function<bool(const ObjectRef&)>> user;
  return *user;
}
ObjectRef makeUdpSettingsForm() { return make<frm_UDPSettings>(); }
// The comma expression runs the registration while statics are initialised; the bool exists only
// to carry it.
const bool udpSettingsRegistered = (mdl_Dialog::hRegisterStandIn("frm_UDPSettings", &makeUdpSettingsForm), true);
}  // namespace

void frm_UDPSettings::SHOW(int32_t /*pModal*/) {
  const auto& user = udpSettingsUser();
  // The function returns true to accept, hence the negation. With none set, the form counts as
  // accepted; passing an empty function to answer restores that.
  vAbort = user ? !user(settings_) : false;
}

namespace UDPSettingsStandIn {
void answer(std::function<bool(const ObjectRef& tree)> user) { udpSettingsUser() = std::move(user); }
}  // namespace UDPSettingsStandIn

}  // namespace zrv::stavik
