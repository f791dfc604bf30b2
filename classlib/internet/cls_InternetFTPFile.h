// The FTP client's folder entries: cls_InternetFTPFile is one entry of a Unix long listing (name,
// size, date, owner, permission digits, folder flag), cls_InternetFTPFiles an ordered list of them
// that parses whole listings, merges other lists, finds names from a cursor near the last match
// and stores itself in record files (docs/FORMATS.md, "FTP folder entries").
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "classlib/system/cls_FileTool.h"
#include "platform/DateTime.h"

namespace zrv::stavik {

class cls_Collection;

enum enm_InternetFTPAttributes : int32_t {
  ID_InternetFTPAtt_Normal = 0,
  ID_InternetFTPAtt_ReadOnly = 1,
  ID_InternetFTPAtt_Directory = 2,
};

enum enm_InternetFTPDirSort : int32_t {
  ID_InternetFTPDirSort_Unknown = -1,
  ID_InternetFTPDirSort_Unix = 1,
};


class cls_InternetFTPFile : public DataRecord<cls_InternetFTPFile> {
  ZRV_OBJECT(cls_InternetFTPFile)
 public:
  static constexpr const char* kVersion = "1.1";

  std::string PATH;
  int32_t ATTRIBUTES = 0;
  int32_t SIZE = 0;
  Date DATETIME{};
  std::string USER;
  int32_t MODE = 0;

  std::string FILENAME() { return keyText(); }
  void letFILENAME(const std::string& pValue) { letKey(Variant(pValue)); }
  // Reads one listing line; True when it gave an entry worth keeping (not ".", ".." or empty).
  // A line of another style leaves the entry unchanged.
  bool PARSE(const std::string& pDirLine, int32_t pDirSort = ID_InternetFTPDirSort_Unknown);
  bool DIRECTORY() const { return (ATTRIBUTES & ID_InternetFTPAtt_Directory) != 0; }
  int32_t NEWER(const Ref<cls_InternetFTPFile>& pOther, Date pLastSyncDate, bool pPreferFirst = false,
                bool pPreferLast = false);

  static constexpr auto kFields = std::make_tuple(&cls_InternetFTPFile::PATH, &cls_InternetFTPFile::ATTRIBUTES,
                                                  &cls_InternetFTPFile::MODE, &cls_InternetFTPFile::SIZE,
                                                  &cls_InternetFTPFile::DATETIME, &cls_InternetFTPFile::USER);
  static constexpr auto kPackedFields =
      std::make_tuple(&cls_InternetFTPFile::PATH, &cls_InternetFTPFile::ATTRIBUTES, &cls_InternetFTPFile::SIZE,
                      &cls_InternetFTPFile::DATETIME, &cls_InternetFTPFile::USER, &cls_InternetFTPFile::MODE);

 protected:
  // Reads "1.1" and the older "1.0", which has no MODE.
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
};

class cls_InternetFTPFiles : public RecordCollection<cls_InternetFTPFiles, cls_InternetFTPFile> {
  ZRV_OBJECT(cls_InternetFTPFiles)
 public:
  Ref<cls_InternetFTPFile> CREATE(const Variant& pID = Variant::missing());
  Ref<cls_InternetFTPFile> add(const Ref<cls_InternetFTPFile>& pEntry, const std::string& pID = "");
  // Appends the kept entries of listing lines; the first line whose style is recognised fixes it.
  void PARSE(const Ref<cls_Collection>& pListing, int32_t pDirSort = ID_InternetFTPDirSort_Unknown,
             const std::string& pAddFolder = "");
  void MERGE(const Ref<cls_InternetFTPFiles>& pDirList);
  std::string LIST();
  void CLEAR();
  Ref<cls_Collection> COLLECTION();

  // Positions the list has room for before it grows again, and the search cursor.
  int32_t capacity() const { return capacity_; }
  int32_t cursor() const { return cursor_; }

 protected:
  void databaseSearch(int32_t& rRet, const Variant& pID) override;
  void databaseImport(const Ref<tmp_Data>& pEntry, const Variant& pID) override;
  void databaseClear() override;
  void databaseRemove(int32_t pIndex) override { eraseEntry(pIndex); }
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void entriesTakenOver() override;

 private:
  void grow(int32_t newCount);
  int32_t capacity_ = 0;
  int32_t cursor_ = 0;
};

}  // namespace zrv::stavik
