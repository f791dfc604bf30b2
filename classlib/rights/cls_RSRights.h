// Catalogues of rights and settings and the right sets an account or group holds for them.
//
// cls_RSRight describes one right (or setting): its folder in the tree of rights, display texts,
// the state and value a holder gets when nothing else decides, and a free description of the
// value's form. cls_RSRights is a catalogue of definitions, listed by position (ITEM defaults to
// positions). cls_RSRightSet is one holder's state and value for the right of the same ID, and
// cls_RSRightSets a holder's collection with the four operations inheritance is built from
// (BASIC, INHERIT, ABSOLUTE, ALL). All four are the library's record template
// (classlib/data/DataRecord.h); the stored forms are in docs/FORMATS.md ("Rights records").
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "classlib/data/DataRecord.h"
#include "platform/Declare.h"
#include "platform/Text.h"

namespace zrv::stavik {

enum enm_RightState : int32_t {
  ID_RightState_Set = 1,
  ID_RightState_Unset = 0,
  ID_RightState_Inherit = -1,
};

class cls_RSRightSets;

class cls_RSRight : public DataRecord<cls_RSRight> {
  ZRV_OBJECT(cls_RSRight)
 public:
  std::string PATH = "unsorted\\";
  std::string NAME = "unknown right";
  std::string DESCRIPTION = "No description available";
  int32_t STATE = ID_RightState_Inherit;
  Variant VALUE = Variant(int16_t{0});
  std::string VALUEFORMAT = "{}";

  std::string ID() { return keyText(); }
  void letID(const std::string& pValue) { letKey(Variant(pValue)); }

  static constexpr auto kFields = std::make_tuple(&cls_RSRight::PATH, &cls_RSRight::NAME, &cls_RSRight::DESCRIPTION,
                                                  &cls_RSRight::STATE, &cls_RSRight::VALUE, &cls_RSRight::VALUEFORMAT);
};

class cls_RSRights : public RecordCollection<cls_RSRights, cls_RSRight> {
  ZRV_OBJECT(cls_RSRights)
 public:
  static constexpr bool kOwnerOnly = true;  // rights files sit beside accounts' passwords
  // Makes a definition from the arguments and stores a copy; no check for a repeated ID. An
  // omitted value stays the missing-argument marker.
  Ref<cls_RSRight> CREATE(const std::string& pID, const std::string& pPath, const std::string& pName,
                          const std::string& pDescription = "", int32_t pState = ID_RightState_Unset,
                          const Variant& pValue = Variant::missing(), const std::string& pValueFormat = "{}");
  // The rights windows: edit (or only show) the states of pRightSets against this catalogue. The
  // editing window puts the states back itself when the user cancels.
  void EDIT(const Ref<cls_RSRightSets>& pRightSets);
  void VIEW(const Ref<cls_RSRightSets>& pRightSets);
  // Appends a copy of each of the other catalogue's definitions, in its order, with its ID.
  void INCLUDE(const Ref<cls_RSRights>& pOtherRights);
};

class cls_RSRightSet : public DataRecord<cls_RSRightSet> {
  ZRV_OBJECT(cls_RSRightSet)
 public:
  int32_t STATE = ID_RightState_Unset;
  Variant VALUE;

  std::string ID() { return keyText(); }
  void letID(const std::string& pValue) { letKey(Variant(pValue)); }

  static constexpr auto kFields = std::make_tuple(&cls_RSRightSet::STATE, &cls_RSRightSet::VALUE);

 private:
  friend class cls_RSRightSets;
  // Held by more than one collection (a holder's totals copied from a group's): whoever changes
  // it, or hands it out, first puts a copy of its own in its place.
  bool shared_ = false;
  // Handed out by a collection: callers may hold it, so a copy of the collection copies it too.
  bool handedOut_ = false;
  // Made by the collections themselves, not brought in by a caller: until it is handed out nobody
  // else can reach it, so its ID changes only when they change it.
  bool own_ = false;
};

class cls_RSRightSets : public RecordCollection<cls_RSRightSets, cls_RSRightSet> {
  ZRV_OBJECT(cls_RSRightSets)
 public:
  static constexpr bool kOwnerOnly = true;  // rights files sit beside accounts' passwords
  // Totals are copied down to every member of a group: a copy from another collection of this
  // class shares its sets (copy on write, see dataCopy); other copies fill the sets this one has
  // (see RecordCollection::copyInPlace).
  static constexpr bool kCopyInPlace = true;
  void CLEAR();
  // Never nothing: a key that finds no set gives a new Unset set outside the collection. A text
  // key is an ID only (a text that begins with digits is never taken as a position); a number is
  // a position when no ID equals it, and always with pForceIndex True.
  Ref<cls_RSRightSet> ITEM(const Variant& pID, bool pForceIndex = false);
  // Resolved as ITEM resolves; False when nothing is found.
  bool REMOVE(const Variant& pID, bool pForceIndex = false);
  // The state of the set of that ID (resolved as a text key of ITEM), read without handing the
  // set out; none when the collection holds no set of that ID.
  std::optional<int32_t> stateOf(const std::string& pID);
  Ref<cls_RSRightSet> CREATE(const std::string& pID, int32_t pState = ID_RightState_Set,
                             const Variant& pValue = Variant::missing());
  // Takes the child's state and value wherever the child does not say Inherit; a right this
  // collection lacks is created with the child's state, Inherit included.
  void INHERIT(const Ref<cls_RSRightSets>& pChild);
  // Every Inherit state left becomes Unset; values stay.
  void ABSOLUTE();
  // A set for every definition this collection lacks, Unset with the missing-argument value.
  void ALL(const Ref<cls_RSRights>& pRights);
  // Every definition's default state and value where this collection lacks the right; a set that
  // says Inherit takes the default value and keeps saying Inherit.
  void BASIC(const Ref<cls_RSRights>& pRights);
  // This collection's sets become pOther's own sets, shared (each side copies a set before it
  // changes it or hands it out; sets a caller may hold are copied at once); the identifier stays.
  // False, with nothing changed, when pOther holds sets of a derived class.
  bool takeSetsOf(cls_RSRightSets& pOther);

 protected:
  // A copy from a collection of this class takes the other's sets themselves, marked shared:
  // a set is copied only when one of the holders changes it or hands it out. Sets the other
  // collection handed out are copied at once (their holders may change them).
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void entryHandedOut(int32_t pPosition) override;
  // Text keys are answered from the table of IDs while it holds; everything else as any
  // collection searches.
  void databaseSearch(int32_t& rRet, const Variant& pID) override;

 private:
  class Index;
  // The first position of every ID, trimmed and compared without regard to case, kept from one
  // operation to the next and shared with the collections that took these sets (takeSetsOf). It
  // holds while the list of entries stands as it did (entriesVersion) and no ID of a set changed.
  // The collections' own sets change IDs only through them; the IDs of the sets that others may
  // hold (handed out or brought in) are kept beside the table, and are compared whenever any ID
  // anywhere has changed since the table was last found to hold.
  struct IdTable {
    using Positions = std::unordered_map<std::string, int32_t, NoCaseHash, NoCaseEqual>;
    struct Exposed {
      int32_t position;
      std::string id;
    };
    std::shared_ptr<Positions> first;  // shared by every collection that holds the same sets
    Positions added;                    // first positions of the sets appended since it was shared
    std::vector<Exposed> exposed;
    uint64_t version = 0;
    uint64_t epoch = 0;
    int32_t find(std::string_view pKey) const;
    // The positions with the added ones folded in, for another collection to share.
    const std::shared_ptr<Positions>& shareable();
  };
  // The table when it still holds (checking the exposed IDs if need be), else none.
  IdTable* liveTable();
  // Builds the table over the sets as they stand; none when an ID is no text.
  IdTable* buildTable();
  // appendNew, the new set entered in the table while the table holds.
  Ref<cls_RSRightSet> appendIndexed(const std::string& pID, int32_t pState, const Variant& pValue);
  // The search without the companion, while nobody has asked for it (nobody can listen to it).
  int32_t searchDirect(const Variant& pID);
  // A new set stored as it is (the operations below make sets nobody else holds).
  Ref<cls_RSRightSet> appendNew(const std::string& pID, int32_t pState, const Variant& pValue);
  // The position a key resolves to, 0 for none.
  int32_t resolve(const Variant& pID, bool pForceIndex);
  // The set at a position, for a change: a shared one is first replaced by a copy of its own.
  cls_RSRightSet& writable(int32_t pPosition);
  // The set at a position, for reads only.
  cls_RSRightSet& readable(int32_t pPosition) const {
    return static_cast<cls_RSRightSet&>(*stored()[static_cast<size_t>(pPosition - 1)]);
  }

  std::optional<IdTable> table_;
};

}  // namespace zrv::stavik
