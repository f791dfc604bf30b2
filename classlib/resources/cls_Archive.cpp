/*
 * Reads, extends and writes back a single-file archive. A start record gives the end of the
 * content area and the place of an index; content comes first, then the header with the entries,
 * then the index of names and header positions. OPENURL reads the start record and the index, and
 * HEADERLOAD brings in the full header before entries are changed. Added content goes into the
 * file at once, but header and index wait in memory until CLOSEURL finds changed_ set and calls
 * writeBack. A failed open or close ends in reset.
 */
#include "classlib/resources/cls_Archive.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "classlib/Library.h"
#include "classlib/core/Enums.h"
#include "classlib/resources/ArchiveFormat.h"
#include "classlib/strings/cls_String.h"
#include "classlib/system/FileToolHost.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringCode.h"
#include "classlib/tools/cls_StringURL.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_Archive, kLibrary, ClassKind::Creatable, "") {
  c.propSet("HEADER", &cls_Archive::HEADER, &cls_Archive::setHEADER);
  c.method("OPENURL", &cls_Archive::OPENURL, {"pFilename", opt("pPassword", ""), opt("pProcess")});
  c.method("CLOSEURL", &cls_Archive::CLOSEURL);
  c.method("add", &cls_Archive::add, {"pFilename", "pInfo", opt("pProcess")});
  c.method("ADDDIRECT", &cls_Archive::ADDDIRECT, {"pFilename", "pInternalName", opt("pProcess")});
  c.method("EXTRACT", &cls_Archive::EXTRACT, {"pFilename", opt("pDestFile", ""), opt("pProcess")});
  c.method("CONTENT", &cls_Archive::CONTENT,
           {opt("pPath", ""), opt("pDirectories", false), opt("pCascade", false), opt("pIncludeFullPathes", true),
            opt("pProcess")});
  c.method("EXISTS", &cls_Archive::EXISTS, {"pFile"});
  c.method("FILEINFO", &cls_Archive::FILEINFO, {"pFile"});
  c.method("RENAME", &cls_Archive::RENAME, {"pFileFrom", "pFileTo"});
  c.method("CHECK", &cls_Archive::CHECK, {opt("pShowInfo", true), opt("pAutoCorrect", true), opt("pProcess")});
  c.method("DELETE", &cls_Archive::DELETE,
           {"pFile", opt("pRaiseError", true), opt("pCompress", false), opt("pProcess")});
  c.method("COMPRESS", &cls_Archive::COMPRESS, {opt("pAutoCheck", true), opt("pProcess")});
  c.method("PASSWORD", &cls_Archive::PASSWORD, {"pNewPassword", opt("pProcess")});
  c.method("HEADERLOAD", &cls_Archive::HEADERLOAD, {opt("pProcess")});
}

namespace {

std::atomic<bool> gExtractToSource{false};

// Waits until the file's (or folder's) content is on the disk.
void syncHostPath(const std::string& host, bool folder) {
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) raise(4000, "ARCHIVE", "Could not sync " + host + ": " + std::strerror(errno));
  const int rc = ::fsync(fd);
  const int e = errno;
  ::close(fd);
  // A file system may answer EINVAL when asked to sync a folder, so that one case passes; for a
  // regular file the same code is an error.
  if (rc != 0 && !(folder && e == EINVAL)) raise(4000, "ARCHIVE", "Could not sync " + host + ": " + std::strerror(e));
}

Array indexNames(const std::vector<std::string>& names) {
  Array a(VarType::String, 0, static_cast<int32_t>(names.size()) - 1);
  for (size_t i = 0; i < names.size(); ++i) a.setAt(i, Variant(names[i]));
  return a;
}

Array indexPositions(const std::vector<int32_t>& positions) {
  Array a(VarType::Long, 0, static_cast<int32_t>(positions.size()) - 1);
  for (size_t i = 0; i < positions.size(); ++i) a.setAt(i, Variant(positions[i]));
  return a;
}

// A new file with a fresh name in a host folder, made exclusively with the mode a created file
// gets (0666 less the umask, applied at creation), to be renamed into place later. Failures raise
// the platform's file errors under the destination's name.
temp::TempFile createBeside(const std::string& folder, const std::string& destination) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  int lastError = EEXIST;
  for (int attempt = 0; attempt < 100 && lastError == EEXIST; ++attempt) {
    unsigned char bytes[12];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
      lastError = errno;
      break;
    }
    std::string name = folder + "/.zrv-save-";
    for (unsigned char b : bytes) name += kAlphabet[b % (sizeof kAlphabet - 1)];
    name += ".zrv-tmp";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return temp::TempFile(std::move(name), std::string(), fd);
    lastError = errno;
  }
  switch (lastError) {
    case ENOENT:
    case ENOTDIR: raise(err::PathNotFound, destination);
    case EACCES:
    case EPERM:
    case EROFS: raise(err::PermissionDenied, destination);
    case ENOSPC:
    case EDQUOT: raise(err::DiskFull, destination);
    default: raise(err::PathFileAccess, destination);
  }
}

// A stored Source path that EXTRACT may write to: an absolute drive path without ".." parts and
// without "/".
bool acceptableSource(const std::string& source) {
  if (source.size() < 4 || source[1] != ':' || source[2] != '\\') return false;
  const unsigned char drive = static_cast<unsigned char>(source[0]);
  if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))) return false;
  if (source.find('/') != std::string::npos) return false;
  size_t from = 0;
  while (from <= source.size()) {
    size_t to = source.find('\\', from);
    if (to == std::string::npos) to = source.size();
    if (archive::trimmed(std::string_view(source).substr(from, to - from)) == "..") return false;
    from = to + 1;
  }
  return source.back() != '\\';
}

}  // namespace

cls_Archive::cls_Archive() = default;

// A destructor must not throw, so a failing write-back is swallowed here. A caller that needs to
// hear of it has to call CLOSEURL itself before letting the object go.
cls_Archive::~cls_Archive() {
  try {
    CLOSEURL();
  } catch (...) {
    reset();
  }
}

void cls_Archive::allowExtractToSource(bool pAllow) { gExtractToSource = pAllow; }
bool cls_Archive::extractToSourceAllowed() { return gExtractToSource; }

std::string cls_Archive::copyNameOf(const std::string& hostPath) { return hostPath + ".zrv-copy"; }

bool cls_Archive::isLeftCopy(const std::string& copyHost) {
  struct stat st {};
  if (::lstat(copyHost.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  try {
    auto f = make<cls_File>();
    f->setExistingOnly(true);
    if (!f->OPENURL(path::toWindows(copyHost), ID_FileOpen_Input, "", false, false)) return false;
    const Variant magic = f->READFNC();
    f->CLOSEURL();
    // The name alone is not enough for removeLeftCopy to delete: the first record must be one of
    // the two archive magics. A file that cannot be read counts as no copy and stays.
    return magic.isString() && (magic.stringRef() == archive::kMagicNew || magic.stringRef() == archive::kMagicWritten);
  } catch (const std::exception&) {
    return false;
  }
}

void cls_Archive::removeLeftCopy(const std::string& hostPath) {
  const std::string copy = copyNameOf(hostPath);
  if (isLeftCopy(copy)) ::unlink(copy.c_str());
}

Ref<cls_ArchiveHeader> cls_Archive::HEADER() {
  if (!header_) header_ = make<cls_ArchiveHeader>();
  return header_;
}

void cls_Archive::setHEADER(const Ref<cls_ArchiveHeader>& pValue) { header_ = pValue; }

Ref<cls_File> cls_Archive::openNamed(const std::string& name, int32_t mode, const std::string& password) {
  auto f = make<cls_File>();
  // Only the creation of a new archive (or of an extracted file) makes a file; every other open
  // finds the file it was checked for, or fails.
  f->setExistingOnly(mode != ID_FileOpen_Output);
  f->OPENURL(name, mode, "", true, false);
  if (!password.empty()) f->PASSWORD(password, false);
  return f;
}

// The password is set on the file for the header and index records. The start record is stored
// plain, and content is coded block by block in copyIn and readContent, so opens for these alone
// pass false.
Ref<cls_File> cls_Archive::openArchive(int32_t mode, bool withPassword) const {
  return openNamed(fileName_, mode, withPassword ? password_ : std::string());
}

void cls_Archive::reset() noexcept {
  fileName_.clear();
  password_.clear();
  dataEnd_ = 0;
  indexPos_ = 0;
  diskEnd_ = 0;
  changed_ = false;
  headerLoaded_ = false;
  header_ = make<cls_ArchiveHeader>();
  // One unused slot stays at index 0, so real entries count from 1 and slotOf can answer 0 for a
  // name that is not held.
  names_.assign(1, std::string());
  positions_.assign(1, 0);
  firstSlot_.clear();
}

void cls_Archive::indexChanged() {
  firstSlot_.clear();
  // try_emplace keeps the first slot when names share a key: slots 2 and 5 with one key give 2.
  // The map holds slot numbers, so it must be rebuilt after each change to names_.
  for (size_t i = 1; i < names_.size(); ++i) firstSlot_.try_emplace(archive::nameKey(names_[i]), static_cast<int32_t>(i));
}

int32_t cls_Archive::slotOf(std::string_view key) const {
  const auto it = firstSlot_.find(std::string(key));
  return it == firstSlot_.end() ? 0 : it->second;
}

void cls_Archive::rebuildIndex() {
  const auto& entries = HEADER()->entries();
  names_.assign(1, std::string());
  positions_.assign(1, 0);
  names_.reserve(entries.size() + 1);
  positions_.reserve(entries.size() + 1);
  for (const auto& e : entries) {
    names_.push_back(e->PATH + e->NAME);
    positions_.push_back(e->HEADERPOS);
  }
  indexChanged();
}

// Moves new writes behind the header and index that the start record on disk still points to. With
// content ending at 1000 and the index ending at 1500, the next byte goes to 1500, and the old
// header and index stay readable until writeBack replaces the start record. HEADERLOAD has to run
// before this, because it looks for the header at dataEnd_.
void cls_Archive::moveDataEndBehindDisk() noexcept {
  if (dataEnd_ < diskEnd_) dataEnd_ = diskEnd_;
}

void cls_Archive::OPENURL(const std::string& pFilename, const std::string& pPassword,
                          const Ref<cls_Process>& /*pProcess*/) {
  CLOSEURL();
  fileName_ = pFilename;
  password_ = pPassword;
  try {
    const std::string host = path::toHost(fileName_);
    if (!host.empty()) removeLeftCopy(host);
    // A missing file is created straight away with the start record alone. Index position 0 means
    // that no index was written yet, and the empty header in memory already counts as loaded.
    if (!mdl_Global::hFile()->EXISTS(fileName_)) {
      header_ = make<cls_ArchiveHeader>();
      auto f = openArchive(ID_FileOpen_Output, false);
      Variant items[] = {Variant(archive::kMagicNew), Variant(static_cast<int16_t>(archive::kDataStart)),
                         Variant(static_cast<int16_t>(0))};
      f->STORE(items);
      f->CLOSEURL();
      dataEnd_ = archive::kDataStart;
      indexPos_ = 0;
      diskEnd_ = dataEnd_;
      headerLoaded_ = true;
      return;
    }
    int32_t size = 0;
    {
      auto f = openArchive(ID_FileOpen_Input, false);
      size = f->SIZE();
      f->READFNC();  // the magic text plays no part
      dataEnd_ = f->READFNC().toLong();
      indexPos_ = f->READFNC().toLong();
      f->CLOSEURL();
    }
    // Positions count from 1, so with a size of 100 the content may end at 101, just behind the
    // last byte. kDataStart passes even in a shorter file, since a new archive holds nothing but
    // its start record.
    if (dataEnd_ < archive::kDataStart || (dataEnd_ > int64_t{size} + 1 && dataEnd_ != archive::kDataStart))
      archive::damaged("the data end lies outside the file");
    if (indexPos_ != 0 && (indexPos_ < dataEnd_ || indexPos_ > size)) archive::damaged("the index lies outside the file");
  } catch (...) {
    reset();
    throw;
  }
  diskEnd_ = dataEnd_;
  names_.assign(1, std::string());
  positions_.assign(1, 0);
  try {
    auto f = openArchive(ID_FileOpen_Input, true);
    if (indexPos_ != 0) {
      f->letPOSITION(indexPos_);
      const Variant names = f->READFNC();
      const Variant positions = f->READFNC();
      diskEnd_ = f->POSITION();
      if (!names.isArray() || !positions.isArray()) archive::damaged("the index is no pair of arrays");
      const Array& n = names.array();
      const Array& p = positions.array();
      if (n.dimensions() != 1 || p.dimensions() != 1 || n.lbound() != 0 || p.lbound() != 0 || n.ubound() != p.ubound())
        archive::damaged("the index arrays do not match");
      const auto count = static_cast<size_t>(n.ubound()) + 1;
      std::vector<std::string> newNames(1);
      std::vector<int32_t> newPositions(1, 0);
      newNames.reserve(count);
      newPositions.reserve(count);
      for (size_t i = 1; i < count; ++i) {
        const int32_t pos = p.at(i).toLong();
        if (pos < dataEnd_ || pos >= indexPos_) archive::damaged("a header position lies outside the header");
        newNames.push_back(n.at(i).toString());
        newPositions.push_back(pos);
      }
      names_ = std::move(newNames);
      positions_ = std::move(newPositions);
    }
    f->CLOSEURL();
  } catch (const Error&) {
    // With a wrong password the coded index reads as nonsense, which cannot be told from damage
    // here, so an Error in this block is reported as a wrong password in both cases.
    reset();
    archive::wrongPassword("OPENURL");
  }
  indexChanged();
  headerLoaded_ = false;
}

void cls_Archive::HEADERLOAD(const Ref<cls_Process>& /*pProcess*/) {
  // A second read would replace header_ and lose entries added or renamed in memory since the
  // first.
  if (headerLoaded_) return;
  auto f = openArchive(ID_FileOpen_Input, true);
  f->letPOSITION(dataEnd_);
  if (f->ENDOFFILE()) {
    // Never written back: the archive has no header record, and the header in memory (empty, or
    // what was added since opening) is its header.
    f->CLOSEURL();
    headerLoaded_ = true;
    return;
  }
  auto header = make<cls_ArchiveHeader>();
  header->DATA()->READ(f);
  f->CLOSEURL();
  header_ = std::move(header);
  headerLoaded_ = true;
}

// Writes the header at headerPos and the index directly behind it, then points the start record at
// both. The next open reads headerPos as the content's end. For the old state to survive an
// interruption, headerPos must lie behind the old index, as CLOSEURL arranges.
cls_Archive::BackWritten cls_Archive::writeBack(const std::string& name, const std::string& password,
                                                int32_t headerPos) {
  const std::string host = path::toHost(name);
  BackWritten at{};
  {
    auto f = openNamed(name, ID_FileOpen_Append, password);
    f->letPOSITION(headerPos);
    HEADER()->DATA()->STORE(f);
    // The rebuild comes after the header STORE and before the index is built, so the index takes
    // each entry's HEADERPOS as it stands once the header is written.
    rebuildIndex();
    at.indexPos = f->POSITION();
    Variant items[] = {Variant(indexNames(names_)), Variant(indexPositions(positions_))};
    f->STORE(items);
    at.indexEnd = f->POSITION();
    f->CLOSEURL();
  }
  // Header and index must be on disk before the start record names them. Otherwise a power cut
  // could leave a start record that points at bytes never written.
  syncHostPath(host, false);
  {
    auto f = openNamed(name, ID_FileOpen_Append, std::string());
    f->letPOSITION(1);
    Variant items[] = {Variant(archive::kMagicWritten), Variant(headerPos), Variant(at.indexPos)};
    f->STORE(items);
    f->CLOSEURL();
  }
  syncHostPath(host, false);
  mdl_Global::hFile()->letSIZE(name, at.indexEnd + archive::kSlack);
  return at;
}

void cls_Archive::CLOSEURL() {
  if (fileName_.empty()) {
    changed_ = false;
    headerLoaded_ = false;
    return;
  }
  try {
    if (changed_) {
      // The header is read from the old dataEnd_, so it must be loaded before the next line moves
      // that mark. After RENAME alone the mark still moves, and the new header goes behind the old
      // index.
      HEADERLOAD();
      moveDataEndBehindDisk();
      writeBack(fileName_, password_, dataEnd_);
    }
  } catch (...) {
    reset();
    throw;
  }
  reset();
}

void cls_Archive::copyIn(const std::string& pFilename, const Ref<cls_ArchiveFile>& entry) {
  moveDataEndBehindDisk();
  auto target = openArchive(ID_FileOpen_Append, false);
  target->letPOSITION(dataEnd_);
  auto source = openNamed(pFilename, ID_FileOpen_Binary, std::string());
  changed_ = true;
  const int32_t length = source->SIZE();
  // The sum is taken in 64 bits because positions are 32-bit: 2,000,000,000 plus 200,000,000
  // exceeds 2,147,483,647 and is refused before any content is written.
  if (static_cast<int64_t>(dataEnd_) + length > INT32_MAX)
    raise(4000, "ARCHIVE", "The archive would grow beyond 2 GiB: " + pFilename);
  int32_t copied = 0;
  while (copied < length) {
    std::string block = source->READDIRECT(std::min(archive::kBlockSize, length - copied));
    if (block.empty()) raise(err::InputPastEnd);
    copied += static_cast<int32_t>(block.size());
    // Each block is coded by itself, and readContent decodes in steps of kBlockSize from the
    // chunk's start, so both must keep the same step. The coded block must also keep its length,
    // because dataEnd_ and the chunk advance by the plain length.
    if (!password_.empty()) block = cls_StringCode::crypt(block, password_, true);
    target->STOREDIRECT(block);
  }
  source->CLOSEURL();
  target->CLOSEURL();
  entry->SIZE = length;
  entry->CHUNKS()->add(dataEnd_, length);
  HEADER()->append(entry);
  // Moved only after the whole copy succeeded: 300 bytes at 1500 are recorded as chunk 1500, 300
  // and the next copy starts at 1800. After a failure the mark stays, and the next write begins
  // over the partial bytes.
  dataEnd_ += length;
}

void cls_Archive::ADDDIRECT(const std::string& pFilename, const std::string& pInternalName,
                            const Ref<cls_Process>& /*pProcess*/) {
  // Loaded before copyIn appends, because a later load would replace the header and drop the new
  // entry.
  HEADERLOAD();
  auto entry = make<cls_ArchiveFile>();
  const auto files = mdl_Global::hFile();
  entry->DATEINFO = files->TIMEINFO(pFilename);
  entry->DATETIME = files->DATETIME(pFilename, false);
  entry->PATH = cls_StringURL::path(pInternalName);
  entry->NAME = cls_StringURL::file(pInternalName);
  entry->SORT = cls_StringURL::postfix(pFilename);
  entry->Source = pFilename;
  copyIn(pFilename, entry);
}

void cls_Archive::add(const std::string& pFilename, const Ref<cls_ArchiveFile>& pInfo,
                      const Ref<cls_Process>& /*pProcess*/) {
  if (!pInfo) raise(err::ObjectNotSet);
  HEADERLOAD();
  DELETE(pInfo->PATH + pInfo->NAME, false, false);
  auto entry = make<cls_ArchiveFile>();
  entry->DATA()->COPY(pInfo);
  // The chunks copied from pInfo describe where its earlier content lies; left in, they would stay
  // listed beside the new one and readContent would read them too.
  entry->CHUNKS()->CLEAR();
  entry->SORT = cls_StringURL::postfix(pFilename);
  entry->Source = pFilename;
  copyIn(pFilename, entry);
}

// Once the header is loaded it is the one to ask, since copyIn adds entries there and not to the
// index. Places count from 1, and 0 means no such entry. Before that, a single record is read at
// its indexed position and rSource stays open for the content.
Ref<cls_ArchiveFile> cls_Archive::entryOf(const std::string& pFilename, Ref<cls_File>& rSource) {
  const std::string key = archive::nameKey(pFilename);
  Ref<cls_ArchiveFile> entry;
  // One open serves the entry record (coded lines) and the content (raw bytes, never coded by the
  // record file).
  if (headerLoaded_) {
    const int32_t place = HEADER()->placeOf(key);
    if (place > 0) entry = HEADER()->entries()[static_cast<size_t>(place) - 1];
  } else if (const int32_t slot = slotOf(key); slot > 0) {
    rSource = openArchive(ID_FileOpen_Input, true);
    rSource->letPOSITION(positions_[static_cast<size_t>(slot)]);
    entry = make<cls_ArchiveFile>();
    entry->DATA()->READ(rSource);
  }
  return entry;
}

// Checks each chunk before the destination is opened, so a damaged entry does not cost an existing
// file. With dataEnd_ 1800 a chunk at 1500 may hold 300 bytes but not 301; 64-bit sums keep large
// values from wrapping.
void cls_Archive::prepareContent(const Ref<cls_ArchiveFile>& entry, Ref<cls_File>& rSource) const {
  const auto chunks = entry->CHUNKS();
  for (int32_t k = 1; k <= chunks->count(); ++k) {
    const int64_t start = chunks->START(k);
    const int64_t length = chunks->SIZE(k);
    if (length < 0 || start < archive::kDataStart || start + length > dataEnd_)
      archive::damaged("a chunk of " + entry->FILENAME() + " lies outside the data area");
  }
  if (!rSource) rSource = openArchive(ID_FileOpen_Input, false);
}

template <class Write>
void cls_Archive::readContent(const Ref<cls_ArchiveFile>& entry, const Ref<cls_File>& source, Write&& write) {
  const auto chunks = entry->CHUNKS();
  for (int32_t k = 1; k <= chunks->count(); ++k) {
    source->letPOSITION(chunks->START(k));
    const int32_t length = chunks->SIZE(k);
    int32_t copied = 0;
    while (copied < length) {
      const int32_t want = std::min(archive::kBlockSize, length - copied);
      std::string block = source->READDIRECT(want);
      // A short read raises before the block is decoded or written, so the caller can discard the
      // target instead of keeping a cut file.
      if (static_cast<int32_t>(block.size()) != want)
        archive::damaged("a chunk of " + entry->FILENAME() + " reaches beyond the file");
      if (!password_.empty()) block = cls_StringCode::decrypt(block, password_, true);
      write(block);
      copied += want;
    }
  }
  source->CLOSEURL();
}

void cls_Archive::EXTRACT(const std::string& pFilename, const std::string& pDestFile,
                          const Ref<cls_Process>& /*pProcess*/) {
  extractEntry(pFilename, pDestFile, nullptr);
}

void cls_Archive::hExtractJob(const std::vector<std::pair<std::string, std::string>>& pItems) {
  // Bounds the descriptors and temporary files a long job holds at once.
  constexpr size_t kBatch = 256;
  std::vector<FileBase::Pending> waiting;
  try {
    for (const auto& [name, dest] : pItems) {
      FileBase::Pending file;
      if (!extractEntry(name, dest, &file)) continue;
      waiting.push_back(std::move(file));
      // commitPending has to empty the vector for the next batch. With 600 entries found, files
      // take their names after 256 and 512, and the last 88 after the loop.
      if (waiting.size() >= kBatch) FileBase::commitPending(waiting);
    }
  } catch (...) {
    // The files written before the failure take their places, as one EXTRACT after another
    // would have left them; the failure is what the caller hears about.
    try {
      FileBase::commitPending(waiting);
    } catch (...) {
      FileBase::dropPending(waiting);
    }
    throw;
  }
  FileBase::commitPending(waiting);
}

bool cls_Archive::extractEntry(const std::string& pFilename, const std::string& pDestFile,
                               FileBase::Pending* rWaiting) {
  Ref<cls_File> source;
  const Ref<cls_ArchiveFile> entry = entryOf(pFilename, source);
  if (!entry) return false;

  std::string dest = pDestFile;
  if (dest.empty()) {
    if (!extractToSourceAllowed())
      raise(4000, "EXTRACT", "Extracting to the stored source path is not allowed: " + entry->FILENAME());
    if (!acceptableSource(entry->Source))
      raise(4000, "EXTRACT", "The stored source path is refused: " + entry->Source);
    dest = entry->Source;
  }
  prepareContent(entry, source);
  auto target = make<cls_File>();
  target->setDeferCommit(rWaiting != nullptr);
  target->OPENURL(dest, ID_FileOpen_Output, "", true, false);
  try {
    readContent(entry, source, [&](std::string& block) { target->STOREDIRECT(block); });
    target->CLOSEURL();
  } catch (...) {
    target->discard();
    throw;
  }
  if (rWaiting == nullptr) {
    if (!entry->DATEINFO.empty()) mdl_Global::hFile()->letTIMEINFO(dest, entry->DATEINFO);
    return true;
  }
  *rWaiting = target->takePending();
  // The times go on before the file takes its name; a file we may not write keeps its own, as
  // with EXTRACT.
  struct timespec times[2];
  if (!entry->DATEINFO.empty() && ::access(rWaiting->temp.c_str(), W_OK) == 0 &&
      filetool::timesOfInfo(entry->DATEINFO, times))
    (void)::utimensat(AT_FDCWD, rWaiting->temp.c_str(), times, 0);
  return true;
}

// Writes to a temporary file in the destination folder and renames it into place, so a reader sees
// the old file or the complete new one. pDestHost is the path used; pDestFile only names the file
// in errors.
bool cls_Archive::hExtractNew(const std::string& pFilename, const std::string& pDestFile,
                              const std::string& pDestHost) {
  Ref<cls_File> source;
  const Ref<cls_ArchiveFile> entry = entryOf(pFilename, source);
  if (!entry) return false;
  prepareContent(entry, source);
  if (pDestHost.empty()) raise(err::PathNotFound, pDestFile);
  const size_t slash = pDestHost.rfind('/');
  // rename cannot cross file systems, so the temporary file needs the destination's own folder:
  // /a/b gives /a, /b gives /, and a bare b gives the current folder.
  const std::string folder =
      slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : pDestHost.substr(0, slash);
  temp::TempFile out = createBeside(folder, pDestFile);
  try {
    readContent(entry, source, [&](const std::string& block) {
      for (size_t done = 0; done < block.size();) {
        const ssize_t n = ::write(out.fd(), block.data() + done, block.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) raise(errno == ENOSPC || errno == EDQUOT ? err::DiskFull : err::PathFileAccess, pDestFile);
        done += static_cast<size_t>(n);
      }
    });
    // The entry's times before the file takes its name.
    struct timespec times[2];
    if (filetool::timesOfInfo(entry->DATEINFO, times)) (void)::futimens(out.fd(), times);
    out.close();
    if (::rename(out.host().c_str(), pDestHost.c_str()) != 0) raise(err::PathFileAccess, pDestFile);
  } catch (...) {
    out.close();
    ::unlink(out.host().c_str());
    throw;
  }
  return true;
}

Ref<cls_Collection> cls_Archive::CONTENT(const std::string& pPath, bool pDirectories, bool pCascade,
                                         bool pIncludeFullPathes, const Ref<cls_Process>& /*pProcess*/) {
  auto result = make<cls_Collection>();
  result->RULE = ID_CollRule_AllowEmpty;
  std::string folder = cls_StringURL::path(pPath);
  if (!folder.empty() && folder.front() == '\\') folder.erase(0, 1);
  std::string mask = cls_StringURL::file(pPath);
  if (mask.empty()) mask = "*";
  const std::string folderKey = upper(folder);
  std::unordered_set<std::string> held;
  const auto addFolder = [&](const std::string& candidate, std::string_view last) {
    if (held.contains(upper(candidate)) || !cls_String::match(last, mask, true)) return;
    held.insert(upper(candidate));
    result->add(candidate);
  };
  for (size_t i = 1; i < names_.size(); ++i) {
    const std::string& name = names_[i];
    if (name.empty() || name.size() < folder.size()) continue;
    if (upper(std::string_view(name).substr(0, folder.size())) != folderKey) continue;
    const std::string rest = name.substr(folder.size());
    const std::string restFolder = cls_StringURL::path(rest);
    const bool below = restFolder.find('\\') != std::string::npos;
    if (!pCascade) {
      if (pDirectories && below) {
        const std::string first = restFolder.substr(0, restFolder.find('\\'));
        addFolder(folder + first + "\\", first);
      } else if (!pDirectories && !below) {
        const std::string file = cls_StringURL::file(name);
        if (cls_String::match(file, mask, true)) result->add(pIncludeFullPathes ? name : file);
      }
    } else if (pDirectories) {
      // With pCascade the mask is tested on the last folder name: docs\a\b\c.txt gives docs\a\b\,
      // and dropping the closing backslash and what precedes the last one leaves b.
      const std::string candidate = folder + restFolder;
      std::string_view last(candidate);
      if (!last.empty()) last.remove_suffix(1);
      last = last.substr(last.rfind('\\') == std::string_view::npos ? 0 : last.rfind('\\') + 1);
      addFolder(candidate, last);
    } else if (rest.empty() || rest.back() != '\\') {
      const std::string file = cls_StringURL::file(name);
      if (cls_String::match(file, mask, true)) result->add(pIncludeFullPathes ? name : file);
    }
  }
  return result;
}

bool cls_Archive::EXISTS(const std::string& pFile) { return slotOf(archive::nameKey(pFile)) > 0; }

// Gives a blank entry when no archive is open and null for an unknown name. With the header loaded
// it returns the live entry, so changes to it reach the archive's header; otherwise it returns a
// separate object read from the file.
Ref<cls_ArchiveFile> cls_Archive::FILEINFO(const std::string& pFile) {
  if (fileName_.empty()) return make<cls_ArchiveFile>();
  const std::string key = archive::nameKey(pFile);
  if (headerLoaded_) {
    const int32_t place = HEADER()->placeOf(key);
    return place > 0 ? HEADER()->entries()[static_cast<size_t>(place) - 1] : nullptr;
  }
  // The index finds the first slot of the trimmed name: no slot, no entry of that name. The first
  // entry written exactly so (no blanks around it) is that slot, or else found by the scan.
  const int32_t slot = slotOf(key);
  if (slot <= 0) return nullptr;
  // With a blank-led a.txt in slot 2 and a plain a.txt in slot 6, both share a key; slot 2 does
  // not match exactly, so the scan starts at 1 and stops at 6.
  const size_t from = upper(names_[static_cast<size_t>(slot)]) == key ? static_cast<size_t>(slot) : 1;
  for (size_t i = from; i < names_.size(); ++i) {
    if (upper(names_[i]) != key) continue;
    auto f = openArchive(ID_FileOpen_Input, true);
    f->letPOSITION(positions_[i]);
    auto entry = make<cls_ArchiveFile>();
    if (!f->ENDOFFILE()) entry->DATA()->READ(f);
    f->CLOSEURL();
    return entry;
  }
  return nullptr;
}

bool cls_Archive::RENAME(const std::string& pFileFrom, const std::string& pFileTo) {
  if (!EXISTS(pFileFrom)) return false;
  // Must come before FILEINFO, which then returns the live entry; on a separate object the new
  // name would be lost.
  HEADERLOAD();
  const auto entry = FILEINFO(pFileFrom);
  if (!entry) return false;
  entry->PATH = cls_StringURL::path(pFileTo);
  entry->NAME = cls_StringURL::file(pFileTo);
  changed_ = true;
  // Makes the new name findable at once; the file itself changes when CLOSEURL writes back, and
  // the content bytes stay where they are.
  rebuildIndex();
  return true;
}

}  // namespace zrv::stavik
