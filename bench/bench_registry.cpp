// Registry reads and writes against SQLite doing the same transactions directly.
//
// The "Direct" cases run the statements the registry layer runs, on an equivalent schema with the
// same journal settings, with every name already folded: they are the floor the layer can reach.
// The gap between a pair is the layer's own cost (handle lookup, name folding, locking).
//
// The large cases (10,000 and 100,000 items) go through the registry service the framework calls:
// ENUMS.VALUE and ENUMS.KEY list a key by index one call at a time, DEL.KEY removes a chain of
// nested keys one key (one write transaction) at a time. Their peers read the same rows with one
// cursor and delete the same chain with one write transaction per key.
#include "platform/Registry.h"

#include "bench/BenchSize.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_RegistryDel.h"
#include "classlib/system/cls_RegistryEnum.h"
#include "classlib/tools/mdl_Registry.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace zrv::reg;

// A scratch folder for both the registry's hives and the baseline database, for the whole run.
struct Scratch {
  fs::path dir;
  Scratch() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer; afterwards
    // pattern holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "zrv-bench-registry-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    setenv("ZRV_REGISTRY_DIR", dir.c_str(), 1);
    unsetenv("ZRV_REGISTRY_USER");
    unsetenv("ZRV_REGISTRY_MACHINE");
    reset();
  }
  ~Scratch() {
    // The layer is reset before its folder goes. The error_code overload makes remove_all report a
    // failure there instead of throwing filesystem_error out of a destructor.
    reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};
// Built at the first call and destroyed at exit. Direct's constructor calls this, so Scratch is
// complete before Direct is and outlives it: the database closes before its folder is removed.
Scratch& scratch() {
  static Scratch s;
  return s;
}

// Unlike assert this stays active in every build, so calls with side effects can stand in its
// argument. The abort runs no static destructors, so a failed run leaves the scratch folder
// behind.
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
    // Keys form a tree through parent, and row 1 is the root that walk() starts from.
    // UNIQUE(parent, fold) also provides the index for finding a child by name, and vals_order the
    // one for listing a key's values by id, which is insertion order.
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
         "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
         " name BLOB NOT NULL, fold BLOB NOT NULL, UNIQUE(parent, fold));"
         "CREATE TABLE IF NOT EXISTS vals(id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name BLOB NOT NULL,"
         " fold BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));"
         "CREATE INDEX IF NOT EXISTS vals_order ON vals(key, id);"
         "INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES(1, 0, x'', x'');");
    // The statements are prepared after the schema script, because preparing fails while the
    // tables they name do not exist.
    begin_ = prepare("BEGIN");
    commit_ = prepare("COMMIT");
    find_ = prepare("SELECT id FROM keys WHERE parent=?1 AND fold=?2");
    insertKey_ = prepare("INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)");
    // The outer join tells two misses apart: an unknown key gives no row, while a known key
    // without that value gives one row of NULLs.
    query_ = prepare(
        "SELECT v.type, v.data FROM keys k LEFT JOIN vals v ON v.key=k.id AND v.fold=?2 WHERE k.id=?1");
    // An unknown key selects nothing, so no orphan value is stored and the step still ends in
    // SQLITE_DONE. SQLite also needs a WHERE in this form, or it could read ON as part of a join.
    // An update keeps the row's id and so its place in the listing.
    upsert_ = prepare(
        "INSERT INTO vals(key, name, fold, type, data) SELECT ?1, ?2, ?3, ?4, ?5"
        " WHERE EXISTS(SELECT 1 FROM keys WHERE id=?1)"
        " ON CONFLICT(key, fold) DO UPDATE SET type=excluded.type, data=excluded.data");
    // OFFSET steps over all earlier index entries on each call, so listing one index at a time
    // grows with the square of the count: 20 values skip 0+1+...+19 = 190 entries.
    enumValue_ = prepare(
        "SELECT v.name, v.type, v.data FROM keys k LEFT JOIN vals v ON v.id="
        " (SELECT id FROM vals WHERE key=k.id ORDER BY id LIMIT 1 OFFSET ?2) WHERE k.id=?1");
  }
  ~Direct() {
    for (sqlite3_stmt* s : {begin_, commit_, find_, insertKey_, query_, upsert_, enumValue_}) sqlite3_finalize(s);
    sqlite3_close_v2(db_);
  }
  sqlite3* db() const { return db_; }

  // Walks (creating as needed) a path of already folded names, in one read transaction.
  int64_t walk(std::initializer_list<const char*> folded) { return walk(std::vector<std::string>(folded.begin(), folded.end())); }
  // Must not be called between begin() and commit(): its own BEGIN would fail inside an open
  // transaction and check() would abort.
  int64_t walk(const std::vector<std::string>& folded) {
    // A plain BEGIN is deferred: it takes a read snapshot at the first SELECT and becomes a write
    // transaction only if an INSERT follows, so walking an existing path never takes the write
    // lock.
    step(begin_);
    int64_t id = 1;
    for (const std::string& name : folded) {
      sqlite3_bind_int64(find_, 1, id);
      sqlite3_bind_blob(find_, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
      if (sqlite3_step(find_) == SQLITE_ROW) {
        // The column has to be read before the reset, which ends the current row.
        id = sqlite3_column_int64(find_, 0);
        sqlite3_reset(find_);
      } else {
        sqlite3_reset(find_);
        // The folded name is stored both as the name and as its fold, since this side has no
        // separate original spelling.
        sqlite3_bind_int64(insertKey_, 1, id);
        sqlite3_bind_blob(insertKey_, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        sqlite3_bind_blob(insertKey_, 3, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        step(insertKey_);
        id = sqlite3_last_insert_rowid(db_);
      }
    }
    step(commit_);
    return id;
  }
  // Outside begin() and commit() each call commits by itself, as one write transaction; inside
  // them it joins the open one. SQLITE_STATIC makes no copy, which is fine because the text and
  // number outlive the step.
  void set(int64_t key, const char* folded, uint32_t number) {
    sqlite3_bind_int64(upsert_, 1, key);
    sqlite3_bind_blob(upsert_, 2, folded, static_cast<int>(std::strlen(folded)), SQLITE_STATIC);
    sqlite3_bind_blob(upsert_, 3, folded, static_cast<int>(std::strlen(folded)), SQLITE_STATIC);
    sqlite3_bind_int64(upsert_, 4, TypeDword);
    sqlite3_bind_blob(upsert_, 5, &number, 4, SQLITE_STATIC);
    step(upsert_);
  }
  // Returns 0 for a missing key, a missing value or data that is not 4 bytes long, so a stored 0
  // looks the same as a miss. The bytes are copied before the reset because the blob pointer is
  // not valid after it.
  uint32_t get(int64_t key, const char* folded) {
    sqlite3_bind_int64(query_, 1, key);
    sqlite3_bind_blob(query_, 2, folded, static_cast<int>(std::strlen(folded)), SQLITE_STATIC);
    uint32_t n = 0;
    if (sqlite3_step(query_) == SQLITE_ROW && sqlite3_column_bytes(query_, 1) == 4)
      std::memcpy(&n, sqlite3_column_blob(query_, 1), 4);
    sqlite3_reset(query_);
    return n;
  }
  // Many rows in one transaction, to set up the large cases quickly.
  void begin() { step(begin_); }
  // Also ends the BEGIN IMMEDIATE transactions of DirectDeleteChain.
  void commit() { step(commit_); }
  // A plain insert: a second key with the same name under one parent breaks the UNIQUE rule and
  // aborts the run, so callers must add each name once.
  void addKey(int64_t parent, const std::string& folded) {
    sqlite3_bind_int64(insertKey_, 1, parent);
    sqlite3_bind_blob(insertKey_, 2, folded.data(), static_cast<int>(folded.size()), SQLITE_STATIC);
    sqlite3_bind_blob(insertKey_, 3, folded.data(), static_cast<int>(folded.size()), SQLITE_STATIC);
    step(insertKey_);
  }
  void setNamed(int64_t key, const std::string& folded, uint32_t number) { set(key, folded.c_str(), number); }
  // The index counts from 0. The type column is NOT NULL in the table, so a NULL here can only
  // come from the outer join and means the index is past the last value.
  bool valueAt(int64_t key, int index) {
    sqlite3_bind_int64(enumValue_, 1, key);
    sqlite3_bind_int64(enumValue_, 2, index);
    bool found = sqlite3_step(enumValue_) == SQLITE_ROW && sqlite3_column_type(enumValue_, 1) != SQLITE_NULL;
    sqlite3_reset(enumValue_);
    return found;
  }

 private:
  void exec(const char* sql) const { check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql); }
  sqlite3_stmt* prepare(const char* sql) const {
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) == SQLITE_OK, sql);
    return s;
  }
  // The reset comes first so that the statement can be bound again; SQLite refuses new bindings on
  // a statement still in progress.
  static void step(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    check(rc == SQLITE_DONE || rc == SQLITE_ROW, "step");
  }

  // The connection and statements belong to this object. A statement added here must also join the
  // destructor's list, which finalizes them before the connection closes.
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* find_ = nullptr;
  sqlite3_stmt* insertKey_ = nullptr;
  sqlite3_stmt* query_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* enumValue_ = nullptr;
};

// The first call opens the database and prepares everything, so each benchmark calls this once
// before its timed loop.
Direct& direct() {
  static Direct d;
  return d;
}

// scratch() has to run before the first key is opened, so that ZRV_REGISTRY_DIR already names the
// scratch folder. The caller closes the returned handle.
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
    // size is passed by address, so it is set to the buffer's 4 bytes again for each call.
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
  // The setup handle is closed so that this function holds no handle while each pass opens and
  // closes its own.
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
    // The path exists by now, so each pass costs four key lookups in one transaction and then one
    // value query.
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
    // The call that fails ends the loop, so 20 values take 21 calls.
    uint32_t i = 0;
    while (enumValue(key, i, name) == Success) ++i;
    benchmark::DoNotOptimize(i);
  }
  closeKey(key);
}
BENCHMARK(RegistryEnumerate20);

void DirectEnumerate20(benchmark::State& st) {
  int64_t key = direct().walk({"SOFTWARE", "TALVOR", "LIST"});
  // The benchmark library may run this function several times while it settles the iteration
  // count; set() updates rows that exist, so the key stays at 20 values.
  for (uint32_t i = 0; i < 20; ++i) direct().set(key, ("ITEM" + std::to_string(i)).c_str(), i);
  for (auto _ : st) {
    int i = 0;
    while (direct().valueAt(key, i)) ++i;
    benchmark::DoNotOptimize(i);
  }
}
BENCHMARK(DirectEnumerate20);

// --- Large keys: 10,000 and 100,000 values or subkeys, and chains that deep ---

void largeSizes(benchmark::internal::Benchmark* b) {
  // The sizes pass through benchSize, so the cases take the real count from st.range(0).
  for (int64_t n : {1000, 10000, 100000}) b->Arg(zrv::benchSize(n));
}

std::string itemName(int64_t i) { return "Item" + std::to_string(i); }
// Must stay the folded form of itemName: "Item7" there is "ITEM7" here.
std::string foldedItemName(int64_t i) { return "ITEM" + std::to_string(i); }

// The registry key "Software\Talvor\Large<what><n>", filled once per run.
std::string largeKey(const char* what, int64_t n, bool subkeys) {
  std::string path = "Software\\Talvor\\Large" + std::string(what) + std::to_string(n);
  // Remembers the filled keys across repeated runs of a benchmark function, so that the slow fill
  // happens once per path, such as Software\Talvor\LargeValues1000.
  static std::vector<std::string> filled;
  for (const std::string& f : filled)
    if (f == path) return path;
  scratch();
  HKey key = 0;
  check(createKey(CurrentUser, path, key) == Success, "createKey");
  for (int64_t i = 0; i < n; ++i) {
    if (subkeys) {
      HKey child = 0;
      check(createKey(key, itemName(i), child) == Success, "createKey");
      closeKey(child);
    } else {
      check(setDword(key, itemName(i), static_cast<uint32_t>(i)) == Success, "setDword");
    }
  }
  closeKey(key);
  filled.push_back(path);
  return path;
}

int64_t directLargeKey(const char* what, int64_t n, bool subkeys) {
  const std::string name = "LARGE" + std::string(what) + std::to_string(n);
  static std::vector<std::string> filled;
  // The walk comes before begin() because it opens its own transaction, and before the lookup in
  // filled because the id is needed either way. Filling twice would abort in addKey for subkeys.
  int64_t key = direct().walk({"SOFTWARE", "TALVOR", name.c_str()});
  for (const std::string& f : filled)
    if (f == name) return key;
  direct().begin();
  for (int64_t i = 0; i < n; ++i) {
    if (subkeys)
      direct().addKey(key, foldedItemName(i));
    else
      direct().setNamed(key, foldedItemName(i), static_cast<uint32_t>(i));
  }
  direct().commit();
  filled.push_back(name);
  return key;
}

void EnumsValue(benchmark::State& st) {
  const std::string path = largeKey("Values", st.range(0), false);
  auto enums = zrv::make<zrv::stavik::cls_RegistryEnum>();
  for (auto _ : st) {
    auto list = enums->VALUE(zrv::stavik::ID_RegKey_User, path);
    // The count is checked in each pass, so a listing that stops early cannot pass for a fast one.
    check(list->count() == st.range(0), "ENUMS.VALUE");
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(EnumsValue)->Apply(largeSizes)->Unit(benchmark::kMillisecond);

void EnumsKey(benchmark::State& st) {
  const std::string path = largeKey("Keys", st.range(0), true);
  auto enums = zrv::make<zrv::stavik::cls_RegistryEnum>();
  for (auto _ : st) {
    auto list = enums->KEY(zrv::stavik::ID_RegKey_User, path);
    check(list->count() == st.range(0), "ENUMS.KEY");
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(EnumsKey)->Apply(largeSizes)->Unit(benchmark::kMillisecond);

// The peer lists with one cursor in one read transaction.
void DirectList(benchmark::State& st, const char* sql, bool subkeys) {
  // The flag must match the table that sql reads: keys for true, vals for false. The statement
  // takes the key id as ?1 and returns the name in column 0.
  const int64_t key = directLargeKey(subkeys ? "KEYS" : "VALUES", st.range(0), subkeys);
  sqlite3_stmt* q = nullptr;
  check(sqlite3_prepare_v2(direct().db(), sql, -1, &q, nullptr) == SQLITE_OK, sql);
  for (auto _ : st) {
    std::vector<std::string> names;
    direct().begin();
    sqlite3_bind_int64(q, 1, key);
    // Blobs carry no terminating zero, so each name is built from pointer and length.
    while (sqlite3_step(q) == SQLITE_ROW)
      names.emplace_back(static_cast<const char*>(sqlite3_column_blob(q, 0)),
                         static_cast<size_t>(sqlite3_column_bytes(q, 0)));
    sqlite3_reset(q);
    direct().commit();
    check(static_cast<int64_t>(names.size()) == st.range(0), sql);
  }
  sqlite3_finalize(q);
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
void DirectListValues(benchmark::State& st) {
  DirectList(st, "SELECT name FROM vals WHERE key=?1 ORDER BY id", false);
}
BENCHMARK(DirectListValues)->Apply(largeSizes)->Unit(benchmark::kMillisecond);
void DirectListKeys(benchmark::State& st) {
  // Sorting by fold follows the UNIQUE(parent, fold) index and compares bytes, so ITEM10 comes
  // before ITEM2.
  DirectList(st, "SELECT name FROM keys WHERE parent=?1 ORDER BY fold", true);
}
BENCHMARK(DirectListKeys)->Apply(largeSizes)->Unit(benchmark::kMillisecond);

// DEL.KEY of a chain of nested keys, n deep, each key holding one value.
void DelKeyChain(benchmark::State& st) {
  scratch();
  const int64_t depth = st.range(0);
  auto del = zrv::make<zrv::stavik::cls_RegistryDel>();
  for (auto _ : st) {
    // The deletion uses up the chain, so each pass builds a new one outside the measured time.
    st.PauseTiming();
    HKey key = 0;
    check(createKey(CurrentUser, "Software\\Talvor\\Chain", key) == Success, "createKey");
    for (int64_t i = 0; i < depth; ++i) {
      HKey child = 0;
      // Each link is created relative to its parent's handle, which is closed only afterwards.
      // Depth 3 gives Chain\Link\Link\Link: four keys, of which the three links hold a value.
      check(createKey(key, "Link", child) == Success, "createKey");
      check(setDword(child, "v", 1) == Success, "setDword");
      closeKey(key);
      key = child;
    }
    closeKey(key);
    st.ResumeTiming();
    check(del->KEY(zrv::stavik::ID_RegKey_User, "Software\\Talvor\\Chain"), "DEL.KEY");
  }
  st.SetItemsProcessed(st.iterations() * depth);
}
BENCHMARK(DelKeyChain)->Apply(largeSizes)->Unit(benchmark::kMillisecond);

// The peer finds the chain's keys with one lookup each and deletes them deepest first, one write
// transaction per key like the layer.
void DirectDeleteChain(benchmark::State& st) {
  const int64_t depth = st.range(0);
  sqlite3* db = direct().db();
  sqlite3_stmt* child = nullptr;
  sqlite3_stmt* delValues = nullptr;
  sqlite3_stmt* delKey = nullptr;
  sqlite3_stmt* beginWrite = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT id FROM keys WHERE parent=?1 LIMIT 1", -1, &child, nullptr) == SQLITE_OK, "prepare");
  check(sqlite3_prepare_v2(db, "DELETE FROM vals WHERE key=?1", -1, &delValues, nullptr) == SQLITE_OK, "prepare");
  check(sqlite3_prepare_v2(db, "DELETE FROM keys WHERE id=?1", -1, &delKey, nullptr) == SQLITE_OK, "prepare");
  // IMMEDIATE takes the write lock at the start, unlike the deferred BEGIN behind
  // direct().begin().
  check(sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &beginWrite, nullptr) == SQLITE_OK, "prepare");
  // Deleting no rows also ends in SQLITE_DONE, so the top key, which holds no value, passes the
  // check.
  auto run = [](sqlite3_stmt* s, int64_t id) {
    sqlite3_bind_int64(s, 1, id);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    check(rc == SQLITE_DONE, "delete");
  };
  for (auto _ : st) {
    st.PauseTiming();
    int64_t id = direct().walk({"SOFTWARE", "TALVOR", "CHAIN"});
    direct().begin();
    for (int64_t i = 0; i < depth; ++i) {
      direct().addKey(id, "LINK");
      // The id must be read before setNamed, whose insert into vals would replace the last rowid.
      id = sqlite3_last_insert_rowid(db);
      direct().setNamed(id, "V", 1);
    }
    direct().commit();
    st.ResumeTiming();
    std::vector<int64_t> chain{direct().walk({"SOFTWARE", "TALVOR", "CHAIN"})};
    direct().begin();
    for (;;) {
      // LIMIT 1 is enough because each key here has at most one child. For depth 3 this makes four
      // lookups; the last finds nothing and ends the loop with four ids in the chain.
      sqlite3_bind_int64(child, 1, chain.back());
      const bool more = sqlite3_step(child) == SQLITE_ROW;
      if (more) chain.push_back(sqlite3_column_int64(child, 0));
      sqlite3_reset(child);
      if (!more) break;
    }
    direct().commit();
    // Going from the deepest key upwards means no committed state holds a key whose parent is
    // gone. Depth 3 takes four transactions, one more than the items counted below.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      check(sqlite3_step(beginWrite) == SQLITE_DONE, "begin");
      sqlite3_reset(beginWrite);
      // The schema declares no foreign keys, so nothing cascades and the values have to be deleted
      // explicitly along with their key.
      run(delValues, *it);
      run(delKey, *it);
      direct().commit();
    }
  }
  // These statements are local to this function and not in the destructor's list of Direct, so
  // they are finalized here.
  for (sqlite3_stmt* s : {child, delValues, delKey, beginWrite}) sqlite3_finalize(s);
  st.SetItemsProcessed(st.iterations() * depth);
}
BENCHMARK(DirectDeleteChain)->Apply(largeSizes)->Unit(benchmark::kMillisecond);

}  // namespace
