/*
 * Exercises an update run from the server's listing to the installed files, using a local web
 * server, real signatures and temporary folders. The first two tests call single decisions: what
 * follows an error, and which RunOnce commands count as the updater's own. The RunServer fixture
 * then publishes packed and signed files, writes the listing and lets UpdateRun::check drive an
 * UpdateEngine in modes 0, 1 and 2, while Recorder stands in for the dialogs. The last test goes
 * round UpdateRun: install stages a file that is in use, and applyPending finishes the job once it
 * is free.
 */
#include "update/UpdateRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/SzddPack.h"
#include "platform/AppInfo.h"
#include "platform/Error.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "tests/support/HeldComponent.h"
#include "tests/support/Helpers.h"
#include "tests/support/Minisign.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"
#include "tests/update/Nginx.h"
#include "tests/update/TestFiles.h"

namespace zrv::pellor {
namespace {

namespace fs = std::filesystem;
using test_files::kMachine;
using test_files::put;
using test_files::slurp;

// A native library without registration entry: the registration tool answers 4 for it.
std::string plainLibrary() { return slurp(app::hostFolder() + "/libZRV_TestPlain.so"); }

// Records what a run shows; questions answer from a queue (Yes when it is empty).
struct Recorder {
  // In order of appearance; the first character tells the kind: "?" question, "!" error, "." done,
  // "i" message. Questions are stored without their title.
  std::vector<std::string> shown;
  std::vector<bool> answers;
  // Stays -1 as long as the run does not ask to end the program, so tests can tell "not ended"
  // from any exit code they expect.
  int ended = -1;
  // The callbacks hold a pointer to this Recorder, so it must outlive the run that uses them and
  // must not be moved meanwhile.
  RunDialogs dialogs() {
    RunDialogs d;
    d.confirm = [this](const std::string& q, const std::string&) {
      shown.push_back("? " + q);
      if (answers.empty()) return true;
      const bool a = answers.front();
      answers.erase(answers.begin());
      return a;
    };
    d.error = [this](const std::string& m, const std::string& t) { shown.push_back("! " + t + ": " + m); };
    d.done = [this](const std::string& m, const std::string& t) { shown.push_back(". " + t + ": " + m); };
    d.end = [this](int32_t code) { ended = code; };
    d.message = [this](const std::string& m, const std::string& t) { shown.push_back("i " + t + ": " + m); };
    return d;
  }
};

// The first four context flags read, in order: manual, service, desktop, silent. Only a manual run
// or an attended service shows dialogs; a service retries unless an attended user says no, and
// other runs end with code 1.
TEST(UpdateRun, ErrorPolicy) {
  struct Case {
    RunContext context;
    std::vector<bool> answers;
    ErrorOutcome outcome;
    int ended;
    size_t dialogs;
  } cases[] = {
      {{true, false, false, false, false}, {}, ErrorOutcome::Ended, 1, 2},       // manual: error, "abgebrochen"
      {{false, true, true, false, false}, {true}, ErrorOutcome::Retry, -1, 3},   // attended service, later: yes
      {{false, true, true, false, false}, {false}, ErrorOutcome::Ended, 1, 3},   // attended service, no
      {{false, true, true, true, false}, {}, ErrorOutcome::Retry, -1, 0},        // silent service
      {{false, true, false, false, false}, {}, ErrorOutcome::Retry, -1, 0},      // service without desktop
      {{false, false, false, false, false}, {}, ErrorOutcome::Ended, 1, 0},      // script run
  };
  for (const Case& c : cases) {
    Recorder r;
    r.answers = c.answers;
    EXPECT_EQ(errorPolicy("kaputt", c.context, r.dialogs()), c.outcome);
    EXPECT_EQ(r.ended, c.ended);
    ASSERT_EQ(r.shown.size(), c.dialogs);
    // The error itself comes first; the question or the closing message follows it.
    if (c.dialogs > 0) EXPECT_EQ(r.shown[0], "! Fehler beim Update: kaputt");
  }
}

// A command counts as own only in the exact form: quoted tool, /s, one quoted file lying directly
// in one of the folders. A subfolder, a ".." step, a second argument, another switch or a folder
// without a file name each disqualify it.
TEST(UpdateRun, OwnRunOnceCommandsOnly) {
  const std::vector<std::string> folders{"/opt/zrv/core/", "/opt/zrv/system/"};
  const std::string tool = "/opt/zrv/regsvr32";
  struct Case {
    std::string command;
    bool own;
  } cases[] = {
      {"\"/opt/zrv/regsvr32\" /s \"/opt/zrv/core/a.so\"", true},
      {"\"/opt/zrv/regsvr32\" /s \"/opt/zrv/system/b.dll\"", true},
      {"\"/opt/zrv/regsvr32\" /s \"/opt/zrv/core/sub/a.so\"", false},
      {"\"/opt/zrv/regsvr32\" /s \"/opt/zrv/core/../x\"", false},
      {"\"/opt/zrv/regsvr32\" /s \"/tmp/a.so\"", false},
      {"\"/opt/zrv/regsvr32\" /s \"/opt/zrv/core/a.so\" \"/tmp/b\"", false},
      {"\"/usr/bin/evil\" /s \"/opt/zrv/core/a.so\"", false},
      {"\"/opt/zrv/regsvr32\" /u \"/opt/zrv/core/a.so\"", false},
      {"\"/opt/zrv/regsvr32\" /s \"/opt/zrv/core/\"", false},
      {"", false},
  };
  // The command is streamed into the failure message because the loop gives no other hint which
  // case failed.
  for (const Case& c : cases) EXPECT_EQ(isOwnRunOnceCommand(c.command, tool, folders), c.own) << c.command;
  EXPECT_FALSE(isOwnRunOnceCommand("\"\" /s \"/opt/zrv/core/a.so\"", "", folders));
}

// Sets up a signing key, a web server on www_, the target folders below root_ and an engine that
// installs into them. Members are destroyed in reverse order, so the server and the key go before
// the folders they work on.
class RunServer : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = std::make_unique<test::MinisignKey>(keys_.path().string(), "maker");
    ASSERT_TRUE(key_->ok());
    // The engine has to find this public key as the trusted one; files signed by publish() pass
    // the check because key_ is its other half.
    make<stavik::cls_RegistryStore>()->STRINGVAL(kMachine, "Software\\Talvor\\Core\\Signature\\TrustedPublicKey",
                                                  key_->publicKeyLine());
    server_ = std::make_unique<test::Nginx>(www_.path().string());
    ASSERT_TRUE(server_->running());
    for (const char* f : {"system", "core", "resource", "publish", "share"}) fs::create_directories(root_.path() / f);
    engine_ = std::make_unique<UpdateEngine>(
        EngineFolders{root_.file("system/"), root_.file("core/"), root_.file("resource/")});
    // The engine's progress lines are kept so that a test can look for a registration that leaves
    // no other trace in the folders.
    engine_->trace = [this](const std::string& line) { trace_.push_back(line); };
  }
  // Publishes name packed and signed, and returns its listing line.
  std::string publish(const std::string& name, const std::string& data) {
    // The server holds its files under lower-case names while the listing keeps the original
    // spelling, so a run must convert the name before it downloads. The cast to unsigned char is
    // needed because tolower is undefined for negative values.
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    put(www_.file("corert/" + packedName(lower)), stavik::szdd::pack(data, 'x'));
    // The signature is made over the unpacked data, so it can be checked only after unpacking. The
    // same holds for SIZE and CRC in the listing line.
    put(sign_.file(name), data);
    EXPECT_TRUE(key_->sign(sign_.file(name)));
    fs::copy_file(sign_.file(name) + ".minisig", www_.file("corert/" + lower + ".minisig"),
                  fs::copy_options::overwrite_existing);
    return "<FILE SRC=\"" + name + "\" PRODUCTVERSION=\"1.0.0\" DATE=\"2026-01-01\" SIZE=\"" +
           std::to_string(data.size()) + "\" CRC=\"" + std::to_string(crc(data)) + "\"/>";
  }
  // Adds two entries that a run has to pass over: a path that climbs out of the folder, and an
  // element in lower case. Neither file is put on the server, so a successful run also shows that
  // they were not required.
  void listing(const std::string& files) {
    put(www_.file("corert/corert.xml"), "<?xml version=\"1.0\"?>\n<CORERT>" + files +
                                            "<FILE SRC=\"..\\evil.dll\"/><file SRC=\"lower.dll\"/></CORERT>");
  }
  RunOptions options(int mode) {
    return RunOptions{mode, server_->base(), root_.file("share/"), root_.file("publish/")};
  }

  test::ScratchRegistry registry_;
  test::TempFolder keys_, www_, sign_, root_;
  std::unique_ptr<test::MinisignKey> key_;
  std::unique_ptr<test::Nginx> server_;
  std::unique_ptr<UpdateEngine> engine_;
  std::vector<std::string> trace_;
};

// Covers the sorting into folders as well: the .dll goes to system, the .exe to core and the
// .zrv-arc to resource.
TEST_F(RunServer, ModeZeroInstallsWhatIsNewerThenFindsItCurrent) {
  const std::string library = plainLibrary();
  ASSERT_FALSE(library.empty());
  listing(publish("ZRV_Stavik.dll", library) + publish("ZRV_Tool.exe", "tool") +
          publish("icons.zrv-arc", "icons"));
  Recorder r;
  UpdateRun run(*engine_, RunContext{true}, r.dialogs());
  bool sawDownloadStep = false;
  // The middle step exists only while check() is running, so it is caught from inside the pump:
  // first row done, second current, third waiting, and no fourth row in this mode.
  run.window.pump = [&] {
    const auto& rows = run.window.rows();
    if (rows[0].done && rows[1].arrow && rows[2].marker && !rows[3].label) sawDownloadStep = true;
  };
  EXPECT_EQ(run.check(options(0)), RunResult::Updated);
  EXPECT_TRUE(sawDownloadStep);
  EXPECT_FALSE(run.window.visible());
  EXPECT_EQ(slurp(root_.file("system/ZRV_Stavik.dll")), library);
  EXPECT_NE(std::find(trace_.begin(), trace_.end(), "Registriere ZRV_Stavik.dll..."), trace_.end());
  EXPECT_EQ(slurp(root_.file("core/ZRV_Tool.exe")), "tool");
  EXPECT_EQ(slurp(root_.file("resource/icons.zrv-arc")), "icons");
  // From system/ or core/, "..\evil.dll" would land directly in root_.
  EXPECT_FALSE(fs::exists(root_.file("evil.dll")));
  ASSERT_EQ(r.shown.size(), 3u);
  // rfind with position 0 is a "starts with" test; the rest of the question is left open.
  EXPECT_EQ(r.shown[0].rfind("? Es wurde ein Update der Talvor Rivi Dadudavado gefunden.", 0), 0u);
  EXPECT_EQ(r.shown[2], ". Aktuell: Rivi Dadudavado wurden aktualisiert");
  // The listing's date lies far back and the sizes agree: nothing is newer now.
  Recorder again;
  UpdateRun second(*engine_, RunContext{true}, again.dialogs());
  EXPECT_EQ(second.check(options(0)), RunResult::Current);
  EXPECT_EQ(second.downloadTotal(), 0);
  ASSERT_EQ(again.shown.size(), 1u);
  EXPECT_EQ(again.shown[0], ". Aktuell: Rivi Dadudavado sind aktuell");
}

// Walks through the ways mode 0 can stop short, with the same two files: declined by the user,
// then a bad download in a manual, an attended service and a silent service run.
TEST_F(RunServer, ModeZeroDeclinedOrFailedInstallsNothing) {
  listing(publish("a.txt", "aaa") + publish("b.txt", "bbb"));
  Recorder no;
  no.answers = {false};
  EXPECT_EQ(UpdateRun(*engine_, RunContext{true}, no.dialogs()).check(options(0)), RunResult::Declined);
  EXPECT_FALSE(fs::exists(root_.file("core/a.txt")));
  // A tampered second file ends the run before anything is installed; a manual run ends the program.
  put(www_.file("corert/b.tx_"), stavik::szdd::pack("BBB", 'x'));
  Recorder r;
  EXPECT_EQ(UpdateRun(*engine_, RunContext{true}, r.dialogs()).check(options(0)), RunResult::Failed);
  EXPECT_FALSE(fs::exists(root_.file("core/a.txt")));
  EXPECT_EQ(r.ended, 1);
  // An attended service run that retries later shows what arrived.
  Recorder service;
  // With no queued answers Recorder says yes, which is the "retry later" choice; that is why ended
  // stays -1 below.
  EXPECT_EQ(UpdateRun(*engine_, RunContext{false, true, true, false}, service.dialogs()).check(options(0)),
            RunResult::Failed);
  ASSERT_FALSE(service.shown.empty());
  const std::string& details = service.shown.back();
  // The literal is split before the "e" because a hex escape takes in every following hex digit,
  // and "\xDFe" would be read as one character. The bytes are the single-byte forms of the two
  // German letters.
  EXPECT_EQ(details.rfind("i Info: Heruntergeladen:\r\nGr\xF6\xDF" "e: ", 0), 0u) << details;
  // The CRC reported is that of the data received, "BBB", not the one in the listing.
  EXPECT_NE(details.find("\r\nCRC: " + std::to_string(crc("BBB")) + "\r\n"), std::string::npos) << details;
  EXPECT_NE(details.find("\r\n\r\nRemote: \r\n"), std::string::npos);
  // The listing's DATE "2026-01-01" has no time and is shown as midnight.
  EXPECT_NE(details.find("Datum/Zeit: 01.01.2026 - 00:00:00"), std::string::npos) << details;
  EXPECT_EQ(service.ended, -1);
  // A silent service run shows nothing and retries later.
  Recorder quiet;
  EXPECT_EQ(UpdateRun(*engine_, RunContext{false, true, true, true}, quiet.dialogs()).check(options(0)),
            RunResult::Failed);
  EXPECT_TRUE(quiet.shown.empty());
  EXPECT_EQ(quiet.ended, -1);
}

// A malformed listing is not turned into RunResult::Failed: the conversion error 13 leaves check()
// as an exception. Even so the window must be hidden on the way out, and no dialog appears.
TEST_F(RunServer, AListingValueThatIsNoNumberPassesItsErrorOn) {
  put(www_.file("corert/corert.xml"), "<CORERT><FILE SRC=\"a.txt\" SIZE=\"12x\"/></CORERT>");
  Recorder r;
  UpdateRun run(*engine_, RunContext{true}, r.dialogs());
  try {
    run.check(options(0));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 13);
  }
  EXPECT_FALSE(run.window.visible());
  EXPECT_TRUE(r.shown.empty());
  EXPECT_FALSE(fs::exists(root_.file("core/a.txt")));
}

// Follows the files along the whole chain: mode 2 downloads, publishes and installs; mode 1 then
// installs from the published folder with a second engine. Each later step depends on the folder
// left by the one before.
TEST_F(RunServer, ModeTwoPublishesSignedFilesAndInstallsThem) {
  const std::string library = plainLibrary();
  listing(publish("ZRV_Stavik.dll", library) + publish("notes.txt", "notes"));
  Recorder r;
  EXPECT_EQ(UpdateRun(*engine_, RunContext{true}, r.dialogs()).check(options(2)), RunResult::Updated);
  EXPECT_EQ(slurp(root_.file("publish/ZRV_Stavik.dll")), library);
  EXPECT_TRUE(fs::exists(root_.file("publish/ZRV_Stavik.dll.minisig")));
  EXPECT_EQ(slurp(root_.file("system/ZRV_Stavik.dll")), library);
  EXPECT_EQ(slurp(root_.file("core/notes.txt")), "notes");
  // Mode 1 on another computer reads the published folder, subfolders installed flat.
  test::TempFolder other;
  for (const char* f : {"system", "core", "resource"}) fs::create_directories(other.path() / f);
  fs::create_directories(root_.path() / "publish/sub");
  fs::rename(root_.file("publish/notes.txt"), root_.file("publish/sub/notes.txt"));
  // The signature is looked for beside its file, so both have to move together.
  fs::rename(root_.file("publish/notes.txt.minisig"), root_.file("publish/sub/notes.txt.minisig"));
  UpdateEngine second(EngineFolders{other.file("system/"), other.file("core/"), other.file("resource/")});
  // An empty trace is allowed; the engine must work without a listener.
  second.trace = nullptr;
  RunOptions fromShare = options(1);
  fromShare.folderUpdate = root_.file("publish/");
  Recorder r2;
  EXPECT_EQ(UpdateRun(second, RunContext{true}, r2.dialogs()).check(fromShare), RunResult::Updated);
  EXPECT_EQ(slurp(other.file("core/notes.txt")), "notes");
  EXPECT_EQ(slurp(other.file("system/ZRV_Stavik.dll")), library);
  // An unsigned file in the share refuses the whole run.
  put(root_.file("publish/unsigned.txt"), "x");
  Recorder r3;
  EXPECT_EQ(UpdateRun(second, RunContext{true}, r3.dialogs()).check(fromShare), RunResult::Failed);
  EXPECT_FALSE(fs::exists(other.file("core/unsigned.txt")));
  // A missing share is told in a manual run only.
  fromShare.folderUpdate = root_.file("absent/");
  Recorder r4;
  EXPECT_EQ(UpdateRun(second, RunContext{true}, r4.dialogs()).check(fromShare), RunResult::Failed);
  ASSERT_EQ(r4.shown.size(), 1u);
  EXPECT_NE(r4.shown[0].find("nicht oder nicht mehr existiert"), std::string::npos);
}

TEST_F(RunServer, StagedFilesAreAppliedAtTheNextStartAndRegisteredOnce) {
  // A component library that another program holds loaded from the core folder.
  const std::string target = root_.file("core/libZRV_HeldUpdate.so");
  fs::copy_file(app::hostFolder() + "/libZRV_TestComponent.so", target);
  // Dated 72 hours back, so the replacement is clearly the newer file.
  fs::last_write_time(target, fs::file_time_type::clock::now() - std::chrono::hours(72));
  put(root_.file("new/libZRV_HeldUpdate.so"), plainLibrary());
  auto store = make<stavik::cls_RegistryStore>();
  const std::string runOnce = std::string(kRunOnceKey) + "\\" + kRunOncePrefix;
  // Slot 1 is taken by a foreign command, so install has to use slot 2 and must leave this one
  // alone, now and after applyPending.
  ASSERT_TRUE(store->STRINGVAL(kMachine, runOnce + "1", "other command"));
  test::EnvScope core{"ZRV_CORE_ROOT", root_.file("core").c_str()};
  auto held = std::make_unique<test::HeldComponent>("name", "ZRV_HeldUpdate");
  ASSERT_TRUE(held->held()) << held->output();
  bool restart = false;
  ASSERT_TRUE(engine_->install({root_.file("new/libZRV_HeldUpdate.so")}, root_.file("core/"), restart));
  ASSERT_TRUE(restart);
  // The new file waits beside the target under the added ending .rpl until the target can be
  // replaced.
  EXPECT_TRUE(fs::exists(target + ".rpl"));
  auto read = make<stavik::cls_RegistryRead>();
  EXPECT_EQ(read->STRINGVAL(kMachine, runOnce + "2"), engine_->registerCommand(target));
  const std::vector<std::string> folders{root_.file("system/"), root_.file("core/"), root_.file("resource/")};
  // Still held: nothing is replaced, nothing registered.
  EXPECT_EQ(applyPending(folders, engine_->regsvr32()), 0);
  // The command must survive a failed attempt, or the library would never be registered after the
  // later replacement.
  EXPECT_TRUE(read->EXISTS(kMachine, runOnce + "2"));
  EXPECT_EQ(held->release(), "still 1");
  held.reset();
  std::vector<std::string> lines;
  // The return value counts the files replaced: 0 while the library was held, 1 now.
  EXPECT_EQ(applyPending(folders, engine_->regsvr32(), [&](const std::string& l) { lines.push_back(l); }), 1);
  EXPECT_EQ(slurp(target), plainLibrary());
  EXPECT_FALSE(fs::exists(target + ".rpl"));
  EXPECT_FALSE(read->EXISTS(kMachine, runOnce + "2"));
  EXPECT_EQ(read->STRINGVAL(kMachine, runOnce + "1"), "other command");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Registriere " + target), 1);
  lines.clear();
  // A further start finds neither a staged file nor an own command, so it does nothing and logs
  // nothing.
  EXPECT_EQ(applyPending(folders, engine_->regsvr32(), [&](const std::string& l) { lines.push_back(l); }), 0);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace zrv::pellor
