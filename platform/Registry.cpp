// Registry on SQLite: handles, hives and paths here; the database side in RegistryStore.
//
// A handle stands for (database, key id). Listing a key by index, the way callers walk it, reads the
// whole list once into a copy kept on the handle (Listing) and answers the following indexes from
// it, as long as the database has not changed since; a change by any handle or process makes the
// next call read the list afresh, so every answer is what the key holds at that moment.
#include "platform/Registry.h"

#include "platform/RegistryStore.h"
#include "platform/Text.h"

#include <pthread.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace zrv::reg {
namespace {

using detail::Diagnostics;
using detail::kRootId;
using detail::Query;
using detail::Store;
using detail::Transaction;
using detail::fold;

enum class Where : uint8_t { User, Machine, UsersRoot };

struct Location {
  Where where = Where::User;
  int64_t id = 0;
};

// What a handle last listed: its subkey names in order and its values (id, name, type) in order,
// each with the store version it was read at (0: not read). Value data is read when asked for.
struct ListedValue {
  int64_t id;
  std::string name;
  uint32_t type;
};
struct Listing {
  uint64_t keysVersion = 0;
  std::vector<std::string> subkeys;
  uint64_t valuesVersion = 0;
  std::vector<ListedValue> values;
};

struct State {
  State();
  ~State() {
    std::lock_guard lock(mutex);
    user.close();
    machine.close();
  }

  std::mutex mutex;
  bool configured = false;
  Diagnostics diagnostics;
  Store user{diagnostics, false};
  Store machine{diagnostics, true};
  std::string userKeyName;
  std::unordered_map<HKey, Location> handles;
  std::unordered_map<HKey, Listing> listings;  // by handle, predefined hives included
  HKey nextHandle = 1;

  void configure();
  Store& store(Where w) { return w == Where::Machine ? machine : user; }
};

State& state() {
  static State s;
  return s;
}

void lockForFork() { state().mutex.lock(); }
void unlockAfterFork() { state().mutex.unlock(); }
void childAfterFork() {
  State& s = state();
  s.user.abandon();
  s.machine.abandon();
  s.mutex.unlock();
}

State::State() {
  // A fork while another thread holds the lock would leave the child's copy locked forever, and
  // SQLite connections must not cross a fork: hold the lock over fork, drop connections in the child.
  pthread_atfork(lockForFork, unlockAfterFork, childAfterFork);
}

// Environment: a value only counts when set and not empty; setuid programs ignore it.
std::string env(const char* name) {
  const char* v = secure_getenv(name);
  return v && *v ? std::string(v) : std::string();
}

std::string homeFolder() {
  std::string home = env("HOME");
  if (!home.empty()) return home;
  struct passwd pw;
  struct passwd* found = nullptr;
  char buf[4096];
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir) return found->pw_dir;
  return {};
}

// An XDG base folder: the variable when it holds an absolute path, else the default below home.
std::string xdgFolder(const char* variable, const char* fallback) {
  std::string v = env(variable);
  if (!v.empty() && v[0] == '/') return v;
  std::string home = homeFolder();
  return home.empty() ? std::string() : home + "/" + fallback;
}

void State::configure() {
  if (configured) return;
  std::string dir = env("ZRV_REGISTRY_DIR");
  user.path = env("ZRV_REGISTRY_USER");
  if (user.path.empty()) {
    std::string base = dir.empty() ? xdgFolder("XDG_CONFIG_HOME", ".config") : dir;
    if (!base.empty()) user.path = base + (dir.empty() ? "/zrv/registry/user.db" : "/user.db");
  }
  machine.path = env("ZRV_REGISTRY_MACHINE");
  if (machine.path.empty()) {
    std::string base = dir.empty() ? xdgFolder("XDG_DATA_HOME", ".local/share") : dir;
    if (!base.empty()) machine.path = base + (dir.empty() ? "/zrv/registry/machine.db" : "/machine.db");
  }
  struct passwd pw;
  struct passwd* found = nullptr;
  char buf[4096];
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name && *found->pw_name)
    userKeyName = fromUtf8(found->pw_name);
  else
    userKeyName = "user";
  configured = true;
}

// --- Handles and paths -------------------------------------------------------------------------

// Resolves a handle to the key it stands for. Opening the machine database is needed to know
// where its embedded hives start.
Status locate(State& g, HKey key, Location& at) {
  g.configure();
  switch (key) {
    case CurrentUser:
      at = {Where::User, kRootId};
      return g.user.open();
    case LocalMachine:
      at = {Where::Machine, kRootId};
      return g.machine.open();
    case ClassesRoot:
    case CurrentConfig: {
      if (Status st = g.machine.open(); st != Success) return st;
      at = {Where::Machine, key == ClassesRoot ? g.machine.classesRoot : g.machine.configRoot};
      return at.id ? Success : FileNotFound;
    }
    case Users:
      at = {Where::UsersRoot, 0};
      return Success;
    default:
      break;
  }
  auto it = g.handles.find(key);
  if (it == g.handles.end()) return InvalidHandle;
  at = it->second;
  return at.where == Where::UsersRoot ? Success : g.store(at.where).open();
}

// Splits a sub-key path. A leading "\" is refused as the platform does; empty parts elsewhere
// (a trailing "\") are skipped.
Status splitPath(std::string_view path, std::vector<std::string_view>& parts) {
  parts.clear();
  if (!path.empty() && path[0] == '\\') return BadPathName;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      if (end - start > MaxKeyNameLength) return InvalidParameter;
      parts.push_back(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return Success;
}

// Steps from the Users root into one of its two fixed subkeys, consuming the first part.
Status enterUsers(State& g, std::vector<std::string_view>& parts, bool create, Location& at) {
  if (parts.empty()) return Success;
  std::string_view first = parts.front();
  if (equalsNoCase(first, ".DEFAULT")) {
    if (Status st = g.machine.open(); st != Success) return st;
    if (!g.machine.defaultUserRoot) return FileNotFound;
    at = {Where::Machine, g.machine.defaultUserRoot};
  } else if (equalsNoCase(first, g.userKeyName)) {
    if (Status st = g.user.open(); st != Success) return st;
    at = {Where::User, kRootId};
  } else {
    return create ? AccessDenied : FileNotFound;
  }
  parts.erase(parts.begin());
  return Success;
}

HKey newHandle(State& g, Location at) {
  while (g.handles.count(g.nextHandle) || g.nextHandle == 0 || g.nextHandle >= ClassesRoot) {
    g.nextHandle = g.nextHandle >= ClassesRoot ? 1 : g.nextHandle + 1;
  }
  HKey h = g.nextHandle++;
  g.handles.emplace(h, at);
  return h;
}

Status openOrCreate(HKey parent, std::string_view subKey, HKey& result, Disposition* disposition, bool create) {
  result = 0;
  State& g = state();
  std::lock_guard lock(g.mutex);
  std::vector<std::string_view> parts;
  if (Status st = splitPath(subKey, parts); st != Success) return st;
  Location at;
  if (Status st = locate(g, parent, at); st != Success) return st;
  if (at.where == Where::UsersRoot) {
    if (Status st = enterUsers(g, parts, create, at); st != Success) return st;
  }
  bool created = false;
  if (at.where != Where::UsersRoot) {
    int64_t id = 0;
    if (Status st = g.store(at.where).walk(at.id, parts, create, id, created); st != Success) return st;
    at.id = id;
  }
  result = newHandle(g, at);
  if (disposition) *disposition = created ? Disposition::Created : Disposition::Opened;
  return Success;
}

// Fills a caller buffer by the platform's rules: size in, length out, MoreData with the length
// needed when the buffer is too small.
Status copyOut(std::string_view bytes, void* data, uint32_t* size) {
  uint32_t needed = static_cast<uint32_t>(bytes.size());
  if (data) {
    if (*size < needed) {
      *size = needed;
      return MoreData;
    }
    if (needed) std::memcpy(data, bytes.data(), needed);
  }
  if (size) *size = needed;
  return Success;
}

// Copies a name with its NUL; *size counts characters like the platform's enumeration calls.
Status copyName(std::string_view name, char* buffer, uint32_t* size) {
  uint32_t length = static_cast<uint32_t>(name.size());
  if (*size < length + 1) {
    *size = length + 1;
    return MoreData;
  }
  if (length) std::memcpy(buffer, name.data(), length);
  buffer[length] = '\0';
  *size = length;
  return Success;
}

Status readValue(State& g, const Location& at, std::string_view name, Value& value) {
  if (at.where == Where::UsersRoot) return FileNotFound;
  Query q(g.store(at.where), detail::kQueryValue, at.id, fold(name));
  if (Status st = q.step(); st != Success) return st;
  if (!q.row()) return KeyDeleted;
  if (q.isNull(0)) return FileNotFound;
  value.type = static_cast<uint32_t>(q.integer(0));
  value.data = q.bytes(1);
  return Success;
}

std::vector<std::string> usersSubkeys(State& g) {
  std::vector<std::string> names = {".DEFAULT", g.userKeyName};
  if (compareNoCase(names[1], names[0]) < 0) std::swap(names[0], names[1]);
  return names;
}

// Listing calls read without BEGIN and COMMIT: the statement that finds the handle's key stays
// open until the call is done, which holds one read snapshot for every statement the call runs.
// The store version read under it tells whether the handle's list still shows that snapshot.

Status subkeyAt(State& g, HKey key, const Location& at, uint32_t index, std::string& name) {
  if (at.where == Where::UsersRoot) {
    auto names = usersSubkeys(g);
    if (index >= names.size()) return NoMoreItems;
    name = names[index];
    return Success;
  }
  Store& s = g.store(at.where);
  Query snapshot(s, detail::kKeyExists, at.id);
  if (Status st = snapshot.step(); st != Success) return st;
  if (!snapshot.row()) return KeyDeleted;
  Listing& l = g.listings[key];
  if (const uint64_t now = s.version(); l.keysVersion != now) {
    l.keysVersion = 0;
    l.subkeys.clear();
    Query q(s, detail::kListKeys, at.id);
    Status st;
    while ((st = q.step()) == Success && q.row()) l.subkeys.push_back(q.bytes(0));
    if (st != Success) return st;
    l.keysVersion = now;
  }
  if (index >= l.subkeys.size()) return NoMoreItems;
  name = l.subkeys[index];
  return Success;
}

// type and data may be null when the caller does not want them.
Status valueAt(State& g, HKey key, const Location& at, uint32_t index, std::string& name, uint32_t* type,
               std::string* data) {
  if (at.where == Where::UsersRoot) return NoMoreItems;
  Store& s = g.store(at.where);
  Query snapshot(s, detail::kKeyExists, at.id);
  if (Status st = snapshot.step(); st != Success) return st;
  if (!snapshot.row()) return KeyDeleted;
  Listing& l = g.listings[key];
  if (const uint64_t now = s.version(); l.valuesVersion != now) {
    l.valuesVersion = 0;
    l.values.clear();
    Query q(s, detail::kListValues, at.id);
    Status st;
    while ((st = q.step()) == Success && q.row())
      l.values.push_back(ListedValue{q.integer(0), q.bytes(1), static_cast<uint32_t>(q.integer(2))});
    if (st != Success) return st;
    l.valuesVersion = now;
  }
  if (index >= l.values.size()) return NoMoreItems;
  const ListedValue& v = l.values[index];
  if (data) {
    Query q(s, detail::kValueData, v.id);
    if (Status st = q.step(); st != Success) return st;
    if (!q.row()) {
      // Cannot happen while the version holds; should it, the next call reads the list again.
      l.valuesVersion = 0;
      return NoMoreItems;
    }
    *data = q.bytes(0);
  }
  name = v.name;
  if (type) *type = v.type;
  return Success;
}

Status enumValueLocked(HKey key, uint32_t index, std::string& name, uint32_t* type, std::string* data) {
  State& g = state();
  std::lock_guard lock(g.mutex);
  Location at;
  if (Status st = locate(g, key, at); st != Success) return st;
  return valueAt(g, key, at, index, name, type, data);
}

}  // namespace

// --- Public calls --------------------------------------------------------------------------------

Status createKey(HKey parent, std::string_view subKey, HKey& result, Disposition* disposition) {
  return openOrCreate(parent, subKey, result, disposition, true);
}

Status openKey(HKey parent, std::string_view subKey, HKey& result) {
  return openOrCreate(parent, subKey, result, nullptr, false);
}

Status closeKey(HKey key) {
  if (key == PerformanceData || key == DynData) return InvalidHandle;
  if (key >= ClassesRoot && key <= DynData) return Success;
  State& g = state();
  std::lock_guard lock(g.mutex);
  g.listings.erase(key);
  return g.handles.erase(key) ? Success : InvalidHandle;
}

Status queryValue(HKey key, std::string_view name, uint32_t* type, void* data, uint32_t* size) {
  if (data && !size) return InvalidParameter;
  State& g = state();
  std::lock_guard lock(g.mutex);
  Location at;
  if (Status st = locate(g, key, at); st != Success) return st;
  Value v;
  if (Status st = readValue(g, at, name, v); st != Success) return st;
  if (type) *type = v.type;
  return copyOut(v.data, data, size);
}

Status queryValue(HKey key, std::string_view name, Value& value) {
  State& g = state();
  std::lock_guard lock(g.mutex);
  Location at;
  if (Status st = locate(g, key, at); st != Success) return st;
  return readValue(g, at, name, value);
}

Status setValue(HKey key, std::string_view name, uint32_t type, std::string_view data) {
  if (name.size() > MaxValueNameLength) return InvalidParameter;
  State& g = state();
  std::lock_guard lock(g.mutex);
  Location at;
  if (Status st = locate(g, key, at); st != Success) return st;
  if (at.where == Where::UsersRoot) return AccessDenied;
  Query q(g.store(at.where), detail::kUpsertValue, at.id, name, fold(name), type, data);
  if (Status st = q.step(); st != Success) return st;
  return q.changes() ? Success : KeyDeleted;
}

Status setValue(HKey key, std::string_view name, uint32_t type, const void* data, uint32_t size) {
  if (!data && size) return InvalidParameter;
  return setValue(key, name, type, std::string_view(static_cast<const char*>(data), data ? size : 0));
}

Status setString(HKey key, std::string_view name, std::string_view text, uint32_t type) {
  return setValue(key, name, type, szData(text));
}

Status setDword(HKey key, std::string_view name, uint32_t number) {
  return setValue(key, name, TypeDword, dwordData(number));
}

Status updateDword(HKey key, std::string_view name, const std::function<uint32_t(uint32_t)>& update,
                   uint32_t* result) {
  if (name.size() > MaxValueNameLength) return InvalidParameter;
  State& g = state();
  std::lock_guard lock(g.mutex);
  Location at;
  if (Status st = locate(g, key, at); st != Success) return st;
  if (at.where == Where::UsersRoot) return AccessDenied;
  Store& s = g.store(at.where);
  Transaction t(s);
  if (Status st = t.begin(true); st != Success) return st;
  Value old;
  const Status read = readValue(g, at, name, old);
  if (read != Success && read != FileNotFound) return read;
  const uint32_t number = update(read == Success ? dwordOf(old.data) : 0u);
  {
    Query q(s, detail::kUpsertValue, at.id, name, fold(name), TypeDword, dwordData(number));
    if (Status st = q.step(); st != Success) return st;
    if (!q.changes()) return KeyDeleted;
  }
  if (Status st = t.commit(); st != Success) return st;
  if (result) *result = number;
  return Success;
}

Status deleteValue(HKey key, std::string_view name) {
  State& g = state();
  std::lock_guard lock(g.mutex);
  Location at;
  if (Status st = locate(g, key, at); st != Success) return st;
  if (at.where == Where::UsersRoot) return FileNotFound;
  Store& s = g.store(at.where);
  {
    Query q(s, detail::kDeleteValue, at.id, fold(name));
    if (Status st = q.step(); st != Success) return st;
    if (q.changes()) return Success;
  }
  bool found = false;
  if (Status e = s.exists(at.id, found); e != Success) return e;
  return found ? FileNotFound : KeyDeleted;
}

Status deleteKey(HKey parent, std::string_view subKey) {
  State& g = state();
  std::lock_guard lock(g.mutex);
  std::vector<std::string_view> parts;
  if (Status st = splitPath(subKey, parts); st != Success) return st;
  Location at;
  if (Status st = locate(g, parent, at); st != Success) return st;
  if (at.where == Where::UsersRoot) {
    if (parts.empty()) return AccessDenied;
    if (Status st = enterUsers(g, parts, false, at); st != Success) return st;
  }
  Store& s = g.store(at.where);
  Transaction t(s);
  if (Status st = t.begin(true); st != Success) return st;
  bool found = false;
  if (Status st = s.exists(at.id, found); st != Success) return st;
  if (!found) return KeyDeleted;
  int64_t id = at.id;
  for (std::string_view part : parts) {
    int64_t child = 0;
    if (Status st = s.findChild(id, part, child); st != Success) return st;
    id = child;
  }
  if (s.isHiveRoot(id)) return AccessDenied;
  {
    Query q(s, detail::kHasChildren, id);
    if (Status st = q.step(); st != Success) return st;
    if (q.row()) return AccessDenied;
  }
  for (detail::Sql which : {detail::kDeleteKeyValues, detail::kDeleteKeyRow}) {
    Query d(s, which, id);
    if (Status st = d.step(); st != Success) return st;
  }
  return t.commit();
}

Status queryInfoKey(HKey key, KeyInfo& info) {
  info = KeyInfo{};
  State& g = state();
  std::lock_guard lock(g.mutex);
  Location at;
  if (Status st = locate(g, key, at); st != Success) return st;
  if (at.where == Where::UsersRoot) {
    auto names = usersSubkeys(g);
    info.subKeys = static_cast<uint32_t>(names.size());
    for (const auto& n : names) info.maxSubKeyLength = std::max(info.maxSubKeyLength, static_cast<uint32_t>(n.size()));
    return Success;
  }
  Query q(g.store(at.where), detail::kKeyInfo, at.id);
  if (Status st = q.step(); st != Success) return st;
  if (!q.row()) return KeyDeleted;
  auto col = [&q](int i) { return static_cast<uint32_t>(q.integer(i)); };
  info.subKeys = col(0);
  info.maxSubKeyLength = col(1);
  info.values = col(2);
  info.maxValueNameLength = col(3);
  info.maxValueLength = col(4);
  return Success;
}

Status enumKey(HKey key, uint32_t index, std::string& name) {
  State& g = state();
  std::lock_guard lock(g.mutex);
  Location at;
  if (Status st = locate(g, key, at); st != Success) return st;
  return subkeyAt(g, key, at, index, name);
}

Status enumKey(HKey key, uint32_t index, char* name, uint32_t* nameSize) {
  if (!name || !nameSize) return InvalidParameter;
  std::string found;
  if (Status st = enumKey(key, index, found); st != Success) return st;
  return copyName(found, name, nameSize);
}

Status enumValue(HKey key, uint32_t index, std::string& name, Value* value) {
  if (!value) return enumValueLocked(key, index, name, nullptr, nullptr);
  Value v;
  if (Status st = enumValueLocked(key, index, name, &v.type, &v.data); st != Success) return st;
  *value = std::move(v);
  return Success;
}

Status enumValue(HKey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type, void* data,
                 uint32_t* dataSize) {
  if (!name || !nameSize || (data && !dataSize)) return InvalidParameter;
  std::string found;
  Value v;
  const bool wantData = data || dataSize;
  if (Status st = enumValueLocked(key, index, found, &v.type, wantData ? &v.data : nullptr); st != Success)
    return st;
  if (type) *type = v.type;
  Status nameStatus = copyName(found, name, nameSize);
  Status dataStatus = copyOut(v.data, data, dataSize);
  return nameStatus != Success ? nameStatus : dataStatus;
}

// --- Layouts -------------------------------------------------------------------------------------

std::string szData(std::string_view text) {
  std::string out(text);
  out.push_back('\0');
  return out;
}

std::string dwordData(uint32_t number) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<char>((number >> (8 * i)) & 0xFF);
  return out;
}

std::string multiSzData(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) {
    std::string_view text(item.c_str());  // an item ends at its first NUL, like the platform's
    if (text.empty()) continue;            // an empty item would end the list early
    out.append(text);
    out.push_back('\0');
  }
  out.push_back('\0');
  return out;
}

std::string textOf(std::string_view data) { return std::string(data.substr(0, data.find('\0'))); }

uint32_t dwordOf(std::string_view data) {
  uint32_t n = 0;
  for (size_t i = 0; i < 4 && i < data.size(); ++i)
    n |= static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
  return n;
}

std::vector<std::string> multiSzOf(std::string_view data) {
  std::vector<std::string> items;
  size_t pos = 0;
  while (pos < data.size()) {
    size_t end = data.find('\0', pos);
    if (end == std::string_view::npos) end = data.size();
    if (end == pos) break;
    items.emplace_back(data.substr(pos, end - pos));
    pos = end + 1;
  }
  return items;
}

// --- Housekeeping ----------------------------------------------------------------------------------

std::string currentUserKeyName() {
  State& g = state();
  std::lock_guard lock(g.mutex);
  g.configure();
  return g.userKeyName;
}

Locations locations() {
  State& g = state();
  std::lock_guard lock(g.mutex);
  g.configure();
  return {g.user.path, g.machine.path};
}

std::string lastDiagnostic() {
  State& g = state();
  std::lock_guard lock(g.mutex);
  return g.diagnostics.last;
}

void reset() {
  State& g = state();
  std::lock_guard lock(g.mutex);
  g.user.close();
  g.machine.close();
  g.user.forgetBroken();
  g.machine.forgetBroken();
  g.handles.clear();
  g.nextHandle = 1;
  g.diagnostics.last.clear();
  g.listings.clear();
  g.configured = false;
}

}  // namespace zrv::reg
