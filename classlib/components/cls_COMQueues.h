// The component queues: the jobs that wait in the queue folders of a component store.
//
// A job is a file. A component file in the install queue is installed (the installed version of
// that name goes to the trash, the new file is copied in, registered and verified, the job is
// deleted); a file in the remove queue names an installed component to be removed. COMPAT keeps
// the compatibility folder a copy of the installed components, CLEAR empties the queues and the
// folders of the older layout, UPDATE takes the newer offers of the update queue into the install
// queue and runs it, FLAT brings a flat store in line with its root folder.
//
// A run reports through its progress object: the batch part announces and marks the steps, the
// error list collects the problems and is shown at the points the runs choose. When installed
// components are in use, the user decides in the access-denied window whether to retry, restart
// the computer, stop, or leave the program; the centre's DOREBOOT and DOQUIT carry the last two
// back to the client. A registration that fails, a dropped library that cannot be renamed and a
// remove job that cannot be deleted become error entries, and the run goes on.
#pragma once

#include <set>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_COMCenter;
class cls_Process;

class cls_COMQueues : public Object {
  ZRV_OBJECT(cls_COMQueues)
 public:
  Ref<cls_COMCenter> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_COMCenter>& pValue) { parent_ = pValue; }

  void INSTALL(const Ref<cls_Process>& pProcess, bool pBatchCreate = true);
  void REMOVE(const Ref<cls_Process>& pProcess, bool pBatchCreate = true);
  void COMPAT(const Ref<cls_Process>& pProcess, bool pBatchCreate = true);
  void CLEAR(const Ref<cls_Process>& pProcess, bool pCreateBatch = true, bool pClearAll = true);
  void UPDATE(const Ref<cls_Process>& pProcess);
  // Both parameters are accepted and not used: the pass makes its own progress object.
  void FLAT(const Ref<cls_Process>& pProcess, bool pBatchCreate = true);

  // FLAT with the progress object given, leaving the root files named in pLeftOut (full paths,
  // compared without regard to case) out of the install jobs.
  void flatWith(const Ref<cls_Process>& pProcess, const std::set<std::string>& pLeftOut);

 private:
  enum class AfterAccess { Retry, Ended, GoOn };
  // Shows the error list and the access-denied window and acts on the user's choice.
  AfterAccess askAccess(const Ref<cls_Process>& pProcess);

  WeakLink<cls_COMCenter> parent_;
};

}  // namespace zrv::stavik
