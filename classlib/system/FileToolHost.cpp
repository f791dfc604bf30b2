// The host side of the file tool; see FileToolHost.h.
#include "classlib/system/FileToolHost.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <memory>
#include <vector>

#include "classlib/data/mdl_package.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"
#include "platform/Text.h"

namespace zrv::stavik::filetool {
namespace {

// Answers questions about host files in Windows terms on top of POSIX calls: which entries a
// folder has, which attribute bits a name carries, whether a file is locked, and how one file
// replaces another. Attribute bits have two sources, the stat result and a decimal text in an
// extended attribute; reading merges the two and setting writes to both. No state is kept between
// calls, so each answer reflects the disk at that moment and may be outdated by the time the
// caller acts on it.
constexpr int32_t kReadOnly = 1;
constexpr int32_t kFolder = 16;
constexpr int32_t kKept = 1 | 2 | 4 | 32;  // the bits the extended attribute holds

// The noted bits of the extended attribute; 0 when there is none or it cannot be read.
int32_t notedBits(const std::string& host) {
  char buffer[16];
  const ssize_t n = ::getxattr(host.c_str(), kAttribName, buffer, sizeof buffer);
  if (n <= 0) return 0;
  int32_t bits = 0;
  // The attribute value has no closing zero, so its length n bounds the parse. Text that is not a
  // number leaves bits at 0.
  std::from_chars(buffer, buffer + n, bits);
  return bits & kKept;
}

}  // namespace

bool hasWildcards(std::string_view mask) noexcept { return mask.find_first_of("*?") != std::string_view::npos; }

std::string join(const std::string& hostFolder, std::string_view hostName) {
  if (hostFolder.empty()) return std::string(hostName);
  std::string out = hostFolder;
  // The root folder "/" already ends in a slash, so "/" and "a" give "/a", not "//a".
  if (out.back() != '/') out += '/';
  out += hostName;
  return out;
}

bool forEachEntry(const std::string& hostFolder, const std::function<bool(const Entry&)>& each) {
  const std::string folder = hostFolder.empty() ? std::string(".") : hostFolder;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return false;
  const int dirFd = ::dirfd(dir.get());
  // One Entry is reused for the whole walk; a callback that wants to keep a name must copy it.
  Entry entry;
  while (const dirent* d = ::readdir(dir.get())) {
    const std::string_view host(d->d_name);
    if (host == "." || host == "..") continue;
    entry.host = host;
    entry.name = path::toWindows(host);
    entry.link = d->d_type == DT_LNK;
    if (d->d_type == DT_DIR) {
      entry.folder = true;
    } else if (d->d_type == DT_REG) {
      entry.folder = false;
    } else {
      struct stat st {};
      // Some file systems do not report a type in readdir, so the entry itself is examined first,
      // without following it, to learn whether it is a link.
      if (d->d_type == DT_UNKNOWN && ::fstatat(dirFd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        entry.link = S_ISLNK(st.st_mode);
      }
      // This second look follows links. A dangling link makes the call fail, which leaves folder
      // false.
      entry.folder = ::fstatat(dirFd, d->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    if (!each(entry)) break;
  }
  return true;
}

int32_t attributes(const std::string& host) {
  struct stat st {};
  if (host.empty() || ::stat(host.c_str(), &st) != 0) return -1;
  int32_t bits = notedBits(host);
  // One write bit for anybody is enough to count as writable: mode 0644 adds nothing here, 0444
  // adds 1.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) bits |= kReadOnly;
  if (S_ISDIR(st.st_mode)) bits |= kFolder;
  return bits;
}

bool setAttributes(const std::string& host, int32_t bits) {
  struct stat st {};
  if (host.empty() || ::stat(host.c_str(), &st) != 0) return false;
  bool ok = true;
  const mode_t writeBits = S_IWUSR | S_IWGRP | S_IWOTH;
  // Setting read-only clears all three write bits, while clearing it gives back only the owner's:
  // 0664 becomes 0444, and then 0644.
  const mode_t mode = (bits & kReadOnly) ? (st.st_mode & ~writeBits) : (st.st_mode | S_IWUSR);
  // An unchanged mode skips chmod, which would fail for a caller who does not own the file.
  if ((mode & 07777) != (st.st_mode & 07777) && ::chmod(host.c_str(), mode & 07777) != 0) ok = false;
  const int32_t kept = bits & kKept;
  if (kept == 0) {
    // An attribute that was not there, or a file system without such attributes, already matches
    // "no bits kept" and is no failure.
    if (::removexattr(host.c_str(), kAttribName) != 0 && errno != ENODATA && errno != ENOTSUP) ok = false;
  } else {
    const std::string text = std::to_string(kept);
    if (::setxattr(host.c_str(), kAttribName, text.data(), text.size(), 0) != 0 && errno != ENOTSUP) ok = false;
  }
  return ok;
}

bool isReadOnly(const std::string& host) {
  const int32_t bits = attributes(host);
  return bits >= 0 && (bits & kReadOnly) != 0;
}

bool isHeld(const std::string& host) {
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // The exclusive request conflicts with shared locks too, and LOCK_NB makes it answer at once.
  // Only EWOULDBLOCK means somebody holds the file; other errors count as not held.
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // closing drops a lock we took for the test
  return held;
}

bool timesOfInfo(const std::string& info, struct timespec (&times)[2]) {
  if (info.empty()) return false;
  try {
    int32_t halves[6] = {};
    std::vector<Variant> targets;
    for (int32_t& h : halves) targets.push_back(Variant::ref(h));
    mdl_package::unpack(info, targets);
    // 100-nanosecond intervals since 1 January 1601 (UTC), the platform's file time.
    auto timespecOf = [&](int i) {
      // Each time is a high half followed by a low half. Going through uint32_t keeps a negative
      // low half from spreading its sign into the high one: -1 counts as 0xFFFFFFFF.
      const int64_t fileTime = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(halves[i])) << 32 |
                                                    static_cast<uint32_t>(halves[i + 1]));
      constexpr int64_t kFileTimeOfUnixEpoch = 116444736000000000LL;
      const int64_t since = fileTime - kFileTimeOfUnixEpoch;
      int64_t seconds = since / 10000000LL;
      int64_t rest = since % 10000000LL;
      // Division rounds toward zero, but tv_nsec must not be negative. One interval before 1970
      // gives since = -1, so seconds 0 and rest -1 become -1 and 9999999, that is 999999900 ns.
      if (rest < 0) {
        rest += 10000000LL;
        --seconds;
      }
      struct timespec ts {};
      ts.tv_sec = static_cast<time_t>(seconds);
      ts.tv_nsec = static_cast<long>(rest * 100);
      return ts;
    };
    // The creation time cannot be set on Linux; last access and last write can.
    times[0] = timespecOf(2);
    times[1] = timespecOf(4);
    return true;
  } catch (...) {
    return false;
  }
}

bool copyOver(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  // Not blocking: a named pipe listed among the files must fail here, not wait for a writer.
  const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  // The new file must be in the target's own folder because rename cannot cross file systems.
  // "lib/a.so" gives "lib/", a bare "a.so" gives ".".
  const size_t slash = to.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : to.substr(0, slash + 1);
  temp::TempFile out;
  try {
    out = temp::createIn(folder, ".zrv-copy-", ".tmp");
  } catch (const Error&) {
    ::close(in);
    return false;
  }
  bool ok = true;
  off_t left = st.st_size;
  while (ok && left > 0) {
    // Null offsets make the call use and advance both descriptors' own positions, so the read and
    // write fallback below continues where this stopped.
    const ssize_t n = ::copy_file_range(in, nullptr, out.fd(), nullptr, static_cast<size_t>(left), 0);
    if (n > 0) {
      left -= n;
    } else if (n == 0) {
      break;  // the source shrank meanwhile: what was there is copied
    } else if (errno == EINTR) {
      continue;
    } else {
      // File systems without copy_file_range: plain reads and writes.
      char buffer[1 << 16];
      for (;;) {
        const ssize_t r = ::read(in, buffer, sizeof buffer);
        if (r == 0) break;
        if (r < 0) {
          if (errno == EINTR) continue;
          ok = false;
          break;
        }
        for (ssize_t done = 0; done < r;) {
          // A write may take fewer bytes than offered, so the loop goes on from done until the
          // block is out.
          const ssize_t w = ::write(out.fd(), buffer + done, static_cast<size_t>(r - done));
          if (w < 0 && errno == EINTR) continue;
          if (w <= 0) {
            ok = false;
            break;
          }
          done += w;
        }
        if (!ok) break;
      }
      // The fallback has read to the end of the source or failed, so the outer loop must not run
      // again.
      left = 0;
    }
  }
  ::close(in);
  if (ok) ok = ::fchmod(out.fd(), st.st_mode & 07777) == 0;
  const timespec times[2] = {st.st_atim, st.st_mtim};
  // The times are set after the last write, since writing would change them again.
  if (ok) ok = ::futimens(out.fd(), times) == 0;
  out.close();
  // The target changes only in this one step, once content, mode and times are in place.
  if (ok) ok = ::rename(out.host().c_str(), to.c_str()) == 0;
  if (!ok) ::unlink(out.host().c_str());
  return ok;
}

}  // namespace zrv::stavik::filetool
