/*
 * Publishes the product information to clients and reads its records of every version from 1.0 to
 * 1.4, taking the fields that came later only from records new enough to hold them.
 */
#include "classlib/installer/cls_AIPInfo.h"

#include "classlib/Library.h"
#include "classlib/installer/AIPPartRecord.h"

namespace zrv::stavik {

ZRV_CLASS(cls_AIPInfo, kLibrary, ClassKind::Creatable, "") {
  using C = cls_AIPInfo;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.field("CANUPGRADE", &C::CANUPGRADE);
  c.field("PRODUCTID", &C::PRODUCTID);
  c.field("VERSIONID", &C::VERSIONID);
  c.field("FULLNAME", &C::FULLNAME);
  c.field("COMPANY", &C::COMPANY);
  c.field("PLAINNAME", &C::PLAINNAME);
  c.field("COPYRIGHT", &C::COPYRIGHT);
  c.field("LICENSE", &C::LICENSE);
  c.field("INSTALLDIR", &C::INSTALLDIR);
  c.field("DEFAULTEXE", &C::DEFAULTEXE);
  c.field("VERSION", &C::VERSION);
  c.field("WEBSITE", &C::WEBSITE);
  c.field("WEBSITECOMPANY", &C::WEBSITECOMPANY);
  c.field("DATAPATH", &C::DATAPATH);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("PARSE", &C::PARSE);
  c.implements("tmp_Data");
}

void cls_AIPInfo::dataRead(const Ref<tmp_FileIO>& pFile) {
  const std::string version = aip_parts::versionBetween(*pFile, "1.0", "1.4");
  // An empty text stands for a version outside the range; nothing more is read and the fields stay
  // as they are.
  if (version.empty()) return;
  DATA()->letID(pFile->READFNC());
  using data_record::readField;
  // Fields are read by position, in the order of kFields; one moved in only one of the two places
  // would shift all that follow.
  readField(pFile, FULLNAME);
  readField(pFile, COMPANY);
  readField(pFile, LICENSE);
  readField(pFile, COPYRIGHT);
  readField(pFile, PLAINNAME);
  readField(pFile, INSTALLDIR);
  // A "1.2" record passes this test and the next, then stops before DATAPATH.
  if (version >= "1.1") readField(pFile, DEFAULTEXE);
  if (version >= "1.2") {
    readField(pFile, VERSION);
    readField(pFile, WEBSITE);
    readField(pFile, WEBSITECOMPANY);
  }
  if (version >= "1.3") readField(pFile, DATAPATH);
  if (version >= "1.4") {
    readField(pFile, PRODUCTID);
    readField(pFile, VERSIONID);
    readField(pFile, CANUPGRADE);
  }
}

}  // namespace zrv::stavik
