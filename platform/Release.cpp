#include "platform/Release.h"

namespace zrv {
namespace {

// The queue of the drain running on this thread, or null. A plain pointer: it needs no
// destructor at thread exit, when destructors of other thread-local objects may still release.
thread_local std::vector<Variant>* tQueue = nullptr;

bool ownsSomething(const Variant& v) noexcept { return !v.isByRef() && (v.isObject() || v.isArray()); }

}  // namespace

ReleaseScope::ReleaseScope() noexcept : outermost_(tQueue == nullptr) {
  if (outermost_) tQueue = &queue_;
}

ReleaseScope::~ReleaseScope() {
  if (!outermost_) return;
  // Each entry's destructor may queue more; they are taken from the back, so a chain is walked
  // depth first and the queue stays as short as the widest owner.
  while (!queue_.empty()) {
    Variant next = std::move(queue_.back());
    queue_.pop_back();
  }
  tQueue = nullptr;
}

void releaseLater(Variant&& value) noexcept {
  if (!ownsSomething(value)) {
    Variant gone(std::move(value));
    return;
  }
  if (tQueue != nullptr) {
    try {
      tQueue->push_back(std::move(value));
      return;
    } catch (...) {
      // Out of memory: release it here, recursively if it must be.
    }
    Variant gone(std::move(value));
    return;
  }
  ReleaseScope scope;
  Variant gone(std::move(value));
}

void releaseLater(ObjectRef&& object) noexcept {
  if (!object) return;
  releaseLater(Variant(std::move(object)));
}

}  // namespace zrv
