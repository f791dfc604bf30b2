// The API service; see cls_API.h.
#include "classlib/system/cls_API.h"

#include <string>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/system/cls_APIDraw.h"
#include "classlib/system/cls_APIFile.h"
#include "classlib/system/cls_APIFolder.h"
#include "classlib/system/cls_APIGUI.h"
#include "classlib/system/cls_APILink.h"
#include "classlib/system/cls_APISystem.h"
#include "platform/Error.h"

namespace zrv::stavik {

// Publishes the workers of the API service as settable properties and creates them lazily: a
// getter fills its member when that is empty and returns the same object from then on. The setters
// write the same members, so a worker assigned from outside is handed out instead, and assigning
// an empty reference makes the next get build a fresh one. The workers do not depend on each other
// here, so they may be asked for in any order.
ZRV_CLASS(cls_API, kLibrary, ClassKind::NotCreatable, "") {
  c.propSet("FILE", &cls_API::FILE, &cls_API::setFILE);
  c.propSet("FOLDER", &cls_API::FOLDER, &cls_API::setFOLDER);
  c.propSet("GUI", &cls_API::GUI, &cls_API::setGUI);
  c.propSet("LINK", &cls_API::LINK, &cls_API::setLINK);
  c.propSet("SYSTEM", &cls_API::SYSTEM, &cls_API::setSYSTEM);
  c.propSet("DRAW", &cls_API::DRAW, &cls_API::setDRAW);
}
ZRV_SERVICE("API", cls_API);

namespace mdl_Global {
// The name must match the one the class is registered under above.
Ref<cls_API> hAPI() { return Services::get<cls_API>("API"); }
}  // namespace mdl_Global

Ref<cls_APIFile> cls_API::FILE() {
  if (!file_) file_ = make<cls_APIFile>();
  return file_;
}

Ref<cls_APIFolder> cls_API::FOLDER() {
  if (!folder_) folder_ = make<cls_APIFolder>();
  return folder_;
}

Ref<cls_APIGUI> cls_API::GUI() {
  if (!gui_) gui_ = make<cls_APIGUI>();
  return gui_;
}

Ref<cls_APIDraw> cls_API::DRAW() {
  if (!draw_) draw_ = make<cls_APIDraw>();
  return draw_;
}

Ref<cls_APILink> cls_API::LINK() {
  if (!link_) link_ = make<cls_APILink>();
  return link_;
}

Ref<cls_APISystem> cls_API::SYSTEM() {
  if (!system_) system_ = make<cls_APISystem>();
  return system_;
}

ObjectRef cls_API::orMissing(const ObjectRef& held, std::string_view name) {
  if (!held)
    raise(err::Framework, "API." + std::string(name),
          "The " + std::string(name) + " functions are not available in this version of the library.");
  return held;
}

}  // namespace zrv::stavik
