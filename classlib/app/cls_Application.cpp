/*
 * Registers the application object as the "APPLICATION" service, through which hApplication
 * fetches it.
 */
#include "classlib/app/cls_Application.h"

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/app/cls_AppFolders.h"
#include "classlib/app/cls_AppReg.h"

namespace zrv::stavik {

ZRV_CLASS(cls_Application, kLibrary, ClassKind::NotCreatable, "") {
  c.get("FOLDERS", &cls_Application::FOLDERS);
  c.get("REG", &cls_Application::REG);
}
ZRV_SERVICE("APPLICATION", cls_Application);

// Both parts are made up front, so FOLDERS and REG answer the same objects before and after their
// FILL.
cls_Application::cls_Application() : folders_(make<cls_AppFolders>()), reg_(make<cls_AppReg>()) {}

namespace mdl_Global {
Ref<cls_Application> hApplication() { return Services::get<cls_Application>("APPLICATION"); }
}  // namespace mdl_Global

}  // namespace zrv::stavik
