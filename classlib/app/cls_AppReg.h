// The application's registry base (cls_Application.REG): where an application built on the
// framework keeps its own settings, "Software\<company>\<application>\" in the user hive.
//
// BASE is "" until FILL has run. FILL takes the company and the application name; a name left out
// or empty comes from the running program's declared identity (app::setIdentity, which the
// application object answers): the company is its legal notice, the application its title; where
// the program declared none, both are the program's name. A "\" in
// a given name would move the base into another key, so it becomes "_".
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_AppReg : public Object {
  ZRV_OBJECT(cls_AppReg)
 public:
  std::string BASE() const { return base_; }
  void FILL(const Variant& pCompany = Variant::missing(), const Variant& pApplication = Variant::missing());

 private:
  std::string base_;
};

}  // namespace zrv::stavik
