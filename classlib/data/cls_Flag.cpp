/*
 * Stores, reads, copies and packs a flag made of a key and one Boolean. The key lives in the
 * companion behind DATA(), so NAME and the hooks that move the flag's content reach it through ID
 * and letID, while VALUE is a plain member. dataStore and dataRead must keep the same items in the
 * same order, and so must dataPack and dataUnpack.
 */
#include "classlib/data/cls_Flag.h"

#include "classlib/Library.h"
#include "classlib/data/mdl_package.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_Flag, kLibrary, ClassKind::Creatable, "") {
  c.field("VALUE", &cls_Flag::VALUE);
  c.get("DATA", &cls_Flag::DATA);
  c.prop("NAME", &cls_Flag::NAME, &cls_Flag::letNAME);
  c.implements("tmp_Data");
}

cls_Flag::cls_Flag() = default;

std::string cls_Flag::NAME() { return DATA()->ID().toString(); }
void cls_Flag::letNAME(const std::string& pValue) { DATA()->letID(Variant(pValue)); }

void cls_Flag::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant items[] = {Variant("1.0"), DATA()->ID(), Variant(VALUE)};
  pFile->STORE(items);
}

void cls_Flag::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (upper(pFile->READFNC().toString()) != "1.0") return;  // unknown version: keep everything
  DATA()->letID(pFile->READFNC());
  VALUE = pFile->READFNC().toBool();
}

void cls_Flag::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  // An object of another class gives a null cast, and the error comes before the key or VALUE
  // changes.
  auto other = std::dynamic_pointer_cast<cls_Flag>(objectOf(pOther));
  if (!other) raise(err::TypeMismatch);
  DATA()->letID(other->DATA()->ID());
  VALUE = other->VALUE;
  pcDone = true;
}

void cls_Flag::dataPack(std::string& pcPackage) {
  Variant items[] = {DATA()->ID(), Variant(VALUE)};
  pcPackage = mdl_package::pack(items);
}

void cls_Flag::dataUnpack(std::string& prPackage) {
  // Unpacking fills locals first, so a raise in unpack leaves the flag as it was.
  std::string id;
  bool value = false;
  Variant refs[] = {Variant::ref(id), Variant::ref(value)};
  mdl_package::unpack(prPackage, refs);
  VALUE = value;
  DATA()->letID(Variant(std::move(id)));
}

void cls_Flag::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_Flag>(); }

}  // namespace zrv::stavik
