// A description's two windows: the shared splash form (texts, picture, the unload timer, closing
// by click or key) with pictures of it on a private X server, and the properties window of the
// dialog library (its stand-in here) with the logo button that opens the splash.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "classlib/components/cls_COMInfo.h"
#include "classlib/components/frm_COMSplash.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/EventLoop.h"
#include "platform/draw/PngWriter.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/Backend.h"
#include "platform/window/User.h"
#include "tests/support/DialogUser.h"
#include "tests/support/Helpers.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/Xvfb.h"

// Xlib last: its macros clash with names above.
#include "tests/support/XScreen.h"

namespace zrv::stavik {
namespace {

Ref<cls_COMInfo> splashDescribed(const std::string& name, bool ownSplash) {
  auto info = make<cls_COMInfo>();
  info->FILL("ZRV_X", "ID={x};", "2.5", "Project " + name, name, "Talvor", test::dateOf(2003, 12, 24));
  info->IMAGES()->OWNSPLASH = ownSplash;
  return info;
}

std::vector<forms::Label*> splashLabels(frm_COMSplash& splash) {
  return {&splash.lab_Component(), &splash.lab_Copyright(), &splash.lab_Project(), &splash.lab_Version()};
}

class ComponentSplashTest : public ::testing::Test {
 protected:
  void TearDown() override {
    auto splash = frm_COMSplash::current();
    if (splash->loaded()) splash->unloadForm();
    zrv::test::DialogUser::reset();
  }
  static bool waitUnloaded(const Ref<frm_COMSplash>& splash, int ms) {
    return EventLoop::current().waitForTrue([&] { return !splash->loaded(); }, std::chrono::milliseconds(ms));
  }
};

TEST_F(ComponentSplashTest, FillsTheSharedFormAndClosesByTimer) {
  auto first = splashDescribed("First", false);
  first->DIALOG()->SPLASH(false, 1);
  auto splash = frm_COMSplash::current();
  ASSERT_TRUE(splash->loaded());
  EXPECT_TRUE(splash->Visible());
  EXPECT_EQ(splash->lab_Component().Caption(), "First");
  EXPECT_EQ(splash->lab_Project().Caption(), "Project First");
  EXPECT_EQ(splash->lab_Version().Caption(), "Version 2.5");  // revision 0: major and minor only
  EXPECT_EQ(splash->lab_Copyright().Caption(), first->COPYRIGHT()->LEGAL);
  for (forms::Label* label : splashLabels(*splash)) EXPECT_TRUE(label->Visible());
  EXPECT_TRUE(same(splash->Picture(), first->IMAGES()->SPLASH));
  EXPECT_EQ(splash->tmr_AutoUnload().Interval(), 1000);
  EXPECT_TRUE(splash->tmr_OnTop().Enabled());

  // A second splash while the first is up refills the same form; its own picture hides the texts.
  auto second = splashDescribed("Second", true);
  second->DIALOG()->SPLASH(false, 1);
  EXPECT_EQ(frm_COMSplash::current(), splash);
  EXPECT_EQ(splash->lab_Component().Caption(), "Second");
  EXPECT_TRUE(same(splash->Picture(), second->IMAGES()->SPLASH));
  for (forms::Label* label : splashLabels(*splash)) EXPECT_FALSE(label->Visible());
  EXPECT_TRUE(waitUnloaded(splash, 5000)) << "the unload timer closes it";

  // Loaded afresh by the next call, with the timers on again.
  first->DIALOG()->SPLASH(false, 2);
  EXPECT_TRUE(splash->loaded());
  EXPECT_TRUE(splash->tmr_AutoUnload().Enabled());
  EXPECT_EQ(splash->tmr_AutoUnload().Interval(), 2000);
}

TEST_F(ComponentSplashTest, ClosesOnEscapeEnterOrClickAndNotByTimeWhenZero) {
  auto info = splashDescribed("Keys", false);
  struct Way {
    const char* what;
    std::function<void()> act;
  };
  const std::vector<Way> ways = {{"Escape", [] { forms::TestDriver::keys("{ESC}"); }},
                                 {"Enter", [] { forms::TestDriver::keys("{ENTER}"); }},
                                 // on the picture, below the labels (a label takes its own clicks)
                                 {"click", [] { forms::TestDriver::clickAt("frm_COMSplash", 20, 250); }}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    info->DIALOG()->SPLASH(false, 0);
    auto splash = frm_COMSplash::current();
    ASSERT_TRUE(splash->loaded());
    EXPECT_FALSE(waitUnloaded(splash, 300)) << "0 seconds: no unload by time";
    forms::TestDriver::keys("a");  // other keys leave it up
    EXPECT_FALSE(waitUnloaded(splash, 50));
    way.act();
    EXPECT_TRUE(waitUnloaded(splash, 2000));
  }
}

TEST_F(ComponentSplashTest, PropertiesShowTheDescriptionModallyAndTheLogoOpensTheSplash) {
  auto info = splashDescribed("Viewer", false);
  std::string splashedName, shownName;
  int32_t splashTime = 0;
  std::weak_ptr<Object> window;
  forms::TestDriver driver;
  zrv::test::DialogUser::answer([&](forms::Form& form, cls_Connect&) {
    window = form.self();
    shownName = form.control<forms::Label>("txt_Name").Caption();
    EXPECT_TRUE(form.shownModally());
    // The logo button's splash is modal: it returns once the user closes it.
    driver.whenModal("frm_COMSplash", [&](forms::Form&) {
      auto splash = frm_COMSplash::current();
      splashedName = splash->lab_Component().Caption();
      splashTime = splash->tmr_AutoUnload().Interval();
      forms::TestDriver::keys("{ESC}");
    });
    forms::TestDriver::keys("%l");  // "&Logo"
    forms::TestDriver::keys("{ENTER}");
  });
  info->DIALOG()->PROPERTIES();
  EXPECT_TRUE(driver.finished()) << driver.failures();
  ASSERT_EQ(zrv::test::DialogUser::shown().size(), 1u);
  EXPECT_EQ(zrv::test::DialogUser::shown()[0].name, "frm_COMProperties");
  EXPECT_EQ(shownName, "Viewer");
  EXPECT_EQ(splashedName, "Viewer");
  EXPECT_EQ(splashTime, 5000);
  EXPECT_FALSE(frm_COMSplash::current()->Visible());
  zrv::test::DialogUser::reset();
  EXPECT_TRUE(window.expired()) << "the window is released after it closed";
}

// ---- pictures under Xvfb ---------------------------------------------------------------------------

std::string splashScreenshotPath(const std::string& name) {
  std::filesystem::create_directories(ZRV_COMPONENTS_SCREENSHOTS);
  return (std::filesystem::path(ZRV_COMPONENTS_SCREENSHOTS) / name).string();
}

// The X server's pixels of the shown splash, written as PNG; the number of white pixels in the
// component name's place (the labels are white), or -1 when there was no picture. pictureShown:
// the splash picture, darker towards the bottom, lies over the back colour.
int splashShot(const std::string& pngName, bool ownSplash, bool& pictureShown) {
  auto info = splashDescribed("Viewer", ownSplash);
  info->DIALOG()->SPLASH(false, 0);
  auto splash = frm_COMSplash::current();
  EventLoop::current().waitFor(std::chrono::milliseconds(700));
  user::RECT r{};
  user::GetWindowRect(splash->window(), &r);
  user::RECT inner{};
  user::GetClientRect(splash->window(), &inner);
  user::POINT origin{0, 0};
  user::ClientToScreen(splash->window(), &origin);
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  const auto grabbed = test::grabScreen(r.left, r.top, w, h);
  if (!grabbed) return -1;
  const draw::Image& shot = *grabbed;
  const std::vector<uint8_t> png = draw::encodePng(shot);
  std::ofstream(splashScreenshotPath(pngName), std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // lab_Component: 1080, 1980, 6315 x 675 twips, 15 twips a pixel.
  const int left = origin.x - r.left + 1080 / 15;
  const int top = origin.y - r.top + 1980 / 15;
  const int bottom = origin.y - r.top + inner.bottom - 5;
  pictureShown = bottom > 0 && bottom < h && (shot.pixels[static_cast<size_t>(bottom * w + left)] & 0xFFFFFFu) != 0x003296u;
  int white = 0;
  for (int y = top; y < top + 675 / 15 && y < h; ++y)
    for (int x = left; x < left + 6315 / 15 && x < w; ++x)
      white += (shot.pixels[static_cast<size_t>(y * w + x)] & 0xFFFFFFu) == 0xFFFFFFu;
  splash->unloadForm();
  return white;
}

int splashScenario() {
  if (!user::useBackend("sdl")) {
    std::fprintf(stderr, "splash under Xvfb: the SDL back end did not start\n");
    return 1;
  }
  bool pictureWithTexts = false, pictureAlone = false;
  const int withTexts = splashShot("component-splash.png", false, pictureWithTexts);
  const int ownPicture = splashShot("component-splash-own.png", true, pictureAlone);
  user::useBackend("headless");
  if (withTexts < 0 || ownPicture < 0) {
    std::fprintf(stderr, "splash under Xvfb: no picture of the screen\n");
    return 1;
  }
  if (!pictureWithTexts || !pictureAlone) {
    std::fprintf(stderr, "splash under Xvfb: the splash picture is not drawn\n");
    return 1;
  }
  if (withTexts <= ownPicture + 50) {
    std::fprintf(stderr, "splash under Xvfb: the name is not drawn (%d white pixels, %d without texts)\n", withTexts,
                 ownPicture);
    return 1;
  }
  return 0;
}

TEST_F(ComponentSplashTest, PicturesWithAndWithoutItsOwnSplashUnderXvfb) {
  if (!test::XvfbServer::installed()) GTEST_SKIP() << "Xvfb missing";
  test::XvfbServer server("1280x1024x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const int result = test::runOnDisplay(server, splashScenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

}  // namespace
}  // namespace zrv::stavik
