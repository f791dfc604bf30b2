// Pictures of the sample form for people to look at: headless (the window's own pixels) and on a
// private Xvfb server through the SDL2 back end (the pixels the X server shows), which must agree.
// Both PNG files go to the build tree's screenshots folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/draw/PngWriter.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/Backend.h"
#include "platform/window/Caret.h"
#include "tests/forms/CommonControlsForm.h"
#include "tests/forms/FormFixture.h"
#include "tests/forms/Showcase.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xvfb.h"

#include "tests/support/XScreen.h"

namespace zrv::forms {
namespace {

std::string screenshotPath(const std::string& name) {
  std::filesystem::create_directories(ZRV_FORMS_SCREENSHOTS);
  return (std::filesystem::path(ZRV_FORMS_SCREENSHOTS) / name).string();
}

draw::Image readPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  draw::DecodeResult r = draw::decodePng(bytes);
  return r.ok() ? r.images.front() : draw::Image{};
}

// The sample form in a state worth a look: a list entry chosen, a box ticked, the focus in the
// name box, the form at (40, 40) on the screen.
Ref<frmShowcase> showSample(const test::TempFolder& dir) {
  path::setDrive('Q', dir.path().string(), path::kFixed, "SAMPLES");
  for (const char* name : {"notes.txt", "plan.doc"}) std::ofstream(dir.file(name)) << "x";
  std::filesystem::create_directories(dir.file("Archive"));
  auto f = make<frmShowcase>();
  f->loadForm();
  f->setLeft(600);
  f->setTop(600);
  f->control<ListBox>("lstItems").setListIndex(1);
  f->control<ComboBox>("cboColour").setListIndex(2);
  f->control<CheckBox>("chkAgree").setValue(vbChecked);
  f->control<TextBox>("txtPassword").setText("secret");
  f->show();
  f->control<TextBox>("txtName").SetFocus();
  return f;
}

using ShowcaseScreenshotTest = testing::FormTest;

TEST_F(ShowcaseScreenshotTest, HeadlessSnapshotOfTheSampleForm) {
  test::TempFolder dir;
  auto f = showSample(dir);
  pump();
  const std::string png = screenshotPath("showcase-headless.png");
  ASSERT_TRUE(TestDriver::snapshot("frmShowcase", png));
  const draw::Image shot = readPng(png);
  EXPECT_EQ(shot.width, 600);
  EXPECT_EQ(shot.height, 5600 / 15);
  path::resetDrives();
}

// The X server's pixels of a shown form's window, written as PNG (pngName in the screenshots
// folder) and compared with the window's own; 0 when they agree.
int pictureFromTheServer(Form& f, const char* formName, const std::string& pngName, const char* what) {
  auto fail = [what](const char* message) {
    std::fprintf(stderr, "%s under Xvfb: %s\n", what, message);
    return 1;
  };
  EventLoop::current().waitFor(std::chrono::milliseconds(700));
  user::RECT r{};
  user::GetWindowRect(f.window(), &r);
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  const auto grabbed = test::grabScreen(r.left, r.top, w, h);
  if (!grabbed) return fail("no image of the screen");
  const draw::Image& shot = *grabbed;
  const std::vector<uint8_t> png = draw::encodePng(shot);
  std::ofstream(screenshotPath(pngName), std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

  const std::string own = screenshotPath("own-" + pngName);
  if (!TestDriver::snapshot(formName, own)) return fail("no snapshot of the window");
  const draw::Image mine = readPng(own);
  std::filesystem::remove(own);
  if (mine.width != w || mine.height != h) return fail("the window's size differs from its host window's");
  size_t differing = 0;
  for (size_t i = 0; i < shot.pixels.size(); ++i) differing += (shot.pixels[i] & 0xFFFFFFu) != (mine.pixels[i] & 0xFFFFFFu);
  if (differing > shot.pixels.size() / 100) {
    std::fprintf(stderr, "%s under Xvfb: %zu of %zu pixels differ\n", what, differing, shot.pixels.size());
    return 1;
  }
  return 0;
}

// Runs in the child: the sample form through the SDL back end.
int sdlScenario() {
  if (!user::useBackend("sdl")) {
    std::fprintf(stderr, "showcase under Xvfb: the SDL back end did not start\n");
    return 1;
  }
  test::TempFolder dir;
  auto f = showSample(dir);
  const int result = pictureFromTheServer(*f, "frmShowcase", "showcase-sdl.png", "showcase");
  resetFormsForTests();
  user::useBackend("headless");
  path::resetDrives();
  return result;
}

// The second sample form (toolbar, progress bar, date pickers, flat scroll bar, tabbed dialog),
// filled, through the SDL back end.
int commonControlsScenario() {
  if (!user::useBackend("sdl")) {
    std::fprintf(stderr, "common controls under Xvfb: the SDL back end did not start\n");
    return 1;
  }
  locale::set(locale::forTag("de-DE"));
  auto f = make<frmControls>();
  f->loadForm();
  f->setLeft(600);
  f->setTop(600);
  f->show();
  f->control<SSTab>("tabRegister").setTab(1);
  f->control<FlatScrollBar>("scrPage").setValue(-300);
  f->control<Toolbar>("barTools").button(Variant("bold"))->setValue(tbrPressed);
  f->control<Control>("txtVersion").SetFocus();
  const int result = pictureFromTheServer(*f, "frmControls", "common-controls-sdl.png", "common controls");
  resetFormsForTests();
  user::useBackend("headless");
  locale::reload();
  return result;
}

// The sample form with part of the notes box's text selected (the caret held still on it).
void selectInNotes(frmShowcase& f) {
  user::caret::setStepped(true);
  TextBox& notes = f.control<TextBox>("txtNotes");
  notes.setText("Selected words\r\nand more words");
  notes.SetFocus();
  TestDriver::keys("^{HOME}+{RIGHT 8}+{DOWN}");
}

TEST_F(ShowcaseScreenshotTest, HeadlessSnapshotOfATextBoxWithASelection) {
  test::TempFolder dir;
  auto f = showSample(dir);
  selectInNotes(*f);
  pump();
  const std::string png = screenshotPath("textbox-selection-headless.png");
  ASSERT_TRUE(TestDriver::snapshot("frmShowcase", png));
  const draw::Image shot = readPng(png);
  // The highlight shows inside the notes box, on both selected lines.
  TextBox& notes = f->control<TextBox>("txtNotes");
  user::POINT at{4, 15};
  user::ClientToScreen(notes.window(), &at);
  user::RECT r{};
  user::GetWindowRect(f->window(), &r);
  const uint32_t hl = user::GetSysColor(user::COLOR_HIGHLIGHT);
  const uint32_t want = ((hl & 0xFF) << 16) | (hl & 0xFF00) | ((hl >> 16) & 0xFF);
  for (int line = 0; line < 2; ++line) {
    const size_t i = static_cast<size_t>(at.y - r.top + 13 * line) * static_cast<size_t>(shot.width) +
                     static_cast<size_t>(at.x - r.left);
    EXPECT_EQ(shot.pixels[i] & 0xFFFFFFu, want) << "line " << line;
  }
  path::resetDrives();
}

// The same through the SDL back end.
int textSelectionScenario() {
  if (!user::useBackend("sdl")) {
    std::fprintf(stderr, "text selection under Xvfb: the SDL back end did not start\n");
    return 1;
  }
  test::TempFolder dir;
  auto f = showSample(dir);
  selectInNotes(*f);
  const int result = pictureFromTheServer(*f, "frmShowcase", "textbox-selection-sdl.png", "text selection");
  resetFormsForTests();
  user::useBackend("headless");
  path::resetDrives();
  return result;
}

TEST_F(ShowcaseScreenshotTest, ATextBoxWithASelectionThroughTheSdlBackEndUnderXvfb) {
  if (!test::XvfbServer::installed()) GTEST_SKIP() << "Xvfb missing";
  test::XvfbServer server("1280x1024x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const int result = test::runOnDisplay(server, textSelectionScenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

TEST_F(ShowcaseScreenshotTest, TheCommonControlsThroughTheSdlBackEndUnderXvfb) {
  if (!test::XvfbServer::installed()) GTEST_SKIP() << "Xvfb missing";
  test::XvfbServer server("1280x1024x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const int result = test::runOnDisplay(server, commonControlsScenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

TEST_F(ShowcaseScreenshotTest, TheSampleFormThroughTheSdlBackEndUnderXvfb) {
  if (!test::XvfbServer::installed()) GTEST_SKIP() << "Xvfb missing";
  test::XvfbServer server("1280x1024x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const int result = test::runOnDisplay(server, sdlScenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

}  // namespace
}  // namespace zrv::forms
