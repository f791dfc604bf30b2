#include "platform/Component.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/AppInfo.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Process.h"
#include "platform/Registry.h"

namespace zrv {
namespace {

class ComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zrv-component-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    setenv("ZRV_REGISTRY_DIR", dir_.c_str(), 1);
    unsetenv("ZRV_REGISTRY_USER");
    unsetenv("ZRV_REGISTRY_MACHINE");
    reg::reset();
  }
  void TearDown() override {
    reg::reset();
    std::filesystem::remove_all(dir_);
  }
  static int regsvr(const std::vector<std::string>& args) {
    std::vector<std::string> all{app::hostFolder() + "/regsvr32"};
    all.insert(all.end(), args.begin(), args.end());
    Process p = Process::start(all);
    return p.wait();
  }
  std::filesystem::path dir_;
};

TEST_F(ComponentTest, RegisterThenCreateByNameLoadsTheLibraryThenUnregister) {
  auto& classes = ClassRegistry::instance();
  EXPECT_EQ(classes.find("ZRV_TestComponent.cls_Registered"), nullptr);
  EXPECT_TRUE(component::registeredFile("ZRV_TestComponent.cls_Registered").empty());

  // The tool takes the library by its Windows name in the program folder.
  const std::string windowsLib = path::toWindows(app::hostFolder()) + "\\ZRV_TestComponent.dll";
  EXPECT_EQ(regsvr({"/s", windowsLib}), 0);
  const std::string file = component::registeredFile("zrv_testcomponent.CLS_REGISTERED");
  EXPECT_EQ(std::filesystem::path(file).filename(), "libZRV_TestComponent.so");
  EXPECT_EQ(component::registeredFile("{0C0FFEE0-1234-4ABC-8DEF-00000000C0DE}"), file);

  ObjectRef o = classes.create("ZRV_TestComponent.cls_Registered");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(dispatch::invoke(o, "hello", "you").toString(), "Hello you");

  EXPECT_EQ(regsvr({"/s", "/u", file}), 0);
  EXPECT_TRUE(component::registeredFile("ZRV_TestComponent.cls_Registered").empty());
  reg::HKey k = 0;
  EXPECT_EQ(reg::openKey(reg::ClassesRoot, "CLSID\\{0C0FFEE0-1234-4ABC-8DEF-00000000C0DE}", k), reg::FileNotFound);
}

TEST_F(ComponentTest, ToolExitCodes) {
  EXPECT_EQ(regsvr({"/s"}), 1);
  EXPECT_EQ(regsvr({"/s", (dir_ / "missing.dll").string()}), 3);
  // A library without the entry points: the platform library itself.
  EXPECT_EQ(regsvr({"/s", app::hostFolder() + "/libzrv_platform.so"}), 4);
}

TEST_F(ComponentTest, UnregisteredNamesStillFailWith429) {
  try {
    ClassRegistry::instance().create("ZRV_Nowhere.cls_Nothing");
    FAIL() << "created an unknown class";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::CannotCreate);
  }
}

}  // namespace
}  // namespace zrv
