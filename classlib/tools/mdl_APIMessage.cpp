// The shared window procedure of message handlers; see mdl_APIMessage.h.
#include "classlib/tools/mdl_APIMessage.h"

#include <cstdio>
#include <exception>

#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/HandleTable.h"
#include "platform/Text.h"
#include "platform/window/User.h"

namespace zrv::stavik::mdl_APIMessage {

namespace {
// Dispatches the messages of subclassed windows to registered handlers, with window properties as
// the only link between a window and its handlers. For an incoming message the procedure reads the
// previous window procedure, the handler count and then one table entry per index, turns the entry
// into a held object and runs it. The first handler may have the previous procedure called before
// it, the last one after it. Property names built by the string functions and by the buffer class
// must be spelled identically, or handlers are not found.
constexpr int32_t kModePre = 1;
constexpr int32_t kModePost = -1;

int32_t passOn(int32_t previous, int32_t hwnd, uint32_t msg, uint32_t wParam, int32_t lParam) {
  return user::CallWindowProcA(previous, hwnd, msg, wParam, lParam);
}

// The message's numbers written into a small buffer, so looking up a property costs no
// allocation: the shared procedure runs for every message of a subclassed window.
class PropName {
 public:
  // The longest name needs 36 bytes (three numbers of up to 11 characters, two marks and the NUL),
  // so it fits the buffer.
  PropName(int32_t hwnd, int32_t msg) {
    put(hwnd);
    window_ = len_;
    put('#');
    put(msg);
    base_ = len_;
  }
  // The window's own name ("<hwnd>"): the text ends where the message part starts, which
  // count() and entry() put back.
  const char* previous() {
    // This overwrites the "#": "1234#15" now reads "1234". The returned pointers share one buffer,
    // so a name is good only until the next call.
    buf_[window_] = '\0';
    return buf_;
  }
  const char* count() {
    buf_[window_] = '#';
    len_ = base_;
    put('C');
    return finish();
  }
  const char* entry(int32_t i) {
    buf_[window_] = '#';
    // Going back to base_ drops the previous suffix, so the same buffer gives "1234#15#1" and then
    // "1234#15#2".
    len_ = base_;
    put('#');
    put(i);
    return finish();
  }

 private:
  void put(char c) { buf_[len_++] = c; }
  void put(int32_t v) {
    char digits[12];
    int n = 0;
    // Negating as unsigned keeps the smallest int32_t from overflowing; its magnitude 2147483648
    // fits.
    uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (v < 0) put('-');
    while (n > 0) put(digits[--n]);
  }
  const char* finish() {
    buf_[len_] = '\0';
    return buf_;
  }
  char buf_[48] = {};
  int len_ = 0;
  int window_ = 0;
  int base_ = 0;
};

// A handler of either kind, held while its message runs.
struct HeldHandler {
  // The reference keeps the handler alive even if it is released elsewhere during its own message;
  // typed points into the same object and is valid only as long.
  ObjectRef object;
  MessageHandler* typed = nullptr;
};

void setOldProcOf(const HeldHandler& h, int32_t previous, int32_t hwnd, uint32_t msg, uint32_t wParam, int32_t lParam) {
  const int32_t m = static_cast<int32_t>(msg);
  const int32_t w = static_cast<int32_t>(wParam);
  if (h.typed != nullptr) return h.typed->handlerSetOldProc(previous, hwnd, m, w, lParam);
  // A late-bound handler whose SETOLDPROC raises an Error still gets its message.
  try {
    dispatch::invoke(h.object, "SETOLDPROC", previous, hwnd, m, w, lParam);
  } catch (const Error&) {
  }
}

// Read where it matters (before PROCESS for the first handler, after it for the last), so a
// handler may change its mode while it processes.
int32_t modeOf(const HeldHandler& h) {
  if (h.typed != nullptr) return h.typed->handlerMode();
  try {
    return dispatch::get(h.object, "MODE").toLong();
  } catch (const Error&) {
    // 0 is neither mode, so no extra call of the previous procedure follows.
    return 0;
  }
}

int32_t processOf(const HeldHandler& h, int32_t hwnd, uint32_t msg, uint32_t wParam, int32_t lParam) {
  const int32_t m = static_cast<int32_t>(msg);
  const int32_t w = static_cast<int32_t>(wParam);
  // Failures end here as a log line and the result 0, since an exception must not unwind through
  // the system code that called the window procedure.
  try {
    if (h.typed != nullptr) return h.typed->handlerProcess(hwnd, m, w, lParam);
    return dispatch::invoke(h.object, "PROCESS", hwnd, m, w, lParam).toLong();
  } catch (const Error& e) {
    std::fprintf(stderr, "message handler: error %d in PROCESS for message %d: %s\n", e.number(), m,
                 toUtf8(e.description()).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "message handler: failure in PROCESS for message %d: %s\n", m, e.what());
  }
  return 0;
}

}  // namespace

std::string hPropertyWindowCount(int32_t hwnd) { return "C" + std::to_string(hwnd); }

std::string hPropertyPrevious(int32_t hwnd) { return std::to_string(hwnd); }

std::string hPropertyCount(int32_t hwnd, uint32_t msg) {
  // The signed cast matches PropName, which takes the message as int32_t; values from 0x80000000
  // up are spelled as negative numbers in both.
  return std::to_string(hwnd) + "#" + std::to_string(static_cast<int32_t>(msg)) + "C";
}

std::string hPropertyEntry(int32_t hwnd, uint32_t msg, int32_t index) {
  return std::to_string(hwnd) + "#" + std::to_string(static_cast<int32_t>(msg)) + "#" + std::to_string(index);
}

int32_t hHandlerEntry(const ObjectRef& handler) { return HandleTable::instance().addWeak<Object>(handler); }

int32_t hWindowProc(int32_t hwnd, uint32_t msg, uint32_t wParam, int32_t lParam) {
  PropName names(hwnd, static_cast<int32_t>(msg));
  const int32_t previous = user::GetPropA(hwnd, names.previous());
  const int32_t n = user::GetPropA(hwnd, names.count());
  if (n <= 0) return passOn(previous, hwnd, msg, wParam, lParam);
  int32_t result = 0;
  bool passed = false;
  // n is read once, so a handler that removes properties while running can leave later indexes
  // without an entry; these take the branch for a missing handler.
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t entry = user::GetPropA(hwnd, names.entry(i));
    HeldHandler handler;
    if (entry != 0) handler.object = HandleTable::instance().get<Object>(entry);
    if (!handler.object) {
      result = passOn(previous, hwnd, msg, wParam, lParam);
      continue;
    }
    handler.typed = dynamic_cast<MessageHandler*>(handler.object.get());
    setOldProcOf(handler, previous, hwnd, msg, wParam, lParam);
    // The result of this early call is dropped; the handler's own result counts.
    if (i == 1 && !passed && modeOf(handler) == kModePre) {
      passOn(previous, hwnd, msg, wParam, lParam);
      passed = true;
    }
    result = processOf(handler, hwnd, msg, wParam, lParam);
    // Here the previous procedure's result replaces the handler's. With a single handler both mode
    // tests apply to it, and passed prevents a second call if it switches from 1 to -1 while
    // processing.
    if (i == n && !passed && modeOf(handler) == kModePost) {
      result = passOn(previous, hwnd, msg, wParam, lParam);
      passed = true;
    }
  }
  return result;
}

int32_t hSharedWindowProc() {
  // Created on the first call and kept, so later callers get the same procedure value.
  static const int32_t proc = user::makeWindowProc([](user::HWND h, user::UINT m, user::WPARAM w, user::LPARAM l) {
    return hWindowProc(h, m, w, l);
  });
  return proc;
}

bool hIsOwnProcessWindow(int32_t hwnd) {
  // Starting from 0 makes an invalid window handle, for which no id is written, compare unequal to
  // this process.
  user::DWORD pid = 0;
  user::GetWindowThreadProcessId(hwnd, &pid);
  return pid == user::GetCurrentProcessId();
}

}  // namespace zrv::stavik::mdl_APIMessage
