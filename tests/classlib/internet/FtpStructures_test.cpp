// The FTP client's bookkeeping without a server: the socket table's slots, the queues' numbers and
// removals, the job's names and texts, the path tools, and the folder-entry records (parsing,
// NEWER, growth steps, the search cursor, stored and packed forms).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <filesystem>

#include "classlib/data/cls_Collection.h"
#include "classlib/data/mdl_package.h"
#include "classlib/internet/FtpListing.h"
#include "classlib/internet/cls_InternetFTP.h"
#include "classlib/internet/cls_InternetFTPTools.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"
#include "platform/forms/Form.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/RecordingConsole.h"

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;

TEST(FtpSockets, SlotsAreNumberedGrownByFiveAndReused) {
  auto client = make<cls_InternetFTP>();
  auto table = client->SOCKETS();
  auto first = table->CREATE("Control channel");
  EXPECT_EQ(first->ID(), "1");
  EXPECT_EQ(table->MAXIMUM(), 5);
  for (int i = 2; i <= 5; ++i) table->CREATE("x");
  auto sixth = table->CREATE("x");
  EXPECT_EQ(sixth->ID(), "6");
  EXPECT_EQ(table->MAXIMUM(), 10);
  EXPECT_TRUE(table->REMOVE(Variant("2")));
  EXPECT_EQ(table->count(), 5);
  EXPECT_EQ(table->CREATE("again")->ID(), "2");
  EXPECT_TRUE(table->REMOVE(Variant("99")));  // unknown: nothing happens, still True
  EXPECT_EQ(table->count(), 6);
  EXPECT_EQ(table->FIND(Variant(int32_t{6})), 6);  // a number finds the socket of that ID
  EXPECT_EQ(table->FIND(Variant(int32_t{8}), true), 8);  // a slot, empty or not
  EXPECT_EQ(table->FIND(Variant(int32_t{11}), true), 0);
  EXPECT_FALSE(table->ITEM(Variant(int32_t{8}), true));
  EXPECT_EQ(table->ITEM(Variant("1"))->DESCRIPTION, "Control channel");
}

// A socket's window belongs to it: closing the window (as a user closes a shown one) closes the
// connection and ends the socket, and the socket's own end unloads the window exactly once.
TEST(FtpSockets, ClosingTheWindowClosesTheConnectionAndEndsTheSocket) {
  int port = 0;
  const int listener = zrv::test::listenOnLoopback(4, port);
  auto client = make<cls_InternetFTP>();
  auto console = make<zrv::test::RecordingConsole>();
  client->CONTROL()->letCONSOLE(console);
  for (const bool byUser : {true, false}) {
    SCOPED_TRACE(byUser ? "window closed" : "socket destroyed");
    auto socket = client->SOCKETS()->CREATE("Passive data channel for job 1");
    const std::string id = socket->ID();
    auto window = std::dynamic_pointer_cast<forms::Form>(socket->window());
    ASSERT_TRUE(window);
    EXPECT_TRUE(same(dispatch::get(window, "vOwner").toObject(), socket));
    socket->CONNECT("127.0.0.1", port);
    ASSERT_TRUE(socket->WAITFORCONNECT());
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    if (byUser)
      EXPECT_TRUE(window->unloadForm(forms::vbFormControlMenu));
    else
      socket->DESTROY();
    EXPECT_FALSE(window->loaded());
    EXPECT_TRUE(socket->CLOSED());
    EXPECT_FALSE(client->SOCKETS()->EXISTS(Variant(id)));
    char byte = 0;
    EXPECT_EQ(::recv(peer, &byte, 1, 0), 0);  // the peer sees the connection end
    ::close(peer);
    const auto& lines = console->lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "vSocket terminate " + id + " closed"), 1);
    console->CLEAR();
  }
  ::close(listener);
}

TEST(FtpQueues, NumbersComeFromTheClientCounter) {
  auto client = make<cls_InternetFTP>();
  auto queue = client->QUEUES()->CREATE();
  EXPECT_EQ(queue->ID, 0);
  EXPECT_EQ(queue->UPLOAD("C:\\data\\a.txt", "\\pub\\a.txt"), 2);
  EXPECT_EQ(queue->DOWNLOAD("/pub/a.txt", "C:\\data\\a.txt"), 3);
  EXPECT_EQ(queue->LIST("\\pub\\*.*"), 4);
  auto up = queue->ITEM(Variant(int32_t{1}), true);
  EXPECT_EQ(up->LOCALFOLDER, "C:\\data\\");
  EXPECT_EQ(up->LOCALFILE, "a.txt");
  EXPECT_EQ(up->REMOTEFOLDER, "\\pub\\");
  EXPECT_EQ(up->REMOTEFILE, "a.txt");
  EXPECT_EQ(up->REMOTEFILEFULL(), "/pub/a.txt");
  EXPECT_EQ(up->LOCALFILEFULL(), "C:\\data\\\\a.txt");
  auto down = queue->ITEM(Variant(int32_t{3}), false);
  EXPECT_EQ(down->REMOTEFOLDER, "");
  EXPECT_EQ(down->REMOTEFILE, "/pub/a.txt");
  EXPECT_EQ(down->REMOTEFILEFULL(), "/pub/a.txt");
  EXPECT_EQ(client->QUEUES()->JOB(4)->SORTTEXT(), "Auflisten");
  EXPECT_FALSE(client->QUEUES()->JOB(99));
  EXPECT_FALSE(queue->REMOVE(Variant(int32_t{99})));
  EXPECT_TRUE(queue->REMOVE(Variant(int32_t{1}), true));
  EXPECT_EQ(queue->ITEM(Variant(int32_t{1}), true)->ID, 3);
  EXPECT_EQ(queue->ITEM(Variant(int32_t{2}), true)->ID, 4);

  auto empty1 = client->QUEUES()->CREATE();
  auto filled = client->QUEUES()->CREATE();
  filled->LIST("\\x");
  client->QUEUES()->CREATE();
  queue->REMOVE(Variant(int32_t{1}), true);
  queue->REMOVE(Variant(int32_t{1}), true);
  client->QUEUES()->FLUSH();
  ASSERT_EQ(client->QUEUES()->count(), 1);
  EXPECT_TRUE(same(client->QUEUES()->ITEM(Variant(int32_t{1})), filled));
}

TEST(FtpQueues, JobTextsAndNestedPasses) {
  auto job = make<cls_InternetFTPJob>();
  const std::pair<int32_t, const char*> states[] = {{0, "Wartet"}, {1, "Arbeitet"}, {4, "Empfange"},
                                                    {2, "Fertig"}, {3, "Fehler"}, {5, ""}};
  for (auto [s, t] : states) {
    job->STATUS = s;
    EXPECT_EQ(job->STATUSTEXT(), t) << s;
  }
  job->SORT = 103;
  EXPECT_EQ(job->SORTTEXT(), "");
  // A pass while another runs changes nothing.
  job->STATUS = ID_InternetFTPJobStat_Waiting;
  job->BLOCKED = true;
  job->EXECUTE();
  EXPECT_EQ(job->STATUS, ID_InternetFTPJobStat_Waiting);
  EXPECT_TRUE(job->BLOCKED);
  // Without a control connection to be had the job stays Waiting at step 0 and holds the queue.
  auto client = make<cls_InternetFTP>();
  auto queue = client->QUEUES()->CREATE();
  queue->LIST("\\a\\*.*");
  queue->LIST("\\b\\*.*");
  queue->EXECUTE();
  EXPECT_EQ(queue->ITEM(Variant(int32_t{1}))->STATUS, ID_InternetFTPJobStat_Waiting);
  EXPECT_EQ(queue->ITEM(Variant(int32_t{1}))->CURSTEP, 0);
  EXPECT_EQ(queue->COUNTSTATUS(ID_InternetFTPJobStat_Waiting), 2);
}

TEST(FtpClient, DefaultsAndCreatableByName) {
  auto client = std::dynamic_pointer_cast<cls_InternetFTP>(ClassRegistry::instance().create("ZRV_Stavik.cls_InternetFTP"));
  ASSERT_TRUE(client);
  EXPECT_TRUE(client->PASSIVE);
  EXPECT_EQ(client->TIMEOUT, 20);
  EXPECT_EQ(client->SOCKETMAX, 10);
  EXPECT_FALSE(client->GLOBALABORT);
  EXPECT_EQ(client->JOBIDCOUNTER, 0);
  EXPECT_TRUE(same(client->CONTROL()->FTP(), client));
  EXPECT_TRUE(same(client->SOCKETS()->PARENT(), client));
  EXPECT_TRUE(same(client->QUEUES()->PARENT(), client));
  EXPECT_TRUE(same(client->ASYNC()->PARENT(), client));
  EXPECT_FALSE(client->PASSIVESOCKET);
  EXPECT_TRUE(ClassRegistry::instance().create("ZRV_Stavik.cls_InternetFTPTools"));
  int32_t handling = 0;
  client->DOERROR(nullptr, "x", handling);
  EXPECT_EQ(handling, ID_InternetFTPError_Skip);
}

TEST(FtpTools, PathsAndListingStyle) {
  auto t = make<cls_InternetFTPTools>();
  EXPECT_EQ(t->MAKEREMOTEPATH("\\").toString(), "/");
  EXPECT_EQ(t->MAKEREMOTEPATH("\\readme.txt").toString(), "");
  EXPECT_EQ(t->MAKEREMOTEPATH("\\pub\\docs\\readme.txt").toString(), "pub/docs");
  EXPECT_EQ(t->MAKEREMOTEROOTPATH("\\readme.txt"), "/");
  EXPECT_EQ(t->MAKEREMOTEROOTPATH("docs"), "/docs/");
  EXPECT_EQ(t->MAKELOCALPATH("/pub/docs/").toString(), "\\pub\\docs\\");
  EXPECT_EQ(t->DIRSORT("-rw-r--r--    1 user     group        1234 Jan 12 10:30 a.txt"), 1);
  EXPECT_EQ(t->DIRSORT("total 12"), -1);
}

// ---- folder entries -------------------------------------------------------------------------------

TEST(FtpFiles, EntryParsesColumnsAndNewerComparesSizesAndSyncDate) {
  auto e = make<cls_InternetFTPFile>();
  EXPECT_TRUE(e->PARSE("drwxr-xr-x    2 user     group        4096 Jan 12  2023 docs"));
  EXPECT_EQ(e->MODE, 755);
  EXPECT_TRUE(e->DIRECTORY());
  EXPECT_EQ(e->FILENAME(), "docs\\");
  EXPECT_EQ(e->USER, "user");
  EXPECT_EQ(e->SIZE, 4096);
  EXPECT_FALSE(e->PARSE("drwxr-xr-x    2 user     group        4096 Jan 12  2023 .."));
  EXPECT_FALSE(e->PARSE("total 12"));
  EXPECT_EQ(e->FILENAME(), "..\\");  // the dot line still set the fields; "total" changed nothing

  auto a = make<cls_InternetFTPFile>(), b = make<cls_InternetFTPFile>();
  const Date sync{40000}, before{39999}, after{40001};
  struct Case {
    int32_t sizeA, sizeB;
    Date dateA, dateB, since;
    bool preferFirst, preferLast;
    int32_t expected;
  } cases[] = {
      {10, 10, {}, {}, {}, false, false, 0},
      {10, 20, {}, {}, {}, false, false, 1},
      {10, 20, {}, {}, {}, true, false, -1},
      {20, 10, {}, {}, {}, false, true, 1},
      {10, 20, after, after, sync, false, false, 1},
      {20, 10, after, before, sync, false, false, -1},
      {20, 10, before, after, sync, false, false, 1},
      {20, 10, after, after, sync, false, true, 1},
  };
  for (const Case& c : cases) {
    a->SIZE = c.sizeA;
    b->SIZE = c.sizeB;
    a->DATETIME = c.dateA;
    b->DATETIME = c.dateB;
    EXPECT_EQ(a->NEWER(b, c.since, c.preferFirst, c.preferLast), c.expected) << c.sizeA << " " << c.sizeB;
  }
}

Ref<cls_InternetFTPFiles> ftpNamedList(int n) {
  auto list = make<cls_InternetFTPFiles>();
  for (int i = 1; i <= n; ++i) list->CREATE(Variant("f" + std::to_string(i)));
  return list;
}

TEST(FtpFiles, ListGrowsInStepsSearchesFromTheCursorAndKeepsOrder) {
  auto list = ftpNamedList(1000);
  EXPECT_TRUE(list->EXISTS(Variant("F500 ")));
  EXPECT_EQ(list->cursor(), 500);
  EXPECT_FALSE(list->ITEM(Variant("f7")));  // a name is no position unless asked for a key
  EXPECT_EQ(list->ITEM(Variant("F7 "), false)->FILENAME(), "f7");
  EXPECT_TRUE(list->REMOVE(Variant(int32_t{1}), true));
  EXPECT_EQ(list->ITEM(Variant(int32_t{1}))->FILENAME(), "f2");

  auto small = ftpNamedList(2);
  auto three = ftpNamedList(3);
  small->MERGE(three);
  EXPECT_EQ(small->count(), 5);
  EXPECT_EQ(small->LIST(), "f1\r\nf2\r\nf1\r\nf2\r\nf3\r\n");
  EXPECT_EQ(make<cls_InternetFTPFiles>()->LIST(), "");
  small->CLEAR();
  EXPECT_EQ(small->count(), 0);
}

class FtpFileStore : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp::folder().host + "ftp-files-" + std::to_string(::getpid()) + "/";
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string local(const std::string& leaf) const { return path::toWindows(dir_ + leaf); }
  std::string dir_;
};

TEST_F(FtpFileStore, SaveAndLoadRestoreEveryFieldAndGrowFromTheLoadedCount) {
  auto list = make<cls_InternetFTPFiles>();
  auto lines = make<cls_Collection>();
  lines->RULE = ID_CollRule_AllowEmpty;
  lines->add("total 8");
  lines->add("drwxr-xr-x    2 user     group        4096 Jan 12  2023 docs");
  lines->add("-rw-r-----    1 anna     group         123 May  3  2020 a.txt");
  list->PARSE(lines, -1, "/pub/");
  ASSERT_EQ(list->count(), 2);
  list->ITEM(Variant(int32_t{2}))->PATH = "somewhere";
  ASSERT_TRUE(list->SAVE(local("list.dat")));
  auto back = make<cls_InternetFTPFiles>();
  ASSERT_TRUE(back->LOAD(local("list.dat")));
  ASSERT_EQ(back->count(), 2);
  auto f = back->ITEM(Variant(int32_t{2}));
  EXPECT_EQ(f->FILENAME(), "\\pub\\a.txt");
  EXPECT_EQ(f->MODE, 640);
  EXPECT_EQ(f->SIZE, 123);
  EXPECT_EQ(f->USER, "anna");
  EXPECT_EQ(f->PATH, "somewhere");
  EXPECT_EQ(datetime::toParts(f->DATETIME).year, 2020);
  EXPECT_EQ(back->ITEM(Variant(int32_t{1}))->FILENAME(), "\\pub\\docs\\");
  EXPECT_FALSE(back->LOAD(local("missing.dat")));
  EXPECT_EQ(back->count(), 2);

  for (auto [n, grown] : {std::pair{100, 151}, std::pair{1000, 1201}}) {
    ASSERT_TRUE(ftpNamedList(n)->SAVE(local("n.dat")));
    auto loaded = make<cls_InternetFTPFiles>();
    ASSERT_TRUE(loaded->LOAD(local("n.dat")));
    EXPECT_EQ(loaded->capacity(), n);
    loaded->CREATE(Variant("one more"));
    EXPECT_EQ(loaded->capacity(), grown);
  }
}

// A list's package holds the whole entry array (positions 0 to the capacity) and the count, and the
// count decides how many positions are entries.
// A received listing becomes lines in one pass: CR LF, LF and CR all end a line, and every pair of
// CRs (after LF became CR) counts as one line end.
TEST(FtpListingText, LineEndsBecomeSingleCarriageReturns) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\r\nb\r\n", "a\rb\r"}, {"a\nb\n", "a\rb\r"},       {"a\rb", "a\rb"},   {"a\r\n\r\nb", "a\r\rb"},
      {"\r\r\r", "\r\r"},       {"\n\r\n\r", "\r\r"},    {"", ""},           {"no end", "no end"},
  };
  for (const auto& [received, text] : cases) EXPECT_EQ(ftp::listingText(received), text) << received;
}

// A long session's socket log and a received listing of many lines cost time in proportion to
// their lines: 30,000 of each take a few seconds at most here, where copying the whole text for
// every line took over a minute (the benchmark measures 100,000).
TEST(FtpSockets, LogAndListingOfManyLinesStayLinear) {
  constexpr int kLines = 30000;
  const auto started = std::chrono::steady_clock::now();
  auto client = make<cls_InternetFTP>();
  auto socket = client->SOCKETS()->CREATE("log");
  for (int i = 0; i < kLines; ++i) socket->LOGADD("> RETR f" + std::to_string(i), i % 2 == 1);
  const std::string log = socket->logText();
  EXPECT_EQ(log.substr(0, 22), "> RETR f0> RETR f1\r\n> ");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), kLines / 2);

  std::string received;
  for (int i = 0; i < kLines; ++i)
    received += "-rw-r--r--   1 anna     anna          256 Jun 10 09:15 file" + std::to_string(i) + ".txt\r\n";
  const size_t crlfLength = received.size();
  const std::string text = ftp::listingText(std::move(received));
  EXPECT_EQ(text.size(), crlfLength - kLines);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), kLines);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

TEST(FtpFiles, PackageHoldsTheArrayToItsCapacityAndTheCount) {
  auto list = ftpNamedList(1);
  ASSERT_EQ(list->capacity(), 11);
  std::string id;
  Variant array;
  Variant count;
  Variant refs[] = {Variant::ref(id), Variant::ref(array), Variant::ref(count)};
  mdl_package::unpack(list->DATA()->PACKAGE(), refs);
  ASSERT_TRUE(array.isArray());
  EXPECT_EQ(array.array().lbound(), 0);
  EXPECT_EQ(array.array().ubound(), 11);
  EXPECT_EQ(count.toLong(), 1);

  // Packages made by hand: the array, its filled positions and the count (or none, as this
  // library wrote them before it packed the count).
  auto entry = [](const std::string& name) {
    auto e = make<cls_InternetFTPFile>();
    e->letFILENAME(name);
    return Variant(ObjectRef(e));
  };
  struct Case {
    int32_t top;
    std::vector<int32_t> filled;  // positions holding an entry named "e<position>"
    Variant count;
    std::vector<std::string> names;  // the list after unpacking; "" a blank entry
    int32_t capacity;
  };
  const Case cases[] = {
      {11, {1}, Variant(int32_t{1}), {"e1"}, 11},
      {11, {1, 2, 3}, Variant(int32_t{2}), {"e1", "e2"}, 11},
      {5, {2}, Variant(int32_t{3}), {"", "e2", ""}, 5},
      {0, {}, Variant(int32_t{0}), {}, 0},
      {2, {1, 2}, Variant(), {"e1", "e2"}, 2},
  };
  for (const Case& c : cases) {
    Array a(VarType::Object, 0, c.top);
    for (int32_t p : c.filled) a.set(p, entry("e" + std::to_string(p)));
    std::vector<Variant> values{Variant("key"), Variant(std::move(a))};
    if (!c.count.isEmpty()) values.push_back(c.count);
    auto target = ftpNamedList(4);
    std::string package = mdl_package::pack(values);
    target->DATA()->letPACKAGE(package);
    std::vector<std::string> names;
    for (int32_t i = 1; i <= target->count(); ++i) names.push_back(target->ITEM(Variant(i))->FILENAME());
    EXPECT_EQ(names, c.names) << "top " << c.top;
    EXPECT_EQ(target->capacity(), c.capacity) << "top " << c.top;
    EXPECT_EQ(target->DATA()->ID().toString(), "key");
  }

  // A count the array cannot hold is refused and the list stays as it was.
  Array a(VarType::Object, 0, 2);
  a.set(1, entry("e1"));
  const Variant bad[] = {Variant("key"), Variant(std::move(a)), Variant(int32_t{3})};
  auto target = ftpNamedList(4);
  try {
    std::string package = mdl_package::pack(bad);
    target->DATA()->letPACKAGE(package);
    ADD_FAILURE() << "a count beyond the array must be refused";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 9);
  }
  EXPECT_EQ(target->count(), 4);

  // The round trip keeps every entry and the room.
  auto back = make<cls_InternetFTPFiles>();
  auto three = ftpNamedList(3);
  std::string package = three->DATA()->PACKAGE();
  back->DATA()->letPACKAGE(package);
  EXPECT_EQ(back->LIST(), "f1\r\nf2\r\nf3\r\n");
  EXPECT_EQ(back->capacity(), three->capacity());
}

TEST(FtpFiles, PackedEntryAndCursorStart) {
  auto e = make<cls_InternetFTPFile>();
  e->letFILENAME("a.txt");
  e->PATH = "p";
  e->ATTRIBUTES = 2;
  e->SIZE = 9;
  e->USER = "u";
  e->MODE = 644;
  auto copy = make<cls_InternetFTPFile>();
  std::string package = e->DATA()->PACKAGE();
  copy->DATA()->letPACKAGE(package);
  EXPECT_EQ(copy->FILENAME(), "a.txt");
  EXPECT_EQ(copy->MODE, 644);
  EXPECT_EQ(copy->SIZE, 9);
  EXPECT_EQ(copy->USER, "u");

  auto list = ftpNamedList(1000);
  list->EXISTS(Variant("f500"));
  // 500 - 1000/400 - 5 = 492.5, to the even neighbour: the search begins at 492, so a name just
  // before it is found only by the wrap-round and the one at 492 first.
  list->ITEM(Variant(int32_t{492}))->letFILENAME("dup");
  list->ITEM(Variant(int32_t{491}))->letFILENAME("dup");
  EXPECT_TRUE(list->EXISTS(Variant("dup")));
  EXPECT_EQ(list->cursor(), 492);
}

}  // namespace
}  // namespace zrv::stavik
