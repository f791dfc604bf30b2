// The SZDD unpacker on any input: it answers the header's length or raises, never reads outside
// the data; what the packer made comes back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "classlib/tools/SzddPack.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  namespace szdd = zrv::stavik::szdd;
  if (szdd::isPacked(input)) {
    try {
      const std::string out = szdd::unpack(input);
      const auto* h = reinterpret_cast<const unsigned char*>(input.data());
      if (out.size() != (size_t{h[10]} | size_t{h[11]} << 8 | size_t{h[12]} << 16 | size_t{h[13]} << 24)) std::abort();
    } catch (const zrv::Error&) {
    }
  }
  if (szdd::unpack(szdd::pack(input, 'x')) != input) std::abort();
  return 0;
}
