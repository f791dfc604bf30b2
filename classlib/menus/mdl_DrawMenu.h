// Draws one entry of a self-drawn popup menu, or one of its scroll arrows, from a style record: the
// entry is painted into the style's off-screen buffer and copied onto the window in one block, so
// a window never shows a half-drawn entry.
//
// Flag word of an entry: 1 selected, 2 check mark, 4 disabled, 8 radio mark, 16 title, 32 folded
// title (plus instead of minus), 64 submenu (arrow instead of the shortcut), 128 separator (the
// caption becomes "-", every other bit is cleared), 256 centred caption. A title ignores icon and
// shortcut and clears 2, 4, 8 and 64. Glyphs of the glyph font (Marlett): "b" check, "h" radio,
// "4" submenu arrow, "t" and "u" the scroll arrows.
//
// Colours are colour values (RGB or system colours), resolved when used. MIX(A, p, B) is p percent
// of the way from A to B. Icons are cached in the style's image list under the upper-case path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "classlib/menus/cls_HiddenDC.h"
#include "platform/Object.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/StdFont.h"

namespace zrv::forms {
class ImageList;
}

namespace zrv::stavik {

struct typ_MenuStyle {
  bool Effect3D = true;
  int32_t BorderColor = 0;
  int32_t IconBarColor = 0;
  int32_t SelectBackColor = 0;
  int32_t SelectForeColor = 0;
  int32_t TextColor = 0;
  int32_t InactiveTextColor = 0;
  Ref<cls_HiddenDC> Buffer;
  Ref<draw::StdFont> GlyphFont;
  Ref<draw::StdFont> TextFont;
  Ref<draw::StdFont> BoldFont;
  // The icon cache (a list of the hidden menu form, which IconsOwner keeps alive), or null.
  forms::ImageList* Icons = nullptr;
  ObjectRef IconsOwner;
  // The window drawn on; not owned, since the window owns the record.
  std::weak_ptr<Object> Target;
  int32_t TargetDC = 0;
  // Icon edge in pixels; 0: the first icon path drawn decides.
  int32_t IconSize = 0;
};

namespace mdl_DrawMenu {

enum : int32_t {
  kSelected = 1,
  kChecked = 2,
  kDisabled = 4,
  kRadio = 8,
  kTitle = 16,
  kFolded = 32,
  kSubmenu = 64,
  kSeparator = 128,
  kCentred = 256,
};

void hDrawItem(typ_MenuStyle& rStyle, int32_t x, int32_t y, int32_t width, int32_t height, const std::string& caption,
               const std::string& shortcut, const std::string& iconPath, int32_t flags);
// A gradient of one-pixel strips from the near colour at the right (bottom) edge towards the far
// colour at the left (top) edge.
void hGradient(gdi::HDC dc, const gdi::RECT& r, int32_t farColor, int32_t nearColor, bool vertical);
void hFillRect(gdi::HDC dc, const gdi::RECT& r, int32_t color);
// The one-pixel outline of the rectangle in the selection colour.
void hDrawFrame(const typ_MenuStyle& style, gdi::HDC dc, const gdi::RECT& r);
// DrawTextA into the rectangle with its left edge moved by 5 + dx and its top by dy.
void hDrawText(gdi::HDC dc, const std::string& text, const gdi::RECT& r, uint32_t format, int32_t dx, int32_t dy);
// The RGB value of a colour value, -1 for a value that is no colour.
int32_t hTranslateColor(int32_t color);
void hCopyFont(draw::StdFont& target, const draw::StdFont& source);
// The icon, transparent; false when there is none.
bool hDrawIcon(typ_MenuStyle& style, const std::string& key, const std::string& path, gdi::HDC dc, int32_t x,
               int32_t y);
// The icon as a one-colour shadow (the button-shadow colour) or as a disabled image.
bool hDrawIconShaded(typ_MenuStyle& style, const std::string& key, const std::string& path, gdi::HDC dc, int32_t x,
                     int32_t y, bool mono);

}  // namespace mdl_DrawMenu

}  // namespace zrv::stavik
