#include "platform/InUseLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <utility>

namespace zrv::inuse {
namespace {

// The files marked so far, by device and inode, so loading a library twice keeps one descriptor.
// Leaked on purpose: the marks must hold through static destruction until the process ends.
struct Marks {
  std::mutex mutex;
  std::set<std::pair<dev_t, ino_t>> files;
};
Marks& marks() {
  static Marks* m = new Marks;
  return *m;
}

}  // namespace

bool markMapped(const std::string& hostFile) {
  if (hostFile.empty()) return false;
  // Close-on-exec: a lock shared with a child program would outlive this process's use.
  const int fd = ::open(hostFile.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  Marks& m = marks();
  std::lock_guard lock(m.mutex);
  if (m.files.count({st.st_dev, st.st_ino}) != 0) {
    ::close(fd);
    return true;
  }
  int r = 0;
  do {
    r = ::flock(fd, LOCK_SH | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    ::close(fd);
    return false;
  }
  m.files.insert({st.st_dev, st.st_ino});
  return true;  // the descriptor stays open: closing it would drop the lock
}

}  // namespace zrv::inuse
