// Serial line settings texts from arbitrary bytes: never a crash; a text that reads writes back to a
// text that reads to the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/devices/SerialLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = zrv::devices::parseLineSettings(text);
  if (!parsed) return 0;
  const auto again = zrv::devices::parseLineSettings(zrv::devices::formatLineSettings(*parsed));
  if (!again || again->baud != parsed->baud || again->parity != parsed->parity || again->dataBits != parsed->dataBits ||
      again->stopTenths != parsed->stopTenths)
    std::abort();
  return 0;
}
