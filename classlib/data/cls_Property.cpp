/*
 * Holds one name and value together with key_, the form of the name that lookups compare. Changes
 * of name after construction go through letNAME, which keeps key_ in step and raises a counter
 * shared by all properties. Reading, copying and unpacking finish the work that may fail before
 * they touch the members.
 */
#include "classlib/data/cls_Property.h"

#include "classlib/Library.h"
#include "classlib/tools/cls_StringCut.h"
#include "classlib/data/mdl_package.h"
#include "platform/Release.h"
#include "platform/Text.h"

namespace zrv::stavik {

std::atomic<uint64_t> cls_Property::renames_{0};

ZRV_CLASS(cls_Property, kLibrary, ClassKind::Creatable, "") {
  c.get("NAME", &cls_Property::NAME);
  c.get("VALUE", &cls_Property::VALUE);
  c.field("DIRECTMODE", &cls_Property::DIRECTMODE);
  c.get("DATA", &cls_Property::DATA);
  c.implements("tmp_Data");
}

// key_ is built from the member name_, since the parameter has been moved from by then; this needs
// name_ declared before key_.
cls_Property::cls_Property(std::string name, Variant value)
    : name_(std::move(name)), key_(cls_StringCut::ident(name_)), value_(std::move(value)) {}

// A value may be an owner of its own (a list holding a list ...), nested as deep as code builds it.
cls_Property::~cls_Property() { releaseLater(std::move(value_)); }

// The key is taken before pName is moved away. The count goes up even when the new name equals the
// old one.
void cls_Property::letNAME(std::string pName) {
  key_ = cls_StringCut::ident(pName);
  name_ = std::move(pName);
  renames_.fetch_add(1, std::memory_order_relaxed);
}

void cls_Property::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant items[] = {Variant("1.0"), Variant(name_), value_};
  pFile->STORE(items);
}

void cls_Property::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (upper(pFile->READFNC().toString()) != "1.0") return;  // unknown version: keep everything
  // Both items are read before either member changes, so a record that ends after the name leaves
  // the property whole.
  std::string name = pFile->READFNC().toString();
  Variant value = pFile->READFNC();
  letNAME(std::move(name));
  value_ = std::move(value);
}

void cls_Property::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto other = std::dynamic_pointer_cast<cls_Property>(objectOf(pOther));
  if (!other) raise(err::TypeMismatch);
  Variant value = deepCopy(other->value_);
  // An equal name is not set again, because each letNAME makes indexed lists rebuild their index
  // at the next lookup.
  if (other->name_ != name_) letNAME(other->name_);
  value_ = std::move(value);
  pcDone = true;
}

void cls_Property::dataPack(std::string& pcPackage) {
  Variant items[] = {Variant(name_), value_};
  pcPackage = mdl_package::pack(items);
}

void cls_Property::dataUnpack(std::string& prPackage) {
  std::string name;
  Variant value;
  Variant refs[] = {Variant::ref(name), Variant::ref(value)};
  mdl_package::unpack(prPackage, refs);
  letNAME(std::move(name));
  value_ = std::move(value);
}

void cls_Property::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_Property>(); }

}  // namespace zrv::stavik
