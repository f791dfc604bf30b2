/*
 * Registers the members programs can call on the collection and adds the one operation it has
 * beyond its base: making a vector from two coordinates and storing it in a single call.
 */
#include "engineclasses/cls_GEVectors.h"

#include "engineclasses/Library.h"

namespace zrv::lomast {

using stavik::ownedBy;

ZRV_CLASS(cls_GEVectors, kLibrary, ClassKind::Creatable, "") {
  using C = cls_GEVectors;
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("COUNT", ownedBy<C>(&C::COUNT));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("ADD", ownedBy<C>(&C::ADD), {"pEntry", opt("pID")});
  // CREATE belongs to this class itself, so its pointer is bound directly; the inherited members
  // go through ownedBy<C>.
  c.method("CREATE", &C::CREATE, {opt("pID"), opt("pX", 0.0), opt("pY", 0.0)});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("FREEID", ownedBy<C>(&C::FREEID));
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

Ref<cls_GEVector> cls_GEVectors::CREATE(const Variant& pID, double pX, double pY) {
  auto v = make<cls_GEVector>();
  v->x = pX;
  v->y = pY;
  // Return what ADD hands back, not v: changes made to v would not reach the stored copy.
  return ADD(v, pID);
}

}  // namespace zrv::lomast
