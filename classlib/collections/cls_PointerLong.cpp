/*
 * Gives scripts a pointer to a 32-bit value, with the handle work done by the shared functions in
 * namespace pointer.
 */
#include "classlib/collections/cls_PointerLong.h"

#include "classlib/Library.h"
#include "classlib/collections/cls_PointerTool.h"

namespace zrv::stavik {

ZRV_CLASS(cls_PointerLong, kLibrary, ClassKind::Creatable, "") {
  c.method("REFER", &cls_PointerLong::REFER, {"pVar"});
  c.prop("CONTENT", &cls_PointerLong::CONTENT, &cls_PointerLong::letCONTENT);
  c.prop("ADDRESS", &cls_PointerLong::ADDRESS, &cls_PointerLong::letADDRESS);
  c.method("COPY", &cls_PointerLong::COPY, {"pOther"});
  c.defaultMember("CONTENT");
}

void cls_PointerLong::REFER(Variant& pVar) { vAddress = pointer::refer(pVar, VarType::Long, cell_); }

int32_t cls_PointerLong::CONTENT() const { return pointer::readLong(vAddress); }

// The Long Variant makes pointer::write put 4 bytes into a memory block, where a Double would put
// 8.
void cls_PointerLong::letCONTENT(int32_t pValue) { pointer::write(vAddress, Variant(pValue)); }

void cls_PointerLong::letADDRESS(int32_t pValue) {
  if (pValue != vAddress) cell_.reset();
  vAddress = pValue;
}

void cls_PointerLong::COPY(const Ref<cls_PointerLong>& pOther) {
  if (!pOther) raise(err::ObjectNotSet);
  vAddress = pOther->vAddress;
  // Taking the cell along with the address keeps a privately copied value alive after pOther is
  // gone.
  cell_ = pOther->cell_;
}

}  // namespace zrv::stavik
