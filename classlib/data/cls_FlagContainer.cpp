/*
 * Moves a key and a whole flag collection through files, copies and packages as one record. The
 * key sits in the companion behind DATA(); the collection does its own storing, reading, copying
 * and packing, and this class only puts the key in front. Reading must therefore take the version
 * and key before it hands the file on to the collection.
 */
#include "classlib/data/cls_FlagContainer.h"

#include "classlib/Library.h"
#include "classlib/data/mdl_package.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_FlagContainer, kLibrary, ClassKind::Creatable, "") {
  c.propSet("FLAGS", &cls_FlagContainer::FLAGS, &cls_FlagContainer::setFLAGS);
  c.get("DATA", &cls_FlagContainer::DATA);
  c.prop("NAME", &cls_FlagContainer::NAME, &cls_FlagContainer::letNAME);
  c.implements("tmp_Data");
}

cls_FlagContainer::cls_FlagContainer() : flags_(make<cls_Flags>()) {}

// Methods that use the collection call this instead of reading flags_, because setFLAGS accepts a
// null reference.
Ref<cls_Flags> cls_FlagContainer::FLAGS() {
  if (!flags_) flags_ = make<cls_Flags>();
  return flags_;
}

std::string cls_FlagContainer::NAME() { return DATA()->ID().toString(); }
void cls_FlagContainer::letNAME(const std::string& pValue) { DATA()->letID(Variant(pValue)); }

void cls_FlagContainer::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant head[] = {Variant("1.0"), DATA()->ID()};
  pFile->STORE(head);
  FLAGS()->DATA()->STORE(pFile);
}

void cls_FlagContainer::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (upper(pFile->READFNC().toString()) != "1.0") return;  // unknown version: keep everything
  DATA()->letID(pFile->READFNC());
  FLAGS()->DATA()->READ(pFile);
}

void cls_FlagContainer::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto other = std::dynamic_pointer_cast<cls_FlagContainer>(objectOf(pOther));
  if (!other) raise(err::TypeMismatch);
  pcDone = true;
  // Copying onto itself changes nothing but still counts as done.
  if (other.get() == this) return;
  DATA()->letID(other->DATA()->ID());
  // The copy is built in a new collection and flags_ is switched last, so a raise in COPY keeps
  // the old collection, and anyone still holding that one does not see it change.
  auto flags = make<cls_Flags>();
  flags->DATA()->COPY(other->FLAGS());
  flags_ = std::move(flags);
}

void cls_FlagContainer::dataPack(std::string& pcPackage) {
  Variant items[] = {DATA()->ID(), Variant(FLAGS()->DATA()->PACKAGE())};
  pcPackage = mdl_package::pack(items);
}

void cls_FlagContainer::dataUnpack(std::string& prPackage) {
  std::string id, flags;
  Variant refs[] = {Variant::ref(id), Variant::ref(flags)};
  mdl_package::unpack(prPackage, refs);
  FLAGS()->DATA()->letPACKAGE(flags);
  DATA()->letID(Variant(std::move(id)));
}

void cls_FlagContainer::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_FlagContainer>(); }

}  // namespace zrv::stavik
