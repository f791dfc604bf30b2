// The registry's SQLite store; see RegistryStore.h.
#include "platform/RegistryStore.h"

#include "platform/Text.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zrv::reg::detail {
namespace {

// Keeps registry keys and values in one SQLite file per Store, behind a single connection that
// open() creates on first need and later calls reuse. open() has to succeed before anything else
// runs, because the tables and the cached statements depend on it. A Query borrows a cached
// statement, binds its arguments, steps it and resets it when it goes out of scope; walk()
// combines such queries inside a Transaction to follow or create a key path. SQLite errors pass
// through failure(), which records a text and picks a Status. Corruption also marks the store
// broken, and it then answers BadDatabase until forgetBroken().
constexpr int32_t kApplicationId = 0x5A525652;  // "ZRVR" in the database header
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 5000;

// Runs inside the write transaction of initialize(), so tables, root row and header numbers appear
// together or not at all. The inserted row must keep id 1, which is kRootId, and its parent 0
// stands for "no parent". UNIQUE(parent, fold) both forbids two spellings of one name under a key
// and serves as the lookup index.
constexpr const char* kSchema =
    "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
    " name BLOB NOT NULL, fold BLOB NOT NULL, UNIQUE(parent, fold));"
    "CREATE TABLE vals(id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name BLOB NOT NULL,"
    " fold BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));"
    "CREATE INDEX vals_order ON vals(key, id);"
    "INSERT INTO keys(id, parent, name, fold) VALUES(1, 0, x'', x'');"
    "PRAGMA application_id=1515345490;"
    "PRAGMA user_version=1;";
// The SQL text spells this number in decimal. Changing the constant alone stops the build here;
// otherwise initialize() would refuse the files that kSchema had just stamped.
static_assert(kApplicationId == 1515345490);

struct Statement {
  const char* sql;
  const char* purpose;  // what a failure happened while doing
};

// Indexed by Sql, so the order must match that enum exactly. The value query has three outcomes:
// no row means the key is gone, a row with NULL columns means the key lacks that value, anything
// else is the value. The upsert inserts nothing if the key was deleted, and on a conflict it
// updates the row in place, so the value keeps its id and its position in listings.
constexpr Statement kStatements[kSqlCount] = {
    {"BEGIN", "BEGIN"},
    {"BEGIN IMMEDIATE", "BEGIN IMMEDIATE"},
    {"COMMIT", "COMMIT"},
    {"ROLLBACK", "ROLLBACK"},
    {"SELECT id FROM keys WHERE parent=?1 AND fold=?2", "looking up a key"},
    {"INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)", "creating a key"},
    {"SELECT 1 FROM keys WHERE id=?1", "looking up a key"},
    {"SELECT v.type, v.data FROM keys k LEFT JOIN vals v ON v.key=k.id AND v.fold=?2 WHERE k.id=?1",
     "reading a value"},
    {"INSERT INTO vals(key, name, fold, type, data) SELECT ?1, ?2, ?3, ?4, ?5"
     " WHERE EXISTS(SELECT 1 FROM keys WHERE id=?1)"
     " ON CONFLICT(key, fold) DO UPDATE SET type=excluded.type, data=excluded.data",
     "writing a value"},
    {"DELETE FROM vals WHERE key=?1 AND fold=?2", "deleting a value"},
    {"SELECT 1 FROM keys WHERE parent=?1 LIMIT 1", "deleting a key"},
    {"DELETE FROM vals WHERE key=?1", "deleting a key"},
    {"DELETE FROM keys WHERE id=?1", "deleting a key"},
    {"SELECT (SELECT count(*) FROM keys WHERE parent=k.id),"
     " (SELECT coalesce(max(length(name)), 0) FROM keys WHERE parent=k.id),"
     " (SELECT count(*) FROM vals WHERE key=k.id),"
     " (SELECT coalesce(max(length(name)), 0) FROM vals WHERE key=k.id),"
     " (SELECT coalesce(max(length(data)), 0) FROM vals WHERE key=k.id)"
     " FROM keys k WHERE k.id=?1",
     "reading key information"},
    {"SELECT name FROM keys WHERE parent=?1 ORDER BY fold", "listing keys"},
    {"SELECT id, name, type FROM vals WHERE key=?1 ORDER BY id", "listing values"},
    {"SELECT data FROM vals WHERE id=?1", "listing values"},
};

// Creates the folders above a file, owner-only; existing ones are left as they are.
bool makeParentFolders(const std::string& file) {
  // Starting at 1 skips the leading slash. For "/a/b/c.db" the loop makes "/a" and then "/a/b";
  // the last part has no slash after it and is left for open().
  for (size_t pos = file.find('/', 1); pos != std::string::npos; pos = file.find('/', pos + 1)) {
    std::string folder = file.substr(0, pos);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

// Stored names and looked-up names must both come through here. A change in its result would make
// rows already on disk unreachable.
std::string fold(std::string_view name) { return toUtf8(upper(name)); }

// --- Query ---------------------------------------------------------------------------------------

Query::~Query() {
  // An unreset statement would hold its read lock and could not be run again from the start.
  if (stmt_) sqlite3_reset(stmt_);
}

void Query::bindInteger(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

// SQLITE_TRANSIENT makes SQLite copy the bytes. That is needed because callers pass temporaries
// such as fold(name), which are gone before step() runs.
void Query::bindBytes(int index, std::string_view bytes) {
  // A null pointer would bind NULL; the columns want a (possibly empty) blob.
  sqlite3_bind_blob(stmt_, index, bytes.data() ? bytes.data() : "", static_cast<int>(bytes.size()),
                    SQLITE_TRANSIENT);
}

// A statement that failed to prepare reports its saved status here. Success alone does not mean
// data: the end of the rows is also Success, with row() false.
Status Query::step() {
  row_ = false;
  if (!stmt_) return status_;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) {
    row_ = true;
    return Success;
  }
  if (rc == SQLITE_DONE) return Success;
  return store_.failure(rc, kStatements[which_].purpose);
}

bool Query::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

int64_t Query::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

// SQLite returns a null pointer for an empty blob as well as for NULL, so both become an empty
// string; isNull() tells them apart. The copy is needed because the next step or reset invalidates
// the pointer.
std::string Query::bytes(int column) const {
  const void* p = sqlite3_column_blob(stmt_, column);
  const int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

// The count belongs to the connection, not to this statement, so read it before another query
// writes.
int Query::changes() const { return sqlite3_changes(store_.db()); }

// --- Store ---------------------------------------------------------------------------------------

void Store::markBroken(const std::string& why) {
  // Stays set across close(); only forgetBroken() clears it.
  broken_ = true;
  std::string text = "registry: " + path + ": " + why +
                     "; the file was left untouched and this hive answers errors until it is repaired or moved away";
  diagnostics_.last = text;
  // insert() reports true only the first time a path is seen, so stderr gets one line per file
  // while the latest text is replaced on each call.
  if (diagnostics_.warned.insert(path).second) std::fprintf(stderr, "zrv %s\n", text.c_str());
  // Closing the last connection would checkpoint the journal into the damaged file. The
  // connection itself is closed by the next open(): statements of the failing call are in use.
  if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

// The low byte of an extended result code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and
// 517 & 0xff is 5, SQLITE_BUSY. Corruption is handled first because it disables the whole store;
// the other errors fail just the current call.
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
  diagnostics_.last = "registry: " + path + ": " + std::string(during) + ": " + detail;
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

// No Query may be alive here, since its destructor would reset a finalized statement. The root ids
// go too, as the next open() looks them up again.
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
  // The connection that markBroken() had to leave open is closed here, once the failing call's
  // statements are out of use.
  if (broken_) {
    close();
    return BadDatabase;
  }
  if (db_) return Success;
  if (path.empty()) {
    diagnostics_.last = "registry: no location for the " + std::string(machine_ ? "machine" : "user") +
                        " hive (set ZRV_REGISTRY_DIR or HOME)";
    return CantOpen;
  }
  if (!makeParentFolders(path)) {
    diagnostics_.last = "registry: cannot create the folder of " + path + ": " + std::strerror(errno);
    return CantOpen;
  }
  // Create the file ourselves so it starts owner-only; SQLite gives its journals the same mode.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // Failure is normal when the file already exists. Other causes surface in the SQLite open below,
  // which has no create flag and so cannot make the file itself.
  if (fd >= 0) ::close(fd);

  // NOMUTEX turns off SQLite's own locking of the connection, so callers must keep two threads
  // from using one Store at once.
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                           nullptr);
  ++connections_;
  if (rc != SQLITE_OK) {
    // The message has to be fetched before close(), which is needed even now because SQLite
    // usually hands out a connection when opening fails.
    Status st = failure(rc, "opening");
    close();
    return st;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  Status st = initialize();
  if (st == Success && machine_) st = ensureHiveRoots();
  // Closing after a failed setup keeps the rule that a non-null db_ has been through the whole
  // setup; the next call starts afresh.
  if (st != Success) close();
  return st;
}

// Recognises our own databases and sets up a new, empty file; anything else is left alone.
Status Store::initialize() {
  // Uses throwaway statements, finalized on each path, because these checks run before the file is
  // known to hold our tables.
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
    // The result is ignored: if BEGIN itself failed, there is nothing to roll back.
    if (db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return st;
  }

  // Both must be zero for a file to count as new. Foreign tables with application id 0 fall
  // through to the next test and are refused.
  if (tables == 0 && appId == 0) {
    // Taking the write lock before counting again means no other process can create tables between
    // the count and the schema.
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
    // Only higher numbers are refused: schema 2 stops here, while 1 is accepted.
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
  // The id is a reference, so walk() writes straight into the store's root fields.
  struct Root {
    int64_t start;
    const std::vector<std::string_view>& path;
    int64_t& id;
  };
  static const std::vector<std::string_view> defaultUser = {".DEFAULT"};
  // The last entry starts at 0, which makes .DEFAULT a sibling of the root row rather than its
  // child.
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
    int rc = sqlite3_prepare_v3(db_, kStatements[which].sql, -1, SQLITE_PREPARE_PERSISTENT, &stmts_[which], nullptr);
    if (rc != SQLITE_OK) {
      // Our header but not our tables: treat like damage rather than guess.
      if ((rc & 0xff) == SQLITE_ERROR) {
        // The SQL texts are fixed, so a plain SQLITE_ERROR from preparing points to a missing
        // table or column.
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
  Query q(*this, which);
  return q.step();
}

// UNIQUE(parent, fold) allows at most one match, so a single step is enough. The output is written
// only on Success.
Status Store::findChild(int64_t parent, std::string_view name, int64_t& child) {
  Query q(*this, kFindChild, parent, fold(name));
  if (Status st = q.step(); st != Success) return st;
  if (!q.row()) return FileNotFound;
  child = q.integer(0);
  return Success;
}

// A failed step also leaves found false, so check the status first.
Status Store::exists(int64_t id, bool& found) {
  Query q(*this, kKeyExists, id);
  Status st = q.step();
  found = q.row();
  return st;
}

// Call it after findChild() in the same write transaction, since a duplicate violates UNIQUE and
// comes back as IoFailed. The new id must be read before this connection inserts anything else.
Status Store::insertKey(int64_t parent, std::string_view name, int64_t& child) {
  Query q(*this, kInsertKey, parent, name, fold(name));
  if (Status st = q.step(); st != Success) return st;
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
  // The search begins again at start, because another process may have added or deleted keys
  // between the two transactions.
  Transaction t(*this);
  if (Status st = t.begin(true); st != Success) return st;
  int64_t cur = start;
  if (start != 0) {
    bool found = false;
    if (Status st = exists(start, found); st != Success) return st;
    if (!found) return KeyDeleted;
  }
  // created ends up describing the last part: with "Software" present and "Classes" missing it
  // goes false, then true.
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
  // The id is handed out only after the commit, so a caller never gets one for a key that was
  // rolled back.
  if (Status st = t.commit(); st != Success) return st;
  id = cur;
  return Success;
}

void Store::abandon() {
  db_ = nullptr;
  for (auto& s : stmts_) s = nullptr;
}

// The data version is comparable only within one connection, so the connection count fills the
// upper half. Connection 2 with data version 7 gives 8589934599.
uint64_t Store::version() const {
  unsigned int data = 0;
  if (db_) sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &data);
  return (static_cast<uint64_t>(connections_) << 32) | data;
}

}  // namespace zrv::reg::detail
