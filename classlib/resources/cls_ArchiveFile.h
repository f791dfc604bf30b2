// One entry of a package archive: a stored file with its internal name, times, client fields and
// the chunks that hold its content.
//
// Stored as the entry record "2.1" (docs/FORMATS.md, "Package archives"); "2.0" and "1.0" records
// are read too. HEADERPOS is the position of the entry's own record inside the archive file, set
// by the header just before the record is written. Packed as PACK(identifier, PATH, NAME, SIZE,
// DATETIME, DATEINFO, SORT, DESCRIPTION, Source, HEADERPOS, property list package, chunk package).
#pragma once

#include <cstdint>
#include <string>

#include "classlib/data/DataOwner.h"
#include "classlib/data/cls_Propertylist.h"
#include "classlib/resources/cls_ArchiveFileChunk.h"
#include "classlib/system/cls_FileTool.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_ArchiveFile : public Object, public DataOwner {
  ZRV_OBJECT(cls_ArchiveFile)
 public:
  cls_ArchiveFile();

  std::string PATH;  // internal folder, empty or ending in "\"
  std::string NAME;
  int32_t SIZE = 0;
  Date DATETIME;
  std::string DATEINFO;  // the three file times as the file tool's TIMEINFO text
  std::string SORT;      // the source's extension without the dot
  std::string DESCRIPTION;
  std::string Source;  // the file that was added
  int32_t HEADERPOS = 0;

  Ref<cls_Propertylist> PROPERTIES();
  Ref<cls_ArchiveFileChunk> CHUNKS();
  // PATH followed by NAME.
  std::string FILENAME() const { return PATH + NAME; }
  // True when that file is missing or older than the entry.
  bool UPDATE(const std::string& pPossiblyExistingFile);
  // The entry's DATETIME against the modification time of pFile2 (raises the file tool's error
  // for a missing file).
  int32_t NEWER(const std::string& pFile2);  // enm_FileCompare

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;

 private:
  Ref<cls_Propertylist> properties_;
  Ref<cls_ArchiveFileChunk> chunks_;
};

}  // namespace zrv::stavik
