/*
 * Exchanges two variables and copies values deeply, reachable as the service "VAR". COPY goes
 * through the static copy, which calls itself for nested arrays and objects, gets new data objects
 * from the object factory and has each one's companion fill it from the source.
 */
#include "classlib/data/cls_VAR.h"

#include "classlib/Library.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/core/Services.h"
#include "classlib/data/int_Data.h"

namespace zrv::stavik {

ZRV_CLASS(cls_VAR, kLibrary, ClassKind::NotCreatable, "") {
  c.method("SWAP", &cls_VAR::SWAP, {"pcVar1", "pcVar2"});
  c.method("COPY", &cls_VAR::COPY, {"pFrom", "pcTo"});
}
ZRV_SERVICE("VAR", cls_VAR);

Ref<cls_VAR> mdl_Global::hVar() { return Services::get<cls_VAR>("VAR"); }

void cls_VAR::SWAP(Variant& pcVar1, Variant& pcVar2) {
  // Both values are taken out before either is assigned: with 1 and 2, assigning directly would
  // leave 2 in both.
  Variant first = pcVar1.value();
  Variant second = pcVar2.value();
  pcVar1.let(std::move(second));
  pcVar2.let(std::move(first));
}

void cls_VAR::COPY(const Variant& pFrom, Variant& pcTo) { pcTo.let(copy(pFrom)); }

Variant cls_VAR::copy(const Variant& from) {
  const Variant& d = from.deref();
  if (d.isArray()) {
    const Array& source = d.array();
    Array target(source.elementType(), source.bounds());
    for (size_t i = 0; i < source.size(); ++i) {
      // Caught per element, so one failure doesn't abandon the rest of the array.
      try {
        const Variant e = source.at(i);
        target.setAt(i, (e.isObject() || e.isArray()) ? copy(e) : e);
      } catch (const std::exception&) {
        // a failing element is skipped
      }
    }
    return Variant(std::move(target));
  }
  if (!d.isObject()) return d;
  const ObjectRef& o = d.objectRef();
  if (!o) return Variant::nothing();
  auto data = as<tmp_Data>(o);
  if (!data) raise(err::NoMember);
  auto fresh = as<tmp_Data>(mdl_ObjectServer::hCreateObject(data->DATA()->ACTIVEX()));
  if (!fresh) raise(err::ObjectNotSet);
  fresh->DATA()->COPY(data);
  return Variant(objectOf(fresh));
}

}  // namespace zrv::stavik
