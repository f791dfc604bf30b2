/*
 * Publishes the three switches by member name, along with the DATA, LOAD and SAVE members
 * inherited from DataRecord; callers of LOAD and SAVE may leave pPW out.
 */
#include "classlib/installer/cls_AIPOptionFlags.h"

#include "classlib/Library.h"

namespace zrv::stavik {

ZRV_CLASS(cls_AIPOptionFlags, kLibrary, ClassKind::Creatable, "") {
  using C = cls_AIPOptionFlags;
  c.field("REGISTERDLL", &C::REGISTERDLL);
  c.field("REGISTERWPU", &C::REGISTERWPU);
  c.field("MOVEDLL", &C::MOVEDLL);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.implements("tmp_Data");
}

}  // namespace zrv::stavik
