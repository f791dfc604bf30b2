/*
 * Writes and reads back the sample record's fields behind a leading version, and registers both
 * sample classes under the class library's name.
 */
#include "tests/support/SampleData.h"

#include "classlib/Library.h"

namespace zrv::test {

cls_SampleRecord::cls_SampleRecord() : DataOwner(std::string(stavik::kLibrary) + ".cls_SampleRecord") {}

void cls_SampleRecord::dataStore(const Ref<stavik::tmp_FileIO>& f) {
  // The order is the stored format: dataRead must take the items back in the same sequence.
  Variant items[] = {Variant("1.0"), Variant(NAME), Variant(COUNT), EXTRA};
  f->STORE(items);
}

void cls_SampleRecord::dataRead(const Ref<stavik::tmp_FileIO>& f) {
  // Takes the version off first, so READ starts at NAME; any other version leaves the fields
  // unchanged.
  if (f->READFNC().toString() != "1.0") return;
  // References make READ fill the members themselves, not temporary copies.
  Variant items[] = {Variant::ref(NAME), Variant::ref(COUNT), Variant::ref(EXTRA)};
  f->READ(items);
}

ZRV_CLASS(cls_SampleRecord, stavik::kLibrary, ClassKind::Creatable, "") {
  c.method("DATA", &cls_SampleRecord::DATA);
  c.field("NAME", &cls_SampleRecord::NAME);
  c.field("COUNT", &cls_SampleRecord::COUNT);
  c.field("EXTRA", &cls_SampleRecord::EXTRA);
}

cls_SamplePacked::cls_SamplePacked() : DataOwner(std::string(stavik::kLibrary) + ".cls_SamplePacked") {}

ZRV_CLASS(cls_SamplePacked, stavik::kLibrary, ClassKind::Creatable, "") {
  c.method("DATA", &cls_SamplePacked::DATA);
  c.field("TEXT", &cls_SamplePacked::TEXT);
}

}  // namespace zrv::test
