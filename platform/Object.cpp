/*
 * Takes an object's type name from its class's member table.
 */
#include "platform/Object.h"

#include "platform/ClassInfo.h"

namespace zrv {

const std::string& Object::typeName() const { return classInfo().name(); }

}  // namespace zrv
