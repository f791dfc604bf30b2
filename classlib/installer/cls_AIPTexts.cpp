/*
 * Publishes the eight texts by member name and reads them back from a stored record, whose version
 * decides whether README is read.
 */
#include "classlib/installer/cls_AIPTexts.h"

#include "classlib/Library.h"
#include "classlib/installer/AIPPartRecord.h"

namespace zrv::stavik {

ZRV_CLASS(cls_AIPTexts, kLibrary, ClassKind::Creatable, "") {
  using C = cls_AIPTexts;
  c.field("WELCOME", &C::WELCOME);
  c.field("PREINSTALL", &C::PREINSTALL);
  c.field("PREUNINSTALL", &C::PREUNINSTALL);
  c.field("PREUPDATE", &C::PREUPDATE);
  c.field("POSTINSTALL", &C::POSTINSTALL);
  c.field("POSTUPDATE", &C::POSTUPDATE);
  c.field("POSTUNINSTALL", &C::POSTUNINSTALL);
  c.field("README", &C::README);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.implements("tmp_Data");
}

void cls_AIPTexts::dataRead(const Ref<tmp_FileIO>& pFile) {
  const std::string version = aip_parts::versionBetween(*pFile, "1.0", "1.1");
  // An empty version ends the read here, with each text left as it was.
  if (version.empty()) return;
  DATA()->letID(pFile->READFNC());
  // The reads follow one another in the record, so this order must stay the stored one.
  for (std::string* text : {&WELCOME, &PREINSTALL, &PREUNINSTALL, &PREUPDATE, &POSTINSTALL, &POSTUPDATE, &POSTUNINSTALL})
    data_record::readField(pFile, *text);
  if (version >= "1.1") data_record::readField(pFile, README);
}

}  // namespace zrv::stavik
