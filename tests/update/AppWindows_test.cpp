// The update program's windows headless: the main window, the service set-up dialog over a fake
// service manager, the service host's clock and the engine object's service handlers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/ServiceControl.h"
#include "platform/forms/DriverScript.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/DialogUser.h"
#include "tests/support/FolderUser.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"
#include "tests/update/ServiceMarker.h"
#include "update/UpdateSettings.h"
#include "update/cls_CoreUpdate.h"
#include "update/cls_Service.h"
#include "update/frm_AppMain.h"
#include "update/frm_AppService.h"
#include "update/frm_AppServiceSetup.h"

namespace zrv::pellor {
namespace {

namespace fs = std::filesystem;
using forms::TestDriver;

// A service manager that answers from what the test set and records what it was asked.
class FakeManager : public svc::ServiceManager {
 public:
  std::string kind() const override { return "fake"; }
  // The name is ignored, so the same state is reported for whichever service is asked about.
  // Whether the right service is meant can be read only from the name that install records.
  int32_t status(const std::string&) override { return state; }
  bool install(const svc::ServiceConfig& c) override {
    // The call is recorded before ok is looked at, so a refused request still appears in the list.
    // Only the state depends on success.
    calls.push_back("install " + c.name);
    if (ok) state = svc::Stopped;
    return ok;
  }
  bool uninstall(const std::string&) override {
    calls.push_back("uninstall");
    if (ok) state = svc::Unknown;
    return ok;
  }
  bool start(const std::string&) override {
    calls.push_back("start");
    if (ok) state = svc::Running;
    return ok;
  }
  bool control(const std::string&, int32_t code) override {
    calls.push_back("control " + std::to_string(code));
    // A control code leaves the state alone, unlike start or install. After a pause request this
    // manager therefore still reports a running service.
    return ok;
  }
  // Unknown plays the part of "not installed": the set-up dialog shows "Nein" for it, and a
  // successful uninstall returns to it.
  int32_t state = svc::Unknown;
  bool ok = true;
  std::vector<std::string> calls;
};

// A click on a control, each next one a few pixels aside so that two presses are never taken for
// a double click.
void press(const std::string& path) {
  // The counter is static and goes on across tests. The x position alternates between 4 and 16: n
  // = 0 gives 4 + 0 * 12, n = 1 gives 4 + 1 * 12.
  static int n = 0;
  TestDriver::clickAt(path, 4 + (n++ % 2) * 12, 6);
}

// Texts of the message boxes in the order shown. Folder dialogs are left out, so that a test can
// compare the whole list even when one was opened in between.
std::vector<std::string> messageTexts() {
  std::vector<std::string> texts;
  for (const auto& f : zrv::test::DialogUser::shown())
    if (f.name != "frm_DialogFolder") texts.push_back(f.block->TEXT()->TEXT);
  return texts;
}

// The picture of a form once the loop has painted it.
void snapshotOf(const char* form, const std::string& file) {
  // Painting happens in the event loop, so a few rounds have to run before the picture is taken.
  // The ASSERT below leaves only this helper; the calling test goes on after a failure.
  for (int i = 0; i < 10; ++i) EventLoop::current().yield();
  ASSERT_TRUE(TestDriver::snapshot(form, file));
  std::cout << form << ": " << file << "\n";
}

// Creates the folder on each call, which does nothing when it exists, so no test has to prepare
// it.
std::string screenshot(const std::string& name) {
  fs::create_directories(ZRV_UPDATE_SCREENSHOTS);
  return (fs::path(ZRV_UPDATE_SCREENSHOTS) / name).string();
}

// Each test gets a fake service manager, the engine object marked as a user's run, and a place
// where the exit code lands instead of the program ending.
class AppWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    zrv::test::DialogUser::reset();
    auto m = std::make_unique<FakeManager>();
    // The raw pointer has to be taken before the move below empties m. The installed manager is
    // owned elsewhere from then on, so this pointer is valid only until TearDown sets the manager
    // to null.
    manager = m.get();
    svc::setServiceManager(std::move(m));
    core = hCoreUpdate();
    // The handler holds a pointer to this fixture, which is why TearDown takes it off again before
    // the fixture is destroyed.
    core->onEnd = [this](int32_t code) { ended = code; };
    core->trace = [](const std::string&) {};
    markAsService(*core, false);
  }
  void TearDown() override {
    // Windows a test left open are unloaded first, while the exit handler and the fake manager
    // they may still reach are in place.
    for (forms::Form* f : forms::loadedForms()) f->unloadForm(forms::vbFormCode);
    core->onEnd = nullptr;
    core->trace = nullptr;
    svc::setServiceManager(nullptr);
    zrv::test::DialogUser::reset();
  }
  Ref<frm_AppMain> mainWindow() {
    auto w = make<frm_AppMain>();
    // The window and the engine object report their end through separate handlers. Both write to
    // ended, so a test need not know which of them ended the program.
    w->onEnd = [this](int32_t code) { ended = code; };
    w->show(false);
    return w;
  }

  // As a member it is built before SetUp and destroyed after TearDown, so settings written while
  // the forms are being unloaded still fall into its lifetime.
  zrv::test::ScratchRegistry registry;
  FakeManager* manager = nullptr;
  Ref<cls_CoreUpdate> core;
  // -1 means that no end was reported; 0 and 1 are the exit codes the tests expect.
  int ended = -1;
};

// The first window opens with nothing stored and shows the defaults. It is gone before the
// settings change, so the second one has to read them while it loads.
TEST_F(AppWindows, MainWindowOpensWithTheStoredChoices) {
  {
    auto w = mainWindow();
    EXPECT_EQ(w->Caption(), "Talvor Core Update");
    EXPECT_TRUE(w->opt_Mode(0).Value());
    EXPECT_TRUE(w->opt_Service(0).Value());
    EXPECT_EQ(w->but_Go().Caption(), "&Ausf\xFChren");
    EXPECT_TRUE(w->but_Go().Default());
    snapshotOf("frm_AppMain", screenshot("update-main-window-headless.png"));
    w->unloadForm();
  }
  UpdateSettings::letRunService(true);
  UpdateSettings::letMode(2);
  auto w = mainWindow();
  EXPECT_TRUE(w->opt_Mode(2).Value());
  EXPECT_TRUE(w->opt_Service(1).Value());
  // The caption follows the service option and not the mode: below, mode 2 stays chosen and the
  // click on opt_Service(0) alone brings the other caption back.
  EXPECT_EQ(w->but_Go().Caption(), "&Fertig");
  // Choosing "once now" again turns the button back.
  press("frm_AppMain.opt_Service(0)");
  EXPECT_EQ(w->but_Go().Caption(), "&Ausf\xFChren");
}

// The button is never pressed here, so closing the window must be what writes the settings. They
// are read back through UpdateSettings, because the window is no longer loaded.
TEST_F(AppWindows, TheCloseBoxStoresTheChoices) {
  auto w = mainWindow();
  press("frm_AppMain.opt_Mode(1)");
  press("frm_AppMain.opt_Service(1)");
  TestDriver::close("frm_AppMain");
  EXPECT_FALSE(w->loaded());
  EXPECT_EQ(UpdateSettings::mode(), 1);
  EXPECT_TRUE(UpdateSettings::runService());
}

TEST_F(AppWindows, AFolderModeWithoutItsFolderAsksForTheFolder) {
  zrv::test::TempFolder source;
  // One row for each mode that needs a folder. The getter is kept as a function pointer because
  // the setting has to be read after the dialog has run. The literal is split after \xF6 because
  // the c that follows is a hex digit and would become part of the escape.
  struct Case {
    int32_t mode;
    std::string error, title;
    std::string (*stored)();
  } const cases[] = {
      {1, "Sie m\xFCssen erst den Ordner festlegen, von dem Sie das Update beziehen m\xF6" "chten",
       "Update-Quelle w\xE4hlen", &UpdateSettings::folderUpdate},
      {2, "Sie m\xFCssen erst den Ordner festlegen, in dem das Update bereitgestellt werden soll.",
       "Bereitstellungsordner w\xE4hlen", &UpdateSettings::folderPublish},
  };
  for (const Case& c : cases) {
    zrv::test::DialogUser::reset();
    UpdateSettings::letMode(c.mode);
    auto w = mainWindow();
    zrv::test::TempFolder updates;
    // The path is given a closing backslash, and the stored setting must match it exactly,
    // backslash included.
    const std::string chosen = path::toWindows(updates.path().string()) + "\\";
    // The message, then the folder dialog, where the user goes to the folder and confirms it.
    zrv::test::DialogUser::choose(stavik::ID_MessageSel_OK);
    // Answers are used up in the order they were prepared: this one serves the second dialog, and
    // both must be in place before the press that opens the dialogs.
    zrv::test::DialogUser::answer(
        [&](forms::Form& f, stavik::cls_Connect&) { zrv::test::FolderUser::choose(f, chosen); });
    press("frm_AppMain.but_Go");
    EXPECT_EQ(messageTexts(), std::vector<std::string>{c.error});
    const Ref<stavik::cls_Connect> folder = zrv::test::DialogUser::last("frm_DialogFolder");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->DIALOG()->TITLE, c.title);
    EXPECT_EQ(c.stored(), chosen);
    EXPECT_TRUE(w->loaded());  // the window stays
    // Choosing the folder only stores it. The program neither closes its window nor ends, so the
    // user has to press the button again.
    EXPECT_EQ(ended, -1);
    w->unloadForm();
  }
}

// Goes through the same button twice: first without a service, where the set-up dialog opens and
// is cancelled, then with a stopped one, which gets started.
TEST_F(AppWindows, BackgroundRunsNeedAnInstalledService) {
  UpdateSettings::letRunService(true);
  auto w = mainWindow();
  TestDriver d;
  bool setupShown = false;
  zrv::test::DialogUser::answer(
      [](forms::Form& f, stavik::cls_Connect&) { TestDriver::click(f.Name() + ".but_Sel(0)"); });
  // The step has to be registered before the press, since the dialog opens while the press is
  // being handled. Command1 cancels, so the service is still not installed afterwards.
  d.whenModal("frm_AppServiceSetup", [&](forms::Form& f) {
    setupShown = true;
    EXPECT_EQ(f.control<forms::Label>("lab_Installed").Caption(), "Nein");
    press("frm_AppServiceSetup.Command1");
  });
  press("frm_AppMain.but_Go");
  // Without this check a set-up dialog that never opened would leave the checks inside the handler
  // unrun and unnoticed.
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_TRUE(setupShown);
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>{"Der Dienst wurde noch nicht installiert! Bitte installieren Sie erst den Dienst"});
  EXPECT_EQ(ended, -1);

  // Installed but stopped: "Yes" starts it and the program ends.
  zrv::test::DialogUser::reset();
  manager->state = svc::Stopped;
  press("frm_AppMain.but_Go");
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>{"Der Dienst l\xE4uft zur Zeit nicht. Wollen Sie den Dienst jetzt starten?"});
  // The call list was not emptied between the two presses, so this exact match also shows that the
  // first press asked nothing of the manager.
  EXPECT_EQ(manager->calls, std::vector<std::string>{"start"});
  EXPECT_EQ(ended, 0);
}

// Follows the dialog through the states of the service, then through a failing and a successful
// start, a pause and an uninstall.
TEST_F(AppWindows, SetupDialogStatesAndButtons) {
  auto dialog = make<frm_AppServiceSetup>();
  dialog->show(false);
  EXPECT_EQ(dialog->lab_Installed().Caption(), "Nein");
  EXPECT_EQ(dialog->lab_Running().Caption(), "-");
  // The design text 30 is replaced by the stored interval, 60 when none is stored.
  EXPECT_EQ(dialog->txt_Interval().Text(), "60");
  // One digit for each button in the order of the list. "011000" means that uninstall and start
  // can be pressed and the other four cannot.
  auto enabled = [&] {
    std::string out;
    for (const char* b : {"but_Install", "but_Uninstall", "but_Start", "but_Stop", "but_Pause", "but_Continue"})
      out += dialog->button(b).Enabled() ? "1" : "0";
    return out;
  };
  EXPECT_EQ(enabled(), "100000");
  snapshotOf("frm_AppServiceSetup", screenshot("update-service-setup-headless.png"));

  // States 1 to 7 are the numbers Windows uses for service states. 9 is outside that range and
  // checks the fallback text, which contains the number itself.
  const struct {
    int32_t state;
    const char* text;
    const char* buttons;
  } cases[] = {
      {1, "Gestoppt", "011000"},           {2, "Wird gestartet...", "010000"},
      {3, "Wird gestoppt...", "010000"},   {4, "L\xE4uft", "010110"},
      {5, "Wird fortgesetzt...", "010000"}, {6, "Wird pausiert...", "010000"},
      {7, "Pausiert", "010101"},           {9, "UNBEKANNTER STATUS: 9", "010000"},
  };
  for (const auto& c : cases) {
    manager->state = c.state;
    // A press of a disabled button refreshes the display and does nothing else.
    dialog->button("but_Install").setEnabled(true);
    // The state was changed without the dialog knowing, so its captions and buttons are stale
    // until this press. The button had to be enabled by force, as it is off for an installed
    // service.
    press("frm_AppServiceSetup.but_Install");
    EXPECT_EQ(dialog->lab_Installed().Caption(), "Ja") << c.state;
    EXPECT_EQ(dialog->lab_Running().Caption(), c.text) << c.state;
    EXPECT_EQ(enabled(), c.buttons) << c.state;
  }
  // Install was pressed in each round, yet no request got through: the dialog goes by the state it
  // reads at the press, not by the button having been enabled.
  EXPECT_TRUE(manager->calls.empty());

  // Stopped: start acts; its failure is told with the plain message box.
  manager->state = svc::Stopped;
  dialog->button("but_Install").setEnabled(true);
  press("frm_AppServiceSetup.but_Install");
  // The start is recorded but the state stays Stopped, so the caption must not change to running.
  manager->ok = false;
  // Switched on for the failing press alone, where the plain message box appears with no user to
  // answer it.
  forms::setHeadlessAnswers(true);
  press("frm_AppServiceSetup.but_Start");
  forms::setHeadlessAnswers(false);
  EXPECT_EQ(manager->calls, std::vector<std::string>{"start"});
  EXPECT_EQ(dialog->lab_Running().Caption(), "Gestoppt");
  manager->ok = true;
  press("frm_AppServiceSetup.but_Start");
  EXPECT_EQ(dialog->lab_Running().Caption(), "L\xE4uft");
  // The fake keeps reporting a running service after the pause, and uninstall is enabled in each
  // installed state listed above, so the next press still acts.
  press("frm_AppServiceSetup.but_Pause");
  press("frm_AppServiceSetup.but_Uninstall");
  // Both starts are listed, the refused one and the successful one. Control code 2 is the Windows
  // code for pause.
  EXPECT_EQ(manager->calls, (std::vector<std::string>{"start", "start", "control 2", "uninstall"}));
  EXPECT_EQ(dialog->lab_Installed().Caption(), "Nein");
}

TEST_F(AppWindows, SetupDialogInstallsAndStoresTheInterval) {
  auto dialog = make<frm_AppServiceSetup>();
  dialog->show(false);
  press("frm_AppServiceSetup.but_Install");
  EXPECT_EQ(manager->calls, std::vector<std::string>{"install ZRV_PELLOR"});
  EXPECT_EQ(dialog->lab_Installed().Caption(), "Ja");
  EXPECT_EQ(dialog->lab_Running().Caption(), "Gestoppt");
  EXPECT_TRUE(dialog->button("but_Start").Enabled());

  // The text is read as a leading number and rounded: "15 min" gives 15 and " 12.6" gives 13.
  // Empty text and "abc" hold no number and are refused like 9, because the least accepted value
  // is 10.
  const struct {
    const char* text;
    int32_t stored;  // 0: refused
  } cases[] = {{"9", 0}, {"", 0}, {"abc", 0}, {"9.4", 0}, {"10", 10}, {"15 min", 15}, {" 12.6", 13}};
  for (const auto& c : cases) {
    zrv::test::DialogUser::reset();
    // Starts each round from 60, so a refused text can be told from a stored one: after a refusal
    // the setting must still be 60.
    UpdateSettings::letInterval(60);
    // A refused text leaves the dialog open for the next round, while an accepted one closed it.
    if (!dialog->loaded()) dialog->show(false);
    dialog->txt_Interval().setText(c.text);
    // Set in refused rounds too, to show that a bad interval keeps the other choices of the dialog
    // from being stored as well.
    dialog->check("opt_Silent").setValue(1);
    press("frm_AppServiceSetup.but_OK");
    if (c.stored == 0) {
      EXPECT_EQ(messageTexts(), std::vector<std::string>{"Das Interval mu\xDF mindestens 10 Minuten gro\xDF sein!"}) << c.text;
      EXPECT_TRUE(dialog->loaded()) << c.text;
      EXPECT_EQ(UpdateSettings::interval(), 60) << c.text;
      EXPECT_FALSE(UpdateSettings::silent()) << c.text;
    } else {
      EXPECT_TRUE(messageTexts().empty()) << c.text;
      EXPECT_FALSE(dialog->loaded()) << c.text;
      EXPECT_EQ(UpdateSettings::interval(), c.stored) << c.text;
      EXPECT_TRUE(UpdateSettings::silent()) << c.text;
      UpdateSettings::letSilent(false);
    }
  }
  // "&Abbruch" stores nothing.
  UpdateSettings::letInterval(60);
  dialog->show(false);
  // 45 would be accepted by OK, so it can only be the cancel button that keeps 60 in place.
  dialog->txt_Interval().setText("45");
  press("frm_AppServiceSetup.Command1");
  EXPECT_FALSE(dialog->loaded());
  EXPECT_EQ(UpdateSettings::interval(), 60);
}

TEST_F(AppWindows, ServiceWrapperOverTheManager) {
  auto s = core->SERVICE;
  EXPECT_EQ(s->NAME(), "ZRV_PELLOR");
  EXPECT_FALSE(s->INSTALLED());
  EXPECT_TRUE(s->UNINSTALL());  // nothing to remove
  EXPECT_TRUE(manager->calls.empty());
  manager->state = svc::Running;
  EXPECT_TRUE(s->INSTALL(false));  // kept as it is
  EXPECT_TRUE(manager->calls.empty());
  // With true an existing service is replaced: the old one is removed first and the new one
  // installed after it.
  EXPECT_TRUE(s->INSTALL(true));
  EXPECT_EQ(manager->calls, (std::vector<std::string>{"uninstall", "install ZRV_PELLOR"}));
  // Pause and continue are accepted from the start; the mask changes by adding and subtracting.
  EXPECT_TRUE(s->CONTROLACCEPT(svc::AcceptPauseContinue));
  s->letCONTROLACCEPT(svc::AcceptPauseContinue, true);
  // The bit was already set when it was requested again. Adding it a second time would give a
  // different mask, so this exact value shows that a repeated request changes nothing.
  EXPECT_EQ(s->acceptedControls(), svc::AcceptStop | svc::AcceptPauseContinue);
  s->letCONTROLACCEPT(svc::AcceptPauseContinue, false);
  EXPECT_FALSE(s->CONTROLACCEPT(svc::AcceptPauseContinue));
  EXPECT_TRUE(s->CONTROLACCEPT(svc::AcceptStop));
  EXPECT_EQ(make<cls_Service>()->NAME(), "UnnamedService");

  // Started by a user while the service is starting: not the service (no marker).
  manager->state = svc::StartPending;
  auto user = make<cls_Service>();
  user->letNAME("ZRV_PELLOR");
  EXPECT_FALSE(user->ISSERVICE());
  EXPECT_FALSE(user->SELFSTART());
  // With the marker of another service neither.
  ::setenv(svc::kMarkerVariable, "OTHER", 1);
  // The marker must carry the service's own name. The state is still start pending here, so the
  // foreign name alone decides. The variable belongs to the whole process and is removed again for
  // the tests that follow.
  auto other = make<cls_Service>();
  other->letNAME("ZRV_PELLOR");
  EXPECT_FALSE(other->ISSERVICE());
  ::unsetenv(svc::kMarkerVariable);
}

// The ticks are called by hand, so ten minutes pass without waiting. With interval 10 the run is
// due at tick 10 * 61 = 610: nothing after 609, one run at the next, and both counters back at 0.
TEST_F(AppWindows, HostClockCountsMinutesOfSixtyOneTicks) {
  auto host = make<frm_AppService>();
  int runs = 0;
  int32_t interval = 10;
  host->check = [&] { return ++runs, false; };
  // Reads the local variable by reference, so the test can change the interval while the clock is
  // running.
  host->interval = [&] { return interval; };
  host->loadForm();
  for (int i = 0; i < 609; ++i) host->tmr_Clock_Timer();
  EXPECT_EQ(runs, 0);
  host->tmr_Clock_Timer();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(host->vMinutes, 0);
  EXPECT_EQ(host->vSeconds, 0);
  EXPECT_TRUE(host->tmr_Clock().Enabled());
  // INTERVAL is read at each minute: a smaller one counts from the minutes passed.
  for (int i = 0; i < 61 * 3; ++i) host->tmr_Clock_Timer();
  // Three minutes have passed without a run because the interval was still 10. The fourth minute
  // then meets the new value of 4 and runs at once, instead of counting four minutes afresh.
  interval = 4;
  for (int i = 0; i < 61; ++i) host->tmr_Clock_Timer();
  EXPECT_EQ(runs, 2);

  // A failing run reaches the error policy (here, not the service: the program ends with 1)
  // and the clock goes on.
  host->check = [&]() -> bool { raise(err::InvalidCall, "kaputt"); };
  interval = 1;
  for (int i = 0; i < 61; ++i) host->tmr_Clock_Timer();
  // The code arrives through the engine object's onEnd set in SetUp, as the host form was given no
  // handler of its own.
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(host->tmr_Clock().Enabled());
  // A run that staged files for the restart leaves the clock off.
  host->check = [] { return true; };
  for (int i = 0; i < 61; ++i) host->tmr_Clock_Timer();
  EXPECT_FALSE(host->tmr_Clock().Enabled());
  host->unloadForm();
}

// Raises the events a service manager would cause and checks what the engine object does with its
// host form from start to stop.
TEST_F(AppWindows, ServiceEventsDriveTheHostForm) {
  auto s = core->SERVICE;
  bool success = false;
  s->CONTROLSTART.raise(success);
  const Ref<frm_AppService> host = core->hostForm();
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->loaded());
  EXPECT_FALSE(host->Visible());
  // Besides being invisible, the form is placed at least two screen widths to the right.
  EXPECT_GE(host->Left(), forms::screenObject()->Width() * 2);
  EXPECT_TRUE(host->tmr_Clock().Enabled());
  EXPECT_EQ(host->tmr_Clock().Interval(), 1000);
  for (int i = 0; i < 70; ++i) host->tmr_Clock_Timer();
  s->CONTROLPAUSE.raise(success);
  EXPECT_FALSE(host->tmr_Clock().Enabled());
  // While paused no tick comes: the counters stay where they were.
  EventLoop::current().waitFor(std::chrono::milliseconds(1100));
  // 70 ticks are one minute of 61 and 9 more. The wait of 1100 ms is longer than the timer's 1000
  // ms, so a timer still running would have moved the counter on.
  EXPECT_EQ(host->vMinutes, 1);
  EXPECT_EQ(host->vSeconds, 9);
  s->CONTROLCONTINUE.raise(success);
  EXPECT_TRUE(host->tmr_Clock().Enabled());
  s->CONTROLEVENT.raise(200);
  EXPECT_EQ(host->Caption(), "Event: 200");
  s->CONTROLSTOP.raise();
  // The engine object drops its reference at the stop. The test's own reference keeps the form
  // alive, so it can still be asked.
  EXPECT_FALSE(host->loaded());
  EXPECT_EQ(core->hostForm(), nullptr);
}

}  // namespace
}  // namespace zrv::pellor
