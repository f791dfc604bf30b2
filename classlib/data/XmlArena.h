// The memory that a parse makes its tags and tag lists in.
//
// A parsed listing is one tag per element, each a shared object of its own; allocated one by
// one, the allocator's bookkeeping for them (and for freeing them again) cost as much as reading
// the text. The scanner instead takes them from chunks of a few kilobytes, one after the other.
// A tag stays an ordinary shared object: std::allocate_shared puts it with its counts into a
// chunk, and its control block keeps the chunk's allocator, which gives the memory back when the
// last reference to the tag goes. A chunk counts the objects still alive in it (plus the
// scanner's own hold while it fills it) and is freed when that count falls to zero; so any tag
// that a caller keeps after the rest of its document is gone keeps its chunk, and nothing more,
// alive. Releases are counted atomically, since tags may be released on any thread, as shared
// objects may; the objects the scanner takes are counted in one step when it is done with the
// chunk.
//
// Internal to the XML tree.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

// Under the address sanitizer the memory of an object that is gone is marked, so that a use of a
// released tag is caught as it would be with memory of its own.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define ZRV_XML_ARENA_POISON 1
#endif
#endif

namespace zrv::stavik {

class XmlChunk {
 public:
  // A chunk with room for about `bytes`, held by its maker until done().
  static XmlChunk* create(size_t bytes) {
    const size_t room = std::max<size_t>(bytes, kMin);
    void* memory = ::operator new(kHeader + room);
    return ::new (memory) XmlChunk(room);
  }

  size_t room() const noexcept { return size_ - used_; }

  // Memory for one object, or nullptr when the chunk has no room left for it. Only the maker
  // takes, on its own thread, so it counts what it took without an atomic step and adds that to
  // the holds when it is done (done()).
  void* take(size_t bytes, size_t align) noexcept {
    const size_t at = (used_ + align - 1) & ~(align - 1);
    if (align > alignof(std::max_align_t) || at + bytes > size_) return nullptr;
    used_ = at + bytes;
    ++taken_;
    return data() + at;
  }
  bool owns(const void* p) const noexcept {
    const auto* c = static_cast<const unsigned char*>(p);
    return c >= data() && c < data() + size_;
  }

  // Gives up one hold: an object made in the chunk is gone. The last hold frees the chunk.
  void drop() noexcept { drop(1); }
  // The maker is done with the chunk: its own hold goes, and those of the objects it took, which
  // it had not counted yet, come in. While it fills the chunk, the holds stand at kFilling less
  // the objects gone so far, which cannot reach zero.
  void done() noexcept { drop(kFilling - taken_); }

 private:
  static constexpr size_t kMin = 1024;
  static constexpr size_t kHeader = 32;
  static constexpr size_t kFilling = SIZE_MAX / 2;
  static_assert(kHeader % alignof(std::max_align_t) == 0);
  explicit XmlChunk(size_t size) : size_(size) {}
  ~XmlChunk() = default;

  void drop(size_t holds) noexcept {
    if (holds_.fetch_sub(holds, std::memory_order_acq_rel) == holds) {
#ifdef ZRV_XML_ARENA_POISON
      ASAN_UNPOISON_MEMORY_REGION(data(), size_);
#endif
      this->~XmlChunk();
      ::operator delete(this);
    }
  }

  std::atomic<size_t> holds_{kFilling};
  size_t size_;
  size_t used_ = 0;
  size_t taken_ = 0;
  // The objects follow the counts, aligned as operator new aligns.
  unsigned char* data() noexcept { return reinterpret_cast<unsigned char*>(this) + kHeader; }
  const unsigned char* data() const noexcept { return reinterpret_cast<const unsigned char*>(this) + kHeader; }
};

static_assert(sizeof(XmlChunk) <= 32, "the counts must fit before the objects");

// The allocator that std::allocate_shared keeps in a control block: it takes from its chunk, and
// from the heap when the chunk has no room.
template <class T>
class XmlChunkAllocator {
 public:
  using value_type = T;

  explicit XmlChunkAllocator(XmlChunk* chunk) noexcept : chunk_(chunk) {}
  template <class U>
  XmlChunkAllocator(const XmlChunkAllocator<U>& other) noexcept : chunk_(other.chunk()) {}  // NOLINT: rebinding

  T* allocate(size_t n) {
    if (void* p = chunk_->take(n * sizeof(T), alignof(T))) return static_cast<T*>(p);
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept {
    if (chunk_->owns(p)) {
#ifdef ZRV_XML_ARENA_POISON
      ASAN_POISON_MEMORY_REGION(p, n * sizeof(T));
#else
      (void)n;
#endif
      chunk_->drop();
    } else {
      ::operator delete(p);
    }
  }

  XmlChunk* chunk() const noexcept { return chunk_; }
  template <class U>
  bool operator==(const XmlChunkAllocator<U>& other) const noexcept {
    return chunk_ == other.chunk();
  }

 private:
  XmlChunk* chunk_;
};

// The chunks of one parse: objects are made in the current chunk; a new one is begun, sized by
// the text still to read, when it is full. The maker's hold on the last chunk ends with it.
class XmlArena {
 public:
  XmlArena() = default;
  XmlArena(const XmlArena&) = delete;
  XmlArena& operator=(const XmlArena&) = delete;
  ~XmlArena() {
    if (chunk_) chunk_->done();
  }

  // A new shared T in the arena; `rest` is the length of the text still to read.
  template <class T>
  std::shared_ptr<T> make(size_t rest) {
    // A control block holds the object, two counts, the allocator and a table pointer.
    constexpr size_t kNeed = sizeof(T) + 64;
    if (!chunk_ || chunk_->room() < kNeed) {
      // Tags take about three times the text they are read from.
      const size_t size = std::clamp(rest * 3, kMinChunk, kMaxChunk);
      XmlChunk* fresh = XmlChunk::create(std::max(size, kNeed));
      if (chunk_) chunk_->done();
      chunk_ = fresh;
    }
    return std::allocate_shared<T>(XmlChunkAllocator<T>(chunk_));
  }

 private:
  static constexpr size_t kMinChunk = 1024, kMaxChunk = 64 * 1024;
  XmlChunk* chunk_ = nullptr;
};

}  // namespace zrv::stavik
