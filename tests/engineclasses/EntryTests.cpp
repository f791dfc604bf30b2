// The engine object, the global port, the display server, input and tools, made by name and
// driven late bound as applications do.
#include <crypt.h>
#include <gtest/gtest.h>

#include "engineclasses/cls_GE.h"
#include "engineclasses/cls_GEColors.h"
#include "engineclasses/cls_GERes.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/forms/Form.h"
#include "tests/engineclasses/EngineTesting.h"

namespace zrv::lomast {
namespace {

using etest::errorOf;

ObjectRef create(const char* progId) { return ClassRegistry::instance().create(progId); }

TEST(EngineClasses, EveryCreatableClassIsMadeByNameAndAnswersLateBound) {
  for (const char* name : {"ZRV_Lomast.cls_GE", "ZRV_Lomast.cls_GEServer", "ZRV_Lomast.cls_GEMouse",
                           "ZRV_Lomast.cls_GEKeyboard", "ZRV_Lomast.cls_GETools", "ZRV_Lomast.cls_GEColors",
                           "ZRV_Lomast.cls_GERes", "ZRV_Lomast.cls_GEVector", "ZRV_Lomast.cls_GEMatrix"}) {
    SCOPED_TRACE(name);
    ObjectRef o = create(name);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->typeName(), std::string(name).substr(11));
  }
  ObjectRef res = create("ZRV_Lomast.cls_GERes");
  EXPECT_EQ(dispatch::get(res, "x").toLong(), 10);
  ObjectRef colors = create("ZRV_Lomast.cls_GEColors");
  EXPECT_EQ(dispatch::invoke(colors, "CONVERT", 0x112233).toLong(), 0x332211);
  ObjectRef tools = create("ZRV_Lomast.cls_GETools");
  EXPECT_EQ(dispatch::invoke(tools, "LONGADD", 2147483647, 1).toLong(), INT32_MIN);
  // The hidden form is the library's own, never made by name.
  EXPECT_EQ(errorOf([] { create("ZRV_Lomast.frm_Resource"); }), err::CannotCreate);
}

TEST(EngineClasses, EngineFillsEachServiceOnFirstReadAndKeepsWhatIsSet) {
  ObjectRef ge = create("ZRV_Lomast.cls_GE");
  for (const char* property : {"TOOLS", "SOUNDS", "COLORS", "SERVER", "MOUSE", "KEYBOARD", "TEXTUREMAN"}) {
    SCOPED_TRACE(property);
    ObjectRef first = dispatch::get(ge, property).toObject();
    ASSERT_TRUE(first);
    EXPECT_TRUE(same(first, dispatch::get(ge, property).toObject()));
  }
  ObjectRef other = create("ZRV_Lomast.cls_GEColors");
  dispatch::set(ge, "COLORS", other);
  EXPECT_TRUE(same(other, dispatch::get(ge, "COLORS").toObject()));
  EXPECT_EQ(dispatch::get(ge, "SOUNDS").toObject()->classInfo().progId(), "ZRV_Lomast.cls_GESounds");
  EXPECT_EQ(dispatch::get(ge, "TEXTUREMAN").toObject()->classInfo().progId(), "ZRV_Lomast.cls_GETextureMan");
  ObjectRef man = create("ZRV_Lomast.cls_GETextureMan");
  dispatch::set(ge, "TEXTUREMAN", man);
  EXPECT_TRUE(same(man, dispatch::get(ge, "TEXTUREMAN").toObject()));
}

TEST(EngineClasses, PortHandsOutTheThreadsSharedEngineAndAcceptsAnother) {
  ObjectRef port = create("ZRV_Lomast.sys_GEPort");
  ObjectRef shared = dispatch::get(port, "GE").toObject();
  EXPECT_TRUE(same(shared, mdl_Global::hEngine()));
  EXPECT_TRUE(same(port, create("ZRV_Lomast.sys_GEPort")));  // one per thread
  ObjectRef own = create("ZRV_Lomast.cls_GE");
  dispatch::set(port, "GE", own);
  EXPECT_TRUE(same(own, dispatch::get(port, "GE").toObject()));
  EXPECT_TRUE(same(shared, mdl_Global::hEngine()));  // the library keeps its own
  dispatch::set(port, "GE", shared);
  // Another thread has another engine object.
  ObjectRef elsewhere;
  std::thread([&] { elsewhere = mdl_Global::hEngine(); }).join();
  EXPECT_FALSE(same(elsewhere, shared));
}

TEST(EngineClasses, InitReadsTheWindowOfAnyObjectWithHwnd) {
  auto form = etest::pictureForm({{20, 20}});
  auto ge = make<cls_GE>();
  ge->INIT(form);
  ge->INIT(etest::box(*form, 0).self());
  // No "hwnd": the property read fails before the bridge is called.
  EXPECT_EQ(errorOf([&] { ge->INIT(make<cls_GEColors>()); }), err::NoMember);
  EXPECT_EQ(errorOf([&] { ge->INIT(nullptr); }), err::ObjectRequired);
}

TEST(EngineClasses, ServerForwardsOnlyWhileRunning) {
  auto server = make<cls_GEServer>();
  // Before START nothing reaches the display (QUIT would end the process).
  server->QUIT();
  server->EVENTS();
  server->RENDER();
  EXPECT_FALSE(server->running());
  // The resolution is recorded whether or not the display runs.
  server->RESOLUTIONCHANGE(800, 600);
  server->RESOLUTIONRESTORE();
  auto screen = server->SCREENRES();
  EXPECT_TRUE(screen->VIRTUAL);
  EXPECT_EQ(screen->ID, server->SCREENRES()->ID);  // every wrapper stands for the one screen image
}

TEST(EngineClassesDeathTest, ReleasingARunningServerEndsTheDisplayAndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto server = make<cls_GEServer>();
        server->START(64, 48, "Engine", 0);
        server->START(64, 48, "Again", 0);  // a second START does nothing
        server->EVENTS();
        server->RENDER();
        server.reset();  // QUIT: the engine ends the process with code 0
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(EngineClasses, InputReadsTheServersState) {
  auto mouse = make<cls_GEMouse>();
  mouse->RANGE(0, 0, 100, 100);
  mouse->MOVETO(10, 20);
  EXPECT_GE(mouse->x(), 0);
  EXPECT_FALSE(mouse->DOWN(0, 0, 100, 100));
  auto keyboard = make<cls_GEKeyboard>();
  EXPECT_FALSE(keyboard->PRESSED(ID_GEKey_A));
  EXPECT_FALSE(keyboard->PRESSED(5000));  // outside the engine's key table
  EXPECT_FALSE(dispatch::invoke(keyboard, "PRESSED", -3).toBool());
}

TEST(EngineClasses, LongAddWrapsAndDescryptIsTheTraditionalHash) {
  cls_GETools tools;
  EXPECT_EQ(tools.LONGADD(2147483647, 1), INT32_MIN);
  EXPECT_EQ(tools.LONGADD(-1, -1), -2);
  struct Case {
    const char* salt;
    const char* password;
  };
  for (const Case& c : {Case{"ab", "secret"}, Case{"Zz", ""}, Case{"./", "a longer password"}}) {
    SCOPED_TRACE(c.salt);
    std::string got = tools.DESCRYPT(c.salt, c.password);
    EXPECT_EQ(got, std::string(::crypt(c.password, c.salt)));
    EXPECT_EQ(got.size(), 13u);
    EXPECT_EQ(got.find('\0'), std::string::npos);
  }
}

}  // namespace
}  // namespace zrv::lomast
