/*
 * Offers the library's shared service objects as read-only properties of one global object. The
 * getters keep no state: each asks Services::get for its object by a text key at every call. A
 * macro writes the getters, and the class table binds them to the names that clients use, so a new
 * service needs a declaration in the header, a macro line and a table line. The file also supplies
 * the constant marker that ends a message in the TCP stream.
 */
#include "classlib/core/sys_Global.h"

#include "classlib/Library.h"
#include "classlib/core/Services.h"

namespace zrv::stavik {

// Method name and service key are separate parameters because they can differ: REGISTRY passes
// "REG" and so returns the same object as REG. The key is a plain string, so the compiler does not
// notice a misspelt one.
#define ZRV_GLOBAL_GETTER(Getter, Service) \
  ObjectRef sys_Global::Getter() { return Services::get(Service); }
ZRV_GLOBAL_GETTER(APPLICATION, "APPLICATION")
ZRV_GLOBAL_GETTER(CORE, "CORE")
ZRV_GLOBAL_GETTER(TIME, "TIME")
ZRV_GLOBAL_GETTER(TDC, "TDC")
ZRV_GLOBAL_GETTER(ESTRING, "ESTRING")
ZRV_GLOBAL_GETTER(EMATH, "EMATH")
ZRV_GLOBAL_GETTER(LANGUAGE, "LANGUAGE")
ZRV_GLOBAL_GETTER(API, "API")
ZRV_GLOBAL_GETTER(REG, "REG")
ZRV_GLOBAL_GETTER(REGISTRY, "REG")
ZRV_GLOBAL_GETTER(FILE, "FILE")
ZRV_GLOBAL_GETTER(DIALOG, "DIALOG")
ZRV_GLOBAL_GETTER(MENU, "MENU")
ZRV_GLOBAL_GETTER(MOUSE, "MOUSE")
ZRV_GLOBAL_GETTER(CONTROLTOOLS, "CONTROLTOOLS")
ZRV_GLOBAL_GETTER(RESOURCE, "RESOURCE")
ZRV_GLOBAL_GETTER(GRAPHICS, "GRAPHICS")
ZRV_GLOBAL_GETTER(INTERNET, "INTERNET")
ZRV_GLOBAL_GETTER(BARCODE, "BARCODE")
ZRV_GLOBAL_GETTER(COLLECTIONS, "COLLECTIONS")
ZRV_GLOBAL_GETTER(POINTER, "POINTER")
ZRV_GLOBAL_GETTER(EXTERNAL, "EXTERNAL")
ZRV_GLOBAL_GETTER(MEDIA, "MEDIA")
ZRV_GLOBAL_GETTER(PORT, "PORT")
ZRV_GLOBAL_GETTER(SCRIPT, "SCRIPT")
ZRV_GLOBAL_GETTER(DEVELOP, "DEVELOP")
#undef ZRV_GLOBAL_GETTER

ZRV_CLASS(sys_Global, kLibrary, ClassKind::Global, "") {
  c.get("APPLICATION", &sys_Global::APPLICATION);
  c.get("CORE", &sys_Global::CORE);
  c.get("TIME", &sys_Global::TIME);
  c.get("TDC", &sys_Global::TDC);
  c.get("ESTRING", &sys_Global::ESTRING);
  c.get("EMATH", &sys_Global::EMATH);
  c.get("LANGUAGE", &sys_Global::LANGUAGE);
  c.get("API", &sys_Global::API);
  c.get("REG", &sys_Global::REG);
  c.get("REGISTRY", &sys_Global::REGISTRY);
  c.get("FILE", &sys_Global::FILE);
  c.get("DIALOG", &sys_Global::DIALOG);
  c.get("MENU", &sys_Global::MENU);
  c.get("MOUSE", &sys_Global::MOUSE);
  c.get("CONTROLTOOLS", &sys_Global::CONTROLTOOLS);
  c.get("RESOURCE", &sys_Global::RESOURCE);
  c.get("GRAPHICS", &sys_Global::GRAPHICS);
  c.get("INTERNET", &sys_Global::INTERNET);
  c.get("BARCODE", &sys_Global::BARCODE);
  c.get("COLLECTIONS", &sys_Global::COLLECTIONS);
  c.get("POINTER", &sys_Global::POINTER);
  c.get("EXTERNAL", &sys_Global::EXTERNAL);
  c.get("MEDIA", &sys_Global::MEDIA);
  c.get("PORT", &sys_Global::PORT);
  c.get("SCRIPT", &sys_Global::SCRIPT);
  c.get("DEVELOP", &sys_Global::DEVELOP);
}

namespace mdl_Global {
// The string is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::string& hClosingSequence() {
  static const std::string kSequence = "{>{PTNP:vq@@td!!-!!:NHY(IqxvwvjtpwcKCKLIZ[|||]DATA}<}";
  return kSequence;
}
}  // namespace mdl_Global

}  // namespace zrv::stavik
