// A whole installation in a temporary root: a project with two options (one shared), files in
// sub-folders, a file type with two verbs, a shortcut and keys is saved, loaded, parsed, turned
// into jobs, executed and undone, from an archive package and from a folder package alike. After
// the undo the files and the registry are as before, except what the shared option installed and
// the values the install overwrote. Beside it: a destination held by another process, a package
// entry that tries to leave the destination, and a project file kept from an earlier build.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "classlib/data/cls_Collection.h"
#include "classlib/installer/cls_AIP.h"
#include "classlib/installer/cls_AIPFileType.h"
#include "classlib/installer/cls_AIPInfo.h"
#include "classlib/installer/cls_AIPInstallerJob.h"
#include "classlib/installer/cls_AIPKey.h"
#include "classlib/installer/cls_AIPLink.h"
#include "classlib/installer/cls_AIPOption.h"
#include "classlib/installer/cls_AIPTools.h"
#include "classlib/installer/cls_AIPVisual.h"
#include "classlib/resources/cls_Archive.h"
#include "classlib/system/FileToolHost.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/RegistryDefaults.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/mdl_Registry.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "tests/support/Helpers.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;

// Every file and folder below a root: its size and last-write second (-1 for folders).
using Listing = std::map<std::string, std::pair<intmax_t, intmax_t>>;

Listing listingOf(const fs::path& root) {
  Listing l;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(e.path(), root).string();
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    if (e.is_directory())
      l[rel + "/"] = {-1, -1};
    else
      l[rel] = {static_cast<intmax_t>(st.st_size), static_cast<intmax_t>(st.st_mtime)};
  }
  return l;
}

// Every value of a hive below a key, as "key|name" -> type and data.
void dumpKey(reg::HKey key, const std::string& path, std::map<std::string, std::string>& out) {
  std::string name;
  reg::Value v;
  for (uint32_t i = 0; reg::enumValue(key, i, name, &v) == reg::Success; ++i)
    out[upper(path) + "|" + upper(name)] = std::to_string(v.type) + ":" + v.data;
  out[upper(path) + "\\"] = "key";
  std::vector<std::string> subs;
  for (uint32_t i = 0; reg::enumKey(key, i, name) == reg::Success; ++i) subs.push_back(name);
  for (const std::string& s : subs) {
    reg::HKey child = 0;
    if (reg::openKey(key, s, child) != reg::Success) continue;
    dumpKey(child, path + "\\" + s, out);
    reg::closeKey(child);
  }
}

std::map<std::string, std::string> registryDump() {
  std::map<std::string, std::string> out;
  for (int32_t hive : {ID_RegKey_User, ID_RegKey_Machine}) dumpKey(mdl_Registry::hHive(hive), std::to_string(hive), out);
  return out;
}

void writeFile(const fs::path& file, const std::string& content, time_t when) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
  const utimbuf t{when, when};
  ::utime(file.c_str(), &t);
}

// The package's files: path below the package root -> content.
const std::vector<std::pair<std::string, std::string>>& packageFiles() {
  static const std::vector<std::pair<std::string, std::string>> files{
      {"app\\viewer.exe", std::string(300, 'v')},
      {"app\\sub\\a.dll", std::string(100, 'a')},
      {"app\\sub\\deep\\b.txt", "bee"},
      {"shared\\common.dll", std::string(50, 'c')},
  };
  return files;
}

// The project: "main" with files, a file type with two verbs, a shortcut and keys; "_shared"
// with one file.
Ref<cls_AIP> scenarioProject() {
  auto p = make<cls_AIP>();
  p->INFO()->PLAINNAME = "Viewer";
  p->INFO()->DATAPATH = "T:\\proj\\";
  p->INFO()->INSTALLDIR = "T:\\root\\App\\[info.plainname]\\";
  auto app = p->OPTIONS()->CREATE(Variant("main"));
  app->Source = "AIP:\\app\\";
  app->DESTINATION = "[installdir]";
  auto type = app->FILETYPES()->CREATE(Variant("doc"));
  type->EXTENSION = ".txt;vwr";
  type->IDENTIFIER = "[info.plainname] Document";
  type->DESCRIPTION = "[info.plainname] text";
  type->ICON = "[installdir]viewer.exe,0";
  type->CONTENTTYPE = "text/plain";
  auto open = type->CREATE(Variant("open"));
  open->IDENTIFIER = "open";
  open->DESCRIPTION = "&Open";
  open->Target = "[installdir]viewer.exe";
  open->ARGUMENTS = "\"%1\"";
  open->DEFAULT = true;
  auto print = type->CREATE(Variant("print"));
  print->IDENTIFIER = "print";
  print->DESCRIPTION = "&Print";
  print->Target = "[installdir]viewer.exe";
  print->ARGUMENTS = "/p \"%1\"";
  auto link = app->LINKS()->CREATE(Variant("menu"));
  link->DIRECTORY = "T:\\root\\Menu\\[info.plainname]\\";
  link->NAME = "[info.plainname]";
  link->Target = "[installdir]viewer.exe";
  auto key = app->KEYS()->CREATE(Variant("path"));
  key->POSITION = ID_RegKey_User;
  key->KEY = "Software\\Talvor\\[info.plainname]\\Path";
  key->VALUE = Variant("[installdir]");
  auto count = app->KEYS()->CREATE(Variant("runs"));
  count->POSITION = ID_RegKey_User;
  count->KEY = "Software\\Talvor\\[info.plainname]\\Runs";
  count->VALUE = Variant("#3");
  auto shared = p->OPTIONS()->CREATE(Variant("_shared"));
  shared->Source = "AIP:\\shared\\";
  shared->DESTINATION = "T:\\root\\Common\\";
  return p;
}

enum class InstallForm { Archive, Folder };

class AIPScenarioTest : public ::testing::TestWithParam<InstallForm> {
 protected:
  void SetUp() override {
    path::setDrive('T', dir_.path().string());
    fs::create_directories(dir_.path() / "root");
    fs::create_directories(dir_.path() / "proj");
    time_t when = 1600000000;
    for (const auto& [name, content] : packageFiles()) {
      std::string host = name;
      for (char& c : host)
        if (c == '\\') c = '/';
      writeFile(dir_.path() / "src" / host, content, when += 60);
    }
    makePackage(GetParam());
    mdl_Registry::hEnsureSeeded();  // the folder values are in place before the first dump
  }
  void TearDown() override { path::clearDrive('T'); }

  void makePackage(InstallForm form) {
    if (form == InstallForm::Folder) {
      fs::copy(dir_.path() / "src", dir_.path() / "proj" / "package",
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
      for (const auto& e : fs::recursive_directory_iterator(dir_.path() / "src")) {
        if (!e.is_regular_file()) continue;
        struct stat st {};
        ::stat(e.path().c_str(), &st);
        const utimbuf t{st.st_mtime, st.st_mtime};
        ::utime((dir_.path() / "proj" / "package" / fs::relative(e.path(), dir_.path() / "src")).c_str(), &t);
      }
      std::ofstream(dir_.path() / "proj" / "package" / "root.zrv-ini") << "";
    } else {
      auto archive = make<cls_Archive>();
      archive->OPENURL("T:\\proj\\demo.zrv-arc");
      for (const auto& [name, content] : packageFiles()) archive->ADDDIRECT("T:\\src\\" + name, name);
      archive->CLOSEURL();
    }
  }

  test::ScratchRegistry registry_;
  test::TempFolder dir_;
  test::MessageBoxRecorder boxes_;
};

TEST_P(AIPScenarioTest, InstallAndUndo) {
  auto store = mdl_Global::hReg()->STORE();
  ASSERT_TRUE(store->STRINGVAL(ID_RegKey_Root, ".txt\\", "txtfile"));
  ASSERT_TRUE(store->STRINGVAL(ID_RegKey_Root, ".txt\\PerceivedType", "text"));
  const Listing filesBefore = listingOf(dir_.path() / "root");
  const auto registryBefore = registryDump();

  scenarioProject()->SAVE("T:\\proj\\demo.aip");
  auto project = make<cls_AIP>();
  project->LOAD("T:\\proj\\demo.aip");
  project->PARSE(false);
  auto jobs = project->INSTALLERJOBS();
  project->CREATEJOB(jobs);
  // main: 3 files, 2 extensions + 3 type jobs + 1 default verb + 2 x 2 verb jobs, 1 link, 2 keys;
  // _shared: 1 file.
  ASSERT_EQ(jobs->count(), 3 + 2 + 3 + 1 + 4 + 1 + 2 + 1);
  EXPECT_EQ(jobs->ITEM(Variant(1))->DESTFILE.substr(0, 16), "T:\\root\\App\\View");
  for (int32_t i = 1; i <= jobs->count(); ++i) EXPECT_TRUE(jobs->ITEM(Variant(i))->EXECUTE()) << i;
  project->TOOLS()->ARCHIVECLOSE();

  const Listing installed = listingOf(dir_.path() / "root");
  EXPECT_EQ(installed.at("App/Viewer/viewer.exe").first, 300);
  EXPECT_EQ(installed.at("App/Viewer/sub/deep/b.txt").first, 3);
  EXPECT_TRUE(installed.count("Menu/Viewer/Viewer.LNK"));
  EXPECT_EQ(installed.at("Common/common.dll").first, 50);
  // Copies keep the package's times.
  struct stat src {};
  ::stat((dir_.path() / "src" / "app" / "sub" / "a.dll").c_str(), &src);
  EXPECT_EQ(installed.at("App/Viewer/sub/a.dll").second, static_cast<intmax_t>(src.st_mtime));
  auto read = mdl_Global::hReg()->READ();
  EXPECT_EQ(read->STRINGVAL(ID_RegKey_Root, ".txt\\"), "Viewer_Document");
  EXPECT_EQ(read->STRINGVAL(ID_RegKey_Root, "Viewer_Document\\shell\\"), "open");
  EXPECT_EQ(read->STRINGVAL(ID_RegKey_Root, "Viewer_Document\\shell\\print\\command\\"),
            "\"T:\\root\\App\\Viewer\\viewer.exe\" /p \"%1\"");
  EXPECT_EQ(read->LONGVAL(ID_RegKey_User, "Software\\Talvor\\Viewer\\Runs"), 3);

  // Undone in reverse order.
  for (int32_t i = jobs->count(); i >= 1; --i) EXPECT_TRUE(jobs->ITEM(Variant(i))->UNEXECUTE()) << i;

  // What stays: the shared option's file and folder, and emptied parent folders (undo removes one
  // folder level per file).
  Listing after = listingOf(dir_.path() / "root");
  for (const auto& [name, entry] : filesBefore) {
    ASSERT_TRUE(after.count(name)) << name;
    EXPECT_EQ(after.at(name), entry) << name;
  }
  EXPECT_EQ(after.at("Common/common.dll"), installed.at("Common/common.dll"));
  for (const auto& [name, entry] : after) {
    if (filesBefore.count(name) || name.rfind("Common/", 0) == 0) continue;
    EXPECT_EQ(entry.first, -1) << name << " is left behind";
  }

  auto registryAfter = registryDump();
  // The extension's default value was overwritten by the install and is gone; everything else is
  // as before, the other value of ".txt" included.
  const std::string txtDefault = upper(std::to_string(ID_RegKey_Machine) + "\\Software\\Classes\\.txt") + "|";
  auto before = registryBefore;
  before.erase(txtDefault);
  registryAfter.erase(txtDefault);
  for (auto it = registryAfter.begin(); it != registryAfter.end();) {
    // Keys the install made and left empty above the ones it removed.
    if (!before.count(it->first) && it->second == "key")
      it = registryAfter.erase(it);
    else
      ++it;
  }
  EXPECT_EQ(registryAfter, before);
  EXPECT_EQ(read->STRINGVAL(ID_RegKey_Root, ".txt\\PerceivedType"), "text");
}

// The archive and the folder package install the same files with the same sizes and times.
TEST_P(AIPScenarioTest, BothFormsInstallAlike) {
  if (GetParam() == InstallForm::Folder) GTEST_SKIP() << "compared once, from the archive run";
  auto run = [this](InstallForm form) {
    fs::remove_all(dir_.path() / "root");
    fs::create_directories(dir_.path() / "root");
    if (form == InstallForm::Folder) {
      fs::remove(dir_.path() / "proj" / "demo.zrv-arc");
      makePackage(InstallForm::Folder);
    }
    auto project = scenarioProject();
    project->FILE = "T:\\proj\\demo.aip";
    project->PARSE(false);
    auto jobs = project->INSTALLERJOBS();
    project->CREATEJOB(jobs);
    for (int32_t i = 1; i <= jobs->count(); ++i) jobs->ITEM(Variant(i))->EXECUTE();
    project->TOOLS()->ARCHIVECLOSE();
    return listingOf(dir_.path() / "root");
  };
  // Links are written at install time, not copied from the package: their times differ between
  // the runs whenever the two straddle a second, so only their sizes are compared.
  auto withoutLinkTimes = [](Listing listing) {
    for (auto& [name, entry] : listing)
      if (name.size() > 4 && upper(name.substr(name.size() - 4)) == ".LNK") entry.second = 0;
    return listing;
  };
  const Listing archived = withoutLinkTimes(run(InstallForm::Archive));
  const Listing folder = withoutLinkTimes(run(InstallForm::Folder));
  EXPECT_EQ(archived, folder);
}

INSTANTIATE_TEST_SUITE_P(Forms, AIPScenarioTest, ::testing::Values(InstallForm::Archive, InstallForm::Folder));

// ---- the edges of an installation ----

class AIPInstallEdgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path::setDrive('T', dir_.path().string());
    fs::create_directories(dir_.path() / "proj" / "package");
    std::ofstream(dir_.path() / "proj" / "package" / "root.zrv-ini") << "";
    project_ = make<cls_AIP>();
    project_->FILE = "T:\\proj\\demo.aip";
    project_->INFO()->DATAPATH = "T:\\proj\\";
  }
  void TearDown() override {
    project_->TOOLS()->ARCHIVECLOSE();
    path::clearDrive('T');
  }

  test::ScratchRegistry registry_;
  test::TempFolder dir_;
  test::MessageBoxRecorder boxes_;
  Ref<cls_AIP> project_;
};

// A helper process holds the file toolbox's lock on the destination: the new version waits beside
// it as ".NEW", the list asks for a reboot and names the destination; a second destination whose
// ".NEW" would be the same file does not overwrite it.
TEST_F(AIPInstallEdgeTest, DestinationHeldByAnotherProcess) {
  writeFile(dir_.path() / "proj" / "package" / "tool.dll", "new version", 1700000000);
  writeFile(dir_.path() / "proj" / "package" / "tool.exe", "other", 1700000000);
  writeFile(dir_.path() / "App" / "tool.dll", "old", 1600000000);
  writeFile(dir_.path() / "App" / "tool.exe", "old exe", 1600000000);
  const std::string held = (dir_.path() / "App" / "tool.dll").string();
  const std::string heldExe = (dir_.path() / "App" / "tool.exe").string();
  pid_t pids[2] = {0, 0};
  const std::string files[2] = {held, heldExe};
  for (int k = 0; k < 2; ++k) {
    std::vector<char*> argv{const_cast<char*>("flock"), const_cast<char*>("-x"), const_cast<char*>(files[k].c_str()),
                            const_cast<char*>("sleep"), const_cast<char*>("30"), nullptr};
    ASSERT_EQ(::posix_spawnp(&pids[k], "flock", nullptr, nullptr, argv.data(), environ), 0);
  }
  for (int i = 0; i < 500 && !(filetool::isHeld(held) && filetool::isHeld(heldExe)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(filetool::isHeld(held));

  auto jobs = project_->INSTALLERJOBS();
  jobs->CreateFile("AIP:\\tool.dll", "T:\\App\\tool.dll");
  jobs->CreateFile("AIP:\\tool.exe", "T:\\App\\tool.exe");
  EXPECT_TRUE(jobs->ITEM(Variant(1))->EXECUTE());
  EXPECT_FALSE(jobs->ITEM(Variant(2))->EXECUTE());
  for (pid_t pid : pids) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
  std::ifstream waiting(dir_.path() / "App" / "tool.NEW");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(waiting), {}), "new version");
  std::ifstream old(held);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old");
  EXPECT_TRUE(jobs->NEEDREBOOT);
  EXPECT_EQ(jobs->REPLACES()->count(), 1);
  EXPECT_EQ(jobs->REPLACES()->ITEM(1), "T:\\App\\tool.dll");
}

// File jobs by the destination's time: missing or older copies, same second or newer stays; undo
// removes the file only while it has the installed time.
TEST_F(AIPInstallEdgeTest, FileJobsFollowTheTimes) {
  writeFile(dir_.path() / "proj" / "package" / "f.txt", "package", 1700000000);
  auto jobs = project_->INSTALLERJOBS();
  jobs->CreateFile("AIP:\\f.txt", "T:\\Dest\\sub\\f.txt");
  auto job = jobs->ITEM(Variant(1));
  const fs::path dest = dir_.path() / "Dest" / "sub" / "f.txt";
  auto content = [&] {
    std::ifstream in(dest);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  struct Case {
    const char* name;
    bool present;
    time_t time;
    const char* after;
  } cases[] = {
      {"missing", false, 0, "package"},
      {"older", true, 1600000000, "package"},
      {"same second", true, 1700000000, "mine"},
      {"newer", true, 1800000000, "mine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.path() / "Dest");
    if (c.present) writeFile(dest, "mine", c.time);
    EXPECT_TRUE(job->EXECUTE());
    EXPECT_EQ(content(), c.after);
  }
  // Undo: a destination changed since stays; the installed one goes with its emptied folder.
  fs::remove_all(dir_.path() / "Dest");
  EXPECT_TRUE(job->EXECUTE());
  writeFile(dest, "changed", 1750000000);
  EXPECT_TRUE(job->UNEXECUTE());
  EXPECT_TRUE(fs::exists(dest));
  fs::remove_all(dir_.path() / "Dest");
  EXPECT_TRUE(job->EXECUTE());
  EXPECT_TRUE(job->UNEXECUTE());
  EXPECT_FALSE(fs::exists(dest));
  EXPECT_FALSE(fs::exists(dest.parent_path()));
  EXPECT_TRUE(fs::exists(dest.parent_path().parent_path()));
  // A source the package does not hold raises the platform's file error.
  jobs->CreateFile("AIP:\\none.txt", "T:\\Dest\\none.txt");
  EXPECT_EQ(test::errorOf([&] { jobs->ITEM(Variant(2))->EXECUTE(); }), err::FileNotFound);
  // Without a project the file job cannot reach the tools.
  auto lone = make<cls_AIPInstallerJobs>();
  lone->CreateFile("AIP:\\f.txt", "T:\\Dest\\f.txt");
  EXPECT_EQ(test::errorOf([&] { lone->ITEM(Variant(1))->EXECUTE(); }), err::ObjectNotSet);
}

// Archive entries and package paths that climb out of the package or the destination write
// nothing outside the destination.
TEST_F(AIPInstallEdgeTest, EntriesThatClimbWriteNothingOutside) {
  fs::remove_all(dir_.path() / "proj" / "package");
  writeFile(dir_.path() / "src" / "x.txt", "escape", 1700000000);
  auto archive = make<cls_Archive>();
  archive->OPENURL("T:\\proj\\demo.zrv-arc");
  archive->ADDDIRECT("T:\\src\\x.txt", "app\\ok.txt");
  archive->ADDDIRECT("T:\\src\\x.txt", "app\\..\\..\\x.txt");
  archive->ADDDIRECT("T:\\src\\x.txt", "..\\x.txt");
  archive->CLOSEURL();
  auto option = project_->OPTIONS()->CREATE(Variant("main"));
  option->Source = "AIP:\\app\\";
  option->DESTINATION = "T:\\root\\App\\";
  auto jobs = project_->INSTALLERJOBS();
  project_->CREATEJOB(jobs);
  for (int32_t i = 1; i <= jobs->count(); ++i) jobs->ITEM(Variant(i))->EXECUTE();
  EXPECT_EQ(listingOf(dir_.path() / "root"),
            (Listing{{"App/", {-1, -1}}, {"App/ok.txt", {6, 1700000000}}}));
  EXPECT_FALSE(fs::exists(dir_.path() / "x.txt"));
  EXPECT_FALSE(fs::exists(dir_.path() / "root" / "x.txt"));
}

// A project file written by an earlier build loads with every part.
TEST(AIPFixture, ProjectFileOfAnEarlierBuildLoads) {
  // The source file's name may be relative to the build folder; the tests run from elsewhere.
  fs::path fixture = fs::path(__FILE__).parent_path() / "fixtures" / "demo-1.1.aip";
  for (fs::path up = fs::current_path(); fixture.is_relative() && !fs::exists(fixture) && up.has_relative_path();
       up = up.parent_path()) {
    const fs::path candidate = up / "tests" / "classlib" / "installer" / "fixtures" / "demo-1.1.aip";
    if (fs::exists(candidate)) fixture = candidate;
  }
  test::TempFolder dir;
  path::setDrive('T', dir.path().string());
  // Made once, by a build that sets ZRV_WRITE_FIXTURES, and kept in the sources from then on.
  if (!fs::exists(fixture) && std::getenv("ZRV_WRITE_FIXTURES")) {
    fs::create_directories(fixture.parent_path());
    scenarioProject()->SAVE("T:\\written.aip");
    fs::copy(dir.path() / "written.aip", fixture);
  }
  ASSERT_TRUE(fs::exists(fixture)) << fixture;
  fs::copy(fixture, dir.path() / "demo.aip");
  auto p = make<cls_AIP>();
  p->LOAD("T:\\demo.aip");
  path::clearDrive('T');
  EXPECT_EQ(p->INFO()->PLAINNAME, "Viewer");
  EXPECT_EQ(p->INFO()->INSTALLDIR, "T:\\root\\App\\[info.plainname]\\");
  ASSERT_EQ(p->OPTIONS()->count(), 2);
  auto app = p->OPTIONS()->ITEM(Variant(1));
  EXPECT_EQ(app->ID(), "main");
  EXPECT_EQ(app->FILETYPES()->count(), 1);
  EXPECT_EQ(app->FILETYPES()->ITEM(Variant(1))->count(), 2);
  EXPECT_EQ(app->LINKS()->count(), 1);
  EXPECT_EQ(app->KEYS()->count(), 2);
  EXPECT_EQ(p->OPTIONS()->ITEM(Variant(2))->ID(), "_shared");
  EXPECT_EQ(p->VISUAL()->BACK()->TEXTFONT, "Arial");
}

}  // namespace
}  // namespace zrv::stavik
