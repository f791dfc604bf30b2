// A component library that another program has loaded is in use for the file tool, and copying
// over it replaces the file instead of rewriting what the program has mapped.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "classlib/system/cls_FileTool.h"
#include "platform/AppInfo.h"
#include "platform/PathMap.h"
#include "tests/support/HeldComponent.h"
#include "tests/support/Helpers.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;

ino_t inodeOfHeld(const std::string& host) {
  struct stat st {};
  return ::stat(host.c_str(), &st) == 0 ? st.st_ino : 0;
}

class InUseFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(app::hostFolder() + "/libZRV_TestComponent.so", library);
    std::ofstream(dir.file("newer.so"), std::ios::binary) << "a newer build";
  }
  std::string w(const std::string& host) const { return path::toWindows(host); }

  test::TempFolder dir;
  test::EnvScope core{"ZRV_CORE_ROOT", dir.path().c_str()};
  std::string library = dir.file("libZRV_InUse.so");
  Ref<cls_FileTool> files = make<cls_FileTool>();
};

TEST_F(InUseFiles, AccessRefusesALibraryWhileAProgramHoldsItLoaded) {
  EXPECT_TRUE(files->ACCESS(w(library)));
  test::HeldComponent held("name", "ZRV_InUse");
  ASSERT_TRUE(held.held()) << held.output();
  EXPECT_FALSE(files->ACCESS(w(library)));
  EXPECT_TRUE(fs::exists(library));
  EXPECT_EQ(held.release(), "still 1");
  EXPECT_TRUE(files->ACCESS(w(library)));
}

TEST_F(InUseFiles, CopyOverALoadedLibraryReplacesItAndTheProgramGoesOn) {
  test::HeldComponent held("name", "ZRV_InUse");
  ASSERT_TRUE(held.held()) << held.output();
  const ino_t mapped = inodeOfHeld(library);

  ASSERT_TRUE(cls_FileTool::copyFile(w(dir.file("newer.so")), w(library)));
  EXPECT_NE(inodeOfHeld(library), mapped);
  std::ifstream in(library, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a newer build");
  // The new file is nobody's mapping yet; the program still runs the code it loaded.
  EXPECT_TRUE(files->ACCESS(w(library)));
  EXPECT_EQ(held.release(), "still 1");
}

TEST_F(InUseFiles, AFailedCopyLeavesTheTargetAsItWas) {
  const ino_t before = inodeOfHeld(library);
  const auto size = fs::file_size(library);
  EXPECT_FALSE(cls_FileTool::copyFile(w(dir.file("missing.so")), w(library)));
  EXPECT_FALSE(cls_FileTool::copyFile(w(dir.path().string()), w(library)));
  EXPECT_EQ(inodeOfHeld(library), before);
  EXPECT_EQ(fs::file_size(library), size);
  EXPECT_FALSE(cls_FileTool::copyFile(w(dir.file("newer.so")), w(dir.file("no folder/x.so"))));
  // Nothing half-written is left beside the target.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2u);
}

}  // namespace
}  // namespace zrv::stavik
