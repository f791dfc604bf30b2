#include "classlib/collections/cls_Table.h"

#include <algorithm>
#include <utility>

#include "classlib/Library.h"
#include "classlib/collections/cls_TableRange.h"
#include "classlib/data/int_Data.h"
#include "classlib/data/int_Database.h"
#include "classlib/data/mdl_package.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_Table, kLibrary, ClassKind::Creatable, "") {
  c.propSet("DATA", &cls_Table::DATA, ownedBy<cls_Table>(&cls_Table::setDATA));
  c.propSet("DATABASE", &cls_Table::DATABASE, ownedBy<cls_Table>(&cls_Table::setDATABASE));
  c.method("RESIZE", &cls_Table::RESIZE, {"pCols", "pRows"});
  c.prop("CURROW", &cls_Table::CURROW, &cls_Table::letCURROW);
  c.prop("CURCOL", &cls_Table::CURCOL, &cls_Table::letCURCOL);
  c.prop("CELL", &cls_Table::CELL, &cls_Table::letCELL, {opt("pCol", int32_t{-1}), opt("pRow", int32_t{-1})});
  c.propSet("CELL", &cls_Table::CELL, &cls_Table::setCELL, {opt("pCol", int32_t{-1}), opt("pRow", int32_t{-1})});
  c.prop("ROWS", &cls_Table::ROWS, &cls_Table::letROWS);
  c.prop("COLS", &cls_Table::COLS, &cls_Table::letCOLS);
  c.method("ROW", &cls_Table::ROW, {"pRow"});
  c.method("Col", &cls_Table::Col, {"pCol"});
  c.method("RANGE", &cls_Table::RANGE, {"pCol1", "pRow1", "pCol2", "pRow2"});
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

namespace {
constexpr const char* kTableVersion = "1.0";

// Into 1 .. count; 0 when there is nothing to point at.
int32_t clamp(int32_t value, int32_t count) {
  if (value <= 0) value = 1;
  if (value > count) value = count;
  return value;
}
}  // namespace

cls_Table::cls_Table() = default;

// ---- size and current cell -------------------------------------------------------------------

void cls_Table::RESIZE(int32_t pCols, int32_t pRows) {
  if (pCols < 0 || pRows < 0) raise(err::Subscript);
  std::vector<Ref<cls_TableCell>> released;  // dropped after the table is consistent again
  for (auto it = vCells.begin(); it != vCells.end();) {
    const auto col = static_cast<int32_t>(it->first >> 32);
    const auto row = static_cast<int32_t>(it->first & 0xFFFFFFFFu);
    if (col > pCols || row > pRows) {
      released.push_back(std::move(it->second));
      it = vCells.erase(it);
    } else {
      ++it;
    }
  }
  vCols = pCols;
  vRows = pRows;
}

int32_t cls_Table::CURROW() { return vCurRow = clamp(vCurRow, vRows); }
void cls_Table::letCURROW(int32_t pValue) { vCurRow = clamp(pValue, vRows); }
int32_t cls_Table::CURCOL() { return vCurCol = clamp(vCurCol, vCols); }
void cls_Table::letCURCOL(int32_t pValue) { vCurCol = clamp(pValue, vCols); }

// ---- cells -----------------------------------------------------------------------------------

void cls_Table::checkPosition(int32_t pCol, int32_t pRow) const {
  if (pCol < 1 || pCol > vCols || pRow < 1 || pRow > vRows) raise(err::Subscript);
}

Ref<cls_TableCell>& cls_Table::slot(int32_t pCol, int32_t pRow) {
  Ref<cls_TableCell>& cell = vCells[key(pCol, pRow)];
  if (!cell) cell = make<cls_TableCell>();
  return cell;
}

Ref<cls_TableCell> cls_Table::existing(int32_t pCol, int32_t pRow) const {
  auto it = vCells.find(key(pCol, pRow));
  return it == vCells.end() ? nullptr : it->second;
}

Ref<cls_TableCell> cls_Table::CELL(int32_t pCol, int32_t pRow) {
  if (pCol == -1) pCol = CURCOL();
  if (pRow == -1) pRow = CURROW();
  checkPosition(pCol, pRow);
  Ref<cls_TableCell> cell = slot(pCol, pRow);
  cell->setTABLE(selfAs<cls_Table>());
  return cell;
}

void cls_Table::letCELL(int32_t pCol, int32_t pRow, const Ref<cls_TableCell>& pCell) {
  if (pCol == -1) pCol = CURCOL();
  if (pRow == -1) pRow = CURROW();
  checkPosition(pCol, pRow);
  if (!pCell) raise(err::ObjectNotSet);
  Ref<cls_TableCell> cell = slot(pCol, pRow);
  cell->DATA()->COPY(pCell);
}

void cls_Table::setCELL(int32_t pCol, int32_t pRow, const Ref<cls_TableCell>& pCell) {
  if (pCol == -1) pCol = CURCOL();
  if (pRow == -1) pRow = CURROW();
  checkPosition(pCol, pRow);
  Ref<cls_TableCell> old;  // released after the grid holds the new cell
  auto it = vCells.find(key(pCol, pRow));
  if (it != vCells.end()) old = std::move(it->second);
  if (pCell)
    vCells[key(pCol, pRow)] = pCell;
  else if (it != vCells.end())
    vCells.erase(it);
}

// ---- ranges ----------------------------------------------------------------------------------

Ref<cls_TableRange> cls_Table::ROW(int32_t pRow) {
  auto r = make<cls_TableRange>();
  r->setTABLE(selfAs<cls_Table>());
  for (int32_t c = 1; c <= vCols; ++c) r->add(c, pRow);
  return r;
}

Ref<cls_TableRange> cls_Table::Col(int32_t pCol) {
  auto r = make<cls_TableRange>();
  r->setTABLE(selfAs<cls_Table>());
  for (int32_t row = 1; row <= vRows; ++row) r->add(pCol, row);
  return r;
}

Ref<cls_TableRange> cls_Table::RANGE(int32_t pCol1, int32_t pRow1, int32_t pCol2, int32_t pRow2) {
  if (pCol2 < pCol1) std::swap(pCol1, pCol2);
  if (pRow2 < pRow1) std::swap(pRow1, pRow2);
  auto r = make<cls_TableRange>();
  r->setTABLE(selfAs<cls_Table>());
  for (int64_t c = pCol1; c <= pCol2; ++c)
    for (int64_t row = pRow1; row <= pRow2; ++row) r->add(static_cast<int32_t>(c), static_cast<int32_t>(row));
  return r;
}

// ---- persistence -----------------------------------------------------------------------------

void cls_Table::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant head[] = {Variant(kTableVersion), Variant(vCols), Variant(vRows)};
  for (Variant& v : head) pFile->STORE(std::span<Variant>(&v, 1));
  // Positions never reached store as the new empty cell they would be.
  Ref<cls_TableCell> blank;
  for (int32_t c = 1; c <= vCols; ++c)
    for (int32_t r = 1; r <= vRows; ++r) {
      Ref<cls_TableCell> cell = existing(c, r);
      if (!cell) {
        if (!blank) blank = make<cls_TableCell>();
        cell = blank;
      }
      cell->DATA()->STORE(pFile);
    }
}

void cls_Table::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (upper(pFile->READFNC().toString()) != kTableVersion) return;  // another version: keep everything
  const int32_t cols = pFile->READFNC().toLong();
  const int32_t rows = pFile->READFNC().toLong();
  RESIZE(cols, rows);
  for (int32_t c = 1; c <= cols; ++c)
    for (int32_t r = 1; r <= rows; ++r) slot(c, r)->DATA()->READ(pFile);
}

void cls_Table::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto other = std::dynamic_pointer_cast<cls_Table>(objectOf(pOther));
  if (!other) raise(err::TypeMismatch);
  if (other.get() == this) {
    pcDone = true;
    return;
  }
  DATA()->letID(other->DATA()->ID());
  RESIZE(other->vCols, other->vRows);
  // Every position where either table has a cell; a position the other never reached copies a
  // new empty cell, which is what reaching it would have given.
  std::vector<std::pair<int32_t, int32_t>> positions;
  for (const auto& [k, cell] : vCells) positions.emplace_back(static_cast<int32_t>(k >> 32), static_cast<int32_t>(k));
  for (const auto& [k, cell] : other->vCells)
    if (!vCells.count(k)) positions.emplace_back(static_cast<int32_t>(k >> 32), static_cast<int32_t>(k));
  Ref<cls_TableCell> blank;
  for (const auto& [c, r] : positions) {
    Ref<cls_TableCell> source = other->existing(c, r);
    if (!source) {
      if (!blank) blank = make<cls_TableCell>();
      source = blank;
    }
    slot(c, r)->DATA()->COPY(source);
  }
  pcDone = true;
}

// Package: PACK(grid, ROWS, COLS). The grid is a one-dimensional Variant array with the bounds 1
// to COLS * ROWS holding the cells column by column (position (c, r) at (c - 1) * ROWS + r); a
// position never reached holds Nothing.
void cls_Table::dataPack(std::string& pcPackage) {
  const int64_t n = int64_t{vCols} * vRows;
  if (n > 0x7FFFFFFF - 1) raise(err::OutOfMemory);
  Array grid(VarType::Variant, 1, static_cast<int32_t>(n));
  for (const auto& [k, cell] : vCells) {
    const auto c = static_cast<int32_t>(k >> 32);
    const auto r = static_cast<int32_t>(k);
    grid.set(static_cast<int32_t>(int64_t{c - 1} * vRows + r), Variant(ObjectRef(cell)));
  }
  for (size_t i = 0; i < grid.size(); ++i)
    if (grid.at(i).isEmpty()) grid.setAt(i, Variant::nothing());
  const Variant values[] = {Variant(std::move(grid)), Variant(vRows), Variant(vCols)};
  pcPackage = mdl_package::pack(values);
}

void cls_Table::dataUnpack(std::string& prPackage) {
  Variant grid;
  int32_t rows = 0;
  int32_t cols = 0;
  Variant refs[] = {Variant::ref(grid), Variant::ref(rows), Variant::ref(cols)};
  mdl_package::unpack(prPackage, refs);
  if (rows < 0 || cols < 0) raise(err::Subscript);
  std::unordered_map<uint64_t, Ref<cls_TableCell>> cells;
  if (grid.isArray() && grid.array().dimensions() == 1 && rows > 0) {
    const Array& a = grid.array();
    const int64_t n = int64_t{cols} * rows;
    for (int32_t i = std::max(a.lbound(), 1); i <= a.ubound() && i <= n; ++i) {
      Variant v = a.get(i);
      if (!v.isObject()) continue;
      auto cell = std::dynamic_pointer_cast<cls_TableCell>(v.toObject());
      if (!cell) continue;
      const int32_t c = static_cast<int32_t>((i - 1) / rows) + 1;
      const int32_t r = static_cast<int32_t>((i - 1) % rows) + 1;
      cells[key(c, r)] = std::move(cell);
    }
  }
  vCells.swap(cells);
  vCols = cols;
  vRows = rows;
}

}  // namespace zrv::stavik
