// The eight free texts of an installer project's setup front end. They are kept, stored and
// copied; the project's PARSE leaves them as they are.
#pragma once

#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_AIPTexts : public DataRecord<cls_AIPTexts> {
  ZRV_OBJECT(cls_AIPTexts)
 public:
  static constexpr const char* kVersion = "1.1";

  std::string WELCOME;
  std::string PREINSTALL;
  std::string PREUNINSTALL;
  std::string PREUPDATE;
  std::string POSTINSTALL;
  std::string POSTUPDATE;
  std::string POSTUNINSTALL;
  std::string README;  // stored from "1.1"

  static constexpr auto kFields =
      std::make_tuple(&cls_AIPTexts::WELCOME, &cls_AIPTexts::PREINSTALL, &cls_AIPTexts::PREUNINSTALL,
                      &cls_AIPTexts::PREUPDATE, &cls_AIPTexts::POSTINSTALL, &cls_AIPTexts::POSTUPDATE,
                      &cls_AIPTexts::POSTUNINSTALL, &cls_AIPTexts::README);

 protected:
  // Records "1.0" (without README, which keeps its value) and "1.1".
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
};

}  // namespace zrv::stavik
