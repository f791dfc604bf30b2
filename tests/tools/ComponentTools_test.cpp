// The verifier and the inspector of the component store, started the way the store starts them:
// the program of the core folder by its Windows name, the component file quoted.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "classlib/Library.h"
#include "classlib/components/cls_COMInfo.h"
#include "classlib/system/cls_FileTool.h"
#include "platform/AppInfo.h"
#include "platform/PathMap.h"
#include "platform/Process.h"
#include "tests/support/Helpers.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;

class ComponentTools : public ::testing::Test {
 protected:
  // Copies a library of the build into the test's store folder under a component file name.
  std::string install(const std::string& buildFile, const std::string& name) const {
    const std::string host = dir.file(name);
    fs::copy_file(app::hostFolder() + "/" + buildFile, host);
    return host;
  }
  std::string folderText(const std::string& name) const {
    std::ifstream in(dir.file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The command line the store's tool starter writes: quoted program, two blanks, quoted file, a
  // blank, the post argument.
  int run(const std::string& program, const std::string& file, const std::string& post = "") const {
    const std::string line = "\"" + path::toWindows(app::hostFolder()) + "\\" + program + ".EXE\"  \"" +
                             path::toWindows(file) + "\" " + post;
    return Process::startCommandLine(line).wait();
  }

  test::TempFolder dir;
};

TEST_F(ComponentTools, VerifierAcceptsOnlyComponentLibrariesAndAnswersBesideTheFile) {
  struct Case {
    const char* library;  // a file of the build, or nullptr for a text file / nothing
    const char* file;
    bool accepted;
    const char* reason;
  };
  std::ofstream(dir.file("Text.ZRV")) << "no library";
  const std::vector<Case> cases{
      {"libZRV_TestComponent.so", "Alpha.ZRV", true, ""},
      {"libzrv_platform.so", "Beta.ZRV", false, "does not export the entry point DllRegisterServer"},
      {nullptr, "Text.ZRV", false, "not a readable ELF file"},
      {nullptr, "Missing.ZRV", false, "cannot be opened"},
      {"ZRV_Galdren", "Program.ZRV", false, "not a shared library"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.library) install(c.library, c.file);
    const std::string name = fs::path(c.file).stem().string();
    EXPECT_EQ(run("ZRV_Galdren", dir.file(c.file)), c.accepted ? 0 : 1);
    EXPECT_EQ(fs::exists(dir.file(name + ".VERIFIED")), c.accepted);
    EXPECT_EQ(fs::exists(dir.file(name + ".REFUSED")), !c.accepted);
    if (!c.accepted) EXPECT_NE(folderText(name + ".REFUSED").find(c.reason), std::string::npos);
  }
}

TEST_F(ComponentTools, VerifierReplacesAStaleAnswerAndNeverLoadsTheFile) {
  const std::string file = install("libZRV_TestPlain.so", "Plain.ZRV");
  std::ofstream(dir.file("Plain.VERIFIED")) << "";
  const std::string mark = dir.file("loaded");
  test::EnvScope env("ZRV_TEST_LOAD_MARK", mark.c_str());
  EXPECT_EQ(run("ZRV_Galdren", file), 1);
  EXPECT_FALSE(fs::exists(dir.file("Plain.VERIFIED")));
  EXPECT_TRUE(fs::exists(dir.file("Plain.REFUSED")));
  EXPECT_FALSE(fs::exists(mark));

  install("libZRV_TestComponent.so", "Two.ZRV");
  std::ofstream(dir.file("Two.REFUSED")) << "old";
  EXPECT_EQ(run("ZRV_Galdren", dir.file("Two.ZRV")), 0);
  EXPECT_TRUE(fs::exists(dir.file("Two.VERIFIED")));
  EXPECT_FALSE(fs::exists(dir.file("Two.REFUSED")));
  // Only the answers are left beside the files: no half-written answer stays behind.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 4u);
}

TEST_F(ComponentTools, VerifierWithoutAFileAnswersNothing) {
  EXPECT_EQ(Process::start({app::hostFolder() + "/ZRV_Galdren"}).wait(), 2);
  EXPECT_EQ(Process::start({app::hostFolder() + "/ZRV_Galdren", "a", "b"}).wait(), 2);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(ComponentTools, InspectorWritesTheDescriptionTheCacheReads) {
  struct Case {
    const char* library;
    const char* name;
    std::string version;
  };
  const std::string ours = std::to_string(kVersion.major) + "." + std::to_string(kVersion.minor) +
                           (kVersion.revision != 0 ? "." + std::to_string(kVersion.revision) : "");
  // The class library carries our version record; the test component carries none.
  const std::vector<Case> cases{{"libZRV_Stavik.so", "Stavik", ours}, {"libZRV_TestComponent.so", "Alpha", "1.0"}};
  auto files = make<cls_FileTool>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = install(c.library, std::string(c.name) + ".ZRV");
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(24 * 40));
    const std::string description = path::toWindows(dir.file(std::string(c.name) + ".ZRV-CDF"));
    ASSERT_EQ(run("ZRV_Fennick", file, "\"" + description + "\""), 0);

    auto info = make<cls_COMInfo>();
    ASSERT_TRUE(info->LOAD(description));
    EXPECT_EQ(info->ACTIVEX, c.name);
    EXPECT_EQ(info->NAME, c.name);
    EXPECT_EQ(info->VERSION()->COMPLETE(), c.version);
    // The description keeps the day of the file's last write.
    EXPECT_EQ(std::floor(info->VERSION()->LASTEDIT.serial), std::floor(files->DATETIME(path::toWindows(file)).serial));
    ASSERT_NE(info->IMAGES()->ICON, nullptr);
    EXPECT_EQ(info->IMAGES()->ICON->Type(), make<cls_COMInfo>()->IMAGES()->ICON->Type());
  }
}

TEST_F(ComponentTools, InspectorWritesNothingForAMissingComponent) {
  const std::string description = path::toWindows(dir.file("Gone.ZRV-CDF"));
  EXPECT_EQ(run("ZRV_Fennick", dir.file("Gone.ZRV"), "\"" + description + "\""), 1);
  EXPECT_EQ(Process::start({app::hostFolder() + "/ZRV_Fennick", dir.file("Gone.ZRV")}).wait(), 2);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace zrv::stavik
