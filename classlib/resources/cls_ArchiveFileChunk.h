// The chunk list of one archive entry: where the entry's content lies in the archive file.
//
// A chunk is a 1-based start position and a length; the content is the chunks joined in list
// order. Places run from 1 to count; place 0 is a spare that always reads 0, so the stored arrays
// have the bounds 0 to count. Stored (without a version text) as two Long arrays, the starts and
// the lengths; packed as PACK(identifier, starts, lengths).
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/data/DataOwner.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_ArchiveFileChunk : public Object, public DataOwner {
  ZRV_OBJECT(cls_ArchiveFileChunk)
 public:
  cls_ArchiveFileChunk();

  int32_t count() const noexcept { return static_cast<int32_t>(starts_.size()) - 1; }
  void add(int32_t pStart, int32_t pLen);
  // Puts a chunk at pPosition (1 to count + 1), moving the later ones up. Another place raises
  // the subscript error 9 and leaves the list as it was.
  void INSERT(int32_t pPosition, int32_t pStart, int32_t pLen);
  // Moves the last chunk into place pIndex; False for a place outside 0 to count.
  bool REMOVE(int32_t pIndex);
  // 0 for a place outside 0 to count.
  int32_t START(int32_t pIndex) const;
  int32_t SIZE(int32_t pIndex) const;
  void CLEAR();
  // Sets chunk pIndex (1 to count); another place raises 9 and changes nothing.
  void CHANGE(int32_t pIndex, int32_t pStart, int32_t pLen);

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;

 private:
  // Both arrays from stored or packed values; a pair that is no chunk list raises the archive's
  // damage error and leaves the list as it was.
  void takeArrays(const Variant& starts, const Variant& lengths);

  std::vector<int32_t> starts_{0};
  std::vector<int32_t> lengths_{0};
};

}  // namespace zrv::stavik
