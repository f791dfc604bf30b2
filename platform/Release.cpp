#include "platform/Release.h"

namespace zrv {
namespace {

// The outermost scope of this thread, whose queues take what is handed over, or null. A plain
// pointer: it needs no destructor at thread exit, when destructors of other thread-local objects
// may still release.
thread_local ReleaseScope* tDrain = nullptr;

}  // namespace

ReleaseScope::ReleaseScope() noexcept : outermost_(tDrain == nullptr) {
  if (outermost_) tDrain = this;
}

ReleaseScope::~ReleaseScope() {
  if (!outermost_) return;
  drain();
  tDrain = nullptr;
}

void ReleaseScope::drain() noexcept {
  // Each entry's destructor may queue more; entries are taken from the back, so a chain is walked
  // depth first and the queues stay as short as the widest owner.
  for (;;) {
    if (!objects_.empty()) {
      ObjectRef next = std::move(objects_.back());
      objects_.pop_back();
    } else if (!values_.empty()) {
      Variant next = std::move(values_.back());
      values_.pop_back();
    } else {
      return;
    }
  }
}

void releaseLater(ObjectRef&& object) noexcept {
  if (!object) return;
  if (tDrain != nullptr) {
    try {
      tDrain->objects_.push_back(std::move(object));
      return;
    } catch (...) {
      // Out of memory: released here, recursively if it must be.
    }
    ObjectRef gone(std::move(object));
    return;
  }
  ReleaseScope scope;
  ObjectRef gone(std::move(object));
}

void releaseLater(Variant&& value) noexcept {
  if (value.isByRef() || !(value.isObject() || value.isArray())) {
    Variant gone(std::move(value));  // owns nothing that could be an owner
    return;
  }
  if (value.isObject()) {
    ObjectRef object = value.objectRef();
    value = Variant();  // the reference taken out is the last one now, if the value's was
    releaseLater(std::move(object));
    return;
  }
  if (tDrain != nullptr) {
    try {
      tDrain->values_.push_back(std::move(value));
      return;
    } catch (...) {
    }
    Variant gone(std::move(value));
    return;
  }
  ReleaseScope scope;
  Variant gone(std::move(value));
}

}  // namespace zrv
