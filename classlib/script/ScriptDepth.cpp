#include "classlib/script/ScriptDepth.h"

#include <pthread.h>

#include <cstddef>
#include <cstdint>

#include "platform/Error.h"

namespace zrv::stavik::scriptdepth {

namespace {

// Kept free below the deepest frame: enough for a library command, a dialog or a file read that
// starts from the deepest statement, at sanitizer frame sizes.
constexpr size_t kScriptStackMargin = 512 * 1024;

uintptr_t scriptStackLowEnd() {
  thread_local uintptr_t low = [] {
    pthread_attr_t attr;
    uintptr_t result = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* addr = nullptr;
      size_t size = 0;
      if (pthread_attr_getstack(&attr, &addr, &size) == 0) result = reinterpret_cast<uintptr_t>(addr);
      pthread_attr_destroy(&attr);
    }
    return result;
  }();
  return low;
}

}  // namespace

bool stackLow() {
  const uintptr_t low = scriptStackLowEnd();
  if (low == 0) return false;
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  return here < low + kScriptStackMargin;
}

int& calls() {
  thread_local int n = 0;
  return n;
}

int& nesting() {
  thread_local int n = 0;
  return n;
}

void require(const Guard& g) {
  if (!g.ok()) raise(28, "SCRIPT", "Scripts nest too deeply.");
}

}  // namespace zrv::stavik::scriptdepth
