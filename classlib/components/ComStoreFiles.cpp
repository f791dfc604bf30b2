#include "classlib/components/ComStoreFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"

namespace zrv::stavik::comstore {
namespace {

[[noreturn]] void raiseFileError(int number, const std::string& name) {
  const char* text = number == 53   ? "File not found"
                     : number == 76 ? "Path not found"
                     : number == 58 ? "File already exists"
                                    : "Path/File access error";
  raise(number, "", std::string(text) + ": " + name);
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

void copyFile(const std::string& source, const std::string& target) {
  const std::string from = path::toHost(source);
  const std::string to = path::toHost(target);
  struct stat st {};
  if (from.empty() || ::stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) raiseFileError(53, source);
  const std::string folder = std::filesystem::path(to).parent_path().string();
  struct stat fst {};
  if (to.empty() || ::stat(folder.empty() ? "." : folder.c_str(), &fst) != 0 || !S_ISDIR(fst.st_mode))
    raiseFileError(76, target);
  const Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) raiseFileError(75, source);
  temp::TempFile scratch = temp::createIn(folder, ".zrv-copy-", ".zrv-tmp");
  bool ok = true;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(scratch.fd(), buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  if (ok) ok = ::fchmod(scratch.fd(), st.st_mode & 07777) == 0;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (ok) ok = ::futimens(scratch.fd(), times) == 0;
  scratch.close();
  if (ok) ok = ::rename(scratch.host().c_str(), to.c_str()) == 0;
  if (!ok) {
    ::unlink(scratch.host().c_str());
    raiseFileError(75, target);
  }
}

void renameFile(const std::string& from, const std::string& to) {
  const std::string a = path::toHost(from);
  const std::string b = path::toHost(to);
  struct stat st {};
  if (a.empty() || ::lstat(a.c_str(), &st) != 0) raiseFileError(53, from);
  if (b.empty()) raiseFileError(75, to);
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) != 0)
    raiseFileError(errno == EEXIST ? 58 : 75, to);
}

}  // namespace zrv::stavik::comstore
