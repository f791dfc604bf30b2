// Icon and cursor files on arbitrary input: every entry decodes within the shared budget, the
// images written back as an icon file read back with the same pixels, and a pointer shape can be
// made of any decoded file.
#include "fuzz/ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv;
  draw::DecodeResult r = draw::decodeIco(std::span(data, size), fuzzing::imageFuzzLimits());
  fuzzing::checkImages(r);
  if (!r.ok()) return 0;
  draw::PointerShape p = draw::pointerShape(r);
  if (p.image.empty() || !p.image.mask.empty()) __builtin_trap();

  std::vector<draw::Image> small;
  for (const draw::Image& img : r.images)
    if (img.width <= 256 && img.height <= 256) small.push_back(img);
  if (small.empty()) return 0;
  draw::DecodeResult again = draw::decodeIco(draw::encodeIco(small, r.format == draw::ImageFormat::Cur));
  if (!again.ok() || again.images.size() != small.size()) __builtin_trap();
  for (size_t i = 0; i < small.size(); ++i) {
    if (again.images[i].pixels != small[i].pixels) __builtin_trap();
    if (again.images[i].hotspotX != small[i].hotspotX || again.images[i].hotspotY != small[i].hotspotY) __builtin_trap();
  }
  return 0;
}
