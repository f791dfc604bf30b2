/*
 * Checks the translation of paths between Windows spelling and the host's file system, in both
 * directions, and the special folders built on top of it. The drive table is shared state that
 * decides each translation, so the fixture resets it around every test and gives each one its own
 * temporary folder. Tests of pure spelling use roots under a folder that is not expected to exist,
 * while tests of name lookup create real files and map a drive onto them. Cached lookups are
 * compared with uncached ones while the folders change underneath.
 */
#include "platform/PathMap.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/Error.h"
#include "platform/SystemFolders.h"
#include "tests/support/Helpers.h"

namespace zrv::path {
namespace {

namespace fs = std::filesystem;

using test::EnvScope;

// A fresh host folder, removed with everything in it afterwards; the drive table is reset too.
class PathMapTest : public ::testing::Test {
 protected:
  // mkdtemp() replaces the X characters in place, so it needs the writable buffer of the string,
  // and root_ takes the name only afterwards. The reset leaves C: mapped to "/" as the only drive.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zrv-pathmap-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    resetDrives();
  }
  // The error_code overload keeps a failed removal from throwing out of the clean-up.
  void TearDown() override {
    resetDrives();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Creates missing parent folders first, since an output stream creates only the file itself. The
  // file holds one byte.
  void touch(const std::string& relative) {
    fs::path p = fs::path(root_) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p.string()).put('x');
  }
  std::string root_;
};

// With nothing on disk to match, names keep the case they were given. In
// "D:\a\..\..\..\etc\passwd" the first ".." removes "a" and the others have nothing left to
// remove, so the path stays below the drive's root. A relative path has no such floor: in
// "zrv-a\..\..\zrv-b\" the second ".." is kept. The zero byte case passes a length of 7 because
// the plain constructor would itself stop at the zero.
TEST_F(PathMapTest, WindowsPathsToHost) {
  setDrive('d', "/zrv-nowhere/data/");  // lower case letter and trailing "/" are accepted
  struct Case {
    const char* name;
    std::string windows;
    std::string host;
  };
  const Case cases[] = {
      {"drive path", "D:\\a\\b.txt", "/zrv-nowhere/data/a/b.txt"},
      {"drive letter in lower case, folder keeps its trailing separator", "d:\\a\\", "/zrv-nowhere/data/a/"},
      {"drive root", "D:\\", "/zrv-nowhere/data/"},
      {"bare drive is its root", "D:", "/zrv-nowhere/data/"},
      {"drive-relative path starts at the root", "D:a\\b", "/zrv-nowhere/data/a/b"},
      {"forward slashes and repeated separators", "D:/a//b\\\\c", "/zrv-nowhere/data/a/b/c"},
      {"dots are resolved", "D:\\a\\.\\b\\..\\c", "/zrv-nowhere/data/a/c"},
      {"dot-dot stops at the drive root", "D:\\a\\..\\..\\..\\etc\\passwd", "/zrv-nowhere/data/etc/passwd"},
      {"long-path prefix", "\\\\?\\D:\\a", "/zrv-nowhere/data/a"},
      {"1252 names become UTF-8", "D:\\caf\xE9\\\x80.txt", "/zrv-nowhere/data/caf\xC3\xA9/\xE2\x82\xAC.txt"},
      {"cut at a zero byte", std::string("D:\\a\0\\b", 7), "/zrv-nowhere/data/a"},
      {"unmapped drive has no host path", "E:\\x", ""},
      {"no drive letter", "1:\\x", ""},
      {"network path without a network root", "\\\\server\\share\\x", ""},
      {"network path with the long prefix", "\\\\?\\UNC\\server\\share", ""},
      {"empty", "", ""},
      {"relative path stays relative", "zrv-rel-a\\b", "zrv-rel-a/b"},
      {"leading dot-dot of a relative path is kept", "..\\zrv-rel-x", "../zrv-rel-x"},
      {"relative dot-dot climbs past what it removed", "zrv-a\\..\\..\\zrv-b\\", "../zrv-b/"},
      {"relative path that resolves to nothing", "zrv-a\\..", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(toHost(c.windows), c.host) << c.name;

  // Set only now, because the table above expects network paths to be empty without a network
  // root. Server and share become ordinary folders below it, and ".." cannot climb out of it.
  setNetworkRoot("/zrv-nowhere/net");
  EXPECT_EQ(toHost("\\\\Srv\\Pub\\a.txt"), "/zrv-nowhere/net/Srv/Pub/a.txt");
  EXPECT_EQ(toHost("\\\\Srv\\..\\..\\x"), "/zrv-nowhere/net/x");
  EXPECT_EQ(toWindows("/zrv-nowhere/net/Srv/Pub/a.txt"), "\\\\Srv\\Pub\\a.txt");
}

// E: lies inside D:, so "/zrv-nowhere/data/sub/y" fits the roots of C:, D: and E:, and the longest
// one decides. A character without a 1252 byte becomes "?", so such a name does not survive the
// way back.
TEST_F(PathMapTest, HostPathsToWindows) {
  setDrive('D', "/zrv-nowhere/data");
  setDrive('E', "/zrv-nowhere/data/sub");
  struct Case {
    const char* name;
    std::string host;
    std::string windows;
  };
  const Case cases[] = {
      {"host root is C:", "/", "C:\\"},
      {"plain absolute path", "/home/ann/a.txt", "C:\\home\\ann\\a.txt"},
      {"drive root", "/zrv-nowhere/data", "D:\\"},
      {"folder keeps its trailing separator", "/zrv-nowhere/data/x/", "D:\\x\\"},
      {"a root is matched by whole elements only", "/zrv-nowhere/database/x", "C:\\zrv-nowhere\\database\\x"},
      {"longest root wins", "/zrv-nowhere/data/sub/y", "E:\\y"},
      {"dots and repeated slashes", "/a/./b//c/../d", "C:\\a\\b\\d"},
      {"relative stays relative", "rel/dir/f", "rel\\dir\\f"},
      {"UTF-8 becomes 1252, unknown characters ?", "/caf\xC3\xA9/\xE4\xB8\xAD", "C:\\caf\xE9\\?"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(toWindows(c.host), c.windows) << c.name;

  for (const char* host : {"/zrv-nowhere/data/a/b.txt", "/zrv-nowhere/data/sub/q/", "/usr/zrv-x"}) {
    EXPECT_EQ(toHost(toWindows(host)), host) << host;
  }

  // Without C: no root covers the whole host any more, and a path outside the remaining drives
  // gives an empty string, not an error.
  clearDrive('C');
  EXPECT_EQ(toWindows("/home/x"), "") << "outside every drive";
  EXPECT_EQ(toWindows("/zrv-nowhere/data/q"), "D:\\q");
  EXPECT_EQ(toHost("C:\\x"), "");
}

TEST_F(PathMapTest, DriveTable) {
  setDrive('Z', "/mnt/z");
  std::vector<Drive> list = drives();
  // Stops the test here on a wrong size, since the lines below index the list.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].letter, 'C');
  EXPECT_EQ(list[0].hostRoot, "/");
  EXPECT_EQ(list[1].letter, 'Z');
  EXPECT_EQ(list[1].hostRoot, "/mnt/z");
  EXPECT_EQ(drive('z')->hostRoot, "/mnt/z");
  clearDrive('Z');
  EXPECT_FALSE(drive('Z'));
  // A letter that is not one, a relative root and an empty root must each be refused.
  // ADD_FAILURE() is reached only when setDrive() did not throw.
  for (auto bad : {std::pair<char, const char*>{'1', "/x"}, {'D', "relative"}, {'D', ""}}) {
    try {
      setDrive(bad.first, bad.second);
      ADD_FAILURE() << bad.first << " " << bad.second;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::InvalidCall);
    }
  }
}

// Needs a host file system that tells case apart, as "a.txt" and "A.txt" must be two files. A name
// that exists as written wins; otherwise a single match without regard to case replaces it, and
// with two matches it stays as written. This goes element by element: "T:\mixed\a.TXT" finds the
// folder "Mixed" but keeps "a.TXT". After a missing element the rest is kept unchanged.
TEST_F(PathMapTest, NamesAreFoundWithoutRegardToCase) {
  touch("Docs/Report.TXT");
  touch("Mixed/a.txt");
  touch("Mixed/A.txt");
  touch("\xC3\x9C" "bung/Stra\xC3\x9F" "e.txt");  // "Übung/Straße.txt" in UTF-8
  touch("Wide/\xE4\xB8\xAD.txt");                  // a name 1252 cannot spell
  setDrive('T', root_);
  const std::string r = root_ + "/";
  struct Case {
    const char* name;
    std::string windows;
    std::string host;
  };
  const Case cases[] = {
      {"folder and file differ in case", "T:\\docs\\REPORT.txt", r + "Docs/Report.TXT"},
      {"folder with trailing separator", "T:\\DOCS\\", r + "Docs/"},
      {"exists as written", "T:\\Mixed\\a.txt", r + "Mixed/a.txt"},
      {"two matches keep the name as written", "T:\\mixed\\a.TXT", r + "Mixed/a.TXT"},
      {"umlauts as written", "T:\\\xDC" "bung\\Stra\xDF" "e.txt", r + "\xC3\x9C" "bung/Stra\xC3\x9F" "e.txt"},
      {"umlauts in other case", "T:\\\xFC" "BUNG\\STRA\xDF" "E.TXT", r + "\xC3\x9C" "bung/Stra\xC3\x9F" "e.txt"},
      {"nothing below a missing element is looked up", "T:\\docs\\gone\\report.txt", r + "Docs/gone/report.txt"},
      {"missing folder keeps the rest as written", "T:\\nothere\\Docs", r + "nothere/Docs"},
      {"a ? never stands for a name 1252 cannot spell", "T:\\wide\\?.TXT", r + "Wide/?.TXT"},
      {"dot-dot is resolved before the lookup", "T:\\docs\\..\\MIXED\\", r + "Mixed/"},
      {"file in other case in a folder as written", "T:\\Docs\\report.txt", r + "Docs/Report.TXT"},
      {"new file in a folder as written", "T:\\Docs\\New.txt", r + "Docs/New.txt"},
      {"new file in a folder in other case", "T:\\DOCS\\New.txt", r + "Docs/New.txt"},
      {"file with a trailing separator", "T:\\Docs\\Report.TXT\\", r + "Docs/Report.TXT/"},
      {"file in other case with a trailing separator", "T:\\Docs\\REPORT.txt\\", r + "Docs/Report.TXT/"},
  };
  for (const auto& c : cases) EXPECT_EQ(toHost(c.windows), c.host) << c.name;

  // Relative paths are looked up in the current folder.
  fs::path saved = fs::current_path();
  // The current folder belongs to the whole process, so it must be put back before TearDown()
  // removes the folder it points to.
  fs::current_path(root_);
  EXPECT_EQ(toHost("DOCS\\report.txt"), "Docs/Report.TXT");
  EXPECT_EQ(toHost("docs"), "Docs");
  EXPECT_EQ(toHost("New.txt"), "New.txt");
  fs::current_path(saved);
}

// A folder's modification time set far back, to a time of its own per call: a change the kept
// listing must see however coarse the file system's clock is.
void ageFolder(const std::string& host) {
  // Static, so that each call moves on by ten seconds and no two calls in a run set the same time.
  // Call this after changing the folder: creating or removing a file sets the modification time to
  // now and would overwrite it.
  static time_t back = 1000000000;
  back += 10;
  const timespec times[2] = {{back, 0}, {back, 0}};
  // A failed ASSERT leaves only this helper; the calling test runs on.
  ASSERT_EQ(::utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
}

// The steps build on each other: files made or removed in one are what the next lookups expect, so
// their order matters.
TEST_F(PathMapTest, KeptListingsAnswerAsToHostWhileFoldersChange) {
  touch("Docs/Report.TXT");
  touch("Mixed/a.txt");
  touch("Mixed/A.txt");
  setDrive('T', root_);
  const std::string r = root_ + "/";
  KeptListings kept;
  const char* lookups[] = {"T:\\docs\\REPORT.txt", "T:\\Docs\\report.txt", "T:\\mixed\\a.TXT", "T:\\Docs\\New.txt",
                           "T:\\DOCS\\New.txt",    "T:\\Docs\\REPORT.txt\\", "T:\\nothere\\x.txt"};
  // Twice: the second round answers from what the first one kept.
  for (int round = 0; round < 2; ++round)
    for (const char* p : lookups) EXPECT_EQ(kept.toHost(p), toHost(p)) << p << " round " << round;

  // What the lookup saw of its answer.
  KeptListings::Seen seen;
  // The same Seen is passed to each lookup, so every call must overwrite what the last one left. A
  // name that exists as written is examined directly, and so is one without any match, which gives
  // looked but not there.
  EXPECT_EQ(kept.toHost("T:\\Docs\\Report.TXT", &seen), r + "Docs/Report.TXT");
  EXPECT_TRUE(seen.looked && seen.there && !seen.folder && !seen.link);
  EXPECT_EQ(kept.toHost("T:\\Docs\\", &seen), r + "Docs/");
  EXPECT_TRUE(seen.looked && seen.there && seen.folder);
  EXPECT_EQ(kept.toHost("T:\\Docs\\New.txt", &seen), r + "Docs/New.txt");
  EXPECT_TRUE(seen.looked && !seen.there);
  EXPECT_EQ(kept.toHost("T:\\Docs\\report.txt", &seen), r + "Docs/Report.TXT");
  EXPECT_FALSE(seen.looked);  // the match from the listing was not looked at

  // The caller's own new file joins the kept listing.
  touch("Docs/New.txt");
  // Tells the cache of the new name directly, so no ageFolder() is needed before the lookup in
  // another case.
  kept.added(r + "Docs/New.txt");
  EXPECT_EQ(kept.toHost("T:\\docs\\NEW.TXT"), r + "Docs/New.txt");
  // A second spelling of it, made by someone else: neither is chosen any more.
  touch("Docs/NEW.txt");
  ageFolder(r + "Docs/");
  // "new.TXT" now fits both "New.txt" and "NEW.txt", so it comes back as written, the same as
  // without a cache.
  EXPECT_EQ(kept.toHost("T:\\Docs\\new.TXT"), r + "Docs/new.TXT");
  EXPECT_EQ(toHost("T:\\Docs\\new.TXT"), r + "Docs/new.TXT");
  // Files made and removed by others are seen once the folder has changed.
  touch("Docs/Other.txt");
  fs::remove(r + "Docs/Report.TXT");
  ageFolder(r + "Docs/");
  EXPECT_EQ(kept.toHost("T:\\Docs\\OTHER.TXT"), r + "Docs/Other.txt");
  // "Report.TXT" is gone, so the name comes back as asked; a stale listing would still answer
  // "Report.TXT".
  EXPECT_EQ(kept.toHost("T:\\Docs\\report.txt"), r + "Docs/report.txt");
  // A folder removed and made again is read again, and so is everything after forget.
  fs::remove_all(r + "Mixed");
  touch("Mixed/Only.txt");
  ageFolder(r + "Mixed/");
  EXPECT_EQ(kept.toHost("T:\\Mixed\\only.TXT"), r + "Mixed/Only.txt");
  touch("Mixed/Second.txt");
  // The folder is deliberately not aged after the second file, so forget() alone must make the
  // next lookup read it again.
  kept.forget();
  EXPECT_EQ(kept.toHost("T:\\Mixed\\SECOND.txt"), r + "Mixed/Second.txt");
  // Adding to a folder that is not kept, or is gone, changes nothing.
  kept.added(r + "Elsewhere/x.txt");
  // The file was announced but never created. An answer of "x.txt" would mean that the cache had
  // invented a listing for the folder.
  EXPECT_EQ(kept.toHost("T:\\Elsewhere\\X.TXT"), r + "Elsewhere/X.TXT");
}

// The desktop and documents folders come from user-dirs.dirs, with $HOME replaced. Pictures has no
// entry there and falls back to a folder below home. The relative XDG_DATA_HOME is ignored, which
// leaves ".local/share". Favorites has no counterpart and gives an empty string.
TEST_F(PathMapTest, SpecialFoldersFollowXdgAndEndInABackslash) {
  const std::string home = root_ + "/home";
  fs::create_directories(home + "/cfg");
  std::ofstream(home + "/cfg/user-dirs.dirs") << "# written by the desktop\n"
                                              << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                              << "XDG_DOCUMENTS_DIR=\"/zrv-docs\"\n";
  EnvScope h("HOME", home.c_str());
  EnvScope c("XDG_CONFIG_HOME", (home + "/cfg").c_str());
  EnvScope d("XDG_DATA_HOME", "relative/is/ignored");
  // Taken while C: is the only drive. After H: is mapped to the same folder below, the result
  // would be "H:\" and the added backslash would double.
  const std::string w = toWindows(home) + "\\";
  struct Case {
    SpecialFolder folder;
    std::string windows;
  };
  const Case cases[] = {
      {SpecialFolder::Profile, w},
      {SpecialFolder::Desktop, w + "Schreibtisch\\"},
      {SpecialFolder::DesktopFolder, w + "Schreibtisch\\"},
      {SpecialFolder::Documents, "C:\\zrv-docs\\"},
      {SpecialFolder::Pictures, w + "Pictures\\"},
      {SpecialFolder::AppData, w + "cfg\\"},
      {SpecialFolder::LocalAppData, w + ".local\\share\\"},
      {SpecialFolder::Programs, w + ".local\\share\\applications\\"},
      {SpecialFolder::Startup, w + "cfg\\autostart\\"},
      {SpecialFolder::CommonAppData, "C:\\var\\lib\\"},
      {SpecialFolder::ProgramFiles, "C:\\opt\\"},
      {SpecialFolder::Favorites, ""},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(folders::windowsPath(k.folder), k.windows) << static_cast<int>(k.folder);
  }

  // By number: flag bits are ignored, unknown numbers give nothing, everything known ends in "\".
  EXPECT_EQ(folders::windowsPath(0x8005), "C:\\zrv-docs\\");
  EXPECT_EQ(folders::windowsPath(0x77), "");
  for (int n = 0; n < 0x40; ++n) {
    std::string f = folders::windowsPath(n);
    // Numbers without a folder give an empty string, on which back() must not be called.
    if (!f.empty()) EXPECT_EQ(f.back(), '\\') << n;
  }
  std::string temp = folders::windowsPath(SpecialFolder::Temp);
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_EQ(folders::hostPath(SpecialFolder::System).back(), '/');

  // A drive over the home folder and an override both show through.
  setDrive('H', home);
  // H: has a longer root than C: and wins. The home folder is exactly that root, so nothing
  // follows the drive.
  EXPECT_EQ(folders::windowsPath(SpecialFolder::Profile), "H:\\");
  folders::setHost(SpecialFolder::Windows, "/zrv-win");
  EXPECT_EQ(folders::windowsPath(SpecialFolder::Windows), "C:\\zrv-win\\");
  // An empty host path takes the override back, and the default "/usr" shows again. TearDown()
  // itself calls only resetDrives(), so the test undoes the override here.
  folders::setHost(SpecialFolder::Windows, "");
  EXPECT_EQ(folders::windowsPath(SpecialFolder::Windows), "C:\\usr\\");
}

}  // namespace
}  // namespace zrv::path
