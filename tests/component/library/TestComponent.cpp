// A small component library: one creatable class and the self-registration entry points.
#include "platform/Component.h"
#include "platform/Declare.h"

class cls_Registered : public zrv::Object {
  ZRV_OBJECT(cls_Registered)
 public:
  std::string HELLO(const std::string& pName) const { return "Hello " + pName; }
};

ZRV_CLASS(cls_Registered, "ZRV_TestComponent", zrv::ClassKind::Creatable, "{0C0FFEE0-1234-4ABC-8DEF-00000000C0DE}") {
  c.method("HELLO", &cls_Registered::HELLO, {"pName"});
}

ZRV_COMPONENT_LIBRARY("ZRV_TestComponent")
