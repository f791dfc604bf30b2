/*
 * Fills file, folder and drive lists with Windows-style paths and names taken from the host's file
 * system. resolveFolder turns what was typed or picked into a full, existing folder path, the form
 * that the listing and level functions work on. Listings map that path to the host, read the
 * directory afresh on each call and return sorted names. A path that cannot be resolved raises a
 * run-time error, whereas a folder that cannot be opened merely lists as empty.
 */
#include "platform/forms/FileLists.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <charconv>
#include <memory>

#include "platform/AppInfo.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/forms/ListItems.h"

namespace zrv::forms::files {
namespace {

// The bits the file tool keeps in an extended attribute (hidden 2, system 4, archive 32).
constexpr const char* kAttribXattr = "user.zrv.attrib";
constexpr int32_t kHidden = 2;
constexpr int32_t kSystem = 4;
constexpr int32_t kArchive = 32;
// The run-time error of a drive that is not there.
constexpr int32_t kDeviceUnavailable = 68;

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The drive letter of a path that starts with one ("c:..."), or 0.
char driveOf(std::string_view path) {
  // The letter comes back in upper case, so drives can be compared directly whatever case was
  // typed.
  if (path.size() >= 2 && path[1] == ':' && isDriveLetter(path[0])) {
    return static_cast<char>(upperChar(static_cast<unsigned char>(path[0])));
  }
  return 0;
}

// The attribute holds a decimal number as text: "34" means hidden and archive (2 + 32), and "35"
// gives the same because unknown bits are masked off. A missing attribute, or one longer than the
// buffer, makes getxattr fail and counts as no bits. The buffer has no terminator, so the length
// bounds the parse.
int32_t keptBits(const std::string& host) {
  char buffer[16];
  const ssize_t n = ::getxattr(host.c_str(), kAttribXattr, buffer, sizeof buffer);
  if (n <= 0) return 0;
  int32_t bits = 0;
  std::from_chars(buffer, buffer + n, bits);
  return bits & (kHidden | kSystem | kArchive);
}

bool passes(const std::string& host, const struct stat& st, const AttributeFilter& f) {
  const int32_t bits = keptBits(host);
  // Read-only means that nobody has write permission, not that the current user lacks it.
  const bool readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  // The normal flag decides only for files without any attribute. For the others, every attribute
  // set must be allowed: a hidden read-only file needs both flags.
  if (!readOnly && bits == 0) return f.normal;
  if (readOnly && !f.readOnly) return false;
  if ((bits & kHidden) && !f.hidden) return false;
  if ((bits & kSystem) && !f.system) return false;
  if ((bits & kArchive) && !f.archive) return false;
  return true;
}

// Calls `each` with the host name, the 1252 name and the status (links followed) of every entry.
template <class Fn>
void forEachEntry(std::string_view folder, Fn each) {
  std::string host = path::toHost(folder);
  if (host.empty()) return;
  if (host.back() != '/') host += '/';
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(host.c_str()), ::closedir);
  if (!dir) return;
  while (const dirent* d = ::readdir(dir.get())) {
    const std::string_view name(d->d_name);
    if (name == "." || name == "..") continue;
    const std::string full = host + d->d_name;
    struct stat st {};
    // Entries whose status cannot be read, such as links to nothing, are left out.
    if (::stat(full.c_str(), &st) != 0) continue;
    each(full, fromUtf8(name), st);
  }
}

void sortNoCase(std::vector<std::string>& names) {
  // Names that compare equal keep the order in which the directory gave them.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return compareListText(a, b) < 0; });
}

}  // namespace

// Takes several masks separated by semicolons: "*.txt; *.doc" accepts a name that fits either one.
// Empty masks are skipped, so an empty pattern matches nothing.
bool matchPattern(std::string_view name, std::string_view pattern) noexcept {
  while (!pattern.empty()) {
    const size_t cut = pattern.find(';');
    const std::string_view mask = trimBlanks(pattern.substr(0, cut));
    if (!mask.empty() && path::matchMask(name, mask)) return true;
    if (cut == std::string_view::npos) break;
    pattern.remove_prefix(cut + 1);
  }
  return false;
}

// Works in three stages: make the path absolute using the base, resolve "." and ".." as text, then
// check the folder on the host and adopt the host's spelling. The result has no backslash at its
// end unless it is a drive's root.
std::string resolveFolder(std::string_view path, std::string_view base) {
  path = trimBlanks(path);
  std::string full;
  const char letter = driveOf(path);
  if (letter != 0 && (path.size() == 2 || path[2] == ' ')) {
    // A drive alone, or a drive list box's text ("c: [SYSTEM]"): the base when it is on that
    // drive, else the drive's root.
    full = driveOf(base) == letter ? std::string(base) : std::string(1, letter) + ":\\";
  } else if (letter != 0) {
    // The path counts from the drive's root even without a backslash: "c:docs" becomes "C:\docs".
    // The doubled backslash that "c:\docs" produces here disappears below, where empty elements
    // are dropped.
    full = std::string(1, letter) + ":\\" + std::string(path.substr(2));
  } else if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
    if (path.size() >= 2 && (path[1] == '\\' || path[1] == '/')) raise(err::PathNotFound);  // network paths
    const char baseDrive = driveOf(base);
    if (baseDrive == 0) raise(err::PathNotFound);
    // A rooted path takes only the drive from the base: "\docs" with the base "D:\work" gives
    // "D:\docs".
    full = std::string(1, baseDrive) + ":" + std::string(path);
  } else {
    if (driveOf(base) == 0) raise(err::PathNotFound);
    full = std::string(base) + "\\" + std::string(path);
  }

  // Lexical resolution of the elements after the drive.
  const char drive = driveOf(full);
  // The parts are views into full, which must stay unchanged while they are in use.
  std::vector<std::string_view> parts;
  std::string_view rest = std::string_view(full).substr(2);
  while (!rest.empty()) {
    const size_t cut = rest.find_first_of("\\/");
    const std::string_view part = rest.substr(0, cut);
    if (part == "..") {
      // Going up from the root stays at the root: "C:\a\..\..\b" ends as "C:\b".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  const auto mapped = path::drive(drive);
  // Tested before the folder itself, so that a missing drive gets its own error instead of "path
  // not found".
  if (!mapped) raise(kDeviceUnavailable, app::name(), "Device unavailable");
  std::string windows = std::string(1, drive) + ":\\";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) windows += '\\';
    windows += parts[i];
  }
  const std::string host = path::toHost(windows);
  struct stat st {};
  if (host.empty() || ::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) raise(err::PathNotFound);

  // The host's spelling of each element: what toHost found below the drive's root.
  std::string_view below(host);
  const std::string& root = mapped->hostRoot;
  // With the root "/srv/c" and the host path "/srv/c/Docs/New", what remains is "Docs/New", which
  // is spelled "C:\Docs\New" even if "c:\docs\new" was typed.
  if (below.starts_with(root)) {
    below.remove_prefix(root == "/" ? 1 : root.size());
    if (!below.empty() && below.front() == '/') below.remove_prefix(1);
    while (!below.empty() && below.back() == '/') below.remove_suffix(1);
    std::string spelled = std::string(1, drive) + ":\\";
    std::string converted = fromUtf8(below);
    std::replace(converted.begin(), converted.end(), '/', '\\');
    spelled += converted;
    // Equal counts of backslashes mean that both spellings have the same number of levels.
    // Otherwise, for instance when a host name itself contains a backslash, the typed spelling is
    // returned.
    if (std::count(spelled.begin(), spelled.end(), '\\') == std::count(windows.begin(), windows.end(), '\\')) {
      return spelled;
    }
  }
  return windows;
}

std::vector<std::string> listFiles(std::string_view folder, std::string_view pattern, const AttributeFilter& filter) {
  std::vector<std::string> out;
  forEachEntry(folder, [&](const std::string& host, std::string name, const struct stat& st) {
    // The attribute test comes last because it makes a further system call for each file.
    if (S_ISDIR(st.st_mode) || !matchPattern(name, pattern) || !passes(host, st, filter)) return;
    out.push_back(std::move(name));
  });
  sortNoCase(out);
  return out;
}

std::vector<std::string> listFolders(std::string_view folder) {
  std::vector<std::string> out;
  forEachEntry(folder, [&](const std::string&, std::string name, const struct stat& st) {
    // The status follows links, so a link to a folder is listed as a folder. No attribute filter
    // applies here.
    if (S_ISDIR(st.st_mode)) out.push_back(std::move(name));
  });
  sortNoCase(out);
  return out;
}

// Lists the folder's ancestors from the root down, ending with the folder itself: "C:\a\b" gives
// "C:\", "C:\a" and "C:\a\b". Expects a path as resolveFolder returns it.
std::vector<std::string> folderLevels(std::string_view folder) {
  std::vector<std::string> out;
  if (folder.size() < 3) return out;
  out.emplace_back(folder.substr(0, 3));
  for (size_t i = 3; i <= folder.size(); ++i) {
    if (i == folder.size() || folder[i] == '\\') {
      // Keeps a bare root such as "C:\" from being listed twice.
      if (i > 3) out.emplace_back(folder.substr(0, i));
    }
  }
  return out;
}

std::string joinFolder(std::string_view folder, std::string_view name) {
  std::string out(folder);
  // A root already ends in a backslash and gets no second one. An empty folder gives the name
  // alone.
  if (!out.empty() && out.back() != '\\') out += '\\';
  out += name;
  return out;
}

// Gives "c: [SYSTEM]", or "c:" for a drive without a label. resolveFolder accepts both forms, so
// the space before the bracket must stay.
std::string driveText(const path::Drive& drive) {
  std::string out(1, static_cast<char>(lowerChar(static_cast<unsigned char>(drive.letter))));
  out += ':';
  if (!drive.label.empty()) out += " [" + drive.label + "]";
  return out;
}

}  // namespace zrv::forms::files
