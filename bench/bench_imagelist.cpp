// Image lists: drawing a 32 x 32 image with soft (alpha) edges transparently at 256 places of a
// 1024 x 512 32-bit surface through ImageList_Draw, and, where pixman is built in
// (ZRV_HAVE_PIXMAN: Debian's libpixman-1-dev), the same OVER composite by pixman on the same
// memory; and adding a 32-pixel picture to a 16-pixel list (area-averaged scaling) beside pixman's
// box-filtered scaling of the same pixels. The aim is to stay within twice pixman's time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/BenchSize.h"
#include "platform/draw/DrawObjects.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/ImageList.h"

#ifdef ZRV_HAVE_PIXMAN
#include <pixman.h>
#endif

using namespace zrv;
using namespace zrv::gdi;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 512;
constexpr int kSide = 32;
const int kPlaces = benchSize(256, 16);

// A disc of kSide pixels with edges of partial alpha, colours not premultiplied.
draw::Image softDisc(int side) {
  draw::Image img;
  img.width = img.height = side;
  img.pixels.resize(static_cast<size_t>(side) * static_cast<size_t>(side));
  img.transparency = draw::Transparency::Alpha;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Measured from the pixel's centre to the disc's centre, which for an even side lies between
      // two pixels: with side 32, x = 0 gives -15.5.
      const double dx = x + 0.5 - side / 2.0, dy = y + 0.5 - side / 2.0;
      const double d = side / 2.0 - std::sqrt(dx * dx + dy * dy);
      // d is how far the pixel's centre lies inside the rim, and alpha climbs from 0 to 255 over
      // the outermost pixel. For side 32, x = 0 and y = 15, d is about 0.49 and alpha 125.
      const uint32_t a = d >= 1 ? 255u : d <= 0 ? 0u : static_cast<uint32_t>(d * 255);
      // Red rises from left to right, 0 to 247 for side 32, while green and blue stay fixed. The
      // colour keeps its full strength whatever the alpha.
      img.pixel(x, y) = (a << 24) | (static_cast<uint32_t>(x * 255 / side) << 16) | 0x4000u | 0xC0u;
    }
  return img;
}

// A white 32-bit bitmap selected into its own device context, both released by the destructor. The
// image list draws through dc, pixman through memory().
struct Canvas {
  HDC dc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;
  Canvas() {
    BITMAPINFO bi;
    bi.bmiHeader.biWidth = kWidth;
    // A negative height makes the bitmap top-down, so its memory begins with the top row, as
    // pixman reads it.
    bi.bmiHeader.biHeight = -kHeight;
    bi.bmiHeader.biBitCount = 32;
    int32_t bits = 0;
    bitmap = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits);
    dc = CreateCompatibleDC(0);
    old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
  }
  ~Canvas() {
    // A bitmap must not be deleted while it is selected into a device context, so the previous
    // object goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Points at the bitmap's own pixels, so it must not be used after the Canvas is gone.
  uint32_t* memory() const { return draw::bitmapFrom(bitmap)->surface->memory(); }
};

// Scatters the places while keeping the whole image on the surface: x stays within 0 to 991 and y
// within 0 to 479. For i = 27, x is 999 % 992 = 7 and y is 1431 % 480 = 471.
int placeX(int i) { return (i * 37) % (kWidth - kSide); }
int placeY(int i) { return (i * 53) % (kHeight - kSide); }

void BM_ImageListDrawTransparent(benchmark::State& state) {
  Canvas canvas;
  const HIMAGELIST list = ImageList_Create(kSide, kSide, ILC_COLOR32 | ILC_MASK, 1, 1);
  draw::imageListAdd(list, softDisc(kSide));
  for (auto _ : state)
    for (int i = 0; i < kPlaces; ++i) ImageList_Draw(list, 0, canvas.dc, placeX(i), placeY(i), ILD_TRANSPARENT);
  state.SetItemsProcessed(state.iterations() * kPlaces);
  ImageList_Destroy(list);
}
BENCHMARK(BM_ImageListDrawTransparent);

void BM_ImageListAddScaled(benchmark::State& state) {
  const draw::Image big = softDisc(kSide);
  const HIMAGELIST list = ImageList_Create(kSide / 2, kSide / 2, ILC_COLOR32 | ILC_MASK, 1, 1);
  for (auto _ : state) {
    for (int i = 0; i < kPlaces; ++i) draw::imageListAdd(list, big);
    // Emptying the list after each round keeps it from growing with the iteration count; this is
    // timed along with the adds.
    ImageList_RemoveAll(list);
  }
  state.SetItemsProcessed(state.iterations() * kPlaces);
  ImageList_Destroy(list);
}
BENCHMARK(BM_ImageListAddScaled);

#ifdef ZRV_HAVE_PIXMAN

// The disc premultiplied, as pixman composites it.
std::vector<uint32_t> premultiplied(const draw::Image& img) {
  std::vector<uint32_t> out(img.pixels.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const uint32_t p = img.pixels[i], a = p >> 24;
    // Scales one channel by alpha with rounding and leaves it in its bit position: 192 at alpha
    // 125 gives (24000 + 127) / 255 = 94.
    auto ch = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
    out[i] = (a << 24) | ch(16) | ch(8) | ch(0);
  }
  return out;
}

void BM_PixmanOverComposite(benchmark::State& state) {
  Canvas canvas;
  std::vector<uint32_t> src = premultiplied(softDisc(kSide));
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, src.data(), kSide * 4);
  // pixman works on the given memory without copying it, so src and canvas must outlive both
  // images. The x8 format ignores the top byte of each pixel, and the stride is in bytes.
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, canvas.memory(), kWidth * 4);
  for (auto _ : state)
    for (int i = 0; i < kPlaces; ++i)
      pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, placeX(i), placeY(i), kSide, kSide);
  state.SetItemsProcessed(state.iterations() * kPlaces);
  pixman_image_unref(s);
  pixman_image_unref(d);
}
BENCHMARK(BM_PixmanOverComposite);

void BM_PixmanBoxScale(benchmark::State& state) {
  std::vector<uint32_t> src = premultiplied(softDisc(kSide));
  std::vector<uint32_t> dst(static_cast<size_t>(kSide / 2) * (kSide / 2));
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, src.data(), kSide * 4);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide / 2, kSide / 2, dst.data(), kSide * 2);
  pixman_transform_t t;
  // The transform maps destination coordinates to source coordinates, so a factor of 2 halves the
  // picture.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(2.0), pixman_double_to_fixed(2.0));
  pixman_image_set_transform(s, &t);
  // A 2 x 2 box: the area average of a halving.
  pixman_fixed_t box[] = {pixman_int_to_fixed(2), pixman_int_to_fixed(2), pixman_double_to_fixed(0.25),
                          pixman_double_to_fixed(0.25), pixman_double_to_fixed(0.25), pixman_double_to_fixed(0.25)};
  // The six values are the kernel's width and height and its four weights, which add up to 1 so
  // that an even area keeps its value.
  pixman_image_set_filter(s, PIXMAN_FILTER_CONVOLUTION, box, 6);
  for (auto _ : state)
    for (int i = 0; i < kPlaces; ++i)
      pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kSide / 2, kSide / 2);
  state.SetItemsProcessed(state.iterations() * kPlaces);
  pixman_image_unref(s);
  pixman_image_unref(d);
}
BENCHMARK(BM_PixmanBoxScale);

#endif

}  // namespace
