/*
 * Keeps lists of equally sized 32-bit images behind handles, fills them from bitmaps, icons and
 * pictures, and draws them or turns them back into icons. Incoming pixels take one of two paths:
 * images and icons are scaled to the list's size by fitImageToList, while bitmaps are cut without
 * scaling by appendColumns. Both end in settleImageAlpha, so stored pixels have explicit alpha and
 * a transparency kind that matches it. Drawing and icon making then read alpha as the mask, but
 * honour it only when the list's flags or the draw style ask for one. The list object found
 * through the handle table is the shared state, and changing its size empties it.
 */
#include "platform/draw/ImageList.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/draw/DrawObjects.h"
#include "platform/draw/Paint.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zrv::draw {

namespace {

// Bounds both sides at creation and on resizing. One image is then at most 4096 x 4096 =
// 16,777,216 pixels, so products of two sides stay well inside an int.
constexpr int kImageListMaxSide = 4096;

// A list: its image size, creation flags, background colour and images. Every image is cx x cy,
// pixels 0xAARRGGBB with alpha (0 masked); masked pixels carry no colour.
struct ImageListObject {
  // Both sides stay between 1 and 4096, which lets appendColumns divide by cx without a check of
  // its own.
  int cx = 0;
  int cy = 0;
  // Stored as given. Later calls read just the ILC_MASK bit and the depth bits under 0xFE.
  gdi::UINT flags = 0;
  // Either CLR_NONE or a plain 24-bit colour, as ImageList_SetBkColor strips the top byte of
  // anything else.
  gdi::COLORREF bk = gdi::CLR_NONE;
  std::vector<Image> images;
  bool masked() const { return (flags & gdi::ILC_MASK) != 0; }
};

// The typed lookup gives null for a handle of another kind. The shared pointer keeps the list
// alive for the length of the caller's work.
std::shared_ptr<ImageListObject> imageListFrom(gdi::HIMAGELIST h) {
  return h ? table().get<ImageListObject>(h) : nullptr;
}

// Alpha made explicit (opaque images get 255), masked pixels without colour, and the transparency
// kind that the alpha values show.
void settleImageAlpha(Image& img, bool opaque) {
  // "any" means some pixel is not fully opaque, "partial" that some alpha lies strictly between 0
  // and 255. Alphas 255 and 0 give Mask, 255 and 128 give Alpha, 255 alone gives None.
  bool partial = false, any = false;
  for (uint32_t& p : img.pixels) {
    // This must come before the test for zero alpha: an opaque image may hold 0 in its alpha
    // bytes, and its colours would otherwise be wiped.
    if (opaque) p |= 0xFF000000u;
    const uint32_t a = p >> 24;
    if (a == 0) p = 0;
    if (a != 255) any = true;
    if (a != 0 && a != 255) partial = true;
  }
  img.transparency = partial ? Transparency::Alpha : (any ? Transparency::Mask : Transparency::None);
  // The alpha bytes now say everything about transparency, so a separate mask would be a second
  // and possibly conflicting answer.
  img.mask.clear();
}

Image fitImageToList(const ImageListObject& list, const Image& source) {
  Image img = source;
  // Settling first gives scaleImage real alpha values to weigh colours by, and a transparency kind
  // it can rely on to tell opaque images.
  settleImageAlpha(img, source.transparency == Transparency::None);
  if (img.width != list.cx || img.height != list.cy) img = scaleImage(img, list.cx, list.cy);
  // Scaling mixes clear and opaque pixels into partial alpha, and a faint pixel may round to alpha
  // 0 with colour left in it. The second pass clears such colour and works out the kind again.
  settleImageAlpha(img, false);
  return img;
}

// The pixels of a bitmap as an image of its size; alpha from the bitmap only when asked for and
// present, else opaque.
Image imageOfBitmap(const BitmapObject& bm, bool keepAlpha) {
  Image img;
  const Surface& s = *bm.surface;
  img.width = s.width();
  img.height = s.height();
  img.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height));
  bool alpha = false;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const Pixel p = s.row(y)[x];
      img.pixel(x, y) = p;
      alpha |= (p >> 24) != 0;
    }
  // Plain drawing often leaves the alpha bytes of a 32-bit bitmap at 0. If none is set, they are
  // taken as unused and the bitmap as opaque, since keeping them would make the whole picture
  // invisible.
  if (!(keepAlpha && bm.bitsPixel == 32 && alpha))
    for (uint32_t& p : img.pixels) p |= 0xFF000000u;
  return img;
}

// Cuts a bitmap image into list-wide columns (at least one) and appends them; the first index or -1.
int appendColumns(ImageListObject& list, const Image& whole) {
  if (whole.empty()) return -1;
  // Leftover columns are dropped: a bitmap 50 wide in a list 16 wide gives 3 images and loses 2
  // columns. One only 10 wide still gives 1 image.
  const int n = std::max(1, whole.width / list.cx);
  const int first = static_cast<int>(list.images.size());
  for (int i = 0; i < n; ++i) {
    Image img;
    img.width = list.cx;
    img.height = list.cy;
    // Starting from clear pixels leaves whatever the bitmap does not reach masked. Rows below the
    // list's height are cut off, not scaled.
    img.pixels.assign(static_cast<size_t>(list.cx) * static_cast<size_t>(list.cy), 0u);
    for (int y = 0; y < list.cy && y < whole.height; ++y)
      for (int x = 0; x < list.cx && i * list.cx + x < whole.width; ++x) img.pixel(x, y) = whole.pixel(i * list.cx + x, y);
    // Not forced opaque, because the callers have already put the mask or colour key into the
    // alpha bytes.
    settleImageAlpha(img, false);
    list.images.push_back(std::move(img));
  }
  return first;
}

Image imageOfIcon(const IconObject& icon) {
  Image img;
  img.width = icon.width;
  img.height = icon.height;
  img.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height));
  const Surface& mask = *icon.mask;
  // Without a colour surface, the mask surface holds both halves one above the other. For a 32 x
  // 32 icon, rows 0 to 31 are the mask and rows 32 to 63 the colours, hence colourTop.
  const Surface* colour = icon.color ? icon.color.get() : &mask;
  const int colourTop = icon.color ? 0 : icon.height;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const Pixel c = colour->row(colourTop + y)[x];
      if (icon.colorHasAlpha)
        img.pixel(x, y) = c;
      else
        img.pixel(x, y) = (mask.row(y)[x] & 0xFFFFFF) ? 0u : (c | 0xFF000000u);
    }
  // Any kind but None will do here: None would make fitImageToList force the masked pixels opaque.
  // The true kind is worked out there from the alpha values.
  img.transparency = Transparency::Alpha;
  return img;
}

// Mixes in tint by quarters out of 4, rounding halves up through the + 2: channel 0 with tint 255
// at 2 quarters gives (510 + 2) / 4 = 128. The result has a zero alpha byte, so the caller must
// read the source alpha beforehand.
Pixel tintPixel(Pixel c, Pixel tint, int quarters) {
  auto ch = [&](int shift) {
    const uint32_t a = (c >> shift) & 0xFF, b = (tint >> shift) & 0xFF;
    return ((a * static_cast<uint32_t>(4 - quarters) + b * static_cast<uint32_t>(quarters) + 2) / 4) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

// c over d with alpha a, each channel rounded to the nearest ((x + 127) / 255 exactly, by shifts),
// red and blue side by side in one word.
inline Pixel blendOver(Pixel c, Pixel d, uint32_t a) {
  const uint32_t na = 255 - a;
  // The two channels cannot spill into each other: the weights add up to 255, so each sum is at
  // most 255 * 255 + 128 = 65153, which fits its 16 bits. Adding the high byte back in the next
  // step still stays below 65536.
  uint32_t rb = (c & 0xFF00FFu) * a + (d & 0xFF00FFu) * na + 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  uint32_t g = ((c >> 8) & 0xFFu) * a + ((d >> 8) & 0xFFu) * na + 0x80u;
  g = (g + (g >> 8)) >> 8;
  return rb | (g << 8);
}

// A row of n image pixels over n surface pixels (the alpha byte of what is written is 0). With SSE2
// four pixels go at once, a channel to a 16-bit lane, by the same rounding as blendOver; groups
// that are all clear are skipped and all opaque ones copied.
void blendRowOver(const uint32_t* src, Pixel* dst, int n) {
  // Shared by both loops: the scalar loop picks up where the groups of four stop, or does the
  // whole row without SSE2.
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(255);
  const __m128i half = _mm_set1_epi16(128);
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  const __m128i opaque = _mm_set1_epi32(255);
  for (; x + 4 <= n; x += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    const __m128i a = _mm_srli_epi32(s, 24);
    // A mask of 0xFFFF means that all 16 bytes compared equal, so all four alphas are 0 and the
    // destination needs no write.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) continue;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, opaque)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_and_si128(s, colour));
      continue;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
    auto blend = [&](__m128i sc, __m128i dc) {
      // Copies each pixel's alpha, the fourth of its 16-bit lanes, over its other lanes, so that
      // one multiplication weighs every channel.
      const __m128i al = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sc, 0xFF), 0xFF);
      // The low 16 bits of the products are enough, because the weighted sum plus 128 never
      // exceeds 65153. The lanes count as unsigned, which is why the later shifts are logical
      // ones.
      __m128i t = _mm_add_epi16(_mm_mullo_epi16(sc, al), _mm_mullo_epi16(dc, _mm_sub_epi16(full, al)));
      t = _mm_add_epi16(t, half);
      return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    const __m128i lo = blend(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = blend(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    // The lanes are already at most 255, so packing does not clip. The blended alpha lane means
    // nothing and is masked off.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_and_si128(_mm_packus_epi16(lo, hi), colour));
  }
#endif
  for (; x < n; ++x) {
    const uint32_t a = src[x] >> 24;
    if (a == 255)
      dst[x] = src[x] & 0xFFFFFF;
    else if (a != 0)
      dst[x] = blendOver(src[x], dst[x], a);
  }
}

// One area-averaged axis: for each destination cell the source cells it covers and their shares.
struct ScaleTap {
  // The weight is the length of the overlap measured in source cells, so it is at most 1.
  int index;
  double weight;
};
std::vector<std::vector<ScaleTap>> scaleTaps(int from, int to) {
  std::vector<std::vector<ScaleTap>> taps(static_cast<size_t>(to));
  // From 5 cells to 2 the step is 2.5: the first destination cell takes cells 0 and 1 whole and
  // half of cell 2, the second the other half and cells 3 and 4. When enlarging, a destination
  // cell may lie inside a single source cell.
  const double step = static_cast<double>(from) / to;
  for (int d = 0; d < to; ++d) {
    const double a = d * step, b = (d + 1) * step;
    for (int s = static_cast<int>(std::floor(a)); s < from && s < b; ++s) {
      const double w = std::min<double>(b, s + 1) - std::max<double>(a, s);
      // Drops slivers that floating-point rounding leaves at cell borders.
      if (w > 1e-9) taps[static_cast<size_t>(d)].push_back({s, w});
    }
  }
  return taps;
}

}  // namespace

namespace {
// std::lround of a channel value (never negative), without the call into libm that the scaling
// loop otherwise spends an eighth of its time in: the same halves-up result, computed exactly.
inline uint32_t roundChannel(double v) {
  // The cast cuts towards zero, which equals rounding down only because v is not negative.
  const auto whole = static_cast<uint32_t>(v);
  return whole + (v - static_cast<double>(whole) >= 0.5 ? 1u : 0u);
}
}  // namespace

Image scaleImage(const Image& source, int width, int height) {
  Image out;
  // The product is taken in 64 bits so that large sides cannot overflow before the comparison.
  if (source.empty() || width <= 0 || height <= 0 ||
      static_cast<int64_t>(width) * height > Surface::kMaxPixels)
    return out;
  out.width = width;
  out.height = height;
  out.bitsPerPixel = source.bitsPerPixel;
  out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  const bool opaque = source.transparency == Transparency::None;
  const auto tx = scaleTaps(source.width, width);
  const auto ty = scaleTaps(source.height, height);
  bool partial = false, any = false;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double sa = 0, sr = 0, sg = 0, sb = 0, sw = 0;
      for (const ScaleTap& v : ty[static_cast<size_t>(y)])
        for (const ScaleTap& h : tx[static_cast<size_t>(x)]) {
          const uint32_t p = source.pixel(h.index, v.index);
          const double w = v.weight * h.weight;
          // The alpha bytes of an opaque source are not read, as they may be 0.
          const double a = opaque ? 255.0 : static_cast<double>(p >> 24);
          sw += w;
          sa += a * w;
          sr += ((p >> 16) & 0xFF) * a * w;
          sg += ((p >> 8) & 0xFF) * a * w;
          sb += (p & 0xFF) * a * w;
        }
      uint32_t px = 0;
      // With no alpha in the area there is no colour to average, and the division by sa would be 0
      // / 0; the pixel stays 0.
      if (sa > 0) {
        // Alpha is averaged over the area, colour over the alpha. An opaque red pixel and a clear
        // one in equal shares give alpha 127.5, rounded to 128, with red still at 255 instead of
        // halved.
        const auto a = roundChannel(sa / sw);
        const auto r = roundChannel(sr / sa);
        const auto g = roundChannel(sg / sa);
        const auto b = roundChannel(sb / sa);
        px = (std::min(a, 255u) << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
      }
      const uint32_t a = px >> 24;
      if (a != 255) any = true;
      if (a != 0 && a != 255) partial = true;
      out.pixel(x, y) = px;
    }
  out.transparency = opaque ? Transparency::None : (partial ? Transparency::Alpha : (any ? Transparency::Mask : Transparency::None));
  return out;
}

int imageListAdd(gdi::HIMAGELIST h, const Image& image) {
  auto list = imageListFrom(h);
  if (!list || image.empty()) return -1;
  // Fitting works on a copy, so the caller's image is left alone.
  list->images.push_back(fitImageToList(*list, image));
  return static_cast<int>(list->images.size()) - 1;
}

bool imageListReplace(gdi::HIMAGELIST h, int index, const Image& image) {
  auto list = imageListFrom(h);
  if (!list || image.empty() || index < 0 || index >= static_cast<int>(list->images.size())) return false;
  list->images[static_cast<size_t>(index)] = fitImageToList(*list, image);
  return true;
}

Image imageListImage(gdi::HIMAGELIST h, int index) {
  auto list = imageListFrom(h);
  if (!list || index < 0 || index >= static_cast<int>(list->images.size())) return Image{};
  return list->images[static_cast<size_t>(index)];
}

bool imageListMove(gdi::HIMAGELIST h, int from, int to) {
  auto list = imageListFrom(h);
  const int n = list ? static_cast<int>(list->images.size()) : 0;
  // A bad handle gives n = 0, which makes any index fail here.
  if (from < 0 || to < 0 || from >= n || to >= n) return false;
  auto& v = list->images;
  // Rotating the stretch between the two places shifts the others by one and keeps their order: in
  // A B C D, moving 0 to 2 gives B C A D, and moving 3 to 1 gives A D B C.
  if (from < to)
    std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
  else if (from > to)
    std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
  return true;
}

gdi::HICON iconOfPicture(const Picture& picture, int size) {
  if (picture.empty() || size <= 0) return 0;
  Image img;
  if (picture.type() == PictureType::Icon) {
    const auto sizes = picture.images();
    const int32_t best = bestImageIndex(sizes, size, size);
    if (best < 0) return 0;
    img = sizes[static_cast<size_t>(best)];
  } else {
    img = picture.image();
  }
  // A one-image list does the scaling and the mask. If it cannot be made, as for a size above
  // 4096, the add answers -1 and the result is 0.
  const gdi::HIMAGELIST list = gdi::ImageList_Create(size, size, gdi::ILC_COLOR32 | gdi::ILC_MASK, 1, 1);
  const gdi::HICON icon = imageListAdd(list, img) == 0 ? gdi::ImageList_GetIcon(list, 0, gdi::ILD_TRANSPARENT) : 0;
  // The icon has surfaces of its own, so it outlives the list.
  gdi::ImageList_Destroy(list);
  return icon;
}

}  // namespace zrv::draw

namespace zrv::gdi {

using namespace zrv::draw;

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  if (cx <= 0 || cy <= 0 || cx > kImageListMaxSide || cy > kImageListMaxSide || initial < 0 || grow < 0) return 0;
  auto list = std::make_shared<ImageListObject>();
  list->cx = cx;
  list->cy = cy;
  list->flags = flags;
  return table().addShared(std::move(list));
}

BOOL ImageList_Destroy(HIMAGELIST h) {
  // The typed lookup comes first so that a handle of another kind is not released by mistake.
  if (!imageListFrom(h)) return FALSE;
  return table().release(h) ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST h) {
  auto list = imageListFrom(h);
  return list ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy) {
  auto list = imageListFrom(h);
  if (!list || !cx || !cy) return FALSE;
  *cx = list->cx;
  *cy = list->cy;
  return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST h, int cx, int cy) {
  auto list = imageListFrom(h);
  if (!list || cx <= 0 || cy <= 0 || cx > kImageListMaxSide || cy > kImageListMaxSide) return FALSE;
  list->cx = cx;
  list->cy = cy;
  // Stored images have the old size, and none of them is rescaled. They go even when the new size
  // equals the old.
  list->images.clear();
  return TRUE;
}

int ImageList_Add(HIMAGELIST h, HBITMAP image, HBITMAP mask) {
  auto list = imageListFrom(h);
  auto bm = bitmapFrom(image);
  if (!list || !bm || !bm->surface) return -1;
  // 0xFE leaves out the ILC_MASK bit: flags 0x21 give 0x20, which is ILC_COLOR32.
  Image whole = imageOfBitmap(*bm, (list->flags & 0xFE) == ILC_COLOR32);
  if (mask) {
    auto mb = bitmapFrom(mask);
    // A mask that was given but cannot be read fails the call before anything is appended.
    if (!mb || !mb->surface) return -1;
    const Surface& ms = *mb->surface;
    for (int y = 0; y < whole.height; ++y)
      for (int x = 0; x < whole.width; ++x)
        if (!ms.contains(x, y) || (ms.row(y)[x] & 0xFFFFFF) != 0) whole.pixel(x, y) = 0;
  }
  return appendColumns(*list, whole);
}

int ImageList_AddMasked(HIMAGELIST h, HBITMAP image, COLORREF mask) {
  auto list = imageListFrom(h);
  auto bm = bitmapFrom(image);
  if (!list || !bm || !bm->surface) return -1;
  Image whole = imageOfBitmap(*bm, (list->flags & 0xFE) == ILC_COLOR32);
  bool hasAlpha = false;
  // One pixel that is not fully opaque is enough to make the bitmap's own alpha the mask, and the
  // key colour is then ignored. A bitmap with alpha 255 throughout is still keyed.
  for (uint32_t p : whole.pixels) hasAlpha |= (p >> 24) != 255;
  if (!hasAlpha) {
    const Pixel key = pixelFromColor(mask & 0xFFFFFF);
    for (uint32_t& p : whole.pixels)
      if ((p & 0xFFFFFF) == key) p = 0;
  }
  return appendColumns(*list, whole);
}

int ImageList_ReplaceIcon(HIMAGELIST h, int index, HICON icon) {
  auto list = imageListFrom(h);
  auto ic = iconFrom(icon);
  if (!list || !ic || !ic->mask || ic->width <= 0 || ic->height <= 0) return -1;
  const Image img = imageOfIcon(*ic);
  if (index == -1) return imageListAdd(h, img);
  return imageListReplace(h, index, img) ? index : -1;
}

BOOL ImageList_Remove(HIMAGELIST h, int index) {
  auto list = imageListFrom(h);
  if (!list) return FALSE;
  if (index == -1) {
    list->images.clear();
    return TRUE;
  }
  if (index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
  // Later images move down by one, so indexes above this one held by a caller change meaning.
  list->images.erase(list->images.begin() + index);
  return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST h, int index, UINT flags) {
  (void)flags;
  auto list = imageListFrom(h);
  if (!list || index < 0 || index >= static_cast<int>(list->images.size())) return 0;
  const Image& img = list->images[static_cast<size_t>(index)];
  auto icon = std::make_shared<IconObject>();
  icon->width = img.width;
  icon->height = img.height;
  icon->mask = Surface::create(img.width, img.height);
  icon->color = Surface::create(img.width, img.height);
  if (!icon->mask || !icon->color) return 0;
  // Real alpha is carried only for partly transparent images of a masked list; otherwise the mask
  // surface alone tells what is clear.
  icon->colorHasAlpha = list->masked() && img.transparency == Transparency::Alpha;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint32_t p = img.pixel(x, y);
      // In a list without ILC_MASK nothing counts as clear, so masked pixels, stored as 0, come
      // out as solid black.
      const bool clear = list->masked() && (p >> 24) == 0;
      icon->mask->row(y)[x] = clear ? 0xFFFFFFu : 0u;
      icon->color->row(y)[x] = icon->colorHasAlpha ? p : (clear ? 0u : (p & 0xFFFFFF));
    }
  return registerIcon(std::move(icon));
}

BOOL ImageList_DrawEx(HIMAGELIST h, int index, HDC hdc, int x, int y, int width, int height, COLORREF bk,
                      COLORREF fg, UINT style) {
  auto list = imageListFrom(h);
  auto dc = dcFrom(hdc);
  if (!list || !dc || !dc->surface || index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
  if (width < 0 || height < 0) return FALSE;
  const Image& img = list->images[static_cast<size_t>(index)];
  const POINT p = dc->toDevice(POINT{x, y});
  // A zero size is replaced before the DC's scaling, so the list's own size is scaled like any
  // other.
  const int w = dc->scaleX(width == 0 ? list->cx : width);
  const int ht = dc->scaleY(height == 0 ? list->cy : height);
  // Nothing to draw counts as success, as does an area wholly clipped away below.
  if (w <= 0 || ht <= 0) return TRUE;
  const COLORREF back = bk == CLR_DEFAULT ? list->bk : bk;
  const bool fillBack = list->masked() && !(style & (ILD_TRANSPARENT | ILD_MASK)) && back != CLR_NONE;
  const bool throughMask = list->masked() || (style & ILD_MASK);
  int quarters = 0;
  // The half tint wins when both blend bits are set.
  if (style & ILD_BLEND50)
    quarters = 2;
  else if (style & ILD_BLEND25)
    quarters = 1;
  const Pixel tint = pixelFromColor(fg == CLR_DEFAULT || fg == CLR_NONE ? GetSysColor(COLOR_HIGHLIGHT) : fg);
  const Pixel backPixel = pixelFromColor(back & 0xFFFFFF);
  const bool mono = dc->bitsPixel() == 1;
  // Clipping to the image's own rectangle also keeps the source offsets below, taken from p.x and
  // p.y, inside the image.
  const Region area = dc->drawable().intersect({p.x, p.y, p.x + w, p.y + ht});
  if (area.empty()) return TRUE;
  if (!fillBack && !(style & ILD_MASK) && quarters == 0 && throughMask && !mono && w == img.width && ht == img.height) {
    // The usual case, an image drawn through its mask at its own size, without the per-pixel choices.
    for (const Region::Band& band : area.bands())
      for (int py = band.top; py < band.bottom; ++py) {
        const uint32_t* srow = img.pixels.data() + static_cast<size_t>(py - p.y) * static_cast<size_t>(img.width);
        Pixel* d = dc->surface->row(py) + p.x;
        // The entries of xs are read in pairs, a left edge and the right edge just past the span.
        for (size_t i = 0; i + 1 < band.xs.size(); i += 2)
          blendRowOver(srow + (band.xs[i] - p.x), d + (band.xs[i] - p.x), band.xs[i + 1] - band.xs[i]);
      }
    return TRUE;
  }
  // The source column of each destination column, worked out once.
  std::vector<int> columns(static_cast<size_t>(w));
  // Nearest-column choice, rounded down: 16 columns drawn over 32 take column 2 for k = 5. The
  // 64-bit product keeps large stretched sizes from overflowing. Rows are chosen the same way.
  for (int k = 0; k < w; ++k) columns[static_cast<size_t>(k)] = static_cast<int>((int64_t{k} * img.width) / w);
  for (const Region::Band& band : area.bands()) {
    for (int py = band.top; py < band.bottom; ++py) {
      const int sy = static_cast<int>((int64_t{py - p.y} * img.height) / ht);
      const uint32_t* srow = img.pixels.data() + static_cast<size_t>(sy) * static_cast<size_t>(img.width);
      Pixel* d = dc->surface->row(py);
      for (size_t i = 0; i + 1 < band.xs.size(); i += 2)
        for (int px = band.xs[i]; px < band.xs[i + 1]; ++px) {
          const uint32_t s = srow[columns[static_cast<size_t>(px - p.x)]];
          // Clear pixels leave the surface as it is, which also keeps the tint off them.
          if (!fillBack && !(style & ILD_MASK) && throughMask && (s >> 24) == 0) continue;
          Pixel out = fillBack ? backPixel : (d[px] & 0xFFFFFF);
          if (style & ILD_MASK) {
            // The mask has no half tones, so alpha 128 and above counts as image.
            out = (s >> 24) >= 128 ? 0u : 0xFFFFFFu;
          } else {
            // Lists without ILC_MASK ignore the stored alpha and draw each pixel solid.
            const uint32_t a = throughMask ? (s >> 24) : 255;
            Pixel c = s & 0xFFFFFF;
            // Tinting before blending colours only the image's share, not the background showing
            // through it.
            if (quarters) c = tintPixel(c, tint, quarters);
            if (a == 255) {
              out = c;
            } else if (a != 0) {
              out = blendOver(c, out, a);
            }
          }
          d[px] = mono ? monoOf(out) : (out & 0xFFFFFF);
        }
    }
  }
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST h, int index, HDC hdc, int x, int y, UINT style) {
  return ImageList_DrawEx(h, index, hdc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

COLORREF ImageList_SetBkColor(HIMAGELIST h, COLORREF colour) {
  auto list = imageListFrom(h);
  if (!list) return CLR_NONE;
  // CLR_NONE is tested before the top byte is stripped, as it would otherwise turn into white.
  // CLR_DEFAULT has no special meaning here and is stored as 0, black.
  return std::exchange(list->bk, colour == CLR_NONE ? CLR_NONE : (colour & 0xFFFFFF));
}

COLORREF ImageList_GetBkColor(HIMAGELIST h) {
  auto list = imageListFrom(h);
  // CLR_NONE answers both a bad handle and a list without a background colour.
  return list ? list->bk : CLR_NONE;
}

}  // namespace zrv::gdi
