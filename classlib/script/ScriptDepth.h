// Depth limits of the interpreter. Procedure calls, nested bodies, brackets and the copies, stores
// and reads of nested scripts each recurse on the C++ stack; a script text or a compiled file must
// never exhaust it, also in sanitizer builds whose frames are several times larger. A guard counts
// its own kind of nesting and also refuses to go on when the thread's stack runs low.
#pragma once

#include <cstdint>

// The interpreter's per-thread state is read at every statement. The libraries are loaded with the
// program (or early, by name), so their few bytes of thread state can sit in the static block and
// be read without a call into the loader.
#define ZRV_SCRIPT_THREAD_STATE __attribute__((tls_model("initial-exec")))

namespace zrv::stavik::scriptdepth {

// Procedure calls deeper than this fail.
inline constexpr int kMaxCalls = 1000;
// Bodies, brackets and nested scripts in copy, store and read deeper than this fail.
inline constexpr int kMaxNesting = 256;
// Scripts nested in copy, store, read and packages: a top-level script and its deepest bodies.
inline constexpr int kMaxStoredNesting = kMaxNesting + 1;

namespace detail {
// The lowest address of the thread's stack plus the margin kept free below the deepest frame (1:
// no bound known; 0: not read yet). Read at every statement: a plain thread value, inline.
extern ZRV_SCRIPT_THREAD_STATE thread_local uintptr_t tStackGuard;
uintptr_t readStackGuard();
}  // namespace detail

// Whether less than a safe margin of the calling thread's stack is left.
inline bool stackLow() {
  uintptr_t guard = detail::tStackGuard;
  if (guard == 0) [[unlikely]]
    guard = detail::readStackGuard();
  if (guard == 1) return false;
  return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < guard;
}

// One level of a kind of nesting; ok() is False when the level is beyond the limit or the stack
// is low. The level is counted whether or not it is ok, and given back on destruction.
class Guard {
 public:
  Guard(int& counter, int limit) : counter_(counter) { ok_ = ++counter_ <= limit && !stackLow(); }
  ~Guard() { --counter_; }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  bool ok() const { return ok_; }

 private:
  int& counter_;
  bool ok_;
};

// The thread's counters.
int& calls();
int& nesting();

// Raises the platform's "out of stack space" (28) unless the guard is ok: for the copy, store
// and read paths, whose callers turn any failure into their own answer.
void require(const Guard& g);

}  // namespace zrv::stavik::scriptdepth
