/*
 * Publishes a registry entry and the list of such entries to the class library by binding member
 * names to C++ members. The entry is registered for tmp_Data; the list adds item access, LOAD and
 * SAVE and is registered for tmp_Database as well.
 */
#include "classlib/installer/cls_AIPKey.h"

#include "classlib/Library.h"
#include "classlib/installer/cls_AIPInstallerJob.h"
#include "classlib/installer/cls_AIPOption.h"

namespace zrv::stavik {

ZRV_CLASS(cls_AIPKey, kLibrary, ClassKind::Creatable, "") {
  using C = cls_AIPKey;
  c.field("POSITION", &C::POSITION);
  c.field("KEY", &C::KEY);
  c.field("VALUE", &C::VALUE);                        // get and let: any value
  c.propSet("VALUE", &C::value, &C::setVALUE);  // set: an object
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("CREATEJOB", &C::CREATEJOB, {"pJob"});
  c.method("PARSE", &C::PARSE);
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_AIPKeys, kLibrary, ClassKind::Creatable, "") {
  using C = cls_AIPKeys;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  // ITEM is inherited from the collection template, so &C::ITEM has a base-class pointer type, and
  // ownedBy<C> ties it to this class. A caller that omits pForceIndex gets true here but false in
  // REMOVE.
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE, {opt("pID")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("CREATEJOB", &C::CREATEJOB, {"pJob"});
  c.method("PARSE", &C::PARSE);
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

}  // namespace zrv::stavik
