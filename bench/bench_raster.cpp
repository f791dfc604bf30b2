// The raster core on a 1920x1080 32-bit surface: a solid fill, an 8x8 pattern fill, a plain copy and
// a 2x nearest-neighbour stretch, each through the drawing interface (PatBlt, FillRect with a
// pattern brush, BitBlt, StretchBlt) and, where pixman is built in (ZRV_HAVE_PIXMAN: Debian's
// libpixman-1-dev), the same operation by pixman on the same memory. The aim is to stay within
// 1.5 times pixman's time. The many-small-calls cases (BM_SmallFigures, BM_OutlineLines) measure
// what a call costs beyond its pixels.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/BenchSize.h"
#include "platform/draw/DrawObjects.h"
#include "platform/draw/Gdi.h"

#ifdef ZRV_HAVE_PIXMAN
#include <pixman.h>
#endif

using namespace zrv;
using namespace zrv::gdi;

namespace {

// The smoke run takes a tenth of each side: a hundredth of the pixels.
constexpr int kWidth = kBenchSmokeRun ? 192 : 1920;
constexpr int kHeight = kBenchSmokeRun ? 108 : 1080;

// A memory DC on a top-down 32-bit DIB section of the given size.
struct BenchSurface {
  HDC dc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;
  BenchSurface(int w, int h) {
    BITMAPINFO bi;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biBitCount = 32;
    int32_t bits = 0;
    bitmap = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits);
    dc = CreateCompatibleDC(0);
    old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
    for (int y = 0; y < h; y += 7) SetPixel(dc, (y * 13) % w, y, RGB(y & 0xFF, 40, 200));
  }
  ~BenchSurface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  draw::Surface& surface() const { return *draw::bitmapFrom(bitmap)->surface; }
  uint32_t* memory() const { return surface().memory(); }
};

HBRUSH checkerBrush() {
  HBITMAP pattern = CreateBitmap(8, 8, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, pattern);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) SetPixel(dc, x, y, ((x / 2 + y / 2) & 1) ? RGB(200, 30, 30) : RGB(30, 30, 200));
  SelectObject(dc, old);
  DeleteDC(dc);
  HBRUSH brush = CreatePatternBrush(pattern);
  DeleteObject(pattern);
  return brush;
}

void setPixels(benchmark::State& state, int64_t pixels) {
  state.SetItemsProcessed(state.iterations() * pixels);
  state.SetBytesProcessed(state.iterations() * pixels * 4);
}

void BM_SolidFill(benchmark::State& state) {
  BenchSurface s(kWidth, kHeight);
  HBRUSH brush = CreateSolidBrush(RGB(10, 120, 230));
  HGDIOBJ old = SelectObject(s.dc, brush);
  for (auto _ : state) {
    PatBlt(s.dc, 0, 0, kWidth, kHeight, PATCOPY);
    benchmark::ClobberMemory();
  }
  SelectObject(s.dc, old);
  DeleteObject(brush);
  setPixels(state, int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_SolidFill)->Unit(benchmark::kMicrosecond);

void BM_PatternFill(benchmark::State& state) {
  BenchSurface s(kWidth, kHeight);
  HBRUSH brush = checkerBrush();
  RECT all{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    FillRect(s.dc, &all, brush);
    benchmark::ClobberMemory();
  }
  DeleteObject(brush);
  setPixels(state, int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_PatternFill)->Unit(benchmark::kMicrosecond);

void BM_BitBltCopy(benchmark::State& state) {
  BenchSurface src(kWidth, kHeight), dst(kWidth, kHeight);
  for (auto _ : state) {
    BitBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
  setPixels(state, int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_BitBltCopy)->Unit(benchmark::kMicrosecond);

void BM_BitBltInvert(benchmark::State& state) {
  BenchSurface src(kWidth, kHeight), dst(kWidth, kHeight);
  for (auto _ : state) {
    BitBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, SRCINVERT);
    benchmark::ClobberMemory();
  }
  setPixels(state, int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_BitBltInvert)->Unit(benchmark::kMicrosecond);

void BM_StretchBlt2x(benchmark::State& state) {
  BenchSurface src(kWidth / 2, kHeight / 2), dst(kWidth, kHeight);
  for (auto _ : state) {
    StretchBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, kWidth / 2, kHeight / 2, SRCCOPY);
    benchmark::ClobberMemory();
  }
  setPixels(state, int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_StretchBlt2x)->Unit(benchmark::kMicrosecond);

// Many small calls: what one call costs beyond its pixels (handle lookup, clipping, regions).
void BM_SmallFigures(benchmark::State& state) {
  BenchSurface s(kWidth, kHeight);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(250, 200, 100));
  HGDIOBJ oldPen = SelectObject(s.dc, pen), oldBrush = SelectObject(s.dc, brush);
  int i = 0;
  for (auto _ : state) {
    const int x = (i * 37) % (kWidth - 20), y = (i * 53) % (kHeight - 20);
    Rectangle(s.dc, x, y, x + 12, y + 10);
    MoveToEx(s.dc, x, y, nullptr);
    LineTo(s.dc, x + 15, y + 7);
    SetPixel(s.dc, x + 3, y + 3, RGB(255, 0, 0));
    ++i;
  }
  SelectObject(s.dc, oldPen);
  SelectObject(s.dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
  state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_SmallFigures);

// A control's round outline the way the controls draw it: for each of its four sides the mix
// mode set, the pen selected, a one-pixel line along an axis and the old pen back, then the corner
// dots one pixel each. Nearly all of it is call overhead: the DC and pen lookups, the drawable area
// and the paint of a one-pixel column. The pixman peer fills the same boxes and dots.
constexpr int kOutlineW = 120, kOutlineH = 24;

void BM_OutlineLines(benchmark::State& state) {
  BenchSurface s(kWidth, kHeight);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(90, 90, 90));
  int i = 0;
  for (auto _ : state) {
    const int l = (i * 37) % (kWidth - kOutlineW - 1), t = (i * 53) % (kHeight - kOutlineH - 1);
    const int r = l + kOutlineW, b = t + kOutlineH;
    const int sides[4][4] = {{l + 5, t, r - 4, t}, {l + 5, b, r - 4, b}, {l, t + 5, l, b - 4}, {r, t + 5, r, b - 4}};
    for (const auto& e : sides) {
      SetROP2(s.dc, R2_COPYPEN);
      HGDIOBJ old = SelectObject(s.dc, pen);
      MoveToEx(s.dc, e[0], e[1], nullptr);
      LineTo(s.dc, e[2], e[3]);
      SelectObject(s.dc, old);
    }
    for (int d = 1; d <= 4; ++d) {
      SetPixel(s.dc, l + d, t + 5 - d, RGB(90, 90, 90));
      SetPixel(s.dc, r - d, t + 5 - d, RGB(90, 90, 90));
      SetPixel(s.dc, l + d, b - 5 + d, RGB(90, 90, 90));
      SetPixel(s.dc, r - d, b - 5 + d, RGB(90, 90, 90));
    }
    ++i;
  }
  DeleteObject(pen);
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_OutlineLines);

#ifdef ZRV_HAVE_PIXMAN

pixman_image_t* wrap(const BenchSurface& s, int w, int h) {
  return pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, s.memory(), w * 4);
}

void BM_Pixman_SolidFill(benchmark::State& state) {
  BenchSurface s(kWidth, kHeight);
  for (auto _ : state) {
    pixman_fill(s.memory(), kWidth, 32, 0, 0, kWidth, kHeight, 0x000A78E6);
    benchmark::ClobberMemory();
  }
  setPixels(state, int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_Pixman_SolidFill)->Unit(benchmark::kMicrosecond);

void BM_Pixman_PatternFill(benchmark::State& state) {
  BenchSurface s(kWidth, kHeight);
  uint32_t tile[64];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) tile[y * 8 + x] = ((x / 2 + y / 2) & 1) ? 0x00C81E1E : 0x001E1EC8;
  pixman_image_t* pattern = pixman_image_create_bits(PIXMAN_x8r8g8b8, 8, 8, tile, 32);
  pixman_image_set_repeat(pattern, PIXMAN_REPEAT_NORMAL);
  pixman_image_t* dst = wrap(s, kWidth, kHeight);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, pattern, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(dst);
  pixman_image_unref(pattern);
  setPixels(state, int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_Pixman_PatternFill)->Unit(benchmark::kMicrosecond);

void BM_Pixman_BitBltCopy(benchmark::State& state) {
  BenchSurface src(kWidth, kHeight), dst(kWidth, kHeight);
  for (auto _ : state) {
    pixman_blt(src.memory(), dst.memory(), kWidth, kWidth, 32, 32, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  setPixels(state, int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_Pixman_BitBltCopy)->Unit(benchmark::kMicrosecond);

void BM_Pixman_StretchBlt2x(benchmark::State& state) {
  BenchSurface src(kWidth / 2, kHeight / 2), dst(kWidth, kHeight);
  pixman_image_t* s = wrap(src, kWidth / 2, kHeight / 2);
  pixman_image_t* d = wrap(dst, kWidth, kHeight);
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(s, &t);
  pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(d);
  pixman_image_unref(s);
  setPixels(state, int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_Pixman_StretchBlt2x)->Unit(benchmark::kMicrosecond);

void BM_Pixman_OutlineLines(benchmark::State& state) {
  BenchSurface s(kWidth, kHeight);
  uint32_t* bits = s.memory();
  int i = 0;
  for (auto _ : state) {
    const int l = (i * 37) % (kWidth - kOutlineW - 1), t = (i * 53) % (kHeight - kOutlineH - 1);
    const int r = l + kOutlineW, b = t + kOutlineH;
    pixman_fill(bits, kWidth, 32, l + 5, t, kOutlineW - 9, 1, 0x005A5A5A);
    pixman_fill(bits, kWidth, 32, l + 5, b, kOutlineW - 9, 1, 0x005A5A5A);
    pixman_fill(bits, kWidth, 32, l, t + 5, 1, kOutlineH - 9, 0x005A5A5A);
    pixman_fill(bits, kWidth, 32, r, t + 5, 1, kOutlineH - 9, 0x005A5A5A);
    for (int d = 1; d <= 4; ++d) {
      pixman_fill(bits, kWidth, 32, l + d, t + 5 - d, 1, 1, 0x005A5A5A);
      pixman_fill(bits, kWidth, 32, r - d, t + 5 - d, 1, 1, 0x005A5A5A);
      pixman_fill(bits, kWidth, 32, l + d, b - 5 + d, 1, 1, 0x005A5A5A);
      pixman_fill(bits, kWidth, 32, r - d, b - 5 + d, 1, 1, 0x005A5A5A);
    }
    benchmark::DoNotOptimize(bits);
    ++i;
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_Pixman_OutlineLines);

#endif

}  // namespace
