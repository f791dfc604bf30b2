// The registry service; see cls_Registry.h.
#include "classlib/system/cls_Registry.h"

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/system/RegistryDefaults.h"
#include "classlib/system/cls_RegistryDel.h"
#include "classlib/system/cls_RegistryEnum.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"

namespace zrv::stavik {

ZRV_CLASS(cls_Registry, kLibrary, ClassKind::NotCreatable, "") {
  c.propSet("DEL", &cls_Registry::DEL, &cls_Registry::setDEL);
  c.propSet("STORE", &cls_Registry::STORE, &cls_Registry::setSTORE);
  c.propSet("READ", &cls_Registry::READ, &cls_Registry::setREAD);
  c.propSet("ENUMS", &cls_Registry::ENUMS, &cls_Registry::setENUMS);
}

// sys_Global.REGISTRY asks for the same service name, so both getters give this one object.
ZRV_SERVICE("REG", cls_Registry);

namespace mdl_Global {
Ref<cls_Registry> hReg() { return Services::get<cls_Registry>("REG"); }
}  // namespace mdl_Global

cls_Registry::cls_Registry() {
  try {
    mdl_Registry::hEnsureSeeded();
  } catch (const Error&) {
    // Seeding is a convenience for the folder tools; a registry that cannot take it still works.
  }
}

Ref<cls_RegistryDel> cls_Registry::DEL() {
  if (!del_) del_ = make<cls_RegistryDel>();
  return del_;
}

Ref<cls_RegistryStore> cls_Registry::STORE() {
  if (!store_) store_ = make<cls_RegistryStore>();
  return store_;
}

Ref<cls_RegistryRead> cls_Registry::READ() {
  if (!read_) read_ = make<cls_RegistryRead>();
  return read_;
}

Ref<cls_RegistryEnum> cls_Registry::ENUMS() {
  if (!enums_) enums_ = make<cls_RegistryEnum>();
  return enums_;
}

}  // namespace zrv::stavik
