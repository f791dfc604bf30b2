// Texts of menus and captions, in the classic look's face: "MS Sans Serif" at 8 points (an em of
// 11 pixels), bold for captions and default items, through the raster layer's text functions.
#include <string>

#include "platform/draw/FontGdi.h"
#include "platform/window/MenuLayout.h"

namespace zrv::user::core {
namespace {

gdi::HFONT menuFont(bool bold) {
  // Font objects of the handle table live for the program; one of each weight is enough.
  static const gdi::HFONT regular = gdi::CreateFontA(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  static const gdi::HFONT heavy = gdi::CreateFontA(-11, 0, 0, 0, gdi::FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  return bold ? heavy : regular;
}

}  // namespace

int menuTextWidth(std::string_view text, bool bold) {
  thread_local gdi::HDC measure = gdi::CreateCompatibleDC(0);
  gdi::HGDIOBJ old = gdi::SelectObject(measure, menuFont(bold));
  RECT r{0, 0, 0, 0};
  std::string t(text);
  gdi::DrawTextA(measure, t.c_str(), static_cast<int>(t.size()), &r, gdi::DT_CALCRECT | gdi::DT_SINGLELINE);
  gdi::SelectObject(measure, old);
  return r.right - r.left;
}

void drawMenuText(HDC dc, std::string_view text, RECT r, uint32_t colorRef, bool bold, bool disabled) {
  if (!dc || text.empty()) return;
  std::string t(text);
  gdi::HGDIOBJ old = gdi::SelectObject(dc, menuFont(bold));
  int oldMode = gdi::SetBkMode(dc, gdi::TRANSPARENT);
  const gdi::UINT format = gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_LEFT | gdi::DT_END_ELLIPSIS;
  if (disabled) {
    // Grayed texts are etched: a light copy one pixel down and right under the gray one.
    gdi::COLORREF oldColor = gdi::SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
    RECT shadow{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
    gdi::DrawTextA(dc, t.c_str(), static_cast<int>(t.size()), &shadow, format);
    gdi::SetTextColor(dc, oldColor);
  }
  gdi::COLORREF oldColor = gdi::SetTextColor(dc, colorRef);
  gdi::DrawTextA(dc, t.c_str(), static_cast<int>(t.size()), &r, format);
  gdi::SetTextColor(dc, oldColor);
  gdi::SetBkMode(dc, oldMode);
  gdi::SelectObject(dc, old);
}

}  // namespace zrv::user::core
