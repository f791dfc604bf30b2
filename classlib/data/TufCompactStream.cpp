// The disk side of the universal text file and the compact record file; see TufCompactStream.h.
#include "classlib/data/TufCompactStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>

#include "classlib/tools/cls_StringCode.h"
#include "classlib/data/mdl_package.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Text.h"

namespace zrv::stavik::tufcompact {
namespace {

// Opens a named file, a downloaded copy or a memory buffer and hands it to one record::Channel,
// which the raw line, byte and property members then read and write at a shared position. Opening
// closes the previous stream first, and closing writes out pending output and deletes a downloaded
// copy. Channel errors in the raw members are turned into framework errors with fixed source
// names. A process-wide download hook, guarded by a mutex, supplies the local copy for internet
// names.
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

// Guards only the upper end, as positions and sizes are not negative: 3,000,000,000 becomes
// 2,147,483,647.
int32_t clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

[[noreturn]] void raiseOpenError(int e, bool creating, const std::string& name) {
  switch (e) {
    // With O_CREAT, ENOENT means that a directory on the way is missing, not the file itself,
    // hence the different error.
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

InternetFetch internetFetch() {
  // The hook is returned as a copy, so the lock is released before a possibly slow download runs.
  std::lock_guard<std::mutex> lock(fetchMutex());
  return fetchHook();
}

void setInternetFetch(InternetFetch pFetch) {
  std::lock_guard<std::mutex> lock(fetchMutex());
  fetchHook() = std::move(pFetch);
}

StreamFile::~StreamFile() {
  // A destructor must not throw, so failed output cannot be reported here; callers who need to
  // know call close() first.
  ch.closeQuietly();
  deleteTemp();
}

void StreamFile::deleteTemp() noexcept {
  if (!tempHost_.empty()) ::unlink(tempHost_.c_str());
  // Forgetting the name makes a second call harmless; otherwise it could delete a newer file that
  // took the same name.
  tempHost_.clear();
}

bool StreamFile::open(const std::string& name, int32_t mode, const std::string& pw, bool raiseError,
                      bool allowInternet) {
  // Checked outside the try block, so an empty name raises even when raiseError is false.
  if (name.empty()) raise(err::Framework, "OPENURL", "No filename specified");
  try {
    // Runs before the mode check, so even a call with a bad mode ends the previous stream.
    close();
    password = pw;
    morphing = true;
    if (mode < 1 || mode > 5) raise(err::InvalidCall);
    std::string host;
    bool downloaded = false;
    if (allowInternet && (mode == 1 || mode == 5) &&
        (startsWithNoCase(name, "HTTP://") || startsWithNoCase(name, "FTP://"))) {
      const InternetFetch fetch = internetFetch();
      temp::Name got;
      try {
        // Without a hook the result stays empty and ends in the same error as a failed download.
        if (fetch) got = fetch(name);
      } catch (const Error&) {
        got = temp::Name();  // the address never appears in the error: it may hold a password
      }
      if (got.host.empty()) raise(err::Framework, "FILE_OPEN_xxx", "Can't get internet file");
      host = got.host;
      // From here close(), the destructor and the failure paths below delete the copy. In mode 5
      // it can be written to, but those changes vanish with it.
      tempHost_ = got.host;
      downloaded = true;
    } else {
      host = path::toHost(name);
    }
    int flags = O_CLOEXEC | O_NONBLOCK;  // never block on a FIFO planted under the name
    switch (mode) {
      case 1: flags |= O_RDONLY; break;
      // Only mode 2 empties an existing file; modes 3 to 5 keep its content.
      case 2: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
      default: flags |= O_RDWR | O_CREAT; break;  // append, random (as binary) and binary
    }
    const bool creating = (flags & O_CREAT) != 0;
    const int fd = host.empty() ? -1 : ::open(host.c_str(), flags, 0666);
    // An empty host path counts as a missing file, so mode 1 succeeds with a closed stream.
    const int e = host.empty() ? ENOENT : errno;
    if (fd < 0) {
      // The channel stays closed here: position() gives 0 and atEnd() true, while the read members
      // raise. A downloaded copy that cannot be found is still an error.
      if (mode == 1 && !downloaded && (e == ENOENT || e == ENOTDIR)) return true;  // reads nothing
      deleteTemp();
      raiseOpenError(e, creating, name);
    }
    struct stat st{};
    // Testing the descriptor instead of the name ensures that the file checked is the one opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      deleteTemp();
      raise(err::PathFileAccess, name);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The channel owns the descriptor from here on; before this point each failure path must close
    // it itself.
    ch.openFd(fd, mode != 1);
    // Append only sets the starting position; after setPosition() writes can overwrite earlier
    // bytes.
    if (mode == 3) ch.seek(ch.size());
    return true;
  } catch (const Error&) {
    if (!raiseError) return false;
    throw;
  }
}

void StreamFile::openMemory(std::string bytes, const std::string& pw) {
  // Closing comes first because it can raise, and then the password and buffer are not yet
  // replaced.
  close();
  password = pw;
  ch.openMemory(std::move(bytes), true);
}

void StreamFile::close() {
  try {
    ch.close();
  } catch (const Error& e) {
    // The temporary file goes on both paths, before the error leaves, so a failed write leaves no
    // copy behind.
    deleteTemp();
    raise(err::Framework, "FILE_STORE", std::string(kWriteFailed) + " " + e.description());
  }
  deleteTemp();
}

// Callers count from 1 and the channel from 0: channel offset 0 is position 1, and setPosition(1)
// seeks back to 0.
int32_t StreamFile::position() const { return ch.isOpen() ? clamp32(ch.pos() + 1) : 0; }

void StreamFile::setPosition(int32_t p) {
  if (!ch.isOpen()) raise(err::Framework, "POSITION = ", "Can't set position while file is closed.");
  if (p < 1) raise(err::InvalidCall);
  ch.seek(static_cast<int64_t>(p) - 1);
}

int32_t StreamFile::size() const { return ch.isOpen() ? clamp32(ch.size()) : 0; }

void StreamFile::storeDirect(const std::string& data) {
  if (!ch.isOpen()) raise(err::Framework, "FILE_STORE_DIRECT", kClosedWrite);
  try {
    // The channel buffers output, so a disk error may only surface at a later write or in close().
    ch.write(data);
  } catch (const Error&) {
    raise(err::Framework, "FILE_STORE_DIRECT", kWriteFailed);
  }
}

void StreamFile::storeLine(const std::string& data) {
  if (!ch.isOpen()) raise(err::Framework, "FILE_STORE_LINE", kClosedWrite);
  try {
    ch.write(data);
    ch.write(kCrLf);
  } catch (const Error&) {
    raise(err::Framework, "FILE_STORE_LINE", kWriteFailed);
  }
}

std::string StreamFile::readDirect(int32_t len) {
  if (!ch.isOpen()) raise(err::Framework, "FILE_READ_DIRECT", kClosedRead);
  // All or nothing: asking for 10 bytes with 4 left raises and does not move the position, while 0
  // bytes at the end gives an empty string.
  if (len < 0 || len > ch.remaining()) raise(err::Framework, "FILE_READ_DIRECT", kReadFailed);
  try {
    return ch.read(static_cast<size_t>(len));
  } catch (const Error&) {
    raise(err::Framework, "FILE_READ_DIRECT", kReadFailed);
  }
}

void StreamFile::readLine(std::string& data) {
  if (!ch.isOpen()) raise(err::Framework, "FILE_READ_LINE", kClosedRead);
  std::string_view l;
  bool got = false;
  try {
    got = ch.readLine(l);
  } catch (const Error&) {
    got = false;
  }
  // End of file and a channel error raise alike, and the caller's string is then unchanged.
  if (!got) raise(err::Framework, "FILE_READ_LINE", kReadFailed);
  data.assign(l);
}

std::string StreamFile::readAll() {
  if (!ch.isOpen()) raise(err::Framework, "FILE_READ_ALL", "Cant't read from file while file is closed.");
  // The position is restored on success and on failure, so reading everything does not disturb
  // sequential reading.
  const int64_t keep = ch.pos();
  try {
    ch.seek(0);
    std::string all = ch.read(static_cast<size_t>(ch.size()));
    ch.seek(keep);
    return all;
  } catch (const Error&) {
    ch.seek(keep);
    raise(err::Framework, "FILE_READ_DIRECT", kReadFailed);
  }
}

void StreamFile::storeProperty(const std::string& name, const Variant& value, int32_t indent) {
  if (!ch.isOpen()) raise(err::Framework, "FILE_STORE_LINE", kClosedWrite);
  mdl_package::hWriteProperty(name, value, indent, [&](const std::string& l) {
    // Each line is coded on its own and its line end stays plain, so readProperty() can split
    // lines before decoding them with the same password.
    ch.write(password.empty() ? l : cls_StringCode::crypt(l, password, false));
    ch.write(kCrLf);
  });
}

void StreamFile::readProperty(std::string& rName, Variant& rValue, bool raiseError) {
  if (!ch.isOpen()) raise(err::Framework, "FILE_READ_LINE", kClosedRead);
  const auto next = [&]() -> std::string {
    std::string_view l;
    if (!ch.readLine(l)) raise(err::Framework, "FILE_READ_LINE", kReadFailed);
    // Returns an owned string because the channel's view is valid only until its next call.
    return password.empty() ? std::string(l) : cls_StringCode::decrypt(l, password, false);
  };
  // Every line takes at least its line end: arrays cannot ask for more lines than that.
  const auto left = [&]() -> int64_t { return ch.remaining(); };
  mdl_package::hReadProperty(next, rName, rValue, raiseError, left);
}

}  // namespace zrv::stavik::tufcompact
