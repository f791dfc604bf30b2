// The designer's two windows as the X server shows them, through the SDL back end under Xvfb.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "classlib/ui/DialogFrontStandIns.h"
#include "platform/window/Backend.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xvfb.h"
#include "tests/tools/designer/GeneratorDesigns.h"
#include "tools/designer/DesignerForms.h"

// Last: Xlib's macros would clash with the names of the forms layer.
#include "tests/tools/ServerPicture.h"

namespace zrv::oskaby::test {
namespace {

namespace fs = std::filesystem;

// Runs in the child on the server's display.
int designerScenario() {
  if (!user::useBackend("sdl")) {
    std::fprintf(stderr, "designer under Xvfb: the SDL back end did not start\n");
    return 1;
  }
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
    form->vDesktop = DesktopFolders{(folder.path() / "data").string(), (folder.path() / "config").string()};
    form->vDesktopGiven = true;
    form->start();
    auto d = plainDesign("cls_Order");
    d->DATABASE_TYPE = "cls_Line";
    d->CUSTOM = "' Eigene Zeilen";
    addAll(*d, {member("TOTAL", "Double"), member("NOTE")});
    designer().setDesign(d);
    form->hFillWindow();
    zrv::test::presentFor(600);
    const std::string mainPng = (dir / "designer-main-sdl.png").string();
    if (!zrv::test::pictureFromServer(form->window(), mainPng)) {
      std::fprintf(stderr, "designer under Xvfb: no picture of the main window\n");
      result = 1;
    }
    auto dialog = make<frm_Member>();
    dialog->vMember = d->MEMBERS()->ITEM(Variant(1), true);
    dialog->show();
    zrv::test::presentFor(600);
    const std::string memberPng = (dir / "designer-member-sdl.png").string();
    if (!zrv::test::pictureFromServer(dialog->window(), memberPng)) {
      std::fprintf(stderr, "designer under Xvfb: no picture of the member dialog\n");
      result = 1;
    }
    dialog->unloadForm();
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
  const int result = zrv::test::runOnDisplay(server, designerScenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

}  // namespace
}  // namespace zrv::oskaby::test
