// A list of cell positions of one table: a row, a column or a rectangle that the table handed
// out, or positions an application added. It keeps its table and its positions; it does not
// follow later size changes of the table, and neither duplicates nor the table's size are checked
// when a position is added (a position outside the table fails when its cell is used).
#pragma once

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
  int32_t count() const { return static_cast<int32_t>(vPositions.size()); }
  // The table's cell at the pI-th position (1 to count), else Nothing. Raises 91 without a table.
  Ref<cls_TableCell> CELL(int32_t pI);
  // For a valid pI: the cell there copies pCell (let) or pCell takes the position (set).
  void letCELL(int32_t pI, const Ref<cls_TableCell>& pCell);
  void setCELL(int32_t pI, const Ref<cls_TableCell>& pCell);
  void add(int32_t pCol, int32_t pRow) { vPositions.emplace_back(pCol, pRow); }

  // Column and row of the pI-th position (1-based, pI must be valid).
  const std::pair<int32_t, int32_t>& position(int32_t pI) const { return vPositions[static_cast<size_t>(pI - 1)]; }

 private:
  bool valid(int32_t pI) const { return pI >= 1 && pI <= count(); }
  Ref<cls_Table> tableOrRaise() const;

  Ref<cls_Table> table_;
  std::vector<std::pair<int32_t, int32_t>> vPositions;
};

}  // namespace zrv::stavik
