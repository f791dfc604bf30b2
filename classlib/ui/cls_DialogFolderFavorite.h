// The places a user marked in the file and folder dialogs: cls_DialogFolderFavorite is one folder
// path or address (its key URL) with a display text, a description and an icon,
// cls_DialogFolderFavorites the list the dialogs keep, in a record file (the library's record
// template, classlib/data/DataRecord.h) or as flat values in one registry key (docs/FORMATS.md,
// "Folder favourites in the registry").
//
// Unlike the template's lists, removing a favourite keeps the order of the others: the list is
// shown as the user arranged it.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_DialogFolderFavorite : public DataRecord<cls_DialogFolderFavorite> {
  ZRV_OBJECT(cls_DialogFolderFavorite)
 public:
  std::string TEXT;
  std::string DESCRIPTION;
  std::string ICON;

  std::string URL() { return keyText(); }
  void letURL(const std::string& pValue) { letKey(Variant(pValue)); }

  static constexpr auto kFields = std::make_tuple(&cls_DialogFolderFavorite::TEXT,
                                                  &cls_DialogFolderFavorite::DESCRIPTION,
                                                  &cls_DialogFolderFavorite::ICON);
};

class cls_DialogFolderFavorites : public RecordCollection<cls_DialogFolderFavorites, cls_DialogFolderFavorite> {
  ZRV_OBJECT(cls_DialogFolderFavorites)
 public:
  // An empty pText takes the last folder name of pURL.
  Ref<cls_DialogFolderFavorite> CREATE(const std::string& pURL, const std::string& pText = "",
                                       const std::string& pDescription = "", const std::string& pIcon = "");
  // Replaces the items by the list stored under pKey of hive pHKey (an enm_RegKey); a key ending
  // in "\" names the list "FolderFavorites" in it. True when a stored list was found.
  bool LOADREG(int32_t pHKey, const std::string& pKey);
  // Replaces the stored list by the items. True when every value was written.
  bool SAVEREG(int32_t pHKey, const std::string& pKey);
  void CLEAR() { clearEntries(); }
  // Removes the first favourite whose URL is pPath in any letter case.
  bool REMOVEFOLDER(const std::string& pPath);

 protected:
  void databaseRemove(int32_t pIndex) override { eraseEntry(pIndex); }
};

}  // namespace zrv::stavik
