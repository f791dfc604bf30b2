// The project's tools: variables resolved from the project, the system and the registry, the
// nesting limit and the caps, and the package in both its forms (archive and folder) answering
// alike, with paths that leave the package refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "classlib/data/cls_Collection.h"
#include "classlib/installer/cls_AIP.h"
#include "classlib/installer/cls_AIPInfo.h"
#include "classlib/installer/cls_AIPTools.h"
#include "classlib/resources/cls_Archive.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIFolder.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/RegistryDefaults.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/mdl_Registry.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/PathMap.h"
#include "tests/support/Helpers.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"
#include "tests/support/DialogUser.h"

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;

// The project lives in a temporary folder mapped as drive T, so T:\proj\demo.aip stands for
// proj/demo.aip under dir_. The fixture sets only the name of the project file and never writes
// the file itself.
class AIPToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mdl_Registry::hEnsureSeeded();  // the folder values the variables read
    path::setDrive('T', dir_.path().string());
    fs::create_directories(dir_.path() / "proj");
    project_ = make<cls_AIP>();
    project_->FILE = "T:\\proj\\demo.aip";
    project_->INFO()->DATAPATH = "T:\\proj\\";
    tools_ = project_->TOOLS();
    zrv::test::DialogUser::reset();
  }
  void TearDown() override {
    // Closing comes before the drive is unmapped, while paths on T still resolve; it also removes
    // the folder FILE extracts into.
    tools_->ARCHIVECLOSE();
    path::clearDrive('T');
  }

  // PARSEFNC returns the resolved text and leaves its argument alone, while PARSE changes the
  // string it is given.
  std::string parse(const std::string& text) { return tools_->PARSEFNC(text); }

  // Members are destroyed in reverse order, so the tools and the project go before the temporary
  // folder and the registry they work on.
  test::ScratchRegistry registry_;
  test::TempFolder dir_;
  test::MessageBoxRecorder boxes_;
  Ref<cls_AIP> project_;
  Ref<cls_AIPTools> tools_;
};

TEST_F(AIPToolsTest, VariablesResolveInAnyCase) {
  auto folders = mdl_Global::hAPI()->FOLDER();
  project_->INFO()->FULLNAME = "Viewer Deluxe";
  // INSTALLDIR ends in two backslashes because the company and the plain name each bring one:
  // PROGRAMS, then "Talvor\", then an empty name and "\".
  struct Case {
    std::string text;
    std::string result;
  } cases[] = {
      {"[info.company] Setup", "Talvor Setup"},
      {"[Info.Company] Setup", "Talvor Setup"},
      {"no reference", "no reference"},
      {"a[]b[info.company]", "a[]b[info.company]"},  // "[]" ends the resolution
      {"x[info.company", "xTalvor"},                   // the name runs to the end
      {"[aip]", "T:\\proj\\demo.aip"},
      {"[AIPFILE]", "T:\\proj\\demo.aip"},
      {"[info.license]", "3"},
      {"[info.fullname]!", "Viewer Deluxe!"},
      {"[QV.SETUP]", "QV.SETUP"},  // neither registry value is set
      {"[qv.setup.exe]", "ZRV_Installer.exe"},
      {"[programs]", folders->PROGRAMS()},
      {"[INSTALLDIR]", folders->PROGRAMS() + "Talvor\\\\"},  // the plain name is empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse(c.text), c.result);
  }
  // A known variable without a value, such as QV.SETUP here, yields its own name silently; the
  // message is kept for names that are not known.
  EXPECT_TRUE(boxes_.take().empty());
  // The INSTALLDIR row appends "Talvor" straight to PROGRAMS, which is right only if that folder
  // ends in a backslash.
  EXPECT_EQ(folders->PROGRAMS().back(), '\\');
}

TEST_F(AIPToolsTest, UnknownNameShowsAMessageAndKeepsItsName) {
  EXPECT_EQ(parse("x[NoSuchName]y"), "xNoSuchNamey");
  const auto shown = boxes_.take();
  ASSERT_EQ(shown.size(), 1u);
  // The hex escape stops at the "s", which is no hex digit, so the text holds the single byte F6,
  // the Latin-1 form of the umlaut and not the two bytes of UTF-8.
  EXPECT_EQ(shown[0], "Variable NoSuchName konnte nicht aufgel\xF6st werden");
}

TEST_F(AIPToolsTest, RegistryVariables) {
  auto store = mdl_Global::hReg()->STORE();
  ASSERT_TRUE(store->STRINGVAL(ID_RegKey_Machine, "Software\\Talvor\\Quorvel\\Path", "C:\\Q\\"));
  EXPECT_EQ(parse("[QV.SETUP]"), "C:\\Q\\tools\\zrv_installer.exe");
  EXPECT_EQ(parse("[QV.SETUP.DIR]"), "C:\\Q\\tools\\");
  // Only the Quorvel path is set so far, so the center falls back to a folder below PROGRAMS.
  EXPECT_EQ(parse("[QV.CENTER]"), mdl_Global::hAPI()->FOLDER()->PROGRAMS() + "Talvor\\Quorvel\\Pivotane\\");
  ASSERT_TRUE(store->STRINGVAL(ID_RegKey_Machine, "Software\\Talvor\\Quorvel\\Pivotane\\Path", "C:\\P\\"));
  EXPECT_EQ(parse("[QV.SETUP]"), "C:\\P\\binary\\tools\\ZRV_Installer.exe");
  EXPECT_EQ(parse("[QV.SETUP.DIR]"), "C:\\P\\binary\\tools\\");
  EXPECT_EQ(parse("[QV.CENTER]"), "C:\\P\\");
  ASSERT_TRUE(store->STRINGVAL(ID_RegKey_User,
                               "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\Personal",
                               "C:\\Docs"));
  EXPECT_EQ(parse("[myfiles]"), "C:\\Docs");  // as stored, no "\" added
}

// The limit counts nesting: any number of independent references resolves, a reference to itself
// fails after 20 nested substitutions with the error dialog.
TEST_F(AIPToolsTest, NestingNotReferencesIsLimited) {
  std::string twenty, expected;
  for (int i = 0; i < 20; ++i) {
    twenty += "[info.company]";
    expected += "Talvor";
  }
  EXPECT_EQ(parse(twenty), expected);
  // Sixty references side by side are three times the nesting limit; a counter that ran on from
  // one reference to the next would fail here.
  EXPECT_EQ(parse(twenty + twenty + twenty), expected + expected + expected);

  // A chain of nested references that stays within the limit.
  auto info = project_->INFO();
  // Three substitutions deep: fullname gives the plainname reference, that gives the website
  // reference, and that gives "end".
  info->FULLNAME = "[info.plainname]";
  info->PLAINNAME = "[info.website]";
  info->WEBSITE = "end";
  EXPECT_EQ(parse("<[info.fullname]>"), "<end>");

  // Each substitution puts the same reference back with one more x behind it, so the text never
  // runs out of references: "a[info.company]b" becomes "a[info.company]xb", then
  // "a[info.company]xxb".
  info->COMPANY = "[info.company]x";
  std::string text = "a[info.company]b";
  // PARSE works on a named string here because the test reads afterwards what the failed call left
  // in it.
  const int error = test::errorOf([&] { tools_->PARSE(text); });
  EXPECT_EQ(error, 4000);
  // The text keeps what 20 substitutions left.
  EXPECT_EQ(text, "a[info.company]" + std::string(20, 'x') + "b");
  const auto form = zrv::test::DialogUser::last("frm_DialogMessage");
  ASSERT_TRUE(form);
  // The dialog quotes the text as it was passed in, not the partly resolved one with its x's.
  EXPECT_NE(form->TEXT()->TEXT.find("'a[info.company]b'"), std::string::npos);
  // errorOf gives only the number, so a second call catches the error itself to check source and
  // description. The text still holds the reference and fails again.
  try {
    tools_->PARSE(text);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.source(), "AIP.TOOLS.PARSE");
    EXPECT_EQ(e.description(), "Recursive variable usage");
  }
}

TEST_F(AIPToolsTest, SubstitutionAndSizeCaps) {
  std::string many;
  // None of these references nests, and at 14 characters each they make about 137 KiB, well below
  // the 600 KiB accepted further down. What fails is therefore the number of substitutions, not
  // depth or size.
  for (int i = 0; i < 10001; ++i) many += "[info.license]";
  EXPECT_EQ(test::errorOf([&] { parse(many); }), 4000);

  // One value of 600 KiB passes and two in a row, 1200 KiB, fail, so the size cap applies to the
  // text as a whole and lies between the two.
  project_->INFO()->COMPANY = std::string(600 * 1024, 'c');
  EXPECT_EQ(parse("[info.company]").size(), 600u * 1024);
  EXPECT_EQ(test::errorOf([&] { parse("[info.company][info.company]"); }), 4000);
}

TEST_F(AIPToolsTest, WithoutProjectTheToolsFail) {
  auto lone = make<cls_AIPTools>();
  // Text without a reference never needs the project, so it passes even where a variable raises
  // ObjectNotSet.
  EXPECT_EQ(lone->PARSEFNC("plain"), "plain");
  EXPECT_EQ(test::errorOf([&] { lone->PARSEFNC("[info.company]"); }), err::ObjectNotSet);
  EXPECT_EQ(test::errorOf([&] { lone->VALID(); }), err::ObjectNotSet);
}

TEST_F(AIPToolsTest, PackagePathCheck) {
  // Text before the prefix and one surplus backslash are dropped, and the case of the rest is
  // kept. Refused are climbing with either kind of slash, a part made of dots and blanks, a drive
  // letter, a leading slash and a server path, with or without the prefix where both are listed.
  struct Case {
    const char* path;
    bool inside;
    const char* rest;
  } cases[] = {
      {"AIP:\\bin\\tool.dll", true, "bin\\tool.dll"},
      {"aip:\\Bin\\Tool.dll", true, "Bin\\Tool.dll"},
      {"x AIP:\\\\a.txt", true, "a.txt"},
      {"AIP:\\", true, ""},
      {"readme.txt", true, "readme.txt"},
      {"AIP:\\..\\demo.aip", false, ""},
      {"AIP:\\bin\\..\\..\\x", false, ""},
      {"AIP:\\bin/../../x", false, ""},
      {"AIP:\\bin\\... \\x", false, ""},
      {"AIP:\\C:\\etc\\passwd", false, ""},
      {"AIP:\\\\\\server\\share", false, ""},
      {"AIP:\\/etc/passwd", false, ""},
      {"C:\\etc\\passwd", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The marker text shows up if an accepted path leaves the output unwritten; "AIP:\" has to set
    // it to empty. For refused paths the output is not checked.
    std::string rest = "unchanged";
    EXPECT_EQ(cls_AIPTools::hPackagePath(c.path, rest), c.inside);
    if (c.inside) EXPECT_EQ(rest, c.rest);
  }
  // An empty path is not inside here, although hPackagePath accepts "AIP:\" with an empty rest:
  // the first asks about a file name, the second also takes the package root.
  EXPECT_FALSE(cls_AIPTools::hIsInside(""));
  EXPECT_TRUE(cls_AIPTools::hIsInside("sub\\a.dll"));
  EXPECT_FALSE(cls_AIPTools::hIsInside("..\\x"));
}

// ---- the package in its two forms ----

enum class PackageForm { Archive, Folder };

// Every TEST_P below runs once per form on the same three source files, so a difference in the
// answers comes from the form and not from the data.
class AIPPackageTest : public AIPToolsTest, public ::testing::WithParamInterface<PackageForm> {
 protected:
  // bin\tool.dll (100 bytes), bin\sub\a.dll (7), readme.txt (3), with fixed times.
  void SetUp() override {
    // The base comes first: it maps drive T and creates the proj folder that receives the archive
    // or the package folder.
    AIPToolsTest::SetUp();
    const fs::path source = dir_.path() / "src";
    write(source / "bin" / "tool.dll", std::string(100, 't'), 1600000000);
    write(source / "bin" / "sub" / "a.dll", "aaaaaaa", 1600000100);
    write(source / "readme.txt", "hey", 1600000200);
    if (GetParam() == PackageForm::Folder) {
      fs::copy(source, dir_.path() / "proj" / "package", fs::copy_options::recursive);
      // fs::copy does not carry modification times over, so they are set again; FILETIME is later
      // compared with the source file.
      for (const char* f : {"bin/tool.dll", "bin/sub/a.dll", "readme.txt"}) copyTime(source / f, dir_.path() / "proj" / "package" / f);
      std::ofstream(dir_.path() / "proj" / "package" / "root.zrv-ini") << "";
    } else {
      auto archive = make<cls_Archive>();
      // The archive bears the base name of the project file, demo, which is where the tools look
      // for it.
      archive->OPENURL("T:\\proj\\demo.zrv-arc");
      archive->ADDDIRECT("T:\\src\\bin\\tool.dll", "bin\\tool.dll");
      archive->ADDDIRECT("T:\\src\\bin\\sub\\a.dll", "bin\\sub\\a.dll");
      archive->ADDDIRECT("T:\\src\\readme.txt", "readme.txt");
      // This name leads out of the package. EXISTS has to answer false for it and CONTENT has to
      // leave it out.
      archive->ADDDIRECT("T:\\src\\readme.txt", "..\\evil.txt");
      archive->CLOSEURL();
    }
  }
  static void write(const fs::path& file, const std::string& content, time_t when) {
    fs::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement; setting the time before that
    // would let the final write change it again.
    std::ofstream(file, std::ios::binary) << content;
    const utimbuf t{when, when};
    ::utime(file.c_str(), &t);
  }
  static void copyTime(const fs::path& from, const fs::path& to) {
    struct stat st {};
    ::stat(from.c_str(), &st);
    const utimbuf t{st.st_mtime, st.st_mtime};
    ::utime(to.c_str(), &t);
  }
  // The forms may differ in case and order, so names are compared as upper-case sets. A null
  // collection becomes an empty set, and duplicates go unnoticed.
  static std::set<std::string> upperSet(const Ref<cls_Collection>& c) {
    std::set<std::string> s;
    if (c)
      for (const std::string& x : c->items()) s.insert(upper(x));
    return s;
  }
};

TEST_P(AIPPackageTest, BothFormsAnswerAlike) {
  EXPECT_TRUE(tools_->VALID());
  EXPECT_EQ(tools_->ARCHIVED(), GetParam() == PackageForm::Archive);
  // The name is worked out from the project, so the folder form reports it too, although no
  // archive exists there.
  EXPECT_EQ(tools_->RESOURCEFILE(), "demo.zrv-arc");
  for (const char* p : {"AIP:\\bin\\tool.dll", "aip:\\BIN\\TOOL.DLL", "AIP:\\readme.txt"}) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(tools_->EXISTS(p));
  }
  for (const char* p : {"", "  ", "AIP:\\nothing.txt", "AIP:\\..\\demo.aip", "AIP:\\..\\evil.txt", "T:\\src\\readme.txt"}) {
    SCOPED_TRACE(p);
    EXPECT_FALSE(tools_->EXISTS(p));
    // EXISTS speaks for the package alone, while FILE also hands a full disk path back unchanged;
    // the last path therefore gets false from one and itself from the other.
    EXPECT_EQ(tools_->FILE(p), std::string(p) == "T:\\src\\readme.txt" ? p : "");
  }
  EXPECT_EQ(tools_->FILESIZE("AIP:\\bin\\tool.dll"), 100);
  EXPECT_EQ(tools_->FILESIZE("aip:\\bin\\sub\\A.DLL"), 7);
  // A missing file has size 0, so the size alone cannot tell it from an empty one.
  EXPECT_EQ(tools_->FILESIZE("AIP:\\none"), 0);
  EXPECT_EQ(tools_->FILESIZE("T:\\src\\readme.txt"), 3);  // a disk file stays allowed
  EXPECT_EQ(tools_->FILETIME("AIP:\\readme.txt"), mdl_Global::hFile()->DATETIME("T:\\src\\readme.txt"));
  EXPECT_EQ(tools_->FILETIME("AIP:\\none"), Date{});
  const std::string extracted = tools_->FILE("AIP:\\bin\\tool.dll");
  ASSERT_FALSE(extracted.empty());
  std::ifstream in(path::toHost(extracted), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(100, 't'));

  // The folder form's marker file is a file of the package like any other.
  std::set<std::string> whole{"AIP:\\BIN\\TOOL.DLL", "AIP:\\BIN\\SUB\\A.DLL", "AIP:\\README.TXT"};
  if (GetParam() == PackageForm::Folder) whole.insert("AIP:\\ROOT.ZRV-INI");
  EXPECT_EQ(upperSet(tools_->CONTENT("AIP:\\", true)), whole);
  EXPECT_EQ(upperSet(tools_->CONTENT("aip:\\bin\\", true)),
            (std::set<std::string>{"AIP:\\BIN\\TOOL.DLL", "AIP:\\BIN\\SUB\\A.DLL"}));
  // Without cascading the folder form leaves the sub-folders out, the archive form does not.
  if (GetParam() == PackageForm::Folder)
    EXPECT_EQ(upperSet(tools_->CONTENT("AIP:\\bin\\", false)), (std::set<std::string>{"AIP:\\BIN\\TOOL.DLL"}));
  else
    EXPECT_EQ(upperSet(tools_->CONTENT("AIP:\\bin\\", false)).size(), 2u);
  // A blank path or one that leaves the package gives no collection at all, not an empty one, so
  // callers must test for null.
  EXPECT_FALSE(tools_->CONTENT(" ", true));
  EXPECT_FALSE(tools_->CONTENT("AIP:\\..\\", true));
}

INSTANTIATE_TEST_SUITE_P(Forms, AIPPackageTest, ::testing::Values(PackageForm::Archive, PackageForm::Folder));

TEST_F(AIPToolsTest, PackageTimesAgreeBetweenForms) {
  const fs::path source = dir_.path() / "src";
  fs::create_directories(source);
  std::ofstream(source / "a.txt") << "abc";
  const utimbuf t{1600000000, 1600000000};
  ::utime((source / "a.txt").c_str(), &t);
  fs::create_directories(dir_.path() / "proj" / "package");
  fs::copy(source / "a.txt", dir_.path() / "proj" / "package" / "a.txt");
  ::utime((dir_.path() / "proj" / "package" / "a.txt").c_str(), &t);
  std::ofstream(dir_.path() / "proj" / "package" / "root.zrv-ini") << "";
  // The folder's answer is taken before the archive exists, because afterwards the same path is
  // answered from the archive.
  const Date folderTime = tools_->FILETIME("AIP:\\a.txt");
  EXPECT_EQ(folderTime, mdl_Global::hFile()->DATETIME("T:\\src\\a.txt"));

  auto archive = make<cls_Archive>();
  archive->OPENURL("T:\\proj\\demo.zrv-arc");
  archive->ADDDIRECT("T:\\src\\a.txt", "a.txt");
  archive->CLOSEURL();
  EXPECT_TRUE(tools_->ARCHIVED());  // the archive wins over the folder
  // The same tools object has already answered from the folder, so this also shows that the form
  // is not fixed by the first call.
  EXPECT_EQ(tools_->FILETIME("AIP:\\a.txt"), folderTime);
}

TEST_F(AIPToolsTest, ArchiveNameAndExtractionFolder) {
  // This project has a data path but no FILE, so the archive name falls back to "package".
  auto bare = make<cls_AIP>();
  bare->INFO()->DATAPATH = "T:\\proj\\";
  EXPECT_EQ(bare->TOOLS()->RESOURCEFILE(), "package.zrv-arc");
  // The name base, once taken, stays.
  EXPECT_EQ(tools_->RESOURCEFILE(), "demo.zrv-arc");
  project_->FILE = "T:\\proj\\other.aip";
  EXPECT_EQ(tools_->RESOURCEFILE(), "demo.zrv-arc");

  std::ofstream(dir_.file("one.txt")) << "one";
  std::ofstream(dir_.file("two.txt")) << "two";
  auto archive = make<cls_Archive>();
  archive->OPENURL("T:\\proj\\demo.zrv-arc");
  archive->ADDDIRECT("T:\\one.txt", "one.txt");
  archive->ADDDIRECT("T:\\two.txt", "two.txt");
  archive->CLOSEURL();
  // A path returned by FILE holds its content only until the next extraction, so a caller must use
  // or copy the file before asking for another.
  const std::string first = tools_->FILE("AIP:\\one.txt");
  const std::string second = tools_->FILE("AIP:\\two.txt");
  EXPECT_EQ(first, second);  // one fixed name: the second extraction replaces the first
  const std::string host = path::toHost(second);
  std::ifstream in(host);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "two");
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link in place of the folder would not pass for
  // it.
  ASSERT_EQ(::lstat(fs::path(host).parent_path().c_str(), &st), 0);
  // The mask drops the file type bits; what remains must give access to the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(tools_->ARCHIVEOPENED());
  // FILE left the archive open, and closing it deletes the extraction folder, so paths handed out
  // earlier are no longer valid.
  tools_->ARCHIVECLOSE();
  EXPECT_FALSE(tools_->ARCHIVEOPENED());
  EXPECT_FALSE(fs::exists(fs::path(host).parent_path()));
}

}  // namespace
}  // namespace zrv::stavik
