#include "classlib/system/RegistryCopy.h"

#include "classlib/core/Interfaces.h"
#include "classlib/data/int_Data.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "platform/Error.h"

namespace zrv::stavik::mdl_Registry {

void hCopyValue(const Variant& pSource, Variant& rDestination) {
  const Variant& source = pSource.deref();
  if (source.isArray()) {
    const Array& from = source.array();
    Array to(from.elementType(), from.bounds());
    for (size_t i = 0; i < from.size(); ++i) {
      try {
        Variant element;
        hCopyValue(from.at(i), element);
        to.setAt(i, element);
      } catch (const Error&) {
        // An element that cannot be copied stays empty; the rest of the array still arrives.
      }
    }
    rDestination.let(Variant(std::move(to)));
    return;
  }
  if (source.isObject()) {
    const ObjectRef& object = source.objectRef();
    auto data = as<tmp_Data>(object);
    if (!data) {
      // Nothing stays Nothing; an object that cannot copy itself is handed on as it is.
      rDestination.let(source);
      return;
    }
    ObjectRef copy = mdl_ObjectServer::hCreateObject(data->DATA()->ACTIVEX());
    if (auto target = as<tmp_Data>(copy)) target->DATA()->COPY(data);
    rDestination.let(Variant(copy));
    return;
  }
  rDestination.let(source);
}

}  // namespace zrv::stavik::mdl_Registry
