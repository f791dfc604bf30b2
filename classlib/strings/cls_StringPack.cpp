/*
 * Offers the package functions of mdl_package to late-bound callers; each method passes its
 * arguments straight on and keeps no state.
 */
#include "classlib/strings/cls_StringPack.h"

#include "classlib/Library.h"
#include "classlib/data/mdl_package.h"

namespace zrv::stavik {

std::string cls_StringPack::PACK(ParamArray rData) {
  // Packing only reads, so a const view of the elements is enough; UNPACK passes rData itself,
  // whose elements refer to the variables to fill.
  return mdl_package::pack(std::span<const Variant>(rData.data(), rData.size()));
}

void cls_StringPack::UNPACK(std::string& prPackage, ParamArray rData) { mdl_package::unpack(prPackage, rData); }

std::string cls_StringPack::PACKANY(Variant& prAny) { return mdl_package::packAny(prAny); }

Variant cls_StringPack::UNPACKANY(std::string& prString) { return mdl_package::unpackAny(prString); }

ZRV_CLASS(cls_StringPack, kLibrary, ClassKind::NotCreatable, "") {
  c.method("PACK", &cls_StringPack::PACK, {"rData"});
  c.method("UNPACK", &cls_StringPack::UNPACK, {"prPackage", "rData"});
  c.method("PACKANY", &cls_StringPack::PACKANY, {"prAny"});
  c.method("UNPACKANY", &cls_StringPack::UNPACKANY, {"prString"});
}

}  // namespace zrv::stavik
