// Developer tools (sys_Global.DEVELOP, mdl_Global::hDevelop).
//
// CODEBASE is the developer's code-base folder, read from the values "Basepath" and then
// "Codebase" of Software\Talvor\Core\Settings, in the user hive first, then in the machine hive;
// the first stored folder that exists wins. When none exists the developer is told so and asked for
// a folder through the dialog front (German texts, reached by its service name from this layer),
// again and again until one is chosen or the developer confirms going on without one ("").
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
