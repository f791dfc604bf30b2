/*
 * Checks the listing and path functions behind file, folder and drive boxes against a real scratch
 * folder mapped as drive Q:. The fixture builds the folder and its attributes before each test and
 * drops the drive mapping afterwards. One test filters files by pattern and attribute; the other
 * turns typed paths into full ones and splits, lists and joins folders.
 */
#include "platform/forms/FileLists.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <filesystem>
#include <fstream>

#include "platform/Error.h"
#include "tests/support/Helpers.h"
#include "tests/support/TempFolder.h"

namespace zrv::forms::files {
namespace {

namespace fs = std::filesystem;

// A scratch folder mapped as drive Q: with a few files and folders.
class FileListsTest : public ::testing::Test {
 protected:
  // The mixed case in the names is deliberate: the expected lists depend on matching and sorting
  // that ignore case.
  FileListsTest() {
    path::setDrive('Q', dir_.path().string(), path::kFixed, "SCRATCH");
    for (const char* name : {"b.txt", "A.TXT", "c.doc", "readme", "notes.txt.bak", "locked.txt", "secret.txt"}) {
      std::ofstream(dir_.file(name)) << "x";
    }
    fs::create_directories(dir_.file("Data/Old/Deep"));
    fs::create_directories(dir_.file("data2"));
    fs::create_directories(dir_.file("apps"));
    ::chmod(dir_.file("locked.txt").c_str(), 0444);
    // A hidden file where the file system keeps the attribute; none where it cannot.
    attributes_ = ::setxattr(dir_.file("secret.txt").c_str(), "user.zrv.attrib", "2", 1, 0) == 0;
    // Without the attribute secret.txt would be an ordinary file and show up in the plain "*.txt"
    // lists, so it is removed.
    if (!attributes_) fs::remove(dir_.file("secret.txt"));
  }
  // Runs before dir_ is destroyed, so the mapping is gone before the folder it points to.
  ~FileListsTest() override { path::resetDrives(); }

  test::TempFolder dir_;
  bool attributes_ = false;
};

// Several patterns are split at semicolons and give one sorted list. "readme.*" also takes a name
// without an extension, and "*." takes only such names; apps and data2 would fit it too, but
// folders are not listed. An empty pattern matches nothing.
TEST_F(FileListsTest, PatternsAndAttributeFilters) {
  AttributeFilter plain;
  struct Row {
    const char* pattern;
    std::vector<std::string> expected;
  } rows[] = {
      {"*.txt", {"A.TXT", "b.txt", "locked.txt"}},
      {"*.TXT; *.doc", {"A.TXT", "b.txt", "c.doc", "locked.txt"}},
      {"readme.*", {"readme"}},
      {"*.", {"readme"}},
      {"?.*", {"A.TXT", "b.txt", "c.doc"}},
      {"", {}},
  };
  for (const Row& r : rows) EXPECT_EQ(listFiles("Q:\\", r.pattern, plain), r.expected) << r.pattern;

  AttributeFilter noReadOnly;
  noReadOnly.readOnly = false;
  EXPECT_EQ(listFiles("Q:\\", "*.txt", noReadOnly), (std::vector<std::string>{"A.TXT", "b.txt"}));
  // readOnly keeps its default, which lets read-only files in, so locked.txt stays although normal
  // files are switched off.
  AttributeFilter onlyMarked;
  onlyMarked.normal = false;
  onlyMarked.hidden = true;
  const std::vector<std::string> marked = listFiles("Q:\\", "*.txt", onlyMarked);
  if (attributes_) {
    EXPECT_EQ(marked, (std::vector<std::string>{"locked.txt", "secret.txt"}));
  } else {
    EXPECT_EQ(marked, (std::vector<std::string>{"locked.txt"}));
  }
  // A missing folder gives an empty list, not an error.
  EXPECT_TRUE(listFiles("Q:\\missing", "*.*", plain).empty());
}

TEST_F(FileListsTest, FoldersResolveWithTheHostSpellingAndLevels) {
  // Steps through Data, Old, back to Data, then Old again; the result takes the spelling on disk,
  // not the typed one.
  EXPECT_EQ(resolveFolder("q:\\data\\old\\..\\OLD\\.", "Q:\\"), "Q:\\Data\\Old");
  EXPECT_EQ(resolveFolder("Deep", "Q:\\Data\\Old"), "Q:\\Data\\Old\\Deep");
  EXPECT_EQ(resolveFolder("..", "Q:\\Data\\Old"), "Q:\\Data");
  // Going up past the root stops at the root.
  EXPECT_EQ(resolveFolder("..\\..\\..", "Q:\\Data"), "Q:\\");
  EXPECT_EQ(resolveFolder("\\apps", "Q:\\Data"), "Q:\\apps");
  EXPECT_EQ(resolveFolder("q: [SCRATCH]", "Q:\\Data"), "Q:\\Data");  // a drive box's text keeps the folder
  // The current folder is on another drive, so a bare drive letter means that drive's root.
  EXPECT_EQ(resolveFolder("q:", "C:\\"), "Q:\\");
  EXPECT_EQ(test::errorOf([] { resolveFolder("Q:\\nowhere", "Q:\\"); }), err::PathNotFound);
  // A file is no folder, so it fails like a missing path; the unmapped drive R: below gives a
  // different error.
  EXPECT_EQ(test::errorOf([] { resolveFolder("Q:\\b.txt", "Q:\\"); }), err::PathNotFound);
  EXPECT_EQ(test::errorOf([] { resolveFolder("R:\\", "Q:\\"); }), 68);

  EXPECT_EQ(folderLevels("Q:\\Data\\Old"), (std::vector<std::string>{"Q:\\", "Q:\\Data", "Q:\\Data\\Old"}));
  EXPECT_EQ(folderLevels("Q:\\"), (std::vector<std::string>{"Q:\\"}));
  // Only direct subfolders are listed, sorted without regard to case: plain byte order would put
  // Data before apps.
  EXPECT_EQ(listFolders("Q:\\"), (std::vector<std::string>{"apps", "Data", "data2"}));
  // The root already ends in a backslash, so none is added; below the root one is.
  EXPECT_EQ(joinFolder("Q:\\", "apps"), "Q:\\apps");
  EXPECT_EQ(joinFolder("Q:\\Data", "Old"), "Q:\\Data\\Old");
  EXPECT_EQ(driveText(*path::drive('Q')), "q: [SCRATCH]");
}

}  // namespace
}  // namespace zrv::forms::files
