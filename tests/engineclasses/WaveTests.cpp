// The sound classes: the off switch, the sound list, a wave's companions found beside its file,
// the play counter with its end part heard in a recording of SDL's disk audio driver, finding
// waves, and the wave record.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engineclasses/cls_GE.h"
#include "engineclasses/cls_GESound.h"
#include "platform/PathMap.h"
#include "platform/devices/Audio.h"
#include "tests/engineclasses/EngineTesting.h"
#include "tests/support/MemoryStream.h"

namespace zrv::lomast {
namespace {

// The recording child below keeps the disk driver it was started with; everything else plays
// into SDL's dummy driver.
const bool kDummyAudio = [] {
  // Runs during static initialisation, ahead of the tests, because SDL reads the variable when
  // audio is opened. The last argument replaces a driver already set in the environment, so a
  // normal run needs no sound hardware.
  if (!std::getenv("ZRV_WAVE_DISK_AUDIO")) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  return true;
}();

// Low byte first, as RIFF files require: 8000 is 0x1F40 and becomes 40 1F.
void put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
// The low half goes first as well, so 16000 becomes 80 3E 00 00.
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// A 16-bit mono wave at 8000 Hz: a 440 Hz sine of the given share of full scale.
std::string sine(double seconds, double level) {
  // A tenth of a second gives 800 frames, or 1600 bytes of data.
  const auto frames = static_cast<uint32_t>(seconds * 8000);
  std::string data;
  for (uint32_t i = 0; i < frames; ++i) {
    // The level must stay within 0 to 1, or the sample no longer fits 16 bits; 0.5 peaks at 16384.
    const auto v = static_cast<int16_t>(std::lround(32767 * level * std::sin(2 * 3.14159265358979 * 440 * i / 8000.0)));
    put16(data, static_cast<uint16_t>(v));
  }
  std::string fmt;
  // The format fields in their fixed order: PCM, one channel, 8000 frames a second, 8000 * 2 =
  // 16000 bytes a second, 2 bytes a frame, 16 bits a sample.
  put16(fmt, 1);
  put16(fmt, 1);
  put32(fmt, 8000);
  put32(fmt, 16000);
  put16(fmt, 2);
  put16(fmt, 16);
  std::string body = "WAVEfmt ";
  put32(body, 16);
  body += fmt + "data";
  put32(body, static_cast<uint32_t>(data.size()));
  body += data;
  std::string w = "RIFF";
  // The RIFF size counts everything after itself: 36 bytes of headers plus the data, so 1636 for a
  // tenth of a second.
  put32(w, static_cast<uint32_t>(body.size()));
  return w + body;
}

// The temporary stream closes at the end of the statement, so the file is complete before a sound
// loads it.
void writeFile(const std::string& host, const std::string& bytes) { std::ofstream(host, std::ios::binary) << bytes; }

// The shared service switched on again after each test.
class Sounds : public ::testing::Test {
 protected:
  // The switch sits in a service shared by the whole process. Resetting it here works even when a
  // test stops at a failed assertion; otherwise later tests would stay silent.
  void TearDown() override { sharedSounds()->DISABLED = false; }
};

TEST_F(Sounds, DisabledLeavesEverySoundAlone) {
  sharedSounds()->DISABLED = true;
  auto s = make<cls_GESound>();
  s->LOAD("C:\\any.wav");
  // The name is not even noted: LOAD leaves the object as new, and PLAY below does not record the
  // wish to loop.
  EXPECT_EQ(s->ID, 0);
  EXPECT_EQ(s->FILE, "");
  s->PLAY(true);
  EXPECT_FALSE(s->LOOPING);
  // Through the engine object's property, late bound.
  ObjectRef service = dispatch::get(mdl_Global::hEngine(), "SOUNDS").toObject();
  // The flag was set through sharedSounds(), so reading it here shows that the engine hands out
  // that same service.
  EXPECT_TRUE(dispatch::get(service, "DISABLED").toBool());
}

TEST_F(Sounds, TheListCountsWhatCreateAndLoadMade) {
  auto sounds = make<cls_GESounds>();
  EXPECT_EQ(sounds->COUNT(), 0);
  // An entry counts even without a file.
  sounds->CREATE();
  etest::Scratch scratch;
  const std::string file = scratch.path("beep.wav");
  writeFile(file, sine(0.1, 0.5));
  auto loaded = sounds->LOAD(path::toWindows(file));
  EXPECT_EQ(sounds->COUNT(), 2);
  // Slot 0 is valid, and a new sound has ID 0 too; only a negative ID tells of a refused load.
  EXPECT_GE(loaded->ID, 0) << "an engine slot";
  EXPECT_EQ(loaded->FILE, path::toWindows(file));
  // A failed load still returns an entry and leaves it in the list, which is why the count becomes
  // 3.
  EXPECT_LT(sounds->LOAD("C:\\no\\such.wav")->ID, 0) << "the engine's refusal is kept";
  EXPECT_EQ(sounds->COUNT(), 3);
}

TEST_F(Sounds, WavesFindTheirCompanionsAndLoadUpperCasedNames) {
  etest::Scratch scratch;
  // Boom gets only a short-named start part, while Hum gets both the long and the short start name
  // and an end part, so the order of the search shows.
  writeFile(scratch.path("Boom.wav"), sine(0.2, 0.5));
  writeFile(scratch.path("Boom-s.wav"), sine(0.1, 0.5));
  writeFile(scratch.path("Hum.wav"), sine(0.2, 0.5));
  writeFile(scratch.path("Hum-start.wav"), sine(0.1, 0.5));
  writeFile(scratch.path("Hum-s.wav"), sine(0.1, 0.5));
  writeFile(scratch.path("Hum-e.wav"), sine(0.1, 0.5));
  auto waves = make<cls_GEWaves>();
  const std::string boom = path::toWindows(scratch.path("Boom.wav"));
  waves->LOAD(boom, false);
  waves->LOAD(path::toWindows(scratch.path("Hum.wav")), false);
  // No such file was written. The wave is listed all the same, because loading a wave only notes
  // names; its sounds are made when it is played.
  waves->LOAD(path::toWindows(scratch.path("Plain.wav")), false);
  EXPECT_EQ(waves->COUNT(), 3);
  auto w = waves->ITEM(Variant("boom"));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->ID, "BOOM");
  // Only the main name is upper-cased; the companions keep the case in which they exist on disk.
  EXPECT_EQ(w->FILESOUND, upper(boom));
  EXPECT_EQ(w->FILESTART, path::toWindows(scratch.path("Boom-s.wav")));
  EXPECT_EQ(w->FILEEND, "");
  EXPECT_TRUE(w->LOOPING) << "a companion makes it loop";
  auto hum = waves->ITEM(Variant(2), ID_WaveFind_Index);
  EXPECT_EQ(hum->FILESTART, path::toWindows(scratch.path("Hum-start.wav"))) << "the long form first";
  EXPECT_EQ(hum->FILEEND, path::toWindows(scratch.path("Hum-e.wav")));
  // The search by file also ignores the leading blank and the letter case.
  auto plain = waves->ITEM(Variant(" " + path::toWindows(scratch.path("plain.wav"))), ID_WaveFind_File);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->LOOPING) << "pLoop without companions";
  // Each pair yields null rather than an error. BOOM exists and is found above, yet not with the
  // kind 3.
  for (auto [find, what] : {std::pair{Variant("none"), 0}, {Variant(0), 1}, {Variant(4), 1}, {Variant("BOOM"), 3}})
    EXPECT_FALSE(waves->ITEM(find, what));
  // The upper-cased main file reaches the engine: preparing loads it into a slot.
  w->PLAY();
  // The sounds exist only now, after PLAY. The checks for null come first because the lines after
  // them use the objects.
  ASSERT_TRUE(w->mainSound());
  EXPECT_GE(w->mainSound()->ID, 0);
  ASSERT_TRUE(w->startSound());
  EXPECT_GE(w->startSound()->ID, 0);
  EXPECT_FALSE(w->endSound());
  EXPECT_EQ(w->PLAYING, 1);
  // Stopping the list clears the play counter of each wave still running, seen here through the
  // handle taken earlier.
  waves->DEINIT();
  EXPECT_EQ(w->PLAYING, 0);
  // A part whose file is missing is skipped: no sound, no error, no count.
  plain->PLAY();
  EXPECT_FALSE(plain->mainSound());
  EXPECT_EQ(plain->PLAYING, 0);
}

TEST_F(Sounds, TheCounterKeepsNestedPlaysRunning) {
  etest::Scratch scratch;
  writeFile(scratch.path("loop.wav"), sine(0.2, 0.5));
  writeFile(scratch.path("loop-end.wav"), sine(0.1, 0.5));
  auto w = make<cls_GEWave>();
  // The order is main, start and end part, then the loop flag; an empty name means there is no
  // such part.
  w->FILL(path::toWindows(scratch.path("loop.wav")), "", path::toWindows(scratch.path("loop-end.wav")), true);
  // The counter stops at 0. If it went to -1, the next PLAY would only bring it back to 0.
  w->HOLD();
  EXPECT_EQ(w->PLAYING, 0) << "HOLD on an idle wave";
  w->PLAY();
  w->PLAY();
  EXPECT_EQ(w->PLAYING, 2);
  EXPECT_TRUE(w->mainSound()->LOOPING);
  // Of two plays one is still open, so the wave goes on. Only the HOLD that reaches 0 turns to the
  // end part.
  w->HOLD();
  EXPECT_EQ(w->PLAYING, 1);
  w->HOLD();
  EXPECT_EQ(w->PLAYING, 0);
  EXPECT_FALSE(w->endSound()->LOOPING) << "the end part once";
  // The largest 32-bit value: one more PLAY must raise an error rather than wrap to a negative
  // count.
  w->PLAYING = 2147483647;
  EXPECT_EQ(etest::errorOf([&] { w->PLAY(); }), err::Overflow);
}

TEST_F(Sounds, WaveRecordPackageAndCopyKeepThePublicIdApart) {
  auto w = make<cls_GEWave>();
  // A wave has two identifiers, this public one and the one behind DATA(). Records, packages and
  // copies carry only the second.
  w->ID = "PUBLIC";
  w->FILL("a.wav", "b.wav", "c.wav", false);
  w->PLAYING = 3;
  w->DATA()->letID(Variant(11));
  test::MemoryStream s;
  // The stream is on the stack, so the handle must not delete it.
  Ref<stavik::tmp_FileIO> stream(&s, [](auto*) {});
  w->DATA()->STORE(stream);
  ASSERT_EQ(s.items.size(), 7u);
  s.rewind();
  auto back = make<cls_GEWave>();
  // Set beforehand to show that reading leaves the public identifier alone instead of clearing it.
  back->ID = "MINE";
  back->DATA()->READ(stream);
  EXPECT_EQ(back->ID, "MINE");
  EXPECT_EQ(back->DATA()->ID().toLong(), 11);
  EXPECT_EQ(back->FILESOUND, "a.wav");
  EXPECT_EQ(back->FILESTART, "b.wav");
  EXPECT_EQ(back->FILEEND, "c.wav");
  EXPECT_EQ(back->PLAYING, 3);
  EXPECT_FALSE(back->LOOPING);
  std::string package = w->DATA()->PACKAGE();
  auto unpacked = make<cls_GEWave>();
  unpacked->DATA()->letPACKAGE(package);
  // The number 11 returns from a package as text, while the record above keeps it a number.
  EXPECT_EQ(unpacked->DATA()->ID().toString(), "11");
  EXPECT_TRUE(unpacked->DATA()->ID().isString());
  EXPECT_EQ(unpacked->FILEEND, "c.wav");
  EXPECT_EQ(unpacked->ID, "");
  auto copy = make<cls_GEWave>();
  copy->DATA()->COPY(w);
  EXPECT_EQ(copy->PLAYING, 3);
  EXPECT_EQ(copy->ID, "");
  EXPECT_FALSE(copy->mainSound()) << "a copy prepares its own sounds";
  EXPECT_TRUE(copy->LOOPING == false);
}

// The RMS of a stretch of a recording of 32-bit float stereo frames.
double rms(const std::string& raw, int rate, double from, double length) {
  std::ifstream in(raw, std::ios::binary);
  // A frame is two floats, 8 bytes. Cutting to whole frames before multiplying keeps the offset on
  // a frame boundary; otherwise the floats would be read from shifted bytes.
  const auto first = static_cast<std::streamoff>(from * rate) * 8;
  const auto frames = static_cast<size_t>(length * rate);
  std::vector<float> samples(2 * frames);
  in.seekg(first);
  in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
  // A recording that is too short gives -1, which lies outside the tolerance of each expected
  // level, the silent one included.
  if (static_cast<size_t>(in.gcount()) != samples.size() * sizeof(float)) return -1;
  double sum = 0;
  for (float v : samples) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

TEST(WaveDisk, PlayPlayHoldHoldHeardWithTheEndPart) {
  // The process number keeps runs at the same time out of each other's folder.
  const std::string dir = ::testing::TempDir() + "zrv-wave-disk-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const std::string raw = dir + "/out.raw";
  writeFile(dir + "/Hum.wav", sine(1.0, 0.5));
  writeFile(dir + "/Hum-e.wav", sine(0.5, 0.25));
  char self[4096] = {};
  // readlink adds no closing zero; the cleared buffer and the byte held back supply it.
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
  // The driver is fixed per process, so the recording needs a second run of this same program. One
  // variable tells the test where the recording lies, the other tells SDL where to write it. The
  // extra flag is needed because the chosen test is marked as disabled.
  const std::string cmd = "ZRV_WAVE_DISK_AUDIO='" + raw + "' ZRV_WAVE_DISK_FOLDER='" + dir +
                          "' SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + raw + "' '" + self +
                          "' --gtest_also_run_disabled_tests --gtest_filter=WaveDisk.DISABLED_Recording >/dev/null 2>&1";
  // The call waits for the child, so the recording is finished when it is read. The child's output
  // is discarded, and a failed assertion there arrives only as a non-zero status.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "the recording child failed";
  int rate = 0;
  uintmax_t start = 0;
  // If the child left no such file, rate stays 0 and the next assertion stops the test before the
  // division.
  std::ifstream(raw + ".start") >> rate >> start;
  ASSERT_GT(rate, 0);
  // Turns the frame count into seconds; the offsets below count from the first PLAY.
  const double t0 = static_cast<double>(start) / rate;
  struct Stretch {
    double from, length, level;
    const char* what;
  };
  // Half of full scale as a sine has an RMS of 0.354, a quarter 0.177.
  for (const Stretch& c : {Stretch{0.1, 0.8, 0.354, "the main part after the first PLAY"},
                           Stretch{1.1, 0.8, 0.354, "looping on after PLAY, PLAY, HOLD"},
                           Stretch{2.1, 0.3, 0.177, "the end part after the second HOLD"},
                           Stretch{2.75, 0.6, 0.0, "and then nothing"}}) {
    // The first stretch spans the second PLAY at 0.5 s, which must neither interrupt the wave nor
    // make it louder. The second begins after the 1.0 s file has run out once, so only looping can
    // fill it. The end part lasts from 2.0 to 2.5 s, and the last stretch lies after that.
    const double level = rms(raw, rate, t0 + c.from, c.length);
    EXPECT_NEAR(level, c.level, 0.04) << c.what;
  }
  std::filesystem::remove_all(dir);
}

// Started by the test above as a child on SDL's disk driver: it acts at positions of the
// recording itself (frames written), so a slow machine shifts nothing.
TEST(WaveDisk, DISABLED_Recording) {
  // Both variables must be set, since a string cannot be built from null; the parent's command
  // line provides them.
  const std::string raw = std::getenv("ZRV_WAVE_DISK_AUDIO");
  const std::string dir = std::getenv("ZRV_WAVE_DISK_FOLDER");
  auto waves = make<cls_GEWaves>();
  waves->LOAD(path::toWindows(dir + "/Hum.wav"), false);
  auto w = waves->ITEM(Variant("HUM"));
  ASSERT_TRUE(w);
  // LOAD was given false, so the looping comes from the companion Hum-e.wav.
  ASSERT_TRUE(w->LOOPING);
  // Opens the audio before the start is measured, so that the recording is already growing when
  // the first PLAY comes.
  sharedSounds()->INIT();
  ASSERT_TRUE(devices::audio::available());
  const int rate = devices::audio::rate();
  // Frames so far, at 8 bytes each. The error code makes a file that does not exist yet count as 0
  // instead of throwing.
  const auto written = [&] {
    std::error_code ec;
    const auto size = std::filesystem::file_size(raw, ec);
    return ec ? uintmax_t{0} : size / 8;
  };
  // What was recorded before the first PLAY must not count, so its length is noted for the parent
  // to skip.
  const uintmax_t start = written();
  std::ofstream(raw + ".start") << rate << " " << start << "\n";
  const auto at = [&](double seconds) {
    while (written() < start + static_cast<uintmax_t>(seconds * rate)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  // The counter goes to 1 here, 2 at 0.5 s, 1 at 1.0 s and 0 at 2.0 s. The parent's stretches rely
  // on these times, so the two must be changed together.
  w->PLAY();
  at(0.5);
  w->PLAY();
  at(1.0);
  w->HOLD();
  ASSERT_EQ(w->PLAYING, 1);
  at(2.0);
  w->HOLD();
  ASSERT_EQ(w->PLAYING, 0);
  // Keeps the process alive through the end part and the silence after it; the parent reads up to
  // 2.75 + 0.6 = 3.35 s.
  at(3.5);
}

}  // namespace
}  // namespace zrv::lomast
