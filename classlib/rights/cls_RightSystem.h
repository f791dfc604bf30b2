// The root of one right system: the accounts, the container tree, the groups, the catalogues of
// rights and settings and the system-wide basic rights and presets, kept together in one record
// file coded with a password.
//
// The root owns its seven collections and none is ever missing: a field found empty when touched
// is given a new, empty collection first. The accounts', groups' and containers' collections reach
// the root through their hParent, a link that does not keep the root alive; they set CHANGED after
// their edits and read the catalogues and default sets while inheriting.
//
// Stored form: the version text "1.0", DATA.ID as held, then the seven collections' own records in
// the order USERS, CONTAINERS, GROUPS, RIGHTS, SETTINGS, RIGHTSDEF, SETTINGSDEF; no count and no
// end marker. Package: ID and the seven package texts. Both in docs/FORMATS.md ("Right system").
//
// LOAD reads into a fresh root and takes the result over only when the whole file was read: a
// missing file, a wrong password, a cut-off file or a record version nobody reads give False and
// leave the root, its collections and CHANGED as they were.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/data/DataRecord.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Collection;
class cls_RSUsers;
class cls_RSGroups;
class cls_RSContainers;
class cls_RSRights;
class cls_RSRightSets;

class cls_RightSystem : public DataRecord<cls_RightSystem> {
  ZRV_OBJECT(cls_RightSystem)
 public:
  static constexpr bool kOwnerOnly = true;  // the file holds the accounts' passwords

  cls_RightSystem();
  ~cls_RightSystem() override;

  // The collections; an empty field gets a new, empty collection when read. Setting one replaces
  // it (the accounts', groups' and containers' collection then links back to this root).
  Ref<cls_RSUsers> USERS();
  void setUSERS(const Ref<cls_RSUsers>& pValue);
  Ref<cls_RSContainers> CONTAINERS();
  void setCONTAINERS(const Ref<cls_RSContainers>& pValue);
  Ref<cls_RSGroups> GROUPS();
  void setGROUPS(const Ref<cls_RSGroups>& pValue);
  Ref<cls_RSRights> RIGHTS();
  void setRIGHTS(const Ref<cls_RSRights>& pValue);
  Ref<cls_RSRights> SETTINGS();
  void setSETTINGS(const Ref<cls_RSRights>& pValue);
  Ref<cls_RSRightSets> RIGHTSDEF();
  void setRIGHTSDEF(const Ref<cls_RSRightSets>& pValue);
  Ref<cls_RSRightSets> SETTINGSDEF();
  void setSETTINGSDEF(const Ref<cls_RSRightSets>& pValue);

  // True after any change since the last successful LOAD or SAVE; the editing operations of the
  // groups, containers and accounts and the rights windows set it, the root only clears it.
  bool CHANGED() const { return changed_; }
  void letCHANGED(bool pValue) { changed_ = pValue; }

  // False for any failure (see above); True clears CHANGED.
  bool LOAD(const std::string& pFile, const std::string& pPW = "");
  // Written owner-only and put in place atomically; True clears CHANGED.
  bool SAVE(const std::string& pFile, const std::string& pPW = "");
  // The administration window, modal, working on this root directly.
  void EDIT();
  // The chooser of accounts and groups: the IDs chosen, an empty collection when cancelled.
  Ref<cls_Collection> BROWSE(bool pMultiSelect = false);
  // Recomputes the effective rights and settings of every group and account, starting from the
  // groups that are no other group's member and the accounts that are in no group.
  void INHERIT();

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;

 private:
  // Links a collection back to this root (the three that have a back reference).
  void adopt(const Ref<cls_RSUsers>& users);
  void adopt(const Ref<cls_RSGroups>& groups);
  void adopt(const Ref<cls_RSContainers>& containers);
  // Takes over what a fresh root read from a file: its entries move into this root's collections.
  bool takeOverLoaded(const Ref<tmp_Data>& pFresh);

  Ref<cls_RSUsers> users_;
  Ref<cls_RSContainers> containers_;
  Ref<cls_RSGroups> groups_;
  Ref<cls_RSRights> rights_;
  Ref<cls_RSRights> settings_;
  Ref<cls_RSRightSets> rightsDef_;
  Ref<cls_RSRightSets> settingsDef_;
  bool changed_ = false;
};

}  // namespace zrv::stavik
