// Three switches of an installer option for the program that runs the installation. The library
// stores, packs and copies them; no job it makes depends on them.
#pragma once

#include <tuple>

#include "classlib/data/DataRecord.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_AIPOptionFlags : public DataRecord<cls_AIPOptionFlags> {
  ZRV_OBJECT(cls_AIPOptionFlags)
 public:
  bool REGISTERDLL = false;
  bool REGISTERWPU = false;
  bool MOVEDLL = false;

  static constexpr auto kFields =
      std::make_tuple(&cls_AIPOptionFlags::REGISTERDLL, &cls_AIPOptionFlags::REGISTERWPU, &cls_AIPOptionFlags::MOVEDLL);
};

}  // namespace zrv::stavik
