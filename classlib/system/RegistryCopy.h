// Copying values read from the registry lists into the caller's variables. It re-creates stored
// objects through the object factory, so it sits above the persistence layer, beside the REG
// service that uses it, not with the plain registry access below.
#pragma once

#include "platform/Variant.h"

namespace zrv::stavik::mdl_Registry {

// Copies a stored value into the caller's variable: plain values by value; an object with a
// persistence companion as a new instance of its class (by DATA.ACTIVEX through the object
// factory) filled by DATA.COPY, Nothing as Nothing, an object without a companion as the same
// object; an array element by element with the source's bounds, element failures left out.
void hCopyValue(const Variant& pSource, Variant& rDestination);

}  // namespace zrv::stavik::mdl_Registry
