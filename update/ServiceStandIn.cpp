/*
 * Binds text names to the service wrapper's members: three properties with getter and setter, two
 * methods without arguments.
 */
#include "update/ServiceStandIn.h"

namespace zrv::pellor {

ZRV_CLASS(cls_Service, "ZRV_Pellor", ClassKind::NotCreatable, "") {
  using C = cls_Service;
  c.prop("INTERACTIVE", &C::INTERACTIVE, &C::letINTERACTIVE);
  c.prop("NAME", &C::NAME, &C::letNAME);
  c.prop("DISPLAYNAME", &C::DISPLAYNAME, &C::letDISPLAYNAME);
  c.method("STATUS", &C::STATUS, {});
  c.method("ISSERVICE", &C::ISSERVICE, {});
}

}  // namespace zrv::pellor
