// The hidden form that holds a serial control (ctrl_Port). Every serial port object has its own;
// the thread's shared one answers CHECK, which tests every port number once per thread.
#pragma once

#include <array>

#include "platform/devices/SerialPort.h"
#include "platform/forms/Form.h"

namespace zrv::stavik {

class frm_ResourcePort : public forms::Form {
  ZRV_OBJECT(frm_ResourcePort)
 public:
  frm_ResourcePort();
  static Ref<frm_ResourcePort> instance();  // the thread's shared one
  Ref<devices::MSComm> ctrl_Port();
  // Whether port pPort (1 to 32) existed and could be opened when this form first answered CHECK.
  bool CHECK(int32_t pPort);

  // Closes the control's port if open, then opens and closes port pPort: whether that worked.
  static bool testPort(devices::MSComm& control, int32_t port);

 private:
  bool vChecked = false;
  std::array<bool, 33> vPortPresent{};
};

}  // namespace zrv::stavik
