// Wave files from arbitrary bytes: never a crash, never more samples than the bytes can hold, every
// sample a finite number in range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/devices/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto sound = zrv::devices::readWave(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!sound) return 0;
  if (sound->channels <= 0 || sound->rate <= 0 || sound->samples.size() > size) std::abort();
  for (float s : sound->samples)
    if (!std::isfinite(s) || s < -1.0f || s > 1.0f) std::abort();
  return 0;
}
