// Regions: sets of pixels as bands of equal rows, each band a sorted list of [x0, x1) spans.
//
// The one shape type of the core. Every filled figure (rectangle, ellipse, polygon, wide line) is
// first turned into a region and then painted once, so a pixel that two parts of a figure cover is
// mixed only once (an XOR figure drawn twice restores the image); clipping is a region too. The
// banded form is pixman's: rows with the same spans share one band, so a rectangle is one band
// with one span, and painting walks bands and spans with no per-pixel test.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace zrv::draw {

// A rectangle of pixels, right and bottom exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool empty() const noexcept { return right <= left || bottom <= top; }
  // Sides of rectangles that callers give span more than an int holds at the extremes; they
  // saturate rather than overflow.
  int width() const noexcept { return span(left, right); }
  int height() const noexcept { return span(top, bottom); }
  Rect intersect(const Rect& o) const noexcept;
  bool operator==(const Rect&) const = default;

 private:
  static int span(int from, int to) noexcept {
    const int64_t d = int64_t{to} - from;
    return static_cast<int>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
  }
};

// The x edges of one band's spans. Most rows of a figure hold one or two spans, so up to four
// edges live inside the object and only longer lists go to the heap: rasterising a figure does
// not allocate once per row.
class SpanList {
 public:
  SpanList() = default;
  SpanList(std::initializer_list<int> values) {
    for (int v : values) push_back(v);
  }
  SpanList(const SpanList& o) { assign(o); }
  SpanList(SpanList&& o) noexcept { take(o); }
  SpanList& operator=(const SpanList& o) {
    if (this != &o) {
      clear();
      assign(o);
    }
    return *this;
  }
  SpanList& operator=(SpanList&& o) noexcept {
    if (this != &o) {
      heap_.reset();
      take(o);
    }
    return *this;
  }
  ~SpanList() = default;

  size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  int* begin() noexcept { return data(); }
  int* end() noexcept { return data() + size_; }
  const int* begin() const noexcept { return data(); }
  const int* end() const noexcept { return data() + size_; }
  int& operator[](size_t i) noexcept { return data()[i]; }
  int operator[](size_t i) const noexcept { return data()[i]; }
  int& front() noexcept { return data()[0]; }
  int front() const noexcept { return data()[0]; }
  int& back() noexcept { return data()[size_ - 1]; }
  int back() const noexcept { return data()[size_ - 1]; }
  void push_back(int v) {
    if (size_ == capacity_) grow();
    data()[size_++] = v;
  }
  void pop_back() noexcept { --size_; }
  void clear() noexcept { size_ = 0; }
  bool operator==(const SpanList& o) const noexcept {
    return size_ == o.size_ && std::equal(begin(), end(), o.begin());
  }

 private:
  static constexpr size_t kInline = 4;
  int* data() noexcept { return heap_ ? heap_.get() : inline_; }
  const int* data() const noexcept { return heap_ ? heap_.get() : inline_; }
  void grow() {
    const size_t cap = capacity_ * 2;
    std::unique_ptr<int[]> bigger(new int[cap]);
    std::copy(begin(), end(), bigger.get());
    heap_ = std::move(bigger);
    capacity_ = cap;
  }
  void assign(const SpanList& o) {
    for (int v : o) push_back(v);
  }
  void take(SpanList& o) noexcept {
    size_ = o.size_;
    if (o.heap_) {
      heap_ = std::move(o.heap_);
      capacity_ = o.capacity_;
    } else {
      std::copy(o.inline_, o.inline_ + o.size_, inline_);
      capacity_ = kInline;
    }
    o.size_ = 0;
    o.capacity_ = kInline;
  }

  std::unique_ptr<int[]> heap_;
  size_t size_ = 0;
  size_t capacity_ = kInline;
  int inline_[kInline] = {};
};

class Region {
 public:
  struct Band {
    int top = 0;
    int bottom = 0;
    SpanList xs;  // x0, x1, x0, x1, ... ascending, spans neither touching nor empty
    bool operator==(const Band&) const = default;
  };
  enum class Op { And, Or, Xor, Diff };

  Region() = default;
  explicit Region(const Rect& r);

  bool empty() const noexcept { return bands_.empty(); }
  Rect bounds() const noexcept;
  // Whether the region is one rectangle.
  bool isRect() const noexcept { return bands_.size() == 1 && bands_[0].xs.size() == 2; }
  bool contains(int x, int y) const noexcept;
  const std::vector<Band>& bands() const noexcept { return bands_; }
  std::vector<Rect> rects() const;
  bool operator==(const Region&) const = default;

  void offset(int dx, int dy) noexcept;
  static Region combine(const Region& a, const Region& b, Op op);
  Region intersect(const Rect& r) const;

  // Builds a region from row spans in any order (overlaps are merged).
  class Builder {
   public:
    void add(int y, int x0, int x1);
    void addRect(const Rect& r);
    Region finish();

   private:
    struct Span {
      int y, x0, x1;
    };
    std::vector<Span> spans_;
  };

 private:
  friend class Builder;
  // Appends a band, merging it into the previous one when they touch and carry the same spans.
  void append(int top, int bottom, SpanList&& xs);
  std::vector<Band> bands_;
};

}  // namespace zrv::draw
