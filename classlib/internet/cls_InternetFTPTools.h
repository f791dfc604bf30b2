// The FTP path tools: local paths with "\" and remote paths with "/", and the test whether a
// listing line has the fixed Unix long-listing layout. No state; the internet service hands out
// one shared instance.
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_InternetFTPTools : public Object {
  ZRV_OBJECT(cls_InternetFTPTools)
 public:
  Variant MAKELOCALPATH(const std::string& pPath);
  Variant MAKEREMOTEPATH(const std::string& pPath);
  int32_t DIRSORT(const std::string& pDirLine);
  std::string MAKEREMOTEROOTPATH(const std::string& pP);
};

}  // namespace zrv::stavik
