// The editor's window with a tag as the X server shows it, through the SDL back end under Xvfb;
// and the same window pictured by the headless back end.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "classlib/components/cls_AppUpdateTag.h"
#include "platform/EventLoop.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/Backend.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/Xvfb.h"
#include "tools/tageditor/TagEditorForm.h"

// Last: Xlib's macros would clash with the names of the forms layer.
#include "tests/tools/ServerPicture.h"

namespace zrv::prelton {
namespace {

namespace fs = std::filesystem;

Ref<frm_AppMain> shownEditor() {
  auto form = make<frm_AppMain>();
  form->vCommandGiven = true;
  form->loadForm();
  auto tag = make<stavik::cls_AppUpdateTag>();
  tag->NAME = "Talvor Sample Tool";
  tag->letID("MYAPP");
  tag->DESCRIPTION = "Beispiel";
  tag->MAJOR = 2;
  tag->MINOR = 1;
  tag->REVISION = 7;
  tag->BUILD = 20107;
  tag->SIZE = 4096;
  tag->DATETIME = Date{38841.5};
  tag->DOWNLOADURL = "http://example.org/sample.zip";
  tag->BUILDTERM = "MAJOR*10000+MINOR*100+REVISION";
  tag->RELATEDXML = "C:\\tags\\sample.xml";
  form->hTagToForm(tag, false, true);
  form->show();
  return form;
}

std::string screenshot(const char* name) {
  fs::create_directories(ZRV_TAGEDITOR_SCREENSHOTS);
  return (fs::path(ZRV_TAGEDITOR_SCREENSHOTS) / name).string();
}

TEST(TagEditorPicture, TheWindowHeadless) {
  test::ScratchRegistry registry;
  auto form = shownEditor();
  const std::string png = screenshot("tageditor-headless.png");
  // The window paints from the loop, as it would after being shown.
  for (int i = 0; i < 20; ++i) EventLoop::current().yield();
  EXPECT_TRUE(forms::TestDriver::snapshot("frm_AppMain", png));
  EXPECT_GT(fs::file_size(png), 1000u);
  std::cout << "update-tag editor window: " << png << "\n";
  form->vChanged = false;
  form->unloadForm();
}

// Runs in the child on the server's display.
int editorScenario() {
  if (!user::useBackend("sdl")) {
    std::fprintf(stderr, "tag editor under Xvfb: the SDL back end did not start\n");
    return 1;
  }
  bool pictured = false;
  {
    test::ScratchRegistry registry;
    auto form = shownEditor();
    test::presentFor(500);
    const std::string png = screenshot("tageditor-sdl.png");
    pictured = test::pictureFromServer(form->window(), png);
    if (pictured) std::cout << "update-tag editor on Xvfb: " << png << std::endl;
    form->vChanged = false;
    form->unloadForm();
  }
  user::useBackend("headless");
  if (!pictured) std::fprintf(stderr, "tag editor under Xvfb: no picture of the window\n");
  return pictured ? 0 : 1;
}

TEST(TagEditorXvfb, TheWindowThroughTheSdlBackEnd) {
  if (!test::XvfbServer::installed()) GTEST_SKIP() << "Xvfb missing";
  test::XvfbServer server("1280x1024x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const int result = test::runOnDisplay(server, editorScenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

}  // namespace
}  // namespace zrv::prelton
