/*
 * Registers the report filter and its list for late-bound callers; the file holds no other logic.
 */
#include "classlib/script/cls_ReportFilter.h"

#include "classlib/Library.h"

namespace zrv::stavik {

ZRV_CLASS_IID(cls_ReportFilter, kLibrary, ClassKind::Creatable, "{B890E4E3-D342-46F1-A6DA-25690546CEDF}",
              "{692D0BD5-9A54-414F-B59C-64A7704717EF}") {
  using C = cls_ReportFilter;
  c.field("FIELD", &C::FIELD);
  c.field("OPERATOR", &C::OPERATOR);
  // VALUE1 is registered twice under one name: the field serves reading and plain assignment, the
  // propSet serves assignment of an object. Dropping either would leave one kind of assignment
  // without its entry; VALUE2 follows the same pattern.
  c.field("VALUE1", &C::VALUE1);  // get and let: any value
  c.propSet("VALUE1", &C::value1, &C::setVALUE1);  // set: an object
  c.field("VALUE2", &C::VALUE2);
  c.propSet("VALUE2", &C::value2, &C::setVALUE2);
  c.field("REFISSUE", &C::REFISSUE);
  c.field("REFYEAR", &C::REFYEAR);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.implements("tmp_Data");
}

ZRV_CLASS_IID(cls_ReportFilters, kLibrary, ClassKind::Creatable, "{9897160D-F769-4EAC-B6D4-9F0AF91CE37E}",
              "{F2C89A18-2B49-46C1-A671-2B1E18999281}") {
  using C = cls_ReportFilters;
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  // False here but True for ITEM and FILTER, so the same bare number may pick an entry differently
  // when removing than when reading.
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE, {opt("pID")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("FILTER", &C::FILTER, {"pID", opt("pForceIndex", true)});
  // Makes FILTER the member used when a caller indexes the list without naming one.
  c.defaultMember("FILTER");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

}  // namespace zrv::stavik
