#include "platform/ThreadExit.h"

#include <vector>

namespace zrv {
namespace {

// The clean-ups live on the heap behind a pointer that needs no destruction, so they are there
// whichever thread_local variable is destroyed first.
thread_local std::vector<std::function<void()>>* tCleanUps = nullptr;
thread_local bool tRunning = false;

// Set up by the first registration, so that a thread without any table still runs its clean-ups.
struct Runner {
  ~Runner() { runThreadExit(); }
};

}  // namespace

void atThreadExit(std::function<void()> releaseObjects) {
  thread_local Runner runner;
  (void)runner;
  if (tCleanUps == nullptr) tCleanUps = new std::vector<std::function<void()>>();
  tCleanUps->push_back(std::move(releaseObjects));
}

void runThreadExit() noexcept {
  if (tRunning) return;  // the running pass also takes what is registered meanwhile
  tRunning = true;
  while (tCleanUps != nullptr && !tCleanUps->empty()) {
    std::function<void()> next = std::move(tCleanUps->back());
    tCleanUps->pop_back();
    try {
      next();
    } catch (...) {
    }
  }
  delete std::exchange(tCleanUps, nullptr);
  tRunning = false;
}

}  // namespace zrv
