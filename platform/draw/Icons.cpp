// Icon objects (an AND mask and an XOR colour image) and drawing them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/draw/DrawObjects.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/Paint.h"

namespace zrv::draw {

using namespace gdi;

namespace {

// The size DrawIcon and DI_DEFAULTSIZE use (the platform's standard icon metric).
constexpr int kDefaultIconSize = 32;

// Copies height rows starting at row top into a new surface of the same width, four bytes per
// pixel. The caller must keep top + height within s, since nothing here checks it. A null result
// means the new surface could not be made, and callers have to test for it.
std::shared_ptr<Surface> copySurface(const Surface& s, int top, int height) {
  auto out = Surface::create(s.width(), height);
  if (!out) return nullptr;
  for (int y = 0; y < height; ++y) std::memcpy(out->row(y), s.row(top + y), static_cast<size_t>(s.width()) * 4);
  return out;
}

}  // namespace

bool drawIconOn(DeviceContext& dc, const IconObject& icon, int x, int y, int width, int height, UINT flags) {
  // The size checks also protect the divisions below, which divide by the drawn width and height.
  if (!dc.surface || width <= 0 || height <= 0 || icon.width <= 0 || icon.height <= 0 || !icon.mask) return false;
  const bool useMask = (flags & DI_MASK) != 0;
  const bool useImage = (flags & DI_IMAGE) != 0;
  if (!useMask && !useImage) return false;
  // Clipping to the target rectangle keeps px - x in 0..width-1 and py - y in 0..height-1, so the
  // scaled source coordinates stay inside the icon.
  const Region area = dc.drawable().intersect({x, y, x + width, y + height});
  const bool mono = dc.bitsPixel() == 1;
  const Surface& mask = *icon.mask;
  // A monochrome icon keeps its XOR image in the lower half of the mask.
  const Surface* image = icon.color ? icon.color.get() : &mask;
  // With no colour image, image and mask are the same surface: AND rows start at 0 and XOR rows at
  // icon.height, so a 32-row icon reads its XOR row 5 from surface row 37.
  const int imageTop = icon.color ? 0 : icon.height;
  for (const Region::Band& band : area.bands()) {
    for (int py = band.top; py < band.bottom; ++py) {
      // Nearest-row scaling that rounds down: a 32-row icon drawn 48 high takes row 47 * 32 / 48 =
      // 31 for its last line. The 64-bit product cannot overflow.
      const int sy = static_cast<int>((int64_t{py - y} * icon.height) / height);
      const Pixel* mrow = mask.row(sy);
      const Pixel* irow = image->row(imageTop + sy);
      Pixel* d = dc.surface->row(py);
      for (size_t i = 0; i + 1 < band.xs.size(); i += 2)
        for (int px = band.xs[i]; px < band.xs[i + 1]; ++px) {
          const int sx = static_cast<int>((int64_t{px - x} * icon.width) / width);
          Pixel out = d[px];
          // Alpha blending replaces the AND/XOR step only when both parts are asked for. With
          // DI_MASK or DI_IMAGE alone, even an alpha icon takes the plain path below.
          if (icon.colorHasAlpha && useImage && useMask) {
            const Pixel c = irow[sx];
            const uint32_t a = c >> 24;
            if (a == 255) {
              out = c & 0xFFFFFF;
            } else if (a != 0) {
              auto ch = [&](int shift) {
                // Blends one channel in place, with 127 added for rounding: source 200 at alpha
                // 128 over 100 gives (25600 + 12700 + 127) / 255 = 150.
                return ((((c >> shift) & 0xFF) * a + ((out >> shift) & 0xFF) * (255 - a) + 127) / 255) << shift;
              };
              out = ch(16) | ch(8) | ch(0);
            }
          } else {
            // AND comes before XOR. Mask 0 clears the screen pixel so the colour replaces it; mask
            // white with black colour keeps it; mask white with white colour inverts it, turning
            // 0x336699 into 0xCC9966.
            if (useMask) out &= (mrow[sx] & 0xFFFFFF);
            if (useImage) out = useMask ? out ^ (irow[sx] & 0xFFFFFF) : (irow[sx] & 0xFFFFFF);
          }
          d[px] = mono ? monoOf(out) : (out & 0xFFFFFF);
        }
    }
  }
  return true;
}

}  // namespace zrv::draw

namespace zrv::gdi {

using namespace zrv::draw;

HICON CreateIconIndirect(const ICONINFO* info) {
  if (!info) return 0;
  auto mask = bitmapFrom(info->hbmMask);
  if (!mask) return 0;
  auto icon = std::make_shared<IconObject>();
  icon->isIcon = info->fIcon != FALSE;
  // Limited before the cast, so that a huge unsigned hot spot cannot turn into a negative int.
  icon->hotX = static_cast<int>(std::min<DWORD>(info->xHotspot, 4096));
  icon->hotY = static_cast<int>(std::min<DWORD>(info->yHotspot, 4096));
  if (info->hbmColor) {
    auto color = bitmapFrom(info->hbmColor);
    if (!color) return 0;
    const Surface& cs = *color->surface;
    icon->width = cs.width();
    icon->height = cs.height();
    icon->color = copySurface(cs, 0, cs.height());
    // The mask may be of another size: it is taken as the colour image's.
    auto m = Surface::create(icon->width, icon->height);
    if (!icon->color || !m) return 0;
    const Surface& ms = *mask->surface;
    // Mask pixels are normalised to black or white, because drawing ANDs them with the screen and
    // any value in between would keep only some of its bits.
    for (int y = 0; y < icon->height; ++y)
      for (int x = 0; x < icon->width; ++x) m->row(y)[x] = ms.pixel(x, y) & 0xFFFFFF ? 0xFFFFFFu : 0u;
    icon->mask = m;
    // The top byte counts as alpha only if some pixel has it set. A 32-bit bitmap that leaves it 0
    // throughout would otherwise draw as fully transparent.
    if (color->bitsPixel == 32)
      for (int y = 0; y < cs.height() && !icon->colorHasAlpha; ++y)
        for (int x = 0; x < cs.width(); ++x)
          if (cs.row(y)[x] >> 24) {
            icon->colorHasAlpha = true;
            // Leaves only the inner loop; the outer one stops through its colorHasAlpha condition.
            break;
          }
  } else {
    const Surface& ms = *mask->surface;
    // Without a colour bitmap the mask holds two images stacked, AND above XOR, so it needs at
    // least two rows. A 32 x 64 mask makes a 32 x 32 icon; an odd last row is dropped.
    if (ms.height() < 2) return 0;
    icon->width = ms.width();
    icon->height = ms.height() / 2;
    icon->mask = copySurface(ms, 0, icon->height * 2);
    if (!icon->mask) return 0;
  }
  return registerIcon(icon);
}

BOOL GetIconInfo(HICON handle, ICONINFO* out) {
  auto icon = iconFrom(handle);
  if (!icon || !out) return FALSE;
  out->fIcon = icon->isIcon ? TRUE : FALSE;
  // An icon reports its centre and ignores the stored hot spot; only cursors give back the one
  // they were created with.
  out->xHotspot = static_cast<DWORD>(icon->isIcon ? icon->width / 2 : icon->hotX);
  out->yHotspot = static_cast<DWORD>(icon->isIcon ? icon->height / 2 : icon->hotY);
  // The whole mask surface is copied, so a monochrome icon returns both halves in one
  // double-height bitmap, the layout CreateIconIndirect takes. The new bitmaps are copies, so
  // changing them leaves the icon as it is.
  out->hbmMask = createBitmapFromSurface(copySurface(*icon->mask, 0, icon->mask->height()), 1);
  out->hbmColor = icon->color ? createBitmapFromSurface(copySurface(*icon->color, 0, icon->height), 32) : 0;
  return out->hbmMask ? TRUE : FALSE;
}

BOOL DestroyIcon(HICON icon) {
  // The lookup comes first, so release is reached only for a handle that names an icon.
  if (!iconFrom(icon)) return FALSE;
  return table().release(icon) ? TRUE : FALSE;
}

HICON CopyIcon(HICON icon) {
  auto i = iconFrom(icon);
  if (!i) return 0;
  // Icons never change after creation, so a copy may share the images.
  return registerIcon(std::make_shared<IconObject>(*i));
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON handle, int width, int height, UINT step, HBRUSH flicker, UINT flags) {
  (void)step;
  (void)flicker;
  auto dc = dcFrom(hdc);
  auto icon = iconFrom(handle);
  if (!dc || !icon) return FALSE;
  // Zero asks for a default, chosen separately for each dimension, before the conversion to device
  // units; a negative size is refused.
  if (width == 0) width = (flags & DI_DEFAULTSIZE) ? kDefaultIconSize : icon->width;
  if (height == 0) height = (flags & DI_DEFAULTSIZE) ? kDefaultIconSize : icon->height;
  if (width < 0 || height < 0) return FALSE;
  const POINT p = dc->toDevice(POINT{x, y});
  return drawIconOn(*dc, *icon, p.x, p.y, dc->scaleX(width), dc->scaleY(height), flags) ? TRUE : FALSE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
  // Zero sizes together with DI_DEFAULTSIZE make DrawIconEx use 32 x 32, whatever the icon's own
  // size.
  return DrawIconEx(hdc, x, y, icon, 0, 0, 0, 0, DI_NORMAL | DI_COMPAT | DI_DEFAULTSIZE);
}

}  // namespace zrv::gdi
