// Registry reads and writes against SQLite doing the same transactions directly.
//
// The "Direct" cases run the statements the registry layer runs, on an equivalent schema with the
// same journal settings, with every name already folded: they are the floor the layer can reach.
// The gap between a pair is the layer's own cost (handle lookup, name folding, locking).
#include "platform/Registry.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace zrv::reg;

// A scratch folder for both the registry's hives and the baseline database, for the whole run.
struct Scratch {
  fs::path dir;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "zrv-bench-registry-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    setenv("ZRV_REGISTRY_DIR", dir.c_str(), 1);
    unsetenv("ZRV_REGISTRY_USER");
    unsetenv("ZRV_REGISTRY_MACHINE");
    reset();
  }
  ~Scratch() {
    reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};
Scratch& scratch() {
  static Scratch s;
  return s;
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench_registry: %s failed\n", what);
    std::abort();
  }
}

// The baseline: one connection, cached statements, the layer's schema and pragmas.
class Direct {
 public:
  Direct() {
    std::string path = (scratch().dir / "direct.db").string();
    check(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                          nullptr) == SQLITE_OK,
          "open");
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
         "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
         " name BLOB NOT NULL, fold BLOB NOT NULL, UNIQUE(parent, fold));"
         "CREATE TABLE IF NOT EXISTS vals(id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name BLOB NOT NULL,"
         " fold BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));"
         "CREATE INDEX IF NOT EXISTS vals_order ON vals(key, id);"
         "INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES(1, 0, x'', x'');");
    begin_ = prepare("BEGIN");
    commit_ = prepare("COMMIT");
    find_ = prepare("SELECT id FROM keys WHERE parent=?1 AND fold=?2");
    insertKey_ = prepare("INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)");
    query_ = prepare(
        "SELECT v.type, v.data FROM keys k LEFT JOIN vals v ON v.key=k.id AND v.fold=?2 WHERE k.id=?1");
    upsert_ = prepare(
        "INSERT INTO vals(key, name, fold, type, data) SELECT ?1, ?2, ?3, ?4, ?5"
        " WHERE EXISTS(SELECT 1 FROM keys WHERE id=?1)"
        " ON CONFLICT(key, fold) DO UPDATE SET type=excluded.type, data=excluded.data");
    enumValue_ = prepare(
        "SELECT v.name, v.type, v.data FROM keys k LEFT JOIN vals v ON v.id="
        " (SELECT id FROM vals WHERE key=k.id ORDER BY id LIMIT 1 OFFSET ?2) WHERE k.id=?1");
  }
  ~Direct() {
    for (sqlite3_stmt* s : {begin_, commit_, find_, insertKey_, query_, upsert_, enumValue_}) sqlite3_finalize(s);
    sqlite3_close_v2(db_);
  }

  // Walks (creating as needed) a path of already folded names, in one read transaction.
  int64_t walk(std::initializer_list<const char*> folded) {
    step(begin_);
    int64_t id = 1;
    for (const char* name : folded) {
      sqlite3_bind_int64(find_, 1, id);
      sqlite3_bind_blob(find_, 2, name, static_cast<int>(std::strlen(name)), SQLITE_STATIC);
      if (sqlite3_step(find_) == SQLITE_ROW) {
        id = sqlite3_column_int64(find_, 0);
        sqlite3_reset(find_);
      } else {
        sqlite3_reset(find_);
        sqlite3_bind_int64(insertKey_, 1, id);
        sqlite3_bind_blob(insertKey_, 2, name, static_cast<int>(std::strlen(name)), SQLITE_STATIC);
        sqlite3_bind_blob(insertKey_, 3, name, static_cast<int>(std::strlen(name)), SQLITE_STATIC);
        step(insertKey_);
        id = sqlite3_last_insert_rowid(db_);
      }
    }
    step(commit_);
    return id;
  }
  void set(int64_t key, const char* folded, uint32_t number) {
    sqlite3_bind_int64(upsert_, 1, key);
    sqlite3_bind_blob(upsert_, 2, folded, static_cast<int>(std::strlen(folded)), SQLITE_STATIC);
    sqlite3_bind_blob(upsert_, 3, folded, static_cast<int>(std::strlen(folded)), SQLITE_STATIC);
    sqlite3_bind_int64(upsert_, 4, TypeDword);
    sqlite3_bind_blob(upsert_, 5, &number, 4, SQLITE_STATIC);
    step(upsert_);
  }
  uint32_t get(int64_t key, const char* folded) {
    sqlite3_bind_int64(query_, 1, key);
    sqlite3_bind_blob(query_, 2, folded, static_cast<int>(std::strlen(folded)), SQLITE_STATIC);
    uint32_t n = 0;
    if (sqlite3_step(query_) == SQLITE_ROW && sqlite3_column_bytes(query_, 1) == 4)
      std::memcpy(&n, sqlite3_column_blob(query_, 1), 4);
    sqlite3_reset(query_);
    return n;
  }
  bool valueAt(int64_t key, int index) {
    sqlite3_bind_int64(enumValue_, 1, key);
    sqlite3_bind_int64(enumValue_, 2, index);
    bool found = sqlite3_step(enumValue_) == SQLITE_ROW && sqlite3_column_type(enumValue_, 1) != SQLITE_NULL;
    sqlite3_reset(enumValue_);
    return found;
  }

 private:
  void exec(const char* sql) { check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql); }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) == SQLITE_OK, sql);
    return s;
  }
  void step(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    check(rc == SQLITE_DONE || rc == SQLITE_ROW, "step");
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* find_ = nullptr;
  sqlite3_stmt* insertKey_ = nullptr;
  sqlite3_stmt* query_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* enumValue_ = nullptr;
};

Direct& direct() {
  static Direct d;
  return d;
}

HKey benchKey() {
  scratch();
  HKey key = 0;
  check(createKey(CurrentUser, "Software\\Talvor\\Core\\Settings", key) == Success, "createKey");
  return key;
}

// --- Write one DWORD value (one transaction each) ---

void RegistryWrite(benchmark::State& st) {
  HKey key = benchKey();
  uint32_t i = 0;
  for (auto _ : st) check(setDword(key, "Counter", ++i) == Success, "setDword");
  closeKey(key);
}
BENCHMARK(RegistryWrite);

void DirectWrite(benchmark::State& st) {
  int64_t key = direct().walk({"SOFTWARE", "TALVOR", "CORE", "SETTINGS"});
  uint32_t i = 0;
  for (auto _ : st) direct().set(key, "COUNTER", ++i);
}
BENCHMARK(DirectWrite);

// --- Read one DWORD value into a caller buffer ---

void RegistryRead(benchmark::State& st) {
  HKey key = benchKey();
  check(setDword(key, "Counter", 42) == Success, "setDword");
  for (auto _ : st) {
    uint32_t n = 0, size = 4;
    queryValue(key, "Counter", nullptr, &n, &size);
    benchmark::DoNotOptimize(n);
  }
  closeKey(key);
}
BENCHMARK(RegistryRead);

void DirectRead(benchmark::State& st) {
  int64_t key = direct().walk({"SOFTWARE", "TALVOR", "CORE", "SETTINGS"});
  direct().set(key, "COUNTER", 42);
  for (auto _ : st) benchmark::DoNotOptimize(direct().get(key, "COUNTER"));
}
BENCHMARK(DirectRead);

// --- The framework's pattern per setting: open a four-level key, read, close ---

void RegistryOpenReadClose(benchmark::State& st) {
  HKey key = benchKey();
  check(setDword(key, "Counter", 42) == Success, "setDword");
  closeKey(key);
  for (auto _ : st) {
    HKey h = 0;
    createKey(CurrentUser, "Software\\Talvor\\Core\\Settings", h);
    uint32_t n = 0, size = 4;
    queryValue(h, "Counter", nullptr, &n, &size);
    closeKey(h);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(RegistryOpenReadClose);

void DirectOpenReadClose(benchmark::State& st) {
  int64_t key = direct().walk({"SOFTWARE", "TALVOR", "CORE", "SETTINGS"});
  direct().set(key, "COUNTER", 42);
  for (auto _ : st) {
    int64_t k = direct().walk({"SOFTWARE", "TALVOR", "CORE", "SETTINGS"});
    benchmark::DoNotOptimize(direct().get(k, "COUNTER"));
  }
}
BENCHMARK(DirectOpenReadClose);

// --- List the values of a key with 20 values ---

void RegistryEnumerate20(benchmark::State& st) {
  HKey key = 0;
  scratch();
  check(createKey(CurrentUser, "Software\\Talvor\\List", key) == Success, "createKey");
  for (uint32_t i = 0; i < 20; ++i) setDword(key, "Item" + std::to_string(i), i);
  std::string name;
  for (auto _ : st) {
    uint32_t i = 0;
    while (enumValue(key, i, name) == Success) ++i;
    benchmark::DoNotOptimize(i);
  }
  closeKey(key);
}
BENCHMARK(RegistryEnumerate20);

void DirectEnumerate20(benchmark::State& st) {
  int64_t key = direct().walk({"SOFTWARE", "TALVOR", "LIST"});
  for (uint32_t i = 0; i < 20; ++i) direct().set(key, ("ITEM" + std::to_string(i)).c_str(), i);
  for (auto _ : st) {
    int i = 0;
    while (direct().valueAt(key, i)) ++i;
    benchmark::DoNotOptimize(i);
  }
}
BENCHMARK(DirectEnumerate20);

}  // namespace
