// Handles, drawing objects, bitmaps and device contexts.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/HandleCache.h"
#include "platform/draw/DrawObjects.h"
#include "platform/draw/Gdi.h"

namespace zrv::draw {

using namespace gdi;

namespace {

// The size of the display surface CreateDCA makes when none is set, and the size GetDeviceCaps
// reports for memory DCs. A change through setScreenSize does not resize a surface that already
// exists.
std::atomic<int> gScreenWidth{1024};
std::atomic<int> gScreenHeight{768};
// Guards the gDisplay pointer only, not the pixels of the surface behind it.
std::mutex gDisplayMutex;
// Every DC from CreateDCA holds its own reference to the surface it found here, so replacing this
// pointer leaves those DCs drawing on the old one.
std::shared_ptr<Surface> gDisplay;

// Stock objects live as long as the process; their handles are registered once.
struct StockObjects {
  // Indexed by the stock object number. An index that the constructor gives no object stays 0, and
  // GetStockObject hands that 0 on as its failure value.
  HGDIOBJ handles[DC_PEN + 1] = {};
  HBITMAP defaultBitmap = 0;
  std::shared_ptr<BitmapObject> defaultBitmapObject;
  std::shared_ptr<FontObject> systemFont;

  StockObjects() {
    // The stock flag is what makes DeleteObject answer TRUE without releasing anything, so a
    // program that deletes a stock handle cannot take it from the others.
    auto brush = [this](int index, UINT style, COLORREF color) {
      auto b = std::make_shared<BrushObject>();
      b->style = style;
      b->color = color;
      b->stock = true;
      handles[index] = registerObject(b);
    };
    brush(WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255));
    brush(LTGRAY_BRUSH, BS_SOLID, RGB(192, 192, 192));
    brush(GRAY_BRUSH, BS_SOLID, RGB(128, 128, 128));
    brush(DKGRAY_BRUSH, BS_SOLID, RGB(64, 64, 64));
    brush(BLACK_BRUSH, BS_SOLID, RGB(0, 0, 0));
    brush(NULL_BRUSH, BS_NULL, 0);
    brush(DC_BRUSH, BS_SOLID, RGB(255, 255, 255));
    // With dcColor set, brushColor reads the colour from the DC's own state instead of the brush,
    // so this one shared object can show a different colour in each DC.
    std::static_pointer_cast<BrushObject>(objectFrom(handles[DC_BRUSH]))->dcColor = true;
    auto pen = [this](int index, UINT style, COLORREF color) {
      auto p = std::make_shared<PenObject>();
      p->style = style;
      p->color = color;
      p->stock = true;
      handles[index] = registerObject(p);
    };
    pen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
    pen(BLACK_PEN, PS_SOLID, RGB(0, 0, 0));
    pen(NULL_PEN, PS_NULL, 0);
    pen(DC_PEN, PS_SOLID, RGB(0, 0, 0));
    std::static_pointer_cast<PenObject>(objectFrom(handles[DC_PEN]))->dcColor = true;
    // The fonts: the system font is a 16-pixel proportional face, the GUI font the dialog face.
    auto font = [this](int index, const char* face, LONG height, LONG weight, BYTE pitch) {
      auto f = std::make_shared<FontObject>();
      f->logFont.lfHeight = height;
      f->logFont.lfWeight = weight;
      f->logFont.lfCharSet = ANSI_CHARSET;
      f->logFont.lfPitchAndFamily = pitch;
      std::strncpy(f->logFont.lfFaceName, face, LF_FACESIZE - 1);
      f->stock = true;
      handles[index] = registerObject(f);
      return f;
    };
    systemFont = font(SYSTEM_FONT, "System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
    font(DEVICE_DEFAULT_FONT, "System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
    font(OEM_FIXED_FONT, "Terminal", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    font(ANSI_FIXED_FONT, "Courier", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    font(ANSI_VAR_FONT, "MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    font(SYSTEM_FIXED_FONT, "Fixedsys", 15, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    // By the LOGFONT convention a negative height asks for a character height, where the positive
    // heights above ask for a cell height.
    font(DEFAULT_GUI_FONT, "MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);

    defaultBitmapObject = std::make_shared<BitmapObject>();
    // The one-pixel monochrome bitmap that a new memory DC starts with. All memory DCs share it at
    // once, which works because stock bitmaps are exempt from the selectedIn bookkeeping.
    defaultBitmapObject->surface = Surface::create(1, 1);
    defaultBitmapObject->surface->fill(0xFFFFFF);
    defaultBitmapObject->bitsPixel = 1;
    defaultBitmapObject->stock = true;
    defaultBitmap = registerObject(defaultBitmapObject);
  }
};

// Built on the first call, and the language makes that construction happen once even when threads
// race to it.
StockObjects& stock() {
  static StockObjects* objects = new StockObjects();  // never destroyed: handles stay valid at exit
  return *objects;
}

// Each selection is kept twice: the handle is what SelectObject returns as the previous object,
// and the shared pointer keeps the object usable after DeleteObject has released its handle. The
// two must change together. The bitmap is left to CreateCompatibleDC.
void initDcState(DcState& s) {
  StockObjects& st = stock();
  s.penHandle = st.handles[BLACK_PEN];
  s.pen = penFrom(s.penHandle);
  s.brushHandle = st.handles[WHITE_BRUSH];
  s.brush = brushFrom(s.brushHandle);
  s.fontHandle = st.handles[SYSTEM_FONT];
  s.font = st.systemFont;
}

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. Shifting a shape by whole
// pixels therefore never changes how its edges round, which rounding away from zero would do.
int64_t objRound(double v) { return static_cast<int64_t>(std::floor(v + 0.5)); }

// Half the int range is kept so that the difference of two clamped values still fits: 1073741823 -
// (-1073741824) is exactly 2147483647.
int clampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
}

// Device-dependent monochrome rows: one bit a pixel, most significant bit first, rows padded
// to 16 bits; a set bit is white.
void readMonoRows(Surface& s, const uint8_t* bits, size_t rowBytes) {
  for (int y = 0; y < s.height(); ++y) {
    const uint8_t* src = bits + static_cast<size_t>(y) * rowBytes;
    Pixel* row = s.row(y);
    // For x = 10 the byte is src[1] and the mask is 0x80 >> 2 = 0x20, the third bit from the left.
    for (int x = 0; x < s.width(); ++x) row[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFFu : 0u;
  }
}

}  // namespace

BitmapObject::~BitmapObject() {
  // The table entry for the pixel memory goes with the last owner of the bitmap, not with its GDI
  // handle: a DC state stored by SaveDC can keep both alive after DeleteObject.
  if (bitsHandle) table().release(bitsHandle);
}

HandleTable& table() { return HandleTable::instance(); }

// The conversions move a whole pixel per 4-byte load or store (the last pixel of a row alone, as
// its fourth byte may lie past the row); the result is the same as three bytes at a time.
void BitmapObject::loadNativeRows(int64_t first, int64_t end) {
  if (!native || !surface) return;
  const int w = surface->width(), h = surface->height();
  if (w <= 0) return;
  // The end row is exclusive, and both limits are clamped, so a caller may pass a range that
  // overhangs the bitmap: rows -5 to 3 of a 10-row bitmap become 0 to 3, and an inverted range
  // does nothing.
  const int y0 = static_cast<int>(std::clamp<int64_t>(first, 0, h)), y1 = static_cast<int>(std::clamp<int64_t>(end, 0, h));
  for (int y = y0; y < y1; ++y) {
    // Surface row 0 is the top of the picture. In a bottom-up section of 10 rows it is read from
    // native row 9.
    const uint8_t* src = native.get() + static_cast<size_t>(nativeBottomUp ? h - 1 - y : y) * nativeStride;
    Pixel* d = surface->row(y);
    const int last = w - 1;
    for (int x = 0; x < last; ++x) {
      uint32_t v;
      // A pixel starts at any multiple of 3, so memcpy is used in place of an unaligned 32-bit
      // read. On a little-endian machine the bytes 10 20 30 40 (hex) load as 0x40302010, and the
      // mask drops the 40 that belongs to the next pixel.
      std::memcpy(&v, src + static_cast<size_t>(x) * 3, 4);
      d[x] = v & 0xFFFFFFu;
    }
    const uint8_t* p = src + static_cast<size_t>(last) * 3;
    d[last] = static_cast<Pixel>(p[0]) | static_cast<Pixel>(p[1]) << 8 | static_cast<Pixel>(p[2]) << 16;
  }
}

void BitmapObject::storeNativeRows(int64_t first, int64_t end) {
  // The mirror of loadNativeRows, with the same clamping and row flip. Bitmaps other than 24-bit
  // DIB sections have no native rows and return here.
  if (!native || !surface) return;
  const int w = surface->width(), h = surface->height();
  if (w <= 0) return;
  const int y0 = static_cast<int>(std::clamp<int64_t>(first, 0, h)), y1 = static_cast<int>(std::clamp<int64_t>(end, 0, h));
  for (int y = y0; y < y1; ++y) {
    uint8_t* d = native.get() + static_cast<size_t>(nativeBottomUp ? h - 1 - y : y) * nativeStride;
    const Pixel* src = surface->row(y);
    const int last = w - 1;
    // Each store's fourth byte is overwritten by the next pixel's.
    for (int x = 0; x < last; ++x) {
      const uint32_t v = src[x];
      std::memcpy(d + static_cast<size_t>(x) * 3, &v, 4);
    }
    // Written byte by byte, the last pixel leaves the row's padding as it was.
    uint8_t* p = d + static_cast<size_t>(last) * 3;
    p[0] = static_cast<uint8_t>(src[last]);
    p[1] = static_cast<uint8_t>(src[last] >> 8);
    p[2] = static_cast<uint8_t>(src[last] >> 16);
  }
}

namespace {
// Keeps a 24-bit DIB section's pixels and its drawing copy in step around one call.
struct NativeSync {
  // Keeps the looked-up object alive, whatever its type, until the pixels have been written back.
  std::shared_ptr<void> holder;
  std::shared_ptr<BitmapObject> bitmap;
  NativeSync(std::shared_ptr<void> h, std::shared_ptr<BitmapObject> b) : holder(std::move(h)), bitmap(std::move(b)) {
    bitmap->loadNative();
  }
  // The destructor body runs before the members are destroyed, so the bitmap still exists here.
  // Copying is disabled because each copy would write the pixels back again.
  ~NativeSync() { bitmap->storeNative(); }
  NativeSync(const NativeSync&) = delete;
  NativeSync& operator=(const NativeSync&) = delete;
};

// Wraps a looked-up object so that its lifetime brackets one drawing call: the native pixels are
// loaded now and stored when the last copy of the returned pointer goes. A caller that holds on to
// the pointer delays the store. Without native rows the object comes back unwrapped.
template <class T>
std::shared_ptr<T> withNativeSync(std::shared_ptr<T> object, const std::shared_ptr<BitmapObject>& bitmap) {
  if (!object || !bitmap || !bitmap->native) return object;
  T* raw = object.get();
  auto sync = std::make_shared<NativeSync>(std::move(object), bitmap);
  // The aliasing constructor: the pointer gives access to the object but owns the NativeSync, so
  // dropping it runs the write-back.
  return std::shared_ptr<T>(sync, raw);
}
}  // namespace

namespace {

template <class T>
std::shared_ptr<T> cachedLookup(Handle h) {
  return HandleCache<T>::lookup(table(), h);
}

// Registers a DC and marks it live under its handle.
HDC registerDC(const std::shared_ptr<DeviceContext>& dc) {
  // The handle exists only once the table has taken the object, so it is filled in afterwards.
  dc->handle = table().addShared(dc);
  dc->liveHandle.store(dc->handle, std::memory_order_release);
  return dc->handle;
}

}  // namespace

// The lookup for calls that touch pixels. When a 24-bit DIB section is selected, it converts the
// pixels on the way in and again on the way out; calls that need only the state use dcStateFrom
// and avoid both.
std::shared_ptr<DeviceContext> dcFrom(HDC h) {
  if (!h) return nullptr;
  auto dc = cachedLookup<DeviceContext>(h);
  if (!dc) return nullptr;
  // Copied out first, because the next line moves dc and the order in which arguments are
  // evaluated is not fixed.
  auto bitmap = dc->state.bitmap;
  return withNativeSync(std::move(dc), bitmap);
}

std::shared_ptr<DeviceContext> dcStateFrom(HDC h) { return h ? cachedLookup<DeviceContext>(h) : nullptr; }

std::shared_ptr<BitmapObject> bitmapFrom(HGDIOBJ h) {
  // The bitmap is both the object handed out and the one kept in step, so it is passed twice
  // below.
  auto b = objectAs<BitmapObject>(h, OBJ_BITMAP);
  return withNativeSync(b, b);
}

std::shared_ptr<GdiObject> objectFrom(HGDIOBJ h) { return h ? cachedLookup<GdiObject>(h) : nullptr; }

std::shared_ptr<IconObject> iconFrom(HICON h) { return h ? table().get<IconObject>(h) : nullptr; }

HGDIOBJ registerObject(std::shared_ptr<GdiObject> object) {
  GdiObject* raw = object.get();
  const HGDIOBJ h = table().addShared(std::move(object));
  // After the move the raw pointer is good only if the table took ownership, hence the test. The
  // release store pairs with the acquire load in SelectObject.
  if (h != 0) raw->liveHandle.store(h, std::memory_order_release);
  return h;
}

HICON registerIcon(std::shared_ptr<IconObject> icon) { return table().addShared(std::move(icon)); }

void setScreenSize(int width, int height) {
  if (width > 0 && height > 0) {
    gScreenWidth = width;
    gScreenHeight = height;
  }
}

void setDisplaySurface(std::shared_ptr<Surface> surface) {
  // DCs made earlier keep their surface. Passing null makes the next CreateDCA build a fresh one.
  std::lock_guard<std::mutex> lock(gDisplayMutex);
  gDisplay = std::move(surface);
}

HDC createSurfaceDC(std::shared_ptr<Surface> surface) {
  if (!surface) return 0;
  auto dc = std::make_shared<DeviceContext>();
  initDcState(dc->state);
  dc->surface = std::move(surface);
  // Not being a memory DC, it has no bitmap in its state and SelectObject refuses to give it one;
  // its surface stays fixed.
  dc->memoryDC = false;
  return registerDC(dc);
}

HBITMAP createBitmapFromSurface(std::shared_ptr<Surface> surface, int bitsPixel) {
  if (!surface) return 0;
  auto b = std::make_shared<BitmapObject>();
  b->surface = std::move(surface);
  // Surfaces hold 32-bit pixels whatever is asked for, so the depth is reduced to the two kinds
  // told apart later: 1 stays 1, and 24, for example, becomes 32.
  b->bitsPixel = bitsPixel == 1 ? 1 : 32;
  return registerObject(b);
}

// ---- coordinates -------------------------------------------------------------------------------

COLORREF DeviceContext::penColor() const noexcept {
  if (!state.pen) return 0;
  return state.pen->dcColor ? state.dcPenColor : state.pen->color;
}

COLORREF DeviceContext::brushColor(const BrushObject& brush) const noexcept {
  if (brush.dcColor) return state.dcBrushColor;
  // Looked up at each call rather than stored in the brush.
  if (brush.sysColorIndex >= 0) return GetSysColor(brush.sysColorIndex);
  return brush.color;
}

// Maps logical to surface coordinates without rounding. With window origin 10, window extent 100,
// viewport extent 200, viewport origin 5 and device origin 30, x = 60 gives 50 * 200 / 100 + 5 +
// 30 = 135. A zero window extent would divide by zero, so then only the origins apply.
PathPoint DeviceContext::toDevice(double x, double y) const noexcept {
  const DcState& s = state;
  double dx = x - s.windowOrg.x, dy = y - s.windowOrg.y;
  if (s.mapMode != MM_TEXT && s.windowExt.cx != 0 && s.windowExt.cy != 0) {
    dx = dx * s.viewportExt.cx / s.windowExt.cx;
    dy = dy * s.viewportExt.cy / s.windowExt.cy;
  }
  return {dx + s.viewportOrg.x + deviceOrigin.x, dy + s.viewportOrg.y + deviceOrigin.y};
}

POINT DeviceContext::toDevice(POINT p) const noexcept {
  const PathPoint d = toDevice(static_cast<double>(p.x), static_cast<double>(p.y));
  // Rounded once, after the whole mapping, so no error builds up between scaling and shifting.
  return {clampToInt(objRound(d.x)), clampToInt(objRound(d.y))};
}

int DeviceContext::scaleX(int length) const noexcept {
  const DcState& s = state;
  if (s.mapMode == MM_TEXT || s.windowExt.cx == 0) return std::abs(length);
  // The sign goes before rounding, so mirrored axes give the same length as plain ones: 3 * -1 / 2
  // becomes 1.5 and then 2, where rounding -1.5 first would leave 1.
  return clampToInt(objRound(std::abs(static_cast<double>(length) * s.viewportExt.cx / s.windowExt.cx)));
}

int DeviceContext::scaleY(int length) const noexcept {
  const DcState& s = state;
  if (s.mapMode == MM_TEXT || s.windowExt.cy == 0) return std::abs(length);
  return clampToInt(objRound(std::abs(static_cast<double>(length) * s.viewportExt.cy / s.windowExt.cy)));
}

Rect DeviceContext::surfaceBounds() const noexcept {
  // A DC without a surface gets an empty box, which leaves drawable with nothing to draw on.
  if (!surface) return {};
  return {0, 0, surface->width(), surface->height()};
}

Region DeviceContext::drawable() const {
  // Mostly every part is a rectangle (a window's client area, no clip region or a box): their
  // intersection is one box, with no region combined.
  const bool rectClip = !state.clip || state.clip->isRect() || state.clip->empty();
  if ((!deviceClip || deviceClip->isRect() || deviceClip->empty()) && rectClip) {
    Rect box = surfaceBounds();
    // The device clip is already in surface coordinates. The clip in the state is relative to the
    // DC's origin and has to be shifted first.
    if (deviceClip) box = box.intersect(deviceClip->bounds());
    if (state.clip) {
      Rect c = state.clip->bounds();
      // Summed in 64 bits because a very large clip box can pass the int range: a right edge of
      // 2147483000 with an origin of 1000 gives 2147484000. Such a box is not narrowed but left to
      // the general path below.
      const int64_t l = int64_t{c.left} + deviceOrigin.x, t = int64_t{c.top} + deviceOrigin.y;
      const int64_t r = int64_t{c.right} + deviceOrigin.x, b = int64_t{c.bottom} + deviceOrigin.y;
      if (l >= INT32_MIN && r <= INT32_MAX && t >= INT32_MIN && b <= INT32_MAX) {
        box = box.intersect(Rect{static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b)});
        return Region(box);
      }
    } else {
      return Region(box);
    }
  }
  // Reached with a complex region or a shifted box that does not fit an int. It starts again from
  // the surface bounds and takes nothing from the box above.
  Region r(surfaceBounds());
  if (deviceClip) r = Region::combine(r, *deviceClip, Region::Op::And);
  if (state.clip) {
    Region c = *state.clip;
    c.offset(deviceOrigin.x, deviceOrigin.y);
    r = Region::combine(r, c, Region::Op::And);
  }
  return r;
}

}  // namespace zrv::draw

namespace zrv::gdi {

using namespace zrv::draw;

// ---- device contexts ---------------------------------------------------------------------------

HDC CreateDCA(const char* driver, const char* device, const char* output, const void* mode) {
  (void)device;
  (void)output;
  (void)mode;
  if (!driver) return 0;
  const char* want = "DISPLAY";
  for (size_t i = 0;; ++i) {
    const char a = driver[i], b = want[i];
    // Lower-case letters are raised by hand, so the comparison does not depend on the locale. The
    // terminator is compared too: "display" matches, while "displays" fails at its last letter
    // against the 0.
    if ((a >= 'a' && a <= 'z' ? static_cast<char>(a - 32) : a) != b) return 0;
    if (!b) break;
  }
  std::shared_ptr<Surface> display;
  {
    // Held across the creation so that two first callers end up with one surface. If creation
    // fails, gDisplay stays null, this call returns 0 and the next one tries again.
    std::lock_guard<std::mutex> lock(gDisplayMutex);
    if (!gDisplay) {
      gDisplay = Surface::create(gScreenWidth, gScreenHeight);
      if (gDisplay) gDisplay->fill(0xFFFFFF);
    }
    display = gDisplay;
  }
  return createSurfaceDC(std::move(display));
}

HDC CreateCompatibleDC(HDC hdc) {
  // A null handle is accepted, but a handle that names no DC is refused. Nothing else is taken
  // from the given DC.
  if (hdc && !dcStateFrom(hdc)) return 0;
  auto dc = std::make_shared<DeviceContext>();
  initDcState(dc->state);
  StockObjects& st = stock();
  dc->state.bitmap = st.defaultBitmapObject;
  dc->state.bitmapHandle = st.defaultBitmap;
  dc->surface = st.defaultBitmapObject->surface;
  dc->memoryDC = true;
  return registerDC(dc);
}

BOOL DeleteDC(HDC hdc) {
  auto dc = dcStateFrom(hdc);
  if (!dc) return FALSE;
  // Frees the bitmap for other DCs and for DeleteObject, which refuses a bitmap that is still
  // marked as selected.
  if (dc->state.bitmap && !dc->state.bitmap->stock && dc->state.bitmap->selectedIn == hdc)
    dc->state.bitmap->selectedIn = 0;
  dc->liveHandle.store(0, std::memory_order_release);
  table().release(hdc);
  return TRUE;
}

int SaveDC(HDC hdc) {
  auto dc = dcStateFrom(hdc);
  if (!dc) return 0;
  // The copy shares ownership of the selected objects, so they outlive a DeleteObject until the
  // level is restored or dropped. The surface is not part of the state, which is why RestoreDC has
  // to set it again.
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int savedDC) {
  auto dc = dcStateFrom(hdc);
  if (!dc) return FALSE;
  const int count = static_cast<int>(dc->saved.size());
  // Negative values count back from the newest level: with 3 saved, -1 means 3 and -3 means 1.
  // Zero, and -4 in this case, fall outside 1 to count and are refused before anything changes.
  const int level = savedDC < 0 ? count + savedDC + 1 : savedDC;
  if (level < 1 || level > count) return FALSE;
  DcState restored = dc->saved[static_cast<size_t>(level - 1)];
  // Drops the restored level and all above it: restoring level 2 of 3 leaves 1.
  dc->saved.resize(static_cast<size_t>(level - 1));
  // The saved bitmap comes back only when it is still free to be selected here.
  if (restored.bitmap != dc->state.bitmap) {
    auto& prev = dc->state.bitmap;
    auto& next = restored.bitmap;
    // Another DC has taken the bitmap in the meantime. The current bitmap and its handle stay, and
    // the rest of the saved state is still restored.
    if (next && !next->stock && next->selectedIn != 0 && next->selectedIn != hdc) {
      next = prev;
      restored.bitmapHandle = dc->state.bitmapHandle;
    } else {
      if (prev && !prev->stock) prev->selectedIn = 0;
      if (next && !next->stock) next->selectedIn = hdc;
      // Drawing goes through dc->surface, so it must follow the bitmap.
      if (next) dc->surface = next->surface;
    }
  }
  dc->state = std::move(restored);
  return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
  auto dc = dcStateFrom(hdc);
  if (!dc) return 0;
  {
    // Selecting again what is selected (a pen restored after every line) changes nothing and
    // answers the handle itself, while the selected object still lives under it.
    const DcState& s = dc->state;
    auto same = [obj](HGDIOBJ selected, const GdiObject* o) {
      // Equal numbers are not enough: the DC may still hold an object whose handle was deleted and
      // since given to another. DeleteObject clears liveHandle, so such a handle falls through to
      // the full lookup.
      return obj != 0 && selected == obj && o && o->liveHandle.load(std::memory_order_acquire) == obj;
    };
    if (same(s.penHandle, s.pen.get()) || same(s.brushHandle, s.brush.get()) || same(s.fontHandle, s.font.get()))
      return obj;
  }
  auto o = objectFrom(obj);
  if (!dc || !o) return 0;
  DcState& s = dc->state;
  switch (o->kind) {
    case OBJ_PEN:
    case OBJ_EXTPEN: {
      HGDIOBJ prev = s.penHandle;
      s.pen = std::static_pointer_cast<PenObject>(o);
      s.penHandle = obj;
      return prev;
    }
    case OBJ_BRUSH: {
      HGDIOBJ prev = s.brushHandle;
      s.brush = std::static_pointer_cast<BrushObject>(o);
      s.brushHandle = obj;
      return prev;
    }
    case OBJ_FONT: {
      HGDIOBJ prev = s.fontHandle;
      s.font = std::static_pointer_cast<FontObject>(o);
      s.fontHandle = obj;
      return prev;
    }
    case OBJ_BITMAP: {
      if (!dc->memoryDC) return 0;
      auto b = std::static_pointer_cast<BitmapObject>(o);
      // Must come before the next test: a bitmap selected here carries this DC's handle in
      // selectedIn and would otherwise be refused.
      if (b == s.bitmap) return obj;
      if (!b->stock && b->selectedIn != 0) return 0;  // already in another DC
      HGDIOBJ prev = s.bitmapHandle;
      // The old bitmap is unmarked and the new one marked in the same step, which keeps the rule
      // that an ordinary bitmap is in one DC at most.
      if (s.bitmap && !s.bitmap->stock) s.bitmap->selectedIn = 0;
      if (!b->stock) b->selectedIn = hdc;
      s.bitmap = b;
      s.bitmapHandle = obj;
      dc->surface = b->surface;
      return prev;
    }
    case OBJ_REGION: {
      const Region& r = std::static_pointer_cast<RegionObject>(o)->region;
      // The region is copied into the state, so the program may change or delete its own
      // afterwards. The result is the kind of region, not a previous handle.
      s.clip = r;
      if (r.empty()) return NULLREGION;
      return r.isRect() ? SIMPLEREGION : COMPLEXREGION;
    }
    default: return 0;
  }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  auto dc = dcStateFrom(hdc);
  if (!dc) return 0;
  switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return dc->state.penHandle;
    case OBJ_BRUSH: return dc->state.brushHandle;
    case OBJ_FONT: return dc->state.fontHandle;
    case OBJ_BITMAP: return dc->state.bitmapHandle;
    default: return 0;
  }
}

int GetDeviceCaps(HDC hdc, int index) {
  auto dc = dcStateFrom(hdc);
  if (!dc) return 0;
  // A memory DC describes the screen, not the bitmap selected into it.
  const int w = dc->memoryDC ? gScreenWidth.load() : dc->surface->width();
  const int h = dc->memoryDC ? gScreenHeight.load() : dc->surface->height();
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres at 96 dots per inch, matching LOGPIXELSX: 1024 pixels give 270.9, rounded to
    // 271, and 768 give 203.2, rounded to 203.
    case HORZSIZE: return static_cast<int>(std::lround(w * 25.4 / 96.0));
    case VERTSIZE: return static_cast<int>(std::lround(h * 25.4 / 96.0));
    case HORZRES:
    case DESKTOPHORZRES: return w;
    case VERTRES:
    case DESKTOPVERTRES: return h;
    case BITSPIXEL: return dc->bitsPixel() == 1 ? 1 : 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7807;
    case CLIPCAPS: return 1;
    case RASTERCAPS: return 0x7E99;  // bit blits, big bitmaps, DIBs, stretching, flood fill, gradients
    case ASPECTX:
    case ASPECTY: return 36;
    // The diagonal of the 36 by 36 aspect above: the square root of 2592 is about 50.9.
    case ASPECTXY: return 51;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case VREFRESH: return 60;
    case BLTALIGNMENT: return 0;
    default: return 0;
  }
}

// ---- objects -----------------------------------------------------------------------------------

BOOL DeleteObject(HGDIOBJ obj) {
  auto o = objectFrom(obj);
  if (!o) return FALSE;
  if (o->stock) return TRUE;
  // Only bitmaps are refused while selected. Pens, brushes and fonts lose their handle at once,
  // and the DC goes on drawing with them through its shared pointer.
  if (o->kind == OBJ_BITMAP && std::static_pointer_cast<BitmapObject>(o)->selectedIn != 0) return FALSE;
  // Cleared before the release, so that SelectObject's shortcut stops accepting the handle even
  // where a DC still holds the object.
  o->liveHandle.store(0, std::memory_order_release);
  table().release(obj);
  return TRUE;
}

UINT GetObjectType(HGDIOBJ obj) {
  if (auto o = objectFrom(obj)) return o->kind;
  if (auto dc = dcStateFrom(obj)) return dc->memoryDC ? OBJ_MEMDC : OBJ_DC;
  return 0;
}

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index > DC_PEN) return 0;
  return stock().handles[index];
}

int GetObjectA(HGDIOBJ obj, int size, void* out) {
  auto o = objectFrom(obj);
  if (!o || size < 0) return 0;
  // Copies a record as far as the caller's buffer goes and returns the bytes written. With a null
  // buffer it returns the full size, so a program can ask first and allocate after.
  auto give = [&](const auto& record) -> int {
    const int n = static_cast<int>(sizeof(record));
    if (!out) return n;
    const int copied = std::min(n, size);
    std::memcpy(out, &record, static_cast<size_t>(copied));
    return copied;
  };
  switch (o->kind) {
    case OBJ_PEN: {
      auto p = std::static_pointer_cast<PenObject>(o);
      LOGPEN lp;
      lp.lopnStyle = p->style;
      lp.lopnWidth.x = p->width;
      lp.lopnColor = p->color;
      return give(lp);
    }
    case OBJ_EXTPEN: {
      auto p = std::static_pointer_cast<PenObject>(o);
      EXTLOGPEN lp;
      lp.elpPenStyle = p->style;
      lp.elpWidth = static_cast<DWORD>(p->width);
      lp.elpBrushStyle = BS_SOLID;
      lp.elpColor = p->color;
      return give(lp);
    }
    case OBJ_BRUSH: {
      auto b = std::static_pointer_cast<BrushObject>(o);
      LOGBRUSH lb;
      lb.lbStyle = b->style;
      lb.lbColor = b->sysColorIndex >= 0 ? GetSysColor(b->sysColorIndex) : b->color;
      // A pattern brush reports the handle of the bitmap it was made from, the same field
      // CreateBrushIndirect reads for BS_PATTERN.
      lb.lbHatch = b->style == BS_PATTERN ? static_cast<uint32_t>(b->patternBitmap) : static_cast<uint32_t>(b->hatch);
      return give(lb);
    }
    case OBJ_FONT: return give(std::static_pointer_cast<FontObject>(o)->logFont);
    case OBJ_BITMAP: {
      auto b = std::static_pointer_cast<BitmapObject>(o);
      BITMAP bm;
      bm.bmType = 0;
      bm.bmWidth = b->surface->width();
      bm.bmHeight = b->surface->height();
      bm.bmPlanes = 1;
      bm.bmBitsPixel = static_cast<WORD>(b->bitsPixel);
      // Device-dependent rows are padded to 16 bits, DIB section rows to 32.
      const int bits = bm.bmWidth * b->bitsPixel;
      // At 33 pixels of one bit, a device-dependent row takes (48 / 16) * 2 = 6 bytes and a DIB
      // section row (64 / 32) * 4 = 8.
      bm.bmWidthBytes = b->dibSection ? ((bits + 31) / 32) * 4 : ((bits + 15) / 16) * 2;
      bm.bmBits = b->dibSection ? b->bitsHandle : 0;
      return give(bm);
    }
    default: return 0;
  }
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
  (void)styleCount;
  (void)styles;
  if (!brush) return 0;
  const UINT line = style & PS_STYLE_MASK;
  if (line > PS_ALTERNATE) return 0;
  auto p = std::make_shared<PenObject>();
  p->kind = OBJ_EXTPEN;
  p->style = style;
  // Only geometric pens have a width of their own, capped at 10000; cosmetic ones are one pixel
  // wide whatever is passed.
  p->width = (style & PS_TYPE_MASK) == PS_GEOMETRIC ? static_cast<int>(std::min<DWORD>(width, 10000)) : 1;
  p->color = brush->lbStyle == BS_NULL ? 0 : brush->lbColor & 0xFFFFFF;
  // A null brush makes the pen draw nothing: the line style is swapped for PS_NULL and the other
  // style bits stay.
  if (brush->lbStyle == BS_NULL) p->style = (style & ~PS_STYLE_MASK) | PS_NULL;
  return registerObject(p);
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < 0 || style > static_cast<int>(PS_INSIDEFRAME)) return 0;
  auto p = std::make_shared<PenObject>();
  p->style = static_cast<UINT>(style);
  // A negative width becomes 0 rather than an error.
  p->width = std::clamp(width, 0, 10000);
  p->color = color & 0xFFFFFF;
  return registerObject(p);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return 0;
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_shared<BrushObject>();
  b->style = BS_SOLID;
  b->color = color & 0xFFFFFF;
  return registerObject(b);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
  auto b = std::make_shared<BrushObject>();
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->color = color & 0xFFFFFF;
  return registerObject(b);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto bm = bitmapFrom(bitmap);
  if (!bm) return 0;
  const Surface& src = *bm->surface;
  auto copy = Surface::create(src.width(), src.height());
  if (!copy) return 0;
  // The brush gets its own pixels, so drawing on the bitmap or deleting it later does not change
  // the pattern.
  for (int y = 0; y < src.height(); ++y) std::copy_n(src.row(y), src.width(), copy->row(y));
  auto b = std::make_shared<BrushObject>();
  b->style = BS_PATTERN;
  b->pattern = std::move(copy);
  b->monoPattern = bm->bitsPixel == 1;
  b->patternBitmap = bitmap;
  return registerObject(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return 0;
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    // This is the shared stock handle, not a new object; deleting it does no harm, as DeleteObject
    // leaves stock objects in place.
    case BS_NULL: return GetStockObject(NULL_BRUSH);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(static_cast<HBITMAP>(brush->lbHatch));
    default: return 0;
  }
}

// ---- bitmaps -----------------------------------------------------------------------------------

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  auto dc = dcFrom(hdc);
  if (!dc || width < 0 || height < 0) return 0;
  // An empty size still yields a usable handle, to a one-pixel monochrome bitmap.
  if (width == 0 || height == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
  auto s = Surface::create(width, height);
  if (!s) return 0;
  return createBitmapFromSurface(std::move(s), dc->bitsPixel());
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width < 0 || height < 0 || planes > 32 || bitsPerPixel > 32) return 0;
  if (width == 0 || height == 0) {
    width = 1;
    height = 1;
    bitsPerPixel = 1;
    bits = nullptr;
  }
  auto s = Surface::create(width, height);
  if (!s) return 0;
  const int bpp = bitsPerPixel <= 1 ? 1 : 32;
  if (bits) {
    if (bpp == 1) {
      // Rows are padded to whole 16-bit words: a width of 17 takes (32 / 16) * 2 = 4 bytes.
      readMonoRows(*s, static_cast<const uint8_t*>(bits), static_cast<size_t>((width + 15) / 16) * 2);
    } else if (bitsPerPixel == 32) {
      const auto* src = static_cast<const uint8_t*>(bits);
      for (int y = 0; y < height; ++y)
        std::memcpy(s->row(y), src + static_cast<size_t>(y) * static_cast<size_t>(width) * 4,
                    static_cast<size_t>(width) * 4);
    } else if (bitsPerPixel == 24) {
      const auto* src = static_cast<const uint8_t*>(bits);
      // For a width of 3 that is 72 bits, so (87 / 16) * 2 = 10 bytes a row, of which the last is
      // padding.
      const size_t rowBytes = static_cast<size_t>((width * 24 + 15) / 16) * 2;
      for (int y = 0; y < height; ++y) {
        const uint8_t* r = src + static_cast<size_t>(y) * rowBytes;
        Pixel* d = s->row(y);
        for (int x = 0; x < width; ++x)
          d[x] = static_cast<Pixel>(r[x * 3]) | static_cast<Pixel>(r[x * 3 + 1]) << 8 |
                 static_cast<Pixel>(r[x * 3 + 2]) << 16;
      }
    }
  } else if (bpp == 1) {
    s->fill(0);
  }
  return createBitmapFromSurface(std::move(s), bpp);
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, int32_t* bits, int32_t section,
                         DWORD offset) {
  (void)hdc;
  (void)usage;
  (void)offset;
  // Cleared before any check, so that each failure below leaves the caller with 0 and not an old
  // value.
  if (bits) *bits = 0;
  if (!info || section != 0) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // INT32_MIN is refused because negating it for a top-down bitmap would overflow.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
    return 0;
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return 0;
  switch (h.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return 0;
  }
  const bool bottomUp = h.biHeight > 0;
  const int height = bottomUp ? h.biHeight : -h.biHeight;
  auto b = std::make_shared<BitmapObject>();
  b->dibSection = true;
  if (h.biBitCount == 24) {
    // The caller addresses 24-bit rows; the drawing copy is a separate 32-bit surface.
    auto s = Surface::create(h.biWidth, height);
    if (!s) return 0;
    b->surface = s;
    b->bitsPixel = 24;
    // DIB rows are padded to 32 bits: 5 pixels are 120 bits, so (151 / 32) * 4 = 16 bytes.
    b->nativeStride = ((static_cast<size_t>(h.biWidth) * 24 + 31) / 32) * 4;
    b->nativeBottomUp = bottomUp;
    const size_t size = b->nativeStride * static_cast<size_t>(height);
    // The trailing parentheses zero the memory, so a new section starts black.
    b->native = std::shared_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]());
    if (!b->native) return 0;
    // The table gets only a weak reference. The bitmap owns the memory and removes this entry in
    // its destructor.
    b->bitsHandle = table().addMemory(b->native.get(), size, std::weak_ptr<const void>(b->native));
  } else {
    // Here the program and the drawing code share the surface's own memory, so there are no native
    // rows to keep in step. The row order is passed on so that the memory is laid out as the
    // header asks.
    auto s = Surface::create(h.biWidth, height, bottomUp);
    if (!s) return 0;
    b->surface = s;
    b->bitsPixel = h.biBitCount == 1 ? 1 : 32;
    b->bitsHandle = table().addMemory(s->memory(), s->byteSize(), std::weak_ptr<const void>(s));
  }
  if (!b->bitsHandle) return 0;
  HBITMAP handle = registerObject(b);
  // The address is handed out only with a valid bitmap handle.
  if (handle && bits) *bits = b->bitsHandle;
  return handle;
}

}  // namespace zrv::gdi
