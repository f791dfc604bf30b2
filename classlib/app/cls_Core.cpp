/*
 * Ties the core's parts together under the "CORE" service and reads the framework's registry
 * values. The parts are created on demand and then shared by later callers, while setting is
 * static and needs no core object.
 */
#include "classlib/app/cls_Core.h"

#include "classlib/Library.h"
#include "classlib/data/cls_CoreObjects.h"
#include "classlib/core/Services.h"
#include "classlib/app/cls_CoreFolders.h"
#include "classlib/app/cls_CorePerformance.h"
#include "classlib/app/cls_CoreVersion.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/tools/mdl_Tools.h"

namespace zrv::stavik {

ZRV_CLASS(cls_Core, kLibrary, ClassKind::NotCreatable, "") {
  c.get("OBJECTS", &cls_Core::OBJECTS);
  c.get("PERFORMANCE", &cls_Core::PERFORMANCE);
  c.get("FOLDERS", &cls_Core::FOLDERS);
  c.get("VERSION", &cls_Core::VERSION);
}
ZRV_SERVICE("CORE", cls_Core);

cls_Core::~cls_Core() {
  mdl_Tools::hDeleteResourceCacheFiles(mdl_Tools::hResourceThreadNumber(), {"*.ico", "*.tmp"});
  // The dialog factory goes with the core, so a later request on this thread makes a fresh one.
  mdl_Dialog::hReleaseConnection();
}

Ref<cls_CoreObjects> cls_Core::OBJECTS() {
  if (!objects_) objects_ = make<cls_CoreObjects>();
  return objects_;
}

// The machine's memory is measured in the part's constructor, so the first call here bears that
// cost and fixes the figure for this core.
Ref<cls_CorePerformance> cls_Core::PERFORMANCE() {
  if (!performance_) performance_ = make<cls_CorePerformance>();
  return performance_;
}

Ref<cls_CoreFolders> cls_Core::FOLDERS() {
  if (!folders_) folders_ = make<cls_CoreFolders>();
  return folders_;
}

Ref<cls_CoreVersion> cls_Core::VERSION() {
  if (!version_) version_ = make<cls_CoreVersion>();
  return version_;
}

std::string cls_Core::setting(reg::HKey hive, std::string_view subKey, std::string_view name) {
  std::string path = kKey;
  if (!subKey.empty()) {
    path += '\\';
    path += subKey;
  }
  reg::HKey k = 0;
  // Nothing has been opened on this path, so it may return without closeKey; below it, every
  // outcome must reach the close.
  if (reg::openKey(hive, path, k) != reg::Success) return std::string();
  reg::Value v;
  std::string out;
  if (reg::queryValue(k, name, v) == reg::Success) {
    // A value of another type, such as binary, leaves the result "", just like a missing one.
    if (v.type == reg::TypeDword)
      out = std::to_string(reg::dwordOf(v.data));
    else if (v.type == reg::TypeSz || v.type == reg::TypeExpandSz)
      out = reg::textOf(v.data);
  }
  reg::closeKey(k);
  return out;
}

Ref<cls_Core> mdl_Global::hCore() { return Services::get<cls_Core>("CORE"); }

}  // namespace zrv::stavik
