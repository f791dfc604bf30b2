// The hosting application's description (sys_Global.APPLICATION, mdl_Global::hApplication): its
// folders (cls_AppFolders) and its registry base (cls_AppReg). Both stay empty until the
// application fills them; their defaults come from the running program's identity.
#pragma once

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_AppFolders;
class cls_AppReg;

class cls_Application : public Object {
  ZRV_OBJECT(cls_Application)
 public:
  cls_Application();
  Ref<cls_AppFolders> FOLDERS() const { return folders_; }
  Ref<cls_AppReg> REG() const { return reg_; }

 private:
  Ref<cls_AppFolders> folders_;
  Ref<cls_AppReg> reg_;
};

namespace mdl_Global {
// The calling thread's shared application description (sys_Global.APPLICATION).
Ref<cls_Application> hApplication();
}  // namespace mdl_Global

}  // namespace zrv::stavik
