// The number rule of the transfer dialogs' text boxes on arbitrary text. Nothing may crash; the
// value is always whole, and a value said to fit 32 bits does.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "dialogs/transfers/mdl_TransferText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto n = zrv::gorvan::mdl_TransferText::hReadWhole(text);
  if (!std::isfinite(n.value) || n.value != std::nearbyint(n.value)) std::abort();
  if (n.fits32 && (n.value < std::numeric_limits<int32_t>::min() || n.value > std::numeric_limits<int32_t>::max()))
    std::abort();
  zrv::gorvan::mdl_TransferText::hIsSafeLocalName(text);
  zrv::gorvan::mdl_TransferText::hIsPlainFileName(text);
  return 0;
}
