// Bitmap files on arbitrary input: decoding never reads past the input or allocates past the
// limits; what decodes writes back to a bitmap with the same pixels.
#include "fuzz/ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv;
  draw::DecodeResult r = draw::decodeBmp(std::span(data, size), fuzzing::imageFuzzLimits());
  fuzzing::checkImages(r);
  if (r.ok()) fuzzing::checkBmpRoundTrip(r.images[0]);
  return 0;
}
