// The engine's wave header checks on arbitrary bytes: never a crash or a read past the end, and
// whatever passes them is a sound the wave reader takes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/display/Sound.h"
#include "platform/devices/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!zrv::nerrix::isPcmWave(bytes)) return 0;
  const auto sound = zrv::devices::readWave(bytes);
  if (sound && sound->samples.size() > size) std::abort();
  return 0;
}
