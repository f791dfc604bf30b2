// The shared window procedure of message handlers; see mdl_APIMessage.h.
#include "classlib/tools/mdl_APIMessage.h"

#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/HandleTable.h"
#include "platform/window/User.h"

namespace zrv::stavik::mdl_APIMessage {

namespace {
constexpr int32_t kModePre = 1;
constexpr int32_t kModePost = -1;

int32_t passOn(int32_t previous, int32_t hwnd, uint32_t msg, uint32_t wParam, int32_t lParam) {
  return user::CallWindowProcA(previous, hwnd, msg, wParam, lParam);
}
}  // namespace

std::string hPropertyPrevious(int32_t hwnd) { return std::to_string(hwnd); }

std::string hPropertyCount(int32_t hwnd, uint32_t msg) {
  return std::to_string(hwnd) + "#" + std::to_string(static_cast<int32_t>(msg)) + "C";
}

std::string hPropertyEntry(int32_t hwnd, uint32_t msg, int32_t index) {
  return std::to_string(hwnd) + "#" + std::to_string(static_cast<int32_t>(msg)) + "#" + std::to_string(index);
}

int32_t hHandlerEntry(const ObjectRef& handler) { return HandleTable::instance().addWeak<Object>(handler); }

int32_t hWindowProc(int32_t hwnd, uint32_t msg, uint32_t wParam, int32_t lParam) {
  const int32_t previous = user::GetPropA(hwnd, hPropertyPrevious(hwnd).c_str());
  const int32_t n = user::GetPropA(hwnd, hPropertyCount(hwnd, msg).c_str());
  if (n <= 0) return passOn(previous, hwnd, msg, wParam, lParam);
  int32_t result = 0;
  bool passed = false;
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t entry = user::GetPropA(hwnd, hPropertyEntry(hwnd, msg, i).c_str());
    const ObjectRef handler = entry != 0 ? HandleTable::instance().get<Object>(entry) : nullptr;
    if (!handler) {
      result = passOn(previous, hwnd, msg, wParam, lParam);
      continue;
    }
    int32_t mode = 0;
    try {
      dispatch::invoke(handler, "SETOLDPROC", previous, hwnd, static_cast<int32_t>(msg), static_cast<int32_t>(wParam),
                       lParam);
      mode = dispatch::get(handler, "MODE").toLong();
    } catch (const Error&) {
    }
    if (i == 1 && mode == kModePre && !passed) {
      passOn(previous, hwnd, msg, wParam, lParam);
      passed = true;
    }
    try {
      result = dispatch::invoke(handler, "PROCESS", hwnd, static_cast<int32_t>(msg), static_cast<int32_t>(wParam),
                                lParam)
                   .toLong();
    } catch (const Error&) {
      // A handler's failure stays with the handler: the message goes on as if it had answered
      // nothing new.
    }
    if (i == n && mode == kModePost && !passed) {
      result = passOn(previous, hwnd, msg, wParam, lParam);
      passed = true;
    }
  }
  return result;
}

int32_t hSharedWindowProc() {
  static const int32_t proc = user::makeWindowProc([](user::HWND h, user::UINT m, user::WPARAM w, user::LPARAM l) {
    return hWindowProc(h, m, w, l);
  });
  return proc;
}

bool hIsOwnProcessWindow(int32_t hwnd) {
  user::DWORD pid = 0;
  user::GetWindowThreadProcessId(hwnd, &pid);
  return pid == user::GetCurrentProcessId();
}

}  // namespace zrv::stavik::mdl_APIMessage
