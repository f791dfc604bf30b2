// Handles: 32-bit numbers that stand for 64-bit addresses.
//
// The framework keeps addresses in 32-bit Long slots: pointer objects, window procedures, objects
// parked in window properties, structures passed in message parameters, pixel buffers. On a
// 64-bit host an address does not fit, and a number that scripts can set must never become a
// real address anyway. So every such slot holds a handle from this table instead: a nonzero
// number that reaches exactly what was registered under it, nothing else.
//
// - A handle that is unknown, released, or whose owner is gone reaches nothing: reads give 0 (or
//   an empty text), writes do nothing. No number can be turned into an arbitrary address.
// - Handles look like addresses of a private 2 GiB space: a memory block of n bytes occupies the
//   handles base .. base + n - 1, so address arithmetic inside the block works (a record's field
//   at offset 4 is base + 4), with a guard gap after every block so running off its end reaches
//   nothing. Handles are positive, 16-byte aligned and never 0.
// - Handles are not reused quickly: new entries are placed after the last one handed out and the
//   search only wraps to the start of the space when its end is reached, skipping live entries. A
//   stale handle can only meet a new entry after the whole space has been cycled through.
// - Lifetime: an entry lives until it is released, or, when registered with an owner token
//   (a weak_ptr), until the owner is gone. Reads pin the owner while they copy, and release()
//   waits for running reads, so after release() returns nobody touches the memory any more.
// - Thread-safe: one lock, held only for lookups and short copies, never while user code runs
//   (destructors of released objects and owners run outside it).
//
// Kinds of entries: raw memory blocks (bytes, optionally tagged with a C++ type for typed access
// by the code that registered them), variant variables (REFER of script and host variables), and
// typed references (shared or weak pointers of any type: objects, procedures, buffers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Variant.h"

namespace zrv {

using Handle = int32_t;

class HandleTable {
 public:
  // The process-wide table every component uses.
  static HandleTable& instance();

  // A table over the handle space [first, limit) (tests use a small one to see wrap-around).
  explicit HandleTable(uint32_t first = kFirstHandle, uint32_t limit = kHandleLimit);
  ~HandleTable();
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  static constexpr uint32_t kFirstHandle = 0x00010000u;
  static constexpr uint32_t kHandleLimit = 0x7FFF0000u;

  // ---- registering -------------------------------------------------------------------------

  // A block of size bytes at address. With an owner the block is gone as soon as the owner is (an
  // owner already gone gives 0); without one the caller must release() it before freeing the
  // memory. type tags the block for
  // structure<T>() (typeid(void) for plain bytes).
  Handle addMemory(void* address, size_t size, std::weak_ptr<const void> owner = {}, bool writable = true,
                   std::type_index type = typeid(void));
  Handle addConstMemory(const void* address, size_t size, std::weak_ptr<const void> owner = {});
  // A structure in a message parameter and the like: the block of sizeof(T) bytes, tagged T.
  template <class T>
  Handle addStructure(T* p, std::weak_ptr<const void> owner = {}) {
    return addMemory(p, sizeof(T), std::move(owner), !std::is_const_v<T>, typeid(std::remove_cv_t<T>));
  }

  // A variant variable (a script's or host's variable that REFER may point at). Registering the
  // same variable again gives its existing handle.
  Handle addVariable(Variant* variable, std::weak_ptr<const void> owner = {});
  // The live handle of a registered variable, or 0 when the variable is not registered.
  Handle findVariable(const Variant* variable) const;

  // A typed reference the table keeps alive until release (objects in window properties).
  template <class T>
  Handle addShared(std::shared_ptr<T> p) {
    if (!p) return 0;
    return addTyped(std::static_pointer_cast<void>(std::const_pointer_cast<std::remove_const_t<T>>(std::move(p))),
                    {}, typeid(std::remove_cv_t<T>));
  }
  // A typed reference that does not keep its target alive (reaches nothing once it is gone).
  template <class T>
  Handle addWeak(const std::shared_ptr<T>& p) {
    if (!p) return 0;
    std::shared_ptr<void> v = std::static_pointer_cast<void>(std::const_pointer_cast<std::remove_const_t<T>>(p));
    return addTyped({}, std::weak_ptr<void>(v), typeid(std::remove_cv_t<T>));
  }

  // ---- looking up ----------------------------------------------------------------------------

  // The typed reference registered under h as exactly T (addShared<T>/addWeak<T>), else null.
  template <class T>
  std::shared_ptr<T> get(Handle h) const {
    return std::static_pointer_cast<T>(getTyped(h, typeid(std::remove_cv_t<T>)));
  }
  // The structure registered under h (its base handle) as exactly T, else null. The pointer is
  // valid only as long as the registrant keeps the block; for code that registered it itself.
  template <class T>
  T* structure(Handle h) const {
    return static_cast<T*>(structureAt(h, typeid(std::remove_cv_t<T>), sizeof(T)));
  }
  // Whether h reaches something live (any handle inside a memory block counts).
  bool contains(Handle h) const;
  // Number of entries that are still live.
  size_t liveCount() const;

  // ---- memory and variables ------------------------------------------------------------------

  // Copies n bytes from h when all of them lie inside one live block; otherwise fills out with
  // zeros and answers false.
  bool read(Handle h, void* out, size_t n) const;
  // Writes n bytes to h when all of them lie inside one live, writable block; else nothing.
  bool write(Handle h, const void* in, size_t n);
  // The zero-terminated text at h: UTF-16 code units or 8-bit characters, up to the terminator
  // or the end of the block. Empty for a handle that reaches no block.
  std::u16string readWide(Handle h) const;
  std::string readNarrow(Handle h) const;
  // The value of the variable registered under h, or nothing.
  std::optional<Variant> readVariable(Handle h) const;
  // Assigns the variable registered under h (through let, so a reference target converts);
  // false when h reaches no variable.
  bool writeVariable(Handle h, const Variant& value);

  // ---- releasing -----------------------------------------------------------------------------

  // Ends the entry that h is the base handle of; false when there is none. Waits for reads that
  // are copying from it; the entry's strong reference is dropped outside the lock.
  bool release(Handle h);

  // Releases a handle when it goes out of scope (a structure passed for the length of one call).
  class Scoped {
   public:
    Scoped() = default;
    Scoped(HandleTable& table, Handle h) : table_(&table), h_(h) {}
    Scoped(Scoped&& o) noexcept : table_(o.table_), h_(std::exchange(o.h_, 0)) {}
    Scoped& operator=(Scoped&& o) noexcept;
    ~Scoped() { reset(); }
    Handle get() const { return h_; }
    void reset();

   private:
    HandleTable* table_ = nullptr;
    Handle h_ = 0;
  };

 private:
  enum class Kind : uint8_t { Memory, Variable, Typed };
  struct Entry {
    Kind kind = Kind::Memory;
    bool writable = false;
    bool hasOwner = false;
    uint32_t size = 0;  // bytes reachable from the base handle
    uint32_t span = 0;  // handle space taken, guard gap included
    void* address = nullptr;
    std::weak_ptr<const void> owner;
    std::shared_ptr<void> strong;
    std::weak_ptr<void> weak;
    std::type_index type = typeid(void);
  };
  // A live entry found for a handle, with its owner pinned while the lock is held.
  struct Found {
    const Entry* entry = nullptr;
    uint32_t offset = 0;
  };

  Handle addTyped(std::shared_ptr<void> strong, std::weak_ptr<void> weak, std::type_index type);
  std::shared_ptr<void> getTyped(Handle h, std::type_index type) const;
  void* structureAt(Handle h, std::type_index type, size_t size) const;
  Handle insertLocked(Entry e);
  uint32_t allocateLocked(uint32_t span);
  // The entry that reaches h, or none; pin receives the owner while the caller copies.
  Found findLocked(Handle h, std::shared_ptr<const void>& pin) const;
  static bool alive(const Entry& e);
  void sweepLocked(std::vector<Entry>& dropped);

  mutable std::mutex mutex_;
  std::map<uint32_t, Entry> entries_;                      // by base handle
  std::unordered_map<const void*, uint32_t> variables_;    // variable address -> base handle
  uint32_t first_;
  uint32_t limit_;
  uint32_t cursor_;
  size_t addsSinceSweep_ = 0;
};

// A variant variable that handles may reach: registered while it lives, so a pointer that took
// its address (REFER) reads and writes it, and reads 0 once it is gone. Its address is its
// identity, so it is neither copied nor moved.
class TrackedVariant {
 public:
  explicit TrackedVariant(Variant initial = Variant(), HandleTable& table = HandleTable::instance());
  ~TrackedVariant();
  TrackedVariant(const TrackedVariant&) = delete;
  TrackedVariant& operator=(const TrackedVariant&) = delete;

  Variant& operator*() noexcept { return value_; }
  const Variant& operator*() const noexcept { return value_; }
  Variant* operator->() noexcept { return &value_; }
  Handle handle() const noexcept { return handle_; }

 private:
  Variant value_;
  HandleTable& table_;
  Handle handle_ = 0;
};

}  // namespace zrv
