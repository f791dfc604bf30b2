// What an installer option declares it depends on: a plain list of texts, each at most once
// (compared without regard to case). Nothing in the library evaluates them; the option stores,
// copies and packs the list with its own record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/data/DataRecord.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_AIPDependencies : public DataRecord<cls_AIPDependencies> {
  ZRV_OBJECT(cls_AIPDependencies)
 public:
  // The text at a position from 1; an empty text outside 1 .. count.
  std::string ITEM(int32_t pIndex) const;
  // Whether a listed text equals pText without regard to case; pText is taken as it is.
  bool EXISTS(const std::string& pText) const;
  int32_t count() const { return static_cast<int32_t>(texts_.size()); }
  // The last text moves into the freed position; False outside 1 .. count.
  bool REMOVE(int32_t pIndex);
  // Appends pText trimmed, unless it is empty or listed already.
  void add(const std::string& pText);
  // Adds the pieces of a text: its lines when it has carriage returns, else its parts between
  // "/" when it has any, else its parts between ",".
  void IMPORT(const std::string& pData);
  std::string INFO() const;  // joined by ", "
  void CLEAR() { texts_.clear(); }
  std::string LIST() const;  // joined by CR LF

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;

 private:
  std::vector<std::string> texts_;
};

}  // namespace zrv::stavik
