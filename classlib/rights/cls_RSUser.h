// One account of a right system (cls_RSUser): a person, a service, a module or the system's own
// account. It bundles the account's log-on data (ACCOUNT), personal data (INFO), usage counters
// (STATS), a pool of named values applications keep per user (POOL), the user's own right and
// setting states (RIGHTS, SETTINGS) and the effective states INHERIT computes (TRIGHTS,
// TSETTINGS), which are copied and packed but never stored.
//
// The user reaches its right system through its list (hParent, a cls_RSUsers, whose hParent is
// the cls_RightSystem); both links own nothing, so a user never keeps its right system alive. Of
// the right system it reads RIGHTS, SETTINGS, RIGHTSDEF, SETTINGSDEF and sets CHANGED: directly on
// a cls_RightSystem, late-bound on any other object standing in as the root.
//
// Object members are never empty when read: an unset one is made anew, empty, and kept. ACCOUNT
// and INFO made by the user itself point back to it (their hParent); one a caller sets is taken
// as it is. Stored and packed forms in docs/FORMATS.md ("Rights records").
#pragma once

#include <cstdint>
#include <string>

#include "classlib/data/DataRecord.h"
#include "classlib/data/cls_Propertylist.h"
#include "classlib/rights/cls_RSRights.h"
#include "classlib/rights/cls_RSUserAccount.h"
#include "classlib/rights/cls_RSUserLogon.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_RSUsers;

enum enm_UserSort : int32_t {
  ID_UserSort_User = 0,
  ID_UserSort_Service = 1,
  ID_UserSort_Module = 2,
  ID_UserSort_System = 3,
};

class cls_RSUser : public DataRecord<cls_RSUser> {
  ZRV_OBJECT(cls_RSUser)
 public:
  // The list that holds the user; Nothing for a user on its own.
  Ref<cls_RSUsers> hParent() const { return parent_.get(); }
  void sethParent(const Ref<cls_RSUsers>& pValue) { parent_ = pValue; }

  // The kind of account (enm_UserSort); no value is refused.
  int32_t SORT = ID_UserSort_User;
  // The identifier of the container the user is filed in.
  std::string CONTAINER;

  Ref<cls_RSUserStats> STATS() { return data_record::present(stats_); }
  void setSTATS(const Ref<cls_RSUserStats>& pValue) { stats_ = pValue; }
  Ref<cls_RSUserAccount> ACCOUNT();
  void setACCOUNT(const Ref<cls_RSUserAccount>& pValue) {
    cls_RSUserAccount::namesChanged();
    account_ = pValue;
  }
  Ref<cls_RSUserInfo> INFO();
  void setINFO(const Ref<cls_RSUserInfo>& pValue) { info_ = pValue; }
  Ref<cls_Propertylist> POOL() { return data_record::present(pool_); }
  void setPOOL(const Ref<cls_Propertylist>& pValue) { pool_ = pValue; }
  Ref<cls_RSRightSets> RIGHTS() { return data_record::present(rights_); }
  void setRIGHTS(const Ref<cls_RSRightSets>& pValue) { rights_ = pValue; }
  Ref<cls_RSRightSets> SETTINGS() { return data_record::present(settings_); }
  void setSETTINGS(const Ref<cls_RSRightSets>& pValue) { settings_ = pValue; }
  Ref<cls_RSRightSets> TRIGHTS() { return data_record::present(trights_); }
  void setTRIGHTS(const Ref<cls_RSRightSets>& pValue) { trights_ = pValue; }
  Ref<cls_RSRightSets> TSETTINGS() { return data_record::present(tsettings_); }
  void setTSETTINGS(const Ref<cls_RSRightSets>& pValue) { tsettings_ = pValue; }

  // DATA.ID as text.
  std::string ID() { return keyText(); }
  void letID(const std::string& pValue) { letKey(Variant(pValue)); }

  // Opens the editor that fits SORT (a person's quick editor with pQuickEdit) and answers whether
  // the user confirmed. The right system is marked changed either way. Raises when the dialog
  // library gives no form; then nothing is touched.
  bool EDIT(bool pQuickEdit = false);
  // Renames the account by SORT: a person's rename window, a one-line input for services and
  // modules, a refusal for the system account. True when a new name was taken.
  bool RENAME();
  // Computes TRIGHTS and TSETTINGS: from a group's effective sets (pParent, a cls_RSGroup), or
  // without one from the right system's definitions and defaults (starting from empty sets, so
  // a revoked right or a deleted definition never stays in force); then the user's own states,
  // and whatever still inherits becomes unset. Error 4000 "INHERIT" outside a list.
  void INHERIT(const ObjectRef& pParent = nullptr);
  // INHERIT without a parent, given what the definitions and defaults make of empty sets (BASIC,
  // then INHERIT of the defaults, then ABSOLUTE): the right system computes that once for all its
  // users outside groups. The sets are shared, not copied.
  void inheritFromDefaults(cls_RSRightSets& pRights, cls_RSRightSets& pSettings);

  // The right system of the user's list, Nothing when there is none.
  ObjectRef rightSystem() const;

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;

 private:
  WeakLink<cls_RSUsers> parent_;
  Ref<cls_RSUserStats> stats_;
  Ref<cls_RSUserAccount> account_;
  Ref<cls_RSUserInfo> info_;
  Ref<cls_Propertylist> pool_;
  Ref<cls_RSRightSets> rights_;
  Ref<cls_RSRightSets> settings_;
  Ref<cls_RSRightSets> trights_;
  Ref<cls_RSRightSets> tsettings_;
};

}  // namespace zrv::stavik
