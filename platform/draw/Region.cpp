/*
 * Implements set algebra on pixel regions held as bands of rows, top to bottom, each with a sorted
 * list of span edges. Combining, clipping and building from loose spans work out the edges for a
 * range of rows and pass them to append, which drops empty ranges and joins equal neighbours. That
 * keeps one form for each pixel set, which the memberwise equality of regions relies on. Producers
 * must therefore append from the top down.
 */
#include "platform/draw/Region.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace zrv::draw {

Rect Rect::intersect(const Rect& o) const noexcept {
  Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  // Rectangles that don't overlap give crossed sides, such as left 6 and right 4 for [0, 4) and
  // [6, 9); returning the default makes such results compare equal.
  if (r.empty()) return {};
  return r;
}

Region::Region(const Rect& r) {
  if (!r.empty()) bands_.push_back({r.top, r.bottom, {r.left, r.right}});
}

Rect Region::bounds() const noexcept {
  if (bands_.empty()) return {};
  // Band order gives top and bottom directly, but any band may reach furthest left or right, so
  // the sides need the scan.
  Rect r{INT_MAX, bands_.front().top, INT_MIN, bands_.back().bottom};
  for (const Band& b : bands_) {
    r.left = std::min(r.left, b.xs.front());
    r.right = std::max(r.right, b.xs.back());
  }
  return r;
}

bool Region::contains(int x, int y) const noexcept {
  for (const Band& b : bands_) {
    // Bands ascend, so a row above this band's top lies in a gap or above the region, and no later
    // band can hold it.
    if (y < b.top) return false;
    if (y >= b.bottom) continue;
    for (size_t i = 0; i + 1 < b.xs.size(); i += 2)
      if (x >= b.xs[i] && x < b.xs[i + 1]) return true;
    return false;
  }
  return false;
}

std::vector<Rect> Region::rects() const {
  std::vector<Rect> out;
  for (const Band& b : bands_)
    for (size_t i = 0; i + 1 < b.xs.size(); i += 2) out.push_back({b.xs[i], b.top, b.xs[i + 1], b.bottom});
  return out;
}

void Region::offset(int dx, int dy) noexcept {
  for (Band& b : bands_) {
    b.top += dy;
    b.bottom += dy;
    for (int& x : b.xs) x += dx;
  }
}

// Rows 3 to 4 and then 4 to 5, both with edges {2, 8}, end up as the one band 3 to 5.
void Region::append(int top, int bottom, SpanList&& xs) {
  if (top >= bottom || xs.empty()) return;
  if (!bands_.empty() && bands_.back().bottom == top && bands_.back().xs == xs) {
    bands_.back().bottom = bottom;
    return;
  }
  bands_.push_back({top, bottom, std::move(xs)});
}

namespace {

bool regionOpKeeps(Region::Op op, bool inA, bool inB) {
  switch (op) {
    case Region::Op::And: return inA && inB;
    case Region::Op::Or: return inA || inB;
    case Region::Op::Xor: return inA != inB;
    case Region::Op::Diff: return inA && !inB;
  }
  return false;
}

// Combines two span lists of one row range by walking their boundaries in order.
SpanList combineSpans(const SpanList* a, const SpanList* b, Region::Op op) {
  static const SpanList none;
  const SpanList& xa = a ? *a : none;
  const SpanList& xb = b ? *b : none;
  SpanList out;
  size_t i = 0, j = 0;
  bool inA = false, inB = false, inOut = false;
  // Each edge toggles its side's inside flag, and an output edge is written only where the result
  // of op changes. With {0, 5} and {3, 8}, And gives {3, 5} and Xor gives {0, 3, 5, 8}.
  while (i < xa.size() || j < xb.size()) {
    int x;
    if (j >= xb.size() || (i < xa.size() && xa[i] <= xb[j]))
      x = xa[i];
    else
      x = xb[j];
    // All edges at x are consumed from both lists before op is tested, so Or of {0, 5} and {5, 9}
    // sees no change at 5 and gives {0, 9}.
    while (i < xa.size() && xa[i] == x) {
      inA = !inA;
      ++i;
    }
    while (j < xb.size() && xb[j] == x) {
      inB = !inB;
      ++j;
    }
    const bool keep = regionOpKeeps(op, inA, inB);
    if (keep != inOut) {
      if (!out.empty() && out.back() == x)
        out.pop_back();  // a span ends where the next begins: join them
      else
        out.push_back(x);
      inOut = keep;
    }
  }
  return out;
}

}  // namespace

Region Region::combine(const Region& a, const Region& b, Op op) {
  // The band edges of both, in order: two sorted lists merged.
  auto edges = [](const Region& r) {
    std::vector<int> ys;
    ys.reserve(r.bands_.size() * 2);
    for (const Band& band : r.bands_) {
      if (ys.empty() || ys.back() != band.top) ys.push_back(band.top);
      ys.push_back(band.bottom);
    }
    return ys;
  };
  const std::vector<int> ea = edges(a), eb = edges(b);
  std::vector<int> ys;
  ys.reserve(ea.size() + eb.size());
  std::merge(ea.begin(), ea.end(), eb.begin(), eb.end(), std::back_inserter(ys));
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region out;
  size_t ia = 0, ib = 0;
  // ys holds every band edge of both inputs, so within y0 to y1 neither input changes and one span
  // merge serves all those rows. The indices only move forward, which makes this a single pass
  // over the bands.
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    const int y0 = ys[k], y1 = ys[k + 1];
    while (ia < a.bands_.size() && a.bands_[ia].bottom <= y0) ++ia;
    while (ib < b.bands_.size() && b.bands_[ib].bottom <= y0) ++ib;
    // A current band that starts below y0 means this input has a gap here, passed on as null.
    const SpanList* sa = ia < a.bands_.size() && a.bands_[ia].top <= y0 ? &a.bands_[ia].xs : nullptr;
    const SpanList* sb = ib < b.bands_.size() && b.bands_[ib].top <= y0 ? &b.bands_[ib].xs : nullptr;
    if (!sa && !sb) continue;
    out.append(y0, y1, combineSpans(sa, sb, op));
  }
  return out;
}

Region Region::intersect(const Rect& r) const {
  if (r.empty()) return {};
  if (isRect()) return Region(bounds().intersect(r));
  Region out;
  for (const Band& b : bands_) {
    const int top = std::max(b.top, r.top), bottom = std::min(b.bottom, r.bottom);
    if (top >= bottom) continue;
    SpanList xs;
    for (size_t i = 0; i + 1 < b.xs.size(); i += 2) {
      const int x0 = std::max(b.xs[i], r.left), x1 = std::min(b.xs[i + 1], r.right);
      if (x0 < x1) {
        xs.push_back(x0);
        xs.push_back(x1);
      }
    }
    // Clipping can empty a band or make neighbours equal: {0, 4, 6, 9} and {0, 4} cut at right 5
    // both become {0, 4}. Append handles both cases.
    out.append(top, bottom, std::move(xs));
  }
  return out;
}

void Region::Builder::add(int y, int x0, int x1) {
  if (x0 < x1) spans_.push_back({y, x0, x1});
}

void Region::Builder::addRect(const Rect& r) {
  if (r.empty()) return;
  for (int y = r.top; y < r.bottom; ++y) spans_.push_back({y, r.left, r.right});
}

Region Region::Builder::finish() {
  // Sorting by row and then left edge lets a single pass group the rows and merge overlaps.
  std::sort(spans_.begin(), spans_.end(),
            [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
  Region out;
  // At most one band per span, and per row between the first and the last.
  if (!spans_.empty())
    out.bands_.reserve(std::min(spans_.size(), static_cast<size_t>(int64_t{spans_.back().y} - spans_.front().y) + 1));
  size_t i = 0;
  while (i < spans_.size()) {
    const int y = spans_[i].y;
    SpanList xs;
    for (; i < spans_.size() && spans_[i].y == y; ++i) {
      // The <= also joins touching spans, so [2, 5) and [5, 9) become {2, 9}; the max keeps the
      // wider end when a span lies inside the previous one.
      if (!xs.empty() && spans_[i].x0 <= xs.back()) {
        xs.back() = std::max(xs.back(), spans_[i].x1);
      } else {
        xs.push_back(spans_[i].x0);
        xs.push_back(spans_[i].x1);
      }
    }
    out.append(y, y + 1, std::move(xs));
  }
  // Leaves the builder empty, ready to collect another region.
  spans_.clear();
  return out;
}

}  // namespace zrv::draw
