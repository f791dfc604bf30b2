// JPEG files on arbitrary input: libjpeg's fatal errors come back as failures, never as a crash or
// a jump through our frames, and no file makes it decode past the limits or the scan bound.
#include "fuzz/ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv;
  draw::DecodeResult r = draw::decodeJpeg(std::span(data, size), fuzzing::imageFuzzLimits());
  fuzzing::checkImages(r);
  if (r.ok() && r.images[0].transparency != draw::Transparency::None) __builtin_trap();
  return 0;
}
