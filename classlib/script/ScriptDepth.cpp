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

uintptr_t scriptStackLowEndOnce() {
  pthread_attr_t attr;
  uintptr_t result = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* addr = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0) result = reinterpret_cast<uintptr_t>(addr);
    pthread_attr_destroy(&attr);
  }
  // 1 stands for "no bound known": never below it.
  return result == 0 ? 1 : result;
}

// Plain thread values without a constructor, so that reading them needs no first-use check.
ZRV_SCRIPT_THREAD_STATE thread_local int tCalls = 0;
ZRV_SCRIPT_THREAD_STATE thread_local int tNesting = 0;

}  // namespace

namespace detail {

ZRV_SCRIPT_THREAD_STATE thread_local uintptr_t tStackGuard = 0;

uintptr_t readStackGuard() {
  const uintptr_t low = scriptStackLowEndOnce();
  tStackGuard = low == 1 ? 1 : low + kScriptStackMargin;
  return tStackGuard;
}

}  // namespace detail

int& calls() { return tCalls; }

int& nesting() { return tNesting; }

void require(const Guard& g) {
  if (!g.ok()) raise(28, "SCRIPT", "Scripts nest too deeply.");
}

}  // namespace zrv::stavik::scriptdepth
