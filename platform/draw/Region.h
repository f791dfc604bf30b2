// Regions: sets of pixels as bands of equal rows, each band a sorted list of [x0, x1) spans.
//
// The one shape type of the core. Every filled figure (rectangle, ellipse, polygon, wide line) is
// first turned into a region and then painted once, so a pixel that two parts of a figure cover is
// mixed only once (an XOR figure drawn twice restores the image); clipping is a region too. The
// banded form is pixman's: rows with the same spans share one band, so a rectangle is one band
// with one span, and painting walks bands and spans with no per-pixel test.
#pragma once

#include <cstdint>
#include <vector>

namespace zrv::draw {

// A rectangle of pixels, right and bottom exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool empty() const noexcept { return right <= left || bottom <= top; }
  int width() const noexcept { return right - left; }
  int height() const noexcept { return bottom - top; }
  Rect intersect(const Rect& o) const noexcept;
  bool operator==(const Rect&) const = default;
};

class Region {
 public:
  struct Band {
    int top = 0;
    int bottom = 0;
    std::vector<int> xs;  // x0, x1, x0, x1, ... ascending, spans neither touching nor empty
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
  void append(int top, int bottom, std::vector<int>&& xs);
  std::vector<Band> bands_;
};

}  // namespace zrv::draw
