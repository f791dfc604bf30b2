// The update program's service wrapper as far as the update engine asks it: the service's names,
// whether the process is the service and whether the service may use the desktop. Nothing is
// installed or controlled here; the program's service host replaces this class.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"

namespace zrv::pellor {

class cls_Service : public Object {
  ZRV_OBJECT(cls_Service)
 public:
  std::string NAME() const { return name_; }
  void letNAME(const std::string& value) { name_ = value; }
  std::string DISPLAYNAME() const { return displayName_; }
  void letDISPLAYNAME(const std::string& value) { displayName_ = value; }
  bool INTERACTIVE() const { return interactive_; }
  void letINTERACTIVE(bool pInterAct) { interactive_ = pInterAct; }
  // Not installed: 0.
  int32_t STATUS() { return 0; }
  // False: nothing starts this process as the service yet. Tests set what it answers.
  bool ISSERVICE() { return isService_; }

  void standInIsService(bool value) { isService_ = value; }

 private:
  std::string name_ = "UnnamedService";
  std::string displayName_;
  bool interactive_ = true;
  bool isService_ = false;
};

}  // namespace zrv::pellor
