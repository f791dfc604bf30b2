// The handle of a package archive (".zrv-arc"): one file holding many files under internal names,
// with a header record describing them (docs/FORMATS.md, "Package archives"). One object works on
// one archive at a time: OPENURL opens or creates it and reads its index, operations read entries
// and append content, CLOSEURL (or the release of the last reference) writes header, index and
// start items back.
//
// Crash safety: the start items at the top of the file are the only thing a reader trusts, so
// they always point at a complete header and index. Content, a new header and a new index are
// written behind everything the start items reference, synced, and the start items are rewritten
// last. An archive that was written back before therefore keeps its previous header and index as
// free space inside the data area at the next write-back (the data end moves behind them): the
// file grows until COMPRESS. COMPRESS and PASSWORD rewrite stored blocks, so they work on a copy
// beside the archive (its name with ".zrv-copy" appended), write it back completely, sync it and
// rename it over the archive; the next OPENURL removes a copy left over by an interruption.
//
// Readers check counts, chunk extents and header positions against the file before using them:
// damage raises 4000 "ARCHIVE" "The archive is damaged: ...", an index whose header positions lie
// outside the header area means a wrong password.
//
// The password only obfuscates: it keys the library's string coding (CRYPT/DECRYPT) of every
// block and record line and is never stored; it is no encryption.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "classlib/app/cls_Process.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_File.h"
#include "classlib/resources/cls_ArchiveHeader.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Archive : public Object {
  ZRV_OBJECT(cls_Archive)
 public:
  cls_Archive();
  ~cls_Archive() override;

  // The header in memory: a new empty header after every close.
  Ref<cls_ArchiveHeader> HEADER();
  void setHEADER(const Ref<cls_ArchiveHeader>& pValue);
  // Opens pFilename, creating a new archive when it is missing. An index that fails to read with
  // pPassword closes the object and raises 4000 "OPENURL" "Password incorrect.".
  void OPENURL(const std::string& pFilename, const std::string& pPassword = "",
               const Ref<cls_Process>& pProcess = nullptr);
  // Writes a changed archive back and closes it.
  void CLOSEURL();
  // Stores the file pFilename under pInfo's PATH and NAME, in place of an entry of that name; the
  // new entry takes pInfo's other fields.
  void add(const std::string& pFilename, const Ref<cls_ArchiveFile>& pInfo, const Ref<cls_Process>& pProcess = nullptr);
  // Stores the file pFilename under pInternalName (an existing entry of that name stays).
  void ADDDIRECT(const std::string& pFilename, const std::string& pInternalName,
                 const Ref<cls_Process>& pProcess = nullptr);
  // Writes the entry pFilename to pDestFile; an absent name does nothing. The destination is
  // written aside and renamed into place, so a failure keeps an existing one. An empty pDestFile
  // means the entry's stored Source path, which only allowExtractToSource permits.
  void EXTRACT(const std::string& pFilename, const std::string& pDestFile = "",
               const Ref<cls_Process>& pProcess = nullptr);
  // EXTRACT of several entries (internal name, destination) as one job: each destination written
  // aside as EXTRACT writes it, then all of them synced together and renamed into place in their
  // order, so no file stands under its final name before its content is on the disk. Absent
  // names are skipped. A failure leaves the files before it in place, as one EXTRACT after
  // another would have, and passes on.
  void hExtractJob(const std::vector<std::pair<std::string, std::string>>& pItems);
  // Writes the entry pFilename to pDestFile (Windows name, for errors; pDestHost its host path) as
  // the file toolbox's copy writes a file: aside in the destination's folder, then renamed into
  // place, not synced. The file gets the mode a created file gets and the entry's times. Meant for a
  // destination that does not exist (an installation's new files); one that does is replaced as
  // if it had not. False, with nothing written, when the archive holds no such entry.
  bool hExtractNew(const std::string& pFilename, const std::string& pDestFile, const std::string& pDestHost);
  Ref<cls_Collection> CONTENT(const std::string& pPath = "", bool pDirectories = false, bool pCascade = false,
                              bool pIncludeFullPathes = true, const Ref<cls_Process>& pProcess = nullptr);
  // Whether the index holds the name (trimmed, case ignored).
  bool EXISTS(const std::string& pFile);
  // The header's own entry when the header is loaded, else a copy read from the file; Nothing
  // when absent; a new empty entry when no archive is open.
  Ref<cls_ArchiveFile> FILEINFO(const std::string& pFile);
  bool RENAME(const std::string& pFileFrom, const std::string& pFileTo);
  // Removes entries whose chunks do not lie inside the data area; True when none was damaged.
  bool CHECK(bool pShowInfo = true, bool pAutoCorrect = true, const Ref<cls_Process>& pProcess = nullptr);
  bool DELETE(const std::string& pFile, bool pRaiseError = true, bool pCompress = false,
              const Ref<cls_Process>& pProcess = nullptr);
  // Fills the free areas of the data area by moving chunks down from its end.
  void COMPRESS(bool pAutoCheck = true, const Ref<cls_Process>& pProcess = nullptr);
  // Codes every stored block again with a new password.
  void PASSWORD(const std::string& pNewPassword, const Ref<cls_Process>& pProcess = nullptr);
  void HEADERLOAD(const Ref<cls_Process>& pProcess = nullptr);

  // The setting behind EXTRACT with an empty destination, off by default for the whole process:
  // the stored Source path was chosen by whoever built the archive. Even when allowed, a Source
  // that is not an absolute drive path ("C:\..."), or holds a ".." part or a "/", is refused.
  static void allowExtractToSource(bool pAllow);
  static bool extractToSourceAllowed();

  // The name of the working copy that COMPRESS and PASSWORD write beside a host file.
  static std::string copyNameOf(const std::string& hostPath);
  // Whether the host file is a copy that an interrupted rewrite left behind: a plain file that
  // begins with an archive's start items. Anything else under that name is somebody else's.
  static bool isLeftCopy(const std::string& copyHost);
  // Removes a copy an interrupted rewrite left beside the archive; other files stay.
  static void removeLeftCopy(const std::string& hostPath);

 private:
  struct BackWritten {
    int32_t indexPos;
    int32_t indexEnd;
  };

  Ref<cls_File> openArchive(int32_t mode, bool withPassword) const;
  static Ref<cls_File> openNamed(const std::string& name, int32_t mode, const std::string& password);
  void reset() noexcept;
  void rebuildIndex();
  void indexChanged();
  int32_t slotOf(std::string_view key) const;
  // New content goes behind everything the start items on disk reference.
  void moveDataEndBehindDisk() noexcept;
  void copyIn(const std::string& pFilename, const Ref<cls_ArchiveFile>& entry);
  // The entry of a name (Nothing when absent); an entry read from the file leaves rSource open.
  Ref<cls_ArchiveFile> entryOf(const std::string& pFilename, Ref<cls_File>& rSource);
  // Checks the entry's chunks against the data area and opens rSource when it is not open yet.
  void prepareContent(const Ref<cls_ArchiveFile>& entry, Ref<cls_File>& rSource) const;
  // EXTRACT's work; with rWaiting, the destination is left aside in it, unsynced, with its times.
  // False when the archive holds no such entry.
  bool extractEntry(const std::string& pFilename, const std::string& pDestFile, FileBase::Pending* rWaiting);
  // Hands the entry's content to write block by block, decoded; closes source.
  template <class Write>
  void readContent(const Ref<cls_ArchiveFile>& entry, const Ref<cls_File>& source, Write&& write);
  // Header at headerPos, the index behind it, synced; then the start items and the length.
  BackWritten writeBack(const std::string& name, const std::string& password, int32_t headerPos);
  // Every chunk inside the data area, and (for moving them) no two overlapping.
  void checkExtents(bool overlap) const;
  std::string makeCopy() const;
  void replaceWithCopy(const std::string& copyHost, int32_t headerPos, const std::string& password);

  std::string fileName_;
  std::string password_;
  Ref<cls_ArchiveHeader> header_;
  int32_t dataEnd_ = 0;
  int32_t indexPos_ = 0;
  // The end of what the start items on disk reference (the index end of a written-back archive).
  int32_t diskEnd_ = 0;
  std::vector<std::string> names_{std::string()};
  std::vector<int32_t> positions_{0};
  std::unordered_map<std::string, int32_t> firstSlot_;  // name key -> first index slot
  bool changed_ = false;
  bool headerLoaded_ = false;
};

}  // namespace zrv::stavik
