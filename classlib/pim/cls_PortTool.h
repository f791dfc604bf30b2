// The port tools (sys_Global.PORT, mdl_Global::hPort): raw hardware port input and output, the
// delays and time-outs of the serial port (TIMING) and binary-digit conversions (CONV).
//
// Raw port access goes through Port_Out and Port_Inp of ZRV_Brindel, and only when the machine
// allows it: the DWORD "RawPortIO" under HKEY_LOCAL_MACHINE\Software\Talvor\Core\Ports must be 1
// (it is off by default, because root may write any port), and when the text "RawPortAddresses"
// there lists addresses ("760, 1016"), only those. A disabled driver, or one the kernel refuses,
// raises 53 as a missing driver library would.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_PortToolTime;
class cls_PortToolConv;

enum enm_PortIO : int32_t {
  ID_PortIO_COM1 = 760,
  ID_PortIO_COM2 = 1016,
  ID_PortIO_COM3 = 746,
  ID_PortIO_COM4 = 1000,
};

inline constexpr const char* kPortKey = "Software\\Talvor\\Core\\Ports";

class cls_PortTool : public Object {
  ZRV_OBJECT(cls_PortTool)
 public:
  Ref<cls_PortToolTime> TIMING();
  void setTIMING(const Ref<cls_PortToolTime>& pValue) { timing_ = pValue; }
  Ref<cls_PortToolConv> CONV();
  void setCONV(const Ref<cls_PortToolConv>& pValue) { conv_ = pValue; }
  // Writes the low byte of pData to the port at address pPort.
  void OUT(int32_t pPort, int16_t pData);
  // The byte at the port pPort.
  int16_t Inp(int32_t pPort);

  // The driver's two calls, replaceable by tests (an empty driver restores the library's exports).
  struct Driver {
    std::function<int32_t(int32_t address, int32_t value)> out;
    std::function<int32_t(int32_t address, int32_t* value)> inp;
  };
  static void setDriver(Driver driver);

 private:
  Ref<cls_PortToolTime> timing_;
  Ref<cls_PortToolConv> conv_;
};

namespace mdl_Global {
// The calling thread's shared port tools (sys_Global.PORT).
Ref<cls_PortTool> hPort();
}  // namespace mdl_Global

}  // namespace zrv::stavik
