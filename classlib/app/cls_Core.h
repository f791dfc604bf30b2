// The core object (sys_Global.CORE, mdl_Global::hCore): what a thread's clients learn about the
// installed framework and where they reach its object factory.
//
//   OBJECTS      the object factory with the host's callback (cls_CoreObjects)
//   PERFORMANCE  the machine's measures (cls_CorePerformance)
//   FOLDERS      the core folders (cls_CoreFolders: ROOT, RESOURCES)
//   VERSION      the library's version and the installed core's (cls_CoreVersion)
//
// Each part is made at its first use and kept while the core lives. The installation describes
// itself in the machine hive under Software\Talvor\Core\ ("Path", "PathResources", "Version",
// "Debug"); older product-family keys are not read, as no installation of this system has them.
#pragma once

#include <string>
#include <string_view>

#include "platform/Declare.h"
#include "platform/Registry.h"

namespace zrv::stavik {

class cls_CoreObjects;
class cls_CorePerformance;
class cls_CoreFolders;
class cls_CoreVersion;

class cls_Core : public Object {
  ZRV_OBJECT(cls_Core)
 public:
  cls_Core() = default;
  // The thread's core going away takes the thread's icon and temporary resource cache files with
  // it (the resource lookup's CLEAN for this thread), then the thread's dialog factory.
  ~cls_Core() override;
  cls_Core(const cls_Core&) = delete;
  cls_Core& operator=(const cls_Core&) = delete;

  // The object factory of this thread's core.
  Ref<cls_CoreObjects> OBJECTS();
  Ref<cls_CorePerformance> PERFORMANCE();
  Ref<cls_CoreFolders> FOLDERS();
  Ref<cls_CoreVersion> VERSION();

  // The framework's key below a hive.
  static constexpr const char* kKey = "Software\\Talvor\\Core";
  // A value under kKey (and subKey, when given) of a hive as text: REG_SZ/EXPAND_SZ up to the first
  // NUL, DWORD in decimal; "" when the key or value is missing or the hive cannot be read.
  static std::string setting(reg::HKey hive, std::string_view subKey, std::string_view name);

 private:
  Ref<cls_CoreObjects> objects_;
  Ref<cls_CorePerformance> performance_;
  Ref<cls_CoreFolders> folders_;
  Ref<cls_CoreVersion> version_;
};

namespace mdl_Global {
// The calling thread's shared core object (sys_Global.CORE).
Ref<cls_Core> hCore();
}  // namespace mdl_Global

}  // namespace zrv::stavik
