// The component cache: the descriptions of a store's installed components, held in memory.
//
// The cache writes no description file itself. The inspector ZRV_Fennick, started through the
// object tool for a component, examines it and writes its description file beside it. CHECK finds
// the components whose description file is missing or older than the component (by the two
// last-modified times alone; an equal time counts as current), has the inspector write those,
// and then loads the description files of all installed components. Inspectors run as separate
// programs and are never waited for: after a pass that started one, the cache waits 2 seconds of
// the clock (cls_Time.WAIT, events running) and tests the files again, at most three passes.
//
// ITEM finds a description by position (a number) or by name (a text, trimmed, in any case, cut to
// the component name, so a file path or a class identifier "name.class" finds it too); the text
// "2" is a name, never a position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_COMCenter;
class cls_COMInfo;
class cls_Process;

class cls_COMCache : public Object {
  ZRV_OBJECT(cls_COMCache)
 public:
  // Passes of inspector starts in one CHECK, and the wait after each pass that started one.
  static constexpr int kMaxPasses = 3;
  static constexpr double kPassWaitSeconds = 2.0;

  Ref<cls_COMCenter> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_COMCenter>& pValue) { parent_ = pValue; }
  void CHECK(const Ref<cls_Process>& pProcess);
  int32_t count() const { return static_cast<int32_t>(items_.size()); }
  Ref<cls_COMInfo> ITEM(const Variant& pIndexOrClass) const;

 private:
  WeakLink<cls_COMCenter> parent_;
  std::vector<Ref<cls_COMInfo>> items_;
};

}  // namespace zrv::stavik
