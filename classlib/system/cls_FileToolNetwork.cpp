// The network neighbourhood and network drives; see cls_FileToolNetwork.h.
#include "classlib/system/cls_FileToolNetwork.h"

#include <libsmbclient.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "classlib/Library.h"
#include "classlib/collections/cls_CollectionValues.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_FileTool.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_FileToolNetwork, kLibrary, ClassKind::NotCreatable, "") {
  c.method("DOMAINS", &cls_FileToolNetwork::DOMAINS);
  c.method("HOSTS", &cls_FileToolNetwork::HOSTS, {opt("pDomain", "")});
  c.method("SHARES", &cls_FileToolNetwork::SHARES, {"pServer"});
  c.method("CONNECTDIALOG", &cls_FileToolNetwork::CONNECTDIALOG);
  c.method("CONNECT", &cls_FileToolNetwork::CONNECT,
           {"pUNCPath", opt("pDrive"), opt("pLogin"), opt("pPassword"), opt("pChangeProfile")});
  c.method("DISCONNECT", &cls_FileToolNetwork::DISCONNECT, {"pDriveLetterOrUNCPath", opt("pChangeProfile")});
  c.method("CONNECTIONS", &cls_FileToolNetwork::CONNECTIONS);
  c.method("LETTER2UNC", &cls_FileToolNetwork::LETTER2UNC, {"pDriveLetter"});
}

namespace {

constexpr int32_t kNotConnected = 2250;  // the platform's "this network connection does not exist"

// A name that goes into an smb:// address only as the one part it is meant to be.
bool netSafeName(std::string_view name, bool server) {
  // An empty name is refused here, so callers need no check of their own before building an
  // address.
  if (name.empty() || name.size() > 255) return false;
  size_t colon = std::string_view::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(name[i]);
    if (std::isalnum(ch) || ch == '.' || ch == '-' || ch == '_' || ch == '$') continue;
    // Only a server may carry a port, after one single colon that is not the first character:
    // "srv:445" passes, ":445" and "a:1:2" do not.
    if (server && ch == ':' && colon == std::string_view::npos && i > 0) {
      colon = i;
      continue;
    }
    return false;
  }
  if (colon != std::string_view::npos) {
    const std::string_view port = name.substr(colon + 1);
    // One to five digits must follow the colon, so "srv:" fails.
    if (port.empty() || port.size() > 5) return false;
    for (char ch : port)
      if (ch < '0' || ch > '9') return false;
  }
  return true;
}

// Anonymous login: libsmbclient asks for credentials, and none are given.
void netAnonymous(SMBCCTX*, const char*, const char*, char* workgroup, int, char* user, int userLen, char* password,
                  int passwordLen) {
  (void)workgroup;
  // Empty strings stand for the anonymous login; each is written only if its buffer has room for
  // the terminator.
  if (userLen > 0) user[0] = '\0';
  if (passwordLen > 0) password[0] = '\0';
}

// One client context for the process, made at the first request and kept: a context holds the
// client configuration, and contexts made and freed per call leave that configuration behind
// unowned. libsmbclient contexts are not thread-safe, so requests take turns.
std::mutex& netLock() {
  static std::mutex m;
  return m;
}

// To be called with netLock held, since the context it returns is shared by all requests. The
// initialiser runs once and its result is kept, a null one included, after which every netList
// call returns false.
SMBCCTX* netContext() {
  static SMBCCTX* ctx = [] {
    SMBCCTX* c = smbc_new_context();
    if (!c) return c;
    smbc_setDebug(c, 0);
    // In milliseconds, so five seconds.
    smbc_setTimeout(c, 5000);
    smbc_setFunctionAuthDataWithContext(c, netAnonymous);
    // Debug level, timeout and login callback are set before this call, which makes the context
    // usable; on failure the half-made context is freed and null is stored.
    if (!smbc_init_context(c)) {
      smbc_free_context(c, 1);
      return static_cast<SMBCCTX*>(nullptr);
    }
    return c;
  }();
  return ctx;
}

// One directory entry, copied out of libsmbclient's own structure so that it outlives the handle.
// The type is the library's SMBC_ value; the texts have already gone through fromUtf8.
struct NetEntry {
  unsigned type;
  std::string name;
  std::string comment;
};

// The entries of one smb:// address; false when it cannot be opened. The entries are read under
// the lock and handed out afterwards, so a handler that runs while the caller yields may ask too.
bool netList(const std::string& url, std::vector<NetEntry>& out) {
  // Held until the function returns, so it covers the making of the context as well as open, read
  // and close.
  std::lock_guard<std::mutex> lock(netLock());
  SMBCCTX* ctx = netContext();
  if (!ctx) return false;
  SMBCFILE* dir = smbc_getFunctionOpendir(ctx)(ctx, url.c_str());
  if (!dir) return false;
  while (const smbc_dirent* d = smbc_getFunctionReaddir(ctx)(ctx, dir)) {
    out.push_back({d->smbc_type, fromUtf8(d->name), d->comment ? fromUtf8(d->comment) : std::string()});
  }
  smbc_getFunctionClosedir(ctx)(ctx, dir);
  return true;
}

// "\\srv\pub" form of a share address "//srv/pub/sub" as the mount table writes CIFS sources.
std::string netUncOfSource(std::string_view source) {
  // Sources not written as "//server/share" give an empty string, which the caller takes as no UNC
  // name.
  if (!source.starts_with("//")) return {};
  std::string unc = fromUtf8(source);
  for (char& ch : unc)
    if (ch == '/') ch = '\\';
  while (unc.size() > 2 && unc.back() == '\\') unc.pop_back();
  return unc;
}

// Undoes the mount table's octal escapes ("\040" for a blank).
std::string netUnescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Three characters must follow the backslash; a shorter tail is copied as it stands.
    if (text[i] == '\\' && i + 3 < text.size() + 0 && i + 3 <= text.size() - 1 + 1) {
      const char a = text[i + 1], b = text[i + 2], c = text[i + 3];
      // The first digit stops at 3 because "\377" is 255, the largest value of one byte.
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        // For "\040" this is 0 * 64 + 4 * 8 + 0 = 32, the blank; the loop then skips the three
        // digits.
        out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
        i += 3;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

// The inverse of the path translation for network folders. The network root is tried first, then
// the mount table; a folder that lies under neither gives an empty string.
std::string cls_FileToolNetwork::uncOfHostFolder(const std::string& hostFolder) {
  if (hostFolder.empty()) return {};
  // Below the network root: <root>/srv/pub/... is \\srv\pub\...
  const std::string root = path::networkRoot();
  if (!root.empty()) {
    // Without its trailing slashes the base length is the index of the separating slash: with root
    // "/net/" and folder "/net/srv/pub", base is "/net", position 4 holds "/" and the rest
    // "srv/pub" becomes "\\srv\pub". The root itself is not matched, as it names no server.
    std::string base = root;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (hostFolder.size() > base.size() + 1 && hostFolder.compare(0, base.size(), base) == 0 &&
        hostFolder[base.size()] == '/') {
      std::string unc = "\\\\" + fromUtf8(hostFolder.substr(base.size() + 1));
      for (char& ch : unc)
        if (ch == '/') ch = '\\';
      while (unc.size() > 2 && unc.back() == '\\') unc.pop_back();
      return unc;
    }
  }
  // A CIFS or gvfs mount: the longest mount point that holds the folder.
  std::ifstream table("/proc/self/mountinfo");
  std::string line, best, bestUnc;
  while (std::getline(table, line)) {
    std::istringstream in(line);
    std::string id, parent, dev, mountRoot, point;
    in >> id >> parent >> dev >> mountRoot >> point;
    std::string field;
    // A mountinfo line has a varying number of optional fields, ended by a single "-"; file system
    // type and source follow it.
    while (in >> field && field != "-") {
    }
    std::string fsType, source;
    in >> fsType >> source;
    // Must come before the comparison below, because hostFolder holds real blanks where the table
    // has "\040".
    point = netUnescape(point);
    std::string unc;
    if (fsType == "cifs" || fsType == "smb3") {
      unc = netUncOfSource(netUnescape(source));
      // The mount shows a folder below the share, so that folder belongs to the name: source
      // "//srv/pub" with mount root "/docs" gives "\\srv\pub\docs".
      if (!unc.empty() && mountRoot != "/") {
        std::string sub = netUnescape(mountRoot);
        for (char& ch : sub)
          if (ch == '/') ch = '\\';
        unc += fromUtf8(sub);
      }
    } else if (fsType == "fuse.gvfsd-fuse") {
      // A marker only; the server and share are read further down from the folder name below the
      // mount point.
      unc = "gvfs";
    }
    if (unc.empty()) continue;
    // The slash test keeps "/mnt/a" from claiming "/mnt/ab".
    if (!(hostFolder == point || (hostFolder.size() > point.size() && hostFolder.compare(0, point.size(), point) == 0 &&
                                  hostFolder[point.size()] == '/')))
      continue;
    // On equal length the later line wins, as a later mount on the same point covers the earlier
    // one.
    if (point.size() < best.size()) continue;
    std::string rest = hostFolder.substr(point.size());
    if (unc == "gvfs") {
      // gvfs lays shares out as "smb-share:server=srv,share=pub" below its mount point.
      const std::string prefix = "/smb-share:";
      if (!rest.starts_with(prefix)) continue;
      // The search starts at 1 to pass over the leading slash. For
      // "/smb-share:server=srv,share=pub/docs" fields becomes "server=srv,share=pub" and rest ends
      // as "/docs", so the result is "\\srv\pub\docs".
      const size_t end = rest.find('/', 1);
      const std::string fields = rest.substr(prefix.size(), end == std::string::npos ? std::string::npos : end - prefix.size());
      std::string server, share;
      std::istringstream parts(fields);
      std::string part;
      while (std::getline(parts, part, ',')) {
        if (part.starts_with("server=")) server = part.substr(7);
        if (part.starts_with("share=")) share = part.substr(6);
      }
      if (server.empty() || share.empty()) continue;
      unc = "\\\\" + fromUtf8(server) + "\\" + fromUtf8(share);
      rest = end == std::string::npos ? std::string() : rest.substr(end);
    }
    for (char& ch : rest)
      if (ch == '/') ch = '\\';
    // Set only once the name is complete, so a gvfs folder skipped above leaves the previous best
    // match in force.
    best = point;
    bestUnc = unc + fromUtf8(rest);
    while (bestUnc.size() > 2 && bestUnc.back() == '\\') bestUnc.pop_back();
  }
  return bestUnc;
}

namespace {
// While this holds a value, the browsing methods answer from it; empty means the real network.
std::optional<cls_FileToolNetwork::TestSource>& netTestSource() {
  static std::optional<cls_FileToolNetwork::TestSource> source;
  return source;
}
// Compares key by key without regard to case. The pointer refers into the map and holds only until
// the test source is replaced; null means the name is not listed.
template <class M>
const typename M::mapped_type* netListed(const M& map, const std::string& name) {
  for (const auto& [key, value] : map)
    if (equalsNoCase(key, name)) return &value;
  return nullptr;
}
}  // namespace

void cls_FileToolNetwork::setTestSource(std::optional<TestSource> pSource) { netTestSource() = std::move(pSource); }

// An unreachable network gives an empty collection, not Nothing.
Ref<cls_Collection> cls_FileToolNetwork::DOMAINS() {
  auto result = make<cls_Collection>();
  if (const auto& source = netTestSource()) {
    for (const std::string& d : source->domains) result->add(d);
    return result;
  }
  std::vector<NetEntry> entries;
  if (!netList("smb://", entries)) return result;
  for (const NetEntry& e : entries) {
    if (e.type == SMBC_WORKGROUP) result->add(e.name);
    // Lets waiting events run between entries. netList has already released its lock, so a handler
    // may start another request here.
    EventLoop::current().yield();
  }
  return result;
}

Ref<cls_Collection> cls_FileToolNetwork::HOSTS(const std::string& pDomain) {
  auto result = make<cls_Collection>();
  std::string domain = pDomain;
  // With no domain given, the first one DOMAINS finds is used.
  if (domain.empty()) domain = DOMAINS()->ITEM(1);
  if (const auto& source = netTestSource()) {
    if (const auto* hosts = netListed(source->hosts, domain))
      for (const std::string& h : *hosts) result->add(h);
    return result;
  }
  // A domain may not carry a port, hence false; a refused name gives an empty collection.
  if (domain.empty() || !netSafeName(toUtf8(domain), false)) return result;
  std::vector<NetEntry> entries;
  if (!netList("smb://" + toUtf8(domain), entries)) return result;
  for (const NetEntry& e : entries) {
    if (e.type != SMBC_SERVER) continue;
    // Leading backslashes are dropped, so "\\SRV" is listed as "SRV"; a name of nothing else is
    // left out.
    const size_t start = e.name.find_first_not_of('\\');
    if (start != std::string::npos) result->add(e.name.substr(start));
    EventLoop::current().yield();
  }
  return result;
}

// Each item is keyed by the share name and holds two values: the remark, or the name where there
// is none, and the type. Unlike DOMAINS and HOSTS it returns Nothing when there is nothing to
// list, so callers must test the result.
Ref<cls_CollectionValues> cls_FileToolNetwork::SHARES(const std::string& pServer) {
  if (const auto& source = netTestSource()) {
    // A server the test source does not list falls through to the real network; one listed without
    // shares gives Nothing.
    if (const auto* shares = netListed(source->shares, pServer)) {
      if (shares->empty()) return nullptr;
      auto result = make<cls_CollectionValues>();
      for (const auto& [name, remark] : *shares) {
        const bool hidden = !name.empty() && name.back() == '$';
        Variant values[] = {Variant(remark.empty() ? name : remark),
                            Variant(hidden ? static_cast<int32_t>(0x80000000u) : int32_t{0})};
        result->CREATE(name, values);
      }
      return result;
    }
  }
  const std::string server = toUtf8(pServer);
  if (!netSafeName(server, true)) return nullptr;
  std::vector<NetEntry> entries;
  if (!netList("smb://" + server, entries)) return nullptr;
  auto result = make<cls_CollectionValues>();
  int32_t found = 0;
  for (const NetEntry& e : entries) {
    int32_t type;
    switch (e.type) {
      case SMBC_FILE_SHARE: type = 0; break;
      case SMBC_PRINTER_SHARE: type = 1; break;
      case SMBC_COMMS_SHARE: type = 2; break;
      case SMBC_IPC_SHARE: type = 3; break;
      // Continues the for loop, so other kinds of entry are neither listed nor counted.
      default: continue;
    }
    // A trailing "$" marks a hidden share by the top bit, making the value negative: "IPC$" of
    // type 3 becomes 0x80000003, read as -2147483645. The type codes stay in the low bits.
    if (!e.name.empty() && e.name.back() == '$') type = static_cast<int32_t>(static_cast<uint32_t>(type) | 0x80000000u);
    Variant values[] = {Variant(e.comment.empty() ? e.name : e.comment), Variant(type)};
    result->CREATE(e.name, values);
    ++found;
  }
  return found ? result : nullptr;
}

std::string cls_FileToolNetwork::CONNECTDIALOG() { return {}; }

// Writes back to the caller: pDrive receives the letter chosen or cut to two characters, and
// pUNCPath loses one trailing backslash. Login and password are not used. Failures are reported as
// false.
bool cls_FileToolNetwork::CONNECT(std::string& pUNCPath, std::string& pDrive, std::string& /*pLogin*/,
                                  std::string& /*pPassword*/, bool& pChangeProfile) {
  if (pDrive.empty()) pDrive = mdl_Global::hFile()->DRIVELETTERFREE("C:\\");
  if (pDrive.size() > 2) pDrive.resize(2);
  if (!pUNCPath.empty() && pUNCPath.back() == '\\') pUNCPath.pop_back();
  if (!pUNCPath.starts_with("\\\\")) return false;
  // The share must be reachable through a host folder: the network root or an existing mount.
  std::string host = path::toHost(pUNCPath);
  struct stat st {};
  if (host.empty() || ::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // Reached only if DRIVELETTERFREE gave no letter either.
  if (pDrive.empty()) return true;  // a connection without a letter: the path itself reaches it
  if (pDrive.size() != 2 || pDrive[1] != ':' || !std::isalpha(static_cast<unsigned char>(pDrive[0]))) return false;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(pDrive[0])));
  if (path::drive(letter)) {
    // Already in use: the platform refuses, unless it is this very connection.
    const auto d = path::drive(letter);
    return d->kind == path::kRemote && equalsNoCase(uncOfHostFolder(d->hostRoot), pUNCPath);
  }
  // The last part of the path labels the drive: "\\srv\pub" gives "pub".
  const size_t cut = pUNCPath.find_last_of('\\');
  const std::string label = cut == std::string::npos ? std::string() : pUNCPath.substr(cut + 1);
  try {
    if (pChangeProfile)
      path::addDrive(letter, host, path::kRemote, label);
    else
      path::setDrive(letter, host, path::kRemote, label);
  } catch (const Error&) {
    // An Error raised by the drive table is turned into the plain failure result.
    return false;
  }
  return true;
}

// A letter such as "x:" matches one drive, while a UNC path releases every remote drive that leads
// to it. Returns true or raises kNotConnected, never false.
bool cls_FileToolNetwork::DISCONNECT(const std::string& pDriveLetterOrUNCPath, bool& pChangeProfile) {
  std::string name = pDriveLetterOrUNCPath;
  while (name.size() > 2 && name.back() == '\\') name.pop_back();
  bool found = false;
  for (const path::Drive& d : path::drives()) {
    if (d.kind != path::kRemote) continue;
    // Only the given letter is raised to upper case, so this relies on the table holding capitals.
    const bool byLetter = name.size() == 2 && name[1] == ':' &&
                          std::toupper(static_cast<unsigned char>(name[0])) == d.letter;
    if (!byLetter && !(name.starts_with("\\\\") && equalsNoCase(uncOfHostFolder(d.hostRoot), name))) continue;
    if (pChangeProfile)
      path::removeDrive(d.letter);
    else
      path::clearDrive(d.letter);
    found = true;
  }
  if (!found) raise(kNotConnected, "", "");
  return true;
}

// Keys are the letter with a colon, such as "X:", each with its UNC path as the only value. Remote
// drives whose folder has no UNC form are left out.
Ref<cls_CollectionValues> cls_FileToolNetwork::CONNECTIONS() {
  auto result = make<cls_CollectionValues>();
  for (const path::Drive& d : path::drives()) {
    if (d.kind != path::kRemote) continue;
    const std::string unc = uncOfHostFolder(d.hostRoot);
    if (unc.empty()) continue;
    Variant values[] = {Variant(unc)};
    result->CREATE(std::string(1, d.letter) + ":", values);
  }
  return result;
}

// Leaves the normalised letter in the caller's variable: "x:\" becomes "X:". The colon is
// required, since "X" alone equals no key; an unknown letter gives an empty string.
std::string cls_FileToolNetwork::LETTER2UNC(std::string& pDriveLetter) {
  const Ref<cls_CollectionValues> connections = CONNECTIONS();
  if (pDriveLetter.size() > 2) pDriveLetter.resize(2);
  pDriveLetter = upper(pDriveLetter);
  for (int32_t i = 1; i <= connections->count(); ++i) {
    const auto entry = connections->ITEM(i);
    std::string key = upper(entry->NAME());
    if (key.size() > 2) key.resize(2);
    if (key == pDriveLetter) return entry->VALUES()->ITEM(1).toString();
  }
  return {};
}

}  // namespace zrv::stavik
