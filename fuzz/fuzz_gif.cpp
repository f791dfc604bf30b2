// GIF files on arbitrary input: the first frame decodes within the limits or is refused; what
// decodes writes back to a bitmap with the same pixels.
#include "fuzz/ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv;
  draw::DecodeResult r = draw::decodeGif(std::span(data, size), fuzzing::imageFuzzLimits());
  fuzzing::checkImages(r);
  if (r.ok()) fuzzing::checkBmpRoundTrip(r.images[0]);
  return 0;
}
