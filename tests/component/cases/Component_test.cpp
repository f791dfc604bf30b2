/*
 * Registers and unregisters component libraries with the command-line tool and checks what this
 * process then finds. The tool runs as a child process and reports only through its exit code; the
 * tests read the effect back with component::registeredFile and, in one case, by creating the
 * class. Both sides share the scratch registry owned by the fixture, so it has to exist before the
 * tool starts.
 */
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
#include "tests/support/Helpers.h"
#include "tests/support/ScratchRegistry.h"

namespace zrv {
namespace {

// GoogleTest builds a new fixture, and so a new registry_, for each test. The tests rely on that
// when they expect the class to be unregistered at first.
class ComponentTest : public ::testing::Test {
 protected:
  // Runs the tool from the scratch folder, so that no library is found there by accident.
  int regsvr(const std::vector<std::string>& args) const {
    // The tool is started by its full path beside the test program, ahead of the caller's
    // arguments.
    std::vector<std::string> all{app::hostFolder() + "/regsvr32"};
    all.insert(all.end(), args.begin(), args.end());
    ProcessOptions options;
    options.hostWorkingFolder = dir().string();
    Process p = Process::start(all, options);
    return p.wait();
  }
  const std::filesystem::path& dir() const { return registry_.folder(); }
  static std::string libraryFile() { return app::hostFolder() + "/libZRV_TestComponent.so"; }

 private:
  test::ScratchRegistry registry_;
};

TEST_F(ComponentTest, RegisterThenCreateByNameLoadsTheLibraryThenUnregister) {
  auto& classes = ClassRegistry::instance();
  // This must come before create: once the library is loaded, its class is known to this process
  // and the check would prove nothing.
  EXPECT_EQ(classes.find("ZRV_TestComponent.cls_Registered"), nullptr);
  EXPECT_TRUE(component::registeredFile("ZRV_TestComponent.cls_Registered").empty());

  // The tool takes the library by its Windows name in the program folder.
  const std::string windowsLib = path::toWindows(app::hostFolder()) + "\\ZRV_TestComponent.dll";
  EXPECT_EQ(regsvr({"/s", windowsLib}), 0);
  // The lookup ignores letter case, and the Windows name ZRV_TestComponent.dll has been stored as
  // the native libZRV_TestComponent.so.
  const std::string file = component::registeredFile("zrv_testcomponent.CLS_REGISTERED");
  EXPECT_EQ(std::filesystem::path(file).filename(), "libZRV_TestComponent.so");
  EXPECT_EQ(component::registeredFile("{0C0FFEE0-1234-4ABC-8DEF-00000000C0DE}"), file);

  ObjectRef o = classes.create("ZRV_TestComponent.cls_Registered");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(dispatch::invoke(o, "hello", "you").toString(), "Hello you");

  EXPECT_EQ(regsvr({"/s", "/u", file}), 0);
  EXPECT_TRUE(component::registeredFile("ZRV_TestComponent.cls_Registered").empty());
  reg::HKey k = 0;
  // Unregistering must remove the class identifier's key as well, not just the programmatic name.
  EXPECT_EQ(reg::openKey(reg::ClassesRoot, "CLSID\\{0C0FFEE0-1234-4ABC-8DEF-00000000C0DE}", k), reg::FileNotFound);
}

TEST_F(ComponentTest, ToolExitCodes) {
  // Exactly one library is required, so none and two both end with 1. A library that cannot be
  // found gives 3, and one that loads but has no registration entry points gives 4.
  EXPECT_EQ(regsvr({"/s"}), 1);
  EXPECT_EQ(regsvr({"/s", libraryFile(), libraryFile()}), 1);
  EXPECT_EQ(regsvr({"/s", (dir() / "missing.dll").string()}), 3);
  EXPECT_EQ(regsvr({"/s", "ZRV_Nowhere"}), 3);
  // A library without the entry points: the platform library itself.
  EXPECT_EQ(regsvr({"/s", app::hostFolder() + "/libzrv_platform.so"}), 4);
  EXPECT_EQ(regsvr({"/s", "zrv_platform"}), 4);
}

// Options are /s and /u, in either case and also with "-"; any other refuses the whole call.
TEST_F(ComponentTest, ToolRefusesUnknownOptionsBeforeLoading) {
  // The last row puts the bad option after the library and runs two letters together: options are
  // checked wherever they stand, and "/su" is not read as "/s /u".
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"/x"}, {"/s", "-i"}, {"/x", libraryFile()}, {"/s", "/i", libraryFile()}, {libraryFile(), "/su"}}) {
    EXPECT_EQ(regsvr(args), 1) << args.front() << " ... " << args.back();
  }
  // The exit code alone would not show that nothing was registered before the refusal.
  EXPECT_TRUE(component::registeredFile("ZRV_TestComponent.cls_Registered").empty());
  EXPECT_EQ(regsvr({"-S", libraryFile()}), 0);
  EXPECT_FALSE(component::registeredFile("ZRV_TestComponent.cls_Registered").empty());
  EXPECT_EQ(regsvr({"/U", "-s", libraryFile()}), 0);
  EXPECT_TRUE(component::registeredFile("ZRV_TestComponent.cls_Registered").empty());
}

// A bare library name is searched as native libraries are: the program's folder, then the core
// root, then the system library path.
TEST_F(ComponentTest, ToolFindsBareNamesLikeNativeLibraries) {
  // The name differs from the file in case, prefix and extension, and is still matched to
  // libZRV_TestComponent.so.
  EXPECT_EQ(regsvr({"/s", "zrv_testcomponent.DLL"}), 0);
  EXPECT_EQ(component::registeredFile("ZRV_TestComponent.cls_Registered"), libraryFile());
  // Removing this registration first ensures that the path read at the end comes from the copy,
  // which registers the same class name.
  EXPECT_EQ(regsvr({"/s", "/u", "ZRV_TestComponent"}), 0);

  const std::filesystem::path root = dir() / "root";
  std::filesystem::create_directories(root);
  std::filesystem::copy_file(libraryFile(), root / "libZRV_RootOnly.so");
  // The variable has to be set before the tool starts, because a child process takes its
  // environment at launch. The copy's name exists only under this root, not in the program's
  // folder.
  test::EnvScope coreRoot("ZRV_CORE_ROOT", root.c_str());
  EXPECT_EQ(regsvr({"/s", "ZRV_RootOnly.dll"}), 0);
  EXPECT_EQ(component::registeredFile("ZRV_TestComponent.cls_Registered"), (root / "libZRV_RootOnly.so").string());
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
