// Handles for 64-bit addresses: the table (see HandleTable.h for the rules).
#include "platform/HandleTable.h"

#include <cstring>
#include <limits>

#include "platform/Error.h"

namespace zrv {
namespace {

constexpr uint32_t kAlign = 16;
constexpr uint32_t kGuard = 16;  // unreachable handles after every block

// 1 and 16 give 16, 17 gives 32. The sum is taken in 64 bits, but the result must fit in 32.
uint32_t roundUp(uint64_t v) { return static_cast<uint32_t>((v + kAlign - 1) / kAlign * kAlign); }

// Whether an owner token was given at all (an expired one counts: it was given and is gone).
bool given(const std::weak_ptr<const void>& owner) {
  const std::weak_ptr<const void> none;
  // An empty pointer is equivalent to none in owner order, while an expired one still has its
  // control block and differs. Testing expired() instead would confuse the two.
  return owner.owner_before(none) || none.owner_before(owner);
}

}  // namespace

HandleTable& HandleTable::instance() {
  // Never destroyed: components may release handles while static objects are torn down.
  static HandleTable* table = new HandleTable();
  return *table;
}

// A first of 0 is moved up to 16, because 0 is the answer for "no handle". Rounding first_ and
// each span keeps every base a multiple of 16.
HandleTable::HandleTable(uint32_t first, uint32_t limit)
    : first_(roundUp(first == 0 ? kAlign : first)), limit_(limit), cursor_(first_) {}

HandleTable::~HandleTable() = default;

// A typed entry lives by its strong or weak pointer. Other entries live as long as their owner, or
// until released when none was given.
bool HandleTable::alive(const Entry& e) {
  if (e.kind == Kind::Typed) return e.strong != nullptr || !e.weak.expired();
  return !e.hasOwner || !e.owner.expired();
}

// ---- registering ---------------------------------------------------------------------------

Handle HandleTable::addMemory(void* address, size_t size, std::weak_ptr<const void> owner, bool writable,
                              std::type_index type) {
  if (address == nullptr || size == 0) return 0;
  // Checked before the size is narrowed to 32 bits below, where a larger one would be cut short
  // without notice.
  if (size > limit_ - first_) raise(err::OutOfMemory);
  Entry e;
  e.kind = Kind::Memory;
  e.writable = writable;
  e.hasOwner = given(owner);
  if (e.hasOwner && owner.expired()) return 0;  // already gone: nothing to reach
  e.owner = std::move(owner);
  e.size = static_cast<uint32_t>(size);
  e.address = address;
  e.type = type;
  std::vector<Entry> dropped;  // destroyed after the lock is released
  std::lock_guard lock(mutex_);
  sweepLocked(dropped);
  return insertLocked(std::move(e));
}

Handle HandleTable::addConstMemory(const void* address, size_t size, std::weak_ptr<const void> owner) {
  return addMemory(const_cast<void*>(address), size, std::move(owner), false);
}

// A variable has at most one entry, so registering a live one again returns its existing handle
// and ignores the new owner. Registrations are not counted: one release ends the handle for
// everyone who received it.
Handle HandleTable::addVariable(Variant* variable, std::weak_ptr<const void> owner) {
  if (variable == nullptr) return 0;
  Entry e;
  e.kind = Kind::Variable;
  e.writable = true;
  e.hasOwner = given(owner);
  if (e.hasOwner && owner.expired()) return 0;
  e.owner = std::move(owner);
  e.size = 1;
  e.address = variable;
  std::vector<Entry> dropped;
  std::lock_guard lock(mutex_);
  // Sweeping comes before the search, since it may erase from both maps and would invalidate the
  // iterators.
  sweepLocked(dropped);
  auto it = variables_.find(variable);
  if (it != variables_.end()) {
    auto existing = entries_.find(it->second);
    if (existing != entries_.end() && alive(existing->second)) return static_cast<Handle>(it->second);
    // A variable that died unreleased left its address behind; a new one lives there now.
    if (existing != entries_.end()) {
      dropped.push_back(std::move(existing->second));
      entries_.erase(existing);
    }
    variables_.erase(it);
  }
  // Inserted first: if the handle space is full this raises, and variables_ is left without an
  // entry pointing nowhere.
  Handle h = insertLocked(std::move(e));
  variables_.emplace(variable, static_cast<uint32_t>(h));
  return h;
}

Handle HandleTable::findVariable(const Variant* variable) const {
  std::lock_guard lock(mutex_);
  auto it = variables_.find(variable);
  if (it == variables_.end()) return 0;
  auto e = entries_.find(it->second);
  if (e == entries_.end() || !alive(e->second)) return 0;
  return static_cast<Handle>(it->second);
}

// A size of 1 means only the base handle itself reaches the object; there are no offsets into it.
Handle HandleTable::addTyped(std::shared_ptr<void> strong, std::weak_ptr<void> weak, std::type_index type) {
  Entry e;
  e.kind = Kind::Typed;
  e.size = 1;
  e.strong = std::move(strong);
  e.weak = std::move(weak);
  e.type = type;
  std::vector<Entry> dropped;
  std::lock_guard lock(mutex_);
  sweepLocked(dropped);
  return insertLocked(std::move(e));
}

Handle HandleTable::insertLocked(Entry e) {
  // The span covers the block and at least 16 handles beyond it: size 1 takes 32, size 20 takes
  // 48. Running off the end of one block therefore cannot land in the next.
  const uint32_t span = roundUp(uint64_t{e.size} + kGuard);
  e.span = span;
  const uint32_t base = allocateLocked(span);
  entries_.emplace(base, std::move(e));
  // Moving on past the block delays reuse: a released handle is not given out again until the
  // search has wrapped.
  cursor_ = base + span;
  ++addsSinceSweep_;
  return static_cast<Handle>(base);
}

// The first free range of span handles at or after the cursor, wrapping once to the start.
uint32_t HandleTable::allocateLocked(uint32_t span) {
  // Each obstacle moves the candidate to that entry's end, so it stays aligned. Entries whose
  // owner is gone still occupy their range until they are swept or released.
  uint32_t candidate = cursor_;
  bool wrapped = false;
  for (;;) {
    // Added in 64 bits, as a candidate near the top of the range could overflow 32.
    if (uint64_t{candidate} + span > limit_) {
      if (wrapped) raise(err::OutOfMemory);
      wrapped = true;
      candidate = first_;
      continue;
    }
    // An entry that starts before the candidate may still cover it.
    auto next = entries_.lower_bound(candidate);
    if (next != entries_.begin()) {
      auto prev = std::prev(next);
      if (uint64_t{prev->first} + prev->second.span > candidate) {
        candidate = prev->first + prev->second.span;
        continue;
      }
    }
    if (next != entries_.end() && next->first < uint64_t{candidate} + span) {
      candidate = next->first + next->second.span;
      continue;
    }
    // From the cursor upwards everything was already tried before the wrap, so reaching it again
    // means no gap is large enough.
    if (wrapped && candidate >= cursor_) raise(err::OutOfMemory);
    return candidate;
  }
}

// Entries whose owners are gone are dropped now and then, so that dead registrations do not pile
// up (the amortised cost stays constant per registration).
void HandleTable::sweepLocked(std::vector<Entry>& dropped) {
  // Waits for at least 64 registrations and for half the number of entries: with 100 entries it
  // runs after 64, with 1000 after 500.
  if (addsSinceSweep_ < 64 || addsSinceSweep_ < entries_.size() / 2) return;
  addsSinceSweep_ = 0;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (alive(it->second)) {
      ++it;
      continue;
    }
    // The address must go too, or a later variable at the same place would be looked up under a
    // dead handle.
    if (it->second.kind == Kind::Variable) variables_.erase(it->second.address);
    dropped.push_back(std::move(it->second));
    it = entries_.erase(it);
  }
}

// ---- looking up ----------------------------------------------------------------------------

HandleTable::Found HandleTable::findLocked(Handle h, std::shared_ptr<const void>& pin) const {
  if (h <= 0) return {};
  const auto key = static_cast<uint32_t>(h);
  auto it = entries_.upper_bound(key);
  if (it == entries_.begin()) return {};
  --it;
  const Entry& e = it->second;
  const uint32_t offset = key - it->first;
  if (offset >= e.size) return {};
  if (e.hasOwner) {
    pin = e.owner.lock();
    if (!pin) return {};
  } else if (!alive(e)) {
    return {};
  }
  return Found{&e, offset};
}

std::shared_ptr<void> HandleTable::getTyped(Handle h, std::type_index type) const {
  std::lock_guard lock(mutex_);
  std::shared_ptr<const void> pin;
  Found f = findLocked(h, pin);
  // The type must match exactly; an object registered under another type, even a related one, is
  // not found.
  if (f.entry == nullptr || f.offset != 0 || f.entry->kind != Kind::Typed || f.entry->type != type) return nullptr;
  // The last reference may go on another thread after the check above, so lock() can still give
  // null here.
  return f.entry->strong ? f.entry->strong : f.entry->weak.lock();
}

// Only the start of a block with the same type and at least size bytes qualifies. The pointer is
// returned without its pin, so the caller must keep the memory alive while using it.
void* HandleTable::structureAt(Handle h, std::type_index type, size_t size) const {
  std::lock_guard lock(mutex_);
  std::shared_ptr<const void> pin;
  Found f = findLocked(h, pin);
  if (f.entry == nullptr || f.offset != 0 || f.entry->kind != Kind::Memory || f.entry->type != type ||
      f.entry->size < size)
    return nullptr;
  return f.entry->address;
}

// True for any handle inside a live block, not just its base; guard handles give false.
bool HandleTable::contains(Handle h) const {
  std::shared_ptr<const void> pin;
  std::lock_guard lock(mutex_);
  return findLocked(h, pin).entry != nullptr;
}

size_t HandleTable::liveCount() const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  // Dead entries still waiting for a sweep are left out.
  for (const auto& [base, e] : entries_) n += alive(e) ? 1 : 0;
  return n;
}

// ---- memory and variables ------------------------------------------------------------------

bool HandleTable::read(Handle h, void* out, size_t n) const {
  std::shared_ptr<const void> pin;  // released after the lock
  {
    std::lock_guard lock(mutex_);
    Found f = findLocked(h, pin);
    // findLocked guarantees offset < size, so the subtraction cannot wrap. At offset 16 of a
    // 20-byte block, 4 bytes are read and 5 are refused.
    if (f.entry != nullptr && f.entry->kind == Kind::Memory && n <= f.entry->size - f.offset) {
      if (n > 0) std::memcpy(out, static_cast<const char*>(f.entry->address) + f.offset, n);
      return true;
    }
  }
  // A failed read clears the whole output, so callers that ignore the result see zeros rather than
  // old contents.
  if (n > 0) std::memset(out, 0, n);
  return false;
}

bool HandleTable::write(Handle h, const void* in, size_t n) {
  std::shared_ptr<const void> pin;
  std::lock_guard lock(mutex_);
  Found f = findLocked(h, pin);
  // All or nothing: a write that would pass the end of the block, or that targets const memory,
  // changes no byte.
  if (f.entry == nullptr || f.entry->kind != Kind::Memory || !f.entry->writable || n > f.entry->size - f.offset)
    return false;
  if (n > 0) std::memcpy(static_cast<char*>(f.entry->address) + f.offset, in, n);
  return true;
}

std::u16string HandleTable::readWide(Handle h) const {
  std::shared_ptr<const void> pin;
  std::lock_guard lock(mutex_);
  Found f = findLocked(h, pin);
  std::u16string text;
  if (f.entry == nullptr || f.entry->kind != Kind::Memory) return text;
  const char* p = static_cast<const char*>(f.entry->address) + f.offset;
  // The block's end also ends the text, so a missing terminator is harmless; an odd last byte is
  // dropped, 7 bytes giving 3 units.
  const size_t units = (f.entry->size - f.offset) / 2;
  for (size_t i = 0; i < units; ++i) {
    char16_t c;
    std::memcpy(&c, p + 2 * i, 2);  // the block need not be aligned
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

std::string HandleTable::readNarrow(Handle h) const {
  std::shared_ptr<const void> pin;
  std::lock_guard lock(mutex_);
  Found f = findLocked(h, pin);
  if (f.entry == nullptr || f.entry->kind != Kind::Memory) return {};
  const char* p = static_cast<const char*>(f.entry->address) + f.offset;
  const size_t n = f.entry->size - f.offset;
  // The search stops at the block's end, and without a zero byte the whole rest is the text. The
  // bytes are copied as they are.
  const void* end = std::memchr(p, 0, n);
  return std::string(p, end ? static_cast<size_t>(static_cast<const char*>(end) - p) : n);
}

std::optional<Variant> HandleTable::readVariable(Handle h) const {
  std::shared_ptr<const void> pin;
  std::optional<Variant> value;
  {
    std::lock_guard lock(mutex_);
    Found f = findLocked(h, pin);
    // No value at all marks a bad handle, which keeps it distinct from a variable that holds
    // Empty.
    if (f.entry == nullptr || f.entry->kind != Kind::Variable || f.offset != 0) return std::nullopt;
    value = static_cast<const Variant*>(f.entry->address)->value();  // a copy; objects are shared
  }
  return value;
}

bool HandleTable::writeVariable(Handle h, const Variant& value) {
  Variant fresh = value.value();
  Variant old;  // the replaced value dies after the lock (its object may run code)
  std::shared_ptr<const void> pin;
  {
    std::lock_guard lock(mutex_);
    Found f = findLocked(h, pin);
    if (f.entry == nullptr || f.entry->kind != Kind::Variable || f.offset != 0) return false;
    auto* target = static_cast<Variant*>(f.entry->address);
    // A by-reference variable is assigned through let; moving over it would replace the reference
    // itself.
    if (target->isByRef()) {
      target->let(fresh);
    } else {
      old = std::move(*target);
      *target = std::move(fresh);
    }
  }
  return true;
}

// ---- releasing -----------------------------------------------------------------------------

bool HandleTable::release(Handle h) {
  if (h <= 0) return false;
  // Declared outside the lock's scope so that whatever the entry held is destroyed after
  // unlocking, when its destructor may call the table again.
  Entry gone;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(static_cast<uint32_t>(h));
    if (it == entries_.end()) return false;
    if (it->second.kind == Kind::Variable) variables_.erase(it->second.address);
    gone = std::move(it->second);
    entries_.erase(it);
  }
  return true;
}

HandleTable::Scoped& HandleTable::Scoped::operator=(Scoped&& o) noexcept {
  // Without this test, self-assignment would release the handle it is meant to keep.
  if (this != &o) {
    reset();
    table_ = o.table_;
    h_ = std::exchange(o.h_, 0);
  }
  return *this;
}

void HandleTable::Scoped::reset() {
  if (table_ != nullptr && h_ != 0) table_->release(h_);
  // Zeroing makes a repeated reset do nothing instead of releasing a handle that may since have
  // been reused.
  h_ = 0;
}

// ---- tracked variables ---------------------------------------------------------------------

TrackedVariant::TrackedVariant(Variant initial, HandleTable& table) : value_(std::move(initial)), table_(table) {
  // Registered without an owner, so the entry stays until the destructor releases it. The table
  // keeps the address of value_, so this object must not move meanwhile.
  handle_ = table_.addVariable(&value_);
}

// The body runs before value_ is destroyed, so the handle is gone before the variable is.
TrackedVariant::~TrackedVariant() { table_.release(handle_); }

}  // namespace zrv
