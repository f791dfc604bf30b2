// A table: a grid of cells (cls_TableCell) addressed by column and row, with a current cell.
//
// Positions run from 1 to COLS and 1 to ROWS. A position gets a new empty cell on first access,
// so the grid is kept sparse (only cells that were reached exist) and a large empty table costs
// nothing. RESIZE keeps the cells inside both sizes and releases the others. The current cell is
// clamped into the table on every read, so a later RESIZE is taken into account. ROW, Col and
// RANGE hand out position lists (cls_TableRange) on this table, which keep the rectangle rather
// than its positions.
//
// A data class: stored column by column, packed as the cell grid with ROWS and COLS, copied cell
// by cell (docs/FORMATS.md, section "Tables"). Packing and unpacking hold nothing for positions
// never reached beyond their few characters of text; a package that would exceed 256 MiB raises 7
// (see dataPack). Its collection companion DATABASE answers no events, so through tmp_Database a
// table reports no items. Members that run out of memory raise 7.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "classlib/collections/cls_TableCell.h"
#include "classlib/data/DataOwner.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_TableRange;

class cls_Table : public Object, public DatabaseOwner {
  ZRV_OBJECT(cls_Table)
 public:
  cls_Table();

  // New size; cells outside it are released. A negative count raises 9.
  void RESIZE(int32_t pCols, int32_t pRows);
  int32_t CURROW();
  void letCURROW(int32_t pValue);
  int32_t CURCOL();
  void letCURCOL(int32_t pValue);
  // The cell at a position (-1: the current column or row), created on first access; its TABLE
  // becomes this table. A position outside the table raises 9.
  Ref<cls_TableCell> CELL(int32_t pCol = -1, int32_t pRow = -1);
  // The cell at the position copies pCell (DATA.COPY).
  void letCELL(int32_t pCol, int32_t pRow, const Ref<cls_TableCell>& pCell);
  // pCell itself takes the position (Nothing empties it); its TABLE is not changed.
  void setCELL(int32_t pCol, int32_t pRow, const Ref<cls_TableCell>& pCell);
  int32_t ROWS() const { return vRows; }
  void letROWS(int32_t pValue) { RESIZE(vCols, pValue); }
  int32_t COLS() const { return vCols; }
  void letCOLS(int32_t pValue) { RESIZE(pValue, vRows); }
  // Ranges on this table: one row in column order, one column in row order, a rectangle column by
  // column (corners in any order).
  Ref<cls_TableRange> ROW(int32_t pRow);
  Ref<cls_TableRange> Col(int32_t pCol);
  Ref<cls_TableRange> RANGE(int32_t pCol1, int32_t pRow1, int32_t pCol2, int32_t pRow2);

  // The cell at a position if it was ever reached, else null (no cell is created).
  Ref<cls_TableCell> existing(int32_t pCol, int32_t pRow) const;

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;

 private:
  static uint64_t key(int32_t pCol, int32_t pRow) {
    return (uint64_t{static_cast<uint32_t>(pCol)} << 32) | static_cast<uint32_t>(pRow);
  }
  Ref<cls_TableCell>& slot(int32_t pCol, int32_t pRow);  // created when empty
  void checkPosition(int32_t pCol, int32_t pRow) const;

  std::unordered_map<uint64_t, Ref<cls_TableCell>> vCells;
  int32_t vCols = 0;
  int32_t vRows = 0;
  int32_t vCurCol = 0;
  int32_t vCurRow = 0;
};

}  // namespace zrv::stavik
