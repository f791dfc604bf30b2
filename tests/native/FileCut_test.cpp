/*
 * Runs the File_Cut entry point of a native library on real files in a temporary folder and checks
 * the length, content and permission bits it leaves. One static binding serves the whole fixture,
 * while each test works in its own folder_. The call hands back no status, so success and failure
 * alike are judged by what is on disk afterwards.
 */
#include "native/filecut/FileCut.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/NativeLibrary.h"
#include "tests/support/TempFolder.h"

namespace zrv {
namespace {

namespace fs = std::filesystem;

class FileCut : public ::testing::Test {
 protected:
  static void cut(const std::string& name, int32_t length) { fileCut(name.c_str(), length); }
  static void write(const std::string& name, const std::string& content) {
    std::ofstream(name, std::ios::binary) << content;
  }
  static std::string read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static inline NativeFunction<ZrvFileCutFn> fileCut{ZRV_FILE_CUT_LIBRARY, "File_Cut"};
  test::TempFolder folder_;
};

TEST_F(FileCut, CutsAndExtendsKeepingTheContent) {
  const std::string f = folder_.file("data.bin");
  write(f, "0123456789");
  cut(f, 4);
  EXPECT_EQ(read(f), "0123");
  cut(f, 8);
  // The explicit length 8 is needed: built from the literal alone, the string would end at the
  // first zero byte and hold only "0123".
  EXPECT_EQ(read(f), std::string("0123\0\0\0\0", 8));
  cut(f, 0);
  EXPECT_EQ(fs::file_size(f), 0u);
}

TEST_F(FileCut, CreatesAMissingFileWithGroupReadWrite) {
  for (mode_t mask : {mode_t{0}, mode_t{022}}) {
    const std::string f = folder_.file("new" + std::to_string(mask));
    mode_t saved = umask(mask);
    cut(f, 3);
    // The mask belongs to the whole process, so it goes back before the assertions, which may
    // leave the test early.
    umask(saved);
    struct stat st {};
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 3);
    // Mask 022 removes the group write bit, 0660 & ~022 = 0640, while mask 0 leaves 0660.
    EXPECT_EQ(st.st_mode & 0777, 0660 & ~mask);
  }
}

TEST_F(FileCut, FailuresReportNothingAndChangeNothing) {
  const std::string f = folder_.file("kept.txt");
  write(f, "abc");
  cut(f, -1);  // the length call fails
  EXPECT_EQ(read(f), "abc");
  cut(folder_.file("no/such/folder/x"), 5);
  EXPECT_FALSE(fs::exists(folder_.file("no")));
  fileCut(nullptr, 5);
  fileCut("", 5);
  cut(folder_.path().string(), 5);  // a folder cannot be opened for writing
  EXPECT_TRUE(fs::is_directory(folder_.path()));
}

TEST_F(FileCut, DecoratedNameIsAnAliasFoundByDlsym) {
  // RTLD_NOLOAD yields a handle only for a library already in the process, which the open() call
  // in the argument ensures.
  void* handle = dlopen(NativeLibrary::open(ZRV_FILE_CUT_LIBRARY).hostFile().c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  void* plain = dlsym(handle, "File_Cut");
  void* decorated = dlsym(handle, ZRV_FILE_CUT_DECORATED);
  dlclose(handle);  // drops only the reference taken here
  ASSERT_NE(decorated, nullptr);
  EXPECT_EQ(decorated, plain);

  NativeFunction<ZrvFileCutFn> byDecoratedName{"ZRV_Glenwick", ZRV_FILE_CUT_DECORATED};
  const std::string f = folder_.file("decorated");
  byDecoratedName(f.c_str(), 2);
  EXPECT_EQ(fs::file_size(f), 2u);
}

}  // namespace
}  // namespace zrv
