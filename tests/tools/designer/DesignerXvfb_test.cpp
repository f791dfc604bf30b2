// The designer's two windows as the X server shows them, through the SDL back end under Xvfb.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/Process.h"
#include "platform/window/Backend.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xvfb.h"
#include "tests/tools/ToolFiles.h"
#include "tests/tools/designer/GeneratorDesigns.h"
#include "tools/designer/DesignerForms.h"

// Last: Xlib's macros would clash with the names of the forms layer.
#include "tests/tools/ServerPicture.h"

namespace zrv::oskaby::test {
namespace {

namespace fs = std::filesystem;

// Runs in the child on the server's display.
int designerScenario() {
  // The back end is chosen before any form is made, so both windows open through SDL. A start
  // failure returns 1, which the test reports as a failed expectation, not as a crash.
  if (!user::useBackend("sdl")) {
    std::fprintf(stderr, "designer under Xvfb: the SDL back end did not start\n");
    return 1;
  }
  // A missing picture only sets the result to 1, so the later steps still run and the forms are
  // still unloaded. The inner block ends the registry, the folder and the form handles before the
  // headless back end is selected again.
  int result = 0;
  {
    zrv::test::ScratchRegistry registry;
    zrv::test::TempFolder folder;
    resetDesigner();
    const fs::path dir = fs::path(ZRV_DESIGNER_SCREENSHOTS);
    fs::create_directories(dir);

    auto form = make<frm_Main>();
    form->vCommandGiven = true;
    form->vProgramFolder = "C:\\Tools";
    form->vProgramName = "ZRV_Oskaby";
    form->vHostProgram = "/opt/talvor/bin/ZRV_Oskaby";
    // Both desktop folders lie in the temp folder and are set before start(), like the other given
    // values.
    form->vDesktop = DesktopFolders{(folder.path() / "data").string(), (folder.path() / "config").string()};
    form->vDesktopGiven = true;
    form->start();
    auto d = plainDesign("cls_Order");
    d->DATABASE_TYPE = "cls_Line";
    d->CUSTOM = "' Eigene Zeilen";
    addAll(*d, {member("TOTAL", "Double"), member("NOTE")});
    // The design is put in after start(), so hFillWindow() has to bring it into the window before
    // the picture is taken.
    designer().setDesign(d);
    form->hFillWindow();
    zrv::test::presentFor(600);
    const std::string mainPng = (dir / "designer-main-sdl.png").string();
    if (!zrv::test::pictureFromServer(form->window(), mainPng)) {
      std::fprintf(stderr, "designer under Xvfb: no picture of the main window\n");
      result = 1;
    }
    auto dialog = make<frm_Member>();
    // Position 1 is TOTAL, because addAll() appended it first to an empty list.
    dialog->vMember = d->MEMBERS()->ITEM(Variant(1), true);
    dialog->show();
    zrv::test::presentFor(600);
    const std::string memberPng = (dir / "designer-member-sdl.png").string();
    if (!zrv::test::pictureFromServer(dialog->window(), memberPng)) {
      std::fprintf(stderr, "designer under Xvfb: no picture of the member dialog\n");
      result = 1;
    }
    dialog->unloadForm();

    // "Zwischenablage": another X client reads the host's CLIPBOARD selection as UTF-8.
    const std::string xclip = Process::findProgram("xclip");
    // Without xclip this part is skipped and the result stays as the pictures left it.
    if (!xclip.empty()) {
      form->hCreateClipboard();
      const fs::path out = folder.path() / "clipboard.txt";
      // The reader's standard output goes into this file. O_CLOEXEC keeps the original descriptor
      // from staying open in a started program.
      const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      ProcessOptions options;
      options.stdoutFd = fd;
      Process reader = Process::startHost(xclip, {xclip, "-o", "-selection", "clipboard", "-t", "UTF8_STRING"}, options);
      const auto exit = reader.waitFor(std::chrono::seconds(10));
      ::close(fd);
      const std::string text = zrv::test::readFile(out);
      // An empty exit value counts as a failure too, as does a non-zero code. The generated text
      // holds the euro sign as the single byte 0x80, so the reader must see the three UTF-8 bytes
      // E2 82 AC and no 0x80 left over from the unconverted text.
      if (!exit || *exit != 0 || text.find("\xE2\x82\xAC") == std::string::npos ||
          text.find("Public TOTAL As Double") == std::string::npos || text.find('\x80') != std::string::npos) {
        std::fprintf(stderr, "designer under Xvfb: the clipboard read back %zu bytes\n", text.size());
        result = 1;
      }
    }
    form->vEnded = true;
    form->unloadForm();
    std::cout << "designer windows on Xvfb: " << mainPng << " " << memberPng << std::endl;
    resetDesigner();
  }
  user::useBackend("headless");
  return result;
}

TEST(DesignerXvfb, BothWindowsThroughTheSdlBackEnd) {
  if (!zrv::test::XvfbServer::installed()) GTEST_SKIP() << "Xvfb missing";
  zrv::test::XvfbServer server("1280x1024x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  // The scenario runs in a child process and hands back only a number: 0 for success, 1 for a
  // failure it has printed itself, and -1 when it did not come to its end.
  const int result = zrv::test::runOnDisplay(server, designerScenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

}  // namespace
}  // namespace zrv::oskaby::test
