// Raising the library's errors, the error handler's choices, and the error report: its lines and
// where and how it is saved.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "classlib/core/ErrorReport.h"
#include "classlib/core/Errors.h"
#include "platform/PathMap.h"
#include "tests/support/Helpers.h"

namespace zrv::stavik {
namespace {

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Errors, RaisingHelpers) {
  try {
    mdl_Errors::hRaise("data.save", "Could not write to file: x");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 4000);
    EXPECT_EQ(e.source(), "DATA.SAVE");
    EXPECT_EQ(e.description(), "Could not write to file: x");
  }
  auto failing = [] () -> bool { mdl_Errors::hRaise("X", "y"); };
  EXPECT_FALSE(mdl_Errors::hTry(false, false, failing));
  EXPECT_EQ(mdl_Errors::hTry(false, std::string(), [] { return std::string("ok"); }), "ok");
  EXPECT_THROW(mdl_Errors::hTry(true, false, failing), Error);
  // Only the framework's errors are turned into the failure value.
  EXPECT_THROW(mdl_Errors::hTry(false, 0, []() -> int { throw std::logic_error("bug"); }), std::logic_error);
  // The handler's choices are type-library facts; two pairs share their numbers.
  EXPECT_EQ((std::vector<int>{ID_ErrorHandle_Retry, ID_ErrorHandle_Ignore, ID_ErrorHandle_Abort, ID_ErrorHandle_Exit,
                              ID_ErrorHandle_End, ID_ErrorHandle_Stop}),
            (std::vector<int>{4, 5, 3, 2, 3, 4}));
}

TEST(ErrorReportLines, OneLabelledLinePerField) {
  ErrorReport r = ErrorReport::of(Error(4000, "DATA.SAVE", "Disk voll\r\nnochmal"), "mdl_Data", "SAVE", "Put #1");
  const std::vector<std::string> lines = r.lines();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0].rfind("Anwendung: ", 0), 0u);
  EXPECT_EQ(lines[1].back(), '\\');
  EXPECT_EQ(lines[2], "Fehlernummer: 4000");
  EXPECT_EQ(lines[3], "Fehler: Disk voll  nochmal");  // a value never breaks the line
  EXPECT_EQ(lines[4], "Anweisung: Put #1");
  EXPECT_EQ(lines[5], "Modul: mdl_Data");
  EXPECT_EQ(lines[6], "Prozedur: SAVE");
  EXPECT_EQ(lines[7], "Quelle: DATA.SAVE");
  std::string expected;
  for (const auto& l : lines) expected += l + "\r\n";
  EXPECT_EQ(r.text(), expected);
}

// The report goes to the user's documents folder; HOME and the XDG settings point into a
// temporary folder for the test.
class ErrorReportSave : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::temp_directory_path() / ("zrv-errreport-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_ / ".config");
    homeEnv_.emplace("HOME", home_.c_str());
    configEnv_.emplace("XDG_CONFIG_HOME", (home_ / ".config").c_str());
  }
  void TearDown() override {
    configEnv_.reset();
    homeEnv_.reset();
    std::filesystem::remove_all(home_);
  }
  static unsigned modeOf(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
  }
  std::filesystem::path home_;
  std::optional<test::EnvScope> homeEnv_, configEnv_;
};

TEST_F(ErrorReportSave, WrittenOwnerOnlyIntoTheDocumentsFolder) {
  ErrorReport r;
  r.error = "erster";
  // No documents folder yet: it is made, owner-only.
  const std::string where = r.save();
  const std::filesystem::path docs = home_ / "Documents";
  const std::filesystem::path file = docs / "fehler.txt";
  EXPECT_EQ(path::toHost(where), file.string());
  EXPECT_EQ(modeOf(docs), 0700u);
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(readFile(file), r.text());

  // The desktop's own name for the folder is followed.
  const std::filesystem::path dokumente = home_ / "Dokumente";
  std::filesystem::create_directories(dokumente);
  std::ofstream(home_ / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  r.error = "zweiter";
  EXPECT_EQ(path::toHost(r.save()), (dokumente / "fehler.txt").string());
  EXPECT_EQ(readFile(dokumente / "fehler.txt"), r.text());
}

TEST_F(ErrorReportSave, ReplacesTheOldReportAtomicallyAndNeverFollowsALink) {
  const std::filesystem::path docs = home_ / "Documents";
  std::filesystem::create_directories(docs);
  // An old report readable by everybody becomes owner-only.
  std::ofstream(docs / "fehler.txt") << "old report, longer than the new one ...............................";
  std::filesystem::permissions(docs / "fehler.txt", std::filesystem::perms(0644));
  ErrorReport r;
  r.code = "13";
  r.save();
  EXPECT_EQ(modeOf(docs / "fehler.txt"), 0600u);
  EXPECT_EQ(readFile(docs / "fehler.txt"), r.text());

  // A link planted at the report's name is replaced; its target stays untouched.
  const std::filesystem::path victim = home_ / "victim.txt";
  std::ofstream(victim) << "keep me";
  std::filesystem::remove(docs / "fehler.txt");
  std::filesystem::create_symlink(victim, docs / "fehler.txt");
  r.save();
  EXPECT_FALSE(std::filesystem::is_symlink(docs / "fehler.txt"));
  EXPECT_EQ(readFile(victim), "keep me");
  EXPECT_EQ(readFile(docs / "fehler.txt"), r.text());
  // Nothing but the report is left in the folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(docs)) ++entries;
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace zrv::stavik
