// Developer tools (sys_Global.DEVELOP, mdl_Global::hDevelop).
//
// CODEBASE is the developer's code-base folder, read from the values "Basepath" and then
// "Codebase" of Software\Talvor\Core\Settings, in the user hive first, then in the machine hive;
// the first stored folder that exists wins. When none exists the developer is to be asked for one
// through the dialog front (German texts); until the dialog library is there, CODEBASE answers the
// first stored folder even when it is missing, or "" when none is stored.
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Develop : public Object {
  ZRV_OBJECT(cls_Develop)
 public:
  std::string CODEBASE();
};

namespace mdl_Global {
// The calling thread's shared developer tools (sys_Global.DEVELOP).
Ref<cls_Develop> hDevelop();
}  // namespace mdl_Global

}  // namespace zrv::stavik
