/*
 * Drives a serial port through an MSComm control that sits on a form made on first use. CONNECT
 * tests and opens the port; sending and counted reads then poll the control's buffers against a
 * time-out, and the text readers build on counted reads of one byte. Control errors in these
 * transfers are turned into False or an empty result, so a caller cannot tell a closed port from a
 * time-out by the result alone.
 */
#include "classlib/pim/cls_Port.h"

#include "classlib/Library.h"
#include "classlib/app/cls_Time.h"
#include "classlib/pim/cls_PortTool.h"
#include "classlib/pim/cls_PortToolTime.h"
#include "classlib/pim/frm_ResourcePort.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"

namespace zrv::stavik {

ZRV_CLASS(cls_Port, kLibrary, ClassKind::Creatable, "") {
  c.method("CHECK", &cls_Port::CHECK, {"pPort"});
  c.method("CONNECT", &cls_Port::CONNECT,
           {"pPort", opt("pSettings", std::string("1200,N,8,2")), opt("pRTS", true), opt("pDTR", true)});
  c.method("DISCONNECT", &cls_Port::DISCONNECT);
  c.method("OUT", &cls_Port::OUT, {"pData", opt("pWait", true), opt("pTimeOut", 3.0), opt("pClear", true)});
  c.method("Inp", &cls_Port::Inp, {opt("pLength", -1), opt("pTimeOut", 3.0), opt("pClear", false)});
  c.method("BIN", &cls_Port::BIN, {opt("pLength", -1), opt("pTimeOut", 3.0), opt("pClear", false)});
  c.method("INCOUNT", &cls_Port::INCOUNT);
  c.method("DIRECT", &cls_Port::DIRECT);
  c.method("CLEAR", &cls_Port::CLEAR);
  c.method("INPUTTILL", &cls_Port::INPUTTILL, {"pEndChar", opt("pTimeOut", 3.0), opt("pClear", false)});
  c.method("INPUTLINE", &cls_Port::INPUTLINE, {opt("pTimeOut", 3.0), opt("pClear", false)});
}

// The port is closed before its form is unloaded. Errors are swallowed because an exception
// leaving a destructor would end the program.
cls_Port::~cls_Port() {
  DISCONNECT();
  if (vPortForm) {
    try {
      vPortForm->unloadForm();
    } catch (const Error&) {
    }
  }
}

devices::MSComm& cls_Port::control() {
  if (!vPortForm) {
    vPortForm = make<frm_ResourcePort>();
    vPortForm->loadForm();
  }
  return *vPortForm->ctrl_Port();
}

// Asks the shared form instance, so checking a port neither creates this object's own form nor
// touches its connection.
bool cls_Port::CHECK(int32_t pPort) { return frm_ResourcePort::instance()->CHECK(pPort); }

bool cls_Port::CONNECT(int32_t pPort, const std::string& pSettings, bool pRTS, bool pDTR) {
  devices::MSComm& c = control();
  if (!frm_ResourcePort::testPort(c, pPort)) return false;
  // Each step on its own, its error ignored: a refused setting leaves the control's earlier one.
  auto step = [](auto&& f) {
    try {
      f();
    } catch (const Error&) {
    }
  };
  // An open MSComm port refuses a new port number, and step would hide that error, so closing has
  // to come first.
  step([&] { c.setPortOpen(false); });
  step([&] { c.setCommPort(static_cast<int16_t>(pPort)); });
  step([&] { c.setSettings(pSettings); });
  step([&] { c.setRTSEnable(pRTS); });
  step([&] { c.setDTREnable(pDTR); });
  step([&] { c.setPortOpen(true); });
  // Since the steps hide their errors, the port's actual state is the only sign of success.
  return c.PortOpen();
}

void cls_Port::DISCONNECT() {
  // Without a form nothing was opened, and control() would create one just to close it.
  if (!vPortForm) return;
  try {
    control().setPortOpen(false);
  } catch (const Error&) {
  }
}

bool cls_Port::OUT(const std::string& pData, bool pWait, double pTimeOut, bool pClear) {
  devices::MSComm& c = control();
  if (!c.PortOpen()) return false;
  try {
    if (pClear) c.setOutBufferCount(0);
    c.send(pData);
  } catch (const Error&) {
    return false;
  }
  // Without pWait, True means only that the control took the data, not that it has left.
  if (!pWait) return true;
  const Ref<cls_PortToolTime> timing = mdl_Global::hPort()->TIMING();
  double start = timing->START();
  double duration = pTimeOut;
  for (;;) {
    try {
      // The count is read before the clock, so data that has already left gives True even with a
      // time-out of 0.
      if (c.unsent() == 0) return true;
    } catch (const Error&) {
      return true;  // a count that cannot be read counts as empty
    }
    if (timing->OUT(start, duration)) {
      try {
        c.setOutBufferCount(0);
      } catch (const Error&) {
      }
      return false;
    }
  }
}

std::string cls_Port::waitFor(int32_t length, double timeOut, bool clear, bool dropOnTimeOut, bool& timedOut) {
  timedOut = false;
  devices::MSComm& c = control();
  if (!c.PortOpen()) return std::string();
  try {
    // This returns before the clear below, so a read of everything waiting is never emptied by its
    // own clear flag.
    if (length <= 0) return c.take(0);
    if (clear) c.setInBufferCount(0);
    const Ref<cls_PortToolTime> timing = mdl_Global::hPort()->TIMING();
    double start = timing->START();
    double duration = timeOut;
    for (;;) {
      // Nothing is taken until the full length is there: if 10 bytes are asked for and 7 have come
      // at the time-out, the 7 stay waiting unless dropOnTimeOut is set.
      if (c.waiting() >= static_cast<size_t>(length)) return c.take(static_cast<size_t>(length));
      if (timing->OUT(start, duration)) {
        timedOut = true;
        if (dropOnTimeOut) c.setInBufferCount(0);
        return std::string();
      }
    }
  } catch (const Error&) {
    return std::string();
  }
}

std::string cls_Port::Inp(int32_t pLength, double pTimeOut, bool pClear) {
  bool timedOut = false;
  if (pLength > 0) EventLoop::current().yield();
  return waitFor(pLength, pTimeOut, pClear, false, timedOut);
}

Variant cls_Port::BIN(int32_t pLength, double pTimeOut, bool pClear) {
  bool timedOut = false;
  return Variant(Array::ofBytes(waitFor(pLength, pTimeOut, pClear, pClear, timedOut)));
}

int32_t cls_Port::INCOUNT() { return control().InBufferCount(); }

ObjectRef cls_Port::DIRECT() {
  // Called for its effect: it makes sure vPortForm is set before the next line uses it.
  control();
  return vPortForm->ctrl_Port();
}

void cls_Port::CLEAR() {
  if (INCOUNT() > 0) control().setInBufferCount(0);
}

std::string cls_Port::gather(bool (*done)(const std::string&, const std::string&), const std::string& end,
                             double timeOut, bool clear) {
  if (clear) CLEAR();
  const Ref<cls_Time> time = mdl_Global::hTime();
  const double start = time->PASSED();
  std::string gathered;
  for (;;) {
    EventLoop::current().yield();
    gathered += Inp(1, timeOut, false);
    // Nothing came within the first wait, so there is nothing to put back. The return also
    // guarantees done a text that is not empty, which INPUTLINE needs for back().
    if (gathered.empty()) return std::string();
    if (done(gathered, end)) return gathered;
    // Checked after done, so an end that arrives late still counts. Each Inp may itself wait
    // timeOut: with 3 seconds and a byte at 2.9, the next wait can run to about 5.9 before this
    // test ends the call.
    if (time->PASSED() - start > timeOut) {
      // What came is not lost: the next reader finds it first.
      try {
        control().putBack(gathered);
      } catch (const Error&) {
      }
      return std::string();
    }
  }
}

std::string cls_Port::INPUTTILL(const std::string& pEndChar, double pTimeOut, bool pClear) {
  return gather(
      [](const std::string& text, const std::string& end) {
        // The size test keeps the subtraction from wrapping: with "K" gathered and "OK" as the
        // end, 1 - 2 would be a huge unsigned number. The end text stays in the result.
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
      },
      pEndChar, pTimeOut, pClear);
}

std::string cls_Port::INPUTLINE(double pTimeOut, bool pClear) {
  // Either character ends a line and is returned with it. From "AB\r\n" one call gives "AB\r" and
  // the next gives "\n".
  return gather([](const std::string& text, const std::string&) { return text.back() == '\r' || text.back() == '\n'; },
                std::string(), pTimeOut, pClear);
}

}  // namespace zrv::stavik
