/*
 * Builds small wave files in memory and checks what readWave makes of them. One test feeds the
 * same kind of two-sample mono sound at each sample width and expects floats scaled to full range.
 * The other expects an empty result for input that can't be played, and a shortened sound when the
 * data runs out early.
 */
#include "platform/devices/WaveFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zrv::devices {
namespace {

// Low byte first, as RIFF stores its numbers: 8000 (0x1F40) becomes 40 1F.
void put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A wave file with a format chunk, an odd-sized chunk before the data (padded) and the data.
std::string wave(uint16_t format, uint16_t channels, uint16_t bits, const std::string& data, uint32_t claimed = 0) {
  std::string f;
  put16(f, format);
  put16(f, channels);
  put32(f, 8000);
  put32(f, 8000u * channels * bits / 8);
  put16(f, static_cast<uint16_t>(channels * bits / 8));
  put16(f, bits);
  std::string body = "WAVEfmt ";
  put32(body, static_cast<uint32_t>(f.size()));
  body += f;
  body += "note";
  // The size leaves out the pad byte written after it, so a reader must round 3 up to 4 to land on
  // "data".
  put32(body, 3);
  body += std::string("abc\0", 4);
  body += "data";
  // Zero stands for the true size, so a claimed size of 0 can't be written.
  put32(body, claimed ? claimed : static_cast<uint32_t>(data.size()));
  body += data;
  std::string w = "RIFF";
  put32(w, static_cast<uint32_t>(body.size()));
  return w + body;
}

TEST(WaveFile, ReadsEveryWidthIntoFloats) {
  struct Case {
    uint16_t format, bits;
    std::string data;  // two samples
    float first, second;
  };
  float half = 0.5f;
  std::string floatBytes(8, '\0');
  std::memcpy(floatBytes.data(), &half, 4);
  std::memcpy(floatBytes.data() + 4, &half, 4);
  // 8-bit samples are unsigned around 0x80: (0xC0 - 0x80) / 128 = 0.5. Wider integers are signed:
  // 0x4000 / 32768 = 0.5. Explicit lengths keep the zero bytes in the strings.
  const Case cases[] = {
      {1, 8, std::string("\x80\xC0", 2), 0.0f, 0.5f},
      {1, 16, std::string("\x00\x40\x00\xC0", 4), 0.5f, -0.5f},
      {1, 24, std::string("\x00\x00\x40\x00\x00\xC0", 6), 0.5f, -0.5f},
      {1, 32, std::string("\x00\x00\x00\x40\x00\x00\x00\xC0", 8), 0.5f, -0.5f},
      {3, 32, floatBytes, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    const auto sound = readWave(wave(c.format, 1, c.bits, c.data));
    ASSERT_TRUE(sound) << c.bits;
    EXPECT_EQ(sound->rate, 8000);
    ASSERT_EQ(sound->frames(), 2u) << c.bits;
    EXPECT_FLOAT_EQ(sound->samples[0], c.first) << c.bits;
    EXPECT_FLOAT_EQ(sound->samples[1], c.second) << c.bits;
  }
}

TEST(WaveFile, RefusesWhatItCannotPlayAndCutsShortData) {
  EXPECT_FALSE(readWave(""));
  EXPECT_FALSE(readWave("RIFF\0\0\0\0AVI "));
  EXPECT_FALSE(readWave(wave(2, 1, 4, "ab")));             // a compressed format
  EXPECT_FALSE(readWave(wave(1, 0, 16, "abcd")));          // no channels
  EXPECT_FALSE(readWave(wave(1, 1, 12, "abcdef")));        // an odd width
  // A frame takes 2 channels x 2 bytes = 4 bytes, so the 8 bytes present give 2 frames, not the
  // 1000 claimed.
  const auto cut = readWave(wave(1, 2, 16, "abcdefgh", 4000));  // claims more than it holds
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->frames(), 2u);
}

}  // namespace
}  // namespace zrv::devices
