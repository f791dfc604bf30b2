// A mailbox of 10,000 mails saved to and loaded from its record file, beside SQLite inserting
// the same records into a table file and reading them all back, each in one transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/BenchSize.h"
#include "classlib/pim/cls_PIMCollections.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

// The benchmarks here share this one count: filledMailbox creates this many mails, the load and
// read loops check for it, and the item rates are computed from it.
const int kMails = benchSize(10000);

// Each benchmark passes a name of its own, so none of them reads or removes another's file.
std::string benchFile(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("zrv-bench-pim-") + name)).string();
}

std::string text(const char* head, int i) { return std::string(head) + std::to_string(i); }

// Every varying field is derived from the index, so the record file and the SQLite table hold the
// same data on each run. ATTACHMENT is not set here and keeps its initial value.
Ref<cls_PIMMailbox> filledMailbox() {
  auto box = make<cls_PIMMailbox>();
  box->NAME = "Inbox";
  for (int i = 0; i < kMails; ++i) {
    auto m = box->CREATE(Variant(text("mail", i)));
    m->SENDER = text("sender", i) + "@example.org";
    m->RECIPIENT = "me@example.org";
    m->TOPIC = text("About item ", i);
    m->CONTENT = text("Dear reader,\nthe message body of mail number ", i);
    // Dividing by 100.0 keeps the fraction, so each mail gets its own serial: mail 250 gets
    // 45002.5. An integer division would give a hundred mails in a row the same one.
    m->SENDTIME = Date{45000.0 + i / 100.0};
    m->PRIORITY = i % 4;
    m->FLAGS = "R";
  }
  return box;
}

// The mailbox is filled before the loop, so only SAVE is timed. From the second iteration on, the
// file already exists when SAVE is called.
void BM_MailboxSave(benchmark::State& state) {
  auto box = filledMailbox();
  const std::string file = benchFile("save.dat");
  for (auto _ : state)
    if (!box->SAVE(file)) state.SkipWithError("SAVE failed");
  std::remove(file.c_str());
  state.SetItemsProcessed(state.iterations() * kMails);
}
BENCHMARK(BM_MailboxSave)->Unit(benchmark::kMillisecond);

void BM_MailboxLoad(benchmark::State& state) {
  const std::string file = benchFile("load.dat");
  filledMailbox()->SAVE(file);
  for (auto _ : state) {
    // A fresh mailbox for each pass makes the count check below speak for this LOAD alone;
    // creating and releasing it is part of the measured time.
    auto box = make<cls_PIMMailbox>();
    if (!box->LOAD(file) || box->count() != kMails) state.SkipWithError("LOAD failed");
  }
  std::remove(file.c_str());
  state.SetItemsProcessed(state.iterations() * kMails);
}
BENCHMARK(BM_MailboxLoad)->Unit(benchmark::kMillisecond);

// The same records as rows: identifier, the eight fields.
void createTable(sqlite3* db) {
  // A run that ended early can leave its file behind, and CREATE TABLE would then fail on the
  // existing table, hence the DROP first.
  sqlite3_exec(db,
               "DROP TABLE IF EXISTS mail; CREATE TABLE mail(id TEXT, sender TEXT, recipient TEXT, topic TEXT, "
               "content TEXT, sendtime REAL, attachment TEXT, priority INTEGER, flags TEXT)",
               nullptr, nullptr, nullptr);
}

void insertAll(sqlite3* db, const Ref<cls_PIMMailbox>& box) {
  // Without an explicit transaction SQLite would commit after every single INSERT, and the commits
  // would dominate the time.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  // Emptying the table inside the same transaction keeps it at one mailbox's rows however many
  // iterations run.
  sqlite3_exec(db, "DELETE FROM mail", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO mail VALUES(?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
  for (const ObjectRef& o : box->entries()) {
    auto* m = static_cast<cls_PIMMail*>(o.get());
    const std::string id = m->DATA()->ID().toString();
    // The id is a local string that ends with this pass while the binding stays, so SQLite takes
    // its own copy. The other texts belong to mails that the box keeps alive, so they are bound in
    // place as SQLITE_STATIC.
    sqlite3_bind_text(st, 1, id.c_str(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, m->SENDER.c_str(), static_cast<int>(m->SENDER.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 3, m->RECIPIENT.c_str(), static_cast<int>(m->RECIPIENT.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 4, m->TOPIC.c_str(), static_cast<int>(m->TOPIC.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 5, m->CONTENT.c_str(), static_cast<int>(m->CONTENT.size()), SQLITE_STATIC);
    sqlite3_bind_double(st, 6, m->SENDTIME.serial);
    sqlite3_bind_text(st, 7, m->ATTACHMENT.c_str(), static_cast<int>(m->ATTACHMENT.size()), SQLITE_STATIC);
    sqlite3_bind_int(st, 8, m->PRIORITY);
    sqlite3_bind_text(st, 9, m->FLAGS.c_str(), static_cast<int>(m->FLAGS.size()), SQLITE_STATIC);
    sqlite3_step(st);
    // A statement must be reset before it can run again. Reset keeps the old bindings, but all
    // nine are bound anew for the next mail.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_SqliteInsert(benchmark::State& state) {
  auto box = filledMailbox();
  const std::string file = benchFile("sqlite-insert.db");
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  createTable(db);
  for (auto _ : state) insertAll(db, box);
  sqlite3_close(db);
  std::remove(file.c_str());
  state.SetItemsProcessed(state.iterations() * kMails);
}
BENCHMARK(BM_SqliteInsert)->Unit(benchmark::kMillisecond);

// Reads every row back into new mail records, as LOAD makes them.
void BM_SqliteRead(benchmark::State& state) {
  const std::string file = benchFile("sqlite-read.db");
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  createTable(db);
  // The temporary mailbox lives until insertAll returns, which covers the strings bound without a
  // copy.
  insertAll(db, filledMailbox());
  for (auto _ : state) {
    auto box = make<cls_PIMMailbox>();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM mail", -1, &st, nullptr);
    // This needs a non-NULL column, since a std::string cannot be built from a null pointer;
    // insertAll binds a real string, if perhaps an empty one, to each text column. The copy is
    // needed because SQLite's pointer is only good until the next step.
    auto col = [&](int c) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c))); };
    // Columns count from 0 in the order of CREATE TABLE, while the parameters in insertAll count
    // from 1: the sender is column 1 here and parameter 2 there. An error ends the loop just as
    // the last row does, and the count check below then catches the short result.
    while (sqlite3_step(st) == SQLITE_ROW) {
      auto m = make<cls_PIMMail>();
      m->DATA()->letID(Variant(col(0)));
      m->SENDER = col(1);
      m->RECIPIENT = col(2);
      m->TOPIC = col(3);
      m->CONTENT = col(4);
      m->SENDTIME = Date{sqlite3_column_double(st, 5)};
      m->ATTACHMENT = col(6);
      m->PRIORITY = sqlite3_column_int(st, 7);
      m->FLAGS = col(8);
      box->DATABASE()->IMPORT(m);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (box->count() != kMails) state.SkipWithError("read failed");
  }
  sqlite3_close(db);
  std::remove(file.c_str());
  state.SetItemsProcessed(state.iterations() * kMails);
}
BENCHMARK(BM_SqliteRead)->Unit(benchmark::kMillisecond);

}  // namespace
