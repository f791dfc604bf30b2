// A control's own collection of the controls placed inside it, as its Controls member hands it
// out: Count, and Item by position (from 0) or by name. It reads the control's children each time,
// so it stays true as controls are added and removed; once the control is gone it is empty.
#pragma once

#include <cstdint>

#include "platform/Declare.h"

namespace zrv::forms {
class UserControl;
}

namespace zrv::kavrin {

class ContainedControls : public Object {
  ZRV_OBJECT(ContainedControls)
 public:
  ContainedControls() = default;
  explicit ContainedControls(const Ref<forms::UserControl>& owner) : owner_(owner) {}
  int32_t Count() const;
  // 9 for a position or name that is not there.
  ObjectRef Item(const Variant& Index) const;

 private:
  std::weak_ptr<forms::UserControl> owner_;
};

}  // namespace zrv::kavrin
