// Program files on arbitrary input: counting and extracting icons walks only what lies inside the
// file, whatever its offsets, counts and directory links say. The first byte picks the index so
// that positions, numbers and out-of-range indices are all tried.
#include "fuzz/ImageFuzz.h"
#include "platform/draw/PeResources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv;
  if (size == 0) return 0;
  const auto file = std::span(data + 1, size - 1);
  const int32_t count = draw::extractIconCount(file);
  if (count < 0) __builtin_trap();
  const int32_t index = static_cast<int8_t>(data[0]);
  draw::DecodeResult r = draw::extractIcon(file, index, fuzzing::imageFuzzLimits());
  fuzzing::checkImages(r);
  if (index >= 0 && index >= count && r.ok()) __builtin_trap();
  return 0;
}
