// The core object and its parts, the application description and the developer tools: what they
// read from the registry substitute and what they keep.
#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "classlib/Library.h"
#include "classlib/data/cls_CoreObjects.h"
#include "classlib/app/cls_AppFolders.h"
#include "classlib/app/cls_AppReg.h"
#include "classlib/app/cls_Application.h"
#include "classlib/app/cls_Core.h"
#include "classlib/app/cls_CoreFolders.h"
#include "classlib/app/cls_CorePerformance.h"
#include "classlib/app/cls_CoreVersion.h"
#include "classlib/app/cls_Develop.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/tools/mdl_Tools.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/AppInfo.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "platform/Text.h"

#include "tests/support/ScratchRegistry.h"
#include "tests/support/DialogUser.h"
#include "tests/support/FolderUser.h"

namespace zrv::stavik {

// Something with the members of an update tag, to watch what the core fills in.
class cls_TagProbe : public Object {
  ZRV_OBJECT(cls_TagProbe)
 public:
  std::string NAME, TAGURL, DOWNLOADURL, UPDATEURL;
  int32_t BUILD = 0, MAJOR = 0, MINOR = 0, REVISION = 0, NEEDCORE = 0, NEEDINTERFACE = 7;
  double SIZE = 0;
  Date DATETIME{};
};
ZRV_CLASS(cls_TagProbe, "ZRV_CoreInfoTest", ClassKind::NotCreatable, "") {
  c.field("NAME", &cls_TagProbe::NAME);
  c.field("BUILD", &cls_TagProbe::BUILD);
  c.field("MAJOR", &cls_TagProbe::MAJOR);
  c.field("MINOR", &cls_TagProbe::MINOR);
  c.field("REVISION", &cls_TagProbe::REVISION);
  c.field("SIZE", &cls_TagProbe::SIZE);
  c.field("DATETIME", &cls_TagProbe::DATETIME);
  c.field("NEEDCORE", &cls_TagProbe::NEEDCORE);
  c.field("NEEDINTERFACE", &cls_TagProbe::NEEDINTERFACE);
  c.field("TAGURL", &cls_TagProbe::TAGURL);
  c.field("DOWNLOADURL", &cls_TagProbe::DOWNLOADURL);
  c.field("UPDATEURL", &cls_TagProbe::UPDATEURL);
  // no member for the description: a tag without a member keeps its own value
}

namespace {

class CoreInfo : public ::testing::Test {
 protected:
  void SetUp() override { registry_.emplace(); }
  void TearDown() override { registry_.reset(); }
  static void setValue(reg::HKey hive, const char* subKey, const char* name, const std::string& value) {
    std::string key = "Software\\Talvor\\Core";
    if (*subKey != 0) key += std::string("\\") + subKey;
    reg::HKey k = 0;
    ASSERT_EQ(reg::createKey(hive, key, k), reg::Success);
    ASSERT_EQ(reg::setString(k, name, value), reg::Success);
    reg::closeKey(k);
  }
  std::optional<test::ScratchRegistry> registry_;
  const std::filesystem::path& dir() const { return registry_->folder(); }
};

TEST_F(CoreInfo, CorePartsAreMadeOnceAndReachedLateBound) {
  ObjectRef g = ClassRegistry::instance().create("ZRV_Stavik.sys_Global");
  ObjectRef core = dispatch::get(g, "CORE").toObject();
  auto c = mdl_Global::hCore();
  EXPECT_TRUE(same(core, c));
  for (const char* part : {"OBJECTS", "PERFORMANCE", "FOLDERS", "VERSION"}) {
    ObjectRef first = dispatch::get(core, part).toObject();
    ASSERT_NE(first, nullptr) << part;
    EXPECT_TRUE(same(first, dispatch::get(core, part).toObject())) << part;
  }
  EXPECT_TRUE(same(c->OBJECTS(), dispatch::get(core, "OBJECTS").toObject()));
  EXPECT_GT(c->PERFORMANCE()->MEMORY(), 0);
  // The core, application and developer objects are handed out, never created by clients.
  for (const char* name : {"ZRV_Stavik.cls_Core", "ZRV_Stavik.cls_Application", "ZRV_Stavik.cls_Develop"}) {
    try {
      ClassRegistry::instance().create(name);
      ADD_FAILURE() << name;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::CannotCreate) << name;
    }
  }
}

TEST_F(CoreInfo, FoldersAndVersionsComeFromTheRegistry) {
  auto core = mdl_Global::hCore();
  // Nothing installed: the root is the libraries' folder, no version is recorded.
  EXPECT_EQ(core->FOLDERS()->ROOT(), mdl_Tools::hCoreRootPath());
  EXPECT_EQ(core->FOLDERS()->ROOT().back(), '\\');
  EXPECT_EQ(core->VERSION()->INSTALLED(), "");
  setValue(reg::LocalMachine, "", "Path", "D:\\Talvor\\Core");
  setValue(reg::LocalMachine, "", "Version", "3.1");
  ObjectRef folders = dispatch::get(core, "FOLDERS").toObject();
  EXPECT_EQ(dispatch::get(folders, "ROOT").toString(), "D:\\Talvor\\Core\\");
  EXPECT_EQ(dispatch::get(folders, "RESOURCES").toString(), "D:\\Talvor\\Core\\");
  setValue(reg::LocalMachine, "", "Version", "2.5");
  EXPECT_EQ(core->FOLDERS()->RESOURCES(), "D:\\Talvor\\Core\\Resource\\");
  ObjectRef version = dispatch::get(core, "VERSION").toObject();
  EXPECT_EQ(dispatch::get(version, "INSTALLED").toString(), "2.5");
  // The user hive does not describe the installation.
  setValue(reg::CurrentUser, "", "Path", "U:\\");
  EXPECT_EQ(core->FOLDERS()->ROOT(), "D:\\Talvor\\Core\\");

  // The build number is the running library's own revision + 15.
  EXPECT_EQ(dispatch::invoke(version, "BUILD").toLong(), kVersion.revision + 15);
  EXPECT_EQ(dispatch::get(version, "MAJOR").toLong(), kVersion.major);
  EXPECT_EQ(dispatch::get(version, "MINOR").toLong(), kVersion.minor);
  EXPECT_EQ(dispatch::get(version, "REVISION").toLong(), kVersion.revision);
}

TEST_F(CoreInfo, UpdateTagDescribesTheRunningLibrary) {
  setValue(reg::LocalMachine, "Update", "TagURL", "https://updates.example/core.xml");
  auto probe = make<cls_TagProbe>();
  cls_CoreVersion::fillUpdateTag(probe);
  EXPECT_EQ(probe->NAME, "Talvor Rivi Dadudavado");
  EXPECT_EQ(probe->BUILD, mdl_Global::hCore()->VERSION()->BUILD());
  EXPECT_EQ(probe->MAJOR, kVersion.major);
  EXPECT_EQ(probe->REVISION, kVersion.revision);
  EXPECT_EQ(probe->NEEDCORE, -1);
  EXPECT_EQ(probe->NEEDINTERFACE, 0);
  EXPECT_GT(probe->SIZE, 0);  // the library file exists beside the tests
  EXPECT_GT(probe->DATETIME.serial, 40000);
  EXPECT_EQ(probe->TAGURL, "https://updates.example/core.xml");
  EXPECT_EQ(probe->DOWNLOADURL, "");  // settings not made stay empty

  auto version = mdl_Global::hCore()->VERSION();
  if (ClassRegistry::instance().find("ZRV_Stavik.cls_AppUpdateTag") != nullptr) {
    ObjectRef tag = version->UPDATETAG();
    EXPECT_EQ(dispatch::get(tag, "NAME").toString(), "Talvor Rivi Dadudavado");
  } else {
    try {
      version->UPDATETAG();
      ADD_FAILURE() << "a tag without its class";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 4000);
      EXPECT_EQ(e.source(), "CORE.UPDATETAG");
    }
  }
}

TEST_F(CoreInfo, ApplicationFoldersAndRegistryBaseAfterFill) {
  ObjectRef g = ClassRegistry::instance().create("ZRV_Stavik.sys_Global");
  ObjectRef app = dispatch::get(g, "APPLICATION").toObject();
  EXPECT_TRUE(same(app, mdl_Global::hApplication()));
  // A fresh description on another thread's set shows nothing until filled.
  auto fresh = make<cls_Application>();
  auto f = fresh->FOLDERS();
  EXPECT_EQ(f->SHAREDDATA() + f->USERDATA() + f->SAMPLES(), "");
  EXPECT_EQ(fresh->REG()->BASE(), "");

  ObjectRef folders = dispatch::get(app, "FOLDERS").toObject();
  dispatch::invoke(folders, "FILL", "C:\\Daten", "C:\\Benutzer\\", "");
  EXPECT_EQ(dispatch::get(folders, "SHAREDDATA").toString(), "C:\\Daten\\");
  EXPECT_EQ(dispatch::get(folders, "USERDATA").toString(), "C:\\Benutzer\\");
  EXPECT_EQ(dispatch::get(folders, "SAMPLES").toString(), "");  // given empty: stays unset
  // Left out: the usual places for this program.
  f->FILL();
  const std::string program = fromUtf8(app::name());
  EXPECT_EQ(f->SHAREDDATA(), folders::windowsPath(SpecialFolder::CommonAppData) + program + "\\");
  EXPECT_EQ(f->USERDATA(), folders::windowsPath(SpecialFolder::LocalAppData) + program + "\\");
  EXPECT_EQ(f->SAMPLES(), "");

  ObjectRef reg = dispatch::get(app, "REG").toObject();
  dispatch::invoke(reg, "FILL", "Talvor", "Werkzeug");
  EXPECT_EQ(dispatch::get(reg, "BASE").toString(), "Software\\Talvor\\Werkzeug\\");
  auto r = fresh->REG();
  r->FILL(Variant("Talvor"));
  EXPECT_EQ(r->BASE(), "Software\\Talvor\\" + program + "\\");
  r->FILL();
  EXPECT_EQ(r->BASE(), "Software\\" + program + "\\" + program + "\\");
  r->FILL(Variant(" A\\B "), Variant(""));  // a "\" would move the base into another key
  EXPECT_EQ(r->BASE(), "Software\\A_B\\" + program + "\\");
  // A program that declares its legal notice and title: those name the base when left out.
  app::setIdentity(app::name(), {"Werkzeugkiste", "", "", "Talvor", {}});
  r->FILL();
  EXPECT_EQ(r->BASE(), "Software\\Talvor\\Werkzeugkiste\\");
  r->FILL(Variant("Andere"));
  EXPECT_EQ(r->BASE(), "Software\\Andere\\Werkzeugkiste\\");
  app::setIdentity(app::name(), {});
}

TEST_F(CoreInfo, CodebaseIsTheFirstStoredFolderThatExists) {
  zrv::test::DialogUser::reset();
  ObjectRef g = ClassRegistry::instance().create("ZRV_Stavik.sys_Global");
  ObjectRef develop = dispatch::get(g, "DEVELOP").toObject();
  EXPECT_TRUE(same(develop, mdl_Global::hDevelop()));
  // Nothing stored: the developer is told, declines to pick a folder and confirms going on without.
  EXPECT_EQ(dispatch::invoke(develop, "CODEBASE").toString(), "");
  std::vector<std::string> forms;
  for (const auto& f : zrv::test::DialogUser::shown()) forms.push_back(f.name);
  EXPECT_EQ(forms, (std::vector<std::string>{"frm_DialogMessage", "frm_DialogFolder", "frm_DialogMessage"}));
  zrv::test::DialogUser::reset();

  const std::filesystem::path userBase = dir() / "userbase", userCode = dir() / "usercode", machine = dir() / "machine";
  for (const auto& d : {userBase, userCode, machine}) std::filesystem::create_directories(d);
  const std::string missing = path::toWindows((dir() / "missing").string());
  auto develop2 = mdl_Global::hDevelop();
  // Stored but missing: asked again until a folder is chosen (the missing one is proposed); the
  // choice is answered, not stored.
  setValue(reg::LocalMachine, "Settings", "Codebase", missing);
  const std::string chosen = path::toWindows(userCode.string());
  std::string proposed;
  // Told, the folder dialog (the proposal looked at, then left), "go on without?" No, told again,
  // the folder dialog again (a folder chosen, answered with its final separator).
  zrv::test::DialogUser::choose(1);
  zrv::test::DialogUser::answer([&](forms::Form& f, cls_Connect& block) {
    proposed = block.FILE()->ITEMS()->ITEM(1);
    zrv::test::FolderUser::press(f, 'A');
  });
  zrv::test::DialogUser::choose(7);  // No
  zrv::test::DialogUser::choose(1);
  zrv::test::DialogUser::answer(
      [&](forms::Form& f, cls_Connect&) { zrv::test::FolderUser::choose(f, chosen); });
  EXPECT_EQ(develop2->CODEBASE(), chosen + "\\");
  EXPECT_EQ(proposed, missing);
  EXPECT_EQ(zrv::test::DialogUser::shown().size(), 5u);
  zrv::test::DialogUser::reset();
  // An existing folder wins over a missing one stored earlier in the order.
  setValue(reg::LocalMachine, "Settings", "Basepath", path::toWindows(machine.string()));
  setValue(reg::CurrentUser, "Settings", "Basepath", missing);
  EXPECT_EQ(develop2->CODEBASE(), path::toWindows(machine.string()));
  // The user hive before the machine hive, Basepath before Codebase.
  setValue(reg::CurrentUser, "Settings", "Codebase", path::toWindows(userCode.string()));
  EXPECT_EQ(develop2->CODEBASE(), path::toWindows(userCode.string()));
  setValue(reg::CurrentUser, "Settings", "Basepath", path::toWindows(userBase.string()));
  EXPECT_EQ(develop2->CODEBASE(), path::toWindows(userBase.string()));
}

}  // namespace
}  // namespace zrv::stavik
