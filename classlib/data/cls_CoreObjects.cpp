/*
 * Publishes the factory's callback fields and its creation call to late-bound callers, with CREATE
 * forwarding the name unchanged to mdl_ObjectServer::hCreateObject, which does the whole work.
 */
#include "classlib/data/cls_CoreObjects.h"

#include "classlib/Library.h"
#include "classlib/data/mdl_ObjectServer.h"

namespace zrv::stavik {

ZRV_CLASS(cls_CoreObjects, kLibrary, ClassKind::NotCreatable, "") {
  c.field("CALLBACK", &cls_CoreObjects::CALLBACK);
  c.field("NEWINSTANCE", &cls_CoreObjects::NEWINSTANCE);
  c.method("CREATE", &cls_CoreObjects::CREATE, {"pServer"});
}

ObjectRef cls_CoreObjects::CREATE(const std::string& pServer) { return mdl_ObjectServer::hCreateObject(pServer); }

}  // namespace zrv::stavik
