// The registry service (sys_Global.REGISTRY, the same object as sys_Global.REG, and
// mdl_Global::hReg inside the library): one per thread, reached by every part of the framework
// that keeps settings. It does nothing itself but hand out its four stateless workers, READ,
// STORE, DEL and ENUMS, each made when first asked for and kept as long as the service.
//
// Creating the service seeds the system values the library's folder tools read (see
// RegistryDefaults.h), once per process for the hive files in use.
#pragma once

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_RegistryDel;
class cls_RegistryStore;
class cls_RegistryRead;
class cls_RegistryEnum;

class cls_Registry : public Object {
  ZRV_OBJECT(cls_Registry)
 public:
  cls_Registry();

  Ref<cls_RegistryDel> DEL();
  void setDEL(const Ref<cls_RegistryDel>& pValue) { del_ = pValue; }
  Ref<cls_RegistryStore> STORE();
  void setSTORE(const Ref<cls_RegistryStore>& pValue) { store_ = pValue; }
  Ref<cls_RegistryRead> READ();
  void setREAD(const Ref<cls_RegistryRead>& pValue) { read_ = pValue; }
  Ref<cls_RegistryEnum> ENUMS();
  void setENUMS(const Ref<cls_RegistryEnum>& pValue) { enums_ = pValue; }

 private:
  Ref<cls_RegistryDel> del_;
  Ref<cls_RegistryStore> store_;
  Ref<cls_RegistryRead> read_;
  Ref<cls_RegistryEnum> enums_;
};

namespace mdl_Global {
// The calling thread's registry service.
Ref<cls_Registry> hReg();
}  // namespace mdl_Global

}  // namespace zrv::stavik
