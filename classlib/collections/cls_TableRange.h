// A list of cell positions of one table: a row, a column or a rectangle that the table handed
// out, or positions an application added. It keeps its table and its positions; it does not
// follow later size changes of the table, and neither duplicates nor the table's size are checked
// when a position is added (a position outside the table fails when its cell is used).
//
// Rows, columns and rectangles are kept as their corners, not position by position, so a range
// over a huge, mostly empty table costs nothing; positions added one by one are listed. A range
// holds at most the 2^31 - 1 positions a Long counts: more raise 7 (Out of memory).
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Table;
class cls_TableCell;

class cls_TableRange : public Object {
  ZRV_OBJECT(cls_TableRange)
 public:
  Ref<cls_Table> TABLE() const { return table_; }
  void setTABLE(const Ref<cls_Table>& pValue) { table_ = pValue; }
  int32_t count() const { return static_cast<int32_t>(count_); }
  // The table's cell at the pI-th position (1 to count), else Nothing. Raises 91 without a table.
  Ref<cls_TableCell> CELL(int32_t pI);
  // For a valid pI: the cell there copies pCell (let) or pCell takes the position (set).
  void letCELL(int32_t pI, const Ref<cls_TableCell>& pCell);
  void setCELL(int32_t pI, const Ref<cls_TableCell>& pCell);
  void add(int32_t pCol, int32_t pRow);

  // Appends every position of the rectangle from (pCol1, pRow1) to (pCol2, pRow2), column by
  // column (corners in order; an empty rectangle adds nothing).
  void addRectangle(int32_t pCol1, int32_t pRow1, int32_t pCol2, int32_t pRow2);
  // Column and row of the pI-th position (1-based, pI must be valid).
  std::pair<int32_t, int32_t> position(int32_t pI) const;

 private:
  // Positions first .. first + size - 1 of the range: a rectangle listed column by column when
  // height > 0, else the added positions from `from` on.
  struct Run {
    int64_t first = 0;
    int64_t size = 0;
    int32_t col = 0;
    int32_t row = 0;
    int64_t height = 0;
    size_t from = 0;
  };

  bool valid(int32_t pI) const { return pI >= 1 && pI <= count(); }
  Ref<cls_Table> tableOrRaise() const;

  Ref<cls_Table> table_;
  std::vector<Run> runs_;
  std::vector<std::pair<int32_t, int32_t>> added_;
  int64_t count_ = 0;
};

}  // namespace zrv::stavik
