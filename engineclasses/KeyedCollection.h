// The keyed collections of the engine classes (vectors, frames, textures, texture sets): the class
// library's record collection with the members every one of them has by the same names.
//
// Entries sit at positions 1 to COUNT and every position holds an entry (a package's empty place
// becomes a new entry when unpacked). ITEM is the default member and takes pID as a position
// unless pForceIndex is False; EXISTS looks identifiers up only; REMOVE moves the last entry into
// the gap; ADD stores a copy (SPAWN, then COPY) and returns the stored one; FREEID is the smallest
// whole number from 1 up that no entry carries. LOAD reads into a fresh collection and takes it
// over only when the whole file was read (a missing file, an unknown version, which a wrong
// password shows as, or a failure part-way give False and change nothing); SAVE replaces the file
// only once it is written out.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/data/DataRecord.h"
#include "platform/Text.h"

namespace zrv::lomast {

// A text without leading and trailing blanks, in upper case: how identifiers and names compare.
inline std::string keyText(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return upper(std::string_view(s).substr(b, s.find_last_not_of(' ') - b + 1));
}

template <class D, class Item>
class KeyedCollection : public stavik::RecordCollection<D, Item> {
  using Base = stavik::RecordCollection<D, Item>;

 public:
  int32_t COUNT() { return this->count(); }
  Ref<Item> ADD(const Ref<Item>& pEntry, const Variant& pID = Variant::missing()) { return this->add(pEntry, pID); }
  // Every number tried is one search of the identifiers.
  int32_t FREEID() {
    for (int32_t n = 1;; ++n)
      if (!this->EXISTS(Variant(n))) return n;
  }

 protected:
  KeyedCollection() = default;

  Ref<Item> lastEntry() { return this->ITEM(Variant(this->size()), true); }

  // The search of the texture collections: a text key is compared with the NAME of the entries
  // whose identifier is a text too; everything else with the identifier, as the plain search does.
  void searchNames(int32_t& rRet, const Variant& pID) {
    rRet = 0;
    const bool textKey = pID.isString();
    const std::string key = textKey ? keyText(pID.stringRef()) : std::string();
    const auto& items = this->stored();
    for (size_t i = 0; i < items.size(); ++i) {
      auto& entry = static_cast<Item&>(*items[i]);
      const Variant& id = entry.DATA()->identifier();
      const bool hit = textKey && id.isString() ? keyText(entry.NAME) == key : stavik::identifierMatches(pID, id);
      if (hit) {
        rRet = static_cast<int32_t>(i + 1);
        return;
      }
    }
  }
};

// The identifier of a package as the classes that keep whole numbers take it back: a text that
// holds no number raises 13, an empty one is 0.
inline int32_t packedNumber(const std::string& pText) {
  if (pText.empty()) return 0;
  return Variant(pText).toLong();
}

// A whole-number identifier over DATA.ID (Empty reads 0; a text that is no number raises 13).
inline int32_t numericId(const Variant& pID) { return pID.isEmpty() ? 0 : pID.toLong(); }

}  // namespace zrv::lomast
