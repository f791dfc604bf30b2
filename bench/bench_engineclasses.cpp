// The engine classes' cost over the bridge they forward to: a pixel and a line per call, direct
// and late bound, beside the bridge function alone (the default rule and the colour conversion
// are all the class adds); TEXTREPEAT beside the CLIP of its kept image alone; a full-HD STORE
// into a picture beside SetDIBitsToDevice of the same pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchSize.h"
#include "engineclasses/cls_GERes.h"
#include "engineclasses/mdl_Vessik.h"
#include "platform/Dispatch.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"

namespace {

using namespace zrv;
using namespace zrv::lomast;

constexpr int32_t kHdW = benchSize(1920, 64), kHdH = benchSize(1080, 64);

Ref<cls_GERes> image(int32_t w, int32_t h) {
  auto r = make<cls_GERes>();
  r->CREATE(ID_ResType_Bitmap, "", w, h);
  return r;
}

void BM_BridgePixel(benchmark::State& state) {
  auto r = image(256, 256);
  int32_t i = 0;
  for (auto _ : state) {
    mdl_Vessik::GE_Resource_Pixel(r->ID, i & 255, (i >> 8) & 255, 0x00FF8040, 0, 0, 255);
    ++i;
  }
}
BENCHMARK(BM_BridgePixel);

void BM_ResPixel(benchmark::State& state) {
  auto r = image(256, 256);
  r->COLOR = 0x4080FF;
  r->TRANSPARENCY = 255;
  int32_t i = 0;
  for (auto _ : state) {
    r->PIXEL(i & 255, (i >> 8) & 255);
    ++i;
  }
}
BENCHMARK(BM_ResPixel);

void BM_ResPixelLateBound(benchmark::State& state) {
  auto r = image(256, 256);
  r->COLOR = 0x4080FF;
  r->TRANSPARENCY = 255;
  ObjectRef o = r;
  int32_t i = 0;
  for (auto _ : state) {
    Variant args[] = {Variant(i & 255), Variant((i >> 8) & 255)};
    dispatch::call(o, "PIXEL", CallKind::Method, args);
    ++i;
  }
}
BENCHMARK(BM_ResPixelLateBound);

void BM_BridgeLine(benchmark::State& state) {
  auto r = image(256, 256);
  int32_t i = 0;
  for (auto _ : state) {
    mdl_Vessik::GE_Resource_Line(r->ID, 0, i & 255, 255, 255 - (i & 255), 0x00FF8040, 0, 0, 255);
    ++i;
  }
}
BENCHMARK(BM_BridgeLine);

void BM_ResLines(benchmark::State& state) {
  auto r = image(256, 256);
  int32_t i = 0;
  for (auto _ : state) {
    r->LINES(0, i & 255, 255, 255 - (i & 255), 0x4080FF, 0, 0, 255);
    ++i;
  }
}
BENCHMARK(BM_ResLines);

void BM_ResLinesLateBound(benchmark::State& state) {
  auto r = image(256, 256);
  ObjectRef o = r;
  int32_t i = 0;
  for (auto _ : state) {
    Variant args[] = {Variant(0), Variant(i & 255), Variant(255), Variant(255 - (i & 255)), Variant(0x4080FF),
                      Variant(0), Variant(0), Variant(255)};
    dispatch::call(o, "LINES", CallKind::Method, args);
    ++i;
  }
}
BENCHMARK(BM_ResLinesLateBound);

// The kept text of one TEXT, placed again: the class's part is the placement around its CLIP.
void BM_TextRepeat(benchmark::State& state) {
  auto r = image(640, 480);
  r->TEXTFORMATDIRECT("Arial", 14, "b");
  r->TEXT("Repeated text", 0x00FFFF, 320, 240);
  for (auto _ : state) r->TEXTREPEAT();
}
BENCHMARK(BM_TextRepeat);

// The same copy without the class: the kept image's CLIP at the same place with the same keys.
void BM_TextRepeatClipAlone(benchmark::State& state) {
  auto r = image(640, 480);
  r->TEXTFORMATDIRECT("Arial", 14, "b");
  r->TEXT("Repeated text", 0x00FFFF, 320, 240);
  auto kept = image(r->keptTextWidth(), r->keptTextHeight());
  const int32_t x1 = 320 - r->keptTextWidth() / 2, y1 = 240 - r->keptTextHeight() / 2;
  for (auto _ : state)
    mdl_Vessik::GE_Resource_Clip(r->ID, x1, y1, x1 + r->keptTextWidth(), y1 + r->keptTextHeight(), kept->ID, 0, 0,
                                 r->keptTextWidth(), r->keptTextHeight(), 1, 0xC0C0C0, 0);
}
BENCHMARK(BM_TextRepeatClipAlone);

struct HdPicture {
  Ref<forms::Form> form;
  ObjectRef box;
  HdPicture() {
    form = make<forms::Form>(std::string_view(
        "ZRVFORM 1\nBegin Form frmBench\n  ScaleMode = 3\n  Begin PictureBox picHd\n    BorderStyle = 0\n  End\nEnd\n"));
    form->loadForm();
    box = form->control<forms::PictureBox>("picHd").self();
    draw::Image img;
    img.width = kHdW;
    img.height = kHdH;
    img.pixels.assign(static_cast<size_t>(kHdW) * static_cast<size_t>(kHdH), 0xFF000000u);
    dispatch::set(box, "Picture", make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(img))));
  }
};

void BM_StoreFullHd(benchmark::State& state) {
  HdPicture hd;
  auto r = image(kHdW, kHdH);
  r->FILL(0x336699);
  for (auto _ : state) r->STORE(hd.box, -1, -1, -1, -1, false);
  state.SetItemsProcessed(state.iterations() * kHdW * kHdH);
}
BENCHMARK(BM_StoreFullHd)->Unit(benchmark::kMillisecond);

// The platform's own transfer of the same pixels (32-bit rows, bottom up) into the same picture.
void BM_SetDIBitsToDeviceFullHd(benchmark::State& state) {
  HdPicture hd;
  std::vector<uint32_t> pixels(static_cast<size_t>(kHdW) * static_cast<size_t>(kHdH), 0x00663399u);
  gdi::BITMAPINFO info{};
  info.bmiHeader.biWidth = kHdW;
  info.bmiHeader.biHeight = kHdH;
  info.bmiHeader.biBitCount = 32;
  const gdi::HBITMAP bitmap = dispatch::get(dispatch::get(hd.box, "Picture").toObject(), "Handle").toLong();
  const gdi::HDC dc = gdi::CreateCompatibleDC(0);
  const gdi::HGDIOBJ old = gdi::SelectObject(dc, bitmap);
  for (auto _ : state)
    gdi::SetDIBitsToDevice(dc, 0, 0, kHdW, kHdH, 0, 0, 0, kHdH, pixels.data(), &info, gdi::DIB_RGB_COLORS);
  gdi::SelectObject(dc, old);
  gdi::DeleteDC(dc);
  state.SetItemsProcessed(state.iterations() * kHdW * kHdH);
}
BENCHMARK(BM_SetDIBitsToDeviceFullHd)->Unit(benchmark::kMillisecond);

// Painting a stored picture: the unscaled StretchBlt of its 32-bit DIB section onto a DC.
void BM_PaintStoredPictureFullHd(benchmark::State& state) {
  HdPicture hd;
  auto r = image(kHdW, kHdH);
  r->FILL(0x336699);
  r->STORE(hd.box, -1, -1, -1, -1, false);
  auto picture = std::dynamic_pointer_cast<draw::StdPicture>(dispatch::get(hd.box, "Picture").toObject());
  gdi::BITMAPINFO info{};
  info.bmiHeader.biWidth = kHdW;
  info.bmiHeader.biHeight = -kHdH;
  info.bmiHeader.biBitCount = 32;
  const gdi::HDC dc = gdi::CreateCompatibleDC(0);
  int32_t bits = 0;
  const gdi::HBITMAP target = gdi::CreateDIBSection(dc, &info, gdi::DIB_RGB_COLORS, &bits);
  const gdi::HGDIOBJ old = gdi::SelectObject(dc, target);
  for (auto _ : state) picture->picture().render(dc, 0, 0, kHdW, kHdH, 0, 0, kHdW, kHdH);
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(target);
  gdi::DeleteDC(dc);
  state.SetItemsProcessed(state.iterations() * kHdW * kHdH);
}
BENCHMARK(BM_PaintStoredPictureFullHd)->Unit(benchmark::kMillisecond);

// READ's mirror copy: a block transfer from a box's DC into a 24-bit DIB section, whole and as a
// strip of 16 rows (which converts only the rows it covers).
void BM_BlitInto24BitSection(benchmark::State& state) {
  const int32_t rows = state.range(0) == 0 ? kHdH : 16;
  gdi::BITMAPINFO info{};
  info.bmiHeader.biWidth = kHdW;
  info.bmiHeader.biHeight = kHdH + 1;
  info.bmiHeader.biBitCount = 24;
  const gdi::HDC mirror = gdi::CreateCompatibleDC(0);
  int32_t bits = 0;
  const gdi::HBITMAP section = gdi::CreateDIBSection(mirror, &info, gdi::DIB_RGB_COLORS, &bits);
  const gdi::HGDIOBJ old = gdi::SelectObject(mirror, section);
  gdi::BITMAPINFO sourceInfo = info;
  sourceInfo.bmiHeader.biBitCount = 32;
  const gdi::HDC sourceDC = gdi::CreateCompatibleDC(0);
  int32_t sourceBits = 0;
  const gdi::HBITMAP source = gdi::CreateDIBSection(sourceDC, &sourceInfo, gdi::DIB_RGB_COLORS, &sourceBits);
  const gdi::HGDIOBJ oldSource = gdi::SelectObject(sourceDC, source);
  for (auto _ : state) gdi::BitBlt(mirror, 0, 0, kHdW, rows, sourceDC, 0, 0, gdi::SRCCOPY);
  gdi::SelectObject(sourceDC, oldSource);
  gdi::DeleteObject(source);
  gdi::DeleteDC(sourceDC);
  gdi::SelectObject(mirror, old);
  gdi::DeleteObject(section);
  gdi::DeleteDC(mirror);
  state.SetItemsProcessed(state.iterations() * kHdW * rows);
}
BENCHMARK(BM_BlitInto24BitSection)->Arg(0)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
