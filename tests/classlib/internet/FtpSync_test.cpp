// Whole FTP synchronisation runs on temporary trees against pyftpdlib (ftp_server.py: local-time
// listings, names kept as bytes), through the dialog library's progress and confirmation windows,
// steered as the user would. Remote file times are set by touching the served files directly.
#include <gtest/gtest.h>

#include <utime.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "classlib/data/cls_Collection.h"
#include "classlib/internet/cls_InternetFTP.h"
#include "classlib/internet/cls_InternetFTPSyncBase.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/Clock.h"
#include "platform/PathMap.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListView.h"
#include "platform/forms/TestDriver.h"
#include "tests/classlib/internet/FtpPeers.h"
#include "tests/support/DialogUser.h"
#include "tests/support/RecordingConsole.h"
#include "tests/support/SyncWindowWatch.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;
using testing::PyFtpServer;

const std::string kConflict = "Konflikt: Datei auf beiden Seiten verschieden";
const std::string kSkipped = "\xDC" "bersprungen";
const std::string kAlreadyEqual =
    "Der FTP-Server und der lokale Ordner sind bereits synchron. Es sind keine Ma\xDFnahmen notwendig.";

class FtpSyncLive : public ::testing::Test {
 protected:
  void SetUp() override {
    zrv::test::DialogUser::reset();
    watch_ = std::make_unique<zrv::test::SyncWindowWatch>();
    fs::create_directories(served() / "site");
    fs::create_directories(local());
  }
  void TearDown() override {
    if (HasFailure() && console_ && getenv("FTP_TRACE")) fprintf(stderr, "%s\n", console_->text().c_str());
    client_.reset();
    server_.reset();
    watch_.reset();
    zrv::test::DialogUser::reset();
  }
  bool start(const std::string& user = "user", const std::string& password = "secret") {
    server_ = std::make_unique<PyFtpServer>(served().string(), 0, 0, unlistable_, quitCloseDelay_);
    if (!server_->running()) return false;
    client_ = make<cls_InternetFTP>();
    client_->TIMEOUT = 10;
    console_ = make<zrv::test::RecordingConsole>();
    client_->CONTROL()->letCONSOLE(console_);
    return client_->CONNECT("127.0.0.1", user, password, server_->port());
  }

  fs::path served() const { return dir_.path() / "served"; }
  fs::path site() const { return served() / "site"; }
  fs::path local() const { return dir_.path() / "local"; }
  std::string localW() const { return path::folderForm(path::toWindows(local().string())); }

  bool sync(const std::string& remote = "/site/") { return client_->SYNC(localW(), remote, base_, opt_); }

  // A file with its content, last written that many hours ago.
  static void put(const fs::path& file, const std::string& content, double hoursAgo = 0) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    if (hoursAgo != 0) age(file, hoursAgo);
  }
  static void age(const fs::path& file, double hoursAgo) {
    const time_t t = ::time(nullptr) - static_cast<time_t>(hoursAgo * 3600);
    const utimbuf times{t, t};
    ::utime(file.c_str(), &times);
  }
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every relative name below a folder ("a.txt", "sub/", "sub/b.txt").
  static std::set<std::string> tree(const fs::path& root) {
    std::set<std::string> names;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
      const std::string rel = fs::relative(it->path(), root).generic_string();
      names.insert(it->is_directory() ? rel + "/" : rel);
    }
    return names;
  }
  // Both sides' files were last written two days ago and the snapshot dates from one day ago, so a
  // file touched now counts as changed since the last run.
  void settle() {
    for (const fs::path& root : {local(), site()})
      for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) age(e.path(), 48);
    base_->SYNCDATE.serial = clock::now().serial - 1.0;
  }
  static std::set<std::string> names(const Ref<cls_InternetFTPFiles>& list) {
    std::set<std::string> out;
    for (int32_t i = 1; i <= list->count(); ++i) out.insert(list->ITEM(Variant(i), true)->FILENAME());
    return out;
  }
  std::vector<std::string> errorRows() const { return watch_->errorRows(); }
  const zrv::test::SyncWindowWatch::Run& window() const { return watch_->last(); }
  void resetUser() {
    zrv::test::DialogUser::reset();
    watch_->rearm();
  }
  // The user's part in the confirmation window: its rows kept as "<list member>|<entry>", those
  // named unchecked, then OK and Yes to the question; or the window closed without deciding.
  void confirmWith(bool pOk, std::set<std::string> pUnchecked = {}) {
    zrv::test::DialogUser::answer([](forms::Form&, cls_Connect&) {});  // the progress window
    zrv::test::DialogUser::answer([this, pOk, pUnchecked](forms::Form& f, cls_Connect&) {
      ++confirmShown_;
      confirmRows_.clear();
      const std::map<std::string, std::string> members = {
          {"DL", "vLocalDelete"}, {"DR", "vRemoteDelete"}, {"DTL", "vLocalDeltree"}, {"DTR", "vRemoteDeltree"},
          {"MKL", "vLocalMake"},  {"MMR", "vRemoteMake"},  {"UP", "vUploads"},       {"DOWN", "vDownloads"}};
      const auto items = f.control<forms::ListView>("lst_Actions").ListItemsObject();
      for (int32_t i = 1; i <= items->Count(); ++i) {
        const auto item = items->Item(Variant(i));
        const std::string row = members.at(item->Tag().toString()) + "|" + item->SubItems(1);
        confirmRows_.push_back(row);
        if (pUnchecked.count(row)) item->setChecked(false);
      }
      if (!pOk) return forms::TestDriver::close(f.Name());
      f.SetFocus();
      forms::TestDriver::keys("%o");
    });
    if (pOk) zrv::test::DialogUser::choose(6);
  }
  // The dialog front's boxes: kind (ERRMSG or DONE, in order), title and text; then the long
  // texts (TEXT).
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& form : zrv::test::DialogUser::shown()) {
      if (form.name != "frm_DialogMessage") continue;
      const auto& block = form.block;
      const std::string kind = block->DIALOG()->PARAMETER.find("Critical") != std::string::npos ? "ERRMSG" : "DONE";
      out.push_back(kind + " " + block->DIALOG()->TITLE + ": " + block->TEXT()->TEXT);
    }
    for (const auto& form : zrv::test::DialogUser::shown()) {
      if (form.name == "frm_DialogText")
        out.push_back("TEXT " + form.block->DIALOG()->TITLE + ": " + form.block->TEXT()->TEXT);
    }
    return out;
  }
  std::string lastMessage() const {
    const auto all = messages();
    return all.empty() ? std::string() : all.back();
  }

  test::TempFolder dir_;
  std::string unlistable_;  // a server folder whose listing the server refuses
  double quitCloseDelay_ = 0;  // seconds the server waits after its answer to QUIT before it closes
  std::unique_ptr<PyFtpServer> server_;
  Ref<cls_InternetFTP> client_;
  Ref<zrv::test::RecordingConsole> console_;
  std::unique_ptr<zrv::test::SyncWindowWatch> watch_;
  std::vector<std::string> confirmRows_;
  int confirmShown_ = 0;
  Ref<cls_InternetFTPSyncBase> base_ = make<cls_InternetFTPSyncBase>();
  Ref<cls_InternetFTPSyncOpt> opt_ = make<cls_InternetFTPSyncOpt>();
};

#define FTP_SYNC_START(...)                                                \
  if (!start(__VA_ARGS__)) GTEST_SKIP() << "pyftpdlib not available";      \
  static_cast<void>(0)

TEST_F(FtpSyncLive, FirstRunCopiesBothWaysAndLaterDeletionsFollowTheSnapshot) {
  put(local() / "a.txt", "alpha");
  put(local() / "docs/readme.txt", "read me");
  fs::create_directories(local() / "empty");
  put(site() / "r.txt", "remote");
  put(site() / "rdir/x.txt", "x");
  FTP_SYNC_START();

  ASSERT_TRUE(sync());
  EXPECT_EQ(tree(site()), (std::set<std::string>{"a.txt", "docs/", "docs/readme.txt", "empty/", "r.txt", "rdir/",
                                                 "rdir/x.txt"}));
  EXPECT_EQ(tree(local()), tree(site()));
  EXPECT_EQ(read(local() / "rdir/x.txt"), "x");
  EXPECT_EQ(read(site() / "docs/readme.txt"), "read me");
  EXPECT_EQ(names(base_->FILES()),
            (std::set<std::string>{"\\a.txt", "\\docs\\readme.txt", "\\r.txt", "\\rdir\\x.txt"}));
  EXPECT_EQ(names(base_->FOLDERS()), (std::set<std::string>{"\\docs\\", "\\empty\\", "\\rdir\\"}));
  EXPECT_GT(base_->SYNCDATE.serial, clock::now().serial - 0.01);
  // The window protocol: the opening call returns the window's own result and clears its state.
  ASSERT_EQ(watch_->runs().size(), 1u);
  EXPECT_EQ(window().name, "frm_InternetFTPSync");
  EXPECT_TRUE(window().closed);
  EXPECT_TRUE(window().animated);
  EXPECT_EQ(window().tasks, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(window().remotePath, "\\site\\");
  EXPECT_FALSE(client_->vSyncWindow);
  EXPECT_FALSE(client_->vSyncWindowOpen);
  EXPECT_FALSE(client_->GLOBALABORT);
  EXPECT_EQ(lastMessage(), "DONE Done: Synchronisation fehlerfrei abgeschlossen");
  EXPECT_NE(console_->text().find("0 jobs left..."), std::string::npos);

  // A deletion on either side is carried to the other.
  fs::remove(local() / "a.txt");
  fs::remove_all(site() / "rdir");
  ASSERT_TRUE(sync());
  EXPECT_EQ(tree(site()), (std::set<std::string>{"docs/", "docs/readme.txt", "empty/", "r.txt"}));
  EXPECT_EQ(tree(local()), tree(site()));
  EXPECT_TRUE(errorRows().empty());

  // Nothing left to do: the run says so and ends after task 4.
  const double before = base_->SYNCDATE.serial;
  ASSERT_TRUE(sync());
  EXPECT_EQ(lastMessage(), "DONE Fertig: " + kAlreadyEqual);
  EXPECT_EQ(window().tasks, (std::vector<int32_t>{1, 2, 3, 4, 6}));
  EXPECT_EQ(base_->SYNCDATE.serial, before);
}

// Names without a dot are listed on both sides alike: the first run copies them, the next ones
// keep them (they are neither new on one side nor deleted on the other).
TEST_F(FtpSyncLive, NamesWithoutADotAreKeptOnBothSides) {
  put(local() / "README", "read me");
  put(local() / "docs/Makefile", "all:");
  put(site() / "LICENSE", "free");
  FTP_SYNC_START();
  const std::set<std::string> all{"LICENSE", "README", "docs/", "docs/Makefile"};
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_TRUE(sync());
    EXPECT_EQ(tree(local()), all);
    EXPECT_EQ(tree(site()), all);
    EXPECT_TRUE(errorRows().empty());
  }
  EXPECT_EQ(names(base_->FILES()), (std::set<std::string>{"\\LICENSE", "\\README", "\\docs\\Makefile"}));
}

// Each run closes the control connection after its listing and logs in again before its changes,
// also on a client that ran before, whenever the server gets round to closing its side (this one
// answers QUIT at once and closes a second and a half later, ignoring commands meanwhile).
TEST_F(FtpSyncLive, EachRunLogsInAgainBeforeItsChanges) {
  quitCloseDelay_ = 1.5;
  put(local() / "a.txt", "alpha");
  put(local() / "b.txt", "beta");
  FTP_SYNC_START();
  ASSERT_TRUE(sync());
  for (int run = 2; run <= 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::string added = "new" + std::to_string(run) + ".txt";
    put(local() / added, "new");
    fs::remove(local() / (run == 2 ? "a.txt" : "b.txt"));
    ASSERT_TRUE(sync());
    EXPECT_TRUE(errorRows().empty());
    EXPECT_TRUE(fs::exists(site() / added));
    EXPECT_EQ(tree(site()), tree(local()));
  }
  EXPECT_EQ(tree(site()), (std::set<std::string>{"new2.txt", "new3.txt"}));
}

TEST_F(FtpSyncLive, AFileChangedOnBothSidesIsLeftAloneWithOneRowInModeSkip) {
  put(local() / "c.txt", "same");
  put(local() / "d.txt", "d");
  FTP_SYNC_START();
  ASSERT_TRUE(sync());
  settle();
  put(local() / "c.txt", "changed here, longer", 1);
  put(site() / "c.txt", "there", 1);
  const double snapshotDate = base_->SYNCDATE.serial;


  resetUser();
  ASSERT_TRUE(sync());
  EXPECT_EQ(read(local() / "c.txt"), "changed here, longer");
  EXPECT_EQ(read(site() / "c.txt"), "there");
  const std::string row = path::toWindows((local() / "c.txt").string()) + " | " + kConflict + " | " + kSkipped;
  EXPECT_EQ(errorRows(), std::vector<std::string>{row});
  // Nothing else to do: not "already synchronous", but task 6's error box and text window.
  const auto shown = messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "ERRMSG Error!: Synchronisation teilweise abgeschlossen. Insgesamt sind 1 Fehler aufgetreten!");
  EXPECT_EQ(shown[1], "TEXT Fehlerliste:: Die folgenden Fehler sind aufgetreten:\r\n\r\n" +
                          path::toWindows((local() / "c.txt").string()) + " " + kConflict + " " + kSkipped + "\r\n");
  EXPECT_EQ(base_->SYNCDATE.serial, snapshotDate);

  // Another change renews the snapshot; the pair is still left alone, in that run and the next.
  put(local() / "d.txt", "d, changed", 1);
  ASSERT_TRUE(sync());
  EXPECT_EQ(read(site() / "d.txt"), "d, changed");
  EXPECT_EQ(errorRows(), std::vector<std::string>{row});
  EXPECT_GT(base_->SYNCDATE.serial, snapshotDate);
  ASSERT_TRUE(sync());
  EXPECT_EQ(read(local() / "c.txt"), "changed here, longer");
  EXPECT_EQ(read(site() / "c.txt"), "there");
  EXPECT_EQ(errorRows(), std::vector<std::string>{row});
  EXPECT_EQ(window().tasks, (std::vector<int32_t>{1, 2, 3, 4, 6}));
}

TEST_F(FtpSyncLive, ExcludedPathsFilesPatternsAndExtensionsTakeNoPart) {
  for (const char* name : {"docs/a.txt", "docsold/b.txt", "keep.txt", "x.bak", "y.TMP", "z.log", "ok.txt"})
    put(local() / name, name);
  put(site() / "docs/r.txt", "remote, excluded");
  opt_->EXCLUDEPATHES()->add("docs");
  opt_->EXCLUDEFILES()->add("\\keep.txt");
  opt_->EXCLUDEPATTERN()->add("*.bak");
  opt_->EXCLUDEPOSTFIX()->add("tmp");
  opt_->EXCLUDEPOSTFIX()->add(".log");  // with its dot it names no extension
  FTP_SYNC_START();
  ASSERT_TRUE(sync());
  EXPECT_EQ(tree(site()), (std::set<std::string>{"docs/", "docs/r.txt", "docsold/", "docsold/b.txt", "ok.txt",
                                                 "z.log"}));
  EXPECT_FALSE(fs::exists(local() / "docs/r.txt"));
  EXPECT_EQ(opt_->EXCLUDEPATHES()->items(), std::vector<std::string>{"DOCS"});
  EXPECT_EQ(opt_->EXCLUDEPOSTFIX()->items(), (std::vector<std::string>{"TMP", ".LOG"}));
  // The remote listing left the excluded folder out while it walked the server, and the lists it
  // used are empty again.
  EXPECT_EQ(client_->vExcludePathes()->count(), 0);
  EXPECT_EQ(client_->vExcludeFiles()->count(), 0);
  EXPECT_TRUE(client_->vSyncRoot.empty());
}

TEST_F(FtpSyncLive, EveryModeDecidesNewDeletedAndChangedFiles) {
  struct Case {
    int32_t mode;
    bool localNewOnServer;    // m.txt, new locally
    bool remoteNewLocally;    // n.txt, new on the server
    const char* changedPair;  // p.txt, changed on the server: the content both sides end with
  };
  const Case cases[] = {
      {ID_InternetFTPSync_Skip, true, true, "pp-remote"},        {ID_InternetFTPSync_Ask, true, true, "pp-remote"},
      {ID_InternetFTPSync_PreferLocal, true, true, "pp-remote"}, {ID_InternetFTPSync_PreferRemote, true, true, "pp-remote"},
      {ID_InternetFTPSync_ForceLocal, true, false, "p"},         {ID_InternetFTPSync_ForceRemote, false, true, "pp-remote"},
  };
  FTP_SYNC_START();
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    fs::remove_all(local());
    fs::remove_all(site());
    fs::create_directories(site());
    put(local() / "s.txt", "s");
    put(local() / "p.txt", "p");
    base_ = make<cls_InternetFTPSyncBase>();
    opt_ = make<cls_InternetFTPSyncOpt>();
    ASSERT_TRUE(client_->RECONNECT());
    ASSERT_TRUE(sync());
    settle();
    put(local() / "m.txt", "m", 1);
    put(site() / "n.txt", "n", 1);
    put(site() / "p.txt", "pp-remote", 1);
    opt_->SYNCMODE = c.mode;
    ASSERT_TRUE(client_->RECONNECT());
    ASSERT_TRUE(sync());
    EXPECT_EQ(fs::exists(site() / "m.txt"), c.localNewOnServer);
    EXPECT_EQ(fs::exists(local() / "m.txt"), c.localNewOnServer);
    EXPECT_EQ(fs::exists(local() / "n.txt"), c.remoteNewLocally);
    EXPECT_EQ(fs::exists(site() / "n.txt"), c.remoteNewLocally);
    EXPECT_EQ(read(local() / "p.txt"), c.changedPair);
    EXPECT_EQ(read(site() / "p.txt"), c.changedPair);
    EXPECT_TRUE(errorRows().empty());
  }
}

TEST_F(FtpSyncLive, DeselectedUploadsStayUndoneAndOutOfTheSnapshotAndARefusalChangesNothing) {
  put(local() / "m1.txt", "1");
  put(local() / "m2.txt", "2");
  opt_->SHOWCHANGES = true;
  confirmWith(true, {"vUploads|m2.txt"});
  FTP_SYNC_START();
  ASSERT_TRUE(sync());
  EXPECT_EQ(confirmRows_, (std::vector<std::string>{"vUploads|m1.txt", "vUploads|m2.txt"}));
  EXPECT_TRUE(fs::exists(site() / "m1.txt"));
  EXPECT_FALSE(fs::exists(site() / "m2.txt"));
  EXPECT_EQ(names(base_->FILES()), std::set<std::string>{"\\m1.txt"});

  // The next run offers the upload again rather than a deletion.
  confirmWith(false);
  put(local() / "m3.txt", "3");
  EXPECT_FALSE(sync());
  EXPECT_EQ(confirmRows_, (std::vector<std::string>{"vUploads|m2.txt", "vUploads|m3.txt"}));
  EXPECT_EQ(tree(site()), std::set<std::string>{"m1.txt"});
  EXPECT_EQ(confirmShown_, 2);
}

TEST_F(FtpSyncLive, AnAbortAtAnyTaskEndsTheRunWithFalse) {
  FTP_SYNC_START();
  for (int32_t task = 1; task <= 6; ++task) {
    SCOPED_TRACE("task " + std::to_string(task));
    fs::remove_all(site());
    fs::create_directories(site());
    put(local() / "a.txt", "a");
    base_ = make<cls_InternetFTPSyncBase>();
    // The user presses abort as the task shows; the question closes on its first button, Yes.
    watch_->abortAtTask(task);
    ASSERT_TRUE(client_->RECONNECT());
    EXPECT_FALSE(sync());
    EXPECT_FALSE(client_->GLOBALABORT);
    EXPECT_EQ(window().tasks.back(), task);
    // Up to task 5 nothing has changed; an abort in task 6 leaves the snapshot as it was.
    EXPECT_EQ(fs::exists(site() / "a.txt"), task == 6);
    EXPECT_EQ(base_->FILES()->count(), 0);
  }
}

TEST_F(FtpSyncLive, AFailedUploadIsAnErrorRowAndStaysOutOfTheSnapshot) {
  put(local() / "a.txt", "a");
  put(local() / "b.txt", "b");
  put(site() / "b.txt", "b");
  FTP_SYNC_START("reader", "read");  // may list and read, not store
  ASSERT_TRUE(sync());
  EXPECT_FALSE(fs::exists(site() / "a.txt"));
  const std::string row = path::toWindows((local() / "a.txt").string()) +
                          " | Datei konnte nicht hochgeladen werden | " + kSkipped;
  EXPECT_EQ(errorRows(), std::vector<std::string>{row});
  EXPECT_EQ(messages().front(), "ERRMSG Error!: Synchronisation teilweise abgeschlossen. Insgesamt sind 1 Fehler aufgetreten!");
  EXPECT_EQ(names(base_->FILES()), std::set<std::string>{"\\b.txt"});
  // The next run tries the upload again; the local file is never taken for deleted on the server.
  ASSERT_TRUE(sync());
  EXPECT_TRUE(fs::exists(local() / "a.txt"));
  EXPECT_EQ(errorRows(), std::vector<std::string>{row});
}

TEST_F(FtpSyncLive, TheServerRootAndNamesOutsideAsciiSettleAfterOneRun) {
  // "ä" locally (UTF-8 on disk), "ö" on the server in UTF-8 bytes: each is one name on both sides.
  put(local() / "\xC3\xA4.txt", "local");
  put(served() / "\xC3\xB6.txt", "remote");
  fs::remove_all(site());
  FTP_SYNC_START();
  ASSERT_TRUE(sync("/"));
  EXPECT_EQ(tree(served()).size(), 2u);
  EXPECT_EQ(tree(local()).size(), 2u);
  EXPECT_TRUE(errorRows().empty());
  ASSERT_TRUE(sync("/"));
  EXPECT_EQ(lastMessage(), "DONE Fertig: " + kAlreadyEqual);
  EXPECT_EQ(tree(served()).size(), 2u);
  EXPECT_EQ(tree(local()).size(), 2u);
}

TEST_F(FtpSyncLive, ARemoteNameThatWouldLeaveTheLocalRootIsAnErrorRow) {
  // Unix names may hold backslashes: this one reads as two steps up once it is a relative path,
  // and a link is listed as "name -> ../target".
  put(site() / "..\\..\\evil.txt", "evil");
  put(served() / "other.txt", "beside the synchronised folder");
  fs::create_symlink("../other.txt", site() / "link");
  put(site() / "plain.txt", "plain");
  FTP_SYNC_START();
  ASSERT_TRUE(sync());
  EXPECT_EQ(tree(local()), std::set<std::string>{"plain.txt"});
  EXPECT_FALSE(fs::exists(dir_.path().parent_path() / "evil.txt"));
  const std::string wanted = "..\\..\\evil.txt | Name auf dem Server nicht verwendbar | " + kSkipped;
  const auto rows = errorRows();
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.ends_with(wanted); }));
  EXPECT_EQ(names(base_->FILES()), std::set<std::string>{"\\plain.txt"});
}

TEST_F(FtpSyncLive, AFolderTheServerWillNotListEndsTheRunBeforeAnyChange) {
  // A folder that could not be listed is not a folder deleted on the server: taking it for one
  // would delete its files here, as the snapshot holds them.
  struct Case {
    const char* unlistable;
    const char* failedFolder;
  };
  const Case cases[] = {{"/site/docs", "\\site\\docs\\"}, {"/site", "\\site\\"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unlistable);
    fs::remove_all(local());
    fs::remove_all(site());
    put(local() / "a.txt", "a");
    put(local() / "docs/b.txt", "b");
    base_ = make<cls_InternetFTPSyncBase>();
    opt_ = make<cls_InternetFTPSyncOpt>();
    unlistable_.clear();
    FTP_SYNC_START();
    ASSERT_TRUE(sync());
    const std::set<std::string> both{"a.txt", "docs/", "docs/b.txt"};
    ASSERT_EQ(tree(site()), both);
    const std::set<std::string> snapFiles = names(base_->FILES()), snapFolders = names(base_->FOLDERS());
    const double snapDate = base_->SYNCDATE.serial;

    // The same server, now refusing the listing; a new local file would otherwise be uploaded.
    unlistable_ = c.unlistable;
    FTP_SYNC_START();
    put(local() / "new.txt", "n");
    opt_->SHOWERRORS = true;
    resetUser();
    EXPECT_FALSE(sync());
    EXPECT_EQ(tree(local()), (std::set<std::string>{"a.txt", "docs/", "docs/b.txt", "new.txt"}));
    EXPECT_EQ(tree(site()), both);
    EXPECT_EQ(names(base_->FILES()), snapFiles);
    EXPECT_EQ(names(base_->FOLDERS()), snapFolders);
    EXPECT_EQ(base_->SYNCDATE.serial, snapDate);
    EXPECT_EQ(window().tasks, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(errorRows(), std::vector<std::string>{std::string(c.failedFolder) +
                                                    " | Ordner auf dem Server konnte nicht aufgelistet werden | " +
                                                    kSkipped});
    EXPECT_EQ(messages(), std::vector<std::string>{"ERRMSG Error!: Der Inhalt des FTP Servers konnte nicht abgerufen "
                                                   "werden! Syncornisation kann nicht fortgesetzt werden!"});
  }
}

TEST_F(FtpSyncLive, AMissingRemoteRootEndsTheRunQuietlyUnlessErrorsAreShown) {
  FTP_SYNC_START("reader", "read");  // cannot create the folder
  EXPECT_FALSE(sync("/nowhere/"));
  EXPECT_TRUE(messages().empty());
  opt_->SHOWERRORS = true;
  EXPECT_FALSE(sync("/nowhere/"));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("('\\nowhere\\')"), std::string::npos);
}

}  // namespace
}  // namespace zrv::stavik
