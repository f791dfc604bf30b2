// Reading RIFF wave files: PCM of 8, 16, 24 or 32 bits and 32- or 64-bit floating point, plain or
// in the extensible format, any rate and channel count, into float samples.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zrv::devices {

struct WaveSound {
  int32_t rate = 0;
  int32_t channels = 0;
  std::vector<float> samples;  // interleaved, -1 to 1
  size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// The sound in a wave file's bytes; nothing when they are not a wave file this reader takes. A data
// chunk that claims more than the file holds is read as far as it goes.
std::optional<WaveSound> readWave(std::string_view bytes);
std::optional<WaveSound> readWaveFile(const std::string& path);

}  // namespace zrv::devices
