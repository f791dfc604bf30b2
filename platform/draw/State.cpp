// The DC's modes, colours, origins and extents.
#include <cmath>
#include <cstdlib>

#include "platform/draw/DrawObjects.h"
#include "platform/draw/Gdi.h"

namespace zrv::gdi {

using namespace zrv::draw;

namespace {

// Sets one field of the DC's state, answering the old value, or fail when there is no such DC.
template <class T, class F>
T exchangeState(HDC hdc, T fail, F&& field, T value) {
  auto dc = dcStateFrom(hdc);
  if (!dc) return fail;
  // field must hand back a reference into the live state, which is why the setters' lambdas spell
  // out int& or COLORREF&; a copy would not bind here. T is deduced from fail and value together,
  // so both need exactly the same type.
  T& slot = field(dc->state);
  // Copied before the write, since slot refers to the field itself and would read back the new
  // value.
  T old = slot;
  slot = value;
  return old;
}
template <class T, class F>
T readState(HDC hdc, T fail, F&& field) {
  auto dc = dcStateFrom(hdc);
  if (!dc) return fail;
  return field(dc->state);
}

// The member pointer picks which POINT of the state is swapped. previous may be null when the
// caller has no use for the old value, and it stays untouched when there is no DC.
BOOL exchangePoint(HDC hdc, POINT DcState::*member, POINT value, POINT* previous) {
  auto dc = dcStateFrom(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.*member;
  dc->state.*member = value;
  return TRUE;
}
BOOL readPoint(HDC hdc, POINT DcState::*member, POINT* out) {
  auto dc = dcStateFrom(hdc);
  // Unlike previous in exchangePoint, out is the whole purpose of the call, so null is a failure
  // here.
  if (!dc || !out) return FALSE;
  *out = dc->state.*member;
  return TRUE;
}

// Isotropic mapping keeps one scale on both axes: the viewport extent shrinks on the axis that
// would scale more, keeping its sign.
void makeIsotropic(DcState& s) {
  // Both window extents are divisors below, so a zero one leaves the state as it is.
  if (s.mapMode != MM_ISOTROPIC || s.windowExt.cx == 0 || s.windowExt.cy == 0) return;
  const double sx = std::abs(static_cast<double>(s.viewportExt.cx) / s.windowExt.cx);
  const double sy = std::abs(static_cast<double>(s.viewportExt.cy) / s.windowExt.cy);
  if (sx < sy) {
    const double v = sx * std::abs(s.windowExt.cy);
    s.viewportExt.cy = static_cast<LONG>(std::lround(s.viewportExt.cy < 0 ? -v : v));
  } else if (sy < sx) {
    const double v = sy * std::abs(s.windowExt.cx);
    s.viewportExt.cx = static_cast<LONG>(std::lround(s.viewportExt.cx < 0 ? -v : v));
  }
}

}  // namespace

int SetBkMode(HDC hdc, int mode) {
  // Neither mode has the value 0, so 0 can stand for failure; the other mode setters rely on the
  // same.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return exchangeState(hdc, 0, [](DcState& s) -> int& { return s.bkMode; }, mode);
}
int GetBkMode(HDC hdc) { return readState(hdc, 0, [](DcState& s) { return s.bkMode; }); }

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  // The mask drops the top byte, so 0x02123456 is stored as 0x123456 and a stored colour can never
  // equal CLR_INVALID, the failure answer.
  return exchangeState(hdc, CLR_INVALID, [](DcState& s) -> COLORREF& { return s.bkColor; }, color & 0xFFFFFF);
}
COLORREF GetBkColor(HDC hdc) { return readState(hdc, CLR_INVALID, [](DcState& s) { return s.bkColor; }); }

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  return exchangeState(hdc, CLR_INVALID, [](DcState& s) -> COLORREF& { return s.textColor; }, color & 0xFFFFFF);
}
COLORREF GetTextColor(HDC hdc) { return readState(hdc, CLR_INVALID, [](DcState& s) { return s.textColor; }); }

int SetROP2(HDC hdc, int mode) {
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  return exchangeState(hdc, 0, [](DcState& s) -> int& { return s.rop2; }, mode);
}
int GetROP2(HDC hdc) { return readState(hdc, 0, [](DcState& s) { return s.rop2; }); }

int SetMapMode(HDC hdc, int mode) {
  auto dc = dcStateFrom(hdc);
  if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  DcState& s = dc->state;
  const int old = s.mapMode;
  // The mode has to be stored before the switch, because makeIsotropic reads it from the state and
  // does nothing under another mode.
  s.mapMode = mode;
  // Equates the given number of logical units with 96 pixels on both axes. The negative viewport
  // height makes y grow upwards: under MM_LOMETRIC, with all origins at zero, DPtoLP turns the
  // device point (96, -96) into (254, 254).
  auto fixed = [&s](LONG units) {
    s.windowExt = {units, units};
    s.viewportExt = {96, -96};
  };
  switch (mode) {
    case MM_TEXT:
      s.windowExt = {1, 1};
      s.viewportExt = {1, 1};
      break;
    case MM_LOMETRIC: fixed(254); break;
    case MM_HIMETRIC: fixed(2540); break;
    case MM_LOENGLISH: fixed(100); break;
    case MM_HIENGLISH: fixed(1000); break;
    case MM_TWIPS: fixed(1440); break;
    // The extents of the previous mode stay as the starting point and are only evened out;
    // MM_ANISOTROPIC below keeps them entirely as they were.
    case MM_ISOTROPIC: makeIsotropic(s); break;
    default: break;
  }
  return old;
}
int GetMapMode(HDC hdc) { return readState(hdc, 0, [](DcState& s) { return s.mapMode; }); }

int SetPolyFillMode(HDC hdc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return exchangeState(hdc, 0, [](DcState& s) -> int& { return s.polyFillMode; }, mode);
}
int GetPolyFillMode(HDC hdc) { return readState(hdc, 0, [](DcState& s) { return s.polyFillMode; }); }

int SetStretchBltMode(HDC hdc, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return exchangeState(hdc, 0, [](DcState& s) -> int& { return s.stretchMode; }, mode);
}
int GetStretchBltMode(HDC hdc) { return readState(hdc, 0, [](DcState& s) { return s.stretchMode; }); }

int SetArcDirection(HDC hdc, int direction) {
  if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE) return 0;
  return exchangeState(hdc, 0, [](DcState& s) -> int& { return s.arcDirection; }, direction);
}
int GetArcDirection(HDC hdc) { return readState(hdc, 0, [](DcState& s) { return s.arcDirection; }); }

UINT SetTextAlign(HDC hdc, UINT align) {
  // The flags are stored unchecked, so a missing DC is the one cause of failure here.
  return exchangeState(hdc, GDI_ERROR, [](DcState& s) -> UINT& { return s.textAlign; }, align);
}
UINT GetTextAlign(HDC hdc) { return readState(hdc, GDI_ERROR, [](DcState& s) { return s.textAlign; }); }

int SetTextCharacterExtra(HDC hdc, int extra) {
  // Zero is an ordinary spacing, so the lowest int reports a missing DC instead.
  return exchangeState(hdc, static_cast<int>(0x80000000u), [](DcState& s) -> int& { return s.textCharExtra; },
                       extra);
}
int GetTextCharacterExtra(HDC hdc) {
  return readState(hdc, static_cast<int>(0x80000000u), [](DcState& s) { return s.textCharExtra; });
}

COLORREF SetDCBrushColor(HDC hdc, COLORREF color) {
  return exchangeState(hdc, CLR_INVALID, [](DcState& s) -> COLORREF& { return s.dcBrushColor; }, color & 0xFFFFFF);
}
COLORREF SetDCPenColor(HDC hdc, COLORREF color) {
  return exchangeState(hdc, CLR_INVALID, [](DcState& s) -> COLORREF& { return s.dcPenColor; }, color & 0xFFFFFF);
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* previous) {
  return exchangePoint(hdc, &DcState::brushOrg, POINT{x, y}, previous);
}
BOOL GetBrushOrgEx(HDC hdc, POINT* out) { return readPoint(hdc, &DcState::brushOrg, out); }

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
  auto dc = dcStateFrom(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.position;
  dc->state.position = {x, y};
  // While a path is recorded, a move starts a new figure whose first point is converted with the
  // mapping in force now. Two moves in a row therefore leave a figure of one point behind.
  if (dc->path.recording) {
    PathFigure f;
    f.points.push_back(dc->toDevice(static_cast<double>(x), static_cast<double>(y)));
    dc->path.figures.push_back(std::move(f));
  }
  return TRUE;
}
BOOL GetCurrentPositionEx(HDC hdc, POINT* out) { return readPoint(hdc, &DcState::position, out); }

BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* previous) {
  return exchangePoint(hdc, &DcState::windowOrg, POINT{x, y}, previous);
}
BOOL GetWindowOrgEx(HDC hdc, POINT* out) { return readPoint(hdc, &DcState::windowOrg, out); }
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous) {
  return exchangePoint(hdc, &DcState::viewportOrg, POINT{x, y}, previous);
}
BOOL GetViewportOrgEx(HDC hdc, POINT* out) { return readPoint(hdc, &DcState::viewportOrg, out); }

BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* previous) {
  auto dc = dcStateFrom(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.viewportOrg;
  // The shift adds to the present origin, so calls accumulate: (10, 20) moved by (5, -5) gives
  // (15, 15), and previous receives (10, 20).
  dc->state.viewportOrg.x += dx;
  dc->state.viewportOrg.y += dy;
  return TRUE;
}
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* previous) {
  auto dc = dcStateFrom(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.windowOrg;
  dc->state.windowOrg.x += dx;
  dc->state.windowOrg.y += dy;
  return TRUE;
}

namespace {
// Sets the window or the viewport extent (member of the DC state): only the scaling map modes
// keep one, and a zero extent is refused.
BOOL setExtent(HDC hdc, SIZE DcState::*extent, int x, int y, SIZE* previous) {
  auto dc = dcStateFrom(hdc);
  if (!dc) return FALSE;
  // Filled before the checks below, so the caller gets the present extent even when the new one is
  // ignored or refused.
  if (previous) *previous = dc->state.*extent;
  // The other modes ignore the request yet report success. This test comes before the zero test,
  // so a zero extent under MM_TEXT still answers TRUE.
  if (dc->state.mapMode != MM_ISOTROPIC && dc->state.mapMode != MM_ANISOTROPIC) return TRUE;
  if (x == 0 || y == 0) return FALSE;
  dc->state.*extent = {x, y};
  // Under MM_ISOTROPIC only the adjusted viewport is kept, not the one asked for, so the window
  // extent should be set first. A window of 200 x 100 followed by a viewport of 300 x 300 gives
  // scales of 1.5 and 3, and the viewport becomes 300 x 150.
  makeIsotropic(dc->state);
  return TRUE;
}
}  // namespace

BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* previous) {
  return setExtent(hdc, &DcState::windowExt, x, y, previous);
}
BOOL GetWindowExtEx(HDC hdc, SIZE* out) {
  auto dc = dcStateFrom(hdc);
  if (!dc || !out) return FALSE;
  *out = dc->state.windowExt;
  return TRUE;
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* previous) {
  return setExtent(hdc, &DcState::viewportExt, x, y, previous);
}
// Answers the extent as makeIsotropic left it, which can be smaller than the one last passed to
// SetViewportExtEx.
BOOL GetViewportExtEx(HDC hdc, SIZE* out) {
  auto dc = dcStateFrom(hdc);
  if (!dc || !out) return FALSE;
  *out = dc->state.viewportExt;
  return TRUE;
}

BOOL LPtoDP(HDC hdc, POINT* points, int count) {
  auto dc = dcStateFrom(hdc);
  // A null array is accepted only with a count of 0, which succeeds without doing anything.
  if (!dc || (!points && count > 0) || count < 0) return FALSE;
  for (int i = 0; i < count; ++i) {
    POINT d = dc->toDevice(points[i]);
    // Taking deviceOrigin off makes the result relative to the DC's own origin. DPtoLP expects
    // points in that form and does not use deviceOrigin at all.
    points[i] = {d.x - dc->deviceOrigin.x, d.y - dc->deviceOrigin.y};
  }
  return TRUE;
}

BOOL DPtoLP(HDC hdc, POINT* points, int count) {
  auto dc = dcStateFrom(hdc);
  if (!dc || (!points && count > 0) || count < 0) return FALSE;
  const DcState& s = dc->state;
  for (int i = 0; i < count; ++i) {
    double x = points[i].x - s.viewportOrg.x, y = points[i].y - s.viewportOrg.y;
    // MM_TEXT is one to one and needs no scaling; the zero tests guard the divisions.
    if (s.mapMode != MM_TEXT && s.viewportExt.cx != 0 && s.viewportExt.cy != 0) {
      x = x * s.windowExt.cx / s.viewportExt.cx;
      y = y * s.windowExt.cy / s.viewportExt.cy;
    }
    // Rounding happens once, at the end, with halves going away from zero. For x = 50, viewport
    // origin 10, extents 254 to 96 and window origin 5, 40 * 254 / 96 + 5 = 110.83 gives 111.
    points[i] = {static_cast<LONG>(std::lround(x + s.windowOrg.x)), static_cast<LONG>(std::lround(y + s.windowOrg.y))};
  }
  return TRUE;
}

}  // namespace zrv::gdi
