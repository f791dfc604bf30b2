/*
 * Binds the member names of a report's view record and of its keyed list to the C++ members behind
 * them, and names the interfaces each class implements.
 */
#include "classlib/script/cls_ReportView.h"

#include "classlib/Library.h"

namespace zrv::stavik {

ZRV_CLASS_IID(cls_ReportView, kLibrary, ClassKind::Creatable, "{2DAD6B49-6755-4F3A-A1FC-68A34D9C51F7}",
              "{5D8E2AFB-C5D2-4F36-8DE2-838C0527CAAA}") {
  using C = cls_ReportView;
  // The issue precedes the year here, but kFields stores the year first, so this order says
  // nothing about the stored form.
  c.field("FIELD", &C::FIELD);
  c.field("REFISSUE", &C::REFISSUE);
  c.field("REFYEAR", &C::REFYEAR);
  c.field("SORT", &C::SORT);
  c.field("TITLE", &C::TITLE);
  c.field("FIELDTYPE", &C::FIELDTYPE);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.implements("tmp_Data");
}

ZRV_CLASS_IID(cls_ReportViews, kLibrary, ClassKind::Creatable, "{42BB8385-1E24-49AF-82C4-DB84CB47B7B6}",
              "{25DE9032-1DBF-4FB5-989A-99756B82301A}") {
  using C = cls_ReportViews;
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  // ITEM comes from the ItemCollection base, so its member pointer has the base's type and goes
  // through ownedBy; CREATE and VIEW are declared in the list itself and need no wrapper.
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE, {opt("pID")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  // The default repeats the one in VIEW's C++ declaration; change both together.
  c.method("VIEW", &C::VIEW, {"pID", opt("pForceIndex", true)});
  c.defaultMember("VIEW");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

}  // namespace zrv::stavik
