// Window subclassing for objects: a handler receives the messages of windows of its own process
// before, after or instead of their window procedure, and keeps system-wide hot keys and global
// atoms that go with it.
//
// Several handlers may watch one window and one message: all are chained through the one shared
// window procedure of mdl_APIMessage and named window properties (all numbers in decimal):
//   "C" + window            registrations on the window; present exactly while subclassed
//   window                  the window procedure installed before the shared one
//   window "#" msg "C"      handlers registered for the message (stays, with 0, once empty)
//   window "#" msg "#" i    the i-th handler, in registration order
// A property never holds an address: the previous procedure is the window layer's procedure
// handle, and a handler is a weak handle of zrv::HandleTable, so the properties do not keep it
// alive and a handler that is gone reads as 0 (its slot then passes the message on). A handler
// that is destroyed runs CLEAR, which takes its registrations, hot keys and atoms away.
//
// Registering the same handler twice for one window and message appends it twice: it is called
// twice per message and needs two REMOVE calls. An error raised by the owner's PROCESS handler is
// caught in the shared procedure (the message's result is then 0 for that handler) and written to
// standard error; it never reaches the layer's message dispatch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/system/APIHandlerConstants.h"
#include "classlib/tools/mdl_APIMessage.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_CollectionValues;

class cls_APIHandler : public Object, public mdl_APIMessage::MessageHandler {
  ZRV_OBJECT(cls_APIHandler)
 public:
  cls_APIHandler() = default;
  ~cls_APIHandler() override;
  cls_APIHandler(const cls_APIHandler&) = delete;
  cls_APIHandler& operator=(const cls_APIHandler&) = delete;

  int32_t MODE() const { return mode_; }
  void letMODE(int32_t pValue) { mode_ = pValue; }
  // Raises the event with pcResult 0 and answers what the owner left in it.
  Variant PROCESS(int32_t pHWND, int32_t pMessage, int32_t pWParam, int32_t pLParam);
  void add(int32_t hwnd, int32_t pMessage);
  void REMOVE(int32_t hwnd, int32_t pMessage);
  Variant ADDHOTKEY(int32_t pHWND, int32_t pAtomID, int32_t pModifiers, int32_t pKey, bool pAutoCreateHandler = true);
  Variant REMOVEHOTKEY(int32_t pHotKeyID);
  // The atom's number taken as a signed 16-bit value (texts give -16384 to -1); 0 when refused.
  int32_t ADDATOM(const std::string& pString);
  bool REMOVEATOM(const Variant& pStringOrAtom);
  void ADDMESSAGE(int32_t pHWND, int32_t pMessage) { add(pHWND, pMessage); }
  void REMOVEMESSAGE(int32_t pHWND, int32_t pMessage) { REMOVE(pHWND, pMessage); }
  void CLEAR();
  // -1 stands for the current message's own value.
  int32_t CALLOLDPROC(int32_t pMsg = -1, int32_t pWParam = -1, int32_t pLParam = -1);
  void SETOLDPROC(int32_t lpPrevWndFunc, int32_t hwnd, int32_t Msg, int32_t wParam, int32_t lParam);

  // PROCESS(pcResult, pHWND, pMessage, pWParam, pLParam).
  Event<int32_t&, int32_t, int32_t, int32_t, int32_t> Processing;

  // What the shared window procedure calls, without a lookup by name.
  int32_t handlerMode() const override { return mode_; }
  void handlerSetOldProc(int32_t previous, int32_t hwnd, int32_t msg, int32_t wParam, int32_t lParam) override {
    SETOLDPROC(previous, hwnd, msg, wParam, lParam);
  }
  int32_t handlerProcess(int32_t hwnd, int32_t msg, int32_t wParam, int32_t lParam) override;

 private:
  struct Registration {
    int32_t hwnd;
    int32_t message;
  };
  struct HotKey {
    int32_t hwnd;
    int32_t result;
    int32_t id;
    int32_t modifiers;
    int32_t key;
  };
  int32_t handle();
  void deleteAtomAt(int32_t position);
  int32_t atomAt(int32_t position) const;

  int32_t mode_ = ID_MsgHandler_Pre;
  int32_t prevProc_ = 0, curHwnd_ = 0, curMsg_ = 0, curWParam_ = 0, curLParam_ = 0;
  std::vector<Registration> registrations_;
  std::vector<HotKey> hotKeys_;
  Ref<cls_CollectionValues> atoms_;
  int32_t handle_ = 0;
};

}  // namespace zrv::stavik
