/*
 * Reads and writes raw hardware ports for clients and hands out the timing and conversion helpers.
 * Each access first passes the machine's registry settings, then goes to a replacement driver if
 * one is set, or else to the native library. A refusal at either stage is raised as a missing
 * driver file. The driver is shared by the whole process under a mutex, while the helpers belong
 * to each object.
 */
#include "classlib/pim/cls_PortTool.h"

#include <cerrno>
#include <mutex>
#include <string>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/pim/cls_PortToolConv.h"
#include "classlib/pim/cls_PortToolTime.h"
#include "native/port/PortDelay.h"
#include "platform/Error.h"
#include "platform/NativeLibrary.h"
#include "platform/Registry.h"

namespace zrv::stavik {

ZRV_CLASS(cls_PortTool, kLibrary, ClassKind::Creatable, "") {
  c.prop("TIMING", &cls_PortTool::TIMING, &cls_PortTool::setTIMING);
  c.prop("CONV", &cls_PortTool::CONV, &cls_PortTool::setCONV);
  c.method("OUT", &cls_PortTool::OUT, {"pPort", "pData"});
  c.method("Inp", &cls_PortTool::Inp, {"pPort"});
}
// hPort looks the service up under this same name, so the two must change together.
ZRV_SERVICE("PORT", cls_PortTool);

namespace {

std::mutex gDriverMutex;
cls_PortTool::Driver gDriver;  // empty: the library's exports

cls_PortTool::Driver currentDriver() {
  // The driver is copied under the lock and called after it is released, so a slow port call does
  // not block setDriver, and a replacement cannot remove a function in use.
  std::lock_guard<std::mutex> lock(gDriverMutex);
  return gDriver;
}

int32_t nativeOut(int32_t address, int32_t value) {
  static NativeFunction<ZrvPortOutFn> portOut{ZRV_PORT_LIBRARY, "Port_Out"};
  return portOut(address, value);
}

int32_t nativeInp(int32_t address, int32_t* value) {
  static NativeFunction<ZrvPortInpFn> portInp{ZRV_PORT_LIBRARY, "Port_Inp"};
  return portInp(address, value);
}

[[noreturn]] void driverMissing(const std::string& why) { raise(err::FileNotFound, "PORT", "File not found: port driver (" + why + ")"); }

// Raises unless the machine allows raw access to this address.
void requireAllowed(int32_t address) {
  reg::HKey key = 0;
  // The key is opened anew for each access, so a changed setting applies from the next call on.
  if (reg::openKey(reg::LocalMachine, kPortKey, key) != reg::Success) driverMissing("raw port access is disabled");
  reg::Value enabled;
  reg::Value listed;
  // Only a DWORD of exactly 1 switches access on; a text "1" or a DWORD 2 leaves it off.
  const bool on = reg::queryValue(key, "RawPortIO", enabled) == reg::Success && enabled.type == reg::TypeDword &&
                  reg::dwordOf(enabled.data) == 1;
  const bool limited = reg::queryValue(key, "RawPortAddresses", listed) == reg::Success;
  // Both values are read by now, so the key is closed before any of the raises below can leave the
  // function.
  reg::closeKey(key);
  if (!on) driverMissing("raw port access is disabled");
  if (!limited) return;
  const std::string list = reg::textOf(listed.data);
  bool any = false;
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && (list[i] < '0' || list[i] > '9')) ++i;
    if (i >= list.size()) break;
    int64_t v = 0;
    while (i < list.size() && list[i] >= '0' && list[i] <= '9') {
      // Growth stops once v reaches 1000000, so it never passes 9999999 and a long run of digits
      // cannot overflow.
      if (v < 1000000) v = v * 10 + (list[i] - '0');
      ++i;
    }
    any = true;
    if (v == address) return;
  }
  // With the list "760, 1016", address 1016 returns at the second number and 1000 ends here. A
  // list without a number limits nothing.
  if (any) driverMissing("address " + std::to_string(address) + " is not allowed");
}

}  // namespace

void cls_PortTool::setDriver(Driver driver) {
  std::lock_guard<std::mutex> lock(gDriverMutex);
  gDriver = std::move(driver);
}

Ref<cls_PortToolTime> cls_PortTool::TIMING() {
  if (!timing_) timing_ = make<cls_PortToolTime>();
  return timing_;
}

Ref<cls_PortToolConv> cls_PortTool::CONV() {
  if (!conv_) conv_ = make<cls_PortToolConv>();
  return conv_;
}

void cls_PortTool::OUT(int32_t pPort, int16_t pData) {
  requireAllowed(pPort);
  const Driver driver = currentDriver();
  // The two calls fall back separately: a driver that sets only out still reads through the
  // library.
  const int32_t status = driver.out ? driver.out(pPort, pData) : nativeOut(pPort, pData);
  if (status != 0) driverMissing("the system refused port " + std::to_string(pPort) + ", error " + std::to_string(status));
}

int16_t cls_PortTool::Inp(int32_t pPort) {
  requireAllowed(pPort);
  const Driver driver = currentDriver();
  int32_t value = 0;
  const int32_t status = driver.inp ? driver.inp(pPort, &value) : nativeInp(pPort, &value);
  if (status != 0) driverMissing("the system refused port " + std::to_string(pPort) + ", error " + std::to_string(status));
  return static_cast<int16_t>(value);
}

namespace mdl_Global {
Ref<cls_PortTool> hPort() { return Services::get<cls_PortTool>("PORT"); }
}  // namespace mdl_Global

}  // namespace zrv::stavik
