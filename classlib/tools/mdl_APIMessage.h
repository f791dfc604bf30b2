// The shared window procedure behind message handlers (cls_APIHandler): several handler objects
// watch the messages of one window, chained through this one procedure and a set of window
// properties.
//
// Properties of a subclassed window (names in decimal, as the handler class writes them):
//   "C<hwnd>"            how many registrations the window has; present exactly while subclassed;
//   "<hwnd>"             the window procedure installed before the shared one (its WNDPROC handle);
//   "<hwnd>#<msg>C"      how many handlers watch the message;
//   "<hwnd>#<msg>#<i>"   the i-th of them (1 to n, in registration order): a handle of
//                        platform/HandleTable made with addWeak<Object>, so an entry whose handler
//                        is gone reads as 0 and the message goes to the previous procedure.
// A handler answers MODE (1 Pre, 0 Replace, -1 Post), SETOLDPROC(prev, hwnd, msg, wParam,
// lParam) and PROCESS(hwnd, msg, wParam, lParam). The library's own handler class (cls_APIHandler)
// is reached through MessageHandler, directly; any other object by those names, late-bound. This
// is the only dispatch of subclassed windows' messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Object.h"

namespace zrv::stavik::mdl_APIMessage {

// A handler the shared procedure calls without looking its members up by name: the same three
// members, typed.
class MessageHandler {
 public:
  virtual int32_t handlerMode() const = 0;
  virtual void handlerSetOldProc(int32_t previous, int32_t hwnd, int32_t msg, int32_t wParam, int32_t lParam) = 0;
  virtual int32_t handlerProcess(int32_t hwnd, int32_t msg, int32_t wParam, int32_t lParam) = 0;

 protected:
  ~MessageHandler() = default;
};

// The shared procedure: for each handler of the message in order, SETOLDPROC, then PROCESS,
// whose result becomes the message's; the previous procedure runs first when the first handler
// is in Pre mode, last (its result then being the message's) when the last one is in Post mode,
// and in place of an entry that reaches no handler. An error raised by a handler's PROCESS is
// caught and written to standard error: it never reaches the dispatch of the message, and that
// handler's answer is 0. A late-bound handler whose SETOLDPROC or MODE fails counts as Replace.
int32_t hWindowProc(int32_t hwnd, uint32_t msg, uint32_t wParam, int32_t lParam);
// The shared procedure's WNDPROC handle (what SetWindowLongA(GWL_WNDPROC) installs).
int32_t hSharedWindowProc();
// Whether the window belongs to this process.
bool hIsOwnProcessWindow(int32_t hwnd);

// The property names of the protocol.
std::string hPropertyWindowCount(int32_t hwnd);
std::string hPropertyPrevious(int32_t hwnd);
std::string hPropertyCount(int32_t hwnd, uint32_t msg);
std::string hPropertyEntry(int32_t hwnd, uint32_t msg, int32_t index);
// The handle stored for a handler entry (a weak one: the property never keeps the handler alive).
int32_t hHandlerEntry(const ObjectRef& handler);

}  // namespace zrv::stavik::mdl_APIMessage
