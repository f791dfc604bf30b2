/*
 * Finds out which serial ports can be opened by trying each one on the form's own control and
 * remembering the results.
 */
#include "classlib/pim/frm_ResourcePort.h"

#include <string_view>

#include "classlib/Library.h"
#include "classlib/core/ThreadForm.h"
#include "platform/Error.h"

namespace zrv::stavik {

ZRV_CLASS(frm_ResourcePort, kLibrary, ClassKind::NotCreatable, "") {
  forms::declareFormMembers(c);
  c.get("ctrl_Port", &frm_ResourcePort::ctrl_Port);
  c.method("CHECK", &frm_ResourcePort::CHECK, {"pPort"});
}

namespace {

constexpr std::string_view kResourcePortDesign = R"(ZRVFORM 1
Begin Form frm_ResourcePort
  Caption = "frm_ResourcePort"
  ShowInTaskbar = False
  Begin MSCommLib.MSComm ctrl_Port
  End
End
)";

}  // namespace

frm_ResourcePort::frm_ResourcePort() : Form(kResourcePortDesign) {}

Ref<frm_ResourcePort> frm_ResourcePort::instance() { return threadForm<frm_ResourcePort>(); }

Ref<devices::MSComm> frm_ResourcePort::ctrl_Port() {
  return std::dynamic_pointer_cast<devices::MSComm>(control<devices::MSComm>("ctrl_Port").self());
}

bool frm_ResourcePort::testPort(devices::MSComm& control, int32_t port) {
  // The port number cannot be changed while the control is open.
  if (control.PortOpen()) control.setPortOpen(false);
  try {
    control.setCommPort(static_cast<int16_t>(port));
    control.setPortOpen(true);
  } catch (const Error&) {
    // The failure may have left the port open, so a close is tried. Its own error is dropped
    // because the answer is already false.
    try {
      control.setPortOpen(false);
    } catch (const Error&) {
    }
    return false;
  }
  control.setPortOpen(false);
  return true;
}

bool frm_ResourcePort::CHECK(int32_t pPort) {
  if (!vChecked) {
    // The ports are tried during one call only. Ports that appear or become free later are not
    // noticed by this form.
    vChecked = true;
    const Ref<devices::MSComm> control = ctrl_Port();
    for (int32_t port = 1; port <= 32; ++port) vPortPresent[static_cast<size_t>(port)] = testPort(*control, port);
  }
  // The range test comes first, so the array is not read outside its 33 slots. The port number is
  // the index and slot 0 stays unused.
  return pPort >= 1 && pPort <= 32 && vPortPresent[static_cast<size_t>(pPort)];
}

}  // namespace zrv::stavik
