// The batch part of a progress object (cls_Process.BATCH): hooks through which an operation
// announces the steps of a batch - a list title, an entry with its label and identifier, the
// entry being worked on or done, an entry that failed, the end, emptying the list.
//
// In this library the hooks do nothing and raise nothing: operations call them unconditionally and
// a host that shows batches gives them a body. The hooks are virtual, so a C++ host's subclass
// (installed with cls_Process::useBatch) is called through late binding too.
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_ProcessBatch : public Object {
  ZRV_OBJECT(cls_ProcessBatch)
 public:
  virtual void INIT(const std::string& pText);
  virtual void add(const std::string& pText, const Variant& pID);
  virtual void CHECK(const Variant& pID);
  virtual void ERROR(const Variant& pID);
  virtual void DONE();
  virtual void CLEAR();
};

}  // namespace zrv::stavik
