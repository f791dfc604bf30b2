// Drawing helpers; see cls_APIDraw.h.
#include "classlib/system/cls_APIDraw.h"

#include <cmath>
#include <cstring>

#include "classlib/Library.h"
#include "platform/Dispatch.h"
#include "platform/NumberText.h"
#include "platform/draw/FontGdi.h"
#include "platform/draw/Gdi.h"
#include "platform/window/Shell.h"
#include "platform/window/User.h"

namespace zrv::stavik {

// Draws frames, patterns, screen copies, rotated text and colour gradients through GDI calls on
// device contexts the caller supplies. The methods keep nothing between calls and do not call each
// other; CAPTURE and ZOOM share the rule for default screen corners, and FADE builds its two
// gradient corners with a helper. Objects made or borrowed during a call, such as brushes, fonts
// and the screen's context, are given back before it returns.
ZRV_CLASS(cls_APIDraw, kLibrary, ClassKind::NotCreatable, "") {
  c.method("FRAME", &cls_APIDraw::FRAME,
           {"pHDC", "pX1", "pY1", "pX2", "pY2", opt("pStyle", int32_t{ID_APIFrame_Edge}), opt("pPara1", int32_t{1}),
            opt("pPara2", int32_t{0})});
  c.method("ANIMATION", &cls_APIDraw::ANIMATION,
           {"pFromX1", "pFromY1", "pFromX2", "pFromY2", "pToX1", "pToY1", "pToX2", "pToY2"});
  c.method("PATTERN", &cls_APIDraw::PATTERN, {"pHandle", "pX1", "pY1", "pX2", "pY2", "pBitmapHandle"});
  c.method("CAPTURE", &cls_APIDraw::CAPTURE,
           {"pToHDC", opt("pX1", int32_t{-1}), opt("pY1", int32_t{-1}), opt("pX2", int32_t{-1}),
            opt("pY2", int32_t{-1})});
  c.method("ZOOM", &cls_APIDraw::ZOOM,
           {"pToHDC", "pToX1", "pToY1", "pToX2", "pToY2", opt("pX1", int32_t{-1}), opt("pY1", int32_t{-1}),
            opt("pX2", int32_t{-1}), opt("pY2", int32_t{-1})});
  c.method("TEXT", &cls_APIDraw::TEXT, {"pOut", "pText", "pAngle"});
  c.method("FADE", &cls_APIDraw::FADE,
           {"pHDC", "pX1", "pY1", "pX2", "pY2", "pColor1", "pColor2", "pFadeType", opt("pAlpha1", int32_t{0}),
            opt("pAlpha2", int32_t{0})});
}

namespace {

// The screen area of CAPTURE and ZOOM with -1 corners taking the primary screen's edges.
struct ScreenArea {
  int32_t x1, y1, x2, y2;
};
// Corners are inclusive, so on a 1920 x 1080 screen the defaults end at 1919 and 1079. Each corner
// is replaced on its own, which means -1 can never be passed as a real coordinate.
ScreenArea screenArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t right = user::GetSystemMetrics(user::SM_CXSCREEN) - 1;
  const int32_t bottom = user::GetSystemMetrics(user::SM_CYSCREEN) - 1;
  return ScreenArea{x1 == -1 ? 0 : x1, y1 == -1 ? 0 : y1, x2 == -1 ? right : x2, y2 == -1 ? bottom : y2};
}

// The 16-bit channel of a gradient vertex: the byte in the high half.
gdi::USHORT channel16(int32_t value) { return static_cast<gdi::USHORT>((static_cast<uint32_t>(value) & 0xFFu) << 8); }

gdi::TRIVERTEX vertex(int32_t x, int32_t y, int32_t color, int32_t alpha) {
  gdi::COLORREF rgb = 0;
  // OleTranslateColor resolves system colour numbers to RGB and returns nonzero on failure; the
  // number is then used as it stands.
  if (gdi::OleTranslateColor(static_cast<gdi::OLE_COLOR>(color), 0, &rgb) != 0) rgb = static_cast<gdi::COLORREF>(color);
  gdi::TRIVERTEX v;
  v.x = x;
  v.y = y;
  // A COLORREF has red in its lowest byte: 0x00FF8040 splits into red 0x40, green 0x80 and blue
  // 0xFF, and channel16 widens the red to 0x4000.
  v.Red = channel16(static_cast<int32_t>(rgb & 0xFF));
  v.Green = channel16(static_cast<int32_t>((rgb >> 8) & 0xFF));
  v.Blue = channel16(static_cast<int32_t>((rgb >> 16) & 0xFF));
  v.Alpha = channel16(alpha);
  return v;
}

}  // namespace

void cls_APIDraw::FRAME(int32_t pHDC, int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pStyle,
                        int32_t pPara1, int32_t pPara2) {
  gdi::RECT r{pX1, pY1, pX2, pY2};
  // The style decides what the two parameters mean: the edge type for an edge, type and state for
  // a control, nothing for a focus frame. An unknown style draws nothing.
  switch (pStyle) {
    case ID_APIFrame_Edge: gdi::DrawEdge(pHDC, &r, static_cast<gdi::UINT>(pPara1), gdi::BF_RECT); break;
    case ID_APIFrame_Focus: gdi::DrawFocusRect(pHDC, &r); break;
    case ID_APIFrame_Control:
      gdi::DrawFrameControl(pHDC, &r, static_cast<gdi::UINT>(pPara1), static_cast<gdi::UINT>(pPara2));
      break;
    default: break;
  }
}

void cls_APIDraw::ANIMATION(int32_t pFromX1, int32_t pFromY1, int32_t pFromX2, int32_t pFromY2, int32_t pToX1,
                            int32_t pToY1, int32_t pToX2, int32_t pToY2) {
  const gdi::RECT from{pFromX1, pFromY1, pFromX2, pFromY2};
  const gdi::RECT to{pToX1, pToY1, pToX2, pToY2};
  user::DrawAnimatedRects(user::GetDesktopWindow(), user::IDANI_CAPTION, &from, &to);
}

void cls_APIDraw::PATTERN(int32_t pHandle, int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2,
                          int32_t pBitmapHandle) {
  const gdi::HBRUSH brush = gdi::CreatePatternBrush(pBitmapHandle);
  const gdi::RECT r{pX1, pY1, pX2, pY2};
  gdi::FillRect(pHandle, &r, brush);
  // The brush belongs to this method and is deleted here; the bitmap stays with the caller.
  gdi::DeleteObject(brush);
}

void cls_APIDraw::CAPTURE(int32_t pToHDC, int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2) {
  const ScreenArea a = screenArea(pX1, pY1, pX2, pY2);
  const gdi::HDC screen = user::GetDC(0);
  // The + 1 counts the inclusive last pixel: x from 10 to 19 copies 10 columns. The copy starts at
  // 0, 0 of the target wherever the source lies.
  gdi::BitBlt(pToHDC, 0, 0, a.x2 - a.x1 + 1, a.y2 - a.y1 + 1, screen, a.x1, a.y1, gdi::SRCCOPY);
  user::ReleaseDC(0, screen);
}

void cls_APIDraw::ZOOM(int32_t pToHDC, int32_t pToX1, int32_t pToY1, int32_t pToX2, int32_t pToY2, int32_t pX1,
                       int32_t pY1, int32_t pX2, int32_t pY2) {
  const ScreenArea a = screenArea(pX1, pY1, pX2, pY2);
  const gdi::HDC screen = user::GetDC(0);
  // Both rectangles are inclusive, so a source of 0 to 99 drawn to 0 to 199 stretches 100 pixels
  // over 200.
  gdi::StretchBlt(pToHDC, pToX1, pToY1, pToX2 - pToX1 + 1, pToY2 - pToY1 + 1, screen, a.x1, a.y1, a.x2 - a.x1 + 1,
                  a.y2 - a.y1 + 1, gdi::SRCCOPY);
  user::ReleaseDC(0, screen);
}

void cls_APIDraw::TEXT(const ObjectRef& pOut, const std::string& pText, double pAngle) {
  gdi::LOGFONTA font;
  // A font size of 10 gives a height of 15; 11 gives 16.5, which rounds to the even 16.
  const double height = numtext::roundHalfEven(1.5 * dispatch::get(pOut, "FONTSIZE").toDouble());
  font.lfHeight = static_cast<gdi::LONG>(height);
  // GDI takes the angle in tenths of a degree, so 45 becomes 450.
  font.lfEscapement = static_cast<gdi::LONG>(numtext::roundHalfEven(pAngle * 10));
  font.lfWeight = font.lfHeight;
  const std::string face = dispatch::get(pOut, "FONTNAME").toString();
  // A long face name is cut one byte short of the field, leaving room for the terminator.
  std::memcpy(font.lfFaceName, face.data(), std::min<size_t>(face.size(), sizeof(font.lfFaceName) - 1));

  const gdi::HDC hdc = dispatch::get(pOut, "hdc").toLong();
  gdi::SetBkMode(hdc, gdi::TRANSPARENT);
  const gdi::HFONT created = gdi::CreateFontIndirectA(&font);
  const gdi::HGDIOBJ kept = gdi::SelectObject(hdc, created);
  const Variant scale = dispatch::get(pOut, "SCALEMODE");
  // The position is read while this mode is set, so that it comes in that mode's units; the
  // caller's mode is put back after the text is drawn.
  dispatch::let(pOut, "SCALEMODE", Variant(int16_t{3}));
  const int32_t x = Variant(dispatch::get(pOut, "CurrentX").toDouble()).toLong();
  const int32_t y = Variant(dispatch::get(pOut, "CurrentY").toDouble()).toLong();
  gdi::TextOutA(hdc, x, y, pText.data(), static_cast<int>(pText.size()));
  dispatch::let(pOut, "SCALEMODE", scale);
  // The earlier font goes back first, because a font must not be deleted while it is selected into
  // a context.
  gdi::SelectObject(hdc, kept);
  gdi::DeleteObject(created);
}

void cls_APIDraw::FADE(const Variant& pHDC, int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pColor1,
                       int32_t pColor2, int32_t pFadeType, int32_t pAlpha1, int32_t pAlpha2) {
  // Takes either a handle or an object that has an hdc property.
  const gdi::HDC hdc = pHDC.isObject() ? dispatch::get(pHDC.toObject(), "hdc").toLong() : pHDC.toLong();
  // The type is handed to GradientFill as its mode, so values other than these two must stop here.
  if (pFadeType != ID_APIDrawFade_Horizontal && pFadeType != ID_APIDrawFade_Vertical) return;
  const gdi::TRIVERTEX v[2] = {vertex(pX1, pY1, pColor1, pAlpha1), vertex(pX2, pY2, pColor2, pAlpha2)};
  // The two numbers are indexes into v: the first corner and the opposite one.
  const gdi::GRADIENT_RECT mesh{0, 1};
  gdi::GradientFill(hdc, v, 2, &mesh, 1, static_cast<gdi::ULONG>(pFadeType));
}

}  // namespace zrv::stavik
