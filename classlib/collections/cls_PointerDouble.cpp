/*
 * Binds a pointer to a Double for scripts and leaves referring, reading and writing to the shared
 * functions in namespace pointer. Its state is an address and, for a privately copied value, the
 * cell behind it, which have to change together.
 */
#include "classlib/collections/cls_PointerDouble.h"

#include "classlib/Library.h"
#include "classlib/collections/cls_PointerTool.h"

namespace zrv::stavik {

ZRV_CLASS(cls_PointerDouble, kLibrary, ClassKind::Creatable, "") {
  c.method("REFER", &cls_PointerDouble::REFER, {"pVar"});
  c.prop("CONTENT", &cls_PointerDouble::CONTENT, &cls_PointerDouble::letCONTENT);
  c.prop("ADDRESS", &cls_PointerDouble::ADDRESS, &cls_PointerDouble::letADDRESS);
  c.method("COPY", &cls_PointerDouble::COPY, {"pOther"});
  c.defaultMember("CONTENT");
}

void cls_PointerDouble::REFER(Variant& pVar) { vAddress = pointer::refer(pVar, VarType::Double, cell_); }

double cls_PointerDouble::CONTENT() const { return pointer::readDouble(vAddress); }

void cls_PointerDouble::letCONTENT(double pValue) { pointer::write(vAddress, Variant(pValue)); }

void cls_PointerDouble::letADDRESS(int32_t pValue) {
  // Assigning the address already held keeps the cell, as dropping it could end the value that
  // address still reaches.
  if (pValue != vAddress) cell_.reset();
  vAddress = pValue;
}

void cls_PointerDouble::COPY(const Ref<cls_PointerDouble>& pOther) {
  if (!pOther) raise(err::ObjectNotSet);
  vAddress = pOther->vAddress;
  cell_ = pOther->cell_;
}

}  // namespace zrv::stavik
