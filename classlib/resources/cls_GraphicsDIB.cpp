#include "classlib/resources/cls_GraphicsDIB.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__clang__)
#include <immintrin.h>
#endif

#include "classlib/Library.h"
#include "platform/Dispatch.h"
#include "platform/Random.h"
#include "platform/draw/DrawObjects.h"
#include "platform/window/MessageBox.h"
#include "platform/window/User.h"

// The resampling arithmetic is single precision step by step; a fused multiply-add would round
// differently from the specified sequence on machines that have one.
#pragma clang fp contract(off)

namespace zrv::stavik {

ZRV_CLASS(cls_GraphicsDIB, kLibrary, ClassKind::NotCreatable, "") {
  c.method("CopyToClipboard", &cls_GraphicsDIB::CopyToClipboard, {"pAsDIB"});
  c.method("CreateDIB", &cls_GraphicsDIB::CreateDIB, {"pHDC", "pWidth", "pHeight", "rHandle"});
  c.method("CreateFromPicture", &cls_GraphicsDIB::CreateFromPicture, {"rPicture"});
  c.method("CREATE", &cls_GraphicsDIB::CREATE, {"pWidth", "pHeight"});
  c.get("BytesPerScanLine", &cls_GraphicsDIB::BytesPerScanLine);
  c.get("Width", &cls_GraphicsDIB::Width);
  c.get("Height", &cls_GraphicsDIB::Height);
  c.method("LoadPictureBlt", &cls_GraphicsDIB::LoadPictureBlt,
           {"pSourceHDC", "pSourceLeft", "pSourceTop", opt("pWidth", -1), opt("pHeight", -1),
            opt("pRasterOp", static_cast<int32_t>(gdi::SRCCOPY))});
  c.method("PaintPicture", &cls_GraphicsDIB::PaintPicture,
           {"pTargetHDC", opt("pTargetLeft", 0), opt("pTargetTop", 0), opt("pWidth", -1), opt("pHeight", -1),
            opt("pSourceLeft", 0), opt("pSourceTop", 0), opt("pRasterOp", static_cast<int32_t>(gdi::SRCCOPY))});
  c.get("hdc", &cls_GraphicsDIB::hdc);
  c.get("hDib", &cls_GraphicsDIB::hDib);
  c.get("DIBSectionBitsPtr", &cls_GraphicsDIB::DIBSectionBitsPtr);
  c.method("RandomiseBits", &cls_GraphicsDIB::RandomiseBits, {"pGray"});
  c.method("ClearUp", &cls_GraphicsDIB::ClearUp);
  c.method("Resample", &cls_GraphicsDIB::Resample, {"pNewHeight", "pNewWidth"});
}

namespace {

int64_t rowBytesOf(int64_t width) { return (width * 3 + 3) & ~int64_t{3}; }

// Nearest whole number of a value within 0 to 2^22, halves to even: adding and taking away 1.5 *
// 2^23 leaves no fraction bits, and the default rounding of that sum is to even. The compiler may
// neither merge the two steps (no fast-math) nor fuse them, and the loops stay vectorisable.
inline float nearestSmall(float v) {
  constexpr float kShift = 12582912.0f;
  return (v + kShift) - kShift;
}

inline uint8_t clampByte(float v) {
  return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// One target row from two source rows: first the vertical values (the top and bottom rows mixed
// by their weights, each rounded), then each target pixel from its two neighbouring values.
// Written once and compiled twice where the processor may have wider vectors: the same
// single-precision operations in the same order, so both give the same bytes.
struct RowMix {
  const int32_t* offset;  // per target column: the byte offset of its left sample
  const float* leftWeight;
  const float* rightWeight;
  int32_t width;     // target pixels
  size_t rowValues;  // vertical values needed
};

[[gnu::always_inline]] inline void mixVertical(const RowMix& m, const uint8_t* top, const uint8_t* bottom, float wTop,
                                               float fy, float* v) {
  for (size_t k = 0; k < m.rowValues; ++k)
    v[k] = nearestSmall(wTop * static_cast<float>(top[k]) + fy * static_cast<float>(bottom[k]));
}

[[gnu::always_inline]] inline void mixHorizontal(const RowMix& m, const float* v, uint8_t* target, int32_t j) {
#ifdef __SSE2__
  // Four lanes per pixel (the fourth is not kept): the same multiplications and addition in
  // single precision, rounded by the conversion (to nearest, halves to even, the default mode)
  // and clamped by the saturating packs. Four bytes are stored per pixel, the fourth overwritten
  // by the next pixel, so the last pixel of a row takes the plain path.
  for (; j + 1 < m.width; ++j) {
    const float* a = v + m.offset[j];
    const __m128 sum = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(m.leftWeight[j]), _mm_loadu_ps(a)),
                                  _mm_mul_ps(_mm_set1_ps(m.rightWeight[j]), _mm_loadu_ps(a + 3)));
    const __m128i words = _mm_packs_epi32(_mm_cvtps_epi32(sum), _mm_setzero_si128());
    const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(target + static_cast<size_t>(j) * 3, &bytes, 4);
  }
#endif
  for (; j < m.width; ++j) {
    const float* a = v + m.offset[j];
    const float l = m.leftWeight[j], r = m.rightWeight[j];
    uint8_t* t = target + static_cast<size_t>(j) * 3;
    for (int c = 0; c < 3; ++c) t[c] = clampByte(nearestSmall(l * a[c] + r * a[c + 3]));
  }
}

void mixRow(const RowMix& m, const uint8_t* top, const uint8_t* bottom, float wTop, float fy, float* v,
            uint8_t* target) {
  mixVertical(m, top, bottom, wTop, fy, v);
  mixHorizontal(m, v, target, 0);
}

#if defined(__x86_64__) && defined(__clang__)
// The vertical values eight at a time: the same products and sum per lane, and the rounding to
// the nearest whole number (halves to even) done by one rounding instruction, which gives what
// nearestSmall gives for every value of its range.
__attribute__((target("avx2"))) inline void mixEightWide(const uint8_t* top, const uint8_t* bottom, __m256 wt,
                                                         __m256 wb, float* v) {
  const __m256 t = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top))));
  const __m256 b = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom))));
  const __m256 sum = _mm256_add_ps(_mm256_mul_ps(wt, t), _mm256_mul_ps(wb, b));
  _mm256_storeu_ps(v, _mm256_round_ps(sum, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}

__attribute__((target("avx2"))) inline void mixVerticalWide(const RowMix& m, const uint8_t* top,
                                                            const uint8_t* bottom, float wTop, float fy, float* v) {
  const __m256 wt = _mm256_set1_ps(wTop);
  const __m256 wb = _mm256_set1_ps(fy);
  size_t k = 0;
  for (; k + 32 <= m.rowValues; k += 32) {
    mixEightWide(top + k, bottom + k, wt, wb, v + k);
    mixEightWide(top + k + 8, bottom + k + 8, wt, wb, v + k + 8);
    mixEightWide(top + k + 16, bottom + k + 16, wt, wb, v + k + 16);
    mixEightWide(top + k + 24, bottom + k + 24, wt, wb, v + k + 24);
  }
  for (; k + 8 <= m.rowValues; k += 8) mixEightWide(top + k, bottom + k, wt, wb, v + k);
  for (; k < m.rowValues; ++k)
    v[k] = nearestSmall(wTop * static_cast<float>(top[k]) + fy * static_cast<float>(bottom[k]));
}

// Four pixels per step in the horizontal pass, two in each wide register with one pixel in each
// half: the same lanes, operations and packs as four-lane pixels. The weights come from per-lane
// copies made once per call (WideWeights), and the four pixels' twelve bytes go out in one store
// whose last four bytes the next step overwrites, so the last pixels of a row take the narrower
// paths and the row's padding is never written.
struct WideWeights {
  std::vector<float> left, right;  // per target column, four copies each
  explicit WideWeights(const RowMix& m) : left(static_cast<size_t>(m.width) * 4), right(left.size()) {
    for (size_t j = 0; j < static_cast<size_t>(m.width); ++j)
      for (size_t c = 0; c < 4; ++c) {
        left[j * 4 + c] = m.leftWeight[j];
        right[j * 4 + c] = m.rightWeight[j];
      }
  }
};

__attribute__((target("avx2"))) void mixRowWide(const RowMix& m, const WideWeights& w, const uint8_t* top,
                                                const uint8_t* bottom, float wTop, float fy, float* v,
                                                uint8_t* target) {
  mixVerticalWide(m, top, bottom, wTop, fy, v);
  const int32_t* offset = m.offset;
  const float* lw = w.left.data();
  const float* rw = w.right.data();
  const int32_t width = m.width;
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0);
  const __m128i squeeze = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  int32_t j = 0;
  for (; j + 6 <= width; j += 4) {
    const float* a0 = v + offset[j];
    const float* a1 = v + offset[j + 1];
    const float* a2 = v + offset[j + 2];
    const float* a3 = v + offset[j + 3];
    const __m256 left01 = _mm256_loadu2_m128(a1, a0);
    const __m256 right01 = _mm256_loadu2_m128(a1 + 3, a0 + 3);
    const __m256 left23 = _mm256_loadu2_m128(a3, a2);
    const __m256 right23 = _mm256_loadu2_m128(a3 + 3, a2 + 3);
    const size_t at = static_cast<size_t>(j) * 4;
    const __m256 sum01 = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(lw + at), left01),
                                       _mm256_mul_ps(_mm256_loadu_ps(rw + at), right01));
    const __m256 sum23 = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(lw + at + 8), left23),
                                       _mm256_mul_ps(_mm256_loadu_ps(rw + at + 8), right23));
    // Per half: pixels 0 and 2 (low), 1 and 3 (high), as words, then as bytes.
    const __m256i words = _mm256_packs_epi32(_mm256_cvtps_epi32(sum01), _mm256_cvtps_epi32(sum23));
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), order);
    const __m128i pixels = _mm_shuffle_epi8(_mm256_castsi256_si128(bytes), squeeze);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + static_cast<size_t>(j) * 3), pixels);
  }
  mixHorizontal(m, v, target, j);
}
const bool kWideVectors = __builtin_cpu_supports("avx2");
#endif

}  // namespace

cls_GraphicsDIB::cls_GraphicsDIB() = default;

cls_GraphicsDIB::~cls_GraphicsDIB() { ClearUp(); }

int32_t cls_GraphicsDIB::BytesPerScanLine() const noexcept {
  return static_cast<int32_t>(rowBytesOf(header_.bmiHeader.biWidth));
}

uint8_t* cls_GraphicsDIB::pixels() const {
  if (!hDib_) return nullptr;
  auto bitmap = draw::objectAs<draw::BitmapObject>(hDib_, gdi::OBJ_BITMAP);
  return bitmap && bitmap->native ? bitmap->native.get() : nullptr;
}

bool cls_GraphicsDIB::CreateDIB(int32_t pHDC, int32_t pWidth, int32_t pHeight, int32_t& rHandle) {
  gdi::BITMAPINFOHEADER& h = header_.bmiHeader;
  h = gdi::BITMAPINFOHEADER();
  h.biSize = 40;
  h.biWidth = pWidth;
  h.biHeight = pHeight;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = gdi::BI_RGB;
  h.biSizeImage = static_cast<gdi::DWORD>(rowBytesOf(pWidth) * pHeight);
  // Only bottom-up sections have the row order this class works in.
  rHandle = pWidth > 0 && pHeight > 0 ? gdi::CreateDIBSection(pHDC, &header_, gdi::DIB_RGB_COLORS, &bits_, 0, 0) : 0;
  if (!rHandle) bits_ = 0;
  return rHandle != 0;
}

bool cls_GraphicsDIB::CREATE(int32_t pWidth, int32_t pHeight) {
  ClearUp();
  hdc_ = gdi::CreateCompatibleDC(0);
  if (!hdc_) return false;
  if (CreateDIB(hdc_, pWidth, pHeight, hDib_)) {
    previous_ = gdi::SelectObject(hdc_, hDib_);
    return true;
  }
  gdi::DeleteDC(hdc_);
  hdc_ = 0;
  return false;
}

void cls_GraphicsDIB::CreateFromPicture(ObjectRef& rPicture) {
  int32_t handle = 0;
  if (rPicture) handle = dispatch::invoke(rPicture, "Handle").toLong();
  gdi::BITMAP info;
  int32_t width = 0, height = 0;
  if (handle && gdi::GetObjectType(handle) == gdi::OBJ_BITMAP && gdi::GetObjectA(handle, sizeof info, &info)) {
    width = info.bmWidth;
    height = info.bmHeight;
  }
  if (!CREATE(width, height)) return;
  const gdi::HDC source = gdi::CreateCompatibleDC(0);
  if (!source) return;
  const gdi::HGDIOBJ before = gdi::SelectObject(source, handle);
  LoadPictureBlt(source, 0, 0, -1, -1, static_cast<int32_t>(gdi::SRCCOPY));
  if (before) gdi::SelectObject(source, before);
  gdi::DeleteDC(source);
}

void cls_GraphicsDIB::LoadPictureBlt(int32_t pSourceHDC, int32_t pSourceLeft, int32_t pSourceTop, int32_t pWidth,
                                     int32_t pHeight, int32_t pRasterOp) {
  gdi::BitBlt(hdc_, 0, 0, pWidth < 0 ? Width() : pWidth, pHeight < 0 ? Height() : pHeight, pSourceHDC, pSourceLeft,
              pSourceTop, static_cast<gdi::DWORD>(pRasterOp));
}

void cls_GraphicsDIB::PaintPicture(int32_t pTargetHDC, int32_t pTargetLeft, int32_t pTargetTop, int32_t pWidth,
                                   int32_t pHeight, int32_t pSourceLeft, int32_t pSourceTop, int32_t pRasterOp) {
  gdi::BitBlt(pTargetHDC, pTargetLeft, pTargetTop, pWidth < 0 ? Width() : pWidth, pHeight < 0 ? Height() : pHeight,
              hdc_, pSourceLeft, pSourceTop, static_cast<gdi::DWORD>(pRasterOp));
}

void cls_GraphicsDIB::ClearUp() {
  if (hdc_) {
    if (hDib_) {
      gdi::SelectObject(hdc_, previous_);
      gdi::DeleteObject(hDib_);
    }
    gdi::DeleteDC(hdc_);
  }
  hDib_ = 0;
  previous_ = 0;
  hdc_ = 0;
  bits_ = 0;
}

void cls_GraphicsDIB::RandomiseBits(bool pGray) {
  random::randomize();
  uint8_t* rows = pixels();
  if (!rows) return;
  const size_t stride = static_cast<size_t>(BytesPerScanLine());
  const int32_t width = Width();
  const int32_t height = Height();
  auto sample = [] { return static_cast<uint8_t>(std::rint(random::next() * 255.0f)); };
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = rows + static_cast<size_t>(y) * stride;
    for (int32_t x = 0; x < width; ++x, p += 3) {
      if (pGray) {
        p[0] = p[1] = p[2] = sample();
      } else {
        p[0] = 0;
        p[1] = sample();
        p[2] = sample();
      }
    }
  }
}

Ref<cls_GraphicsDIB> cls_GraphicsDIB::Resample(int32_t pNewHeight, int32_t pNewWidth) {
  auto out = make<cls_GraphicsDIB>();
  if (!out->CREATE(pNewWidth, pNewHeight)) return nullptr;
  const int32_t sw = Width();
  const int32_t sh = Height();
  if (pNewWidth == sw && pNewHeight == sh) {
    out->LoadPictureBlt(hdc_, 0, 0, -1, -1, static_cast<int32_t>(gdi::SRCCOPY));
    return out;
  }
  const uint8_t* src = pixels();
  uint8_t* dst = out->pixels();
  if (!src || !dst) raise(err::Subscript);
  const int64_t srcStride = BytesPerScanLine();
  const size_t dstStride = static_cast<size_t>(out->BytesPerScanLine());
  const int32_t nw = pNewWidth;
  const int32_t nh = pNewHeight;
  const float xs = static_cast<float>(static_cast<double>(sw - 1) / nw);
  const float ys = static_cast<float>(static_cast<double>(sh - 1) / nh);

  // Per target column: the byte offset of its left sample and the two weights. Both samples of
  // every column must lie inside a source row (padding included), as byte-checked access has it.
  std::vector<int32_t> offset(static_cast<size_t>(nw));
  std::vector<float> leftWeight(static_cast<size_t>(nw)), rightWeight(static_cast<size_t>(nw));
  int32_t lastColumn = 0;
  for (int32_t j = 0; j < nw; ++j) {
    const float sx = xs * static_cast<float>(j);
    const float x0 = std::floor(sx);
    const float fx = sx - x0;
    const int64_t x = static_cast<int64_t>(x0);
    if ((x + 1) * 3 + 2 >= srcStride) raise(err::Subscript);
    offset[static_cast<size_t>(j)] = static_cast<int32_t>(x * 3);
    leftWeight[static_cast<size_t>(j)] = 1.0f - fx;
    rightWeight[static_cast<size_t>(j)] = fx;
    lastColumn = static_cast<int32_t>(x + 1);
  }
  // The vertical step depends only on the source byte and the row, so for enlargements it runs
  // once per source byte of the row instead of twice per target byte; for strong reductions it runs
  // per target pixel.
  const bool wholeRow = static_cast<int64_t>(nw) * 2 >= sw;
  const size_t rowValues = static_cast<size_t>(lastColumn + 1) * 3;
  std::vector<float> vertical(wholeRow ? rowValues + 1 : 0);  // one more: four-lane loads of the last pixel
  const RowMix mix{offset.data(), leftWeight.data(), rightWeight.data(), nw, rowValues};
#if defined(__x86_64__) && defined(__clang__)
  std::optional<WideWeights> wide;
#endif
  for (int32_t i = 0; i < nh; ++i) {
    const float sy = ys * static_cast<float>(i);
    const float y0f = std::floor(sy);
    const float fy = sy - y0f;
    const int64_t y0 = static_cast<int64_t>(y0f);
    if (y0 + 1 >= sh) raise(err::Subscript);
    const uint8_t* top = src + y0 * srcStride;
    const uint8_t* bottom = top + srcStride;
    const float wTop = 1.0f - fy;
    uint8_t* target = dst + static_cast<size_t>(i) * dstStride;
    if (wholeRow) {
#if defined(__x86_64__) && defined(__clang__)
      if (kWideVectors) {
        if (!wide) wide.emplace(mix);
        mixRowWide(mix, *wide, top, bottom, wTop, fy, vertical.data(), target);
        continue;
      }
#endif
      mixRow(mix, top, bottom, wTop, fy, vertical.data(), target);
    } else {
      for (int32_t j = 0; j < nw; ++j) {
        const size_t at = static_cast<size_t>(offset[static_cast<size_t>(j)]);
        const float l = leftWeight[static_cast<size_t>(j)], r = rightWeight[static_cast<size_t>(j)];
        uint8_t* t = target + static_cast<size_t>(j) * 3;
        for (int c = 0; c < 3; ++c) {
          const float a = nearestSmall(wTop * static_cast<float>(top[at + c]) + fy * static_cast<float>(bottom[at + c]));
          const float b =
              nearestSmall(wTop * static_cast<float>(top[at + 3 + c]) + fy * static_cast<float>(bottom[at + 3 + c]));
          t[c] = clampByte(nearestSmall(l * a + r * b));
        }
      }
    }
  }
  return out;
}

bool cls_GraphicsDIB::CopyToClipboard(bool pAsDIB) {
  const gdi::HDC screen = user::GetDC(0);
  if (!screen) return false;
  const gdi::HDC memory = gdi::CreateCompatibleDC(screen);
  if (!memory) {
    user::ReleaseDC(0, screen);
    return false;
  }
  bool done = false;
  if (pAsDIB) {
    user::MessageBoxA(0, "I don't know how to put a DIB on the clipboard! Copy as bitmap instead!!!", "",
                      user::MB_OK);
  } else {
    const gdi::HBITMAP copy = gdi::CreateCompatibleBitmap(screen, Width(), Height());
    if (copy) {
      const gdi::HGDIOBJ before = gdi::SelectObject(memory, copy);
      PaintPicture(memory, 0, 0, -1, -1, 0, 0, static_cast<int32_t>(gdi::SRCCOPY));
      gdi::SelectObject(memory, before);
      if (user::OpenClipboard(0)) {
        user::EmptyClipboard();
        done = user::SetClipboardData(user::CF_BITMAP, copy) != 0;
        user::CloseClipboard();
      }
      if (!done) gdi::DeleteObject(copy);
    }
  }
  gdi::DeleteDC(memory);
  user::ReleaseDC(0, screen);
  return done;
}

}  // namespace zrv::stavik
