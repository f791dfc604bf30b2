// Drawing calls with arbitrary arguments: the input is a program of calls (figures, blits, regions,
// paths, gradients, icons, frame controls, device-independent rows) on a window-like DC over a
// 61x37 surface that lies inside a larger block. Whatever the coordinates, sizes, modes and
// handles, nothing crashes and the guard rows and columns around the surface keep their bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/draw/DrawObjects.h"
#include "platform/draw/Gdi.h"

using namespace zrv;
using namespace zrv::gdi;

namespace {

// The guard is eight pixels wide on every side, so a row of the block is 77 pixels (61 + 2 * 8),
// and the block has 53 rows.
constexpr int kW = 61, kH = 37, kPad = 8;
constexpr int kStride = kW + 2 * kPad;
constexpr uint32_t kGuard = 0xA5A55A5Au;

// Reads past the end give 0 instead of failing, so a step begun on the last byte still gets all
// its arguments; such a coordinate comes out as -8.
struct FuzzInput {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool more() const { return pos < size; }
  uint8_t byte() { return pos < size ? data[pos++] : 0; }
  // Mostly small coordinates, sometimes extreme ones.
  int coord() {
    const uint8_t kind = byte();
    // The top two bits pick the range: 0 gives -8 to 55, 1 a signed 16-bit value, 2 any 32-bit
    // value, 3 the even numbers 0 to 126. So 0xC5 gives 5 * 2 = 10.
    switch (kind >> 6) {
      case 0: return static_cast<int>(kind & 0x3F) - 8;
      case 1: return static_cast<int16_t>(byte() | byte() << 8);
      case 2: {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | byte();
        int32_t out;
        std::memcpy(&out, &v, 4);
        return out;
      }
      default: return static_cast<int>(kind & 0x3F) * 2;
    }
  }
  uint32_t word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return v;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint32_t> block(static_cast<size_t>(kStride) * (kH + 2 * kPad), kGuard);
  // The surface starts at index 8 * 77 + 8 = 624; only its own pixels are set to white below, so
  // everything else keeps the guard value.
  uint32_t* first = block.data() + static_cast<size_t>(kPad) * kStride + kPad;
  for (int y = 0; y < kH; ++y) std::memset(first + static_cast<size_t>(y) * kStride, 0xFF, kW * 4);
  // The stride is passed in bytes, 308 for each row. The last flag follows the parity of the input
  // length, so both settings are reached without using up a byte.
  auto surface = draw::Surface::wrap(first, kW, kH, kStride * 4, (size & 1) != 0);
  HDC dc = draw::createSurfaceDC(surface);
  HDC mem = CreateCompatibleDC(0);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 23, 17);
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  std::vector<HGDIOBJ> objects;
  std::vector<HICON> icons;

  FuzzInput in{data, size};
  // The cap of 200 steps bounds the running time and the number of handles held, however long the
  // input is.
  for (int step = 0; in.more() && step < 200; ++step) {
    // Bit 7 picks the DC drawn on and the remainder by 40 the call: 0x80 is 128, so Polyline (128
    // % 40 = 8) on the memory DC.
    const uint8_t op = in.byte();
    HDC target = (op & 0x80) ? mem : dc;
    HDC other = (op & 0x80) ? dc : mem;
    POINT pts[6];
    for (auto& p : pts) p = {in.coord(), in.coord()};
    // All points and the four numbers are read before the switch, whether the call uses them or
    // not, so the arguments specific to a case come after them.
    const int a = in.coord(), b = in.coord(), c = in.coord(), d = in.coord();
    switch (op % 40) {
      case 0: MoveToEx(target, a, b, nullptr); LineTo(target, c, d); break;
      case 1: Rectangle(target, a, b, c, d); break;
      case 2: Ellipse(target, a, b, c, d); break;
      case 3: RoundRect(target, a, b, c, d, pts[0].x, pts[0].y); break;
      case 4: Pie(target, a, b, c, d, pts[0].x, pts[0].y, pts[1].x, pts[1].y); break;
      case 5: Chord(target, a, b, c, d, pts[0].x, pts[0].y, pts[1].x, pts[1].y); break;
      case 6: Arc(target, a, b, c, d, pts[0].x, pts[0].y, pts[1].x, pts[1].y); break;
      // The count runs from 2 to 6 and must not exceed the six entries of pts.
      case 7: Polygon(target, pts, 2 + (in.byte() % 5)); break;
      case 8: Polyline(target, pts, 2 + (in.byte() % 5)); break;
      case 9: PolyBezier(target, pts, 4); break;
      // Created pens and brushes stay in the list after another one replaces them in the DC, so
      // that case 37 can pick them and the end can delete them.
      case 10: objects.push_back(CreatePen(in.byte() % 8, a & 0x3F, in.word())); SelectObject(target, objects.back()); break;
      case 11: objects.push_back(CreateSolidBrush(in.word())); SelectObject(target, objects.back()); break;
      case 12: objects.push_back(CreateHatchBrush(in.byte() % 7, in.word())); SelectObject(target, objects.back()); break;
      case 13: objects.push_back(CreatePatternBrush(bmp)); SelectObject(target, objects.back()); break;
      // Valid modes are 1 to 16, so 0 and 17 try the values just outside the range.
      case 14: SetROP2(target, in.byte() % 18); break;
      case 15: SetBkMode(target, in.byte() % 3); SetBkColor(target, in.word()); SetTextColor(target, in.word()); break;
      case 16: SetMapMode(target, in.byte() % 9); SetWindowExtEx(target, a, b, nullptr); SetViewportExtEx(target, c, d, nullptr); break;
      case 17: SetViewportOrgEx(target, a, b, nullptr); SetWindowOrgEx(target, c, d, nullptr); break;
      case 18: BitBlt(target, a, b, c, d, other, pts[0].x, pts[0].y, in.word()); break;
      case 19: StretchBlt(target, a, b, c, d, other, pts[0].x, pts[0].y, pts[1].x, pts[1].y, in.word()); break;
      case 20: TransparentBlt(target, a, b, c, d, other, pts[0].x, pts[0].y, pts[1].x, pts[1].y, in.word()); break;
      // Source and destination are the same DC here, so the two rectangles can overlap and the
      // copy order matters.
      case 21: BitBlt(target, a, b, c, d, target, pts[0].x, pts[0].y, in.word()); break;
      case 22: PatBlt(target, a, b, c, d, in.word()); break;
      case 23: {
        TRIVERTEX v[3];
        for (int i = 0; i < 3; ++i)
          v[i] = {pts[i].x, pts[i].y, static_cast<USHORT>(in.word()), static_cast<USHORT>(in.word()),
                  static_cast<USHORT>(in.word()), 0};
        // An index of 3 lies one past the three vertices, and mode 3 below is not a defined one,
        // so GradientFill has to check both itself.
        GRADIENT_TRIANGLE t{in.byte() % 4u, in.byte() % 4u, in.byte() % 4u};
        GRADIENT_RECT r{in.byte() % 4u, in.byte() % 4u};
        const ULONG mode = in.byte() % 4;
        GradientFill(target, v, 3, mode == GRADIENT_FILL_TRIANGLE ? static_cast<const void*>(&t) : &r, 1, mode);
        break;
      }
      case 24: {
        HRGN r1 = CreateRectRgn(a, b, c, d), r2 = CreateEllipticRgn(pts[0].x, pts[0].y, pts[1].x, pts[1].y);
        HRGN r3 = CreatePolygonRgn(pts, 3 + in.byte() % 4, 1 + in.byte() % 2);
        // The result goes into r1, which is also a source, so combining in place is covered; 1 to
        // 5 are the defined combine modes.
        CombineRgn(r1, r1, r2, 1 + in.byte() % 5);
        CombineRgn(r1, r1, r3, 1 + in.byte() % 5);
        OffsetRgn(r1, pts[2].x, pts[2].y);
        HBRUSH br = CreateSolidBrush(in.word());
        FillRgn(target, r1, br);
        FrameRgn(target, r1, br, in.byte() % 9, in.byte() % 9);
        InvertRgn(target, r2);
        ExtSelectClipRgn(target, (in.byte() & 1) ? r1 : 0, in.byte() % 6);
        // The regions can go at once, even when r1 was just selected for clipping, because the DC
        // keeps a copy of it.
        for (HGDIOBJ o : {static_cast<HGDIOBJ>(r1), r2, r3, br}) DeleteObject(o);
        break;
      }
      case 25: SelectClipRgn(target, 0); IntersectClipRect(target, a, b, c, d); ExcludeClipRect(target, pts[0].x, pts[0].y, pts[1].x, pts[1].y); break;
      // Between BeginPath and EndPath the figures are recorded, not drawn; cases 27 and 28 use the
      // path when a later step reaches them on the same DC.
      case 26: BeginPath(target); Rectangle(target, a, b, c, d); Polygon(target, pts, 4); Ellipse(target, pts[4].x, pts[4].y, pts[5].x, pts[5].y); EndPath(target); break;
      case 27: FillPath(target); StrokeAndFillPath(target); break;
      case 28: DeleteObject(PathToRegion(target)); SelectClipPath(target, in.byte() % 6); break;
      case 29: {
        RECT r{a, b, c, d};
        DrawEdge(target, &r, in.byte() % 16, in.word() & 0xF81F);
        DrawFocusRect(target, &r);
        // FillRect also takes a system color index plus one in place of a brush handle, which
        // these small numbers try out.
        FillRect(target, &r, static_cast<HBRUSH>(in.byte() % 40));
        FrameRect(target, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InvertRect(target, &r);
        break;
      }
      case 30: {
        RECT r{a, b, c, d};
        DrawFrameControl(target, &r, in.byte() % 7, in.word() & 0xFFFF);
        break;
      }
      case 31: {
        ICONINFO ii{TRUE, 0, 0, bmp, (in.byte() & 1) ? bmp : 0};
        HICON icon = CreateIconIndirect(&ii);
        if (icon) icons.push_back(icon);
        if (!icons.empty()) {
          HICON ic = icons[in.byte() % icons.size()];
          // The masks keep the icon's sides within 0 to 127, so extreme coordinates cannot ask for
          // a huge scaled icon.
          DrawIconEx(target, a, b, ic, c & 0x7F, d & 0x7F, 0, 0, in.byte() % 8);
          // 0xB0 lets through only state flags; the low four bits hold the image type and must
          // stay DST_ICON.
          DrawStateA(target, 0, nullptr, ic, 0, a, b, c & 0x7F, d & 0x7F, DST_ICON | (in.byte() & 0xB0));
        }
        DrawStateA(target, 0, nullptr, bmp, 0, a, b, c, d, DST_BITMAP | (in.byte() & 0xB0));
        break;
      }
      case 32: {
        // Device-independent rows of any bit count, with as many bytes as the header asks for.
        BITMAPINFO bi;
        bi.bmiHeader.biWidth = a % 40;
        bi.bmiHeader.biHeight = b % 40;
        static constexpr WORD kBits[] = {1, 4, 8, 16, 24, 32, 7};
        bi.bmiHeader.biBitCount = kBits[in.byte() % 7];
        bi.bmiHeader.biCompression = in.byte() % 4;
        bi.bmiHeader.biClrUsed = in.byte();
        for (auto& q : bi.bmiColors) q = {in.byte(), in.byte(), in.byte(), 0};
        const int w = bi.bmiHeader.biWidth > 0 ? bi.bmiHeader.biWidth : 0;
        const int h = bi.bmiHeader.biHeight < 0 ? -bi.bmiHeader.biHeight : bi.bmiHeader.biHeight;
        // Rows are padded to 32 bits: 5 pixels of 24 bits take (120 + 31) / 32 * 4 = 16 bytes, so
        // a height of -3 gives 48, plus 1. The extra byte keeps the buffer from being empty when a
        // side is 0.
        std::vector<uint8_t> rows((static_cast<size_t>(w) * bi.bmiHeader.biBitCount + 31) / 32 * 4 *
                                      static_cast<size_t>(h) + 1,
                                  in.byte());
        SetDIBitsToDevice(target, pts[0].x, pts[0].y, static_cast<DWORD>(c), static_cast<DWORD>(d), pts[1].x,
                          pts[1].y, 0, static_cast<UINT>(h), rows.data(), &bi, in.byte() % 2);
        StretchDIBits(target, pts[0].x, pts[0].y, c, d, pts[1].x, pts[1].y, pts[2].x, pts[2].y, rows.data(), &bi,
                      DIB_RGB_COLORS, in.word());
        SetDIBits(target, bmp, 0, static_cast<UINT>(h), rows.data(), &bi, DIB_RGB_COLORS);
        break;
      }
      case 33: SetPixel(target, a, b, in.word()); GetPixel(target, c, d); break;
      // The start point is kept within 0 to 63 so that most fills begin on the surface.
      case 34: ExtFloodFill(target, a & 0x3F, b & 0x3F, in.word(), in.byte() % 3); break;
      case 35: SaveDC(target); break;
      // The byte is taken as signed: negative values count back from the latest saved state,
      // positive ones name a level, and levels never saved occur too.
      case 36: RestoreDC(target, static_cast<int8_t>(in.byte())); break;
      case 37:
        // The object may still be selected in a DC, and its handle stays in the list, so later
        // steps and the cleanup can delete it again.
        if (!objects.empty()) DeleteObject(objects[in.byte() % objects.size()]);
        break;
      case 38: SetPolyFillMode(target, in.byte() % 3); SetArcDirection(target, in.byte() % 3); SetBrushOrgEx(target, a, b, nullptr); break;
      default: {
        LOGBRUSH lb{in.byte() % 4u, in.word(), 0};
        objects.push_back(ExtCreatePen(in.word() & 0x000FFF0F, static_cast<DWORD>(a & 0x3F), &lb, 0, nullptr));
        SelectObject(target, objects.back());
        break;
      }
    }
  }

  for (HICON i : icons) DestroyIcon(i);
  // The bitmap has to leave the memory DC before it is deleted, since a selected bitmap cannot be.
  SelectObject(mem, oldBmp);
  DeleteObject(bmp);
  for (HGDIOBJ o : objects) DeleteObject(o);
  DeleteDC(mem);
  DeleteDC(dc);
  for (size_t i = 0; i < block.size(); ++i) {
    const size_t y = i / kStride, x = i % kStride;
    // Rows 8 to 44 and columns 8 to 68 are the surface, where any value is allowed; a changed
    // pixel elsewhere means a call drew outside it.
    const bool inside = y >= kPad && y < kPad + static_cast<size_t>(kH) && x >= kPad && x < kPad + static_cast<size_t>(kW);
    if (!inside && block[i] != kGuard) __builtin_trap();
  }
  return 0;
}
