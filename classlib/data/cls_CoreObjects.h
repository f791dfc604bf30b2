// The public face of the object factory (sys_Global.CORE.OBJECTS), one per thread.
//
// Clients make persistent objects by stored class name through CREATE, which runs the factory
// (mdl_ObjectServer::hCreateObject). A host program that keeps classes of its own registers a
// callback object here: for a name the factory cannot serve, the factory clears NEWINSTANCE, calls
// the callback with the topic "CREATEOBJECT" and the name, and returns what the host left in
// NEWINSTANCE. A host that uses the library from several threads registers on each thread's core.
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_CoreObjects : public Object {
  ZRV_OBJECT(cls_CoreObjects)
 public:
  // The host's callback (a tmp_Callback, or any object with a late-bound CALLBACK member);
  // Nothing until the host sets it, and setting Nothing unregisters it.
  ObjectRef CALLBACK;
  // The host's answer to the last callback: the object it created, or Nothing.
  ObjectRef NEWINSTANCE;
  // Runs the factory on the name. A name without a point that no registered class answers
  // raises 429; dotted names that nobody can serve give Nothing.
  ObjectRef CREATE(const std::string& pServer);
};

}  // namespace zrv::stavik
