// The sound functions drive the server's sound object; stopping MIDI is a MIDI call with an empty
// path, no loops and the whole range.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Server.h"
#include "engine/display/Sound.h"
#include "tests/bridge/BridgeTesting.h"

using namespace zrv::nerrix;

namespace {

// Writes open, play and close to the test's log in call order. The log belongs to the test and
// must outlive the sequencer.
class RecordingSequencer : public MidiSequencer {
 public:
  std::vector<std::string>* log;
  explicit RecordingSequencer(std::vector<std::string>* l) : log(l) {}
  bool open(const std::string& hostPath) override {
    log->push_back("open " + hostPath);
    // Only a path containing "song" opens, so the empty path of the stop call is refused.
    return !hostPath.empty() && hostPath.find("song") != std::string::npos;
  }
  int32_t lengthMs() override { return 9000; }
  bool play(int32_t fromMs, int32_t toMs) override {
    log->push_back("play " + std::to_string(fromMs) + " " + std::to_string(toMs));
    return true;
  }
  void close() override { log->push_back("close"); }
};

}  // namespace

TEST(BridgeSound, MidiPlaysASegmentAndStopsWithAnEmptyPath) {
  std::vector<std::string> log;
  setMidiSequencer(std::make_shared<RecordingSequencer>(&log));
  // One loop from 1.5 to 4 seconds, which becomes 1500 to 4000 milliseconds and lies within the
  // 9000 reported as the length.
  GE_Sound_Midi("C:\\song.mid", 1, 1.5, 4);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.back(), "play 1500 4000");
  log.clear();
  GE_Sound_MidiStop();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "close");
  EXPECT_EQ(std::string(SERVER.sound.path ? SERVER.sound.path : "?"), "");
  EXPECT_EQ(SERVER.sound.loopsLeft, 0);
  // rfind with position 0 matches only at the start of the line, so this rejects any play entry
  // after the stop.
  for (const std::string& line : log) EXPECT_EQ(line.rfind("play", 0), std::string::npos) << line;
  // Removes the sequencer that points at the local log before that log goes out of scope.
  setMidiSequencer(nullptr);
  resetSoundForTests();
}

TEST(BridgeSound, WavesWithoutASoundDevice) {
  resetSoundForTests();
  EXPECT_EQ(GE_Sound_Load("C:\\no\\such.wav"), SERVER.sound.LOAD("C:\\no\\such.wav"));
  GE_Sound_Play(0, 1);
  GE_Sound_Stop(0);
  GE_Sound_Wave(nullptr);
}
