// Registry on SQLite: two database files, one table of keys and one of values each.
//
// A key row knows its parent and its name twice: as created (shown by enumeration) and folded
// (upper case by the 1252 table, stored as UTF-8 so that byte order is code-point order). Lookups
// and the enumeration order use the folded form with plain byte comparison; SQLite's own NOCASE
// only knows ASCII. Key ids come from AUTOINCREMENT and are never reused, so a handle, which is
// just (database, key id), can tell that its key was deleted instead of landing on a newer key.
// Values keep their rowid order, which is their creation order.
#include "platform/Registry.h"

#include "platform/Text.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <unordered_map>

namespace zrv::reg {
namespace {

constexpr int32_t kApplicationId = 0x5A525652;  // "ZRVR" in the database header
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 5000;
constexpr int64_t kRootId = 1;

constexpr const char* kSchema =
    "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
    " name BLOB NOT NULL, fold BLOB NOT NULL, UNIQUE(parent, fold));"
    "CREATE TABLE vals(id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name BLOB NOT NULL,"
    " fold BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));"
    "CREATE INDEX vals_order ON vals(key, id);"
    "INSERT INTO keys(id, parent, name, fold) VALUES(1, 0, x'', x'');"
    "PRAGMA application_id=1515345490;"
    "PRAGMA user_version=1;";
static_assert(kApplicationId == 1515345490);

enum Sql {
  kBegin,
  kBeginWrite,
  kCommit,
  kRollback,
  kFindChild,
  kInsertKey,
  kKeyExists,
  kQueryValue,
  kUpsertValue,
  kDeleteValue,
  kHasChildren,
  kDeleteKeyValues,
  kDeleteKeyRow,
  kKeyInfo,
  kEnumKey,
  kEnumValue,
  kSqlCount
};

constexpr const char* kSqlText[kSqlCount] = {
    "BEGIN",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SELECT id FROM keys WHERE parent=?1 AND fold=?2",
    "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)",
    "SELECT 1 FROM keys WHERE id=?1",
    "SELECT v.type, v.data FROM keys k LEFT JOIN vals v ON v.key=k.id AND v.fold=?2 WHERE k.id=?1",
    "INSERT INTO vals(key, name, fold, type, data) SELECT ?1, ?2, ?3, ?4, ?5"
    " WHERE EXISTS(SELECT 1 FROM keys WHERE id=?1)"
    " ON CONFLICT(key, fold) DO UPDATE SET type=excluded.type, data=excluded.data",
    "DELETE FROM vals WHERE key=?1 AND fold=?2",
    "SELECT 1 FROM keys WHERE parent=?1 LIMIT 1",
    "DELETE FROM vals WHERE key=?1",
    "DELETE FROM keys WHERE id=?1",
    "SELECT (SELECT count(*) FROM keys WHERE parent=k.id),"
    " (SELECT coalesce(max(length(name)), 0) FROM keys WHERE parent=k.id),"
    " (SELECT count(*) FROM vals WHERE key=k.id),"
    " (SELECT coalesce(max(length(name)), 0) FROM vals WHERE key=k.id),"
    " (SELECT coalesce(max(length(data)), 0) FROM vals WHERE key=k.id)"
    " FROM keys k WHERE k.id=?1",
    "SELECT (SELECT name FROM keys c WHERE c.parent=k.id ORDER BY c.fold LIMIT 1 OFFSET ?2)"
    " FROM keys k WHERE k.id=?1",
    "SELECT v.name, v.type, v.data FROM keys k LEFT JOIN vals v ON v.id="
    " (SELECT id FROM vals WHERE key=k.id ORDER BY id LIMIT 1 OFFSET ?2) WHERE k.id=?1",
};

std::string fold(std::string_view name) { return toUtf8(upper(name)); }

void bindBytes(sqlite3_stmt* s, int index, std::string_view bytes) {
  // A null pointer would bind NULL; the columns want a (possibly empty) blob.
  sqlite3_bind_blob(s, index, bytes.data() ? bytes.data() : "", static_cast<int>(bytes.size()),
                    SQLITE_TRANSIENT);
}

std::string columnBytes(sqlite3_stmt* s, int column) {
  const void* p = sqlite3_column_blob(s, column);
  int n = sqlite3_column_bytes(s, column);
  return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

// Resets a statement when the call is done with it, whatever path it leaves by.
class Cursor {
 public:
  explicit Cursor(sqlite3_stmt* s) : s_(s) {}
  ~Cursor() { sqlite3_reset(s_); }
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
  sqlite3_stmt* get() const { return s_; }

 private:
  sqlite3_stmt* s_;
};

struct State;

// One database file with its connection and cached statements.
class Store {
 public:
  Store(State& state, bool machine) : state_(state), machine_(machine) {}
  ~Store() { close(); }
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  std::string path;
  // Roots of the hives that live inside the machine database.
  int64_t classesRoot = 0;
  int64_t configRoot = 0;
  int64_t defaultUserRoot = 0;

  Status open();
  void close();
  // After fork: the parent still owns the connection; the child must neither use nor close it.
  void abandon() {
    db_ = nullptr;
    for (auto& s : stmts_) s = nullptr;
  }
  void forgetBroken() { broken_ = false; }

  // The statement, prepared once per connection; null (with status set) on failure.
  sqlite3_stmt* stmt(Sql which, Status& status);
  // Maps an SQLite result to a status, recording a diagnostic.
  Status failure(int rc, std::string_view during);
  sqlite3* db() const { return db_; }

  bool isHiveRoot(int64_t id) const {
    return id == kRootId || id == classesRoot || id == configRoot || id == defaultUserRoot;
  }

  // Single-step helpers. Each answers Success, or FileNotFound where stated, or a failure.
  Status exec(Sql which);
  Status findChild(int64_t parent, std::string_view name, int64_t& child);  // FileNotFound
  Status exists(int64_t id, bool& found);
  Status insertKey(int64_t parent, std::string_view name, int64_t& child);
  Status walk(int64_t start, const std::vector<std::string_view>& parts, bool create, int64_t& id,
              bool& created);

 private:
  Status initialize();
  Status ensureHiveRoots();
  void markBroken(const std::string& why);

  State& state_;
  bool machine_;
  bool broken_ = false;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmts_[kSqlCount] = {};
};

// One transaction; rolls back unless committed.
class Transaction {
 public:
  explicit Transaction(Store& s) : s_(s) {}
  ~Transaction() {
    if (open_) s_.exec(kRollback);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  Status begin(bool write) {
    Status st = s_.exec(write ? kBeginWrite : kBegin);
    open_ = st == Success;
    return st;
  }
  Status commit() {
    open_ = false;
    return s_.exec(kCommit);
  }

 private:
  Store& s_;
  bool open_ = false;
};

enum class Where : uint8_t { User, Machine, UsersRoot };

struct Location {
  Where where = Where::User;
  int64_t id = 0;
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
  Store user{*this, false};
  Store machine{*this, true};
  std::string userKeyName;
  std::unordered_map<HKey, Location> handles;
  HKey nextHandle = 1;
  std::string diagnostic;
  std::set<std::string> warned;  // files already reported on stderr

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

// Creates the folders above a file, owner-only; existing ones are left as they are.
bool makeParentFolders(const std::string& file) {
  for (size_t pos = file.find('/', 1); pos != std::string::npos; pos = file.find('/', pos + 1)) {
    std::string folder = file.substr(0, pos);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// --- Store ------------------------------------------------------------------------------------

void Store::markBroken(const std::string& why) {
  broken_ = true;
  std::string text = "registry: " + path + ": " + why +
                     "; the file was left untouched and this hive answers errors until it is repaired or moved away";
  state_.diagnostic = text;
  if (state_.warned.insert(path).second) std::fprintf(stderr, "zrv %s\n", text.c_str());
  // Closing the last connection would checkpoint the journal into the damaged file. The
  // connection itself is closed by the next open(): statements of the failing call are in use.
  if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

Status Store::failure(int rc, std::string_view during) {
  const char* detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      markBroken("the database is corrupt (" + std::string(detail) + ")");
      return BadDatabase;
    default:
      break;
  }
  state_.diagnostic = "registry: " + path + ": " + std::string(during) + ": " + detail;
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return AccessDenied;
    case SQLITE_CANTOPEN:
      return CantOpen;
    case SQLITE_FULL:
      return DiskFull;
    case SQLITE_NOMEM:
      return OutOfMemory;
    default:
      return IoFailed;
  }
}

void Store::close() {
  for (auto& s : stmts_) {
    sqlite3_finalize(s);
    s = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  classesRoot = configRoot = defaultUserRoot = 0;
}

Status Store::open() {
  if (broken_) {
    close();
    return BadDatabase;
  }
  if (db_) return Success;
  if (path.empty()) {
    state_.diagnostic = "registry: no location for the " + std::string(machine_ ? "machine" : "user") +
                        " hive (set ZRV_REGISTRY_DIR or HOME)";
    return CantOpen;
  }
  if (!makeParentFolders(path)) {
    state_.diagnostic = "registry: cannot create the folder of " + path + ": " + std::strerror(errno);
    return CantOpen;
  }
  // Create the file ourselves so it starts owner-only; SQLite gives its journals the same mode.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);

  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                           nullptr);
  if (rc != SQLITE_OK) {
    Status st = failure(rc, "opening");
    close();
    return st;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  Status st = initialize();
  if (st == Success && machine_) st = ensureHiveRoots();
  if (st != Success) close();
  return st;
}

// Recognises our own databases and sets up a new, empty file; anything else is left alone.
Status Store::initialize() {
  auto readInt = [this](const char* sql, int64_t& out) -> int {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(s);
      if (rc == SQLITE_ROW) {
        out = sqlite3_column_int64(s, 0);
        rc = SQLITE_OK;
      }
    }
    sqlite3_finalize(s);
    return rc;
  };
  int64_t appId = 0;
  int64_t tables = 0;
  int64_t version = 0;
  // One snapshot: another process may be creating the tables right now.
  int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = readInt("PRAGMA application_id", appId);
  if (rc == SQLITE_OK) rc = readInt("SELECT count(*) FROM sqlite_master", tables);
  if (rc == SQLITE_OK) rc = readInt("PRAGMA user_version", version);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    Status st = failure(rc, "reading the header");
    if (db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return st;
  }

  if (tables == 0 && appId == 0) {
    if (Status st = exec(kBeginWrite); st != Success) return st;
    rc = readInt("SELECT count(*) FROM sqlite_master", tables);  // another process may have won
    if (rc == SQLITE_OK && tables == 0) rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      Status st = failure(rc, "creating the database");
      if (db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return st;
    }
  } else if (appId != kApplicationId) {
    markBroken("not a registry database");
    return BadDatabase;
  } else if (version > kSchemaVersion) {
    markBroken("written by a newer version (schema " + std::to_string(version) + ")");
    return BadDatabase;
  }
  // Readers and one writer at once; a failure to switch (read-only file) leaves the rollback journal.
  rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB) return failure(rc, "opening");
  // In WAL mode NORMAL survives a crash of the program; only a power loss may cost the last commits.
  sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  return Success;
}

Status Store::ensureHiveRoots() {
  static const std::vector<std::string_view> classes = {"Software", "Classes"};
  static const std::vector<std::string_view> config = {"System", "CurrentControlSet", "Hardware Profiles",
                                                       "Current"};
  struct Root {
    int64_t start;
    const std::vector<std::string_view>& path;
    int64_t& id;
  };
  static const std::vector<std::string_view> defaultUser = {".DEFAULT"};
  for (const Root& r : {Root{kRootId, classes, classesRoot}, Root{kRootId, config, configRoot},
                        Root{0, defaultUser, defaultUserRoot}}) {
    bool created = false;
    Status st = walk(r.start, r.path, true, r.id, created);
    // A machine hive we may only read still serves reads; a missing root then reads as missing.
    if (st == AccessDenied) st = walk(r.start, r.path, false, r.id, created);
    if (st == FileNotFound) {
      r.id = 0;
      st = Success;
    }
    if (st != Success) return st;
  }
  return Success;
}

sqlite3_stmt* Store::stmt(Sql which, Status& status) {
  if (!stmts_[which]) {
    int rc = sqlite3_prepare_v3(db_, kSqlText[which], -1, SQLITE_PREPARE_PERSISTENT, &stmts_[which], nullptr);
    if (rc != SQLITE_OK) {
      // Our header but not our tables: treat like damage rather than guess.
      if ((rc & 0xff) == SQLITE_ERROR) {
        markBroken(std::string("unexpected layout (") + sqlite3_errmsg(db_) + ")");
        status = BadDatabase;
      } else {
        status = failure(rc, "preparing");
      }
      return nullptr;
    }
  }
  status = Success;
  return stmts_[which];
}

Status Store::exec(Sql which) {
  Status st;
  sqlite3_stmt* s = stmt(which, st);
  if (!s) return st;
  Cursor c(s);
  int rc = sqlite3_step(s);
  return rc == SQLITE_DONE || rc == SQLITE_ROW ? Success : failure(rc, kSqlText[which]);
}

Status Store::findChild(int64_t parent, std::string_view name, int64_t& child) {
  Status st;
  sqlite3_stmt* s = stmt(kFindChild, st);
  if (!s) return st;
  Cursor c(s);
  sqlite3_bind_int64(s, 1, parent);
  bindBytes(s, 2, fold(name));
  int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) {
    child = sqlite3_column_int64(s, 0);
    return Success;
  }
  return rc == SQLITE_DONE ? FileNotFound : failure(rc, "looking up a key");
}

Status Store::exists(int64_t id, bool& found) {
  Status st;
  sqlite3_stmt* s = stmt(kKeyExists, st);
  if (!s) return st;
  Cursor c(s);
  sqlite3_bind_int64(s, 1, id);
  int rc = sqlite3_step(s);
  found = rc == SQLITE_ROW;
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? Success : failure(rc, "looking up a key");
}

Status Store::insertKey(int64_t parent, std::string_view name, int64_t& child) {
  Status st;
  sqlite3_stmt* s = stmt(kInsertKey, st);
  if (!s) return st;
  Cursor c(s);
  sqlite3_bind_int64(s, 1, parent);
  bindBytes(s, 2, name);
  bindBytes(s, 3, fold(name));
  int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) return failure(rc, "creating a key");
  child = sqlite3_last_insert_rowid(db_);
  return Success;
}

// Follows parts from start; creates missing keys when asked. Reading first in a read transaction
// keeps the common case (the key exists) free of the write lock.
Status Store::walk(int64_t start, const std::vector<std::string_view>& parts, bool create, int64_t& id,
                   bool& created) {
  created = false;
  {
    Transaction t(*this);
    if (Status st = t.begin(false); st != Success) return st;
    int64_t cur = start;
    size_t i = 0;
    for (; i < parts.size(); ++i) {
      int64_t child = 0;
      Status st = findChild(cur, parts[i], child);
      if (st == FileNotFound) break;
      if (st != Success) return st;
      cur = child;
    }
    bool found = true;
    // A child proves its parent alive (keys with subkeys cannot be deleted); otherwise ask.
    if (i == 0 && start != 0) {
      if (Status st = exists(start, found); st != Success) return st;
    }
    if (!found) return KeyDeleted;
    if (i == parts.size()) {
      id = cur;
      return t.commit();
    }
    if (!create) return FileNotFound;
  }
  Transaction t(*this);
  if (Status st = t.begin(true); st != Success) return st;
  int64_t cur = start;
  if (start != 0) {
    bool found = false;
    if (Status st = exists(start, found); st != Success) return st;
    if (!found) return KeyDeleted;
  }
  for (std::string_view part : parts) {
    int64_t child = 0;
    Status st = findChild(cur, part, child);
    if (st == FileNotFound) {
      st = insertKey(cur, part, child);
      created = true;
    } else {
      created = false;
    }
    if (st != Success) return st;
    cur = child;
  }
  if (Status st = t.commit(); st != Success) return st;
  id = cur;
  return Success;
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
  Store& s = g.store(at.where);
  Status st;
  sqlite3_stmt* q = s.stmt(kQueryValue, st);
  if (!q) return st;
  Cursor c(q);
  sqlite3_bind_int64(q, 1, at.id);
  bindBytes(q, 2, fold(name));
  int rc = sqlite3_step(q);
  if (rc == SQLITE_DONE) return KeyDeleted;
  if (rc != SQLITE_ROW) return s.failure(rc, "reading a value");
  if (sqlite3_column_type(q, 0) == SQLITE_NULL) return FileNotFound;
  value.type = static_cast<uint32_t>(sqlite3_column_int64(q, 0));
  value.data = columnBytes(q, 1);
  return Success;
}

std::vector<std::string> usersSubkeys(State& g) {
  std::vector<std::string> names = {".DEFAULT", g.userKeyName};
  if (compareNoCase(names[1], names[0]) < 0) std::swap(names[0], names[1]);
  return names;
}

Status subkeyAt(State& g, const Location& at, uint32_t index, std::string& name) {
  if (at.where == Where::UsersRoot) {
    auto names = usersSubkeys(g);
    if (index >= names.size()) return NoMoreItems;
    name = names[index];
    return Success;
  }
  Store& s = g.store(at.where);
  Status st;
  sqlite3_stmt* q = s.stmt(kEnumKey, st);
  if (!q) return st;
  Cursor c(q);
  sqlite3_bind_int64(q, 1, at.id);
  sqlite3_bind_int64(q, 2, index);
  int rc = sqlite3_step(q);
  if (rc == SQLITE_DONE) return KeyDeleted;
  if (rc != SQLITE_ROW) return s.failure(rc, "listing keys");
  if (sqlite3_column_type(q, 0) == SQLITE_NULL) return NoMoreItems;
  name = columnBytes(q, 0);
  return Success;
}

Status valueAt(State& g, const Location& at, uint32_t index, std::string& name, Value& value) {
  if (at.where == Where::UsersRoot) return NoMoreItems;
  Store& s = g.store(at.where);
  Status st;
  sqlite3_stmt* q = s.stmt(kEnumValue, st);
  if (!q) return st;
  Cursor c(q);
  sqlite3_bind_int64(q, 1, at.id);
  sqlite3_bind_int64(q, 2, index);
  int rc = sqlite3_step(q);
  if (rc == SQLITE_DONE) return KeyDeleted;
  if (rc != SQLITE_ROW) return s.failure(rc, "listing values");
  if (sqlite3_column_type(q, 1) == SQLITE_NULL) return NoMoreItems;
  name = columnBytes(q, 0);
  value.type = static_cast<uint32_t>(sqlite3_column_int64(q, 1));
  value.data = columnBytes(q, 2);
  return Success;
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
  Store& s = g.store(at.where);
  Status st;
  sqlite3_stmt* q = s.stmt(kUpsertValue, st);
  if (!q) return st;
  Cursor c(q);
  sqlite3_bind_int64(q, 1, at.id);
  bindBytes(q, 2, name);
  bindBytes(q, 3, fold(name));
  sqlite3_bind_int64(q, 4, type);
  bindBytes(q, 5, data);
  int rc = sqlite3_step(q);
  if (rc != SQLITE_DONE) return s.failure(rc, "writing a value");
  return sqlite3_changes(s.db()) ? Success : KeyDeleted;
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

Status deleteValue(HKey key, std::string_view name) {
  State& g = state();
  std::lock_guard lock(g.mutex);
  Location at;
  if (Status st = locate(g, key, at); st != Success) return st;
  if (at.where == Where::UsersRoot) return FileNotFound;
  Store& s = g.store(at.where);
  Status st;
  sqlite3_stmt* q = s.stmt(kDeleteValue, st);
  if (!q) return st;
  {
    Cursor c(q);
    sqlite3_bind_int64(q, 1, at.id);
    bindBytes(q, 2, fold(name));
    int rc = sqlite3_step(q);
    if (rc != SQLITE_DONE) return s.failure(rc, "deleting a value");
    if (sqlite3_changes(s.db())) return Success;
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
  Status st;
  sqlite3_stmt* q = s.stmt(kHasChildren, st);
  if (!q) return st;
  {
    Cursor c(q);
    sqlite3_bind_int64(q, 1, id);
    int rc = sqlite3_step(q);
    if (rc == SQLITE_ROW) return AccessDenied;
    if (rc != SQLITE_DONE) return s.failure(rc, "deleting a key");
  }
  for (Sql which : {kDeleteKeyValues, kDeleteKeyRow}) {
    sqlite3_stmt* d = s.stmt(which, st);
    if (!d) return st;
    Cursor c(d);
    sqlite3_bind_int64(d, 1, id);
    int rc = sqlite3_step(d);
    if (rc != SQLITE_DONE) return s.failure(rc, "deleting a key");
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
  Store& s = g.store(at.where);
  Status st;
  sqlite3_stmt* q = s.stmt(kKeyInfo, st);
  if (!q) return st;
  Cursor c(q);
  sqlite3_bind_int64(q, 1, at.id);
  int rc = sqlite3_step(q);
  if (rc == SQLITE_DONE) return KeyDeleted;
  if (rc != SQLITE_ROW) return s.failure(rc, "reading key information");
  auto col = [q](int i) { return static_cast<uint32_t>(sqlite3_column_int64(q, i)); };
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
  return subkeyAt(g, at, index, name);
}

Status enumKey(HKey key, uint32_t index, char* name, uint32_t* nameSize) {
  if (!name || !nameSize) return InvalidParameter;
  std::string found;
  if (Status st = enumKey(key, index, found); st != Success) return st;
  return copyName(found, name, nameSize);
}

Status enumValue(HKey key, uint32_t index, std::string& name, Value* value) {
  State& g = state();
  std::lock_guard lock(g.mutex);
  Location at;
  if (Status st = locate(g, key, at); st != Success) return st;
  Value v;
  if (Status st = valueAt(g, at, index, name, v); st != Success) return st;
  if (value) *value = std::move(v);
  return Success;
}

Status enumValue(HKey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type, void* data,
                 uint32_t* dataSize) {
  if (!name || !nameSize || (data && !dataSize)) return InvalidParameter;
  std::string found;
  Value v;
  if (Status st = enumValue(key, index, found, &v); st != Success) return st;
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
  return g.diagnostic;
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
  g.diagnostic.clear();
  g.configured = false;
}

}  // namespace zrv::reg
