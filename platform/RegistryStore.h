// The SQLite side of the registry (platform/Registry.h): one database file per hive family, with
// its connection, its cached statements and the few steps the registry calls are made of. Only
// platform/Registry.cpp uses this.
//
// A key row knows its parent and its name twice: as created (shown by enumeration) and folded
// (upper case by the 1252 table, stored as UTF-8 so that byte order is code-point order). Lookups
// and the enumeration order use the folded form with plain byte comparison; SQLite's own NOCASE
// only knows ASCII. Key ids come from AUTOINCREMENT and are never reused, so a handle, which is
// just (database, key id), can tell that its key was deleted instead of landing on a newer key.
// Values keep their rowid order, which is their creation order.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Registry.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zrv::reg::detail {

inline constexpr int64_t kRootId = 1;

// The statements a store prepares once per connection.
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
  kListKeys,
  kListValues,
  kValueData,
  kSqlCount
};

// The folded form of a name: what lookups and the key order compare.
std::string fold(std::string_view name);

// What both stores report through: the latest failure, and the files already reported on stderr.
struct Diagnostics {
  std::string last;
  std::set<std::string> warned;
};

// One database file with its connection and cached statements.
class Store {
 public:
  Store(Diagnostics& diagnostics, bool machine) : diagnostics_(diagnostics), machine_(machine) {}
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
  void abandon();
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
  // A number that changes whenever the database content may have changed, by this connection or
  // any other, and with every new connection. Only meaningful inside a transaction that has read.
  uint64_t version() const;

 private:
  Status initialize();
  Status ensureHiveRoots();
  void markBroken(const std::string& why);

  Diagnostics& diagnostics_;
  bool machine_;
  bool broken_ = false;
  sqlite3* db_ = nullptr;
  uint32_t connections_ = 0;  // connections opened so far
  sqlite3_stmt* stmts_[kSqlCount] = {};
};

// One run of a cached statement: binds the arguments in order (integers as integers, text as
// blobs), steps through the rows and resets the statement when it goes out of scope, whatever
// path the call leaves by. A statement that could not be prepared fails at the first step.
class Query {
 public:
  template <class... Args>
  Query(Store& store, Sql which, const Args&... args) : store_(store), which_(which) {
    stmt_ = store.stmt(which, status_);
    if (!stmt_) return;
    int index = 0;
    (bindOne(++index, args), ...);
  }
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // The next row: Success with row() telling whether there was one, or the failure (recorded as
  // happening while doing what the statement is for).
  Status step();
  bool row() const { return row_; }
  bool isNull(int column) const;
  int64_t integer(int column) const;
  std::string bytes(int column) const;
  // Rows a finished INSERT, UPDATE or DELETE changed.
  int changes() const;

 private:
  template <class T>
  void bindOne(int index, const T& value) {
    if constexpr (std::is_integral_v<T>)
      bindInteger(index, static_cast<int64_t>(value));
    else
      bindBytes(index, std::string_view(value));
  }
  void bindInteger(int index, int64_t value);
  void bindBytes(int index, std::string_view bytes);

  Store& store_;
  Sql which_;
  sqlite3_stmt* stmt_ = nullptr;
  Status status_ = Success;
  bool row_ = false;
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

}  // namespace zrv::reg::detail
