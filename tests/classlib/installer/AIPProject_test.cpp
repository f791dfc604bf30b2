// The project root: its defaults, the parts made anew when cleared, the project file by version
// stage with the project password, the packed form and copies, the parse order and the size
// figures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/data/cls_File.h"
#include "classlib/installer/cls_AIP.h"
#include "classlib/installer/cls_AIPInfo.h"
#include "classlib/installer/cls_AIPInstallerJob.h"
#include "classlib/installer/cls_AIPOption.h"
#include "classlib/installer/cls_AIPTexts.h"
#include "classlib/installer/cls_AIPTools.h"
#include "classlib/installer/cls_AIPVisual.h"
#include "classlib/tools/mdl_Registry.h"
#include "classlib/system/RegistryDefaults.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIFolder.h"
#include "platform/PathMap.h"
#include "tests/support/Helpers.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;

// Checks the project root through its public members, with a fresh fixture for each test that maps
// drive T: to a temporary folder. Project files go below T:\proj, written by SAVE or field by
// field through cls_File, and are read back by LOAD into another project object, so the values
// compared have really passed through the file. Bracketed names such as [info.plainname] stay
// plain text in the parts until PARSE replaces them. A part finds the project through PARENT,
// which is why several tests check that link after loading, unpacking and copying.
class AIPProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mdl_Registry::hEnsureSeeded();  // the folder values the variables read
    // The mapping is set outside the fixture object, so TearDown has to clear it again. It does so
    // while dir_ still exists, because the members are destroyed after TearDown has run.
    path::setDrive('T', dir_.path().string());
    fs::create_directories(dir_.path() / "proj");
  }
  void TearDown() override { path::clearDrive('T'); }

  // Members are constructed before SetUp runs, so registry_ is in place when the folder values are
  // seeded.
  test::ScratchRegistry registry_;
  test::TempFolder dir_;
  test::MessageBoxRecorder boxes_;
};

TEST_F(AIPProjectTest, NewProjectDefaults) {
  auto p = make<cls_AIP>();
  auto info = p->INFO();
  EXPECT_EQ(info->COMPANY, "Talvor");
  EXPECT_EQ(info->LICENSE, 3);
  EXPECT_EQ(info->VERSION, "1.0");
  // Creation leaves the bracketed names unresolved, which allows the company and name to be set
  // later and still take effect at PARSE.
  EXPECT_EQ(info->INSTALLDIR, "[programs][info.company]\\[info.plainname]\\");
  EXPECT_EQ(info->COPYRIGHT.substr(0, 1), "\xA9");
  EXPECT_NE(info->WEBSITE.find("[info.company]"), std::string::npos);
  EXPECT_NE(info->WEBSITECOMPANY.find("[info.company]"), std::string::npos);
  auto back = p->VISUAL()->BACK();
  EXPECT_EQ(back->COLORTOP, 0xFF9628);
  EXPECT_EQ(back->COLORBOTTOM, 0x963200);
  EXPECT_EQ(back->TEXTSHADOW, 0x963200);
  EXPECT_EQ(back->TEXTCOLOR, 0xFFFFFF);
  EXPECT_EQ(back->TEXT, "[info.company]<B>[info.plainname]</B>");
  EXPECT_EQ(back->TEXTFONT, "Arial");
  EXPECT_TRUE(back->TEXTBOLD);
  EXPECT_TRUE(back->TEXTITALIC);
  EXPECT_EQ(back->IMAGEMODE, ID_BackImage_None);
  EXPECT_FALSE(p->INSTALLED);
  EXPECT_FALSE(p->CHANGED);
  EXPECT_EQ(p->FILE, "");
  EXPECT_EQ(p->DATA()->ACTIVEX(), "ZRV_Stavik.cls_AIP");
  // Parents: all parts but the texts.
  EXPECT_EQ(p->TOOLS()->PARENT().get(), p.get());
  EXPECT_EQ(p->INFO()->PARENT().get(), p.get());
  EXPECT_EQ(p->VISUAL()->PARENT().get(), p.get());
  EXPECT_EQ(p->OPTIONS()->PARENT().get(), p.get());
  EXPECT_EQ(p->INSTALLERJOBS()->PARENT().get(), p.get());

  // Parsing rewrites the existing parts, so the info and back references taken above show the
  // resolved values.
  p->PARSE(false);
  // PLAINNAME is still empty, so the backslashes before and after it meet:
  // "[info.company]\[info.plainname]\" becomes "Talvor" followed by two backslashes.
  EXPECT_EQ(info->INSTALLDIR, mdl_Global::hAPI()->FOLDER()->PROGRAMS() + "Talvor\\\\");
  // The last 7 characters are the space and the six letters of the company. What stands between
  // them and the leading sign is not checked.
  EXPECT_EQ(info->COPYRIGHT.substr(info->COPYRIGHT.size() - 7), " Talvor");
  EXPECT_EQ(back->TEXT, "Talvor<B></B>");
}

TEST_F(AIPProjectTest, ClearedPartIsMadeAnewWithoutParent) {
  auto p = make<cls_AIP>();
  // Clearing drops the part, and the next INFO() call creates another. That one lacks the
  // project's defaults, hence the empty COMPANY, and has no parent for PARSE to work through.
  p->setINFO(nullptr);
  auto info = p->INFO();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->COMPANY, "");
  EXPECT_FALSE(info->PARENT());
  EXPECT_EQ(test::errorOf([&] { info->PARSE(); }), err::ObjectNotSet);
  p->setTOOLS(nullptr);
  EXPECT_TRUE(p->TOOLS());
  EXPECT_FALSE(p->TOOLS()->PARENT());
}

// PARSE before the installation resolves the information and the look, not the options.
TEST_F(AIPProjectTest, ParseOrderAndPreInstallParsing) {
  auto p = make<cls_AIP>();
  p->INFO()->PLAINNAME = "Viewer";
  auto option = p->OPTIONS()->CREATE(Variant("main"));
  option->TITLE = "[info.plainname]";
  p->TEXTS()->WELCOME = "[info.plainname]";
  p->PARSE(true);
  EXPECT_EQ(p->VISUAL()->BACK()->TEXT, "Talvor<B>Viewer</B>");
  // The option still holds its bracketed name after the first pass, so the later PARSE(false) has
  // something left to resolve.
  EXPECT_EQ(p->OPTIONS()->ITEM(Variant(1))->TITLE, "[info.plainname]");
  p->PARSE(false);
  EXPECT_EQ(p->OPTIONS()->ITEM(Variant(1))->TITLE, "Viewer");
  // Neither form of PARSE on the project resolves the texts.
  EXPECT_EQ(p->TEXTS()->WELCOME, "[info.plainname]");
}

TEST_F(AIPProjectTest, SaveAndLoadThroughTheProjectFile) {
  auto p = make<cls_AIP>();
  // Both flags differ from their defaults here: INSTALLED must travel through the file, while
  // CHANGED must be cleared by saving.
  p->INSTALLED = true;
  p->CHANGED = true;
  p->DATA()->letID(Variant("proj-1"));
  p->INFO()->PLAINNAME = "Viewer";
  p->TEXTS()->README = "read me";
  auto option = p->OPTIONS()->CREATE(Variant("main"));
  option->Source = "AIP:\\bin\\";
  option->DESTINATION = "[installdir]";
  p->SAVE("T:\\proj\\demo.aip");
  EXPECT_EQ(p->FILE, "T:\\proj\\demo.aip");
  EXPECT_FALSE(p->CHANGED);

  // Coded with the project password: another password reads nothing sensible.
  auto plain = make<cls_File>();
  plain->OPENURL("T:\\proj\\demo.aip", 1, "", true, false);
  // The version is the first value of the record, so an uncoded file would return "1.1" here.
  EXPECT_NE(plain->READFNC().toString(), "1.1");
  plain->CLOSEURL();

  auto q = make<cls_AIP>();
  // Set beforehand so that the check after LOAD proves the flag was cleared.
  q->CHANGED = true;
  q->FILE = "T:\\proj\\demo.aip";
  q->LOAD("");
  EXPECT_FALSE(q->CHANGED);
  EXPECT_TRUE(q->INSTALLED);
  EXPECT_EQ(q->DATA()->ID().toString(), "proj-1");
  EXPECT_EQ(q->INFO()->PLAINNAME, "Viewer");
  EXPECT_EQ(q->TEXTS()->README, "read me");
  ASSERT_EQ(q->OPTIONS()->count(), 1);
  EXPECT_EQ(q->OPTIONS()->ITEM(Variant(1))->DESTINATION, "[installdir]");
  // A part made anew would have no parent, so this link shows that LOAD filled the parts the
  // project already had.
  EXPECT_EQ(q->INFO()->PARENT().get(), q.get());  // read in place
  EXPECT_EQ(q->OPTIONS()->PARENT().get(), q.get());

  // SAVE with an empty name writes to FILE.
  q->INFO()->FULLNAME = "again";
  q->SAVE("");
  auto r = make<cls_AIP>();
  r->LOAD("T:\\proj\\demo.aip");
  EXPECT_EQ(r->INFO()->FULLNAME, "again");

  // A missing file: nothing read, nothing raised, FILE taken.
  auto s = make<cls_AIP>();
  s->INFO()->FULLNAME = "kept";
  s->CHANGED = true;
  s->LOAD("T:\\proj\\none.aip");
  EXPECT_EQ(s->INFO()->FULLNAME, "kept");
  EXPECT_EQ(s->FILE, "T:\\proj\\none.aip");
  EXPECT_FALSE(s->CHANGED);

  auto t = make<cls_AIP>();
  t->CHANGED = true;
  // With neither a name nor FILE there is no target: SAVE raises 4000 and leaves CHANGED set, so
  // the unsaved state is not lost.
  EXPECT_EQ(test::errorOf([&] { t->SAVE(""); }), 4000);
  EXPECT_TRUE(t->CHANGED);
}

// The project record by version: "1.0" has no INSTALLED, other versions read nothing.
TEST_F(AIPProjectTest, RecordVersions) {
  auto source = make<cls_AIP>();
  source->INFO()->FULLNAME = "stored";
  const std::string file = "T:\\proj\\v.aip";
  struct Case {
    const char* version;
    bool read;
    bool installed;
  } cases[] = {{"1.0", true, false}, {"1.1", true, true}, {"0.9", false, false}, {"2.0", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    auto f = make<cls_File>();
    f->OPENURL(file, 2, cls_AIP::projectPassword(), true, false);
    // The record is built by hand in the order LOAD expects: version, ID, look, information,
    // texts, options and, for "1.1", INSTALLED at the end. Moving one of these would make LOAD
    // read values into the wrong fields.
    Variant head[] = {Variant(c.version), Variant("id")};
    f->STORE(head);
    source->VISUAL()->DATA()->STORE(f);
    source->INFO()->DATA()->STORE(f);
    source->TEXTS()->DATA()->STORE(f);
    source->OPTIONS()->DATA()->STORE(f);
    if (std::string(c.version) == "1.1") {
      Variant installed(true);
      f->STORE(ParamArray(&installed, 1));
    }
    f->CLOSEURL();
    auto p = make<cls_AIP>();
    p->INSTALLED = false;
    p->LOAD(file);
    // An unknown version raises no error; the project simply keeps its empty FULLNAME.
    EXPECT_EQ(p->INFO()->FULLNAME, c.read ? "stored" : "");
    EXPECT_EQ(p->INSTALLED, c.installed);
  }
}

TEST_F(AIPProjectTest, PackCopyAndFactory) {
  auto p = make<cls_AIP>();
  p->DATA()->letID(Variant("x"));
  p->INSTALLED = true;
  p->CHANGED = true;
  p->FILE = "T:\\a.aip";
  p->INFO()->FULLNAME = "packed";
  p->TEXTS()->WELCOME = "hi";
  p->VISUAL()->DIALOGS()->HEADER = "head";
  p->OPTIONS()->CREATE(Variant("o1"))->TITLE = "one";

  auto unpacked = make<cls_AIP>();
  std::string package = p->DATA()->PACKAGE();
  unpacked->DATA()->letPACKAGE(package);
  auto copied = make<cls_AIP>();
  copied->DATA()->COPY(p);
  // The packed form and the direct copy must carry the same content. FILE stays behind in both,
  // and the parts belong to the receiving project, not to p.
  for (const auto& q : {unpacked, copied}) {
    EXPECT_EQ(q->DATA()->ID().toString(), "x");
    EXPECT_TRUE(q->INSTALLED);
    EXPECT_EQ(q->INFO()->FULLNAME, "packed");
    EXPECT_EQ(q->TEXTS()->WELCOME, "hi");
    EXPECT_EQ(q->VISUAL()->DIALOGS()->HEADER, "head");
    ASSERT_EQ(q->OPTIONS()->count(), 1);
    EXPECT_EQ(q->OPTIONS()->ITEM(Variant(1))->TITLE, "one");
    EXPECT_EQ(q->FILE, "");
    EXPECT_EQ(q->INFO()->PARENT().get(), q.get());
  }
  // COPY takes over CHANGED as well, although it does not take FILE.
  EXPECT_TRUE(copied->CHANGED);
  auto spawned = p->DATA()->SPAWN();
  ASSERT_TRUE(std::dynamic_pointer_cast<cls_AIP>(objectOf(spawned)));
}

// Every file counts one byte more; framework files twice for ".wpu"; options of another mode keep
// their figures; CREATEJOB clears the list even with nothing selected.
TEST_F(AIPProjectTest, CalculateAndEmptyCreateJob) {
  const fs::path package = dir_.path() / "proj" / "package";
  fs::create_directories(package / "opt");
  std::ofstream(package / "root.zrv-ini") << "";
  std::ofstream(package / "opt" / "a.DLL", std::ios::binary) << std::string(100, 'a');
  std::ofstream(package / "opt" / "b.wpu", std::ios::binary) << std::string(10, 'b');
  auto p = make<cls_AIP>();
  p->INFO()->DATAPATH = "T:\\proj\\";
  auto checked = p->OPTIONS()->CREATE(Variant("checked"));
  // Both options read the same folder, so their differing figures come from SIZEMODE alone.
  checked->Source = "AIP:\\opt\\";
  auto manual = p->OPTIONS()->CREATE(Variant("manual"));
  manual->Source = "AIP:\\opt\\";
  manual->SIZEMODE = ID_AIPSize_Manual;
  manual->SIZEAPP = 5;
  p->CALCULATE();
  checked = p->OPTIONS()->ITEM(Variant(1));
  manual = p->OPTIONS()->ITEM(Variant(2));
  // a.DLL has 100 bytes and counts as 100 + 1 = 101.
  EXPECT_EQ(checked->SIZESYS, 101);
  // b.wpu has 10 bytes and counts as (10 + 1) x 2 = 22.
  EXPECT_EQ(checked->SIZEQV, 22);
  EXPECT_EQ(checked->SIZEAPP, 0);
  EXPECT_EQ(manual->SIZEAPP, 5);
  EXPECT_EQ(manual->SIZESYS, 0);

  auto jobs = make<cls_AIPInstallerJobs>();
  jobs->setPARENT(p);
  // One job is put in first, so that a count of 0 at the end proves CREATEJOB emptied the list.
  jobs->CREATEREG(ID_RegKey_User, "k", "v");
  checked->SELECTED = false;
  manual->SELECTED = false;
  p->CREATEJOB(jobs);
  EXPECT_EQ(jobs->count(), 0);
}

}  // namespace
}  // namespace zrv::stavik
