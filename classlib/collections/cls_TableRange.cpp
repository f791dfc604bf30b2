/*
 * Keeps a list of table positions as runs, each either a rectangle described by its corner and
 * height or a stretch of individually added positions. Runs follow one another without gaps, so an
 * index is resolved by finding its run; the cell accessors then pass the position on to the table.
 */
#include "classlib/collections/cls_TableRange.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "classlib/Library.h"
#include "classlib/collections/cls_Table.h"

namespace zrv::stavik {

ZRV_CLASS(cls_TableRange, kLibrary, ClassKind::Creatable, "") {
  c.propSet("TABLE", &cls_TableRange::TABLE, &cls_TableRange::setTABLE);
  c.get("count", &cls_TableRange::count);
  c.prop("CELL", &cls_TableRange::CELL, &cls_TableRange::letCELL, {"pI"});
  c.propSet("CELL", &cls_TableRange::CELL, &cls_TableRange::setCELL, {"pI"});
  c.method("add", &cls_TableRange::add, {"pCol", "pRow"});
}

Ref<cls_Table> cls_TableRange::tableOrRaise() const {
  if (!table_) raise(err::ObjectNotSet);
  return table_;
}

void cls_TableRange::add(int32_t pCol, int32_t pRow) {
  if (count_ >= INT32_MAX) raise(err::OutOfMemory);
  try {
    added_.emplace_back(pCol, pRow);
    // A new run is needed only at the start or after a rectangle; otherwise the last run grows.
    if (runs_.empty() || runs_.back().height > 0) {
      Run run;
      run.first = count_;
      run.from = added_.size() - 1;
      runs_.push_back(run);
    }
  } catch (const std::bad_alloc&) {
    raise(err::OutOfMemory);
  }
  ++runs_.back().size;
  ++count_;
}

void cls_TableRange::addRectangle(int32_t pCol1, int32_t pRow1, int32_t pCol2, int32_t pRow2) {
  const int64_t cols = int64_t{pCol2} - pCol1 + 1;
  const int64_t rows = int64_t{pRow2} - pRow1 + 1;
  if (cols <= 0 || rows <= 0) return;
  // Dividing avoids the product, which could overflow 64 bits. Empty rectangles have already
  // returned, so rows is at least 1.
  if (cols > (INT32_MAX - count_) / rows) raise(err::OutOfMemory);  // no Long counts them
  Run run;
  run.first = count_;
  run.size = cols * rows;
  run.col = pCol1;
  run.row = pRow1;
  run.height = rows;
  try {
    runs_.push_back(run);
  } catch (const std::bad_alloc&) {
    raise(err::OutOfMemory);
  }
  count_ += run.size;
}

std::pair<int32_t, int32_t> cls_TableRange::position(int32_t pI) const {
  const int64_t k = pI - 1;
  // Finds the last run starting at or before k. For a rectangle from (2, 3) to (4, 4), pI 4 gives
  // offset 3 and height 2, hence column 2 + 1 and row 3 + 1.
  const auto run = std::upper_bound(runs_.begin(), runs_.end(), k, [](int64_t v, const Run& r) { return v < r.first; }) - 1;
  const int64_t offset = k - run->first;
  if (run->height == 0) return added_[run->from + static_cast<size_t>(offset)];
  return {static_cast<int32_t>(run->col + offset / run->height), static_cast<int32_t>(run->row + offset % run->height)};
}

Ref<cls_TableCell> cls_TableRange::CELL(int32_t pI) {
  // The index is checked first, so an invalid one answers Nothing even without a table.
  if (!valid(pI)) return nullptr;
  const auto [c, r] = position(pI);
  return tableOrRaise()->CELL(c, r);
}

void cls_TableRange::letCELL(int32_t pI, const Ref<cls_TableCell>& pCell) {
  if (!valid(pI)) return;
  const auto [c, r] = position(pI);
  tableOrRaise()->letCELL(c, r, pCell);
}

void cls_TableRange::setCELL(int32_t pI, const Ref<cls_TableCell>& pCell) {
  if (!valid(pI)) return;
  const auto [c, r] = position(pI);
  tableOrRaise()->setCELL(c, r, pCell);
}

}  // namespace zrv::stavik
