#include "platform/TempFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <random>
#include <utility>

#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Text.h"

namespace zrv::temp {
namespace {

constexpr int kAttempts = 100;

// Opens `path` as a folder without following a final link; -1 on failure.
int openFolder(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A folder belongs to us: a real folder owned by the effective user. With `tighten` its mode is
// set to 0700 when wider; without, it must not be group or world writable.
bool isOurs(const std::string& path, bool tighten) {
  int fd = openFolder(path);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
  if (ok) {
    if (tighten) {
      if ((st.st_mode & 07777) != 0700) ok = ::fchmod(fd, 0700) == 0;
    } else {
      ok = (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    }
  }
  ::close(fd);
  return ok;
}

std::string withSlash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

// The folder the per-user folder lives in: $TMPDIR when it is an absolute folder, else /tmp.
std::string baseFolder() {
  const char* env = std::getenv("TMPDIR");
  if (env && env[0] == '/') {
    struct stat st {};
    if (::stat(env, &st) == 0 && S_ISDIR(st.st_mode)) {
      std::string base(env);
      while (base.size() > 1 && base.back() == '/') base.pop_back();
      return base;
    }
  }
  return "/tmp";
}

std::mutex gFallbackMutex;
std::string gFallback;  // mkdtemp folder of this process, guarded by gFallbackMutex

std::string hostFolder() {
  std::string base = baseFolder();
  if (base != "/" && isOurs(base, false)) return withSlash(base);

  std::string personal = withSlash(base) + "zrv-" + std::to_string(::geteuid());
  // A folder that is already there is checked exactly like a new one; so is a failed mkdir,
  // whose check fails and leads to the fresh folder below.
  (void)::mkdir(personal.c_str(), 0700);
  if (isOurs(personal, true)) return withSlash(personal);

  std::lock_guard lock(gFallbackMutex);
  if (!gFallback.empty() && gFallback.starts_with(withSlash(base)) &&
      isOurs(gFallback, true)) {
    return withSlash(gFallback);
  }
  std::string pattern = personal + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) raise(err::PathNotFound, base);
  gFallback = pattern;
  return withSlash(gFallback);
}

void checkPart(std::string_view part) {
  if (part.find_first_of(std::string_view("\\/\0", 3)) != std::string_view::npos) {
    raise(err::InvalidCall, part);
  }
}

std::string randomPart() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[12];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    std::random_device device;
    for (auto& b : bytes) b = static_cast<unsigned char>(device());
  }
  std::string out;
  out.reserve(sizeof bytes);
  for (unsigned char b : bytes) out += kAlphabet[b % (sizeof kAlphabet - 1)];
  return out;
}

int errorNumber(int e) {
  switch (e) {
    case EACCES:
    case EPERM:
    case EROFS:
      return err::PermissionDenied;
    case ENOENT:
    case ENOTDIR:
      return err::PathNotFound;
    case ENOSPC:
    case EDQUOT:
      return err::DiskFull;
    default:
      return err::PathFileAccess;
  }
}

}  // namespace

Folder folder() {
  Folder f;
  f.host = hostFolder();
  f.windows = path::toWindows(f.host);
  if (!f.windows.empty()) f.windows = path::folderForm(f.windows);
  return f;
}

TempFile::TempFile(std::string host, std::string windows, int fd) noexcept
    : host_(std::move(host)), windows_(std::move(windows)), fd_(fd) {}

TempFile::TempFile(TempFile&& other) noexcept
    : host_(std::move(other.host_)), windows_(std::move(other.windows_)), fd_(other.release()) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    close();
    host_ = std::move(other.host_);
    windows_ = std::move(other.windows_);
    fd_ = other.release();
  }
  return *this;
}

TempFile::~TempFile() { close(); }

int TempFile::release() noexcept { return std::exchange(fd_, -1); }

void TempFile::close() noexcept {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

TempFile createIn(std::string_view folderHost, std::string_view prefix, std::string_view suffix) {
  checkPart(prefix);
  checkPart(suffix);
  std::string dir = withSlash(std::string(folderHost.substr(0, folderHost.find('\0'))));
  const std::string head = dir + toUtf8(prefix);
  const std::string tail = toUtf8(suffix);
  int lastError = EEXIST;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = head + randomPart() + tail;
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // The umask may only have taken rights away; make the mode exactly owner read and write.
      ::fchmod(fd, 0600);
      return TempFile(name, path::toWindows(name), fd);
    }
    lastError = errno;
    if (lastError != EEXIST) break;
  }
  raise(errorNumber(lastError), path::toWindows(head));
}

TempFile create(std::string_view prefix, std::string_view suffix) {
  return createIn(hostFolder(), prefix, suffix);
}

Name createName(std::string_view prefix, std::string_view suffix) {
  TempFile file = create(prefix, suffix);
  return Name{file.host(), file.windows()};
}

Folder createFolder(std::string_view prefix) {
  checkPart(prefix);
  const std::string head = hostFolder() + toUtf8(prefix);
  int lastError = EEXIST;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = head + randomPart();
    if (::mkdir(name.c_str(), 0700) == 0) {
      if (!isOurs(name, true)) {
        lastError = EACCES;
        break;
      }
      Folder f;
      f.host = withSlash(name);
      f.windows = path::toWindows(f.host);
      if (!f.windows.empty()) f.windows = path::folderForm(f.windows);
      return f;
    }
    lastError = errno;
    if (lastError != EEXIST) break;
  }
  raise(errorNumber(lastError), path::toWindows(head));
}

void removeFolder(const std::string& hostFolder) noexcept {
  if (hostFolder.empty()) return;
  const int fd = openFolder(hostFolder);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    ::unlinkat(::dirfd(dir), e->d_name, 0);  // a folder inside refuses: it stays
  }
  ::closedir(dir);
  ::rmdir(hostFolder.c_str());
}

}  // namespace zrv::temp
