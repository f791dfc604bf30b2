#include "classlib/collections/cls_Table.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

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

void cls_Table::RESIZE(int32_t pCols, int32_t pRows) try {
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
} catch (const std::bad_alloc&) {
  raise(err::OutOfMemory);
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
  r->addRectangle(1, pRow, vCols, pRow);
  return r;
}

Ref<cls_TableRange> cls_Table::Col(int32_t pCol) {
  auto r = make<cls_TableRange>();
  r->setTABLE(selfAs<cls_Table>());
  r->addRectangle(pCol, 1, pCol, vRows);
  return r;
}

Ref<cls_TableRange> cls_Table::RANGE(int32_t pCol1, int32_t pRow1, int32_t pCol2, int32_t pRow2) {
  if (pCol2 < pCol1) std::swap(pCol1, pCol2);
  if (pRow2 < pRow1) std::swap(pRow1, pRow2);
  auto r = make<cls_TableRange>();
  r->setTABLE(selfAs<cls_Table>());
  r->addRectangle(pCol1, pRow1, pCol2, pRow2);
  return r;
}

// ---- persistence -----------------------------------------------------------------------------

void cls_Table::dataStore(const Ref<tmp_FileIO>& pFile) try {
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
} catch (const std::bad_alloc&) {
  raise(err::OutOfMemory);
}

void cls_Table::dataRead(const Ref<tmp_FileIO>& pFile) try {
  if (upper(pFile->READFNC().toString()) != kTableVersion) return;  // another version: keep everything
  const int32_t cols = pFile->READFNC().toLong();
  const int32_t rows = pFile->READFNC().toLong();
  RESIZE(cols, rows);
  for (int32_t c = 1; c <= cols; ++c)
    for (int32_t r = 1; r <= rows; ++r) slot(c, r)->DATA()->READ(pFile);
} catch (const std::bad_alloc&) {
  raise(err::OutOfMemory);
}

void cls_Table::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) try {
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
} catch (const std::bad_alloc&) {
  raise(err::OutOfMemory);
}

// ---- package ---------------------------------------------------------------------------------
//
// PACK(grid, ROWS, COLS). The grid is a one-dimensional Variant array holding the cells column by
// column (position (c, r) at (c - 1) * ROWS + r), a position never reached as Nothing. Normally it
// has the bounds 1 to COLS * ROWS. Where that text would be longer than kMaxPackage (a huge table,
// mostly empty), the grid runs only from the first to the last reached position, which reads back
// to the same table; when even that is too long, packing raises 7. Unpacking walks such a text
// piece by piece and keeps only the cells, so nothing is held for the positions in between;
// packages of other shapes (never written here) are read whole, as any package.

namespace {

using mdl_package::kSeparator;

// The longest package text a table writes: 256 MiB, what the library's lists may reserve too. A
// caller that packs a table wants a text it can store and read back; beyond this the platform the
// framework was written for could not have held it, and building it would only exhaust memory.
constexpr size_t kMaxPackage = size_t{256} << 20;

constexpr std::string_view kNothingItem = "9\x08Nothing\x08\x08";
constexpr int64_t kVariantArray = kArrayFlag + static_cast<int64_t>(VarType::Variant);

void appendInt(std::string& out, int64_t v) {
  out += std::to_string(v);
  out.push_back(kSeparator);
}

void appendNothing(std::string& out, int64_t count) {
  static const std::string block = [] {
    std::string b;
    for (int i = 0; i < 256; ++i) b += kNothingItem;
    return b;
  }();
  for (; count >= 256; count -= 256) out += block;
  for (; count > 0; --count) out += kNothingItem;
}

[[noreturn]] void damaged(const char* what) {
  raise(err::Framework, "UNPACK", std::string("The package is damaged: ") + what);
}

using mdl_package::strictInt;

// The pieces of a package text one at a time, cut as mdl_package::splitPieces cuts them (blanks at
// both ends dropped; pieces beyond the end read as ""), without keeping them.
class PieceCursor {
 public:
  explicit PieceCursor(std::string_view text)
      : text_(text), count_(static_cast<int64_t>(std::count(text.begin(), text.end(), kSeparator)) + 1) {}
  // The 1-based number of the next piece, and the number of pieces.
  int64_t index() const { return index_; }
  int64_t count() const { return count_; }
  std::string_view next() {
    if (index_++ > count_) return {};
    std::string_view piece = text_.substr(pos_);
    const size_t at = piece.find(kSeparator);
    if (at != std::string_view::npos) piece = piece.substr(0, at);
    pos_ += piece.size() + 1;
    const size_t b = piece.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return piece.substr(b, piece.find_last_not_of(' ') - b + 1);
  }

 private:
  std::string_view text_;
  int64_t count_;
  int64_t index_ = 1;
  size_t pos_ = 0;
};

// Reads the next item into target as the package reader reads it, when it is no array; false
// (target untouched) for an array, whose elements only the general reader follows.
bool readPlainItem(PieceCursor& cur, Variant& target) {
  PieceCursor from = cur;
  std::string_view pieces[3];
  pieces[0] = cur.next();
  const std::optional<int64_t> type = strictInt(pieces[0]);
  if (!pieces[0].empty() && type && *type >= kArrayFlag && *type < 2 * kArrayFlag) {
    cur = from;
    return false;
  }
  size_t n = 1;
  pieces[n++] = cur.next();
  if (!pieces[0].empty() && type == 9) pieces[n++] = cur.next();
  int32_t index = 1;
  mdl_package::hUnpackVariant(std::span<const std::string_view>(pieces, n), index, target);
  return true;
}

// The grid's cells (grid index and cell), ROWS and COLS, read piece by piece. False when the
// package holds something left to the general reader: a grid that is no Variant array, or arrays
// among its elements or in place of ROWS or COLS. Everything read up to there was read as the
// general reader reads it, so it fails where that one fails.
bool readGridByPieces(std::string_view text, std::vector<std::pair<int64_t, Ref<cls_TableCell>>>& rFound,
                      int32_t& rRows, int32_t& rCols) {
  PieceCursor cur(text);
  if (strictInt(cur.next()) != kVariantArray) return false;
  {
    mdl_package::NestingGuard guard("UNPACK");
    const std::optional<int64_t> lower = strictInt(cur.next()), upper = strictInt(cur.next());
    if (!lower || !upper || *lower < INT32_MIN || *lower > INT32_MAX || *upper < INT32_MIN || *upper > INT32_MAX)
      damaged("array bounds are no numbers");
    const int64_t n = *upper < *lower ? 0 : *upper - *lower + 1;
    if (n > (cur.count() - cur.index() + 1) / 2) damaged("array bounds beyond its end");
    for (int64_t k = 0; k < n; ++k) {
      PieceCursor element = cur;
      const std::string_view code = cur.next();
      if (strictInt(code) == 9 && cur.next() == "Nothing") {
        cur.next();  // a position never reached: nothing to keep
        continue;
      }
      cur = element;
      Variant v;
      if (!readPlainItem(cur, v)) return false;
      if (!v.isObject()) continue;
      if (auto cell = std::dynamic_pointer_cast<cls_TableCell>(v.toObject())) rFound.emplace_back(*lower + k, cell);
    }
  }
  // ROWS and COLS follow unless the text ends (UNPACK stops when at most the final piece is left).
  for (int32_t* target : {&rRows, &rCols}) {
    if (cur.index() >= cur.count()) break;
    Variant ref = Variant::ref(*target);
    if (!readPlainItem(cur, ref)) return false;
  }
  return true;
}

}  // namespace

void cls_Table::dataPack(std::string& pcPackage) try {
  // The reached cells in grid order, packed first: their texts decide which form fits.
  std::vector<std::pair<int64_t, Ref<cls_TableCell>>> cells;
  cells.reserve(vCells.size());
  for (const auto& [k, cell] : vCells)
    cells.emplace_back(int64_t{static_cast<int32_t>(k >> 32) - 1} * vRows + static_cast<int32_t>(k), cell);
  std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string items;
  std::vector<size_t> ends;
  ends.reserve(cells.size());
  {
    mdl_package::NestingGuard guard("PACK");  // the grid array holds them
    for (const auto& [index, cell] : cells) {
      mdl_package::hPackVariant(items, Variant(ObjectRef(cell)));
      if (items.size() > kMaxPackage) raise(err::OutOfMemory);
      ends.push_back(items.size());
    }
  }
  const int64_t n = int64_t{vCols} * vRows;
  int64_t lower = 1, upper = n;
  const auto sizeOf = [&](int64_t lo, int64_t hi) {  // the grid's Nothing items and cells
    return static_cast<uint64_t>(hi - lo + 1 - static_cast<int64_t>(cells.size())) * kNothingItem.size() + items.size();
  };
  if (n > 0 && sizeOf(1, n) > kMaxPackage) {
    lower = cells.empty() ? 1 : cells.front().first;
    upper = cells.empty() ? 0 : cells.back().first;
    if (sizeOf(lower, upper) > kMaxPackage) raise(err::OutOfMemory);
  }
  std::string out;
  out.reserve((upper < lower ? 0 : static_cast<size_t>(sizeOf(lower, upper))) + 64);
  appendInt(out, kVariantArray);
  appendInt(out, lower);
  appendInt(out, upper);
  int64_t next = lower;
  for (size_t i = 0; i < cells.size(); ++i) {
    appendNothing(out, cells[i].first - next);
    out.append(items, i == 0 ? 0 : ends[i - 1], ends[i] - (i == 0 ? 0 : ends[i - 1]));
    next = cells[i].first + 1;
  }
  appendNothing(out, upper - next + 1);
  out += "3";
  out.push_back(kSeparator);
  appendInt(out, vRows);
  out += "3";
  out.push_back(kSeparator);
  appendInt(out, vCols);
  pcPackage = std::move(out);
} catch (const std::bad_alloc&) {
  raise(err::OutOfMemory);
}

void cls_Table::dataUnpack(std::string& prPackage) try {
  int32_t rows = 0;
  int32_t cols = 0;
  std::vector<std::pair<int64_t, Ref<cls_TableCell>>> found;  // grid index and cell
  if (!readGridByPieces(prPackage, found, rows, cols)) {
    found.clear();
    rows = cols = 0;
    Variant grid;
    Variant refs[] = {Variant::ref(grid), Variant::ref(rows), Variant::ref(cols)};
    mdl_package::unpack(prPackage, refs);
    if (grid.isArray() && grid.array().dimensions() == 1) {
      const Array& a = grid.array();
      for (int32_t i = a.lbound(); i <= a.ubound(); ++i) {
        const Variant v = a.get(i);
        if (!v.isObject()) continue;
        if (auto cell = std::dynamic_pointer_cast<cls_TableCell>(v.toObject())) found.emplace_back(i, std::move(cell));
      }
    }
  }
  if (rows < 0 || cols < 0) raise(err::Subscript);
  std::unordered_map<uint64_t, Ref<cls_TableCell>> cells;
  const int64_t n = int64_t{cols} * rows;
  if (rows > 0)
    for (auto& [i, cell] : found)
      if (i >= 1 && i <= n)
        cells[key(static_cast<int32_t>((i - 1) / rows) + 1, static_cast<int32_t>((i - 1) % rows) + 1)] = std::move(cell);
  vCells.swap(cells);
  vCols = cols;
  vRows = rows;
} catch (const std::bad_alloc&) {
  raise(err::OutOfMemory);
}

}  // namespace zrv::stavik
