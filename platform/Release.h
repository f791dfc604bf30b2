// Releasing deep chains of owners without deep recursion.
//
// When the last reference to an owner goes, its destructor releases what it owns, whose
// destructors release what they own, and so on: a chain of 100,000 owners built by code (a list
// holding a list holding a list ...) would need as many nested destructor frames and overflow the
// stack. An owner whose children may themselves be owners therefore hands them to releaseLater()
// in its destructor. Outside any release the call opens a drain on this thread; while a drain
// runs, the destructors it triggers only queue what they hand over, and the drain releases the
// queue one entry after another. So at most one owner's destructor is on the stack per link
// kind, and releasing stays synchronous: everything handed over is gone when the outermost call
// returns.
#pragma once

#include <utility>
#include <vector>

#include "platform/Variant.h"

namespace zrv {

// Releases the reference now, or queues it when a drain is running on this thread. Values that
// own nothing (numbers, texts, Nothing, by-reference variants) go at once.
void releaseLater(Variant&& value) noexcept;
void releaseLater(ObjectRef&& object) noexcept;
template <class T>
void releaseLater(Ref<T>&& object) noexcept {
  releaseLater(ObjectRef(std::move(object)));
}

// Keeps a drain open for its lifetime, so that a destructor handing over many children releases
// them in one drain; the outermost scope on the thread releases the queue when it ends.
class ReleaseScope {
 public:
  ReleaseScope() noexcept;
  ~ReleaseScope();
  ReleaseScope(const ReleaseScope&) = delete;
  ReleaseScope& operator=(const ReleaseScope&) = delete;

 private:
  friend void releaseLater(Variant&& value) noexcept;
  friend void releaseLater(ObjectRef&& object) noexcept;
  void drain() noexcept;

  std::vector<ObjectRef> objects_;
  std::vector<Variant> values_;  // arrays, whose elements may be owners
  bool outermost_;
};

// Hands every element of a container of references or variants to releaseLater and empties it.
template <class C>
void releaseAllLater(C& items) noexcept {
  ReleaseScope scope;
  for (auto& item : items) releaseLater(std::move(item));
  items.clear();
}

}  // namespace zrv
