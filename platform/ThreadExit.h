// Thread teardown in one order: a thread's objects go before the tables they use.
//
// Per-thread state comes in two kinds. Tables are the bookkeeping of the layers: the loaded forms,
// the windows, the timers, the message loop, the service set. Objects are what programs and the
// layers hold per thread: services, global objects, hidden helper forms, cached tools. Releasing
// an object reaches tables (a form's unload leaves the list of loaded forms, a client asks the
// time service as it closes), so every object must go while every table still stands.
//
// The language destroys thread_local variables in reverse order of their first use, which
// follows no such rule: a table first used after an object was stored would go first. So objects
// are never kept in plain thread_local variables with destructors; they are kept in a
// ThreadObject (or registered with atThreadExit), and tables are ThreadTables, whose destructor
// first runs the thread's pending clean-ups. Whichever comes first at thread end (the first table
// destroyed, or the runner that the first registration set up) releases every object, newest
// clean-up first, including clean-ups that releasing registers. The main thread's teardown runs
// when the process exits, before static objects are destroyed.
#pragma once

#include <functional>
#include <utility>

namespace zrv {

// Registers a clean-up that releases some of the calling thread's objects when the thread ends.
void atThreadExit(std::function<void()> releaseObjects);

// Runs the calling thread's pending clean-ups now, newest first, until none is left. A clean-up
// that raises is abandoned; the others still run. Running again later runs only what was
// registered since.
void runThreadExit() noexcept;

// A per-thread table: T, whose destruction at thread end first releases the thread's objects.
template <class T>
struct ThreadTable : T {
  using T::T;
  ThreadTable() = default;
  ~ThreadTable() { runThreadExit(); }
  ThreadTable(const ThreadTable&) = delete;
  ThreadTable& operator=(const ThreadTable&) = delete;
  template <class U>
  ThreadTable& operator=(U&& value) {
    static_cast<T&>(*this) = std::forward<U>(value);
    return *this;
  }
};

// A per-thread object holder: the value is made on first use and released with the thread's
// objects. Declare it thread_local; it has no destructor of its own, so its storage outlives every
// table of the thread.
template <class T>
class ThreadObject {
 public:
  T& get() {
    if (value_ == nullptr) {
      value_ = new T();
      atThreadExit([this] { delete std::exchange(value_, nullptr); });
    }
    return *value_;
  }
  T* operator->() { return &get(); }
  T& operator*() { return get(); }

 private:
  T* value_ = nullptr;
};

}  // namespace zrv
