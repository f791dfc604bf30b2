/*
 * Holds the graphics tools and makes each one when it is first read. The four getters follow one
 * pattern: an empty field is filled, then handed out, so the same object comes back until a setter
 * replaces it. Assigning an empty reference makes the next read create a fresh object.
 */
#include "classlib/resources/cls_Graphics.h"

#include <string>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "platform/ClassInfo.h"
#include "platform/ClassRegistry.h"
#include "platform/Error.h"

namespace zrv::stavik {

ZRV_CLASS(cls_Graphics, kLibrary, ClassKind::NotCreatable, "") {
  c.propSet("COLOR", &cls_Graphics::COLOR, &cls_Graphics::setCOLOR);
  c.propSet("FILES", &cls_Graphics::FILES, &cls_Graphics::setFILES);
  c.propSet("BITMAP", &cls_Graphics::BITMAP, &cls_Graphics::setBITMAP);
  c.propSet("DRAW", &cls_Graphics::DRAW, &cls_Graphics::setDRAW);
}
ZRV_SERVICE("GRAPHICS", cls_Graphics);

namespace mdl_Global {
Ref<cls_Graphics> hGraphics() { return Services::get<cls_Graphics>("GRAPHICS"); }
}  // namespace mdl_Global

Ref<cls_GraphicsColor> cls_Graphics::COLOR() {
  if (!color_) color_ = make<cls_GraphicsColor>();
  return color_;
}

ObjectRef cls_Graphics::FILES() {
  if (!files_) files_ = makeByName("cls_GraphicsFiles", "FILES");
  return files_;
}

ObjectRef cls_Graphics::BITMAP() {
  if (!bitmap_) bitmap_ = makeByName("cls_GraphicsBitmap", "BITMAP");
  return bitmap_;
}

ObjectRef cls_Graphics::DRAW() {
  if (!draw_) draw_ = makeByName("cls_GraphicsDraw", "DRAW");
  return draw_;
}

ObjectRef cls_Graphics::makeByName(std::string_view className, std::string_view member) {
  // An unknown class, a class without a factory and a factory that makes nothing all end in the
  // one error below. The getter's field then stays empty, so a later read looks the class up
  // again.
  const ClassInfo* info = ClassRegistry::instance().find(std::string(kLibrary) + "." + std::string(className));
  ObjectRef made;
  if (info != nullptr && info->factory()) made = info->factory()();
  if (!made)
    raise(err::Framework, "GRAPHICS." + std::string(member),
          "The " + std::string(member) + " tools are not available in this version of the library.");
  return made;
}

}  // namespace zrv::stavik
