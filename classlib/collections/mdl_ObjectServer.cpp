// Placeholder until the object factory lands: registered classes only.
#include "classlib/collections/mdl_ObjectServer.h"

#include "platform/ClassRegistry.h"

namespace zrv::stavik::mdl_ObjectServer {
ObjectRef hCreateObject(const std::string& pServer) {
  const ClassInfo* c = ClassRegistry::instance().find(pServer);
  if (c == nullptr || c->kind() != ClassKind::Creatable || !c->factory()) return nullptr;
  return c->factory()();
}
}  // namespace zrv::stavik::mdl_ObjectServer
