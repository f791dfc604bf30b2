// The freedesktop.org trash; see ShellTrash.h.
#include "classlib/system/ShellTrash.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>

#include "classlib/system/ShellRecent.h"

namespace zrv::stavik::mdl_Shell {
namespace {

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
  return std::string();
}

// "/a/b" gives "/a" and "/a" gives "/". A name without any slash also gives "/", so callers pass
// absolute paths.
std::string parentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

// A folder of our own that others cannot write into, made 0700 when missing. Links are refused:
// a trash on a shared file system must not be a name someone else planted.
bool ownFolder(const std::string& path) {
  // EEXIST is no proof of a folder, as a file or a link may have the name; the lstat below
  // decides, and it does not follow links.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // 022 are the write bits of group and others: a folder with 0755 passes, one with 0775 is
  // refused.
  return st.st_uid == ::getuid() && (st.st_mode & 022) == 0;
}

// The data folder above the home trash, made 0700 level by level where missing.
void makeFolders(const std::string& path) {
  // Results are ignored here; usableTrash finds out afterwards whether the trash can be made and
  // used.
  for (size_t at = path.find('/', 1); ; at = path.find('/', at + 1)) {
    ::mkdir(path.substr(0, at).c_str(), 0700);
    if (at == std::string::npos) break;
  }
}

struct Trash {
  std::string folder;
  // The device of "files/", where trashed items land. A rename works within one file system, so
  // hMoveToTrash compares this with the item's device.
  dev_t device = 0;
};

std::optional<Trash> usableTrash(const std::string& folder) {
  // The order matters: the trash folder must exist before its two subfolders can be made in it.
  if (!ownFolder(folder) || !ownFolder(folder + "/files") || !ownFolder(folder + "/info")) return std::nullopt;
  struct stat st {};
  if (::stat((folder + "/files").c_str(), &st) != 0) return std::nullopt;
  return Trash{folder, st.st_dev};
}

// The top folder of the file system that holds the real folder `dir`.
std::string topFolder(std::string dir, dev_t device) {
  // Climbs while the parent is on the same device. For "/mnt/usb/docs" with a file system mounted
  // at "/mnt/usb", the first step goes up to "/mnt/usb", and the different device of "/mnt" ends
  // the loop there. The path must be free of links, since parents are found by cutting the text.
  while (dir != "/") {
    const std::string up = parentOf(dir);
    struct stat st {};
    if (::stat(up.c_str(), &st) != 0 || st.st_dev != device) break;
    dir = up;
  }
  return dir;
}

std::optional<Trash> topTrash(const std::string& top) {
  const std::string uid = std::to_string(::getuid());
  // The root is replaced by an empty text so that the path does not begin with "//".
  const std::string shared = (top == "/" ? std::string() : top) + "/.Trash";
  struct stat st {};
  // The shared folder is used if present but not created. When the user's folder in it is
  // unusable, the search falls through to the private one.
  if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0)
    if (auto t = usableTrash(shared + "/" + uid)) return t;
  return usableTrash((top == "/" ? std::string() : top) + "/.Trash-" + uid);
}

// Path values are escaped as addresses are.
std::string escapedPath(std::string_view path) { return hFileUri(path).substr(std::string_view("file://").size()); }

// Local time without a zone, unlike the UTC stamp of the bookmark file.
std::string deletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

bool writeTrashInfo(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Renames without replacing what is there; a file system without that rename gets a check first.
bool renameNew(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two errors say that the flag or the call is not supported. Any other error is final, and
  // errno is left for moveInto to read.
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat st {};
  // Uses lstat, so a link whose target is gone still counts as a taken name.
  if (::lstat(to.c_str(), &st) == 0) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool moveInto(const Trash& trash, const std::string& path, const std::string& name) {
  const std::string info = "[Trash Info]\nPath=" + escapedPath(path) + "\nDeletionDate=" + deletionDate() + "\n";
  // Tries the plain name, then ".2" up to ".1000". A number is passed over when its info file
  // exists or when renameat2 reports the name in "files/" as taken.
  for (int n = 1; n <= 1000; ++n) {
    const std::string entry = n == 1 ? name : name + "." + std::to_string(n);
    const std::string infoFile = trash.folder + "/info/" + entry + ".trashinfo";
    const int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool written = writeTrashInfo(fd, info);
    const bool closed = ::close(fd) == 0;
    // The item is moved after its info file is complete, so nothing lands in "files/" without a
    // record of its origin.
    if (written && closed && renameNew(path, trash.folder + "/files/" + entry)) return true;
    // Saved at once, because the unlink may change errno. It is meaningful only if writing and
    // closing went well, which is why the next test looks at those two first.
    const int why = errno;
    ::unlink(infoFile.c_str());
    if (!written || !closed || why != EEXIST) return false;
  }
  return false;
}

}  // namespace

std::string hHomeTrash() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return std::string(data) + "/Trash";
  const std::string home = homeFolder();
  return home.empty() ? std::string() : home + "/.local/share/Trash";
}

bool hMoveToTrash(const std::string& hostPath) {
  // Trailing slashes must go: they would leave the name empty, and a link with a slash behind it
  // would be followed to its folder.
  std::string path = hostPath;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty() || path == "/") return false;
  if (path.front() != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return false;
    path = std::string(cwd) + (std::string_view(cwd) == "/" ? "" : "/") + path;
  }
  const size_t slash = path.rfind('/');
  const std::string name = path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return false;

  // The original place as the file manager will restore it: the real folder and the name.
  char real[PATH_MAX];
  // Only the parent is resolved. Resolving the whole path would follow a link in the last place
  // and trash its target instead.
  if (::realpath(parentOf(path).c_str(), real) == nullptr) return false;
  const std::string folder = real;
  const std::string original = (folder == "/" ? std::string() : folder) + "/" + name;
  struct stat st {};
  if (::lstat(original.c_str(), &st) != 0) return false;

  const std::string home = hHomeTrash();
  if (!home.empty()) {
    makeFolders(parentOf(home));
    // A usable home trash on the item's device settles the matter: if the move into it fails, no
    // other trash is tried.
    if (const auto trash = usableTrash(home); trash && trash->device == st.st_dev)
      return moveInto(*trash, original, name);
  }
  const auto trash = topTrash(topFolder(folder, st.st_dev));
  // Compared again, since the trash found may lie on another file system than its top folder.
  return trash && trash->device == st.st_dev && moveInto(*trash, original, name);
}

}  // namespace zrv::stavik::mdl_Shell
