// The file toolbox: single files, folders and listings, drives, whole-file content and downloads.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/app/cls_Process.h"
#include "classlib/core/Services.h"
#include "classlib/core/sys_Global.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_File.h"
#include "classlib/system/FileToolHost.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_FileToolNetwork.h"
#include "platform/AppInfo.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "tests/classlib/internet/LoopbackServers.h"
#include "tests/support/Helpers.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;

// Shared fixture for the tool tests. Tests create and inspect files through host names, while the
// tool is given Windows names, so each check crosses the path mapping. One temporary folder and
// one tool exist per test, so no state passes from one test to the next through them.
class FileToolTest : public ::testing::Test {
 protected:
  // The Windows name of a host name in the test's folder.
  std::string w(const std::string& name = "") const { return path::toWindows(dir_.file(name)); }
  // The folder form ends in a backslash, so tests can append a mask directly, as in folder() +
  // "*.txt". By contrast w("A") carries no backslash, and several tests depend on that difference.
  std::string folder() const { return path::folderForm(path::toWindows(dir_.path().string())); }
  // Creates the parent folders first, so a nested name such as "A/deep/y.txt" works in one call.
  // The stream is a temporary that closes at the end of the statement, so the bytes are on file
  // before the tool looks. An existing file is replaced.
  void write(const std::string& name, const std::string& content) const {
    fs::create_directories(fs::path(dir_.file(name)).parent_path());
    std::ofstream(dir_.file(name), std::ios::binary) << content;
  }
  // Reads through the host file system and not through the tool, so a fault in the tool's reading
  // cannot hide one in its writing. A missing file reads as an empty string; tests that care about
  // existence check it separately.
  std::string content(const std::string& name) const {
    std::ifstream in(dir_.file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Turns a null collection into the single entry "<Nothing>", so a comparison with an empty
  // vector fails for a null result. That keeps "nothing found" apart from "no list at all".
  std::vector<std::string> items(const Ref<cls_Collection>& list) const {
    return list ? list->items() : std::vector<std::string>{"<Nothing>"};
  }
  // Whether the folder's file system keeps extended attributes of the user namespace.
  bool keepsAttributes() const {
    // Tries a real attribute on a real file, because support depends on where the temporary folder
    // is mounted. The file "probe" stays in the folder afterwards, so a test that calls this and
    // then lists everything would see it.
    write("probe", "");
    return ::setxattr(dir_.file("probe").c_str(), "user.zrv.probe", "1", 1, 0) == 0;
  }

  // Declared before the tool, so it is destroyed after it: the folder outlives the object working
  // in it.
  test::TempFolder dir_;
  Ref<cls_FileTool> tool_ = make<cls_FileTool>();
};

// Runs a call and returns "source: description" of the error it raises, so one comparison covers
// both the reporting method and the text. Exceptions of other types pass through and fail the
// test.
std::string fileToolError(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.source() + ": " + e.description();
  }
  return "no error";
}

// ---- texts and numbers ----

TEST(FileToolTexts, SizeFormatGroupsKilobytesWithDots) {
  // The size is divided by 1024 and cut, not rounded: 1234567890 / 1024 is 1205632.7, shown as
  // 1.205.632. Positive sizes below 1024 are lifted to 1, and negative ones count as 0.
  const struct {
    double size;
    const char* text;
  } cases[] = {
      {1234567890, "1.205.632 KB"}, {1048576, "1.024 KB"}, {1024000, "1.000 KB"}, {1536, "1 KB"},
      {1023, "1 KB"},  // every non-empty size shows at least 1 KB
      {1, "1 KB"},     {0, "0 KB"},         {1023.9, "1 KB"},  {-5, "0 KB"},
      {5e12, "4.882.812.500 KB"},  // beyond 32 bits
  };
  cls_FileTool tool;
  for (const auto& c : cases) EXPECT_EQ(tool.SIZEFORMAT(c.size), c.text) << c.size;
}

TEST(FileToolTexts, VersionTextsBecomeOneNumber) {
  // The number is first * 100000 + second * 1000 + third: "1.2.3" gives 100000 + 2000 + 3 =
  // 102003. A fourth part is ignored, leading zeros do not count, "1 Beta" reads as 1 and "x" as
  // 0.
  const struct {
    const char* text;
    int32_t number;
  } cases[] = {
      {"1.2.3", 102003}, {"5", 500000},        {"1.2.3.4", 102003}, {"", 0},
      {"1.02.0005", 102005}, {"2.1 Beta", 201000}, {"x.1", 1000},
  };
  cls_FileTool tool;
  for (const auto& c : cases) EXPECT_EQ(tool.VERSION2LONG(c.text), c.number) << c.text;
}

// ---- existence, deletion, size ----

TEST_F(FileToolTest, ExistsFindsFilesButNotFolders) {
  write("a.txt", "x");
  write("sub/b.dat", "y");
  EXPECT_TRUE(tool_->EXISTS(w("a.txt")));
  EXPECT_TRUE(tool_->EXISTS(w("A.TXT"))) << "the case of a name does not matter";
  EXPECT_FALSE(tool_->EXISTS(""));
  EXPECT_FALSE(tool_->EXISTS(w("sub")));
  EXPECT_FALSE(tool_->EXISTS(w("sub") + "\\"));
  EXPECT_FALSE(tool_->EXISTS(w("missing.txt")));
  // With a mask the question is whether at least one file matches, so "*.txt" succeeds through
  // a.txt and "*.doc" fails.
  EXPECT_TRUE(tool_->EXISTS(w("*.txt")));
  EXPECT_TRUE(tool_->EXISTS(w("sub") + "\\?.DAT"));
  EXPECT_FALSE(tool_->EXISTS(w("*.doc")));
}

TEST_F(FileToolTest, ExistsFindsHiddenFilesByNameButNotByMask) {
  if (!keepsAttributes()) GTEST_SKIP() << "the file system keeps no extended attributes";
  write("secret.txt", "x");
  // Value 2 is the hidden attribute. Linux has no such flag, so it is kept in an extended
  // attribute, hence the skip above where those are not available.
  tool_->ATTRIB(w("secret.txt"), 2);
  EXPECT_EQ(cls_FileTool::attributesOf(w("secret.txt")), 2);
  EXPECT_TRUE(tool_->EXISTS(w("secret.txt")));
  EXPECT_FALSE(tool_->EXISTS(w("secret.*"))) << "the directory search leaves hidden entries out";
}

TEST_F(FileToolTest, DeleteRemovesReadOnlyFilesAndReportsMissingOnes) {
  write("ro.txt", "x");
  // Value 1 is the read-only attribute. DELETE has to succeed in spite of it, without the caller
  // clearing it first.
  tool_->ATTRIB(w("ro.txt"), 1);
  EXPECT_EQ(cls_FileTool::attributesOf(w("ro.txt")) & 1, 1);
  EXPECT_TRUE(tool_->DELETE(w("ro.txt")));
  EXPECT_FALSE(fs::exists(dir_.file("ro.txt")));

  // The second argument switches error raising off: the same missing file gives a plain false here
  // and an error in the next check.
  EXPECT_FALSE(tool_->DELETE(w("ro.txt"), false));
  EXPECT_EQ(fileToolError([&] { tool_->DELETE(w("ro.txt")); }),
            "FILE_DO_DELETE: File '" + w("ro.txt") + "' does not exist");
}

TEST_F(FileToolTest, SizeReadsCutsAndExtendsThroughTheFileLengthLibrary) {
  write("s.bin", "0123456789");
  EXPECT_EQ(tool_->SIZE(w("s.bin")), 10);
  EXPECT_EQ(tool_->SIZE(w("none.bin")), 0);
  // Setting the size changes the file in place: 4 keeps the first four bytes, and the later 6
  // appends two zero bytes and does not bring back the "45" that was cut.
  tool_->letSIZE(w("s.bin"), 4);
  EXPECT_EQ(content("s.bin"), "0123");
  tool_->letSIZE(w("s.bin"), 6);
  // The explicit length 6 is needed, since a string built from the literal alone would end at the
  // first zero byte.
  EXPECT_EQ(content("s.bin"), std::string("0123\0\0", 6));
  tool_->letSIZE(w("none.bin"), 6);
  EXPECT_FALSE(fs::exists(dir_.file("none.bin"))) << "a missing file is left alone";
}

TEST_F(FileToolTest, SizeOfAFileBeyondTwoGigabytesIsClamped) {
  write("big.bin", "");
  // 3 << 30 is 3221225472 bytes, above the 2147483647 an int32_t can hold. Truncating upward makes
  // a file with a hole, so the test needs hardly any disk space.
  if (::truncate(dir_.file("big.bin").c_str(), int64_t{3} << 30) != 0) GTEST_SKIP() << "no sparse files here";
  EXPECT_EQ(tool_->SIZE(w("big.bin")), INT32_MAX);
}

// ---- temporary files ----

TEST_F(FileToolTest, TemporaryFilesHoldALineEndAndCarryTheirMarks) {
  // Called without a mark, the method uses "zrv-temp-" as the mark, which is why that text appears
  // twice in the name expected below.
  const std::string a = tool_->TEMPORARY();
  const std::string b = tool_->TEMPORARY("job");
  ASSERT_NE(a, b);
  for (const std::string& name : {a, b}) {
    const std::string host = path::toHost(name);
    std::ifstream in(host, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(host.c_str(), &st), 0);
    // Only the owner may read or write the file; the mask 0777 strips the file type bits before
    // comparing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::unlink(host.c_str());
  }
  const std::string thread = std::to_string(app::threadId());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // rest of the name varies and is left unchecked.
  EXPECT_EQ(a.rfind(tool_->TEMPDIR() + "zrv-temp-" + thread + "-zrv-temp-", 0), 0u) << a;
  EXPECT_EQ(b.rfind(tool_->TEMPDIR() + "zrv-temp-" + thread + "-job-", 0), 0u) << b;
  EXPECT_TRUE(a.ends_with(".zrv-tmp"));

  const std::string name = tool_->TEMPNAME("");
  // An empty mark leaves nothing between its two hyphens, so the thread number is followed by
  // "--".
  EXPECT_NE(name.find("-" + thread + "--"), std::string::npos) << name;
  EXPECT_FALSE(tool_->EXISTS(name)) << "TEMPNAME creates nothing";
  EXPECT_TRUE(tool_->TEMPDIR().ends_with("\\"));
}

// ---- dates and times ----

TEST_F(FileToolTest, DatesCompareAndMissingFilesAnswerAsTheyShould) {
  write("old.txt", "1");
  write("new.txt", "2");
  const auto now = fs::file_time_type::clock::now();
  // The times are set explicitly because two files written one after the other could carry the
  // same time stamp.
  fs::last_write_time(dir_.file("old.txt"), now - std::chrono::hours(48));
  fs::last_write_time(dir_.file("new.txt"), now);
  EXPECT_EQ(tool_->DATECOMPARE(w("new.txt"), w("old.txt")), ID_FileCompare_FirstIsNewer);
  EXPECT_EQ(tool_->DATECOMPARE(w("old.txt"), w("new.txt")), ID_FileCompare_FirstIsOlder);
  EXPECT_EQ(tool_->DATECOMPARE(w("old.txt"), w("old.txt")), ID_FileCompare_BothAreEqual);
  // A missing file ranks below an existing one, and two missing files are equal. None of these
  // comparisons raises an error, unlike DATETIME with its default.
  EXPECT_EQ(tool_->DATECOMPARE(w("x"), w("y")), ID_FileCompare_BothAreEqual);
  EXPECT_EQ(tool_->DATECOMPARE(w("x"), w("old.txt")), ID_FileCompare_FirstIsOlder);
  EXPECT_EQ(tool_->DATECOMPARE(w("old.txt"), w("x")), ID_FileCompare_FirstIsNewer);

  EXPECT_LT(tool_->DATETIME(w("old.txt")).serial, tool_->DATETIME(w("new.txt")).serial);
  EXPECT_EQ(tool_->DATETIME(w("x"), false).serial, 0);
  EXPECT_EQ(fileToolError([&] { tool_->DATETIME(w("x")); }), "FILE_GET_DATETIME: File '" + w("x") + "' does not exist");
  EXPECT_EQ(tool_->DATETDC(w("x"), false), "");
  EXPECT_EQ(fileToolError([&] { tool_->DATETDC(w("x")); }), "FILE_GET_TDC: File '" + w("x") + "' does not exist");
  EXPECT_FALSE(tool_->DATETDC(w("new.txt")).empty());
  // The error names FILE_GET_DATETIME, which shows that NEWER reads its dates through that method
  // and lets its error pass.
  EXPECT_EQ(fileToolError([&] { tool_->NEWER(w("new.txt"), w("x")); }),
            "FILE_GET_DATETIME: File '" + w("x") + "' does not exist");
  EXPECT_TRUE(tool_->UPDATE(w("x"), w("y"))) << "a missing installed file is replaced without reading the new one";
  // The first argument is the new file and the second the installed one. The answer is true when
  // the installed file is missing or older, so swapping the arguments turns it to false.
  EXPECT_TRUE(tool_->UPDATE(w("new.txt"), w("old.txt")));
  EXPECT_FALSE(tool_->UPDATE(w("old.txt"), w("new.txt")));
}

TEST_F(FileToolTest, TimeInfoCopiesAccessAndWriteTimesToAnotherFile) {
  write("from.txt", "1");
  write("to.txt", "2");
  // Whole seconds: file times keep 100-nanosecond steps.
  const auto then = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
  fs::last_write_time(dir_.file("from.txt"), then);
  const std::string info = tool_->TIMEINFO(w("from.txt"));
  ASSERT_FALSE(info.empty());
  tool_->letTIMEINFO(w("to.txt"), info);
  EXPECT_EQ(fs::last_write_time(dir_.file("to.txt")), fs::last_write_time(dir_.file("from.txt")));
  // Six values: creation (cannot be set here), last access and last write, each as two halves.
  auto pieces = [](const std::string& package) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at; (at = package.find('\b', start)) != std::string::npos; start = at + 1) {
      out.push_back(package.substr(start, at - start));
    }
    return out;
  };
  const auto from = pieces(info);
  const auto to = pieces(tool_->TIMEINFO(w("to.txt")));
  ASSERT_EQ(from.size(), 12u);
  ASSERT_EQ(to.size(), 12u);
  // Twelve pieces for three times make four pieces each. Skipping the first four leaves out the
  // creation time, which differs between the two files, and compares last access and last write.
  EXPECT_EQ(std::vector<std::string>(from.begin() + 4, from.end()), std::vector<std::string>(to.begin() + 4, to.end()));

  const auto before = fs::last_write_time(dir_.file("to.txt"));
  // An empty package is what TIMEINFO returns for a missing or held file, so writing it back must
  // leave the target's times alone.
  tool_->letTIMEINFO(w("to.txt"), "");
  EXPECT_EQ(fs::last_write_time(dir_.file("to.txt")), before);
  EXPECT_EQ(tool_->TIMEINFO(w("missing.txt")), "");
}

// ---- access, locks, attributes ----

TEST_F(FileToolTest, AccessTellsWhetherAFileMayBeChangedNow) {
  write("free.txt", "x");
  // A missing file counts as changeable, since nothing stands in the way of creating it.
  EXPECT_TRUE(tool_->ACCESS(w("missing.txt")));
  EXPECT_TRUE(tool_->ACCESS(w("free.txt")));
  EXPECT_EQ(content("free.txt"), "x");
  // The scratch name is the file's own name with the extension CAS. The check must leave neither
  // such a file behind nor altered content.
  EXPECT_FALSE(fs::exists(dir_.file("free.CAS")));

  // Read-only by the attribute holds for a superuser too.
  write("ro.txt", "x");
  tool_->ATTRIB(w("ro.txt"), 1);
  EXPECT_FALSE(tool_->ACCESS(w("ro.txt")));
  tool_->ATTRIB(w("ro.txt"), 0);
  EXPECT_TRUE(tool_->ACCESS(w("ro.txt")));

  // A file a record file of ours has open is held.
  write("held.txt", "x");
  {
    auto file = make<cls_File>();
    // The lock lives as long as the record file is open. While it does, ACCESS, TIMEINFO and STORE
    // all give their failure answer; the last argument of STORE keeps it from raising. The same
    // ACCESS call succeeds once CLOSEURL has run.
    file->OPENURL(w("held.txt"), 5);
    EXPECT_FALSE(tool_->ACCESS(w("held.txt")));
    EXPECT_EQ(tool_->TIMEINFO(w("held.txt")), "");
    EXPECT_FALSE(tool_->STORE(w("held.txt"), "y", "", false));
    file->CLOSEURL();
  }
  EXPECT_TRUE(tool_->ACCESS(w("held.txt")));

  // A file of the scratch name is never touched.
  write("busy.txt", "x");
  // A neighbour already occupies the scratch name. ACCESS still has to answer true, and neither
  // file may be overwritten, moved or deleted.
  write("busy.CAS", "keep");
  EXPECT_TRUE(tool_->ACCESS(w("busy.txt")));
  EXPECT_EQ(content("busy.CAS"), "keep");
  EXPECT_EQ(content("busy.txt"), "x");
}

TEST_F(FileToolTest, RecordFilesHoldTheirLocksWhileOpen) {
  write("r.txt", "x");
  const std::string host = dir_.file("r.txt");
  auto reader = make<cls_File>();
  reader->OPENURL(w("r.txt"), 1);
  // isHeld takes the host name, not the Windows name the tool's methods take.
  EXPECT_TRUE(filetool::isHeld(host));
  reader->CLOSEURL();
  EXPECT_FALSE(filetool::isHeld(host));
  auto writer = make<cls_File>();
  writer->OPENURL(w("r.txt"), 2);
  EXPECT_TRUE(filetool::isHeld(host)) << "output holds the file it replaces";
  writer->CLOSEURL();
  EXPECT_FALSE(filetool::isHeld(host));
}

TEST_F(FileToolTest, AttributesKeepHiddenSystemAndArchive) {
  if (!keepsAttributes()) GTEST_SKIP() << "the file system keeps no extended attributes";
  write("f.txt", "x");
  // The sum is 39: read-only 1, hidden 2, system 4 and archive 32. Reading back the same sum shows
  // that the bits do not disturb each other.
  tool_->ATTRIB(w("f.txt"), 1 + 2 + 4 + 32);
  EXPECT_EQ(cls_FileTool::attributesOf(w("f.txt")), 1 + 2 + 4 + 32);
  struct stat st {};
  ::stat(dir_.file("f.txt").c_str(), &st);
  // Read-only is also visible to other programs: all three write permission bits are gone.
  EXPECT_EQ(st.st_mode & 0222, 0u);
  // Without a value ATTRIB clears everything, the read-only state included.
  tool_->ATTRIB(w("f.txt"));
  EXPECT_EQ(cls_FileTool::attributesOf(w("f.txt")), 0);
  // This test creates no entry named "sub", so this is the answer for a missing name: 0 and no
  // error.
  EXPECT_EQ(cls_FileTool::attributesOf(w("sub")), 0);
  tool_->ATTRIB(w("missing.txt"), 2);  // ignored
}

// ---- listings ----

class ListingTest : public FileToolTest {
 protected:
  // Four files at the top, two below A and one below B, seven in all; counts in the tests below
  // rest on this. The extensions differ in case and Makefile has none, to exercise the mask rules.
  void SetUp() override {
    write("a.txt", "");
    write("b.doc", "");
    write("Makefile", "");
    write("C.TXT", "");
    write("A/x.txt", "");
    write("A/deep/y.txt", "");
    write("B/z.doc", "");
    std::ofstream(other_.file("o.txt")) << "";
  }
  // A folder outside the listed tree, for links to point at.
  std::string outside(const std::string& name = "") const { return other_.file(name); }

  // Holds o.txt. If a listing or a deletion followed a link, this file would show up in the result
  // or disappear.
  test::TempFolder other_;
};

TEST_F(ListingTest, MasksFollowThePlatformsRules) {
  const struct {
    const char* mask;
    // Sorting is by byte value, so capitals come before small letters: "C.TXT" and "Makefile"
    // precede "a.txt". "*.*" also finds names without a dot, and "*." finds only those.
    std::vector<std::string> names;  // sorted
  } cases[] = {
      {"*.*", {"C.TXT", "Makefile", "a.txt", "b.doc"}},
      {"", {"C.TXT", "Makefile", "a.txt", "b.doc"}},
      {"*.txt", {"C.TXT", "a.txt"}},
      {"*.", {"Makefile"}},
      {"?.TXT", {"C.TXT", "a.txt"}},
      {"makefile", {"Makefile"}},
      {"*.txt;*.doc", {"C.TXT", "a.txt", "b.doc"}},
      {"*.xyz", {}},
  };
  for (const auto& c : cases) {
    // The three flags after the mask ask for folders instead of files, for subfolders too, and for
    // full names. Here all are off, so bare file names of one folder come back.
    Ref<cls_Collection> list = tool_->CONTENT(folder() + c.mask, false, false, false);
    ASSERT_TRUE(list);
    std::vector<std::string> got = list->items();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.names) << c.mask;
  }
}

TEST_F(ListingTest, SeveralMasksListInTheirOrderAndOnce) {
  // "*.txt" yields two files, "*.doc" adds b.doc as the third, and "a.*" finds a.txt again, which
  // is not added twice. The blank after the first semicolon is ignored. Positions in the
  // collection start at 1.
  const auto list = tool_->CONTENT(folder() + "*.txt; *.doc;a.*", false, false, false);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->count(), 3);
  EXPECT_TRUE(list->ITEM(3) == "b.doc");
  const auto rest = tool_->CONTENT(folder() + "*.doc;", false, false, false);
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->ITEM(1), "b.doc") << "the empty piece lists everything else after";
  // One file from "*.doc" plus the three remaining ones from the empty mask; b.doc is not
  // repeated.
  EXPECT_EQ(rest->count(), 4);
}

TEST_F(ListingTest, FoldersEndInABackslashAndFullNamesCarryTheFolder) {
  // A link to a folder is listed like a folder, with the closing backslash.
  fs::create_symlink(outside(), dir_.file("link"));
  std::vector<std::string> got = items(tool_->CONTENT(folder(), true));
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{folder() + "A\\", folder() + "B\\", folder() + "link\\"}));
  EXPECT_EQ(items(tool_->CONTENT(w("A"))), (std::vector<std::string>{}))
      << "a folder named without its backslash matches only itself, as a folder";
  EXPECT_EQ(items(tool_->CONTENT(w("A"), true)), (std::vector<std::string>{w("A") + "\\"}));
}

TEST_F(ListingTest, ARecursiveListingIsDepthFirstAndNeverFollowsLinks) {
  fs::create_symlink(outside(), dir_.file("A/link"));
  const auto list = tool_->CONTENT(folder() + "*.txt", false, true, false);
  ASSERT_TRUE(list);
  std::vector<std::string> got = list->items();
  // The folder's own matches first (in enumeration order), then A's subtree, then B's.
  ASSERT_EQ(got.size(), 4u);
  // The order within one folder is up to the host file system, so only the first two entries are
  // sorted before comparing. The positions of the entries from A are fixed and checked directly.
  std::vector<std::string> own(got.begin(), got.begin() + 2);
  std::sort(own.begin(), own.end());
  EXPECT_EQ(own, (std::vector<std::string>{"C.TXT", "a.txt"}));
  EXPECT_EQ(got[2], "A\\x.txt");
  EXPECT_EQ(got[3], "A\\deep\\y.txt");
  EXPECT_EQ(list->RULE, ID_CollRule_Unique);

  const auto folders = tool_->CONTENT(folder() + "*.*", true, true, true);
  ASSERT_TRUE(folders);
  EXPECT_TRUE(folders->EXISTS(folder() + "A\\link\\")) << "a link is listed where it matches";
  // The link's own name is in the list while o.txt behind it is not, so the walk stops at the
  // link.
  EXPECT_FALSE(folders->EXISTS(folder() + "A\\link\\o.txt"));
  const auto all = tool_->CONTENT(folder(), false, true, true);
  for (const std::string& name : all->items()) EXPECT_EQ(name.find("link\\"), std::string::npos) << name;
}

TEST_F(ListingTest, AbortEndsAListingWithNothing) {
  auto process = make<cls_Process>();
  int updates = 0;
  // The process object is the way to cancel: a listener sets ABORT at the second update, and the
  // listing notices the flag during its work. The result is then null, not a partly filled
  // collection.
  process->UPDATE.connect([&] {
    if (++updates == 2) process->setABORT(true);
  });
  EXPECT_FALSE(tool_->CONTENT(folder(), false, false, true, process));
  EXPECT_EQ(process->TITLE, "Dateien und Ordner werden gesucht...");

  // Input that arrives while a recursive listing runs: one yield per folder lets it in.
  auto second = make<cls_Process>();
  // Posted before the call, this can run only when the listing hands control to the event loop.
  // Without that yield the flag would never be set in time and a full list would come back.
  EventLoop::current().post([&] { second->setABORT(true); });
  EXPECT_FALSE(tool_->CONTENT(folder(), false, true, true, second));

  auto whole = make<cls_Process>();
  const auto list = tool_->CONTENT(folder(), false, true, false, whole);
  ASSERT_TRUE(list);
  // All seven files of SetUp, since no mask narrows the search and nothing aborts it.
  EXPECT_EQ(list->count(), 7);
  // Full names are off here, and the text left at the end belongs to the step that shortens the
  // paths.
  EXPECT_EQ(whole->LEVEL()->TEXT, "K\xFCrze Pfadnamen");
}

TEST_F(FileToolTest, HostNamesComeBackInTheCodePage) {
  write("gr\xC3\xBC\xC3\x9F.txt", "");         // "grüß" fits the code page
  write("snow\xE2\x98\x83.txt", "");            // a snowman does not: it lists as "?"
  std::vector<std::string> got = items(tool_->CONTENT(folder() + "*.txt", false, false, false));
  std::sort(got.begin(), got.end());
  // The host names are UTF-8 and the tool's texts use one byte per character: C3 BC becomes FC and
  // C3 9F becomes DF.
  EXPECT_EQ(got, (std::vector<std::string>{"gr\xFC\xDF.txt", "snow?.txt"}));
  EXPECT_TRUE(tool_->EXISTS(folder() + "GR\xDC\xDF.TXT")) << "case is folded by the code page's table";
}

TEST_F(ListingTest, AMissingFolderListsEmpty) {
  // A missing folder gives an empty collection, with or without subfolders. Only an abort gives
  // null, and the items helper would show the difference.
  EXPECT_EQ(items(tool_->CONTENT(w("none") + "\\*.*")), (std::vector<std::string>{}));
  EXPECT_EQ(items(tool_->CONTENT(w("none") + "\\*.*", false, true)), (std::vector<std::string>{}));
}

// ---- trees, search, folders ----

TEST_F(ListingTest, DeltreeRemovesEverythingButWhatLinksPointTo) {
  // One link to a folder and one to a file: both must go as links, with their targets kept. The
  // read-only y.txt below must not stop the deletion either.
  fs::create_symlink(outside(), dir_.file("A/link"));
  fs::create_symlink(outside("o.txt"), dir_.file("A/file-link"));
  tool_->ATTRIB(w("A/deep/y.txt"), 1);
  EXPECT_TRUE(tool_->DELTREE(w("A")));
  EXPECT_FALSE(fs::exists(dir_.file("A")));
  EXPECT_TRUE(fs::exists(outside("o.txt")));

  fs::create_symlink(outside(), dir_.file("top-link"));
  // The rule also holds when the name passed in is itself a link: it is removed without emptying
  // the folder behind it.
  EXPECT_TRUE(tool_->DELTREE(w("top-link")));
  // symlink_status looks at the link itself, so a leftover link would be noticed even if its
  // target were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_.file("top-link"))));
  EXPECT_TRUE(fs::exists(outside("o.txt")));

  EXPECT_FALSE(tool_->DELTREE(w("none"), false));
  EXPECT_EQ(fileToolError([&] { tool_->DELTREE(w("none")); }),
            "DELTREE: Directory " + w("none") + "\\ could not be destroyed!");
}

TEST_F(ListingTest, SearchLooksLevelByLevel) {
  write("B/deep/x.txt", "");
  EXPECT_EQ(tool_->SEARCH(folder(), "x.txt", 0), "");
  EXPECT_EQ(tool_->SEARCH(folder(), "x.txt", 1), "");
  // The last argument limits the depth. With 1 only the start folder is searched, and with 2 its
  // direct subfolders too, which reaches A\x.txt. The copy in B\deep lies one level further down.
  EXPECT_EQ(tool_->SEARCH(folder(), "x.txt", 2), folder() + "A\\x.txt");
  const std::string first = tool_->SEARCH(folder(), "*.TXT");
  EXPECT_EQ(first.rfind(folder(), 0), 0u);
  EXPECT_EQ(first.find('\\', folder().size()), std::string::npos) << "the start folder's match wins: " << first;
  // The start folder is given without a backslash and the result still joins correctly. Without a
  // depth the search goes on into B\deep.
  EXPECT_EQ(tool_->SEARCH(w("B"), "x.txt"), w("B") + "\\deep\\x.txt");
  fs::create_symlink(outside(), dir_.file("B/link"));
  EXPECT_EQ(tool_->SEARCH(w("B"), "o.txt"), "") << "links are not followed";
}

TEST_F(FileToolTest, FolderTestsCreationAndRemoval) {
  write("f.txt", "");
  const fs::path cwd = fs::current_path();
  EXPECT_TRUE(tool_->ISPATH(folder()));
  EXPECT_TRUE(tool_->ISPATH(w()));
  EXPECT_FALSE(tool_->ISPATH(""));
  EXPECT_FALSE(tool_->ISPATH(w("f.txt")));
  EXPECT_FALSE(tool_->ISPATH(w("none")));
  // The folder tests must not change the process's current directory, which is shared by all
  // threads.
  EXPECT_EQ(fs::current_path(), cwd);

  EXPECT_TRUE(tool_->MAKEDIR(w("n1\\n2\\n3\\")));
  EXPECT_TRUE(fs::is_directory(dir_.file("n1/n2/n3")));
  // Only parts closed by a backslash are created. The final "m3" has none, so m1\m2 appears, m3
  // does not, and the answer is false.
  EXPECT_FALSE(tool_->MAKEDIR(w("m1\\m2\\m3")));
  EXPECT_TRUE(fs::is_directory(dir_.file("m1/m2")));
  EXPECT_FALSE(fs::exists(dir_.file("m1/m2/m3")));
  EXPECT_TRUE(tool_->MAKEDIR(w("n1\\n2\\n3\\"))) << "a folder that is there at the end is no error";
  EXPECT_TRUE(tool_->MAKEDIR(w("n1\\n2\\n3\\"), false));
  // A file occupies the name f.txt, so no folder can be made below it.
  EXPECT_EQ(fileToolError([&] { tool_->MAKEDIR(w("f.txt\\x\\")); }),
            "FILE.MAKEDIR: Directory '" + w("f.txt\\x\\") + "' could not be created!");

  // n1 still contains n2, and only empty folders are removed. Further down n3 is empty and goes,
  // while its parents are not touched.
  EXPECT_FALSE(tool_->REMOVEDIR(w("n1"), false));
  EXPECT_EQ(fileToolError([&] { tool_->REMOVEDIR(w("n1")); }), "FILE.REMOVEDIR: Could not remove directory '" + w("n1") + "'");
  EXPECT_TRUE(tool_->REMOVEDIR(w("n1\\n2\\n3")));
  EXPECT_FALSE(fs::exists(dir_.file("n1/n2/n3")));

  EXPECT_EQ(tool_->SHORTNAME(w("f.txt")), w("f.txt"));
  EXPECT_EQ(test::errorOf([&] { tool_->SHORTNAME(w("none")); }), err::InvalidCall);
}

// ---- drives ----

class DriveTest : public FileToolTest {
 protected:
  // The drive table belongs to the process, not to the fixture, so it has to be put back after
  // each test. The destructor runs even after a failed assertion, and before the temporary folder
  // is removed.
  ~DriveTest() override { path::resetDrives(); }
};

TEST_F(DriveTest, DrivesAnswerFromTheDriveTable) {
  path::resetDrives();
  fs::create_directories(dir_.file("cd"));
  path::setDrive('E', dir_.file("cd"), path::kCdRom, "MEDIA");
  // The folder "gone" is never created. F: therefore has a table entry but no reachable root, and
  // the methods below treat that differently.
  path::setDrive('F', dir_.file("gone"), path::kRemote);
  EXPECT_EQ(tool_->DRIVETYPE("C:"), ID_DriveType_Harddisk);
  EXPECT_EQ(tool_->DRIVETYPE("e"), ID_DriveType_CD);
  EXPECT_EQ(tool_->DRIVETYPE("E:\\data\\x.txt"), ID_DriveType_CD);
  EXPECT_EQ(tool_->DRIVETYPE("F:"), ID_DriveType_Unknown) << "a drive whose folder is missing";
  EXPECT_EQ(tool_->DRIVETYPE("Q:"), ID_DriveType_Unknown);
  EXPECT_EQ(tool_->DRIVENAME("E:\\"), "MEDIA");
  EXPECT_EQ(tool_->DRIVENAME("E:"), "") << "only a root folder has a label";
  EXPECT_EQ(tool_->DRIVENAME("Q:\\"), "");
  // Drives whose folder is missing are left out, so F: does not appear although it is in the
  // table.
  EXPECT_EQ(items(tool_->DRIVELIST(ID_DriveType_All)), (std::vector<std::string>{"C:", "E:"}));
  EXPECT_EQ(items(tool_->DRIVELIST(ID_DriveType_CD)), (std::vector<std::string>{"E:"}));
  EXPECT_EQ(items(tool_->DRIVELIST()), (std::vector<std::string>{}));
  EXPECT_TRUE(tool_->DRIVEEXISTS("e"));
  // Existence asks only for a table entry, so F: counts here even though its type is unknown.
  EXPECT_TRUE(tool_->DRIVEEXISTS("f:\\"));
  EXPECT_TRUE(tool_->DRIVEEXISTS(""));
  EXPECT_FALSE(tool_->DRIVEEXISTS("Q:"));
  EXPECT_EQ(tool_->DRIVELETTERFREE("C"), "D:");
  EXPECT_EQ(tool_->DRIVELETTERFREE("C:\\"), "D:");
  // The search starts after the given letter: from D it passes E and F, both taken, and arrives at
  // G. D itself is free but is not considered. An empty start begins at B, and after Z nothing is
  // left.
  EXPECT_EQ(tool_->DRIVELETTERFREE("d"), "G:");
  EXPECT_EQ(tool_->DRIVELETTERFREE(""), "B:");
  EXPECT_EQ(tool_->DRIVELETTERFREE("Z"), "");
  EXPECT_GT(tool_->FREESPACE("C:\\"), 0);
  EXPECT_EQ(tool_->FREESPACE("Q"), 0);
  EXPECT_EQ(test::errorOf([] { path::setDrive('G', "/tmp", 7); }), err::InvalidCall);
}

TEST_F(DriveTest, DrivesAddedAtRunTimeAreRemembered) {
  // Has to exist before addDrive, so that the stored drive goes into a scratch registry and not
  // into the user's real one.
  test::ScratchRegistry registry;
  path::resetDrives();
  fs::create_directories(dir_.file("net"));
  path::addDrive('N', dir_.file("net"), path::kRemote, "Share");
  // Resetting clears only the table in memory. The stored entry survives, and restoreDrives brings
  // back type, label and folder from it.
  path::resetDrives();
  EXPECT_EQ(tool_->DRIVETYPE("N:"), ID_DriveType_Unknown);
  path::restoreDrives();
  EXPECT_EQ(tool_->DRIVETYPE("N:"), ID_DriveType_Remote);
  EXPECT_EQ(tool_->DRIVENAME("N:\\"), "Share");
  EXPECT_EQ(path::toHost("N:\\"), dir_.file("net") + "/");
  // Removes the stored entry as well, otherwise the next restore would bring N: back.
  path::removeDrive('N');
  path::restoreDrives();
  EXPECT_FALSE(tool_->DRIVEEXISTS("N:"));
}

// ---- whole files ----

TEST_F(FileToolTest, WholeFilesGoInAndOutUnchanged) {
  std::string all;
  // Covers each byte value once, including zero, carriage return and line feed, which text
  // handling would cut or convert. The counter is an int because a char could not reach 256.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_TRUE(tool_->STOREBINARY(w("all.bin"), all));
  EXPECT_EQ(tool_->READBINARY(w("all.bin")), all);
  EXPECT_EQ(content("all.bin"), all);

  EXPECT_TRUE(tool_->STORE(w("pw.txt"), "Zeile\r\nzwei", "geheim"));
  EXPECT_EQ(content("pw.txt"), "Zeile\r\nzwei") << "no coding and no line end";
  // The third argument of STORE and the second of READ have no effect on the bytes: a different
  // value still reads back the same text.
  EXPECT_EQ(tool_->READ(w("pw.txt"), "other"), "Zeile\r\nzwei");

  // Storing an empty text is a success that leaves a file of length 0, not a failure and not a
  // deletion.
  EXPECT_TRUE(tool_->STORE(w("pw.txt"), ""));
  EXPECT_EQ(fs::file_size(dir_.file("pw.txt")), 0u);
  EXPECT_EQ(tool_->READ(w("pw.txt")), "");

  EXPECT_EQ(tool_->READ(w("none"), "", false), "");
  EXPECT_EQ(fileToolError([&] { tool_->READ(w("none")); }), "FILE.READ: File '" + w("none") + "' does not exist!");
  EXPECT_EQ(fileToolError([&] { tool_->READBINARY(w("none")); }),
            "FILE.READBINARY: File '" + w("none") + "' does not exist!");
  EXPECT_EQ(fileToolError([&] { tool_->STORE(w("none\\x.txt"), "x"); }), "cls_FileTool.STORE: File could not be stored");
  EXPECT_FALSE(tool_->STORE("", "x", "", false));

  write("ro.txt", "old");
  tool_->ATTRIB(w("ro.txt"), 1);
  // A refused store must leave the old content whole, so the file may not be emptied before the
  // refusal.
  EXPECT_FALSE(tool_->STOREBINARY(w("ro.txt"), "new", false));
  EXPECT_EQ(content("ro.txt"), "old");
  EXPECT_EQ(tool_->DOWNLOAD(w("ro.txt")), "old") << "a plain name is read as a file";
}

TEST_F(FileToolTest, CrcIsTheSixteenBitChecksumOfTheContent) {
  const struct {
    // The result is a positive number in an int32_t: 0xFEE8 is 65256, where a signed 16-bit value
    // would be -280. Empty content gives 0.
    const char* content;
    int32_t crc;
  } cases[] = {{"123456789", 0xFEE8}, {"abc", 0xCADB}, {"", 0}};
  for (const auto& c : cases) {
    write("c.txt", c.content);
    EXPECT_EQ(tool_->CRC(w("c.txt")), c.crc) << c.content;
  }
  // The message comes from READBINARY, which CRC uses to fetch the content.
  EXPECT_EQ(fileToolError([&] { tool_->CRC(w("none")); }), "FILE.READBINARY: File '" + w("none") + "' does not exist!");
}

TEST_F(FileToolTest, DownloadsFromALoopbackServer) {
  testing::HttpServer server;
  server.put("/files/a.txt", "Inhalt");
  server.put("/files/empty.txt", "");
  EXPECT_EQ(tool_->DOWNLOAD(server.url("/files/a.txt")), "Inhalt");
  // DOWNLOAD raises an error when the server has no such page, while DOWNLOADTO below reports its
  // failures as false.
  EXPECT_EQ(test::errorOf([&] { tool_->DOWNLOAD(server.url("/missing")); }), err::Framework);

  EXPECT_TRUE(tool_->DOWNLOADTO(server.url("/files/a.txt"), w("got.txt")));
  EXPECT_EQ(content("got.txt"), "Inhalt");
  write("keep.txt", "as it was");
  // An empty answer counts as a failure, and the target is written only after content has arrived,
  // so the earlier file stays as it was.
  EXPECT_FALSE(tool_->DOWNLOADTO(server.url("/files/empty.txt"), w("keep.txt")));
  EXPECT_EQ(content("keep.txt"), "as it was");
  const auto start = std::chrono::steady_clock::now();
  // The tool has to give up by itself on a server that stalls. The limit of 30 seconds keeps an
  // endless wait from passing unnoticed.
  EXPECT_FALSE(tool_->DOWNLOADTO(server.url("/stall"), w("keep.txt")));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(content("keep.txt"), "as it was");
}

// ---- the service ----

TEST(FileToolService, IsTheThreadsSharedToolWithItsNetworkObject) {
  // Both ways to the service, the direct function and the late-bound FILE property, must give the
  // same object, or state kept in the tool would split in two.
  const Ref<cls_FileTool> tool = mdl_Global::hFile();
  EXPECT_TRUE(same(tool, dispatch::get(make<sys_Global>(), "FILE").toObject()));
  EXPECT_FALSE(Services::isStandIn("FILE"));
  EXPECT_TRUE(tool->NETWORK());
  // Asking twice returns the same network object, so it is kept and not built anew for each
  // access.
  EXPECT_TRUE(same(tool->NETWORK(), tool->NETWORK()));
  EXPECT_EQ(tool->NETWORK()->typeName(), "cls_FileToolNetwork");
  // Late-bound, with the table's defaults.
  EXPECT_EQ(dispatch::invoke(tool, "SIZEFORMAT", 2048.0).toString(), "2 KB");
  EXPECT_EQ(dispatch::invoke(tool, "EXISTS", "").toBool(), false);
}

}  // namespace
}  // namespace zrv::stavik
