/*
 * Reads and writes values behind handles, for the shared POINTER service and for the pointer
 * classes. Each access tries the handle as a registered variable first and falls back to the bytes
 * of a memory block. A null handle is answered before the table is asked.
 */
#include "classlib/collections/cls_PointerTool.h"

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_PointerTool, kLibrary, ClassKind::Creatable, "") {
  c.method("DEREFLONG", &cls_PointerTool::DEREFLONG, {"pPointer"});
  c.method("DEREFSTRING", &cls_PointerTool::DEREFSTRING, {"pPointer"});
}

ZRV_SERVICE("POINTER", cls_PointerTool);

namespace mdl_Global {
Ref<cls_PointerTool> hPointer() { return Services::get<cls_PointerTool>("POINTER"); }
}  // namespace mdl_Global

int32_t cls_PointerTool::DEREFLONG(int32_t pPointer) { return pointer::readLong(pPointer); }

std::string cls_PointerTool::DEREFSTRING(int32_t pPointer) {
  if (pPointer == 0) return {};
  HandleTable& table = HandleTable::instance();
  // A registered variable that holds no string gives an empty text; its value is not converted.
  if (auto v = table.readVariable(pPointer)) return v->isString() ? v->stringRef() : std::string();
  const std::u16string wide = table.readWide(pPointer);
  std::string text;
  text.reserve(wide.size());
  for (char16_t unit : wide) {
    // The result stays an int so that a negative "no such character" differs from codes above 127:
    // the euro sign gives 128, a Chinese character gives "?".
    const int c = codePointToAnsi(unit);  // a surrogate half has no 1252 character either
    text.push_back(c < 0 ? '?' : static_cast<char>(c));
  }
  return text;
}

namespace pointer {

Handle refer(Variant& pVar, VarType pType, std::shared_ptr<Variant>& rCell) {
  HandleTable& table = HandleTable::instance();
  rCell.reset();
  // A by-reference argument stands for the caller's variable: that variable is the one meant.
  Variant& target = pVar.isByRef() ? const_cast<Variant&>(pVar.deref()) : pVar;
  // A registered variable is used in place: its value is not converted here, and rCell stays empty
  // because the owner keeps it alive.
  if (Handle h = table.findVariable(&target)) return h;
  // An Empty variable starts as zero of the pointer's type, so a Double pointer gets 0.0.
  auto cell = std::make_shared<Variant>(pVar.isEmpty() ? Variant(int32_t{0}).convert(pType) : pVar.convert(pType));
  const Handle h = table.addVariable(cell.get(), cell);
  rCell = std::move(cell);
  return h;
}

int32_t readLong(Handle pHandle) {
  if (pHandle == 0) return 0;
  HandleTable& table = HandleTable::instance();
  if (auto v = table.readVariable(pHandle)) return v->toLong();
  int32_t value = 0;
  table.read(pHandle, &value, sizeof value);
  return value;
}

double readDouble(Handle pHandle) {
  if (pHandle == 0) return 0;
  HandleTable& table = HandleTable::instance();
  if (auto v = table.readVariable(pHandle)) return v->toDouble();
  double value = 0;
  table.read(pHandle, &value, sizeof value);
  return value;
}

void write(Handle pHandle, const Variant& pValue) {
  if (pHandle == 0) return;
  HandleTable& table = HandleTable::instance();
  if (table.writeVariable(pHandle, pValue)) return;
  // A memory block carries no type, so the value's own type sets the width: 8 bytes for a Double,
  // otherwise 4 as a Long.
  if (pValue.type() == VarType::Double) {
    const double d = pValue.toDouble();
    table.write(pHandle, &d, sizeof d);
  } else {
    const int32_t l = pValue.toLong();
    table.write(pHandle, &l, sizeof l);
  }
}

}  // namespace pointer
}  // namespace zrv::stavik
