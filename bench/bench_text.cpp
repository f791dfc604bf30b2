// Text drawing: 10,000 short strings (menu captions, list entries, labels; a hundred in the
// sanitizer build's smoke run) in Tahoma at 8 points, antialiased, blended in black onto a
// 1920x1080 32-bit surface, one iteration drawing all of them.
//
// - Glyphs: each glyph blended straight from the font's cache onto the surface (the plain text path
//   of a text output); Mask: the string's coverage mask made first and then blended (the path of
//   underlined, struck-out and opaque text).
// - TextOut: the drawing interface's text output on a memory DC, the whole path a program takes.
// - Extent: the 10,000 strings measured only (GetTextExtentPoint32 and DrawText's measuring).
// - Where pixman and FreeType are built in (ZRV_HAVE_PIXMAN, ZRV_HAVE_FREETYPE: Debian's
//   libpixman-1-dev and libfreetype-dev), pixman draws the same glyphs with its glyph cache
//   (pixman_composite_glyphs_no_mask, OVER with a solid source) at the same positions, beside it.
//   Its glyphs are rendered by FreeType from the same file and size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "platform/Text.h"
#include "platform/draw/Font.h"
#include "platform/draw/FontGdi.h"
#include "platform/draw/Gdi.h"

#if defined(ZRV_HAVE_PIXMAN) && defined(ZRV_HAVE_FREETYPE)
#include <ft2build.h>
#include <pixman.h>
#include FT_FREETYPE_H
#endif

using namespace zrv::draw;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kStrings = zrv::benchSize(10000);

const std::vector<std::string>& benchStrings() {
  static const std::vector<std::string> strings = [] {
    static const char* const words[] = {"File", "Edit", "View", "Options", "Cancel", "OK", "Entry", "Gr\xFC\337e",
                                        "Properties", "Close"};
    std::vector<std::string> v;
    v.reserve(kStrings);
    for (int i = 0; i < kStrings; ++i) v.push_back(std::string(words[static_cast<size_t>(i) % std::size(words)]) + " " + std::to_string(i));
    return v;
  }();
  return strings;
}

std::shared_ptr<const Font> benchFont() {
  FontRequest r;
  r.height = -11;
  r.faceName = "Tahoma";
  r.quality = kQualityAntialiased;
  return FontEngine::shared().open(r);
}

// Where string i goes: a grid of 12 columns and 60 rows, repeated.
void benchPosition(int i, int& x, int& y) {
  x = (i % 12) * 160;
  y = ((i / 12) % 60) * 18;
}

inline void benchBlend(uint32_t* px, uint32_t colour, uint32_t a) {
  if (a == 0) return;
  if (a == 255) {
    *px = colour;
    return;
  }
  const uint32_t d = *px;
  const uint32_t rb = ((colour & 0xFF00FF) * a + (d & 0xFF00FF) * (255 - a) + 0x800080) >> 8 & 0xFF00FF;
  const uint32_t g = ((colour & 0x00FF00) * a + (d & 0x00FF00) * (255 - a) + 0x008000) >> 8 & 0x00FF00;
  *px = 0xFF000000u | rb | g;
}

void benchBlendImage(std::vector<uint32_t>& surface, const uint8_t* alpha, int x, int y, int w, int h) {
  const int c0 = std::max(0, -x), c1 = std::min(w, kWidth - x);
  const int r0 = std::max(0, -y), r1 = std::min(h, kHeight - y);
  for (int r = r0; r < r1; ++r) {
    uint32_t* row = surface.data() + static_cast<size_t>(y + r) * kWidth + x;
    const uint8_t* src = alpha + static_cast<size_t>(r) * static_cast<size_t>(w);
    for (int c = c0; c < c1; ++c) benchBlend(row + c, 0xFF000000u, src[c]);
  }
}

void BM_TextGlyphs(benchmark::State& state) {
  auto font = benchFont();
  const auto& strings = benchStrings();
  std::vector<uint32_t> surface(static_cast<size_t>(kWidth) * kHeight, 0xFFFFFFFFu);
  std::vector<GlyphImage> glyphs;
  for (auto _ : state) {
    for (int i = 0; i < kStrings; ++i) {
      int x, y;
      benchPosition(i, x, y);
      font->glyphs(strings[i], font->place(strings[i], x, y, kAlignLeft | kAlignTop), glyphs);
      for (const GlyphImage& g : glyphs) benchBlendImage(surface, g.alpha, g.x, g.y, g.width, g.height);
    }
    benchmark::DoNotOptimize(surface.data());
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
}
BENCHMARK(BM_TextGlyphs)->Unit(benchmark::kMillisecond);

void BM_TextMask(benchmark::State& state) {
  auto font = benchFont();
  const auto& strings = benchStrings();
  std::vector<uint32_t> surface(static_cast<size_t>(kWidth) * kHeight, 0xFFFFFFFFu);
  CoverageMask mask;
  for (auto _ : state) {
    for (int i = 0; i < kStrings; ++i) {
      int x, y;
      benchPosition(i, x, y);
      font->render(strings[i], font->place(strings[i], x, y, kAlignLeft | kAlignTop), mask);
      benchBlendImage(surface, mask.alpha.data(), mask.left, mask.top, mask.width, mask.height);
    }
    benchmark::DoNotOptimize(surface.data());
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
}
BENCHMARK(BM_TextMask)->Unit(benchmark::kMillisecond);

// The drawing interface's TextOutA on a memory DC with a 1920x1080 32-bit DIB section selected,
// transparent background: what a program's text output costs, clipping and blending included.
void BM_TextOut(benchmark::State& state) {
  using namespace zrv::gdi;
  const auto& strings = benchStrings();
  BITMAPINFO bi;
  bi.bmiHeader.biWidth = kWidth;
  bi.bmiHeader.biHeight = -kHeight;
  bi.bmiHeader.biBitCount = 32;
  int32_t bits = 0;
  HBITMAP bitmap = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, "Tahoma");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  for (auto _ : state) {
    for (int i = 0; i < kStrings; ++i) {
      int x, y;
      benchPosition(i, x, y);
      TextOutA(dc, x, y, strings[i].data(), static_cast<int>(strings[i].size()));
    }
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);
}
BENCHMARK(BM_TextOut)->Unit(benchmark::kMillisecond);

// The engine's share of the glyph path: placing the strings and finding their glyphs, no pixels.
void BM_TextGlyphRuns(benchmark::State& state) {
  auto font = benchFont();
  const auto& strings = benchStrings();
  std::vector<GlyphImage> glyphs;
  for (auto _ : state) {
    size_t n = 0;
    for (int i = 0; i < kStrings; ++i) {
      int x, y;
      benchPosition(i, x, y);
      font->glyphs(strings[i], font->place(strings[i], x, y, kAlignLeft | kAlignTop), glyphs);
      n += glyphs.size();
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
}
BENCHMARK(BM_TextGlyphRuns)->Unit(benchmark::kMillisecond);

void BM_TextExtent(benchmark::State& state) {
  auto font = benchFont();
  const auto& strings = benchStrings();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const std::string& s : strings) sum += font->extent(s).cx;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
}
BENCHMARK(BM_TextExtent)->Unit(benchmark::kMicrosecond);

#if defined(ZRV_HAVE_PIXMAN) && defined(ZRV_HAVE_FREETYPE)
void BM_TextPixman(benchmark::State& state) {
  auto font = benchFont();
  const auto& strings = benchStrings();
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, font->file().c_str(), 0, &face) != 0) {
    state.SkipWithError("no font file");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, 11);
  pixman_glyph_cache_t* cache = pixman_glyph_cache_create();
  std::vector<const void*> cached(256, nullptr);
  pixman_glyph_cache_freeze(cache);
  for (int c = 32; c < 256; ++c) {
    if (FT_Load_Char(face, zrv::ansiToCodePoint(static_cast<unsigned char>(c)), FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) continue;
    const FT_Bitmap& b = face->glyph->bitmap;
    if (b.width == 0 || b.rows == 0 || b.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
    pixman_image_t* img = pixman_image_create_bits(PIXMAN_a8, static_cast<int>(b.width), static_cast<int>(b.rows), nullptr, 0);
    auto* bits = reinterpret_cast<uint8_t*>(pixman_image_get_data(img));
    const int stride = pixman_image_get_stride(img);
    for (unsigned r = 0; r < b.rows; ++r) {
      for (unsigned x = 0; x < b.width; ++x) bits[r * static_cast<unsigned>(stride) + x] = b.buffer[r * static_cast<unsigned>(b.pitch) + x];
    }
    cached[static_cast<size_t>(c)] = pixman_glyph_cache_insert(cache, face, reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                                                                -face->glyph->bitmap_left, face->glyph->bitmap_top, img);
    pixman_image_unref(img);
  }
  pixman_glyph_cache_thaw(cache);
  std::vector<uint32_t> surface(static_cast<size_t>(kWidth) * kHeight, 0xFFFFFFFFu);
  pixman_image_t* dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, surface.data(), kWidth * 4);
  pixman_color_t black{0, 0, 0, 0xFFFF};
  pixman_image_t* src = pixman_image_create_solid_fill(&black);
  std::vector<pixman_glyph_t> run;
  const int ascent = font->metrics().ascent;
  for (auto _ : state) {
    for (int i = 0; i < kStrings; ++i) {
      int x, y;
      benchPosition(i, x, y);
      run.clear();
      int pen = x;
      for (unsigned char c : strings[i]) {
        if (cached[c]) run.push_back({pen, y + ascent, cached[c]});
        pen += font->advance(c);
      }
      pixman_composite_glyphs_no_mask(PIXMAN_OP_OVER, src, dest, 0, 0, 0, 0, cache, static_cast<int>(run.size()), run.data());
    }
    benchmark::DoNotOptimize(surface.data());
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
  pixman_image_unref(src);
  pixman_image_unref(dest);
  pixman_glyph_cache_destroy(cache);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_TextPixman)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
