// The engine's JPEG decoding on arbitrary input: every refusal returns to the caller (after its
// line on standard error, which stays open for the fuzzer's own reports), nothing is read past the
// data, and a decoded node holds exactly its pixels.
#include <cstdlib>

#include "engine/data/Jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv::nerrix;
  if (size > (1u << 20)) return 0;
  RESOURCE node;
  // Pictures beyond 64 MB of pixels are refused before the node is touched.
  decodeJpegBounded(node, reinterpret_cast<const char*>(data), static_cast<int32_t>(size), int64_t{64} << 20);
  if (node.type == ID_ResType_Bitmap && node.dataSize != node.pixelCount * 4) std::abort();
  return 0;
}
