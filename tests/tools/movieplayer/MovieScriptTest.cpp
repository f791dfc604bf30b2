// The movie script interpreter on a recording stage: commands, labels and jumps, the coordinate
// base, the step words and the numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/movieplayer/MovieScript.h"

namespace zrv::wendry {
namespace {

// Plays short script texts through runScript on a stage that records each step, then compares the
// record with what is expected. Most tests go through play, which makes a new stage and a new
// MovieState for each script, so no coordinate base or pointer path is carried from one case to
// the next. Where only the order of pictures counts, a run is cut down to its picture names. The
// number readers are called directly, and the last test brings its own stage that refuses to go
// on.
struct ScriptRun {
  std::vector<MovieStep> steps;
  ShowEnd end = ShowEnd::EndOfScript;
  MovieState state;
};

ScriptRun play(const std::string& script, int32_t width = 1024, int32_t height = 768) {
  RecordingStage stage(width, height);
  ScriptRun run;
  // The folder goes in front of each name, so "a.bmp" is recorded as "C:\MOVIE\a.bmp". The state
  // is filled in place, which lets a test look at the path after the last step.
  run.end = runScript(script, "C:\\MOVIE\\", run.state, stage);
  run.steps = stage.steps;
  return run;
}

std::vector<std::string> pictures(const ScriptRun& run) {
  std::vector<std::string> out;
  for (const MovieStep& s : run.steps) out.push_back(s.picture);
  return out;
}

TEST(MovieScript, LabelsAndJumps) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> shown;
    int32_t width = 1024;
    int32_t height = 768;
  };
  // A jump only drops lines until its label turns up and never goes back. In the "goto top" case
  // the label lies above, so the rest of the script is dropped and a.bmp alone is shown.
  const Case cases[] = {
      {"comments and empty lines only", "# intro\r\n\r\n   # indented\r\n  \r\n", {}},
      {"goto reaches a label further down, without regard to case",
       "SIMPLE a.bmp\r\nGOTO LATER\r\nSIMPLE skipped.bmp\r\nlater:\r\nSIMPLE b.bmp\r\n",
       {"C:\\MOVIE\\a.bmp", "C:\\MOVIE\\b.bmp"}},
      {"a label above its goto is never reached",
       "top:\r\nSIMPLE a.bmp\r\ngoto top\r\nSIMPLE b.bmp\r\n", {"C:\\MOVIE\\a.bmp"}},
      {"a label line needs its colon alone", "GOTO x\r\nx: SIMPLE a.bmp\r\nSIMPLE b.bmp\r\n", {}},
      {"on res jumps on that screen", "ON RES 1024 768 GOTO BIG\r\nSIMPLE small.bmp\r\nBIG:\r\nSIMPLE big.bmp\r\n",
       {"C:\\MOVIE\\big.bmp"}},
      {"on res does nothing on another screen",
       "ON RES 1024 768 GOTO BIG\r\nSIMPLE small.bmp\r\nBIG:\r\nSIMPLE big.bmp\r\n",
       {"C:\\MOVIE\\small.bmp", "C:\\MOVIE\\big.bmp"}, 800, 600},
      {"on res with goto in any case", "on res 800 600 goto Big\r\nSIMPLE small.bmp\r\nbig:\r\n", {}, 800, 600},
      {"an on line whose second word is not res", "ON SIZE 1024 768 GOTO BIG\r\nSIMPLE a.bmp\r\nBIG:\r\n",
       {"C:\\MOVIE\\a.bmp"}},
      {"on res without goto", "ON RES 1024 768 JUMP BIG\r\nSIMPLE a.bmp\r\nBIG:\r\n", {"C:\\MOVIE\\a.bmp"}},
      {"end stops at once", "SIMPLE a.bmp\rEND\rSIMPLE b.bmp\r", {"C:\\MOVIE\\a.bmp"}},
      {"unknown commands are ignored; lines end with LF too", "PAUSE 3\nSIMPLE a.bmp\n", {"C:\\MOVIE\\a.bmp"}},
      {"bracketed names keep their brackets", "SIMPLE [my file.bmp]\r\n", {"C:\\MOVIE\\[my file.bmp]"}},
      {"quoted names keep their quotes", "  simple   \"my file.bmp\"  \r\n", {"C:\\MOVIE\\\"my file.bmp\""}},
  };
  for (const Case& c : cases) {
    const ScriptRun run = play(c.script, c.width, c.height);
    EXPECT_EQ(pictures(run), c.shown) << c.name;
  }
  // The two ends are told apart: END gives EndCommand, while running out of lines gives
  // EndOfScript.
  EXPECT_EQ(play("SIMPLE a.bmp\r\nEND\r\n").end, ShowEnd::EndCommand);
  EXPECT_EQ(play("GOTO nowhere\r\nEND\r\n").end, ShowEnd::EndOfScript);  // the END was dropped too
}

TEST(MovieScript, TheCoordinateBase) {
  struct Case {
    const char* line;
    int32_t baseX;
    int32_t baseY;
  };
  // Two numbers are the base themselves; from the third number on, the later ones take their
  // place. "RES 800 600 100 100" therefore gives 100 x 100, not 800 x 600.
  const Case cases[] = {
      {"RES 1024 768", 1024, 768},
      {"RES 800 600 100 100", 100, 100},
      {"RES 640 480 1000", 1000, 0},  // three numbers: the vertical base is empty
      {"RES 1023.5 767.5", 1024, 768},  // half to even
      {"RES", 0, 0},
      {"res 12abc x", 12, 0},
      {"RES 1e30 -1e30", 2147483647, -2147483647 - 1},
  };
  for (const Case& c : cases) {
    const ScriptRun run = play(std::string(c.line) + "\r\nSIMPLE a.bmp\r\n");
    ASSERT_EQ(run.steps.size(), 1u) << c.line;
    EXPECT_EQ(run.steps[0].baseX, c.baseX) << c.line;
    EXPECT_EQ(run.steps[0].baseY, c.baseY) << c.line;
  }
  // Without a RES line the base is 800 x 600. The script has no line end either, and its last line
  // still counts.
  EXPECT_EQ(play("SIMPLE a.bmp").steps.at(0).baseX, 800);
  EXPECT_EQ(play("SIMPLE a.bmp").steps.at(0).baseY, 600);
}

TEST(MovieScript, StepWordsAndThePointerPath) {
  const ScriptRun run = play(
      "SIMPLE a.bmp\r\n"
      "SIMPLE a.bmp b.wav 2 -1 -1 400 300\r\n"
      "SIMPLE c.bmp \"\" 1.5 10 -1\r\n"
      "SIMPLE c.bmp x.wav 0 5 6 7 8\r\n"
      "SIMPLE d.bmp y.wav abc -1 20\r\n");
  ASSERT_EQ(run.steps.size(), 5u);
  // With no words after the picture a step lasts 5 seconds, has no sound and stays at (0, 0).
  const MovieStep& hold = run.steps[0];
  EXPECT_EQ(hold.seconds, 5);
  EXPECT_EQ(hold.sound, "");
  EXPECT_EQ(hold.from, (MoviePoint{0, 0}));
  EXPECT_EQ(hold.to, (MoviePoint{0, 0}));
  const MovieStep& glide = run.steps[1];
  EXPECT_EQ(glide.sound, "C:\\MOVIE\\b.wav");
  EXPECT_EQ(glide.seconds, 2);
  EXPECT_EQ(glide.from, (MoviePoint{0, 0}));
  EXPECT_EQ(glide.to, (MoviePoint{400, 300}));
  // The next step glides on from where the last one stopped; only given words change it.
  EXPECT_EQ(run.steps[2].from, (MoviePoint{10, 300}));
  // The step starts from the last end (400, 300): the word 10 replaces x, -1 keeps y at 300, and
  // the missing end words leave (400, 300) as it was.
  EXPECT_EQ(run.steps[2].to, (MoviePoint{400, 300}));
  EXPECT_EQ(run.steps[2].seconds, 1.5);
  // Quotes are not taken off, so the two quote characters themselves become the name behind the
  // folder.
  EXPECT_EQ(run.steps[2].sound, "C:\\MOVIE\\\"\"");
  EXPECT_EQ(run.steps[3].from, (MoviePoint{5, 6}));
  EXPECT_EQ(run.steps[3].to, (MoviePoint{7, 8}));
  EXPECT_EQ(run.steps[3].seconds, 0);
  EXPECT_EQ(run.steps[4].seconds, 0);  // a malformed number reads as 0
  EXPECT_EQ(run.steps[4].from, (MoviePoint{7, 20}));
  EXPECT_EQ(run.state.to, (MoviePoint{7, 8}));
}

TEST(MovieScript, PlainNumbers) {
  struct Case {
    const char* text;
    double value;
  };
  // The number at the front counts and the rest is dropped: "4abc" gives 4, and "0x10" stops at
  // the x and gives 0. Whatever has no finite value gives 0 as well.
  const Case cases[] = {{"12", 12},      {"-3.5", -3.5}, {"+2", 2},       {".5", 0.5},  {"4abc", 4},
                        {"1e3", 1000},   {"", 0},        {"abc", 0},      {"inf", 0},   {"nan", 0},
                        {"1e999", 0},    {"-", 0},       {".", 0},        {"0x10", 0},  {"  7", 7}};
  for (const Case& c : cases) EXPECT_EQ(plainNumber(c.text), c.value) << c.text;
  // 2.5 going to 2 is what tells half to even from half up; 3.5 gives 4 either way. Values out of
  // range stop at the int32_t limits.
  EXPECT_EQ(wholeNumber(2.5), 2);
  EXPECT_EQ(wholeNumber(3.5), 4);
  EXPECT_EQ(wholeNumber(-1e20), -2147483647 - 1);
}

TEST(MovieScript, AStoppedStepEndsTheShow) {
  class StopAtSecond : public RecordingStage {
   public:
    StopAtSecond() : RecordingStage(800, 600) {}
    bool playStep(const MovieStep& step) override {
      RecordingStage::playStep(step);
      // The step is recorded before the answer is given: after the first 1 < 2 goes on, after the
      // second 2 < 2 is false. The step that stops the show is thus in the record, and the third
      // never comes.
      return steps.size() < 2;
    }
  } stage;
  MovieState state;
  EXPECT_EQ(runScript("SIMPLE a\r\nSIMPLE b\r\nSIMPLE c\r\n", "", state, stage), ShowEnd::Stopped);
  EXPECT_EQ(stage.steps.size(), 2u);
}

}  // namespace
}  // namespace zrv::wendry
