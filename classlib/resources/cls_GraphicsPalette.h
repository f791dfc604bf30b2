// A named, ordered list of colours with two selected colours and their positions: what the
// control library's palette control shows as a colour grid (left click selects COLOR1, right
// click COLOR2). A new palette holds 61 default colours.
//
// Colours sit at positions 1 to count; removal moves the last colour into the freed place. The
// selected colours and indexes are plain values the list never adjusts.
//
// Stored as the record "1.1" (docs/FORMATS.md, "Colour palettes"); "1.0" records, which lack the
// indexes, are read too. LOAD reads into a scratch palette and takes it over only when the record
// was read completely, so a wrong password, an unknown version or a damaged file leave the palette
// as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/data/DataOwner.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_GraphicsPalette : public Object, public DataOwner {
  ZRV_OBJECT(cls_GraphicsPalette)
 public:
  cls_GraphicsPalette();

  std::string NAME;
  int32_t COLOR1 = 0;
  int32_t COLOR2 = 0;
  int32_t COLOR1INDEX = 0;
  int32_t COLOR2INDEX = 0;

  // Removes the first position holding pColor as REMOVE does; False when there is none.
  bool REMOVECOLOR(int32_t pColor);
  // The last colour takes position pIndex; False outside 1 to count.
  bool REMOVE(int32_t pIndex);
  int32_t count() const noexcept { return static_cast<int32_t>(colors_.size()) - 1; }
  // The colour at pIndex, -1 outside 1 to count; setting outside that range does nothing.
  int32_t COLOR(int32_t pIndex) const;
  void letCOLOR(int32_t pIndex, int32_t pValue);
  // Empties the list; name and selected colours stay.
  void CLEAR();
  // Appends pColor and answers its position; -1 (nothing added) when pNoDoubles and it is there.
  int32_t add(int32_t pColor, bool pNoDoubles = true);
  // The first position of pColor, -1 when there is none.
  int32_t FIND(int32_t pColor) const;
  bool EXISTS(int32_t pColor) const { return FIND(pColor) > 0; }
  // The palette record of a record file (password pPW); False on any failure, the palette then
  // unchanged.
  bool LOAD(const std::string& pFile, const std::string& pPW = "");
  bool SAVE(const std::string& pFile, const std::string& pPW = "");

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;

 private:
  void takeOver(cls_GraphicsPalette& other);

  std::vector<int32_t> colors_{0};  // element 0 holds no colour, so the count is the last index
  bool readComplete_ = false;       // the last dataRead knew the version and read to the end
};

}  // namespace zrv::stavik
