// Sound through SDL's disk driver, which writes the device's output (32-bit float stereo) to a file
// in real time, so the test can count what was heard. The driver is chosen before anything opens
// the device.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "classlib/core/sys_Global.h"
#include "classlib/pim/cls_Media.h"
#include "classlib/pim/cls_PortTool.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/devices/Audio.h"
#include "platform/devices/MciControl.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

// The process number in the name keeps test programs that run at the same time apart. The path is
// a static inside the function because the initialiser below needs it before main, when the order
// between globals of different files is not fixed.
const std::string& audioOutput() {
  static const std::string path = (std::filesystem::temp_directory_path() / ("zrv-audio-" + std::to_string(::getpid()) + ".raw")).string();
  return path;
}

// Initialising this constant runs the lambda before main, and so before a test can open the audio
// device.
const bool kDiskAudio = [] {
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", audioOutput().c_str(), 1);
  // The value itself has no meaning; it only gives the constant something to be initialised with.
  return true;
}();

class RemoveAudioOutput : public ::testing::Environment {
 public:
  // Runs once after all tests. The error code overload keeps a file that was never written from
  // raising.
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove(audioOutput(), ec);
  }
};
// GoogleTest takes ownership of the environment and deletes it, so it must not be deleted here.
const auto* kCleanup = ::testing::AddGlobalTestEnvironment(new RemoveAudioOutput);

// Low byte first, as WAVE files need it: 0x1234 is written as 34 12.
void put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A mono 16-bit tone.
std::string toneWave(int rate, double seconds) {
  // The fraction is cut off: 22050 frames a second for 0.25 seconds gives 5512.
  const auto frames = static_cast<uint32_t>(rate * seconds);
  std::string w = "RIFF";
  // The RIFF size counts what follows this field: 36 bytes of headers plus two bytes per frame, so
  // 5512 frames give 11060.
  put32(w, 36 + frames * 2);
  w += "WAVEfmt ";
  // The format block is 16 bytes long: PCM, one channel, frames per second, bytes per second,
  // bytes per frame, bits per sample. With one 16-bit channel a frame is 2 bytes.
  put32(w, 16);
  put16(w, 1);
  put16(w, 1);
  put32(w, static_cast<uint32_t>(rate));
  put32(w, static_cast<uint32_t>(rate * 2));
  put16(w, 2);
  put16(w, 16);
  w += "data";
  put32(w, frames * 2);
  for (uint32_t i = 0; i < frames; ++i)
    put16(w, static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * i / rate))));
  return w;
}

// A one-track MIDI file: one note of `ticks` ticks at 96 per quarter and 120 beats a minute.
std::string noteMidi(uint32_t ticks) {
  // No tempo event is written, so the MIDI default of 120 beats a minute applies. A quarter of 96
  // ticks then lasts half a second, and 24 ticks last 0.125 seconds.
  std::string track;
  // Writes a time in MIDI's variable length: seven bits per byte, highest group first, with the
  // top bit set on all but the last byte. 24 is the single byte 18, 960 becomes 87 40.
  auto delta = [&](uint32_t v) {
    std::string bytes(1, static_cast<char>(v & 0x7F));
    while (v >>= 7) bytes.insert(bytes.begin(), static_cast<char>((v & 0x7F) | 0x80));
    track += bytes;
  };
  delta(0);
  // The length is given explicitly because the text contains a zero byte, at which a plain literal
  // would end.
  track += std::string("\xC0\x00", 2);
  delta(0);
  track += std::string("\x90\x3C\x64", 3);
  delta(ticks);
  track += std::string("\x80\x3C\x40", 3);
  delta(0);
  track += std::string("\xFF\x2F\x00", 3);
  std::string m = "MThd";
  // Header length 6, format 0, one track, 96 ticks per quarter (hexadecimal 60).
  m += std::string("\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 10);
  m += "MTrk";
  // MIDI lengths have the high byte first, the reverse of put32, so that helper cannot be used
  // here.
  for (int i = 3; i >= 0; --i) m.push_back(static_cast<char>((track.size() >> (8 * i)) & 0xFF));
  return m + track;
}

// The temporary stream is closed at the end of the statement, so the file is complete when the
// function returns.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Counts as 0 while the driver has not created the file yet.
size_t outputSize() {
  std::error_code ec;
  const auto n = std::filesystem::file_size(audioOutput(), ec);
  return ec ? 0 : static_cast<size_t>(n);
}

// Stereo frames with sound in the output from byte `from` on.
size_t heardFrames(size_t from) {
  std::ifstream in(audioOutput(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t heard = 0;
  // A frame is two 4-byte floats. The start is rounded down to a whole frame, 13 to 8 for example,
  // so left and right are not mixed up. An incomplete frame at the end is skipped, since the
  // driver may still be writing.
  for (size_t at = from - from % 8; at + 8 <= bytes.size(); at += 8) {
    float l, r;
    std::memcpy(&l, bytes.data() + at, 4);
    std::memcpy(&r, bytes.data() + at + 4, 4);
    if (std::fabs(l) > 1e-4f || std::fabs(r) > 1e-4f) ++heard;
  }
  return heard;
}

// The condition is never true, so the message loop runs for the whole time. A plain sleep would
// not let the loop deliver the players' end notices.
void pump(std::chrono::milliseconds d) { EventLoop::current().waitForTrue([] { return false; }, d); }

TEST(MediaWave, PlaysWithAndWithoutWaitingAndStops) {
  ASSERT_TRUE(devices::audio::available()) << "SDL's disk driver is missing";
  test::TempFolder dir;
  const std::string file = dir.file("tone.wav");
  writeFile(file, toneWave(22050, 0.25));
  auto wave = make<cls_Media>()->WAVE();

  // The output file grows over all tests, so only what comes after this size belongs to this
  // sound.
  const size_t before = outputSize();
  wave->PLAY(path::toWindows(file), true);
  EXPECT_FALSE(devices::audio::simpleSoundPlaying());  // it returned after the end
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the driver writes its last buffers
  const double heard = static_cast<double>(heardFrames(before));
  // The output is counted at the device's rate, not the file's 22050. At 48000, for example, 12000
  // frames are expected, give or take 960.
  EXPECT_NEAR(heard, 0.25 * devices::audio::rate(), 0.02 * devices::audio::rate());

  wave->PLAY(path::toWindows(file), false);
  EXPECT_TRUE(devices::audio::simpleSoundPlaying());  // returned at once
  // An empty name plays nothing and ends the sound that is still running.
  wave->PLAY("");
  EXPECT_FALSE(devices::audio::simpleSoundPlaying());
  wave->PLAY(dir.file("missing.wav"), true);  // nothing to play, nothing reported
}

class MediaMidi : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(shortFile, noteMidi(24));  // an eighth: 0.125 s
    writeFile(longFile, noteMidi(960));  // ten quarters: 5 s
  }
  // Counts the end notices of an object's player.
  struct Ends {
    // The handler keeps a pointer to this object, so an Ends must stay where it was made. The
    // connection is declared after count and is therefore cut before count goes away.
    explicit Ends(const Ref<cls_MediaMIDI>& midi) : connection(midi->player()->Done.connect([this](int32_t) { ++count; })) {}
    int count = 0;
    ScopedConnection connection;
  };
  // Must stay above the two names: members are initialised in the order of declaration, and both
  // names are built from this folder.
  test::TempFolder dir;
  std::string shortFile = dir.file("short.mid");
  std::string longFile = dir.file("long.mid");
};

TEST_F(MediaMidi, RepeatsAsOftenAsAsked) {
  ASSERT_TRUE(devices::audio::available());
  // loops counts the repeats after the first pass, so 0 ends once and 1 ends twice.
  struct Case {
    int32_t loops;
    int ends;
  };
  for (const Case c : {Case{0, 1}, Case{1, 2}}) {
    auto midi = make<cls_MediaMIDI>();
    Ends ends(midi);
    midi->PLAY(shortFile, c.loops);
    // The wait also returns when its ten seconds are over, so the count has to be checked
    // afterwards.
    EventLoop::current().waitForTrue([&] { return ends.count >= c.ends; }, std::chrono::seconds(10));
    pump(std::chrono::milliseconds(400));  // no further start comes
    EXPECT_EQ(ends.count, c.ends) << c.loops;
    EXPECT_FALSE(midi->PLAYING());  // at the end of the file
  }
  auto endless = make<cls_MediaMIDI>();
  Ends ends(endless);
  // -1 repeats without end. Four ends are more than a small fixed number of repeats in the cases
  // above would give.
  endless->PLAY(shortFile, -1);
  EventLoop::current().waitForTrue([&] { return ends.count >= 4; }, std::chrono::seconds(10));
  EXPECT_GE(ends.count, 4);
  endless->ENDPLAYBACK();
  EXPECT_TRUE(endless->PLAYING());  // back at the start counts as playing
  // The count is taken after stopping; if a restart were still pending, it would raise the number
  // during the pump.
  const int stoppedAt = ends.count;
  pump(std::chrono::milliseconds(400));
  EXPECT_EQ(ends.count, stoppedAt);
  EXPECT_EQ(endless->loops(), -1);
}

TEST_F(MediaMidi, PauseKeepsThePositionAndObjectsPlayApart) {
  auto first = make<cls_MediaMIDI>();
  auto second = make<cls_MediaMIDI>();
  first->PLAY(longFile, 0);
  second->PLAY(longFile, 0);
  // Waits until the sound has really started, so the pause below does not just hold a position of
  // 0.
  EventLoop::current().waitForTrue([&] { return first->player()->Position() > 0; }, std::chrono::seconds(5));
  first->PAUSE();
  const int32_t paused = first->player()->Position();
  pump(std::chrono::milliseconds(300));
  EXPECT_EQ(first->player()->Position(), paused);
  EXPECT_GT(second->player()->Position(), paused);  // the other player went on
  EXPECT_TRUE(first->PLAYING());
  first->CONTINUE();
  EventLoop::current().waitForTrue([&] { return first->player()->Position() > paused; }, std::chrono::seconds(5));
  EXPECT_GT(first->player()->Position(), paused);
  // The length is given in the file's ticks, not in milliseconds: 960 for a note of five seconds.
  EXPECT_EQ(first->player()->Length(), 960);
}

TEST_F(MediaMidi, FileNamesOfEveryFormPlayAndCountAsPlayingAtOnce) {
  ASSERT_TRUE(devices::audio::available());
  const std::string windows = path::toWindows(shortFile);
  ASSERT_EQ(windows.substr(0, 3), "C:\\");
  for (const std::string& name : {shortFile, windows}) {
    auto midi = make<cls_MediaMIDI>();
    Ends ends(midi);
    midi->PLAY(name, 0);
    EXPECT_TRUE(midi->PLAYING()) << name;  // before the audio thread played anything
    EXPECT_EQ(midi->player()->Length(), 24) << name;
    EventLoop::current().waitForTrue([&] { return ends.count >= 1; }, std::chrono::seconds(10));
    EXPECT_EQ(ends.count, 1) << name;
    EXPECT_FALSE(midi->PLAYING()) << name;
  }
}

TEST(MediaWave, AFolderOrADamagedFilePlaysNothingAndReportsNothing) {
  test::TempFolder dir;
  writeFile(dir.file("damaged.wav"), "RIFF\x10\x00\x00\x00WAVEfmt ");
  ObjectRef wave = make<cls_Media>()->WAVE();
  for (const std::string& name : {dir.path().string(), dir.file("damaged.wav")}) {
    // Both ways of playing are tried: with waiting, the call must also return when there is no
    // sound whose end could be awaited.
    for (const bool wait : {true, false})
      EXPECT_NO_THROW(dispatch::invoke(wave, "PLAY", path::toWindows(name), wait)) << name;
    EXPECT_FALSE(devices::audio::simpleSoundPlaying());
  }
}

TEST_F(MediaMidi, AMissingFileChangesNothing) {
  auto midi = make<cls_MediaMIDI>();
  // The five repeats are not taken over either: loops stays 0 when the file cannot be found.
  midi->PLAY(dir.file("none.mid"), 5);
  EXPECT_EQ(midi->loops(), 0);
  EXPECT_EQ(midi->player()->Mode(), 524);  // never opened
}

TEST(MediaMovie, PlaysAScriptThroughThePlayerOfTheCoreFolder) {
  test::ScratchRegistry registry;
  test::TempFolder dir;
  reg::HKey key = 0;
  ASSERT_EQ(reg::createKey(reg::LocalMachine, "Software\\Talvor\\Core", key), reg::Success);
  // The setting points to a folder without a player, so the first PLAY has to return false.
  reg::setString(key, "Path", path::toWindows(dir.path().string()));
  reg::closeKey(key);
  auto movie = make<cls_Media>()->MOVIE();
  EXPECT_FALSE(movie->PLAY("intro.mov"));  // no player in that folder

  // Without a path setting the core folder is the library's own, where the player is built. The
  // player plays a tone through SDL's disk driver into a file of its own and ends with the script.
  ASSERT_EQ(reg::openKey(reg::LocalMachine, "Software\\Talvor\\Core", key), reg::Success);
  reg::deleteValue(key, "Path");
  reg::closeKey(key);
  writeFile(dir.file("tone.wav"), toneWave(22050, 0.5));
  // The name contains a blank, so a path that was split at blanks on its way to the player would
  // not be found.
  writeFile(dir.file("my movie.zrv-mov"), "# a sound, held half a second\r\nSIMPLE none.bmp tone.wav 0.5\r\n");
  const std::string heard = dir.file("player.raw");
  ::setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
  // The player takes over the environment as it is at its start, so the variable is changed just
  // for this call. It is set back before the result is checked, because a failing ASSERT would
  // leave the test at once.
  const bool started = movie->PLAY(path::toWindows(dir.file("my movie.zrv-mov")));
  ::setenv("SDL_DISKAUDIOFILE", audioOutput().c_str(), 1);
  ASSERT_TRUE(started);
  // The output grows in real time while the player runs; what it holds is read as it comes.
  auto loud = [&] {
    std::ifstream in(heard, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t n = 0;
    // Counts single floats, not stereo frames, so 1000 loud values are reached after about 500
    // frames.
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
      float v = 0;
      std::memcpy(&v, bytes.data() + at, 4);
      if (std::fabs(v) > 1e-3f) ++n;
    }
    return n;
  };
  EventLoop::current().waitForTrue([&] { return loud() > 1000; }, std::chrono::seconds(20));
  EXPECT_GT(loud(), 1000u) << "the player played nothing";
}

TEST(MediaService, OnePerThread) {
  auto global = make<sys_Global>();
  // Asking twice must give the same object, not just an equal one.
  EXPECT_TRUE(same(global->MEDIA(), global->MEDIA()));
  EXPECT_TRUE(std::dynamic_pointer_cast<cls_Media>(global->MEDIA()));
  EXPECT_TRUE(std::dynamic_pointer_cast<cls_PortTool>(global->PORT()));
}

}  // namespace
}  // namespace zrv::stavik
