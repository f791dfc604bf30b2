// The application's folders (cls_Application.FOLDERS): shared data, user data and samples, as
// Windows folder texts ending in "\" once the application has called FILL, "" before.
//
// FILL takes the three folders; one left out gets the usual place for the running program
// (shared data: the common application data folder + program name, user data: the user's local
// application data folder + program name; samples have no usual place and stay ""). A folder
// given as "" stays unset.
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_AppFolders : public Object {
  ZRV_OBJECT(cls_AppFolders)
 public:
  std::string SHAREDDATA() const { return sharedData_; }
  std::string USERDATA() const { return userData_; }
  std::string SAMPLES() const { return samples_; }
  void FILL(const Variant& pSharedData = Variant::missing(), const Variant& pUserData = Variant::missing(),
            const Variant& pSamples = Variant::missing());

 private:
  std::string sharedData_;
  std::string userData_;
  std::string samples_;
};

}  // namespace zrv::stavik
