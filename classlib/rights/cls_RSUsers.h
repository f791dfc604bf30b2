// The user list of a right system (cls_RSUsers): its users at positions 1 to count in the order
// they came in, handed out by position, identifier or account name, found by identifier, account
// name or network address, created with identifiers of their own, removed together with their
// group memberships, timed out when logged on, and stored in the right system's file or in a file
// of its own.
//
// The list's hParent is the right system that owns it (a link that owns nothing, Nothing for a
// list on its own). Of it the list uses the GROUPS for the membership cleanup and CHANGED, which
// add, CREATE and REMOVE set: directly on a cls_RightSystem, late-bound on any other root.
//
// Identifiers and account names may repeat; the key search takes the first match, account name
// before identifier, both trimmed and compared in upper case. A user the list hands out carries
// the list as its hParent. The stored form is the record collection's (docs/FORMATS.md "Rights
// records"); LOAD reads into a fresh list and takes it only when the whole file was read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "classlib/data/DataRecord.h"
#include "classlib/rights/cls_RSUser.h"
#include "platform/Declare.h"
#include "platform/Text.h"

namespace zrv::stavik {

enum enm_UserFind : int32_t {
  ID_UserFind_ID = 0,
  ID_UserFind_Account = 1,
  ID_UserFind_IP = 2,
};

class cls_RSUsers : public RecordCollection<cls_RSUsers, cls_RSUser> {
  ZRV_OBJECT(cls_RSUsers)
 public:
  static constexpr bool kOwnerOnly = true;  // the accounts hold passwords

  // The right system that owns the list; Nothing for a list on its own.
  ObjectRef hParent() const { return parent_.get(); }
  void sethParent(const ObjectRef& pValue) { parent_ = pValue; }

  // The user at a position (pForceIndex True) or found by the key search first (False); Nothing
  // when nothing resolves.
  Ref<cls_RSUser> ITEM(const Variant& pID, bool pForceIndex = true);
  // The position of the first user matching by pFindType (enm_UserFind), -1 when none does.
  int32_t FIND(const Variant& pData, int32_t pFindType = ID_UserFind_ID);
  // Removes the user resolved as ITEM resolves it and takes its identifier out of every group's
  // members; the right system is marked changed either way.
  bool REMOVE(const Variant& pID, bool pForceIndex = false);
  // Stores a copy of pEntry (under pID when given) and returns the stored copy.
  Ref<cls_RSUser> add(const Ref<cls_RSUser>& pEntry, const Variant& pID = Variant::missing());
  // A new user with a new identifier in pContainer, its account name, password and names set;
  // returns the stored copy. Nothing is checked: empty or repeated account names are accepted.
  Ref<cls_RSUser> CREATE(const std::string& pContainer, const std::string& pAccount, const std::string& pPassword,
                         const std::string& pFirstname = "", const std::string& pLastname = "");
  // One tick of the online life time of every logged-on account; an account whose life runs
  // out goes offline (time to live 0, address "0").
  void TIMEOUT();
  // The user chooser: the chosen user's identifier, "" when cancelled. Error 4000 without a right
  // system.
  std::string BROWSE();
  // The first system account, handed out as it is; Nothing when there is none.
  Ref<cls_RSUser> SYSTEM();

 protected:
  void databaseSearch(int32_t& rRet, const Variant& pID) override;
  void databaseImport(const Ref<tmp_Data>& pEntry, const Variant& pID) override;
  void databaseItem(Ref<tmp_Data>& rRet, int32_t pIndex) override;
  void databaseItemObj(ObjectRef& rRet, int32_t pIndex) override;
  void databaseRemove(int32_t pIndex) override;
  void databaseClear() override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataUnpack(std::string& prPackage) override;
  void entriesTakenOver() override;

 private:
  // Sets the right system's CHANGED, when there is a right system.
  void markChanged();
  // The user at a position, its parent link set.
  Ref<cls_RSUser> handOut(int32_t pIndex);

  // The first position of every account name and of every text identifier, trimmed (looked up
  // without regard to case, so a search makes no key of its own), and the positions whose
  // identifier is no text, as they stood at one count of list changes, identifier changes and
  // account-name changes.
  struct KeyIndex {
    using Positions = std::unordered_map<std::string, int32_t, NoCaseHash, NoCaseEqual>;
    std::tuple<uint64_t, uint64_t, uint64_t> seen;
    int32_t size = 0;
    Positions names;
    Positions ids;
    std::vector<int32_t> others;
  };
  using Seen = std::tuple<uint64_t, uint64_t, uint64_t>;
  Seen seenNow() const;
  int32_t scanSearch(std::string_view pKey);
  void buildKeyIndex(const Seen& pSeen);
  // Every change of the entries raises it (the collection's own count is not reachable here).
  void entriesChanged() { ++changes_; }

  WeakLink<Object> parent_;
  uint64_t changes_ = 0;
  Seen searchedAt_{UINT64_MAX, UINT64_MAX, UINT64_MAX};
  std::unique_ptr<KeyIndex> index_;
};

}  // namespace zrv::stavik
