// The header of a package archive: client fields and the list of entries (cls_ArchiveFile).
//
// Stored as the header record "2.0" (docs/FORMATS.md, "Package archives"); the older layout is
// read too. The fields PASSWORD, SIZE, DATETIME, NAME, AUTHOR, DESCRIPTION and PROPERTIES belong
// to the client: the archive never sets them, and PASSWORD is not the archive's password. Entries
// take places 1 to count; removing one moves the last entry into its place. Packed as
// PACK(identifier, PASSWORD, SIZE, DATETIME, NAME, AUTHOR, DESCRIPTION, PROPERTIES, entries as an
// object array 0 to count).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/data/DataOwner.h"
#include "classlib/data/cls_Propertylist.h"
#include "classlib/resources/cls_ArchiveFile.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_ArchiveHeader : public Object, public DatabaseOwner {
  ZRV_OBJECT(cls_ArchiveHeader)
 public:
  cls_ArchiveHeader();
  ~cls_ArchiveHeader() override;

  std::string PASSWORD;
  int32_t SIZE = 0;
  Date DATETIME;
  std::string NAME;
  std::string AUTHOR;
  std::string DESCRIPTION;
  Ref<cls_Propertylist> PROPERTIES();
  // Another list takes over; Nothing leaves a new empty list for the next use.
  void setPROPERTIES(const Ref<cls_Propertylist>& pValue) { properties_ = pValue; }

  // The header record alone in a new file, written through a record file with the password pPW;
  // False on any error.
  bool SAVE(const std::string& pFile, const std::string& pPW = "");
  // Empties the entry list; the fields stay.
  void CLEAR();
  // A header record from the start of pFile; False on any error.
  bool LOAD(const std::string& pFile, const std::string& pPW = "");
  // A text: the first entry whose FILENAME equals it, both trimmed and upper-cased; another value:
  // the entry at that place. Nothing when there is none.
  Ref<cls_ArchiveFile> FILE(const Variant& pIndexOrFilename);
  // Whether an entry has this identifier (not its name).
  bool EXISTS(const Variant& pID);
  int32_t count() const noexcept { return static_cast<int32_t>(entries_.size()); }
  // Removes the entry FILE finds; the last entry takes its place. False when there is none.
  bool REMOVE(const Variant& pIndexOrFilename);
  // Appends a copy of pEntry (with the identifier pID when given) and returns the copy.
  Ref<cls_ArchiveFile> add(const Ref<cls_ArchiveFile>& pEntry, const Variant& pID = Variant::missing());

  // For the archive: the entries in place order, and appending an entry without copying it.
  const std::vector<Ref<cls_ArchiveFile>>& entries() const noexcept { return entries_; }
  void append(Ref<cls_ArchiveFile> entry) { entries_.push_back(std::move(entry)); }
  // Removes the entry at a 1-based place as REMOVE does.
  void removeAt(int32_t place);
  // The 1-based place of the first entry whose name key (archive::nameKey) equals key, or 0.
  int32_t placeOf(std::string_view key) const;

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;

  void databaseCount(int32_t& rRet) override { rRet = count(); }
  void databaseSearch(int32_t& rRet, const Variant& pID) override;
  void databaseImport(const Ref<tmp_Data>& pEntry, const Variant& pID) override;
  void databaseItem(Ref<tmp_Data>& rRet, int32_t pIndex) override;
  void databaseItemObj(ObjectRef& rRet, int32_t pIndex) override;
  void databaseRemove(int32_t pIndex) override { removeAt(pIndex); }

 private:
  int32_t placeOfValue(const Variant& pIndexOrFilename) const;

  Ref<cls_Propertylist> properties_;
  std::vector<Ref<cls_ArchiveFile>> entries_;
};

}  // namespace zrv::stavik
