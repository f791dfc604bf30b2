/*
 * Exposes the two folder paths by name and forwards each read to mdl_Tools, keeping no copy here
 * that could go stale.
 */
#include "classlib/app/cls_CoreFolders.h"

#include "classlib/Library.h"
#include "classlib/tools/mdl_Tools.h"

namespace zrv::stavik {

ZRV_CLASS(cls_CoreFolders, kLibrary, ClassKind::NotCreatable, "") {
  c.get("ROOT", &cls_CoreFolders::ROOT);
  c.get("RESOURCES", &cls_CoreFolders::RESOURCES);
}

std::string cls_CoreFolders::ROOT() const { return mdl_Tools::hCoreRootPath(); }

std::string cls_CoreFolders::RESOURCES() const { return mdl_Tools::hCoreResourcePath(); }

}  // namespace zrv::stavik
