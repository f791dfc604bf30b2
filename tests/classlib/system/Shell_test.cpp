// The API service and its shell workers in a home of the test's own: special folders, link
// folders and link files, programs started and waited for, documents and addresses handed to a
// fake desktop opener, the freedesktop trash and the recent-documents list.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/core/Services.h"
#include "classlib/core/sys_Global.h"
#include "classlib/system/RegistryDefaults.h"
#include "classlib/system/ShellLinkFile.h"
#include "classlib/system/ShellRecent.h"
#include "classlib/system/ShellTrash.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIDraw.h"
#include "classlib/system/cls_APIGUI.h"
#include "classlib/system/cls_APIFile.h"
#include "classlib/system/cls_APIFolder.h"
#include "classlib/system/cls_APILink.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/mdl_Registry.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/SystemFolders.h"
#include "platform/TempFile.h"
#include "tests/support/Helpers.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;
using test::errorOf;

// Both keys end in a backslash, so a value name can be appended directly; the store takes key and
// value name as one path.
constexpr const char* kShellKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";
constexpr const char* kVersionKey = "Software\\Microsoft\\Windows\\CurrentVersion\\";

// Reads bytes unchanged. A file that cannot be opened gives an empty string rather than an error,
// so a caller that must tell a missing file from an empty one has to check for it first.
std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary, so the file is closed before its permissions change; a script still
// open for writing could not be started. The parent folder must exist, otherwise setting the
// permissions throws.
void writeFile(const fs::path& file, const std::string& text, fs::perms mode = fs::perms::owner_read | fs::perms::owner_write) {
  std::ofstream(file, std::ios::binary) << text;
  fs::permissions(file, mode);
}

// Mode 0750: the owner may do everything, the group may read and run.
constexpr fs::perms kExecutable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;

// A closing newline adds no empty last line: "a\nb\n" gives two lines and an empty text gives
// none. A carriage return would stay at the end of its line.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Counts matches that do not overlap, since each search resumes behind the last hit: "aa" occurs
// twice in "aaaa". The part must hold at least one character, because its length is what moves the
// search on.
size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// A home of the test's own (HOME set, XDG folders at their defaults below it) with a scratch
// registry seeded from it.
class ShellHome : public ::testing::Test {
 protected:
  // The XDG variables get null instead of a path, so that settings of the session running the
  // tests cannot lead the trash, the recent list or the autostart folder out of this home.
  ShellHome()
      : homeEnv_("HOME", home_.path().c_str()),
        dataEnv_("XDG_DATA_HOME", nullptr),
        configEnv_("XDG_CONFIG_HOME", nullptr) {}

  // Runs after all members are built, so the seeding already sees the changed HOME and the scratch
  // registry. A derived fixture has to call this first, because the service is fetched here.
  void SetUp() override {
    mdl_Registry::hEnsureSeeded();
    api = mdl_Global::hAPI();
  }
  // The opener is a static setting that outlives the fixture. The empty name brings back the
  // default, so a fake opener does not leak into the next test.
  void TearDown() override { cls_APIFile::setOpener(""); }

  const fs::path& home() const { return home_.path(); }
  // Gives the path without a closing backslash, which is why expected folder values below append
  // one.
  std::string windows(const fs::path& host) const { return path::toWindows(host.string()); }
  Ref<cls_RegistryStore> store() const { return mdl_Global::hReg()->STORE(); }

  Ref<cls_API> api;

 private:
  // The order of these members matters. The folder must exist before HOME can point to it, and the
  // registry comes last so that it is built inside the new environment. Destruction runs the other
  // way round, so the folder goes last.
  test::TempFolder home_;
  test::EnvScope homeEnv_;
  test::EnvScope dataEnv_;
  test::EnvScope configEnv_;
  test::ScratchRegistry registry_;
};

// ---------------------------------------------------------------------------------------------
// The service

TEST_F(ShellHome, TheServiceHandsOutLastingWorkers) {
  // These checks compare object identity, not content: a fresh global object must hand out the
  // very same service, and each worker must be the same object whether reached directly or by
  // name.
  EXPECT_TRUE(same(api, mdl_Global::hAPI()));
  EXPECT_TRUE(same(make<sys_Global>()->API(), api));
  EXPECT_TRUE(same(api->FILE(), api->FILE()));
  EXPECT_TRUE(same(dispatch::get(api, "FOLDER").toObject(), api->FOLDER()));
  // The lower-case name is deliberate: late-bound lookup has to ignore case.
  EXPECT_TRUE(same(dispatch::get(api, "link").toObject(), api->LINK()));
  EXPECT_TRUE(same(dispatch::get(api, "SYSTEM").toObject(), ObjectRef(api->SYSTEM())));

  EXPECT_TRUE(same(dispatch::get(api, "GUI").toObject(), ObjectRef(api->GUI())));
  EXPECT_TRUE(same(dispatch::get(api, "DRAW").toObject(), ObjectRef(api->DRAW())));

  auto file = make<cls_APIFile>();
  api->setFILE(file);
  EXPECT_TRUE(same(api->FILE(), file));
  // Assigning null drops the replacement but does not leave the service without a worker; the next
  // read still gives one.
  api->setFILE(nullptr);
  EXPECT_TRUE(api->FILE());
}

// ---------------------------------------------------------------------------------------------
// Special folders

TEST_F(ShellHome, FoldersComeFromTheSeededRegistryAndTheSystemFolders) {
  auto folder = api->FOLDER();
  const std::string desktop = windows(home() / "Desktop") + "\\";
  EXPECT_EQ(folder->DESKTOP(), desktop);
  EXPECT_EQ(folder->APPDATA(), windows(home() / ".config") + "\\");
  // The machine-wide folders do not lie below the test's home, so they are compared with what the
  // system folder table reports instead of a fixed path.
  EXPECT_EQ(folder->COMMONAPPDATA(), folders::windowsPath(SpecialFolder::CommonAppData));
  EXPECT_EQ(folder->PROGRAMS(), folders::windowsPath(SpecialFolder::ProgramFiles));
  EXPECT_EQ(folder->WINROOT(), folders::windowsPath(SpecialFolder::Windows));
  EXPECT_EQ(folder->SYSTEM(), folders::windowsPath(SpecialFolder::System));
  EXPECT_EQ(folder->MYFILES(), windows(home() / "Documents") + "\\");
  EXPECT_EQ(folder->TEMPLATES(), windows(home() / "Templates") + "\\");
  EXPECT_EQ(folder->FONTS(), folders::windowsPath(SpecialFolder::Fonts));
  // A Linux desktop has none of these.
  EXPECT_EQ(folder->FAVORITES(), "");
  EXPECT_EQ(folder->RECENT(), "");
  EXPECT_EQ(folder->SENDTO(), "");
  // Late-bound, the same.
  EXPECT_EQ(dispatch::get(folder, "desktop").toString(), desktop);
}

TEST_F(ShellHome, TempIsThePrivateTemporaryFolderNotTheVariable) {
  const test::EnvScope temp("TEMP", "/somewhere/else");
  const std::string folder = api->FOLDER()->TEMP();
  EXPECT_EQ(folder, temp::folder().windows);
  // Taking the last character of an empty string is undefined, so the test has to stop here if
  // there is no folder.
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
}

TEST_F(ShellHome, ShellFoldersEndInOneBackslashAndARootStaysARoot) {
  auto folder = api->FOLDER();
  // The root already ends in a backslash when mapped to "C:\", so it must not get a second one;
  // the ordinary folder set next does need one added.
  folders::setHost(SpecialFolder::Documents, "/");
  EXPECT_EQ(folder->MYFILES(), "C:\\");
  folders::setHost(SpecialFolder::Documents, (home() / "Docs").string());
  EXPECT_EQ(folder->MYFILES(), windows(home() / "Docs") + "\\");
  path::clearDrive('C');  // a folder no drive holds is unknown
  EXPECT_EQ(folder->MYFILES(), "");
  // The drive map and the folder override are set through free functions and not through the
  // fixture, so the test has to put both back itself.
  path::resetDrives();
  folders::setHost(SpecialFolder::Documents, "");
}

TEST_F(ShellHome, RegistryFoldersGetTheirBackslashAndWhatIsStoredWins) {
  auto folder = api->FOLDER();
  // The worker was fetched before these writes and still reports the new values, so it must read
  // the registry on each call. The first value lacks its backslash and gets one; the second has
  // one and keeps just that.
  ASSERT_TRUE(store()->STRINGVAL(ID_RegKey_User, std::string(kShellKey) + "Desktop", "D:\\Schreibtisch"));
  ASSERT_TRUE(store()->STRINGVAL(ID_RegKey_User, std::string(kShellKey) + "AppData", "D:\\Daten\\"));
  ASSERT_TRUE(store()->STRINGVAL(ID_RegKey_Machine, std::string(kShellKey) + "Common AppData", ""));
  EXPECT_EQ(folder->DESKTOP(), "D:\\Schreibtisch\\");
  EXPECT_EQ(folder->APPDATA(), "D:\\Daten\\");
  // A stored empty value stays empty: it neither turns into a lone backslash nor falls back to the
  // system folder.
  EXPECT_EQ(folder->COMMONAPPDATA(), "");

  // The program-files folder falls back to the older value only when the newer one is empty.
  ASSERT_TRUE(store()->STRINGVAL(ID_RegKey_Machine, std::string(kVersionKey) + "ProgramFilesPath", "E:\\Alt"));
  // Both values are filled at first, so the newer one has to win; emptying it afterwards brings
  // the older one into play.
  ASSERT_TRUE(store()->STRINGVAL(ID_RegKey_Machine, std::string(kVersionKey) + "ProgramFilesDir", "E:\\Neu"));
  EXPECT_EQ(folder->PROGRAMS(), "E:\\Neu\\");
  ASSERT_TRUE(store()->STRINGVAL(ID_RegKey_Machine, std::string(kVersionKey) + "ProgramFilesDir", ""));
  EXPECT_EQ(folder->PROGRAMS(), "E:\\Alt\\");
}

// ---------------------------------------------------------------------------------------------
// Link folders and link files

TEST_F(ShellHome, LinkFoldersAreTheUsersShellFolders) {
  auto link = api->LINK();
  EXPECT_EQ(link->DESKTOP(), windows(home() / "Desktop") + "\\");
  EXPECT_EQ(link->STARTMENU(), windows(home() / ".local/share/applications") + "\\");
  // The start menu and its programs folder share one host folder, since the desktop's application
  // folder has no level in between.
  EXPECT_EQ(link->PROGRAMS(), windows(home() / ".local/share/applications") + "\\");
  EXPECT_EQ(link->STARTUP(), windows(home() / ".config/autostart") + "\\");
  ASSERT_TRUE(store()->STRINGVAL(ID_RegKey_User, std::string(kShellKey) + "Startup", "F:\\Auto"));
  EXPECT_EQ(link->STARTUP(), "F:\\Auto\\");
  ASSERT_TRUE(store()->STRINGVAL(ID_RegKey_User, std::string(kShellKey) + "Start Menu", ""));
  EXPECT_EQ(link->STARTMENU(), "");
}

// Gives nothing both for a missing file and for a text the parser refuses. Callers that
// dereference the result without a check rely on the link having been written.
std::optional<mdl_Shell::LinkFile> readLink(const fs::path& file) {
  if (!fs::exists(file)) return std::nullopt;
  return mdl_Shell::hParseLink(slurp(file));
}

TEST_F(ShellHome, CreateWritesALinkThatKeepsTargetAndArguments) {
  auto link = api->LINK();
  const fs::path folder = home() / "Links";
  // The target holds the single byte FC, which is not valid UTF-8, and the arguments hold a
  // leading blank, quotes, doubled backslashes, a tab and a closing newline. Each would be lost or
  // changed by a format that trims or does not escape.
  const std::string target = "C:\\Programme\\W\xFCrfel\\tool.exe";
  const std::string arguments = " /open \"C:\\a b\\x.txt\" \\\\server\t100%\n";
  link->CREATE(windows(folder), "Mein Werkzeug", target, arguments);  // no closing "\": added
  // The suffix is written in capitals, which matters on a file system that tells case apart.
  const auto made = readLink(folder / "Mein Werkzeug.LNK");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->target, target);
  EXPECT_EQ(made->arguments, arguments);

  // Again with the same name: the first link is replaced, also when the name is a symbolic link,
  // which is replaced rather than written through.
  link->CREATE(windows(folder) + "\\", "Mein Werkzeug", "C:\\neu.exe");
  EXPECT_EQ(readLink(folder / "Mein Werkzeug.LNK")->target, "C:\\neu.exe");
  // The second call passed no arguments, so those of the first link must be gone and not merged
  // in.
  EXPECT_EQ(readLink(folder / "Mein Werkzeug.LNK")->arguments, "");
  writeFile(home() / "elsewhere", "keep");
  // The planted link points to a file with known content. Writing through it would overwrite
  // "keep"; replacing it leaves that file alone and turns the name into a regular file.
  fs::create_symlink(home() / "elsewhere", folder / "Planted.LNK");
  link->CREATE(windows(folder), "Planted", "C:\\x.exe");
  EXPECT_FALSE(fs::is_symlink(folder / "Planted.LNK"));
  EXPECT_EQ(slurp(home() / "elsewhere"), "keep");

  // Nothing but the links is left behind in the folder.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted before the comparison. The
  // exact list also catches temporary files left over from writing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Mein Werkzeug.LNK", "Planted.LNK"}));
}

TEST_F(ShellHome, CreateMakesOneFolderLevelAndReportsNothing) {
  auto link = api->LINK();
  // Two levels are missing here, so even the outer folder must not appear. The call returns
  // normally; a raised error would fail the test.
  link->CREATE(windows(home() / "missing" / "deeper"), "x", "C:\\x.exe");
  EXPECT_FALSE(fs::exists(home() / "missing"));
  link->CREATE(windows(home() / "one"), "x", "C:\\x.exe");
  EXPECT_TRUE(readLink(home() / "one" / "x.LNK"));
  // No folder at all: nothing is written into the current folder.
  link->CREATE("", "zrv-shell-test-nowhere", "C:\\x.exe");
  // The relative name is looked up in the current folder, where a link would land if the empty
  // folder name were simply put in front of the file name.
  EXPECT_FALSE(fs::exists("zrv-shell-test-nowhere.LNK"));
}

TEST_F(ShellHome, DesktopAndMenuLinksLandInTheirFolders) {
  auto link = api->LINK();
  link->CREATEDESKTOP("Start", "C:\\app.exe", "-v");
  const auto desk = readLink(home() / "Desktop" / "Start.LNK");
  ASSERT_TRUE(desk);
  EXPECT_EQ(desk->arguments, "-v");

  const fs::path programs = home() / ".local/share/applications";
  // This path lies three levels below the home, and creating a link makes just one level, so the
  // test prepares it.
  fs::create_directories(programs);
  link->CREATEMENU("Hilfe", "C:\\help.exe");
  // The same name is used twice on purpose: the group becomes a subfolder, so the two links do not
  // collide.
  link->CREATEMENU("Hilfe", "C:\\help.exe", "/g", "Meine Gruppe");
  EXPECT_TRUE(readLink(programs / "Hilfe.LNK"));
  ASSERT_TRUE(readLink(programs / "Meine Gruppe" / "Hilfe.LNK"));
  EXPECT_EQ(readLink(programs / "Meine Gruppe" / "Hilfe.LNK")->arguments, "/g");
  EXPECT_FALSE(fs::exists(programs / "SETUP_TEMP"));

  // Late-bound with the optional arguments left out.
  dispatch::invoke(link, "CREATEMENU", "Spaet", "C:\\late.exe");
  EXPECT_EQ(readLink(programs / "Spaet.LNK")->target, "C:\\late.exe");
}

TEST(ShellLinkFormat, ReadsWhatItWritesAndRefusesOtherTexts) {
  // The pairs cover an empty value on either side, outer blanks, a backslash followed by the
  // letter n that must not come back as a newline, real line breaks, and bytes above 7F. The
  // second pair shows that an empty target is still a valid one.
  for (const auto& [target, arguments] : std::vector<std::pair<std::string, std::string>>{
           {"C:\\x.exe", ""},
           {"", " leading and trailing blanks "},
           {"C:\\Ordner mit \\\\ doppelt", "a\\nb\r\n\t\\"},
           {std::string("\x80\x81\x9D\xFF", 4), "\"quoted\" =equals= [group]"}}) {
    const std::string text = mdl_Shell::hFormatLink({target, arguments});
    const auto back = mdl_Shell::hParseLink(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(back->target, target);
    EXPECT_EQ(back->arguments, arguments);
    // Header, version, target and arguments make four lines. The pair with a line break in its
    // arguments gives four as well, because the break is written as an escape.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << "one line per value";
  }
  EXPECT_EQ(mdl_Shell::hFormatLink({"C:\\a b\\x.exe", "/s"}),
            "[ZRV Shell Link]\nVersion=1\nTarget=C:\\\\a b\\\\x.exe\nArguments=/s\n");

  // Written by hand: CR LF, comments, blank lines, unknown keys, an unknown escape kept as it is,
  // the last of repeated keys.
  const auto hand = mdl_Shell::hParseLink(
      "# made by hand\r\n\r\n[ZRV Shell Link]\r\nVersion = 1\r\nIcon=x\r\nTarget=C:\\Tools\\t.exe\r\n"
      "Target=C:\\Tools\\u.exe\r\n[Other]\r\nTarget=no\r\n");
  ASSERT_TRUE(hand);
  // The second target wins over the first, and the one under the other group does not count.
  // Backslashes before "T" and "u" start no known escape, so they survive although they are not
  // doubled.
  EXPECT_EQ(hand->target, "C:\\Tools\\u.exe");
  // Arguments may be left out altogether; the link then has none.
  EXPECT_EQ(hand->arguments, "");

  // In order: no text, no group header, no version, a version other than 1, no target, and a
  // foreign group. Version and target are required, while a missing arguments line was accepted
  // above.
  for (const char* bad : {"", "Target=C:\\x.exe\n", "[ZRV Shell Link]\nTarget=x\n", "[ZRV Shell Link]\nVersion=2\nTarget=x\n",
                          "[ZRV Shell Link]\nVersion=1\nArguments=x\n", "[Desktop Entry]\nVersion=1\nTarget=x\n"})
    EXPECT_FALSE(mdl_Shell::hParseLink(bad)) << bad;
  // The form is valid here, so the refusal comes from the length alone.
  EXPECT_FALSE(mdl_Shell::hParseLink("[ZRV Shell Link]\nVersion=1\nTarget=" + std::string(70000, 'x') + "\n"));
}

// ---------------------------------------------------------------------------------------------
// Running programs and waiting for them

TEST_F(ShellHome, ExecuteWaitReturnsTheExitCodeAndKeepsTheLoopRunning) {
  const fs::path folder = home() / "mit Leerzeichen";
  fs::create_directories(folder);
  // The short sleep keeps the program alive long enough for the waiting loop to run other work.
  // The folder name holds a blank, so the command has to quote the path.
  writeFile(folder / "exit3", "#!/bin/sh\nsleep 0.2\nexit 3\n", kExecutable);
  // Writes each argument on a line of its own into a file beside the script, so blanks inside an
  // argument can be told from blanks between arguments.
  writeFile(folder / "args", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.out\"\n", kExecutable);
  auto file = api->FILE();

  bool ran = false;
  // Posted before the wait and run by nothing else in this test, so the flag can turn true only if
  // the wait itself turns the loop.
  EventLoop::current().post([&] { ran = true; });
  EXPECT_EQ(file->EXECUTEWAIT("\"" + windows(folder / "exit3") + "\""), 3);
  EXPECT_TRUE(ran) << "posted work waits for the program";

  // Arguments are split by the platform's rules and reach the program as data, never a shell.
  EXPECT_EQ(file->EXECUTEWAIT("\"" + windows(folder / "args") + "\" \"a b\" $HOME ;x \\\"q", 0), 0);
  // The quoted blank stays inside one argument and the escaped quote becomes a plain one. A shell
  // would have expanded the variable and ended the command at the semicolon.
  EXPECT_EQ(linesOf(slurp(folder / "args.out")), (std::vector<std::string>{"a b", "$HOME", ";x", "\"q"}));

  // A program that cannot be found raises 53 and an empty command raises 5, so neither failure can
  // be mistaken for an exit code.
  EXPECT_EQ(errorOf([&] { file->EXECUTEWAIT("zrv-no-such-program-anywhere /x"); }), 53);
  EXPECT_EQ(errorOf([&] { file->EXECUTEWAIT(""); }), 5);
  // Late-bound with the window style left out.
  EXPECT_EQ(dispatch::invoke(file, "EXECUTEWAIT", "\"" + windows(folder / "exit3") + "\"").toLong(), 3);
}

// A fake desktop opener that records each call, one file per call, in "<home>/opened".
class ShellOpen : public ShellHome {
 protected:
  void SetUp() override {
    ShellHome::SetUp();
    calls_ = home() / "opened";
    fs::create_directories(calls_);
    const fs::path opener = home() / "opener";
    // The script writes the argument count and then each argument to a hidden file and renames it
    // when done. The reader looks for names starting with "call.", so it does not see a
    // half-written record. The process id keeps calls that run at the same time apart.
    writeFile(opener,
              "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + calls_.string() + "/.call.$$\"\nmv \"" +
                  calls_.string() + "/.call.$$\" \"" + calls_.string() + "/call.$$\"\n",
              kExecutable);
    cls_APIFile::setOpener(opener.string());
  }

  // The argument lists of the opener's calls once `n` have arrived (or the wait ran out).
  std::vector<std::vector<std::string>> calls(size_t n) {
    // Nothing deletes the records, so the result covers the calls of the whole test so far, not
    // just new ones. With zero the condition holds at its first check, which makes it a snapshot
    // rather than a wait.
    std::vector<std::vector<std::string>> found;
    EventLoop::current().waitForTrue(
        [&] {
          // The condition runs repeatedly and rescans the whole folder each time; without
          // clearing, earlier finds would be counted again.
          found.clear();
          for (const auto& e : fs::directory_iterator(calls_))
            if (e.path().filename().string().rfind("call.", 0) == 0) {
              auto lines = linesOf(slurp(e.path()));
              // The first line is the argument count. It gives even a call without arguments a
              // line, and it is dropped here so that just the arguments remain.
              if (!lines.empty()) lines.erase(lines.begin());
              found.push_back(lines);
            }
          return found.size() >= n;
        },
        std::chrono::seconds(10));
    // Openers run as separate processes and may finish in any order, so the calls are sorted to
    // make comparisons stable.
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path calls_;
};

TEST_F(ShellOpen, AddressesAndDocumentsGoToTheOpenerAsOneArgument) {
  auto file = api->FILE();
  // A name starting with a dash could be taken for an option. The full path expected below keeps
  // the dash away from the start of the argument.
  writeFile(home() / "-Bericht.txt", "text");
  writeFile(home() / "marked.txt", "not a program", kExecutable);  // execute bits alone do not run it
  // The ampersand, quotes, blank and parentheses would split or expand this address if it passed
  // through a shell.
  const std::string address = "http://example.invalid/?a=1&b=\"2\" $(x)";

  file->EXECUTE(0, address);
  ASSERT_EQ(calls(1), (std::vector<std::vector<std::string>>{{address}}));

  std::error_code ec;
  const fs::path before = fs::current_path();
  // The document is named relative to the current folder, so that folder is changed for one call.
  // The setting belongs to the whole process and is put back at once, before the opener has
  // necessarily finished.
  fs::current_path(home());
  file->EXECUTE(0, "-Bericht.txt", "ignored parameters", "ignored folder");
  fs::current_path(before, ec);
  file->EXECUTE(0, windows(home() / "marked.txt"));
  file->EXECUTE(0, windows(home()));  // a folder opens too
  file->EXECUTE(0, "mailto:ann@example.invalid");
  // One call from the first address plus four since then makes five.
  const auto all = calls(5);
  const std::vector<std::vector<std::string>> expected{{home().string()},
                                                       {(home() / "-Bericht.txt").string()},
                                                       {(home() / "marked.txt").string()},
                                                       {address},
                                                       {"mailto:ann@example.invalid"}};
  std::vector<std::vector<std::string>> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(all, sorted);
}

TEST_F(ShellOpen, ProgramsStartDirectlyWithParametersAndWorkingFolder) {
  auto file = api->FILE();
  const fs::path work = home() / "Arbeit";
  fs::create_directories(work);
  const fs::path out = home() / "tool.out";
  // Records the working folder first and then one argument per line. The rename at the end means
  // that once the output file exists it is complete, which the waits below depend on.
  writeFile(home() / "tool",
            "#!/bin/sh\n{ pwd; printf '%s\\n' \"$@\"; } > \"" + out.string() + ".part\"\nmv \"" + out.string() +
                ".part\" \"" + out.string() + "\"\n",
            kExecutable);
  // The parameters come third and the working folder fourth, as the shell takes them.
  file->EXECUTE(0, windows(home() / "tool"), "/x \"a b\" `id` |y", windows(work));
  ASSERT_TRUE(EventLoop::current().waitForTrue([&] { return fs::exists(out); }, std::chrono::seconds(10)));
  // The quoted part arrives as one argument, and the backquotes and the bar arrive as plain
  // characters.
  EXPECT_EQ(linesOf(slurp(out)), (std::vector<std::string>{work.string(), "/x", "a b", "`id`", "|y"}));
  // Without this the next wait would succeed at once on the old output.
  fs::remove(out);

  // A link runs its target with its own arguments; a link to a link is not followed.
  api->LINK()->CREATE(windows(home()), "Werkzeug", windows(home() / "tool"), "\"aus dem\" Link");
  api->LINK()->CREATE(windows(home()), "Weiter", windows(home() / "Werkzeug.LNK"));
  file->EXECUTE(0, windows(home() / "Weiter.lnk"));
  // The parameter text is empty, so both arguments come from the link, while the working folder
  // still comes from the call.
  file->EXECUTE(0, windows(home() / "Werkzeug.LNK"), "", windows(work));
  ASSERT_TRUE(EventLoop::current().waitForTrue([&] { return fs::exists(out); }, std::chrono::seconds(10)));
  EXPECT_EQ(linesOf(slurp(out)), (std::vector<std::string>{work.string(), "aus dem", "Link"}));
  EXPECT_TRUE(calls(0).empty()) << "a program is not handed to the opener";
}

TEST_F(ShellOpen, TargetsThatAreNothingAreIgnored) {
  auto file = api->FILE();
  file->EXECUTE(0, windows(home() / "missing.txt"));
  file->EXECUTE(0, "");
  file->EXECUTE(0, "Q:\\unmapped\\drive.txt");
  // The valid address comes last and serves as a marker: waiting for its call gives the ignored
  // targets before it time to show up too.
  file->EXECUTE(0, "https://example.invalid/last");
  EXPECT_EQ(calls(1), (std::vector<std::vector<std::string>>{{"https://example.invalid/last"}}));
  // A stray opener could still be slower than the marker, so the test waits a little longer before
  // counting again.
  EventLoop::current().waitFor(std::chrono::milliseconds(300));
  EXPECT_EQ(calls(1).size(), 1u);

  // Without an opener on the system nothing happens and nothing is raised.
  cls_APIFile::setOpener("zrv-no-such-opener");
  file->EXECUTE(0, "https://example.invalid/none");
  cls_APIFile::setOpener("");
  // The empty name has restored the default, which is also what the fixture relies on when it
  // tears down.
  EXPECT_EQ(cls_APIFile::opener(), "xdg-open");
}

// ---------------------------------------------------------------------------------------------
// The trash

TEST_F(ShellHome, RecycleMovesIntoTheUsersTrashWithItsOrigin) {
  auto file = api->FILE();
  const fs::path trash = home() / ".local/share/Trash";
  const fs::path docs = home() / "Alte Daten";
  fs::create_directories(docs / "Ordner");
  writeFile(docs / "Bericht \xC3\xBC.txt", "eins");
  writeFile(docs / "Ordner" / "inner", "x");

  ASSERT_TRUE(file->RECYCLE(windows(docs / "Bericht \xC3\xBC.txt")));
  EXPECT_FALSE(fs::exists(docs / "Bericht \xC3\xBC.txt"));
  EXPECT_EQ(slurp(trash / "files" / "Bericht \xC3\xBC.txt"), "eins");
  const auto info = linesOf(slurp(trash / "info" / "Bericht \xC3\xBC.txt.trashinfo"));
  // The lines are indexed next, so a shorter file must end the test here.
  ASSERT_EQ(info.size(), 3u);
  EXPECT_EQ(info[0], "[Trash Info]");
  // The origin is percent-encoded byte by byte: the blank becomes %20 and the two UTF-8 bytes of
  // the umlaut become %C3%BC, while slashes stay.
  EXPECT_EQ(info[1], "Path=" + (home() / "Alte%20Daten/Bericht%20%C3%BC.txt").string());
  EXPECT_EQ(info[2].rfind("DeletionDate=20", 0), 0u) << info[2];
  // The time itself varies, so just its shape is checked: 13 characters for the key with its
  // equals sign plus 19 for a date and time without fraction or zone.
  EXPECT_EQ(info[2].size(), std::string("DeletionDate=2026-12-17T09:30:00").size());
  EXPECT_EQ(fs::status(trash).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

  // The same name again takes a free one; folders go whole (with a trailing "\" too).
  writeFile(docs / "Bericht \xC3\xBC.txt", "zwei");
  ASSERT_TRUE(file->RECYCLE(windows(docs / "Bericht \xC3\xBC.txt")));
  // The number goes behind the whole name, after the extension, and the info file has to carry the
  // same number to stay paired with its content.
  EXPECT_EQ(slurp(trash / "files" / "Bericht \xC3\xBC.txt.2"), "zwei");
  EXPECT_TRUE(fs::exists(trash / "info" / "Bericht \xC3\xBC.txt.2.trashinfo"));
  ASSERT_TRUE(file->RECYCLE(windows(docs / "Ordner") + "\\"));
  EXPECT_EQ(slurp(trash / "files" / "Ordner" / "inner"), "x");

  // A link goes as the link; its target stays.
  writeFile(home() / "target", "t");
  fs::create_symlink(home() / "target", docs / "link");
  ASSERT_TRUE(file->RECYCLE(windows(docs / "link")));
  EXPECT_TRUE(fs::is_symlink(trash / "files" / "link"));
  EXPECT_TRUE(fs::exists(home() / "target"));

  EXPECT_FALSE(file->RECYCLE(windows(docs / "missing")));
  EXPECT_FALSE(file->RECYCLE(""));
  EXPECT_FALSE(file->RECYCLE("Q:\\unmapped"));
  // A failed move must not leave an info file without content behind.
  EXPECT_FALSE(fs::exists(trash / "info" / "missing.trashinfo"));
}

TEST_F(ShellHome, RecycleOnAnotherFileSystemUsesItsOwnTrash) {
  // /dev/shm is a file system of its own on most systems; its top folder gets ".Trash-<uid>".
  struct stat shm {}, tmp {};
  // Different device numbers prove that the two folders lie on different file systems, where a
  // plain rename from one to the other is impossible. Without that the test would prove nothing.
  if (::stat("/dev/shm", &shm) != 0 || ::stat(home().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev ||
      ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second writable file system";
  const fs::path top = "/dev/shm";
  const fs::path own = top / (".Trash-" + std::to_string(::getuid()));
  // Remembered so that the cleanup removes the trash folder only if it was not there before the
  // test.
  const bool hadTrash = fs::exists(own);
  // The process id keeps runs at the same time apart and also marks the entry to search for below.
  const fs::path sub = top / ("zrv-shell-test-" + std::to_string(::getpid()));
  fs::create_directories(sub);
  writeFile(sub / "weg.txt", "w");

  const bool moved = api->FILE()->RECYCLE(windows(sub / "weg.txt"));
  std::string entry;
  // The trash may already hold files of this name, so the entry is found by the origin in its info
  // file. The names tried are weg.txt, weg.txt.2 and so on up to weg.txt.99.
  for (int n = 1; n < 100 && entry.empty(); ++n) {
    const std::string name = n == 1 ? "weg.txt" : "weg.txt." + std::to_string(n);
    if (fs::exists(own / "files" / name) && slurp(own / "info" / (name + ".trashinfo")).find(sub.string()) != std::string::npos)
      entry = name;
  }
  // These checks do not end the test on failure, so the cleanup of the shared folder below still
  // runs.
  EXPECT_TRUE(moved);
  EXPECT_FALSE(fs::exists(sub / "weg.txt"));
  EXPECT_FALSE(entry.empty());
  EXPECT_FALSE(fs::exists(home() / ".local/share/Trash/files/weg.txt"));
  std::error_code ec;
  if (!entry.empty()) {
    fs::remove(own / "files" / entry, ec);
    fs::remove(own / "info" / (entry + ".trashinfo"), ec);
  }
  if (!hadTrash) fs::remove_all(own, ec);
  fs::remove_all(sub, ec);
}

// ---------------------------------------------------------------------------------------------
// Recent documents

TEST_F(ShellHome, RecentAddsFilesAndAddressesOnceEach) {
  auto file = api->FILE();
  const fs::path list = home() / ".local/share/recently-used.xbel";
  writeFile(home() / "Brief & Co.txt", "x");
  file->RECENT(windows(home() / "Brief & Co.txt"));
  // The ampersand is percent-encoded as %26 in a file address, so no XML escape shows up in this
  // one.
  const std::string href = "file://" + (home() / "Brief%20%26%20Co.txt").string();
  std::string text = slurp(list);
  ASSERT_EQ(occurrences(text, "<bookmark href=\"" + href + "\""), 1u) << text;
  EXPECT_NE(text.find("<mime:mime-type type=\"application/octet-stream\"/>"), std::string::npos);
  // The closing tag with its newline is 8 characters long, so this places it at the very end of
  // the file.
  EXPECT_EQ(text.rfind("</xbel>\n"), text.size() - 8);
  EXPECT_EQ(fs::status(list).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

  file->RECENT(windows(home() / "Brief & Co.txt"));
  file->RECENT("https://example.invalid/a?b=1&c=2");
  file->RECENT(windows(home()));
  text = slurp(list);
  EXPECT_EQ(occurrences(text, "<bookmark href=\"" + href + "\""), 1u) << text;
  // A web address is not encoded again; its ampersand is just escaped for XML.
  EXPECT_EQ(occurrences(text, "<bookmark href=\"https://example.invalid/a?b=1&amp;c=2\""), 1u) << text;
  EXPECT_NE(text.find("type=\"inode/directory\""), std::string::npos);
  // Four calls give three entries, because the repeated document counts once: the document, the
  // address and the folder.
  EXPECT_EQ(occurrences(text, "<bookmark "), 3u);

  // What cannot be a recent document is not added.
  file->RECENT(windows(home() / "missing.txt"));
  file->RECENT("");
  EXPECT_EQ(occurrences(slurp(list), "<bookmark "), 3u);
}

TEST_F(ShellHome, RecentLeavesAForeignFileAlone) {
  const fs::path list = home() / ".local/share/recently-used.xbel";
  fs::create_directories(list.parent_path());
  writeFile(list, "not a bookmark file");
  writeFile(home() / "a.txt", "a");
  api->FILE()->RECENT(windows(home() / "a.txt"));
  // The text has no root element, so it is kept as it is instead of being replaced by a new list.
  EXPECT_EQ(slurp(list), "not a bookmark file");
}

TEST_F(ShellHome, AnAbsoluteDataHomeHoldsTrashAndRecentList) {
  const fs::path data = home() / "xdg data";
  writeFile(home() / "f.txt", "f");
  {
    // The XDG base directory rules accept absolute paths only, so a relative value must act as if
    // the variable were not set. The block ends this setting before the next one begins.
    const test::EnvScope relative("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(mdl_Shell::hHomeTrash(), (home() / ".local/share/Trash").string());
    EXPECT_EQ(mdl_Shell::hRecentFile(), (home() / ".local/share/recently-used.xbel").string());
  }
  const test::EnvScope absolute("XDG_DATA_HOME", data.c_str());
  // The order matters: the file must still exist to be added to the recent list, and recycling
  // moves it away.
  api->FILE()->RECENT(windows(home() / "f.txt"));
  ASSERT_TRUE(api->FILE()->RECYCLE(windows(home() / "f.txt")));
  EXPECT_TRUE(fs::exists(data / "Trash" / "files" / "f.txt"));
  EXPECT_NE(slurp(data / "recently-used.xbel").find("f.txt"), std::string::npos);
  EXPECT_FALSE(fs::exists(home() / ".local/share"));
}

TEST(ShellRecentList, EntriesOfOthersStayAndAnOldEntryIsReplaced) {
  const std::string other =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\">\n"
      "  <bookmark href=\"file:///a\" added=\"2020-01-01T00:00:00Z\" modified=\"m\" visited=\"v\">\n"
      "    <info><metadata owner=\"http://freedesktop.org\"><bookmark:applications>"
      "<bookmark:application name=\"x\" exec=\"x\" modified=\"m\" count=\"4\"/></bookmark:applications>"
      "</metadata></info>\n  </bookmark>\n"
      "  <bookmark href='file:///b&amp;c' added=\"2021-02-02T00:00:00Z\" modified=\"m\" visited=\"v\"/>\n"
      "</xbel>\n";
  // The address is given unescaped. It has to match the stored form with "&amp;", which is also
  // written in single quotes above.
  const mdl_Shell::RecentEntry entry{"file:///b&c", "text/plain", "App", "2026-12-17T09:30:00.000000Z"};
  const auto text = mdl_Shell::hAddBookmark(other, entry);
  ASSERT_TRUE(text);
  // The other program's entry is kept byte for byte; ours replaces the old one and keeps its date.
  EXPECT_EQ(text->substr(0, other.find("  <bookmark href='")), other.substr(0, other.find("  <bookmark href='")));
  EXPECT_EQ(occurrences(*text, "file:///b&amp;c"), 1u) << *text;
  EXPECT_NE(text->find("added=\"2021-02-02T00:00:00Z\" modified=\"2026-12-17T09:30:00.000000Z\""), std::string::npos)
      << *text;
  // The apostrophes around the command are escaped because they stand inside an attribute value.
  EXPECT_NE(text->find("exec=\"&apos;App %u&apos;\""), std::string::npos);
  EXPECT_EQ(text->substr(text->size() - 8), "</xbel>\n");
  // Adding to the result again changes nothing but nothing is doubled.
  EXPECT_EQ(occurrences(*mdl_Shell::hAddBookmark(*text, entry), "<bookmark "), 2u);

  // Every entry for the address goes, and a damaged one (never closed) does not hide later ones.
  const std::string damaged =
      "<xbel>\n  <bookmark href=\"file:///b&amp;c\" added=\"first\">\n    <info>\n"
      "  <bookmark href=\"file:///a\"/>\n  <bookmark href=\"file:///b&amp;c\" added=\"second\"/>\n</xbel>\n";
  const auto mended = mdl_Shell::hAddBookmark(damaged, entry);
  ASSERT_TRUE(mended);
  // The text held two entries for this address, one of them never closed. Both are gone and a
  // single new one stands in their place.
  EXPECT_EQ(occurrences(*mended, "file:///b&amp;c"), 1u) << *mended;
  EXPECT_EQ(occurrences(*mended, "<bookmark href=\"file:///a\"/>"), 1u) << *mended;
  // With several old entries the date of the first one is carried over.
  EXPECT_NE(mended->find("added=\"first\""), std::string::npos) << *mended;

  // A blank text starts a file; anything without the root element is not ours to change.
  ASSERT_TRUE(mdl_Shell::hAddBookmark(" \n", entry));
  EXPECT_EQ(occurrences(*mdl_Shell::hAddBookmark("", entry), "<bookmark "), 1u);
  // A text without any tag, a closing tag before the opening one, and a root that is never closed
  // all give no result, so the caller has nothing to write.
  for (const char* bad : {"x", "</xbel><xbel>", "<xbel version=\"1.0\">"})
    EXPECT_FALSE(mdl_Shell::hAddBookmark(bad, entry)) << bad;
}

}  // namespace
}  // namespace zrv::stavik
