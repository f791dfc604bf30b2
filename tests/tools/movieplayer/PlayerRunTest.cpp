// The movie player's run through its window on the headless screen: the command line, the dialogs
// (the open dialog and the messages the dialog library's own), the full-screen window, the
// picture changes, the pointer glide with the clock set by the test, the question that ends the
// show, and the sound through SDL's disk driver.
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "classlib/ui/cls_Connect.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/devices/Audio.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/User.h"
#include "tests/support/DialogUser.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolFiles.h"
#include "tests/tools/movieplayer/MovieFiles.h"
#include "tools/movieplayer/PlayerForm.h"

namespace zrv::wendry {
namespace {

namespace fs = std::filesystem;
using test::writeFile;
using Positions = std::vector<std::pair<int32_t, int32_t>>;
namespace dialogUser = zrv::test::DialogUser;

// Takes form_Main from its command line to its exit code, on a clock that only the test moves. The
// fixture's clock source reads ticks, and run adds a slice to ticks at each pointer move, so a
// glide gives the same positions on a slow machine as on a fast one. What a run leaves behind
// (positions, the form, the messages) stays readable until the next run or reset. Monitor layout
// and dialog answers have to be set before run, because the show is over when it returns. The
// sound test alone goes back to the real clock.
const std::string& audioOutput() {
  // The process id keeps test processes running side by side from writing into one file.
  static const std::string path =
      (fs::temp_directory_path() / ("zrv-player-audio-" + std::to_string(::getpid()) + ".raw")).string();
  return path;
}

// Set while the program's globals are initialised, before main, so that SDL finds both variables
// when it opens its audio. The last argument 1 replaces values already in the environment.
const bool kDiskAudio = [] {
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", audioOutput().c_str(), 1);
  return true;
}();

class PlayerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogUser::reset();
    writeFile(folder.path() / "a.bmp", test::bitmap(64, 48, 0x3060C0));
    writeFile(folder.path() / "b.bmp", test::bitmap(32, 32, 0xE0A020));
    // The source reads ticks anew at each call, so a change to ticks shows at once.
    clock::setSource({{}, [this] { return ticks; }});
  }
  void TearDown() override {
    // The source holds a pointer to this fixture and must be gone before the fixture is.
    clock::resetSource();
    user::setMonitorLayout({});
    dialogUser::reset();
  }

  static void screen(int32_t width, int32_t height) {
    user::MonitorLayout m;
    m.bounds = gdi::RECT{0, 0, width, height};
    // The work area is 30 lower than the screen, so a window sized to the work area would fail the
    // full-screen check.
    m.work = gdi::RECT{0, 0, width, height - 30};
    user::setMonitorLayout({m});
  }

  std::string host(const char* name) const { return (folder.path() / name).string(); }
  // Gives back the quoted path, ready to be used as a command line. A file of the same name is
  // written over.
  std::string script(const std::string& text, const char* name = "show.zrv-mov") const {
    writeFile(folder.path() / name, text);
    return "\"" + host(name) + "\"";
  }

  // One start with these arguments; its exit code. Every pointer move advances the clock by
  // `slice` milliseconds and may act on the window.
  int run(const std::string& command, const std::function<void(form_Main&, int32_t, int32_t)>& onMove = nullptr,
          uint64_t slice = 250) {
    // Kept in the fixture so that a test can still read fields such as vPicture after the show;
    // the next run replaces it.
    form = make<form_Main>();
    form->vCommand = command;
    form->vCommandGiven = true;
    // Stays -1 if onEnd is never called, which matches neither 0 nor 1.
    int code = -1;
    positions.clear();
    form->onEnd = [&](int c) { code = c; };
    form->onPointer = [&, slice, onMove](int32_t x, int32_t y) {
      // The position is stored before the clock moves on, so entry i belongs to the elapsed time i
      // * slice. It is also stored before onMove, which can therefore count the current move by
      // positions.size().
      positions.emplace_back(x, y);
      ticks += slice;
      if (onMove) onMove(*form, x, y);
    };
    form->loadForm();
    // A form that has closed itself is no longer loaded and must not be unloaded again.
    if (form->loaded()) form->unloadForm();
    return code;
  }

  // The messages shown, text and title.
  static std::vector<std::pair<std::string, std::string>> messages() {
    // Only message boxes are taken; the open dialog appears in shown() too but does not count
    // here.
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& f : dialogUser::shown())
      if (f.name == "frm_DialogMessage") out.emplace_back(f.block->TEXT()->TEXT, f.block->DIALOG()->TITLE);
    return out;
  }

  uint64_t ticks = 1000;
  Positions positions;
  Ref<form_Main> form;
  test::ScratchRegistry registry;
  test::TempFolder folder;
};

TEST_F(PlayerRun, TheCommandLineNamesOneScript) {
  // Blanks and the outer quotes go, and the rest is put in capitals. In the next case the closing
  // quote stands in the middle, so only the leading one is taken off.
  EXPECT_EQ(scriptName("  \"c:\\movies\\intro.zrv-mov\"  "), "C:\\MOVIES\\INTRO.ZRV-MOV");
  EXPECT_EQ(scriptName("\"a b.tmv\" -fast"), "A B.TMV\" -FAST");  // no longer a file name
  EXPECT_EQ(scriptName(""), "");

  for (const char* help : {"HELP", "/help", "/?", "?"}) {
    // The list of shown dialogs grows from run to run; without the reset the count of 1 would hold
    // for the first word only.
    dialogUser::reset();
    EXPECT_EQ(run(help), 0) << help;
    ASSERT_EQ(messages().size(), 1u) << help;
    EXPECT_EQ(messages()[0].second, "Talvor Movie Player");
    EXPECT_NE(messages()[0].first.find("Der Aufruf lautet: ZRV_Wendry <Datei>"), std::string::npos);
    EXPECT_FALSE(form->Visible());
  }

  dialogUser::reset();
  EXPECT_EQ(run("\"" + host("gone.zrv-mov") + "\""), 1);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].first, "Es konnte keine Filmedatei gefunden werden! Talvor Simple Player wird beendet.");
}

TEST_F(PlayerRun, TheOpenDialogWhenTheCommandLineIsEmpty) {
  const std::string chosen = path::toWindows(host("picked.tmv"));
  script("SIMPLE a.bmp none.wav 0\r\n", "picked.tmv");
  std::string title;
  dialogUser::answerFile([&](forms::Form& f, stavik::cls_Connect& b) {
    title = b.DIALOG()->TITLE;
    dialogUser::pickFile(f, chosen);
  });
  EXPECT_EQ(run(""), 0);
  EXPECT_EQ(title, "Talvor Movie Player");
  EXPECT_EQ(upper(form->vPicture), upper(path::toWindows(host("a.bmp"))));

  // Cancelling is no error: the exit code is 0, and neither a picture nor a message follows.
  dialogUser::chooseFile("");  // cancelled
  EXPECT_EQ(run(""), 0);
  EXPECT_TRUE(form->vPicture.empty());
  EXPECT_TRUE(messages().empty());
}

TEST_F(PlayerRun, AnUpperCasedNameFindsItsFileUnlessTwoSpellingsMatch) {
  // The name arrives as SHOW.ZRV-MOV, which is not how the file is spelled, so it has to be found
  // without regard to case.
  EXPECT_EQ(run(script("SIMPLE a.bmp x.wav 0\r\n", "Show.Zrv-Mov")), 0);
  EXPECT_EQ(form->vPictureLoads, 1);
  // On a file system that tells case apart this makes a second file. Both now match the capitals,
  // neither is chosen, and the run ends as for a missing file.
  writeFile(folder.path() / "show.zrv-mov", "SIMPLE a.bmp x.wav 0\r\n");
  EXPECT_EQ(run("\"" + host("show.zrv-mov") + "\""), 1);
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(PlayerRun, TheWindowCoversTheWholeScreenAndTheGlideFollowsTheClock) {
  for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{800, 600}}) {
    screen(width, height);
    gdi::RECT window{};
    gdi::RECT picture{};
    const int code = run(script("RES 1024 768\r\nSIMPLE a.bmp none.wav 2 0 0 1024 768\r\n"),
                         [&](form_Main& f, int32_t, int32_t) {
                           // Read during the show, since the window is closed by the time run
                           // returns.
                           user::GetWindowRect(f.window(), &window);
                           picture = gdi::RECT{0, 0, static_cast<int32_t>(f.pic_Back().Width()),
                                               static_cast<int32_t>(f.pic_Back().Height())};
                         });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 0);
    EXPECT_EQ(window.right, width);
    EXPECT_EQ(window.bottom, height);  // the task bar is covered
    EXPECT_EQ(picture.right, width);
    EXPECT_EQ(picture.bottom, height);
    // 2 seconds in quarters: elapsed 0 to 1.75.
    Positions expected;
    // For 800 x 600 and i = 3 this gives (300, 225). The end point is not in the list, because the
    // step is over once 2 seconds have passed.
    for (int i = 0; i < 8; ++i) expected.emplace_back(width * i / 8, height * i / 8);
    EXPECT_EQ(positions, expected) << width;
  }
}

TEST_F(PlayerRun, ScaledPointerPositions) {
  struct Case {
    const char* script;
    int32_t x1024;
    int32_t y768;
    int32_t x800;
    int32_t y600;
  };
  // Start and end are the same point, so each move must land on it whatever the time. A position
  // is divided by the base and multiplied by the screen: with base 100, 50 becomes 50 * 1024 / 100
  // = 512 and 25 becomes 25 * 768 / 100 = 192. A base of 0 can't be divided by, so that axis is
  // left as written.
  const Case cases[] = {
      {"RES 1024 768\r\nSIMPLE a.bmp n 1 512 384 512 384\r\n", 512, 384, 400, 300},
      {"RES 800 600 100 100\r\nSIMPLE a.bmp n 1 50 25 50 25\r\n", 512, 192, 400, 150},
      {"SIMPLE a.bmp n 1 400 300 400 300\r\n", 512, 384, 400, 300},  // the default base 800 x 600
      {"RES 640 480 1000\r\nSIMPLE a.bmp n 1 500 300 500 300\r\n", 512, 300, 400, 300},  // base y 0: unscaled
  };
  for (const Case& c : cases) {
    for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{800, 600}}) {
      screen(width, height);
      EXPECT_EQ(run(script(c.script)), 0);
      // Without a single move the loop below would check nothing and still pass.
      ASSERT_FALSE(positions.empty()) << c.script;
      const bool big = width == 1024;
      for (const auto& p : positions)
        EXPECT_EQ(p, std::make_pair(big ? c.x1024 : c.x800, big ? c.y768 : c.y600)) << c.script << " " << width;
    }
  }
}

TEST_F(PlayerRun, PicturesChangeOnlyOnANewNameAndAFailedLoadKeepsTheOld) {
  // The second a.bmp loads nothing because the name is the same. The brackets belong to the name,
  // so that load fails, and b.bmp then counts as new again.
  EXPECT_EQ(run(script("SIMPLE a.bmp n 0\r\nSIMPLE a.bmp n 0\r\nSIMPLE b.bmp n 1\r\n"
                       "SIMPLE [b.bmp] n 0\r\nSIMPLE b.bmp n -3 0 0 500 500\r\n")),
            0);
  EXPECT_EQ(form->vPictureLoads, 3);  // a, b, and b again after the bracketed name failed
  // One second in slices of 250 ms makes the four moves.
  EXPECT_EQ(positions.size(), 4u);    // only the one-second step moves the pointer
  // A step of 0 seconds or less moves nothing; the path still goes on.
  EXPECT_EQ(form->vState.to, (MoviePoint{500, 500}));
}

TEST_F(PlayerRun, AClickOrAKeyAsksAndYesEndsTheShow) {
  const std::string show = script("SIMPLE a.bmp n 2\r\nSIMPLE b.bmp n 2\r\n");
  // No: the show goes on and the question's time counts to the step.
  dialogUser::answerMessages(7);
  int moves = 0;
  EXPECT_EQ(run(show,
                [&](form_Main&, int32_t, int32_t) {
                  if (++moves == 2) forms::TestDriver::click("form_Main.pic_Back");
                }),
            0);
  // The command line is put in capitals and the picture's folder comes from it, so both sides are
  // compared in capitals.
  EXPECT_EQ(upper(form->vPicture), upper(path::toWindows(host("b.bmp"))));
  ASSERT_EQ(messages().size(), 1u);
  // The text is in a one-byte code page, where \xFC is the u with two dots. The escape ends before
  // the h, which is not a hex digit.
  EXPECT_EQ(messages()[0], std::make_pair(std::string("Wollen Sie die Vorf\xFChrung abbrechen?"), std::string("Ende?")));

  // Yes, on a click: the second step never comes.
  dialogUser::reset();
  moves = 0;
  EXPECT_EQ(run(show,
                [&](form_Main&, int32_t, int32_t) {
                  if (++moves == 3) forms::TestDriver::click("form_Main");
                }),
            0);
  // The click comes within the third move, and the show ends before a fourth.
  EXPECT_EQ(positions.size(), 3u);
  EXPECT_EQ(upper(form->vPicture), upper(path::toWindows(host("a.bmp"))));

  // Yes, on a key that gives a character.
  dialogUser::reset();
  moves = 0;
  EXPECT_EQ(run(show,
                [&](form_Main&, int32_t, int32_t) {
                  if (++moves == 1) {
                    forms::TestDriver::keys("x");
                  }
                }),
            0);
  EXPECT_EQ(positions.size(), 1u);
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(PlayerRun, TheSoundStartsWithoutWaitingAndTheShowsEndStopsIt) {
  ASSERT_TRUE(devices::audio::available()) << "SDL's disk driver is missing";
  writeFile(folder.path() / "tone.wav", test::toneWave(22050, 3.0));
  clock::resetSource();  // the disk driver writes in real time
  // Earlier sound may already be in the file, so only what is added after this size is counted.
  const auto before = test::fileSize(audioOutput());
  // The tone lasts 3 seconds and the step 0.6, so the sound is still playing when the show ends.
  // With a slice of 0 the moves leave ticks alone.
  EXPECT_EQ(run(script("SIMPLE a.bmp tone.wav 0.6\r\n"), nullptr, 0), 0);
  EventLoop::current().waitFor(std::chrono::milliseconds(300));
  EXPECT_GT(test::heardFrames(audioOutput(), before), 4000u);
  // Stopped at the end of the show: nothing more is heard.
  const auto after = test::fileSize(audioOutput());
  EventLoop::current().waitFor(std::chrono::milliseconds(400));
  // A tone still playing would add about 22050 * 0.4 = 8820 frames at its own rate, well over the
  // limit. The limit is not 0 because the timing is real.
  EXPECT_LT(test::heardFrames(audioOutput(), after), 2000u);
  std::error_code ec;
  fs::remove(audioOutput(), ec);
}

TEST_F(PlayerRun, EndEndsAtOnce) {
  EXPECT_EQ(run(script("SIMPLE a.bmp n 0\r\nEND\r\nSIMPLE b.bmp n 0\r\n")), 0);
  EXPECT_EQ(form->vPictureLoads, 1);
  // A script without a step is still a proper show: exit code 0 and no picture loaded.
  EXPECT_EQ(run(script("# nothing\r\n\r\n")), 0);
  EXPECT_EQ(form->vPictureLoads, 0);
}

TEST_F(PlayerRun, HeadlessPictureOfAStep) {
  fs::create_directories(ZRV_MOVIEPLAYER_SCREENSHOTS);
  const std::string png = (fs::path(ZRV_MOVIEPLAYER_SCREENSHOTS) / "movieplayer-headless.png").string();
  bool pictured = false;
  screen(800, 600);
  EXPECT_EQ(run(script("SIMPLE a.bmp n 1 100 100 700 500\r\n"),
                [&](form_Main&, int32_t, int32_t) {
                  // From the second move on: the loop has painted the picture.
                  if (!pictured && positions.size() == 2) pictured = forms::TestDriver::snapshot("form_Main", png);
                }),
            0);
  EXPECT_TRUE(pictured);
  std::cout << "movie player window: " << png << "\n";
}

}  // namespace
}  // namespace zrv::wendry
