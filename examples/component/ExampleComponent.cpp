// An example component library: one creatable class, the self-registration entry points and the
// version record by which an update tells an older build from a newer one. The build makes it
// twice, as version 1.0.0 and 1.1.0 (ZRV_DEMO_MINOR), for the main job's update demonstration.
#include <string>

#include "classlib/system/VersionInfoRecord.h"
#include "platform/Component.h"
#include "platform/Declare.h"

#ifndef ZRV_DEMO_MINOR
#define ZRV_DEMO_MINOR 0
#endif

class cls_Greeting : public zrv::Object {
  ZRV_OBJECT(cls_Greeting)
 public:
  std::string HELLO(const std::string& pName) const { return "Hallo " + pName; }
  int32_t VERSION() const { return ZRV_DEMO_MINOR; }
};

ZRV_CLASS(cls_Greeting, "ZRV_Demo", zrv::ClassKind::Creatable, "{5E1D0C0A-7A1B-4C2D-9E3F-0000000D3E10}") {
  c.method("HELLO", &cls_Greeting::HELLO, {"pName"});
  c.get("VERSION", &cls_Greeting::VERSION);
}

ZRV_COMPONENT_LIBRARY("ZRV_Demo")
ZRV_VERSION_RECORD(1, ZRV_DEMO_MINOR, 0, "ZRV_Demo");
