/*
 * Holds a name and a list of values, and keeps the name in step with the ID of a companion that
 * may not exist yet. Without a companion, letNAME writes the name here and tells the owning list
 * itself; with one, the name goes through the companion's ID, and dataRenamed tells the list. Two
 * flags, naming_ and adopting_, tell dataRenamed that the change began in the entry. Storing,
 * copying and packing pass the value list on to its own companion.
 */
#include "classlib/collections/cls_CollectionValue.h"

#include "classlib/Library.h"
#include "classlib/collections/cls_CollectionValues.h"
#include "classlib/data/mdl_package.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_CollectionValue, kLibrary, ClassKind::Creatable, "") {
  c.propSet("VALUES", &cls_CollectionValue::VALUES, &cls_CollectionValue::setVALUES);
  c.propSet("DATA", &cls_CollectionValue::DATA, ownedBy<cls_CollectionValue>(&cls_CollectionValue::setDATA));
  c.prop("NAME", &cls_CollectionValue::NAME, &cls_CollectionValue::letNAME);
  c.implements("tmp_Data");
}

cls_CollectionValue::cls_CollectionValue() = default;

Ref<int_Data> cls_CollectionValue::DATA() {
  if (data_) return data_;
  Ref<int_Data> data = DataOwner::DATA();
  if (named_) adoptName(data);
  return data;
}

void cls_CollectionValue::adoptName(const Ref<int_Data>& data) {
  // While the flag is up dataRenamed returns at once: the name does not change, so the list need
  // not drop its index. It is lowered on an error too, or later renames would go unnoticed.
  adopting_ = true;
  try {
    data->letID(Variant(name_));
  } catch (...) {
    adopting_ = false;
    throw;
  }
  adopting_ = false;
}

// A companion set from outside brings its own ID, which becomes the entry's name; Nothing leaves
// the name as it is, and the fresh companion made at the next use takes it.
void cls_CollectionValue::setDATA(const Ref<int_Data>& pValue) {
  DataOwner::setDATA(pValue);
  if (data_) {
    named_ = false;
    dataRenamed();
  } else {
    named_ = true;
  }
}

Ref<cls_CollectionVariant> cls_CollectionValue::VALUES() {
  if (!values_) values_ = make<cls_CollectionVariant>();
  return values_;
}

std::string cls_CollectionValue::NAME() {
  if (nameIsText_) return name_;
  return DATA()->ID().toString();  // raises the platform's error for a name without text
}

void cls_CollectionValue::letNAME(const std::string& pValue) {
  // The name is stored before the ID, because dataRenamed leaves name_ alone while naming_ is set
  // and the list must find the new text.
  name_ = pValue;
  nameIsText_ = true;
  if (!data_) {
    named_ = true;
    if (auto owner = owner_.lock()) static_cast<cls_CollectionValues*>(owner.get())->entryRenamed();
    return;
  }
  naming_ = true;
  try {
    DATA()->letID(Variant(pValue));
  } catch (...) {
    naming_ = false;
    throw;
  }
  naming_ = false;
}

void cls_CollectionValue::dataRenamed() {
  if (adopting_) return;  // the name it takes is the entry's own
  if (!naming_) {
    try {
      name_ = DATA()->ID().toString();
      nameIsText_ = true;
    } catch (const Error&) {
      // An ID without text leaves an empty name for lookups and sorting; NAME then asks the ID
      // again and so raises the conversion error.
      name_.clear();
      nameIsText_ = false;
    }
  }
  if (auto owner = owner_.lock()) static_cast<cls_CollectionValues*>(owner.get())->entryRenamed();
}

// Record "1.0": version, name, the value list's own record.
void cls_CollectionValue::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant head[] = {Variant("1.0"), DATA()->ID()};
  for (auto& v : head) pFile->STORE(std::span<Variant>(&v, 1));
  VALUES()->DATA()->STORE(pFile);
}

void cls_CollectionValue::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (upper(pFile->READFNC().toString()) != "1.0") return;
  DATA()->letID(pFile->READFNC());
  VALUES()->DATA()->READ(pFile);
}

void cls_CollectionValue::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto other = std::dynamic_pointer_cast<cls_CollectionValue>(objectOf(pOther));
  if (!other) raise(err::TypeMismatch);
  // NAME raises for a source name without text, before anything in this entry has changed.
  letNAME(other->NAME());
  VALUES()->DATA()->COPY(other->VALUES());
  pcDone = true;
}

void cls_CollectionValue::dataPack(std::string& pcPackage) {
  Variant items[] = {Variant(NAME()), Variant(VALUES()->DATA()->PACKAGE())};
  pcPackage = mdl_package::pack(items);
}

void cls_CollectionValue::dataUnpack(std::string& prPackage) {
  // Starts from the present ID, so a package that brings no name leaves it as it is.
  Variant name = DATA()->ID();
  Variant values;
  Variant targets[] = {Variant::ref(name), Variant::ref(values)};
  mdl_package::unpack(prPackage, targets);
  letNAME(name.toString());
  if (values.isString()) {
    std::string package = values.stringRef();
    VALUES()->DATA()->letPACKAGE(package);
  }
}

void cls_CollectionValue::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_CollectionValue>(); }

}  // namespace zrv::stavik
