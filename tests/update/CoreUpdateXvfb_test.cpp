// The update window in every marker state as the X server shows it, through the SDL back end
// under Xvfb; and the error policy of a service run that may use the desktop, which only real
// windows give it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "classlib/ui/cls_Connect.h"
#include "platform/Dispatch.h"
#include "platform/forms/Form.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/Backend.h"
#include "tests/support/DialogUser.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/Xvfb.h"
#include "tests/update/ServiceMarker.h"
#include "update/cls_CoreUpdate.h"
#include "update/frm_AppMain.h"
#include "update/frm_AppServiceSetup.h"
#include "update/frm_DialogUpdate.h"

// Last: Xlib's macros would clash with the names of the forms layer.
#include "tests/tools/ServerPicture.h"

namespace zrv::pellor {
namespace {

namespace fs = std::filesystem;

// Runs in the child on the server's display.
int updateWindowScenario() {
  if (!user::useBackend("sdl")) {
    std::fprintf(stderr, "update window under Xvfb: the SDL back end did not start\n");
    return 1;
  }
  bool pictured = false;
  fs::create_directories(ZRV_UPDATE_SCREENSHOTS);
  const std::string png = (fs::path(ZRV_UPDATE_SCREENSHOTS) / "update-window-sdl.png").string();
  {
    test::ScratchRegistry registry;
    auto core = make<cls_CoreUpdate>();
    core->GUISHOW();
    core->GUISTEPS("Suche nach aktuelleren Dateien im Web", "Laden aktuellere Dateien herunter",
                   "Installiere Dateien", "Aufr\xE4umen");
    core->GUISTEPOK(0);
    core->GUISTEPCUR(1);
    core->GUISTEPABORT(2);
    core->GUIACTION("Lade ZRV_Stavik.dll herunter...", false);
    core->GUIPROGRESS("1,5 MB von 3 MB", 1.5, 3);
    core->window().checksumStart(1000);
    core->window().checksumAt(400);
    test::presentFor(500);
    if (core->form()) pictured = test::pictureFromServer(core->form()->window(), png);
    core->GUIHIDE();
  }
  user::useBackend("headless");
  if (!pictured) {
    std::fprintf(stderr, "update window under Xvfb: no picture of the window\n");
    return 1;
  }
  std::cout << "update window on Xvfb: " << png << std::endl;
  return 0;
}

// Runs in the child: ERRORMSG of an attended service run, the user answering the question whether
// to try again later with Yes and with No.
int attendedServiceScenario() {
  if (!user::useBackend("sdl")) {
    std::fprintf(stderr, "attended service: the SDL back end did not start\n");
    return 1;
  }
  int failures = 0;
  {
    test::ScratchRegistry registry;
    auto core = make<cls_CoreUpdate>();
    int ended = -1;
    core->onEnd = [&](int32_t code) { ended = code; };
    core->trace = [](const std::string&) {};
    markAsService(*core, true);
    const std::string later = "Wollen Sie es sp\xE4ter erneut versuchen?";
    struct Case {
      int32_t choice;
      std::vector<std::string> texts;
      int ended;
    } const cases[] = {
        {6, {"kaputt", later, "Der Vorgang wird zur n\xE4" "chsten geplanten Ausf\xFChrung erneut versucht."}, -1},
        {7,
         {"kaputt", later,
          "Das Update wurde abgebrochen. W\xE4hrend dieser Arbeitssitzung wird nicht weiter versucht, Updates zu "
          "empfangen."},
         1},
    };
    for (const Case& c : cases) {
      ended = -1;
      // The real message boxes on the display, answered through the driver: the error message
      // confirmed, the question with the case's answer, the closing note confirmed.
      std::vector<std::string> texts;
      forms::TestDriver driver;
      const auto answerWith = [&texts](forms::Form& f, int32_t code) {
        const auto block = std::dynamic_pointer_cast<stavik::cls_Connect>(dispatch::get(f.self(), "CONNECT").toObject());
        texts.push_back(block ? block->TEXT()->TEXT : std::string("?"));
        if (code == 0) forms::TestDriver::click(f.Name() + ".but_Sel(0)");
        else test::DialogUser::chooseMessage(f, code);
      };
      driver.whenModal("frm_DialogMessage", [&](forms::Form& f) { answerWith(f, 0); });
      driver.whenModal("frm_DialogMessage", [&](forms::Form& f) { answerWith(f, c.choice); });
      driver.whenModal("frm_DialogMessage", [&](forms::Form& f) { answerWith(f, 0); });
      core->ERRORMSG("kaputt");
      if (texts != c.texts || ended != c.ended) {
        std::fprintf(stderr, "attended service, answer %d: %zu dialogs, exit code %d\n", c.choice, texts.size(), ended);
        for (const std::string& t : texts) std::fprintf(stderr, "  %s\n", t.c_str());
        ++failures;
      }
    }
  }
  user::useBackend("headless");
  return failures == 0 ? 0 : 1;
}

// Runs in the child: the main window and the service set-up dialog as the X server shows them.
int programWindowsScenario() {
  if (!user::useBackend("sdl")) {
    std::fprintf(stderr, "program windows under Xvfb: the SDL back end did not start\n");
    return 1;
  }
  int failures = 0;
  fs::create_directories(ZRV_UPDATE_SCREENSHOTS);
  {
    test::ScratchRegistry registry;
    auto main = make<frm_AppMain>();
    auto setup = make<frm_AppServiceSetup>();
    // One at a time: the server's picture is of the screen, where the dialog would cover the window.
    for (const auto& [form, name] : {std::pair<forms::Form*, const char*>{main.get(), "update-main-window-sdl.png"},
                                     {setup.get(), "update-service-setup-sdl.png"}}) {
      form->show(false);
      test::presentFor(500);
      const std::string png = (fs::path(ZRV_UPDATE_SCREENSHOTS) / name).string();
      if (!test::pictureFromServer(form->window(), png)) {
        std::fprintf(stderr, "no picture of %s\n", name);
        ++failures;
      } else {
        std::cout << "program window on Xvfb: " << png << std::endl;
      }
      form->hide();
    }
    setup->unloadForm();
    main->unloadForm();
  }
  user::useBackend("headless");
  return failures == 0 ? 0 : 1;
}

TEST(CoreUpdateXvfb, TheProgramsWindowsThroughTheSdlBackEnd) {
  if (!test::XvfbServer::installed()) GTEST_SKIP() << "Xvfb missing";
  test::XvfbServer server("1280x1024x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const int result = test::runOnDisplay(server, programWindowsScenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

TEST(CoreUpdateXvfb, TheWindowInEveryMarkerStateThroughTheSdlBackEnd) {
  if (!test::XvfbServer::installed()) GTEST_SKIP() << "Xvfb missing";
  test::XvfbServer server("1280x1024x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const int result = test::runOnDisplay(server, updateWindowScenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

TEST(CoreUpdateXvfb, AnAttendedServiceRunAsksWhetherToTryAgainLater) {
  if (!test::XvfbServer::installed()) GTEST_SKIP() << "Xvfb missing";
  test::XvfbServer server("1024x768x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const int result = test::runOnDisplay(server, attendedServiceScenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

}  // namespace
}  // namespace zrv::pellor
