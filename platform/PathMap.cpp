#include "platform/PathMap.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/Error.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace zrv::path {
namespace {

struct Table {
  std::mutex mutex;
  std::array<std::optional<std::string>, 26> roots;  // guarded by mutex
  std::array<int, 26> kinds{};                       // guarded by mutex
  std::array<std::string, 26> labels;                // guarded by mutex
  std::string network;                               // guarded by mutex
  Table() { reset(); }
  void reset() {
    roots = {};
    kinds.fill(kFixed);
    labels = {};
    roots['C' - 'A'] = "/";
  }
};

constexpr std::string_view kDrivesKey = "Software\\Talvor\\Core\\Drives";

Table& table() {
  static Table t;
  return t;
}

bool isSep(char c) noexcept { return c == '\\' || c == '/'; }

int driveIndex(char letter) noexcept {
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  return -1;
}

std::optional<std::string> rootOf(int index) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return t.roots[static_cast<size_t>(index)];
}

// Splits at any run of separators; drops "." and resolves "..". With `clamp` a ".." at the top is
// dropped (absolute paths cannot climb above their root), without it it is kept.
template <typename IsSep>
std::vector<std::string_view> elements(std::string_view s, bool clamp, IsSep sep) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && sep(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !sep(s[i])) ++i;
    std::string_view e = s.substr(start, i - start);
    if (e.empty() || e == ".") continue;
    if (e == "..") {
      if (!out.empty() && out.back() != "..") {
        out.pop_back();
      } else if (!clamp) {
        out.push_back(e);
      }
      continue;
    }
    out.push_back(e);
  }
  return out;
}

// Lexically normal absolute host path without trailing "/" ("/" for the root itself).
std::string normalHost(std::string_view host) {
  std::string out;
  for (std::string_view e : elements(host, true, [](char c) { return c == '/'; })) {
    out += '/';
    out += e;
  }
  return out.empty() ? std::string("/") : out;
}

// The one entry of `folder` whose name equals `name` (1252) without regard to case, in host
// spelling; nothing when none or several match. Names that 1252 cannot spell are never matches,
// since the framework cannot have written them.
std::optional<std::string> findNoCase(const std::string& folder, std::string_view name) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()), closedir);
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(dir.get())) {
    std::string_view host(entry->d_name);
    // A 1252 character takes one to three UTF-8 bytes: a cheap filter before converting.
    if (host.size() < name.size() || host.size() > name.size() * 3) continue;
    if (host == "." || host == "..") continue;
    std::string ansi = fromUtf8(host);
    if (!equalsNoCase(ansi, name) || toUtf8(ansi) != host) continue;
    if (found) return std::nullopt;
    found = std::string(host);
  }
  return found;
}

bool exists(const std::string& hostPath) {
  struct stat st {};
  return ::lstat(hostPath.empty() ? "." : hostPath.c_str(), &st) == 0;
}

}  // namespace

struct KeptListings::State {
  // One kept folder: what identified it when its entries were last read or added to, and its
  // entries that 1252 can spell, by name without regard to case (several host spellings may
  // share one).
  struct Folder {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    std::unordered_map<std::string, std::vector<std::string>, NoCaseHash, NoCaseEqual> names;
  };
  static constexpr size_t kMostFolders = 64;
  std::unordered_map<std::string, Folder> folders;

  static bool same(const Folder& f, const struct stat& st) noexcept {
    return f.device == st.st_dev && f.inode == st.st_ino && f.modified.tv_sec == st.st_mtim.tv_sec &&
           f.modified.tv_nsec == st.st_mtim.tv_nsec && f.changed.tv_sec == st.st_ctim.tv_sec &&
           f.changed.tv_nsec == st.st_ctim.tv_nsec;
  }
  static void identify(Folder& f, const struct stat& st) noexcept {
    f.device = st.st_dev;
    f.inode = st.st_ino;
    f.modified = st.st_mtim;
    f.changed = st.st_ctim;
  }
  static void note(Folder& f, std::string_view host) {
    if (host == "." || host == "..") return;
    std::string ansi = fromUtf8(host);
    if (toUtf8(ansi) != host) return;
    std::vector<std::string>& spellings = f.names[ansi];
    for (const std::string& known : spellings)
      if (known == host) return;
    spellings.emplace_back(host);
  }

  // findNoCase over the kept listing of `folder`, whose lstat is `st`; read again when the folder
  // is new here or looks changed.
  std::optional<std::string> find(const std::string& folder, const struct stat& st, std::string_view name) {
    auto at = folders.find(folder);
    if (at == folders.end() || !same(at->second, st)) {
      if (at == folders.end() && folders.size() >= kMostFolders) folders.clear();
      Folder fresh;
      std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()), closedir);
      if (!dir) {
        folders.erase(folder);
        return std::nullopt;
      }
      while (const dirent* entry = readdir(dir.get())) note(fresh, entry->d_name);
      identify(fresh, st);
      at = folders.insert_or_assign(folder, std::move(fresh)).first;
    }
    const auto match = at->second.names.find(name);
    if (match == at->second.names.end() || match->second.size() != 1) return std::nullopt;
    return match->second.front();
  }
};

namespace {

// The letter of the drive that holds the host's current folder, for rooted paths without a drive.
int currentDrive() {
  std::string cwd;
  if (char* p = ::getcwd(nullptr, 0)) {
    cwd = p;
    std::free(p);  // NOLINT: getcwd allocates with malloc
  }
  std::string win = cwd.empty() ? std::string() : toWindows(cwd);
  if (win.size() >= 2 && win[1] == ':') return driveIndex(win[0]);
  return -1;
}

}  // namespace

void setDrive(char letter, std::string_view hostRoot, int kind, std::string_view label) {
  int index = driveIndex(letter);
  if (index < 0) raise(err::InvalidCall, std::string("drive letter ") + letter);
  if (kind < kRemovable || kind > kRamDisk) raise(err::InvalidCall, "drive kind " + std::to_string(kind));
  hostRoot = hostRoot.substr(0, hostRoot.find('\0'));
  if (hostRoot.empty() || hostRoot[0] != '/') raise(err::InvalidCall, hostRoot);
  std::string root = normalHost(hostRoot);
  Table& t = table();
  std::lock_guard lock(t.mutex);
  const auto i = static_cast<size_t>(index);
  t.roots[i] = std::move(root);
  t.kinds[i] = kind;
  t.labels[i] = std::string(label.substr(0, label.find('\0')));
}

void addDrive(char letter, std::string_view hostRoot, int kind, std::string_view label) {
  setDrive(letter, hostRoot, kind, label);
  const auto d = drive(letter);
  reg::HKey key = 0;
  const std::string name = std::string(kDrivesKey) + "\\" + d->letter;
  if (reg::createKey(reg::CurrentUser, name, key) != reg::Success) return;
  reg::setValue(key, "Root", reg::TypeBinary, d->hostRoot);
  reg::setDword(key, "Kind", static_cast<uint32_t>(d->kind));
  reg::setString(key, "Label", d->label);
  reg::closeKey(key);
}

void removeDrive(char letter) {
  const int index = driveIndex(letter);
  if (index < 0) return;
  clearDrive(letter);
  reg::HKey key = 0;
  if (reg::openKey(reg::CurrentUser, kDrivesKey, key) != reg::Success) return;
  reg::deleteKey(key, std::string(1, static_cast<char>('A' + index)));
  reg::closeKey(key);
}

void restoreDrives() {
  // Only an existing user hive can remember drives; reading never creates one.
  const std::string hive = reg::locations().user;
  struct stat st {};
  if (hive.empty() || ::stat(hive.c_str(), &st) != 0) return;
  reg::HKey key = 0;
  if (reg::openKey(reg::CurrentUser, kDrivesKey, key) != reg::Success) return;
  std::string name;
  for (uint32_t i = 0; reg::enumKey(key, i, name) == reg::Success; ++i) {
    reg::HKey entry = 0;
    if (name.size() != 1 || driveIndex(name[0]) < 0 || reg::openKey(key, name, entry) != reg::Success) continue;
    reg::Value root;
    reg::Value kind;
    reg::Value label;
    if (reg::queryValue(entry, "Root", root) == reg::Success && reg::queryValue(entry, "Kind", kind) == reg::Success) {
      reg::queryValue(entry, "Label", label);
      try {
        setDrive(name[0], root.data, static_cast<int>(reg::dwordOf(kind.data)), reg::textOf(label.data));
      } catch (const Error&) {
        // Not a drive this table can hold: left out.
      }
    }
    reg::closeKey(entry);
  }
  reg::closeKey(key);
}

void clearDrive(char letter) {
  int index = driveIndex(letter);
  if (index < 0) return;
  Table& t = table();
  std::lock_guard lock(t.mutex);
  t.roots[static_cast<size_t>(index)].reset();
}

std::vector<Drive> drives() {
  std::vector<Drive> out;
  Table& t = table();
  std::lock_guard lock(t.mutex);
  for (size_t i = 0; i < t.roots.size(); ++i) {
    if (t.roots[i]) out.push_back(Drive{static_cast<char>('A' + i), *t.roots[i], t.kinds[i], t.labels[i]});
  }
  return out;
}

std::optional<Drive> drive(char letter) {
  int index = driveIndex(letter);
  if (index < 0) return std::nullopt;
  Table& t = table();
  std::lock_guard lock(t.mutex);
  const auto i = static_cast<size_t>(index);
  if (!t.roots[i]) return std::nullopt;
  return Drive{static_cast<char>('A' + index), *t.roots[i], t.kinds[i], t.labels[i]};
}

void resetDrives() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  t.reset();
  t.network.clear();
}

void setNetworkRoot(std::string_view hostRoot) {
  hostRoot = hostRoot.substr(0, hostRoot.find('\0'));
  std::string root;
  if (!hostRoot.empty()) {
    if (hostRoot[0] != '/') raise(err::InvalidCall, hostRoot);
    root = normalHost(hostRoot);
  }
  Table& t = table();
  std::lock_guard lock(t.mutex);
  t.network = std::move(root);
}

std::string networkRoot() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return t.network;
}

namespace {

std::string hostOf(std::string_view in, KeptListings::State* kept, KeptListings::Seen* seen) {
  if (seen) *seen = {};
  in = in.substr(0, in.find('\0'));
  if (in.empty()) return {};

  bool network = false;
  if (in.size() >= 4 && isSep(in[0]) && isSep(in[1]) && in[2] == '?' && isSep(in[3])) {
    in.remove_prefix(4);
    if (in.size() >= 4 && equalsNoCase(in.substr(0, 3), "UNC") && isSep(in[3])) {
      in.remove_prefix(4);
      network = true;
    }
  } else if (in.size() >= 2 && isSep(in[0]) && isSep(in[1])) {
    in.remove_prefix(2);
    network = true;
  }

  if (in.empty() && !network) return {};

  std::optional<std::string> root;  // host root of an absolute path; none for a relative one
  if (network) {
    root = networkRoot();
    if (root->empty()) return {};
  } else if (in.size() >= 2 && in[1] == ':') {
    int index = driveIndex(in[0]);
    if (index < 0) return {};
    root = rootOf(index);
    if (!root) return {};
    in.remove_prefix(2);
  } else if (isSep(in[0])) {
    int index = currentDrive();
    if (index >= 0) root = rootOf(index);
    if (!root) return {};
  }

  const bool absolute = root.has_value();
  const bool trailing = !in.empty() && isSep(in.back());
  const auto parts = elements(in, absolute, isSep);

  std::string prefix;  // host text before the first element, ending in "/" unless relative
  if (absolute) {
    prefix = std::move(*root);
    if (prefix.back() != '/') prefix += '/';
  }
  if (parts.empty()) {
    if (absolute) return prefix;
    return trailing ? "./" : ".";
  }

  // As written first: one lstat when the path exists with that spelling.
  std::string written = prefix;
  size_t lastStart = 0;  // where the last element begins in `written`
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) written += '/';
    lastStart = written.size();
    written += toUtf8(parts[i]);
  }
  if (trailing) written += '/';
  {
    struct stat st {};
    const bool there = ::lstat(written.c_str(), &st) == 0;
    if (seen) *seen = {true, there, there && S_ISDIR(st.st_mode), there && S_ISLNK(st.st_mode)};
    if (there) return written;
  }

  // A missing last element in a folder that exists as written (a file about to be made): every
  // element above it exists with that spelling too, so only the last one needs the folder's
  // listing. One lstat of the folder instead of one per element.
  bool dotDot = false;
  for (std::string_view part : parts) dotDot = dotDot || part == "..";
  if (!dotDot) {
    std::string folder = written.substr(0, lastStart);
    struct stat folderStat {};
    if (::lstat(folder.empty() ? "." : folder.c_str(), &folderStat) == 0) {
      const std::string name = toUtf8(parts.back());
      std::string out = folder;
      // With a closing separator the element itself may exist (as a file) though the whole did not.
      if (trailing && exists(folder + name)) {
        out += name;
      } else if (auto match = kept ? kept->find(folder, folderStat, parts.back()) : findNoCase(folder, parts.back())) {
        out += *match;
      } else {
        out += name;
        if (trailing) out += '/';
        return out;  // `written`, which was not there
      }
      if (seen) *seen = {};
      if (trailing) out += '/';
      return out;
    }
  }

  // Element by element: the host spelling where exactly one entry matches without regard to
  // case. Once an element is missing altogether, nothing below it can exist.
  std::string out = std::move(prefix);
  if (seen) *seen = {};
  bool missing = false;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string name = toUtf8(parts[i]);
    if (!missing && parts[i] != "..") {
      size_t folderEnd = out.size();
      out += name;
      if (!exists(out)) {
        std::string folder = out.substr(0, folderEnd);
        if (auto match = findNoCase(folder, parts[i])) {
          out.resize(folderEnd);
          out += *match;
        } else {
          missing = true;
        }
      }
    } else {
      out += name;
    }
    if (i + 1 < parts.size() || trailing) out += '/';
  }
  return out;
}

}  // namespace

std::string toHost(std::string_view windowsPath) { return hostOf(windowsPath, nullptr, nullptr); }

KeptListings::KeptListings() : state_(std::make_unique<State>()) {}
KeptListings::~KeptListings() = default;

std::string KeptListings::toHost(std::string_view windowsPath, Seen* seen) {
  return hostOf(windowsPath, state_.get(), seen);
}

void KeptListings::added(std::string_view hostPath) {
  const size_t cut = hostPath.rfind('/');
  const std::string folder(hostPath.substr(0, cut == std::string_view::npos ? 0 : cut + 1));
  auto at = state_->folders.find(folder);
  if (at == state_->folders.end()) return;
  struct stat st {};
  if (::lstat(folder.empty() ? "." : folder.c_str(), &st) != 0) {
    state_->folders.erase(at);
    return;
  }
  State::note(at->second, hostPath.substr(folder.size()));
  State::identify(at->second, st);
}

void KeptListings::forget() noexcept { state_->folders.clear(); }

std::string toWindows(std::string_view host) {
  host = host.substr(0, host.find('\0'));
  if (host.empty()) return {};
  if (host[0] != '/') {
    std::string out = fromUtf8(host);
    for (char& c : out) {
      if (c == '/') c = '\\';
    }
    return out;
  }

  const bool trailing = host.back() == '/' || host.ends_with("/.") || host.ends_with("/..");
  const std::string normal = normalHost(host);

  // The longest drive root containing the path; the lowest letter among equal roots.
  auto contains = [&](const std::string& root) {
    if (root == "/") return true;
    return normal.starts_with(root) && (normal.size() == root.size() || normal[root.size()] == '/');
  };
  std::string head;
  size_t best = 0;
  bool found = false;
  {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    for (size_t i = 0; i < t.roots.size(); ++i) {
      if (!t.roots[i] || !contains(*t.roots[i])) continue;
      size_t length = *t.roots[i] == "/" ? 0 : t.roots[i]->size();
      if (found && length <= best) continue;
      found = true;
      best = length;
      head = std::string(1, static_cast<char>('A' + i)) + ":\\";
    }
    if (!t.network.empty() && contains(t.network)) {
      size_t length = t.network == "/" ? 0 : t.network.size();
      if (!found || length > best) {
        found = true;
        best = length;
        head = "\\\\";
      }
    }
  }
  if (!found) return {};

  std::string_view rest(normal);
  rest.remove_prefix(best);
  if (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
  std::string out = head + fromUtf8(rest);
  for (size_t i = head.size(); i < out.size(); ++i) {
    if (out[i] == '/') out[i] = '\\';
  }
  if (trailing && !rest.empty()) out += '\\';
  return out;
}

std::string folderForm(std::string_view windowsPath) {
  std::string out(windowsPath);
  if (!out.empty() && out.back() != '\\') out += '\\';
  return out;
}

namespace {

bool sameLetter(char a, char b) noexcept {
  return upperChar(static_cast<unsigned char>(a)) == upperChar(static_cast<unsigned char>(b));
}

// "*" and "?" with backtracking to the last star only: linear in name x mask at worst.
bool wildcardMatch(std::string_view name, std::string_view mask) noexcept {
  size_t n = 0;
  size_t m = 0;
  size_t starM = std::string_view::npos;
  size_t starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && sameLetter(mask[m], name[n])))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool matchMask(std::string_view name, std::string_view mask) noexcept {
  if (mask == "*" || mask == "*.*") return true;
  if (wildcardMatch(name, mask)) return true;
  if (name.find('.') == std::string_view::npos) {
    if (mask.size() >= 2 && mask.ends_with(".*")) return wildcardMatch(name, mask.substr(0, mask.size() - 2));
    if (mask.size() >= 2 && mask.back() == '.') return wildcardMatch(name, mask.substr(0, mask.size() - 1));
  }
  return false;
}

}  // namespace zrv::path
