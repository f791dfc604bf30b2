// A per-thread memory of the last objects looked up by handle, in front of HandleTable.
//
// Drawing and window calls look their DC, pen or window up on every call, a control's paint makes
// hundreds of them on the same few handles, and the shared table takes its lock and walks its map
// for each. A cache remembers objects as weak pointers: a remembered object answers for a handle
// only while it is alive and its liveHandle (an atomic the owner of the kind keeps: set once the
// object is registered, cleared before its handle is released) still names that handle. A handle
// reused for a new object after the space wraps, a deleted object kept alive by a reference, or an
// object of another kind never matches, and such lookups go to the table as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/HandleTable.h"

namespace zrv {

// T has a member std::atomic<Handle> liveHandle.
template <class T>
class HandleCache {
 public:
  std::shared_ptr<T> find(Handle h) {
    Slot& s = slots_[slotOf(h)];
    if (s.handle != h) return nullptr;
    auto o = s.object.lock();
    if (!o || o->liveHandle.load(std::memory_order_acquire) != h) return nullptr;
    return o;
  }
  void remember(Handle h, const std::shared_ptr<T>& o) {
    if (!o || o->liveHandle.load(std::memory_order_acquire) != h) return;
    Slot& s = slots_[slotOf(h)];
    s.handle = h;
    s.object = o;
  }

  // The object registered under h as exactly T, through this thread's cache.
  // Lookups still come while the thread ends (its windows and DCs are torn down by other
  // thread-local destructors, which may run after this cache's): from then on they go straight to
  // the table. The flag is trivially destructible, so it stays readable to the end.
  static std::shared_ptr<T> lookup(HandleTable& table, Handle h) {
    thread_local bool gone = false;
    struct Holder {
      HandleCache cache;
      bool* gone;
      ~Holder() { *gone = true; }
    };
    if (gone) return table.get<T>(h);
    thread_local Holder holder{{}, &gone};
    if (auto o = holder.cache.find(h)) return o;
    auto o = table.get<T>(h);
    holder.cache.remember(h, o);
    return o;
  }

 private:
  struct Slot {
    Handle handle = 0;
    std::weak_ptr<T> object;
  };
  // Handles are 16-byte aligned and handed out in rising order: the bits above the alignment
  // spread neighbours over the slots.
  static size_t slotOf(Handle h) { return (static_cast<uint32_t>(h) >> 4) % kSlots; }
  static constexpr size_t kSlots = 32;
  Slot slots_[kSlots];
};

}  // namespace zrv
