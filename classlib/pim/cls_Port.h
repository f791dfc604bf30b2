// A serial port for client programs: which ports exist, opening one with its line settings,
// sending with a wait until the bytes have left, reading a number of bytes, all that waits, up to an
// end text or a line, each with a time-out in seconds. Every wait lets the thread's loop run, so
// the client's other handlers go on meanwhile. Text crosses as one byte per character.
//
// A reader that gathered bytes and then runs out of time (INPUTTILL, INPUTLINE) puts them back in
// front of what waits, so nothing received is lost.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"

namespace zrv::devices {
class MSComm;
}

namespace zrv::stavik {

class frm_ResourcePort;

enum enm_PortCom : int32_t {
  ID_Port_COM1 = 1,
  ID_Port_COM2 = 2,
  ID_Port_COM3 = 3,
  ID_Port_COM4 = 4,
};

class cls_Port : public Object {
  ZRV_OBJECT(cls_Port)
 public:
  cls_Port() = default;
  ~cls_Port() override;

  // Whether the port existed and could be opened at the thread's first CHECK (1 to 32).
  bool CHECK(int32_t pPort);
  // Opens the port with its settings ("baud,parity,data bits,stop bits") and lines; False when it
  // is not open afterwards (missing, held elsewhere, settings refused).
  bool CONNECT(int32_t pPort, const std::string& pSettings = "1200,N,8,2", bool pRTS = true, bool pDTR = true);
  void DISCONNECT();
  // Sends pData; with pWait, True once it has left, False after pTimeOut seconds (the rest is
  // dropped). False on a port that is not open.
  bool OUT(const std::string& pData, bool pWait = true, double pTimeOut = 3.0, bool pClear = true);
  // pLength bytes (waiting up to pTimeOut; "" when fewer came, left waiting), or with pLength 0 or
  // below everything waiting at once.
  std::string Inp(int32_t pLength = -1, double pTimeOut = 3.0, bool pClear = false);
  // As Inp, as a byte array; on a time-out with pClear the waiting bytes are dropped.
  Variant BIN(int32_t pLength = -1, double pTimeOut = 3.0, bool pClear = false);
  int32_t INCOUNT();
  ObjectRef DIRECT();
  void CLEAR();
  std::string INPUTTILL(const std::string& pEndChar, double pTimeOut = 3.0, bool pClear = false);
  std::string INPUTLINE(double pTimeOut = 3.0, bool pClear = false);

 private:
  devices::MSComm& control();
  std::string gather(bool (*done)(const std::string& text, const std::string& end), const std::string& end,
                     double timeOut, bool clear);
  std::string waitFor(int32_t length, double timeOut, bool clear, bool dropOnTimeOut, bool& timedOut);

  Ref<frm_ResourcePort> vPortForm;
};

}  // namespace zrv::stavik
