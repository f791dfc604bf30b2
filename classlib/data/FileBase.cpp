// The shared side of the typed-item files; see FileBase.h.
#include "classlib/data/FileBase.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <mutex>

#include "classlib/tools/cls_StringCode.h"
#include "classlib/data/mdl_package.h"
#include "platform/AppInfo.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Text.h"

namespace zrv::stavik {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr const char* kClosedWrite = "Can't write to file while file is closed.";
constexpr const char* kClosedRead = "Can't read from file while file is closed.";
constexpr const char* kWriteFailed = "Can't write to file. Access denied.";
constexpr const char* kReadFailed = "Can't write to file. Access denied or end of file reached.";

// Function-local so the hook is usable whatever the order in which the library's files start up
// (the transfer layer sets it from its own start-up code).
std::mutex& fetchMutex() {
  static std::mutex m;
  return m;
}
InternetFetch& fetchHook() {
  static InternetFetch f;
  return f;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equalsNoCase(s.substr(0, prefix.size()), prefix);
}

// Removes a waiting output file and lets go of its target.
void dropWaiting(FileBase::Pending& p) noexcept {
  if (!p.temp.empty()) ::unlink(p.temp.c_str());
  if (p.lock >= 0) ::close(p.lock);
  p.temp.clear();
  p.lock = -1;
}

// Saturates instead of wrapping into a negative number: 3000000000 gives 2147483647. Only the
// upper bound is checked, since offsets and sizes are not expected below zero.
int32_t clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

// The platform's file error for a failed open.
[[noreturn]] void raiseOpenError(int e, bool creating, const std::string& name) {
  switch (e) {
    // When the open would have created the file, a missing name can only mean a missing folder,
    // hence the path error; otherwise the file itself is missing.
    case ENOENT: raise(creating ? err::PathNotFound : err::FileNotFound, name);
    case ENOTDIR: raise(err::PathNotFound, name);
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: raise(err::PermissionDenied, name);
    case ENAMETOOLONG: raise(err::BadFileName, name);
    case ENOSPC:
    case EDQUOT: raise(err::DiskFull, name);
    default: raise(err::PathFileAccess, name);
  }
}


}  // namespace

// Passing an empty function takes the hook away; OPENURL then raises its "Can't get internet file"
// error for internet names.
void setInternetFetch(InternetFetch pFetch) {
  std::lock_guard<std::mutex> lock(fetchMutex());
  fetchHook() = std::move(pFetch);
}

FileBase::FileBase(const char* kindName, double fetchTimeLimit) : kindName_(kindName), fetchTimeLimit_(fetchTimeLimit) {}

FileBase::~FileBase() {
  // A non-empty replaceTemp_ is the sign of output mode throughout the class. Virtual calls made
  // from here, such as dropItems(), reach FileBase's own versions, because the derived part is
  // already gone.
  if (replaceTemp_.empty()) {
    ch_.closeQuietly();
  } else if (storeFailed_) {
    discard();  // a half-written replacement never takes the target's place
  } else {
    // Released without CLOSEURL: written out as a closed file would be, silently.
    try {
      CLOSEURL();
    } catch (const Error&) {
      // CLOSEURL already left the target as it was.
    }
  }
  deleteDownload();
  releaseTargetLock();
  // With deferred commit, the CLOSEURL above has only moved the file into pending_, so a file
  // nobody fetched with takePending() is deleted here and its target stays as it was.
  dropWaiting(pending_);
}

void FileBase::releaseTargetLock() noexcept {
  // The flock belongs to this descriptor's open file, so closing it is what gives the lock up.
  if (targetLock_ >= 0) ::close(targetLock_);
  targetLock_ = -1;
}

void FileBase::discard() noexcept {
  dropItems();
  // In the other modes this returns with the channel still open; only held items are dropped. In
  // output mode the channel is abandoned before its temporary file is unlinked, so buffered data
  // is not written out first.
  if (replaceTemp_.empty()) return;
  ch_.abandon();
  discardReplacement();
}

template <class F>
void FileBase::storing(F&& write) {
  // The flag stays set until the next OPENURL and is read only by the destructor. CLOSEURL does
  // not look at it, so a caller that catches a store failure and wants the old file kept must call
  // discard() rather than CLOSEURL.
  try {
    write();
  } catch (...) {
    storeFailed_ = true;
    throw;
  }
}

FileBase::Nest::Nest(FileBase& file, bool reading) : file_(file) {
  if (++file_.depth_ > record::kMaxDepth) {
    // A constructor that throws gets no destructor call, so the count has to be taken back here or
    // the file would stay one level too deep for good. Depth kMaxDepth itself is still accepted.
    --file_.depth_;
    if (reading) file_.damaged("arrays and objects are nested too deeply");
    raise(err::Framework, "FILE_STORE", "The value is nested too deeply to be stored.");
  }
}

// With the kind name "record file" the text reads "The record file is damaged: ..." followed by
// the detail.
void FileBase::damaged(const std::string& what) const {
  raise(err::Framework, "FILE_READ", std::string("The ") + kindName_ + " is damaged: " + what);
}

Ref<tmp_FileIO> FileBase::stream() {
  if (auto o = weak_from_this().lock()) return std::dynamic_pointer_cast<tmp_FileIO>(o);
  // The aliasing constructor yields a pointer with no owner: it does not keep the file alive, so
  // the result must not outlive this object.
  return Ref<tmp_FileIO>(Ref<tmp_FileIO>(), this);  // not owned by a reference: borrow
}

void FileBase::deleteDownload() noexcept {
  if (!downloadHost_.empty()) ::unlink(downloadHost_.c_str());
  downloadHost_.clear();
}

void FileBase::discardReplacement() noexcept {
  releaseTargetLock();
  if (!replaceTemp_.empty()) ::unlink(replaceTemp_.c_str());
  replaceTemp_.clear();
  replaceHost_.clear();
  replaceName_.clear();
}

void FileBase::openReplacement(const std::string& name, const std::string& host) {
  if (host.empty()) raise(err::PathNotFound, name);
  struct stat st{};
  // lstat looks at the link itself, not at what it points to. A link therefore counts as existing
  // but not regular, and takes neither permission bits, owner nor lock from its destination.
  const bool exists = ::lstat(host.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) raiseOpenError(errno, true, name);
  const bool regular = exists && S_ISREG(st.st_mode);
  if (exists && !regular && !S_ISLNK(st.st_mode)) raise(err::PathFileAccess, name);  // a folder, a FIFO ...
  // A file we could not open for writing stays refused, although its folder would let us replace it.
  if (regular && ::faccessat(AT_FDCWD, host.c_str(), W_OK, AT_EACCESS) != 0) raiseOpenError(errno, true, name);

  // The temporary file goes into the target's own folder because rename cannot cross file systems.
  // "a.dat" gives ".", "/a.dat" gives "/", "/x/a.dat" gives "/x".
  const size_t slash = host.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : host.substr(0, slash);
  temp::TempFile file;
  try {
    file = temp::createIn(folder, ".zrv-save-", ".zrv-tmp");
  } catch (const Error& e) {
    raise(e.number(), name);  // the error of the target, not of the temporary name
  }
  // If the owner may not be changed, the group alone is tried; a uid of -1 leaves the owner as it
  // is. Failure of both is accepted.
  if (regular && ::fchown(file.fd(), st.st_uid, st.st_gid) != 0) (void)::fchown(file.fd(), static_cast<uid_t>(-1), st.st_gid);
  const mode_t fresh = 0666 & ~static_cast<mode_t>(app::fileCreationMask());
  // A replaced file with mode 04755 yields 0755, as the set-user and set-group bits are not
  // carried over. A new name under a creation mask of 022 yields 0644.
  const mode_t mode = ownerOnly_ ? 0600 : regular ? (st.st_mode & 0777) | (st.st_mode & S_ISVTX) : fresh;
  (void)::fchmod(file.fd(), mode);
  // The target is ours while it is being replaced (see the advisory locks in FileBase.h).
  if (regular) {
    // Failing to open or lock the target is tolerated; the replacement then goes ahead without a
    // lock.
    targetLock_ = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (targetLock_ >= 0) (void)::flock(targetLock_, LOCK_EX | LOCK_NB);
  }
  replaceTemp_ = file.host();
  replaceHost_ = host;
  replaceName_ = name;
  ch_.openFd(file.release(), true);
}

void FileBase::commitReplacement() {
  if (replaceTemp_.empty()) return;
  if (::rename(replaceTemp_.c_str(), replaceHost_.c_str()) != 0) {
    // errno and the name are saved first: discardReplacement() makes system calls that may change
    // the one and clears the other.
    const int e = errno;
    const std::string name = replaceName_;
    discardReplacement();
    // raiseOpenError always raises; its error is caught only to put its description into the
    // FILE_STORE error that callers expect from closing.
    try {
      raiseOpenError(e, true, name);
    } catch (const Error& x) {
      raise(err::Framework, "FILE_STORE", std::string(kWriteFailed) + " " + x.description());
    }
  }
  replaceTemp_.clear();
  replaceHost_.clear();
  replaceName_.clear();
  releaseTargetLock();
}

bool FileBase::OPENURL(const std::string& pFilename, int32_t pOpenMode, const std::string& pPassword,
                       bool pRaiseError, bool pAllowInternet, const ObjectRef& /*pProcess*/) {
  // Raised outside the try block, so an empty name raises even when pRaiseError is false.
  if (pFilename.empty()) raise(err::Framework, "OPENURL", "No filename specified");
  try {
    // The previous file is finished before the new mode is even checked. If that fails, this call
    // fails too, and with pRaiseError false it answers false.
    CLOSEURL();
    storeFailed_ = false;
    PASSWORD(pPassword, true);
    if (pOpenMode < ID_FileOpen_Input || pOpenMode > ID_FileOpen_Binary) raise(err::InvalidCall);
    std::string host;
    bool downloaded = false;
    // In the other modes, or without pAllowInternet, such a name is treated as an ordinary path.
    if (pAllowInternet && (pOpenMode == ID_FileOpen_Input || pOpenMode == ID_FileOpen_Binary) &&
        (startsWithNoCase(pFilename, "HTTP://") || startsWithNoCase(pFilename, "FTP://"))) {
      InternetFetch fetch;
      {
        // The hook is copied under the lock and run outside it, so a slow download holds up
        // neither other opens nor setInternetFetch.
        std::lock_guard<std::mutex> lock(fetchMutex());
        fetch = fetchHook();
      }
      temp::Name got;
      try {
        if (fetch) got = fetch(pFilename, fetchTimeLimit_);
      } catch (const Error&) {
        got = temp::Name();  // the address never appears in the error: it may hold a password
      }
      if (got.host.empty()) raise(err::Framework, "FILE_OPEN_xxx", "Can't get internet file");
      host = got.host;
      // Recorded before the open, so that the failure paths below and CLOSEURL can all remove the
      // downloaded file.
      downloadHost_ = got.host;
      downloaded = true;
    } else {
      host = path::toHost(pFilename);
    }
    if (pOpenMode == ID_FileOpen_Output) {
      openReplacement(pFilename, host);
      return true;
    }

    int flags = O_CLOEXEC | O_NONBLOCK;  // never block on a FIFO planted under the name
    if (pOpenMode == ID_FileOpen_Input)
      flags |= O_RDONLY;
    else
      flags |= existingOnly_ ? O_RDWR : O_RDWR | O_CREAT;  // append, random (as binary), binary
    // Decides the error for a missing name: with existingOnly_ set, binary mode reports a missing
    // file, without it a missing path.
    const bool creating = (flags & O_CREAT) != 0;
    const int fd = host.empty() ? -1 : ::open(host.c_str(), flags, 0666);
    const int e = host.empty() ? ENOENT : errno;
    if (fd < 0) {
      // The true answer does not mean the file is open. Afterwards ENDOFFILE is true and READ and
      // READFNC deliver nothing, but READLINE, READDIRECT and READALL raise.
      if (pOpenMode == ID_FileOpen_Input && !downloaded && (e == ENOENT || e == ENOTDIR))
        return true;  // a missing input file leaves the object closed; reads deliver nothing
      deleteDownload();
      raiseOpenError(e, creating, pFilename);
    }
    struct stat st{};
    // Checks the descriptor rather than the name, which could have come to mean something else
    // since the open. A folder opens without error for reading and is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      deleteDownload();
      raise(err::PathFileAccess, pFilename);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Advisory only: a file another open holds still opens, as before.
    (void)::flock(fd, (pOpenMode == ID_FileOpen_Input ? LOCK_SH : LOCK_EX) | LOCK_NB);
    ch_.openFd(fd, pOpenMode != ID_FileOpen_Input);
    // For a file of 100 bytes POSITION then answers 101.
    if (pOpenMode == ID_FileOpen_Append) ch_.seek(ch_.size());
    return true;
  } catch (const Error&) {
    if (!pRaiseError) return false;
    throw;
  }
}

void FileBase::CLOSEURL() {
  dropItems();
  // Deferral applies to output mode only; a file open in another mode closes normally even with
  // the flag set.
  const bool defer = deferCommit_ && !replaceTemp_.empty();
  try {
    // On disk before it takes the target's name (a deferred file is synced with its job).
    if (!defer && !replaceTemp_.empty() && ch_.isOpen()) ch_.sync();
    ch_.close();
  } catch (const Error& e) {
    // The target has not been touched at this point, so dropping the temporary file leaves the old
    // content in place.
    ch_.abandon();
    discardReplacement();
    deleteDownload();
    raise(err::Framework, "FILE_STORE", std::string(kWriteFailed) + " " + e.description());
  }
  deleteDownload();
  if (defer) {
    dropWaiting(pending_);  // a file nobody took is not kept
    pending_ = Pending{std::move(replaceTemp_), std::move(replaceHost_), std::move(replaceName_), targetLock_};
    // A moved-from string has no guaranteed content, and replaceTemp_ must be empty for the object
    // to count as having no replacement. The lock descriptor now belongs to pending_, so
    // targetLock_ is reset without closing it.
    replaceTemp_.clear();
    replaceHost_.clear();
    replaceName_.clear();
    targetLock_ = -1;
    return;
  }
  commitReplacement();
}

FileBase::Pending FileBase::takePending() noexcept {
  Pending out = std::move(pending_);
  // Moving a Pending merely copies its lock number. Without this reset a later
  // dropWaiting(pending_) would close the descriptor the caller now owns.
  pending_ = Pending{};
  return out;
}

void FileBase::dropPending(std::vector<Pending>& rFiles) noexcept {
  for (Pending& p : rFiles) dropWaiting(p);
  rFiles.clear();
}

void FileBase::commitPending(std::vector<Pending>& rFiles) {
  // Raises in every case, so the loops below never continue after it. Files from index "from" on
  // are dropped: if the second of three renames fails, the first file stays in place and the
  // second and third are removed. During syncing "from" is 0, so no target has changed.
  const auto fail = [&](size_t from, int e) {
    const std::string name = rFiles[from].name;
    std::vector<Pending> rest(std::make_move_iterator(rFiles.begin() + static_cast<std::ptrdiff_t>(from)),
                              std::make_move_iterator(rFiles.end()));
    rFiles.clear();
    dropPending(rest);
    try {
      raiseOpenError(e, true, name);
    } catch (const Error& x) {
      raise(err::Framework, "FILE_STORE", std::string(kWriteFailed) + " " + x.description());
    }
  };
  // Every file synced after all were written, so their writes go out together; each sync covers
  // only its own file, not whatever else the file system holds unwritten.
  for (const Pending& p : rFiles) {
    const int fd = ::open(p.temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) fail(0, errno);
    const int rc = ::fsync(fd);
    // Saved before close, which may overwrite errno.
    const int e = errno;
    ::close(fd);
    if (rc != 0) fail(0, e);
  }
  for (size_t i = 0; i < rFiles.size(); ++i) {
    if (::rename(rFiles[i].temp.c_str(), rFiles[i].host.c_str()) != 0) fail(i, errno);
    rFiles[i].temp.clear();
    // Each target's lock is held until its new file has taken the name.
    if (rFiles[i].lock >= 0) ::close(rFiles[i].lock);
    rFiles[i].lock = -1;
  }
  rFiles.clear();
}

// OPENURL calls this with its own argument, so a password set beforehand is replaced, by an empty
// one if none is passed.
void FileBase::PASSWORD(const std::string& pNewPassword, bool pMorphing) {
  password_ = pNewPassword;
  morphing_ = pMorphing;
}

int32_t FileBase::POSITION() { return ch_.isOpen() ? clamp32(ch_.pos() + 1) : 0; }

void FileBase::letPOSITION(int32_t pValue) {
  if (!ch_.isOpen()) raise(err::Framework, "POSITION = ", "Can't set position while file is closed.");
  if (pValue < 1) raise(err::InvalidCall);
  // Position 1 is offset 0. Held items are dropped after the move because they belong to the old
  // place in the file.
  ch_.seek(static_cast<int64_t>(pValue) - 1);
  dropItems();
}

int32_t FileBase::SIZE() { return ch_.isOpen() ? clamp32(ch_.size()) : 0; }

// Items already read but not handed out keep this false, even when the channel itself has reached
// the end.
bool FileBase::ENDOFFILE() { return !holdsItems() && (!ch_.isOpen() || ch_.atEnd()); }

// The bytes go out as they are, without the password coding. The inner catch swaps the channel's
// error for the member's own, and storing() then marks the output as failed.
void FileBase::STOREDIRECT(std::string& rData) {
  if (!ch_.isOpen()) raise(err::Framework, "FILE_STORE_DIRECT", kClosedWrite);
  storing([&] {
    try {
      ch_.write(rData);
    } catch (const Error&) {
      raise(err::Framework, "FILE_STORE_DIRECT", kWriteFailed);
    }
  });
}

void FileBase::STORELINE(const std::string& rData) {
  if (!ch_.isOpen()) raise(err::Framework, "FILE_STORE_LINE", kClosedWrite);
  storing([&] {
    try {
      ch_.write(rData);
      ch_.write(kCrLf);
    } catch (const Error&) {
      raise(err::Framework, "FILE_STORE_LINE", kWriteFailed);
    }
  });
}

std::string FileBase::READDIRECT(int32_t pLen) {
  dropItems();
  if (!ch_.isOpen()) raise(err::Framework, "FILE_READ_DIRECT", kClosedRead);
  // Checked before reading, so a request for 11 bytes with 10 left raises without moving the
  // position; 0 is allowed.
  if (pLen < 0 || pLen > ch_.remaining()) raise(err::Framework, "FILE_READ_DIRECT", kReadFailed);
  try {
    return ch_.read(static_cast<size_t>(pLen));
  } catch (const Error&) {
    raise(err::Framework, "FILE_READ_DIRECT", kReadFailed);
  }
}

void FileBase::READLINE(std::string& rData) {
  dropItems();
  if (!ch_.isOpen()) raise(err::Framework, "FILE_READ_LINE", kClosedRead);
  std::string_view l;
  bool got = false;
  try {
    got = ch_.readLine(l);
  } catch (const Error&) {
    got = false;
  }
  if (!got) raise(err::Framework, "FILE_READ_LINE", kReadFailed);
  // Assigned only after a successful read, so the caller's string keeps its old value on failure.
  rData.assign(l);
}

std::string FileBase::READALL() {
  if (!ch_.isOpen()) raise(err::Framework, "FILE_READ_ALL", "Cant't read from file while file is closed.");
  // The position is restored on success and on failure. Unlike the other raw readers this one does
  // not drop held items, so a series of READ calls can carry on afterwards.
  const int64_t keep = ch_.pos();
  try {
    ch_.seek(0);
    std::string all = ch_.read(static_cast<size_t>(ch_.size()));
    ch_.seek(keep);
    return all;
  } catch (const Error&) {
    ch_.seek(keep);
    raise(err::Framework, "FILE_READ_DIRECT", kReadFailed);
  }
}

void FileBase::STORE(ParamArray rData) {
  if (!ch_.isOpen()) raise(err::Framework, "FILE_STORE", kClosedWrite);
  storing([&] { storeItems(rData); });
}

void FileBase::readItems(ParamArray targets) {
  // Targets are filled in order; if an item raises, those before it have already received their
  // values.
  for (Variant& v : targets) v.let(readItem());
}

void FileBase::READ(ParamArray rData) {
  if (!ch_.isOpen()) return;  // a file that never opened reads nothing
  readItems(rData);
}

Variant FileBase::READFNC() {
  if (!ch_.isOpen()) return Variant();
  return readItem();
}

void FileBase::STOREPROPERTY(const std::string& pName, const Variant& pValue, int32_t pIndent) {
  if (!ch_.isOpen()) raise(err::Framework, "FILE_STORE_LINE", kClosedWrite);
  storing([&] {
    mdl_package::hWriteProperty(pName, pValue, pIndent, [&](const std::string& l) {
      // Each line is coded by itself and its line end stays plain, so READPROPERTY can split the
      // lines first and decrypt them one at a time.
      ch_.write(password_.empty() ? l : cls_StringCode::crypt(l, password_, false));
      ch_.write(kCrLf);
    });
  });
}

void FileBase::READPROPERTY(std::string& rName, Variant& rValue, bool pRaiseError) {
  dropItems();
  if (!ch_.isOpen()) raise(err::Framework, "FILE_READ_LINE", kClosedRead);
  // Lets the property reader pull as many lines as the value needs, each already decrypted. A file
  // that ends in mid-value raises here.
  const auto next = [&]() -> std::string {
    std::string_view l;
    if (!ch_.readLine(l)) raise(err::Framework, "FILE_READ_LINE", kReadFailed);
    return password_.empty() ? std::string(l) : cls_StringCode::decrypt(l, password_, false);
  };
  // Every line takes at least its line end: arrays cannot ask for more lines than that.
  const auto left = [&]() -> int64_t { return ch_.remaining(); };
  mdl_package::hReadProperty(next, rName, rValue, pRaiseError, left);
}

void FileAccess::openMemory(FileBase& file, std::string bytes, const std::string& password) {
  // Closing first finishes whatever was open, which in output mode can replace that file's target.
  file.CLOSEURL();
  file.PASSWORD(password, true);
  file.ch_.openMemory(std::move(bytes), true);
}

std::string FileAccess::memoryContent(FileBase& file) { return file.ch_.memory(); }

}  // namespace zrv::stavik
