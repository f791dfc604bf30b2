/*
 * Checks which folder temporary files go to and how they are created there. The fixture steers the
 * choice through $TMPDIR: a private folder is used directly, a shared one gets a folder of the
 * user's own inside it, and an unusable value leads to such a folder below /tmp. The remaining
 * tests look at the files themselves: their modes, names and the errors raised for bad arguments.
 */
#include "platform/TempFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "platform/Error.h"
#include "platform/PathMap.h"
#include "tests/support/Helpers.h"

namespace zrv::temp {
namespace {

using test::errorOf;

namespace fs = std::filesystem;

// Uses lstat, so a symbolic link is reported as a link and not as the folder it points to.
struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// Runs each test with $TMPDIR pointing at a fresh folder (or as the test sets it) and puts the
// old value back afterwards.
class TempFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so it needs this modifiable string; the
    // folder it makes has mode 0700.
    std::string pattern = (fs::temp_directory_path() / "zrv-tempfile-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    tmpdir_.emplace("TMPDIR", base_.c_str());
  }
  void TearDown() override {
    tmpdir_.reset();
    std::error_code ec;
    // A test may have changed the mode; the owner needs full access for the removal to work.
    // Errors are ignored, as the test is already over.
    fs::permissions(base_, fs::perms::owner_all, ec);
    fs::remove_all(base_, ec);
  }
  // $TMPDIR made shared: writable by everyone, like /tmp.
  void shareBase() { ASSERT_EQ(::chmod(base_.c_str(), 01777), 0); }
  // For the effective user 1000 this is the folder "zrv-1000" below the base.
  std::string personal() const { return base_ + "/zrv-" + std::to_string(::geteuid()); }

  std::string base_;
  std::optional<test::EnvScope> tmpdir_;
};

TEST_F(TempFileTest, OwnPrivateTmpdirIsUsedAsItIs) {
  Folder f = folder();
  EXPECT_EQ(f.host, base_ + "/");
  EXPECT_EQ(f.windows.back(), '\\');
  EXPECT_EQ(path::toHost(f.windows), f.host);
}

TEST_F(TempFileTest, SharedTmpdirGetsAnOwnerOnlyFolderInside) {
  shareBase();
  Folder f = folder();
  EXPECT_EQ(f.host, personal() + "/");
  struct stat st = statOf(personal());
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask 07777 also covers the sticky bit, which the shared parent has and this folder must
  // not have.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(folder().host, f.host) << "the same folder on the next call";
}

TEST_F(TempFileTest, WideOwnFolderIsTightened) {
  shareBase();
  ASSERT_EQ(::mkdir(personal().c_str(), 0700), 0);
  // A separate chmod is needed because mkdir applies the umask to its mode.
  ASSERT_EQ(::chmod(personal().c_str(), 0777), 0);
  EXPECT_EQ(folder().host, personal() + "/");
  EXPECT_EQ(statOf(personal()).st_mode & 07777, 0700u);
}

TEST_F(TempFileTest, PlantedNamesAreNotFollowed) {
  shareBase();
  const std::string elsewhere = base_ + "/elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  // The first round puts a link in place of the personal folder, the second a plain file. The
  // link's target belongs to the user and has mode 0700, so only a check of the link itself can
  // tell the difference.
  for (bool link : {true, false}) {
    fs::remove_all(personal());
    if (link) {
      ASSERT_EQ(::symlink(elsewhere.c_str(), personal().c_str()), 0);
    } else {
      std::ofstream(personal()).put('x');
    }
    Folder f = folder();
    EXPECT_NE(f.host, personal() + "/") << link;
    EXPECT_NE(f.host, elsewhere + "/") << link;
    // The replacement is another folder in the same base whose name also starts with "zrv-".
    EXPECT_EQ(f.host.rfind(base_ + "/zrv-", 0), 0u) << f.host;
    struct stat st = statOf(f.host);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    TempFile file = create();
    EXPECT_EQ(file.host().rfind(f.host, 0), 0u);
  }
  // The link was in place when a file was created, and nothing arrived in its target.
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(TempFileTest, UnsetOrUnusableTmpdirNeverGivesTheSharedFolder) {
  for (const char* value : {static_cast<const char*>(nullptr), "relative", "/zrv-no-such-folder"}) {
    if (value) {
      ::setenv("TMPDIR", value, 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    std::string host = folder().host;
    EXPECT_NE(host, "/tmp/");
    EXPECT_EQ(host.rfind("/tmp/zrv-", 0), 0u) << host;
    EXPECT_EQ(statOf(host).st_mode & 077, 0u);
  }
}

TEST_F(TempFileTest, FilesAreNewOwnerOnlyAndDistinct) {
  std::set<std::string> names;
  for (int i = 0; i < 200; ++i) {
    TempFile file = create();
    ASSERT_GE(file.fd(), 0);
    struct stat st {};
    ASSERT_EQ(::fstat(file.fd(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_size, 0);
    const std::string name = fs::path(file.host()).filename().string();
    EXPECT_EQ(name.rfind("zrv-temp-", 0), 0u);
    EXPECT_TRUE(name.ends_with(".zrv-tmp"));
    EXPECT_EQ(path::toHost(file.windows()), file.host());
    names.insert(file.host());
  }
  EXPECT_EQ(names.size(), 200u);
}

TEST_F(TempFileTest, CreateNameLeavesAnEmptyFileWithTheFrameworkPrefix) {
  // The file stays on disk and so keeps its name taken; here it goes away with the fixture's
  // folder.
  Name n = createName("zrv-resource-cache-1-", "");
  EXPECT_EQ(fs::file_size(n.host), 0u);
  EXPECT_EQ(statOf(n.host).st_mode & 07777, 0600u);
  EXPECT_EQ(n.windows.rfind(folder().windows + "zrv-resource-cache-1-", 0), 0u) << n.windows;
}

TEST_F(TempFileTest, Failures) {
  EXPECT_EQ(errorOf([] { create("..\\x", ""); }), err::InvalidCall);
  EXPECT_EQ(errorOf([] { create("a", "/b"); }), err::InvalidCall);
  // The explicit length keeps the zero byte and the "b" after it; a plain literal would end at the
  // zero.
  EXPECT_EQ(errorOf([] { create(std::string_view("a\0b", 3), ""); }), err::InvalidCall);
  EXPECT_EQ(errorOf([&] { createIn(base_ + "/missing", "a", ""); }), err::PathNotFound);
  // Root may write to a folder of mode 0500, so the refusal can only be checked as another user.
  if (::geteuid() != 0) {
    const std::string locked = base_ + "/locked";
    ASSERT_EQ(::mkdir(locked.c_str(), 0500), 0);
    EXPECT_EQ(errorOf([&] { createIn(locked, "a", ""); }), err::PermissionDenied);
  }
}

}  // namespace
}  // namespace zrv::temp
