// The objects behind the drawing interface's handles, and the device context.
//
// Every handle the drawing interface gives out is a typed entry of zrv::HandleTable: the drawing
// objects (pens, brushes, fonts, bitmaps, regions) as GdiObject, DCs as DeviceContext, icons as
// IconObject. A lookup names the type, so a DC handle passed where a pen is expected, a deleted
// handle or a made-up number reaches nothing. A DC holds shared pointers to what is selected into
// it, so deleting a selected pen cannot leave the DC pointing at freed memory.
//
// The other parts of the drawing layer (text, pictures) and the window layer build on this header:
// they look DCs up with dcFrom(), draw through the painting functions of Paint.h and attach their own
// data to the font object slot.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/HandleTable.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/Region.h"
#include "platform/draw/Surface.h"

namespace zrv::draw {

struct GdiObject {
  explicit GdiObject(gdi::UINT k) : kind(k) {}
  virtual ~GdiObject() = default;
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  gdi::UINT kind;      // gdi::OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_REGION (OBJ_EXTPEN for ExtCreatePen)
  bool stock = false;  // stock objects outlive DeleteObject
  // The handle the object is registered under while it is; 0 once deleted. The lookup cache
  // trusts a remembered object for a handle only while this still names that handle.
  std::atomic<Handle> liveHandle{0};
};

struct PenObject : GdiObject {
  PenObject() : GdiObject(gdi::OBJ_PEN) {}
  gdi::UINT style = gdi::PS_SOLID;  // full style word: line style, end cap, join, type
  int width = 1;                    // pixels; 0 and 1 are both one pixel wide
  gdi::COLORREF color = 0;
  bool dcColor = false;  // the stock DC pen: its colour is the DC's (SetDCPenColor)
  gdi::UINT lineStyle() const noexcept { return style & gdi::PS_STYLE_MASK; }
};

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(gdi::OBJ_BRUSH) {}
  gdi::UINT style = gdi::BS_SOLID;
  gdi::COLORREF color = 0;
  int hatch = 0;
  // A pattern brush's own copy of its pattern; for a monochrome pattern, white pixels take the
  // DC's background colour and black ones its text colour when painting.
  std::shared_ptr<const Surface> pattern;
  bool monoPattern = false;
  gdi::HBITMAP patternBitmap = 0;  // for GetObject
  int sysColorIndex = -1;          // a brush of GetSysColorBrush follows the system colour table
  bool dcColor = false;            // the stock DC brush: its colour is the DC's (SetDCBrushColor)
};

// A font: its LOGFONTA and a slot for the text engine's realised face, which the engine fills on
// first use (under the mutex) and keeps for the object's life.
struct FontObject : GdiObject {
  FontObject() : GdiObject(gdi::OBJ_FONT) {}
  gdi::LOGFONTA logFont;
  std::mutex engineMutex;
  std::shared_ptr<void> engine;
};

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(gdi::OBJ_BITMAP) {}
  std::shared_ptr<Surface> surface;  // pixels, always 32-bit in memory
  int bitsPixel = 32;                // 1 for monochrome bitmaps (pixels only black or white); 24 for 24-bit DIB sections
  bool dibSection = false;
  Handle bitsHandle = 0;  // handle-table address of a DIB section's pixels
  int selectedIn = 0;     // the DC holding it selected (a bitmap lives in one DC at a time)
  // A 24-bit DIB section keeps its pixels where the caller addresses them in the 24-bit layout
  // (rows of 3-byte pixels padded to 4 bytes, bottom row first when bottomUp); the 32-bit surface
  // is the drawing copy. dcFrom and bitmapFrom load it before a call and store it after.
  std::shared_ptr<uint8_t[]> native;
  size_t nativeStride = 0;
  bool nativeBottomUp = true;
  // The whole bitmap, or the rows [first, end) of the drawing copy (clamped to the bitmap).
  void loadNative() { loadNativeRows(0, INT32_MAX); }
  void storeNative() { storeNativeRows(0, INT32_MAX); }
  void loadNativeRows(int64_t first, int64_t end);
  void storeNativeRows(int64_t first, int64_t end);
  ~BitmapObject() override;
};

struct RegionObject : GdiObject {
  RegionObject() : GdiObject(gdi::OBJ_REGION) {}
  Region region;
};

// An icon or cursor: an AND mask and an XOR colour image of the same size (the platform's
// monochrome-only icons keep both halves in the mask, which is then twice as high).
struct IconObject {
  bool isIcon = true;
  int hotX = 0;
  int hotY = 0;
  int width = 0;
  int height = 0;
  std::shared_ptr<Surface> mask;   // black = opaque, white = screen shows through
  std::shared_ptr<Surface> color;  // null for a monochrome icon
  bool colorHasAlpha = false;      // colour pixels carry alpha in the fourth byte
};

// A figure of a path: points in device coordinates (fractions kept for text outlines).
struct PathPoint {
  double x = 0;
  double y = 0;
};
struct PathFigure {
  std::vector<PathPoint> points;
  bool closed = false;
};
struct Path {
  bool recording = false;  // between BeginPath and EndPath
  bool complete = false;   // EndPath ran; the path waits for a fill, stroke or region
  std::vector<PathFigure> figures;
};

struct DcState {
  std::shared_ptr<PenObject> pen;
  gdi::HPEN penHandle = 0;
  std::shared_ptr<BrushObject> brush;
  gdi::HBRUSH brushHandle = 0;
  std::shared_ptr<FontObject> font;
  gdi::HFONT fontHandle = 0;
  gdi::COLORREF bkColor = gdi::RGB(255, 255, 255);
  gdi::COLORREF textColor = 0;
  gdi::COLORREF dcBrushColor = gdi::RGB(255, 255, 255);
  gdi::COLORREF dcPenColor = 0;
  int bkMode = gdi::OPAQUE;
  int rop2 = gdi::R2_COPYPEN;
  int mapMode = gdi::MM_TEXT;
  int polyFillMode = gdi::ALTERNATE;
  int stretchMode = gdi::BLACKONWHITE;
  int arcDirection = gdi::AD_COUNTERCLOCKWISE;
  gdi::UINT textAlign = 0;
  int textCharExtra = 0;
  gdi::POINT position;
  gdi::POINT brushOrg;
  gdi::POINT windowOrg;
  gdi::POINT viewportOrg;
  gdi::SIZE windowExt{1, 1};
  gdi::SIZE viewportExt{1, 1};
  std::optional<Region> clip;  // device coordinates (before the device origin)
  // The selected bitmap is part of the state that SaveDC keeps.
  std::shared_ptr<BitmapObject> bitmap;
  gdi::HBITMAP bitmapHandle = 0;
};

struct DeviceContext {
  DcState state;
  std::vector<DcState> saved;
  Path path;
  // The pixels drawn on: the selected bitmap's surface for a memory DC, the window's for others.
  std::shared_ptr<Surface> surface;
  bool memoryDC = true;
  // Where device (0, 0) lies on the surface and which part of the surface the DC may touch (a
  // window's DC sees its own client area only); set by the window layer.
  gdi::POINT deviceOrigin;
  std::optional<Region> deviceClip;
  Handle handle = 0;
  // As GdiObject::liveHandle: the handle while the DC is registered, 0 once deleted.
  std::atomic<Handle> liveHandle{0};

  // The bitmap format of the DC: 1 when a monochrome bitmap is selected.
  int bitsPixel() const noexcept { return state.bitmap ? state.bitmap->bitsPixel : 32; }

  // The colours the selected pen and brush paint with (system and DC colours looked up now).
  gdi::COLORREF penColor() const noexcept;
  gdi::COLORREF brushColor(const BrushObject& brush) const noexcept;

  // Logical -> surface coordinates (the map mode's scale, the two origins and the device origin) (the map mode's scale and the two origins).
  gdi::POINT toDevice(gdi::POINT p) const noexcept;
  PathPoint toDevice(double x, double y) const noexcept;
  // A logical length along x / y in device pixels (magnitudes).
  int scaleX(int length) const noexcept;
  int scaleY(int length) const noexcept;
  // The pixels a drawing call may touch, in surface coordinates: the surface, the device clip and
  // the DC's clip region together. Empty when nothing can be drawn.
  Region drawable() const;
  Rect surfaceBounds() const noexcept;
};

// ---- paths -----------------------------------------------------------------------------------
// Outlines added to the path a DC records between BeginPath and EndPath, in surface coordinates
// (the text engine puts glyph outlines there). Each does nothing when no path is recorded.
void pathMoveTo(DeviceContext& dc, PathPoint p);
void pathLineTo(DeviceContext& dc, PathPoint p);
void pathBezierTo(DeviceContext& dc, PathPoint c1, PathPoint c2, PathPoint end);
void pathCloseFigure(DeviceContext& dc);

// ---- drawing helpers for the other parts of the layer --------------------------------------------

// Draws an icon stretched to width x height at (x, y) of the surface (gdi::DI_* flags).
bool drawIconOn(DeviceContext& dc, const IconObject& icon, int x, int y, int width, int height, gdi::UINT flags);
// DrawState's treatment of a shape (the black pixels of shape, placed at (x, y) of the surface):
// DSS_NORMAL and DSS_MONO paint it with the brush, DSS_DISABLED embossed in the highlight and
// shadow colours. The text functions hand text shapes in here.
void drawStateShape(DeviceContext& dc, const Surface& shape, int x, int y, const BrushObject* brush,
                    gdi::UINT flags);
// Who draws DrawState's text kinds (DST_TEXT, DST_PREFIXTEXT); the text functions register it.
using DrawStateTextHandler = gdi::BOOL (*)(gdi::HDC hdc, gdi::HBRUSH brush, intptr_t data, uintptr_t wData, int x,
                                           int y, int width, int height, gdi::UINT flags);
void setDrawStateTextHandler(DrawStateTextHandler handler);

// ---- handles ---------------------------------------------------------------------------------

HandleTable& table();
// The DC of a handle. When a 24-bit DIB section is selected, its drawing copy is loaded from the
// caller's pixels now and stored back when the last copy of the returned pointer goes, so calls
// see what the caller wrote and the caller sees what they drew.
std::shared_ptr<DeviceContext> dcFrom(gdi::HDC h);
// The DC of a handle without bringing a 24-bit DIB section's pixels in step: for calls that
// neither read nor draw pixels (modes, colours, origins, selecting and deleting), which would
// otherwise convert the whole picture twice for nothing.
std::shared_ptr<DeviceContext> dcStateFrom(gdi::HDC h);
std::shared_ptr<GdiObject> objectFrom(gdi::HGDIOBJ h);
template <class T>
std::shared_ptr<T> objectAs(gdi::HGDIOBJ h, gdi::UINT kind) {
  auto o = objectFrom(h);
  if (!o || o->kind != kind) return nullptr;
  return std::static_pointer_cast<T>(o);
}
inline std::shared_ptr<PenObject> penFrom(gdi::HGDIOBJ h) {
  auto o = objectFrom(h);
  if (!o || (o->kind != gdi::OBJ_PEN && o->kind != gdi::OBJ_EXTPEN)) return nullptr;
  return std::static_pointer_cast<PenObject>(o);
}
inline std::shared_ptr<BrushObject> brushFrom(gdi::HGDIOBJ h) { return objectAs<BrushObject>(h, gdi::OBJ_BRUSH); }
inline std::shared_ptr<FontObject> fontFrom(gdi::HGDIOBJ h) { return objectAs<FontObject>(h, gdi::OBJ_FONT); }
// A bitmap; a 24-bit DIB section's drawing copy is brought up to date with its pixels first and
// written back when the last copy of the pointer goes.
std::shared_ptr<BitmapObject> bitmapFrom(gdi::HGDIOBJ h);
inline std::shared_ptr<RegionObject> regionFrom(gdi::HGDIOBJ h) { return objectAs<RegionObject>(h, gdi::OBJ_REGION); }
std::shared_ptr<IconObject> iconFrom(gdi::HICON h);

// Registers an object and answers its handle (0 when the table is full).
gdi::HGDIOBJ registerObject(std::shared_ptr<GdiObject> object);
gdi::HICON registerIcon(std::shared_ptr<IconObject> icon);

// A DC that draws on a surface it does not own (a window's frame buffer); the window layer sets
// deviceOrigin and deviceClip on the DeviceContext it gets from dcFrom().
gdi::HDC createSurfaceDC(std::shared_ptr<Surface> surface);

// A new bitmap object of the given surface (for the picture loaders); 0 on failure.
gdi::HBITMAP createBitmapFromSurface(std::shared_ptr<Surface> surface, int bitsPixel = 32);

// The size of the screen that GetDeviceCaps reports (the window layer sets it).
void setScreenSize(int width, int height);
// The pixels of the whole display that CreateDCA("DISPLAY") draws on (the window layer sets its
// screen); until one is set, a white surface of the screen size stands in.
void setDisplaySurface(std::shared_ptr<Surface> surface);

// System colours: back to the classic scheme, or changed by the user setting (the values of the
// current user's key "Control Panel\Colors", texts of three numbers "R G B"); answers how many
// colours the setting changed.
void resetSysColors();
int loadSysColorSetting();

}  // namespace zrv::draw
