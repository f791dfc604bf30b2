#include "classlib/collections/cls_TableRange.h"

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

Ref<cls_TableCell> cls_TableRange::CELL(int32_t pI) {
  if (!valid(pI)) return nullptr;
  const auto& [c, r] = position(pI);
  return tableOrRaise()->CELL(c, r);
}

void cls_TableRange::letCELL(int32_t pI, const Ref<cls_TableCell>& pCell) {
  if (!valid(pI)) return;
  const auto& [c, r] = position(pI);
  tableOrRaise()->letCELL(c, r, pCell);
}

void cls_TableRange::setCELL(int32_t pI, const Ref<cls_TableCell>& pCell) {
  if (!valid(pI)) return;
  const auto& [c, r] = position(pI);
  tableOrRaise()->setCELL(c, r, pCell);
}

}  // namespace zrv::stavik
