/*
 * Paints a menu entry in layers, from background and icon column through state fills, icon and
 * mark to caption and shortcut. Later layers cover parts of earlier ones, so the order of the
 * steps is part of the result. Everything is drawn in the style's buffer from origin 0,0 and
 * copied to the window last. Fills take their brushes from a per-thread cache, icons come from the
 * style's image list, and an icon that cannot be loaded is left out while the rest is still
 * painted.
 */
#include "classlib/menus/mdl_DrawMenu.h"

#include <cmath>
#include <utility>
#include <vector>

#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/resources/cls_Resource.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "platform/ThreadExit.h"
#include "platform/draw/FontGdi.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/ImageList.h"

namespace zrv::stavik::mdl_DrawMenu {

namespace {

cls_GraphicsColor& menuColors() {
  thread_local ThreadObject<Ref<cls_GraphicsColor>> tool;
  if (!*tool) *tool = make<cls_GraphicsColor>();
  return **tool;
}

// Solid brushes by colour, kept for the thread's later entries: a menu paints a handful of colours
// thousands of times. Bounded; a full cache starts over.
gdi::HBRUSH menuBrush(gdi::COLORREF color) {
  struct Cache {
    std::vector<std::pair<gdi::COLORREF, gdi::HBRUSH>> brushes;
    ~Cache() {
      for (auto& b : brushes) gdi::DeleteObject(b.second);
    }
  };
  thread_local Cache cache;
  for (auto& b : cache.brushes)
    if (b.first == color) return b.second;
  // Emptying the cache deletes brushes handed out earlier, so a caller may use a handle only until
  // the next menuBrush call. hDrawFrame keeps one for four fills, which works because none of them
  // asks for another brush.
  if (cache.brushes.size() >= 256) {
    for (auto& b : cache.brushes) gdi::DeleteObject(b.second);
    cache.brushes.clear();
  }
  const gdi::HBRUSH brush = gdi::CreateSolidBrush(color);
  cache.brushes.emplace_back(color, brush);
  return brush;
}

// Halves go to the even neighbour: 10.5 becomes 10 and 11.5 becomes 12.
int32_t menuRound(double v) { return static_cast<int32_t>(numtext::roundHalfEven(v)); }

int32_t mix(int32_t a, int32_t p, int32_t b) { return menuColors().MIX(a, p, b); }

gdi::COLORREF realRef(int32_t color) { return static_cast<gdi::COLORREF>(cls_GraphicsColor::realColor(color)); }

void menuLine(gdi::HDC dc, int32_t color, int width, int x1, int y1, int x2, int y2) {
  const gdi::HPEN pen = gdi::CreatePen(static_cast<int>(gdi::PS_SOLID), width, realRef(color));
  const gdi::HGDIOBJ old = gdi::SelectObject(dc, pen);
  gdi::MoveToEx(dc, x1, y1, nullptr);
  gdi::LineTo(dc, x2, y2);
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(pen);
}

// A one-pixel horizontal line from x1 up to (not including) x2, as the pen would draw it.
void menuRow(gdi::HDC dc, int32_t color, int x1, int x2, int y) {
  if (x2 <= x1) return;
  const gdi::RECT r{x1, y, x2, y + 1};
  gdi::FillRect(dc, &r, menuBrush(realRef(color)));
}

// A vertical two-colour gradient in each half of the rectangle, split at its middle row.
void halves(gdi::HDC dc, const gdi::RECT& r, int32_t upperTop, int32_t upperBottom, int32_t lowerTop,
            int32_t lowerBottom) {
  const int32_t m = menuRound((r.top + r.bottom) / 2.0);
  hGradient(dc, gdi::RECT{r.left, r.top, r.right, m}, upperTop, upperBottom, true);
  hGradient(dc, gdi::RECT{r.left, m, r.right, r.bottom}, lowerTop, lowerBottom, true);
}

// Looks in the list first and loads from the resources only on a miss. A failed load stores
// nothing, so the path is tried again the next time the entry is painted.
Ref<forms::ListImage> menuImage(typ_MenuStyle& style, const std::string& key, const std::string& path) {
  if (path.empty() || style.Icons == nullptr) return nullptr;
  forms::ImageList& list = *style.Icons;
  if (auto image = list.find(key)) return image;
  try {
    // The size has to be set while the list is still empty, so the first icon fixes it for the
    // later ones.
    if (list.count() == 0) {
      list.setImageWidth(static_cast<int16_t>(style.IconSize));
      list.setImageHeight(static_cast<int16_t>(style.IconSize));
    }
    const Variant picture = mdl_Global::hResource()->ITEM(path, 0, true, true);
    if (!picture.isObject() || !picture.objectRef()) return nullptr;
    return list.add(Variant::missing(), Variant(key), picture.objectRef());
  } catch (const Error&) {
    return nullptr;
  }
}

}  // namespace

int32_t hTranslateColor(int32_t color) {
  try {
    return cls_GraphicsColor::realColor(color);
  } catch (const Error&) {
    return -1;
  }
}

void hCopyFont(draw::StdFont& target, const draw::StdFont& source) {
  target.setBold(source.Bold());
  target.setCharset(source.Charset());
  target.setItalic(source.Italic());
  target.setName(source.Name());
  target.setSize(source.Size());
  target.setStrikethrough(source.Strikethrough());
  target.setUnderline(source.Underline());
  target.setWeight(source.Weight());
}

// Strips are counted from the near edge. Strips 0 and 1 both have the near colour, and the last
// stops short of the far one: with 10 strips and a channel going from 0 to 100, strip 2 has 10 and
// strip 9 has 80.
void hGradient(gdi::HDC dc, const gdi::RECT& r, int32_t farColor, int32_t nearColor, bool vertical) {
  const int32_t n = vertical ? r.bottom - r.top : r.right - r.left;
  if (n <= 0) return;
  const int32_t nearRgb = cls_GraphicsColor::realColor(nearColor);
  const int32_t farRgb = cls_GraphicsColor::realColor(farColor);
  const int nr = nearRgb & 0xFF;
  const int ng = (nearRgb >> 8) & 0xFF;
  const int nb = (nearRgb >> 16) & 0xFF;
  const int fr = farRgb & 0xFF;
  const int fg = (farRgb >> 8) & 0xFF;
  const int fb = (farRgb >> 16) & 0xFF;
  // Strips of the same colour next to each other are filled together: the same pixels, fewer fills.
  int32_t runStart = 0;
  uint32_t runColor = 0;
  // Fills the strips from runStart up to but not including end, measured back from the near edge:
  // in a vertical gradient with bottom 20, a run from 0 to 2 fills rows 18 and 19. The call at
  // strip 0 finds an empty run and does nothing.
  auto flush = [&](int32_t end) {
    if (end <= runStart) return;
    const gdi::RECT strip = vertical ? gdi::RECT{r.left, r.bottom - end, r.right, r.bottom - runStart}
                                     : gdi::RECT{r.right - end, r.top, r.right - runStart, r.bottom};
    gdi::FillRect(dc, &strip, menuBrush(runColor));
  };
  for (int32_t k = 0; k < n; ++k) {
    int r8 = nr;
    int g8 = ng;
    int b8 = nb;
    if (k >= 1) {
      const double t = static_cast<double>(k - 1) / n;
      r8 = menuRound(nr + t * (fr - nr));
      g8 = menuRound(ng + t * (fg - ng));
      b8 = menuRound(nb + t * (fb - nb));
    }
    const uint32_t color = static_cast<uint32_t>(r8 | (g8 << 8) | (b8 << 16));
    if (k == 0 || color != runColor) {
      flush(k);
      runStart = k;
      runColor = color;
    }
  }
  flush(n);
}

void hFillRect(gdi::HDC dc, const gdi::RECT& r, int32_t color) {
  gdi::SetBkMode(dc, gdi::OPAQUE);
  gdi::FillRect(dc, &r, menuBrush(realRef(color)));
  // The DC is left in transparent mode, which the captions and marks drawn later need, or each
  // would stand on a box of the background colour.
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
}

void hDrawFrame(const typ_MenuStyle& style, gdi::HDC dc, const gdi::RECT& r) {
  // The pen's path (left, top) to (right - 1, top), then down, left and back up, as fills.
  const int32_t color = hTranslateColor(style.SelectBackColor);
  const gdi::HBRUSH brush = menuBrush(static_cast<gdi::COLORREF>(color));
  const gdi::RECT top{r.left, r.top, std::max(r.left, r.right - 1), r.top + 1};
  gdi::FillRect(dc, &top, brush);
  if (r.bottom > r.top) {
    const gdi::RECT edges[] = {{r.right - 1, r.top, r.right, r.bottom},
                               {r.left, r.bottom - 1, r.right, r.bottom},
                               {r.left, r.top, r.left + 1, r.bottom}};
    for (const gdi::RECT& e : edges) gdi::FillRect(dc, &e, brush);
  }
}

void hDrawText(gdi::HDC dc, const std::string& text, const gdi::RECT& r, uint32_t format, int32_t dx, int32_t dy) {
  // Only the left and top edges move, so text centred in the rectangle shifts by about half of dx
  // or dy. The formats used here leave prefix handling on, so an ampersand in a caption underlines
  // the next letter.
  gdi::RECT shifted{r.left + 5 + dx, r.top + dy, r.right, r.bottom};
  gdi::DrawTextA(dc, text.c_str(), -1, &shifted, format);
}

bool hDrawIcon(typ_MenuStyle& style, const std::string& key, const std::string& path, gdi::HDC dc, int32_t x,
               int32_t y) {
  auto image = menuImage(style, key, path);
  if (!image) return false;
  // A selected icon is drawn one pixel up and left of its place, which is row -1 when the entry is
  // just as high as the icon; the clamp puts it at 0.
  return style.Icons->drawImage(image->Index(), dc, std::max(x, 0), std::max(y, 0), forms::imlTransparent);
}

bool hDrawIconShaded(typ_MenuStyle& style, const std::string& key, const std::string& path, gdi::HDC dc, int32_t x,
                     int32_t y, bool mono) {
  auto image = menuImage(style, key, path);
  if (!image) return false;
  try {
    const ObjectRef icon = image->ExtractIcon();
    auto picture = std::dynamic_pointer_cast<draw::StdPicture>(icon);
    if (!picture || picture->Handle() == 0) return false;
    const gdi::HBRUSH brush = gdi::GetSysColorBrush(gdi::COLOR_BTNSHADOW);
    return gdi::DrawStateA(dc, brush, nullptr, picture->Handle(), 0, x, y, style.IconSize, style.IconSize,
                           gdi::DST_ICON | (mono ? gdi::DSS_MONO : gdi::DSS_DISABLED)) != 0;
  } catch (const Error&) {
    return false;
  }
}

// The first call settles IconSize and makes Buffer in the caller's record, and later calls reuse
// both, so the entries of a window line up only if they share that record. x and y matter only for
// the final copy.
void hDrawItem(typ_MenuStyle& rStyle, int32_t x, int32_t y, int32_t width, int32_t height, const std::string& caption,
               const std::string& shortcut, const std::string& iconPath, int32_t flags) {
  typ_MenuStyle& s = rStyle;
  // 1. The icon size, settled by the first entry drawn when the window left it open.
  if (s.IconSize == 0) {
    if (iconPath.find("16\\") != std::string::npos) s.IconSize = 16;
    if (iconPath.find("20\\") != std::string::npos) s.IconSize = 20;
    if (iconPath.find("32\\") != std::string::npos) s.IconSize = 32;
  }
  if (s.IconSize < 16) s.IconSize = 16;
  const int32_t S = s.IconSize;

  // 2. Flags.
  std::string text = caption;
  std::string keys = shortcut;
  std::string icon = iconPath;
  if ((flags & kTitle) != 0) {
    icon.clear();
    keys.clear();
    flags &= ~(kChecked | kDisabled | kRadio | kSubmenu);
  }
  // Coming after the title step, the separator wins when both bits are set: 144 ends as 0, and the
  // line starts beside the icon column.
  if ((flags & kSeparator) != 0) {
    text = "-";
    flags = 0;
  }
  const bool selected = (flags & kSelected) != 0;
  const bool disabled = (flags & kDisabled) != 0;
  const bool title = (flags & kTitle) != 0;
  const char* mark = (flags & kRadio) != 0 ? "h" : "b";

  // 3. The buffer and its font.
  if (!s.Buffer) s.Buffer = make<cls_HiddenDC>();
  s.Buffer->CREATE(width, height);
  const gdi::HDC D = s.Buffer->hdc();
  if (D == 0) return;
  // The buffer's own font is remembered so that none of the style's fonts is still selected in the
  // DC after the entry, when their owner may release them.
  const gdi::HGDIOBJ ownFont = gdi::SelectObject(D, s.TextFont->hFont());

  // 4. Rectangles.
  const gdi::RECT R0{0, 0, width, height};
  const gdi::RECT RI{0, 0, S + 8, height};
  gdi::RECT RT = title ? R0 : gdi::RECT{S + 8, 0, width, height};
  const int32_t Sel = s.SelectBackColor;
  const int32_t Bor = s.BorderColor;
  const int32_t Ico = s.IconBarColor;
  const uint32_t oneLine = gdi::DT_SINGLELINE | gdi::DT_VCENTER;

  // 5. Background and icon column.
  hFillRect(D, R0, Bor);
  hGradient(D, RI, Bor, Ico, false);
  // 6. Light and shadow lines.
  if (s.Effect3D) {
    menuRow(D, menuColors().DARKER(Bor, 10), RT.left, RT.right - 1, RT.bottom - 1);
    menuRow(D, menuColors().BRIGHTER(Bor, 10), RT.left, RT.right - 1, RT.top);
  }
  if (text == "-") {
    // 7. A separator is a line and nothing else.
    const int32_t m = menuRound((RT.top + RT.bottom) / 2.0);
    menuLine(D, mix(Bor, 50, s.InactiveTextColor), 2, RT.left, m, RT.right - 1, m);
  } else {
    // 8. Backgrounds by state.
    if (title) {
      if (!s.Effect3D)
        hFillRect(D, R0, Sel);
      else if (selected)
        halves(D, R0, mix(Sel, 70, Bor), mix(Sel, 40, Bor), mix(Sel, 20, Bor), mix(Sel, 40, Bor));
      else
        halves(D, R0, mix(Sel, 50, Bor), mix(Sel, 20, Bor), Sel, mix(Sel, 20, Bor));
    } else if (selected && !disabled) {
      if (!s.Effect3D) {
        hFillRect(D, R0, mix(Sel, 30, Ico));
      } else {
        halves(D, RI, Ico, mix(Sel, 80, Ico), mix(Sel, 50, Ico), mix(Sel, 80, Ico));
        // The middle number is the share of the second colour. The caption area goes from about a
        // tenth of the selection colour at the top to six tenths at the middle, jumps to about
        // nine tenths there and falls back to six tenths at the bottom.
        halves(D, RT, mix(Sel, 90, Bor), mix(Sel, 40, Bor), mix(Sel, 10, Bor), mix(Sel, 40, Bor));
      }
    }
    if (title || selected) hDrawFrame(s, D, R0);

    // 9. Icon, centred in its column.
    bool iconDrawn = false;
    if (!icon.empty()) {
      const std::string key = upper(icon);
      const int32_t ix = menuRound((RI.left + RI.right - S) / 2.0);
      const int32_t iy = menuRound((RI.top + RI.bottom - S) / 2.0);
      if (disabled) {
        iconDrawn = hDrawIconShaded(s, key, icon, D, ix, iy, false);
      } else if (selected) {
        // The shadow goes first, one pixel down and right, and the icon then covers part of it
        // from one pixel up and left, so it seems raised. The shadow's result is ignored because
        // only the icon itself decides where a mark goes.
        hDrawIconShaded(s, key, icon, D, ix + 1, iy + 1, true);
        iconDrawn = hDrawIcon(s, key, icon, D, ix - 1, iy - 1);
      } else {
        iconDrawn = hDrawIcon(s, key, icon, D, ix, iy);
      }
    }

    // 10. Check or radio mark.
    if ((flags & (kChecked | kRadio)) != 0) {
      if (disabled) {
        gdi::SetTextColor(D, static_cast<gdi::COLORREF>(hTranslateColor(static_cast<int32_t>(0x80000000u | 20))));
        hFillRect(D, RT, mix(Sel, 80, Bor));
        hDrawFrame(s, D, RT);
      } else if (!selected) {
        gdi::SetTextColor(D, realRef(s.TextColor));
        // This covers the caption area but not the icon column, so the icon already drawn survives
        // and the caption has to come later.
        hFillRect(D, RT, mix(Sel, 80, Bor));
        hDrawFrame(s, D, RT);
      } else {
        gdi::SetTextColor(D, realRef(s.SelectForeColor));
      }
      gdi::SelectObject(D, s.GlyphFont->hFont());
      if (selected) gdi::SetTextColor(D, realRef(s.SelectForeColor));
      gdi::RECT glyph = RI;
      if (iconDrawn || selected) {
        if (iconDrawn) {
          // Over an icon the mark moves towards the lower right corner by a sixth of the icon
          // size: 3 pixels for 16, 5 for 32.
          const int32_t shift = menuRound(S / 6.0);
          glyph = gdi::RECT{glyph.left + shift, glyph.top + shift, glyph.right + shift, glyph.bottom + shift};
        }
        // On an icon or a selection the mark gets an outline: 16 draws around its place in the
        // contrasting colour, then one on top in its own. Disabled marks skip the outline.
        gdi::SetTextColor(D, realRef(selected ? s.TextColor : s.SelectForeColor));
        if (!disabled)
          for (int32_t hx = -1; hx <= 2; ++hx)
            for (int32_t hy = -1; hy <= 2; ++hy) hDrawText(D, mark, glyph, oneLine | gdi::DT_CENTER, hx, hy);
        gdi::SetTextColor(D, realRef(selected ? s.SelectForeColor : s.TextColor));
      }
      hDrawText(D, mark, glyph, oneLine | gdi::DT_CENTER, 0, 0);
      gdi::SelectObject(D, s.TextFont->hFont());
      if (selected) gdi::SetTextColor(D, realRef(s.SelectForeColor));
    }

    // 11-13. Caption.
    const int32_t captionColor = disabled ? s.InactiveTextColor : (title || selected) ? s.SelectForeColor : s.TextColor;
    gdi::RECT captionRect = RT;
    uint32_t format = oneLine;
    if ((flags & kCentred) != 0) {
      captionRect.left = menuRound(captionRect.left / 2.0);
      format |= gdi::DT_CENTER;
    }
    if (title) gdi::SelectObject(D, s.BoldFont->hFont());
    if (selected && !disabled) {
      gdi::SetTextColor(D, realRef(s.TextColor));
      // The outline takes 14 draws around the caption. hy runs to 2 each way because vertical
      // centring halves the shift, while a left-aligned caption moves by the full hx.
      for (int32_t hx = -1; hx <= 1; ++hx)
        for (int32_t hy = -2; hy <= 2; ++hy)
          if (hx != 0 || hy != 0) hDrawText(D, text, captionRect, format, hx, hy);
      gdi::SetTextColor(D, realRef(s.SelectForeColor));
      hDrawText(D, text, captionRect, format, 0, 0);
    } else {
      gdi::SetTextColor(D, realRef(captionColor));
      hDrawText(D, text, captionRect, format, 0, 0);
    }
    if (title) gdi::SelectObject(D, s.TextFont->hFont());

    // 14. The box of a title: a minus, or a plus when folded.
    if (title) {
      // The left side follows from the height, which makes the box square. With S 16 and an entry
      // of 200 by 24, right is 195, top 5, bottom 19 and left 181; the minus fills rows 12 and 13,
      // and a folded title adds columns 188 and 187.
      const int32_t right = menuRound(R0.right - S / 3.0);
      const int32_t top = menuRound(R0.top + S / 3.0);
      const int32_t bottom = menuRound(R0.bottom - S / 3.0);
      const int32_t left = right - (bottom - top);
      const int32_t pen = selected ? s.SelectForeColor : mix(Sel, 75, s.SelectForeColor);
      const gdi::HPEN p = gdi::CreatePen(static_cast<int>(gdi::PS_SOLID), 1, realRef(pen));
      const gdi::HGDIOBJ old = gdi::SelectObject(D, p);
      gdi::MoveToEx(D, left, top, nullptr);
      gdi::LineTo(D, right, top);
      gdi::LineTo(D, right, bottom);
      gdi::LineTo(D, left, bottom);
      gdi::LineTo(D, left, top);
      const int32_t my = menuRound((top + bottom) / 2.0);
      const int32_t mx = menuRound((left + right) / 2.0);
      for (int32_t row : {my, my + 1}) {
        gdi::MoveToEx(D, left + 2, row, nullptr);
        gdi::LineTo(D, right - 1, row);
      }
      if ((flags & kFolded) != 0)
        for (int32_t col : {mx, mx - 1}) {
          gdi::MoveToEx(D, col, top + 2, nullptr);
          gdi::LineTo(D, col, bottom - 1);
        }
      gdi::SelectObject(D, old);
      gdi::DeleteObject(p);
    }

    // 15. Shortcut, or the submenu arrow.
    const bool arrow = (flags & kSubmenu) != 0;
    if (arrow) keys = "4";
    // Titles never get in here, since step 2 emptied their shortcut and cleared the submenu bit,
    // so nothing is drawn over their box.
    if (!keys.empty()) {
      const int32_t color = disabled ? mix(Sel, 80, Bor) : !selected ? mix(Sel, 50, Bor) : mix(s.SelectForeColor, 25, Sel);
      gdi::SetTextColor(D, realRef(color));
      if (arrow) gdi::SelectObject(D, s.GlyphFont->hFont());
      gdi::RECT shortcutRect = captionRect;
      shortcutRect.right -= 4;
      hDrawText(D, keys, shortcutRect, oneLine | gdi::DT_RIGHT, 0, 0);
      if (arrow) gdi::SelectObject(D, s.TextFont->hFont());
    }
  }

  // 16. Back to the buffer's own font; one block onto the target.
  gdi::SelectObject(D, ownFont);
  if (s.TargetDC != 0) gdi::BitBlt(s.TargetDC, x, y, width, height, D, 0, 0, gdi::SRCCOPY);
}

}  // namespace zrv::stavik::mdl_DrawMenu
