// The application's registry base (cls_Application.REG): where an application built on the
// framework keeps its own settings, "Software\<company>\<application>\" in the user hive.
//
// BASE is "" until FILL has run. FILL takes the company and the application name; a name left out
// or empty comes from the running program's identity: the application is the program's name, and
// so is the company, since a Linux program carries no legal notice to take a company from. A "\" in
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
