// The engine's sound: wave slots on SDL's dummy audio driver, the header refusals of LOAD, and the
// MIDI segment and loop rules on a recording sequencer with the clock injected, and a test-made
// MIDI file through FluidSynth.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "engine/display/Server.h"
#include "engine/display/Sound.h"
#include "platform/Clock.h"
#include "platform/PathMap.h"
#include "platform/devices/Audio.h"
#include "platform/devices/MidiSequencer.h"
#include "tests/engine/EngineFiles.h"

namespace zrv::nerrix {
namespace {

// The recording child of SoundDisk below keeps the disk driver it was started with.
const bool kDummyAudio = [] {
  // Runs while kDummyAudio is initialised, before main and so before a test opens audio. The final
  // 1 replaces a driver already set in the environment.
  if (!std::getenv("ZRV_ENGINE_DISK_AUDIO")) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  return true;
}();

// Writes the low byte first by shifting, so the result does not depend on the machine's byte
// order.
void put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// A wave file: format tag, fmt chunk size (16 or 18), frames of 16-bit mono at 8000 Hz.
std::string wave(uint16_t tag = 1, uint32_t fmtSize = 16, uint32_t frames = 800, int32_t dataSizeExtra = 0) {
  // The fields in order: format tag, 1 channel, 8000 frames and 16000 bytes a second, 2 bytes a
  // frame, 16 bits a sample. The 18-byte form ends with a zero 16-bit field.
  std::string fmt;
  put16(fmt, tag);
  put16(fmt, 1);
  put32(fmt, 8000);
  put32(fmt, 16000);
  put16(fmt, 2);
  put16(fmt, 16);
  if (fmtSize == 18) put16(fmt, 0);
  std::string data(frames * 2, '\0');
  // Only the high byte of each sample is set, so the samples alternate between -16384 and 16384.
  for (uint32_t i = 0; i < frames; ++i) data[2 * i + 1] = static_cast<char>(i % 2 ? 0x40 : 0xC0);
  std::string body = "WAVEfmt ";
  put32(body, fmtSize);
  body += fmt + "data";
  // dataSizeExtra makes the declared size differ from the bytes that follow. The sum is formed in
  // 64 bits and narrowed at the end.
  put32(body, static_cast<uint32_t>(static_cast<int64_t>(data.size()) + dataSizeExtra));
  body += data;
  std::string w = "RIFF";
  put32(w, static_cast<uint32_t>(body.size()));
  return w + body;
}

// The slots are shared by the whole process, not held by a SOUND object, so they are reset before
// and after each test; otherwise slots left by one test would shift the numbers the next one
// expects.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override { resetSoundForTests(); }
  void TearDown() override {
    resetSoundForTests();
    for (const std::string& f : files_) std::remove(f.c_str());
  }
  // Writes to the host path and remembers it for TearDown, but returns the Windows form that LOAD
  // and MIDI take. A test needing the host path reads files_.
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string host = std::string(::testing::TempDir()) + "zrv-engine-sound-" + name;
    enginetest::writeHost(host, bytes);
    files_.push_back(host);
    return enginetest::win(host);
  }
  std::vector<std::string> files_;
};

TEST_F(SoundTest, SlotsAfterInitAndTheirLimits) {
  SOUND s;
  const std::string good = file("good.wav", wave());
  EXPECT_EQ(s.LOAD(good.c_str()), -3) << "sound is off before INIT";
  s.INIT();
  // LOAD hands out the lowest free slot, so loading the same file over and over gives 0, 1, 2 and
  // so on; when the slots are full it answers -1.
  for (int i = 0; i < SOUND::kSlots; ++i) ASSERT_EQ(s.LOAD(good.c_str()), i);
  EXPECT_EQ(s.LOAD(good.c_str()), -1);
  // These start with the opposite of what is expected, so a slotState that left them untouched
  // would fail the checks.
  bool playing = true, looping = true;
  size_t position = 1;
  ASSERT_TRUE(slotState(3, playing, looping, position));
  EXPECT_FALSE(playing);
  s.PLAY(3, true);
  slotState(3, playing, looping, position);
  EXPECT_TRUE(playing && looping);
  s.PLAY(3, false);
  slotState(3, playing, looping, position);
  EXPECT_TRUE(playing) << "a playing slot goes on, only its looping changes";
  EXPECT_FALSE(looping);
  s.STOP(3);
  slotState(3, playing, looping, position);
  EXPECT_FALSE(playing);
  // Outside 0..79: nothing (and no crash).
  s.PLAY(80, true);
  s.PLAY(-1, true);
  s.STOP(80);
  EXPECT_FALSE(slotState(80, playing, looping, position));
}

TEST_F(SoundTest, LoadRefusesWhatIsNoPcmWave) {
  SOUND s;
  s.INIT();
  std::string riffNotWave = wave();
  riffNotWave.replace(8, 4, "AVI ");
  std::string cut = wave();
  // The header still declares 1600 bytes of samples, but ten of them are gone.
  cut.resize(cut.size() - 10);
  struct Case {
    const char* name;
    std::string bytes;
  };
  for (const Case& c : std::vector<Case>{{"empty", ""},
                                         {"text", "hello, this is no sound"},
                                         {"avi", riffNotWave},
                                         {"float", wave(3)},
                                         {"adpcm", wave(2)},
                                         {"data-beyond", wave(1, 16, 800, 100)},
                                         {"cut", cut}}) {
    // -2 stands for a file that can't be used, whether unreadable, malformed or not PCM; -1 and -3
    // are for full slots and for sound that is off.
    EXPECT_EQ(s.LOAD(file(std::string(c.name) + ".wav", c.bytes).c_str()), -2) << c.name;
  }
  EXPECT_EQ(s.LOAD("C:\\no\\such\\file.wav"), -2);
  // The refusals left slot 0 free; 16- and 18-byte fmt chunks both load.
  EXPECT_EQ(s.LOAD(file("fmt16.wav", wave(1, 16)).c_str()), 0);
  EXPECT_EQ(s.LOAD(file("fmt18.wav", wave(1, 18)).c_str()), 1);
}

// What the engine asked of the MIDI player.
struct RecordingSequencer : MidiSequencer {
  std::vector<std::string> calls;
  int32_t length = 10'000;
  bool open(const std::string& p) override {
    calls.push_back("open " + p.substr(p.rfind('/') + 1));
    return p.find("missing") == std::string::npos;
  }
  int32_t lengthMs() override { return length; }
  bool play(int32_t from, int32_t to) override {
    calls.push_back("play " + std::to_string(from) + " " + std::to_string(to));
    return true;
  }
  void close() override { calls.push_back("close"); }
};

// Time stands still unless a test moves it, so loop restarts happen at exact milliseconds without
// waiting. The clock source captures this fixture, so TearDown has to reset it before the fixture
// is destroyed. MIDISTOP comes first, while the recorder and the injected clock are still in
// place.
class MidiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock::setSource({nullptr, [this] { return ticks_; }});
    setMidiSequencer(seq_);
  }
  void TearDown() override {
    vServer.sound.MIDISTOP();
    setMidiSequencer(nullptr);
    clock::resetSource();
  }
  // Moves the clock in one jump and then runs the server's events once; a due loop restarts in
  // that call to DOEVENTS, not by itself.
  void pass(uint64_t ms) {
    ticks_ += ms;
    vServer.DOEVENTS();
  }
  uint64_t ticks_ = 5'000'000;
  std::shared_ptr<RecordingSequencer> seq_ = std::make_shared<RecordingSequencer>();
};

TEST_F(MidiTest, TwoLoopsOfASegment) {
  SOUND& s = vServer.sound;
  s.MIDI("C:\\tune.mid", 2, 5.0, 7.5);
  EXPECT_EQ(seq_->calls, (std::vector<std::string>{"open tune.mid", "play 5000 7500"}));
  // The segment lasts 2500 ms: after 2000 nothing is due, and after 2600 the second and last loop
  // starts.
  pass(2000);
  EXPECT_EQ(seq_->calls.size(), 2u) << "2.5 seconds have not passed";
  pass(600);
  EXPECT_EQ(seq_->calls.back(), "play 5000 7500");
  EXPECT_EQ(seq_->calls.size(), 3u);
  pass(5000);
  pass(5000);
  EXPECT_EQ(seq_->calls.size(), 3u) << "no more loops";
}

TEST_F(MidiTest, ThreeLoopsRunOnUntilTheLastTwo) {
  SOUND& s = vServer.sound;
  s.MIDI("C:\\tune.mid", 3, 5.0, 7.5);
  // With three loops to go the first play has no end (-1) and runs on past 7.5 s. The later two
  // are given the segment's end.
  EXPECT_EQ(seq_->calls.back(), "play 5000 -1");
  pass(2500);
  EXPECT_EQ(seq_->calls.back(), "play 5000 7500");
  pass(2500);
  EXPECT_EQ(seq_->calls.back(), "play 5000 7500");
  // The last entry reads the same after either restart, so the count is what proves the second:
  // one open and three plays.
  EXPECT_EQ(seq_->calls.size(), 4u);
  pass(2500);
  EXPECT_EQ(seq_->calls.size(), 4u);
}

// A file shorter than a second is a segment of no whole seconds: looped without end, each pass of
// the server's events restarts it once, never from inside its own restart.
TEST_F(MidiTest, AnEndlessLoopOfNoLengthRestartsOncePerPass) {
  SOUND& s = vServer.sound;
  // 400 ms come to 0 whole seconds, so the segment is "play 0 0" and is due again as soon as it
  // starts.
  seq_->length = 400;
  s.MIDI("C:\\tune.mid", -1, -1, -1);
  const auto plays = [&] { return std::count(seq_->calls.begin(), seq_->calls.end(), "play 0 0"); };
  const auto first = plays();
  EXPECT_GE(first, 1);
  // Starting the tune may already include one restart, so one or two plays are accepted and the
  // later count is relative to that.
  EXPECT_LE(first, 2);
  pass(10);
  pass(10);
  EXPECT_EQ(plays(), first + 2);
}

TEST_F(MidiTest, WholeFileOnceEndlessStopAndFailedOpen) {
  SOUND& s = vServer.sound;
  s.MIDI("C:\\tune.mid", 1, -1, -1);
  // With -1 for both ends the whole file is played, from 0 to its length in whole seconds.
  EXPECT_EQ(seq_->calls.back(), "play 0 10000");
  EXPECT_DOUBLE_EQ(s.playTo, 10.0);
  pass(20'000);
  EXPECT_EQ(seq_->calls.size(), 2u);
  seq_->length = 4'900;  // whole seconds: 4
  s.MIDI("C:\\tune.mid", -1, -1, -1);
  EXPECT_EQ(seq_->calls.back(), "play 0 4000");
  pass(4000);
  pass(4000);
  // The first play and one restart for each of the two passes. The earlier "play 0 10000" is a
  // different text and isn't counted.
  EXPECT_EQ(std::count(seq_->calls.begin(), seq_->calls.end(), "play 0 4000"), 3);
  s.MIDISTOP();
  EXPECT_EQ(seq_->calls.back(), "close");
  const size_t n = seq_->calls.size();
  pass(10'000);
  EXPECT_EQ(seq_->calls.size(), n) << "MIDISTOP ends the loop";
  s.MIDI("C:\\missing.mid", 2, -1, -1);
  // The failed open is the last entry, so no play followed it.
  EXPECT_EQ(seq_->calls.back(), "open missing.mid");
}

// A format-0 MIDI file, 480 ticks per quarter at 240 beats per minute: one middle C held for 9600
// ticks, so 5 seconds long.
std::string fiveSecondTune() {
  // The tempo bytes 03 D0 90 are 250000 microseconds per quarter note. The lengths are given
  // explicitly because the strings contain zero bytes.
  std::string track = std::string("\x00\xFF\x51\x03\x03\xD0\x90", 7) + std::string("\x00\xC0\x00", 3);
  // Twenty notes in a row, each held for 83 60, which is 3 * 128 + 96 = 480 ticks or one quarter:
  // 9600 ticks, and 20 * 0.25 s = 5 s.
  for (int i = 0; i < 20; ++i) track += std::string("\x00\x90\x3C\x64", 4) + std::string("\x83\x60\x80\x3C\x40", 5);
  track += std::string("\x00\xFF\x2F\x00", 4);
  std::string midi = std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14) + "MTrk";
  midi += static_cast<char>(0);
  midi += static_cast<char>(0);
  midi += static_cast<char>(0);
  // The track length is a four-byte field with the high byte first. The track has 194 bytes, so
  // the last byte holds it; a track above 255 bytes would need the others too.
  midi += static_cast<char>(track.size());
  return midi + track;
}

TEST_F(SoundTest, MidiPlaysThroughFluidSynthByDefault) {
  const std::string tune = file("tune.mid", fiveSecondTune());
  SOUND& s = vServer.sound;
  s.INIT();
  ASSERT_TRUE(devices::audio::available());
  s.MIDI(tune.c_str(), 1, -1, -1);
  EXPECT_EQ(s.playTo, 5.0) << "the whole file, its length in whole seconds";
  EXPECT_EQ(s.length, 5.0);
  s.MIDI(tune.c_str(), 2, 1.0, 2.5);
  EXPECT_EQ(s.length, 1.5);
  s.MIDISTOP();

  // The player itself, rendered block by block: the segment from 1 s to 2 s sounds and ends after
  // one second of frames, with one notice.
  int ends = 0;
  devices::MidiSequencer seq([&] { ++ends; });
  // openLocked gets the host path, while tune holds the Windows form of the same file.
  const std::string host = files_.back();
  ASSERT_TRUE(seq.openLocked(host, devices::midiSoundFont()));
  EXPECT_EQ(seq.length(), 9600);
  EXPECT_EQ(seq.lengthMs(), 5000);
  EXPECT_EQ(seq.lengthSeconds(), 5);
  EXPECT_FALSE(seq.playSegmentLocked(6000, -1)) << "beyond the end";
  ASSERT_TRUE(seq.playSegmentLocked(1000, 2000));
  const int rate = devices::audio::rate();
  // Room for 512 frames of two interleaved channels.
  std::vector<float> out(2 * 512);
  int frames = 0;
  double loudness = 0;
  // The limit of three seconds of frames makes a player that doesn't end fail the checks instead
  // of hanging the test.
  while (!seq.ended() && frames < 3 * rate) {
    // Cleared for each block, so that loudness does not count samples of the block before.
    std::fill(out.begin(), out.end(), 0.0f);
    seq.mix(out.data(), 512, rate);
    frames += 512;
    for (float v : out) loudness += std::abs(v);
  }
  EXPECT_TRUE(seq.ended());
  EXPECT_FALSE(seq.playing());
  EXPECT_EQ(ends, 1);
  // Frames are counted in whole blocks of 512, so the total can run past the end of the segment; a
  // tenth of a second is allowed.
  EXPECT_NEAR(frames, rate, rate / 10) << "one second of frames";
  // Two seconds are 8 quarters of 0.25 s, and 8 * 480 = 3840.
  EXPECT_EQ(seq.position(), 3840) << "the tick at 2 s";
  EXPECT_GT(loudness, 1.0) << "the note sounds";
  seq.closeLocked();
  EXPECT_FALSE(seq.open());
}

// One second of a 440 Hz sine at half of full scale, 16-bit mono at 8000 Hz.
std::string sineWave() {
  // Takes the header from wave() and overwrites its samples. With a 16-byte fmt chunk they start
  // at byte 44: 12 for RIFF and WAVE, 8 + 16 for fmt, 8 for the data head.
  std::string w = wave(1, 16, 8000);
  for (uint32_t i = 0; i < 8000; ++i) {
    const auto v = static_cast<int16_t>(std::lround(16384 * std::sin(2 * 3.14159265358979 * 440 * i / 8000.0)));
    w[44 + 2 * i] = static_cast<char>(v & 0xFF);
    w[44 + 2 * i + 1] = static_cast<char>((v >> 8) & 0xFF);
  }
  return w;
}

// Started by the test below as a child process on SDL's disk driver: it acts at positions of the
// recording itself (frames written), so a slow machine shifts nothing.
TEST(SoundDisk, DISABLED_Recording) {
  const std::string raw = std::getenv("ZRV_ENGINE_DISK_AUDIO");
  const std::string wav = path::toWindows(std::getenv("ZRV_ENGINE_DISK_WAVE"));
  SOUND& s = vServer.sound;
  s.INIT();
  ASSERT_TRUE(devices::audio::available());
  const int rate = devices::audio::rate();
  // Frames recorded so far: a frame is two channels of 4-byte floats, 8 bytes. A file that can't
  // be measured, such as one not created yet, counts as 0.
  const auto written = [&] {
    std::error_code ec;
    const auto size = std::filesystem::file_size(raw, ec);
    return ec ? uintmax_t{0} : size / 8;
  };
  ASSERT_EQ(s.LOAD(wav.c_str()), 0);
  const uintmax_t start = written();
  // The parent needs the rate and the starting frame to turn the times of this script into places
  // in the recording.
  std::ofstream(raw + ".start") << rate << " " << start << "\n";
  const auto at = [&](double seconds) {
    while (written() < start + static_cast<uintmax_t>(seconds * rate)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  // The script in seconds after start: play once at 0, looped at 2.0, stop at 4.5, WAVE at 5.5,
  // silence at 6.0. The parent measures between these points, so a change here needs the same
  // change in its table.
  s.PLAY(0, false);
  at(2.0);
  s.PLAY(0, true);
  at(4.5);
  s.STOP(0);
  at(5.5);
  s.WAVE(wav.c_str());
  at(6.0);
  s.WAVE("");
  // Keeps the recording going past the last measured stretch, which ends at 6.9 s.
  at(7.0);
}

// The RMS amplitude of a stretch of the recording, by sox.
double rms(const std::string& raw, int rate, double from, double length) {
  // sox prints its stat report to standard error, so that is redirected into the pipe read below.
  const std::string cmd = "sox -t raw -r " + std::to_string(rate) + " -e floating-point -b 32 -c 2 -L '" + raw +
                          "' -n trim " + std::to_string(from) + " " + std::to_string(length) + " stat 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  char line[256];
  // -1 marks a failure, a value no real amplitude has, so the caller can tell it from silence.
  double value = -1;
  while (std::fgets(line, sizeof line, p)) {
    // A blank in a scanf pattern matches a run of blanks of whatever length, which covers the
    // padding in sox's report.
    if (std::sscanf(line, "RMS amplitude: %lf", &value) == 1) break;
    const std::string l = line;
    if (l.rfind("RMS     amplitude:", 0) == 0) value = std::atof(l.c_str() + 18);
  }
  ::pclose(p);
  return value;
}

TEST(SoundDisk, SlotOnceAndLoopedAndWaveMeasuredInTheRecording) {
  if (::access("/usr/bin/sox", X_OK) != 0) GTEST_SKIP() << "sox missing";
  const std::string dir = ::testing::TempDir();
  const std::string raw = dir + "zrv-engine-disk.raw";
  const std::string wav = dir + "zrv-engine-disk-sine.wav";
  enginetest::writeHost(wav, sineWave());
  // An old recording must go first, because the child takes its positions from the size of this
  // file.
  std::filesystem::remove(raw);
  char self[4096] = {};
  // readlink adds no closing zero; the byte held back from it stays 0 from the initialisation.
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
  // The child is this same program, filtered to the disabled test. ZRV_ENGINE_DISK_AUDIO also
  // keeps its kDummyAudio from replacing the disk driver.
  const std::string cmd = "ZRV_ENGINE_DISK_AUDIO='" + raw + "' ZRV_ENGINE_DISK_WAVE='" + wav + "' SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" +
                          raw + "' '" + self + "' --gtest_also_run_disabled_tests --gtest_filter=SoundDisk.DISABLED_Recording >/dev/null 2>&1";
  // system returns once the child has ended, so the recording is complete when it is measured.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "the recording child failed";
  int rate = 0;
  uintmax_t start = 0;
  std::ifstream(raw + ".start") >> rate >> start;
  // rate stays 0 or becomes 0 if the start file is missing or unreadable; stopping here avoids
  // dividing by it.
  ASSERT_GT(rate, 0);
  const double t0 = static_cast<double>(start) / rate;
  // Half of full scale as a sine: an RMS of 0.354; silence is 0.
  struct Stretch {
    double from, length;
    bool sounds;
    const char* what;
  };
  // The stretches keep clear of the moments when the script acts, to allow for buffered sound. The
  // looped one lasts 2.3 s, longer than the one-second sine, so it passes only if the slot
  // repeats.
  for (const Stretch& c : {Stretch{0.1, 0.8, true, "the slot played once"}, Stretch{1.2, 0.7, false, "and ended after its second"},
                           Stretch{2.1, 2.3, true, "looped past its end"}, Stretch{4.7, 0.7, false, "stopped"},
                           Stretch{5.6, 0.3, true, "WAVE"}, Stretch{6.2, 0.7, false, "WAVE \"\" stopped it"}}) {
    const double level = rms(raw, rate, t0 + c.from, c.length);
    if (c.sounds) {
      EXPECT_NEAR(level, 0.354, 0.05) << c.what;
    } else {
      // A failed measurement is -1 and would pass as silence below, so it is ruled out first.
      EXPECT_GE(level, 0.0) << c.what;
      EXPECT_LT(level, 0.01) << c.what;
    }
  }
  std::filesystem::remove(raw);
  std::filesystem::remove(raw + ".start");
  std::filesystem::remove(wav);
}

TEST(SoundCopy, CopiesThePath) {
  SOUND a;
  a.path = new char[4]{'a', 'b', 'c', 0};
  a.loopsLeft = 3;
  SOUND b(a);
  // The text must be equal but the array another one; with a shared array, replacing or freeing
  // the path of one object would reach into the other.
  EXPECT_NE(b.path, a.path);
  EXPECT_STREQ(b.path, "abc");
  EXPECT_EQ(b.loopsLeft, 3);
}

}  // namespace
}  // namespace zrv::nerrix
