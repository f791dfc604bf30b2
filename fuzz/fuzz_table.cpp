// Table packages come from files, registry values and messages. Unpacking any text into a table
// either works or raises the framework's error, and gives what reading the whole package into
// Variants would give: the same error, or the same size and the same cells at the same
// positions. A table that unpacked packs to a text that unpacks to the same table again.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "classlib/collections/cls_Table.h"
#include "classlib/collections/cls_TableCell.h"
#include "classlib/data/int_Data.h"
#include "classlib/data/mdl_package.h"
#include "platform/Error.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

struct Outcome {
  int32_t error = 0;
  int32_t cols = 0;
  int32_t rows = 0;
  std::map<std::pair<int32_t, int32_t>, std::string> cells;  // position -> the cell's package

  bool operator==(const Outcome&) const = default;
};

Outcome failed(const Error& e) {
  Outcome o;
  o.error = e.number();
  return o;
}

// The reading the table's own reader must agree with: the whole package into a Variant grid,
// ROWS and COLS, then every element that is a cell at its position.
Outcome reference(const std::string& text) {
  Outcome o;
  try {
    Variant grid;
    int32_t rows = 0, cols = 0;
    Variant refs[] = {Variant::ref(grid), Variant::ref(rows), Variant::ref(cols)};
    mdl_package::unpack(text, refs);
    if (rows < 0 || cols < 0) raise(err::Subscript);
    o.rows = rows;
    o.cols = cols;
    if (grid.isArray() && grid.array().dimensions() == 1 && rows > 0) {
      const Array& a = grid.array();
      const int64_t n = int64_t{cols} * rows;
      for (int32_t i = a.lbound(); i <= a.ubound(); ++i) {
        if (i < 1 || i > n) continue;
        const Variant v = a.get(i);
        if (!v.isObject()) continue;
        auto cell = std::dynamic_pointer_cast<cls_TableCell>(v.toObject());
        if (!cell) continue;
        o.cells[{static_cast<int32_t>((i - 1) / rows) + 1, static_cast<int32_t>((i - 1) % rows) + 1}] =
            cell->DATA()->PACKAGE();
      }
    }
  } catch (const Error& e) {
    return failed(e);
  }
  return o;
}

Outcome outcomeOf(const Ref<cls_Table>& t) {
  Outcome o;
  o.cols = t->COLS();
  o.rows = t->ROWS();
  for (int32_t c = 1; c <= o.cols && c <= 64; ++c)
    for (int32_t r = 1; r <= o.rows && r <= 64; ++r)
      if (Ref<cls_TableCell> cell = t->existing(c, r)) o.cells[{c, r}] = cell->DATA()->PACKAGE();
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 14)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Outcome expected = reference(text);

  auto table = make<cls_Table>();
  Outcome got;
  try {
    std::string p = text;
    table->DATA()->letPACKAGE(p);
    got = outcomeOf(table);
  } catch (const Error& e) {
    got = failed(e);
  }
  // Cells beyond the first 64 columns and rows are not compared.
  Outcome bounded = expected;
  std::erase_if(bounded.cells, [](const auto& c) { return c.first.first > 64 || c.first.second > 64; });
  if (got != bounded) std::abort();
  if (got.error != 0) return 0;

  // The round trip is linear in the table's size, but a few bytes can declare millions of rows
  // and columns, whose package (up to 256 MiB) would take minutes to write and read here.
  constexpr int64_t kRoundTripPositions = int64_t{1} << 18;
  if (int64_t{got.rows} * got.cols > kRoundTripPositions) return 0;
  std::string again;
  try {
    again = table->DATA()->PACKAGE();
  } catch (const Error&) {
    return 0;  // a huge table whose cells lie far apart, or contents that have no package form
  }
  auto back = make<cls_Table>();
  back->DATA()->letPACKAGE(again);
  if (outcomeOf(back) != got) std::abort();
  return 0;
}
