// The look of the intrinsic controls, in one place: edges, faces, captions and focus marks drawn
// through the raster layer in the system colours, so every control (and later ones) looks the
// same and a change of the scheme changes all of them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/draw/Gdi.h"
#include "platform/forms/FormDescription.h"

namespace zrv::forms::style {

using gdi::COLORREF;
using gdi::HDC;
using gdi::RECT;

// An OLE colour (RGB or 0x800000nn system colour) as an RGB value.
COLORREF rgbOf(uint32_t oleColour);
void fill(HDC dc, const RECT& r, uint32_t oleColour);
// A button face: raised, or pressed (sunken) while held down; a default button gets a dark frame
// around it.
void buttonFrame(HDC dc, RECT r, bool pressed, bool isDefault);
// The sunken 3-D border of text and list boxes.
void sunkenFrame(HDC dc, RECT r);
void raisedFrame(HDC dc, RECT r);
// A check box's 13-pixel box at (x, y): value 0 empty, 1 ticked, 2 ticked on a grey face.
void checkMark(HDC dc, int x, int y, int value, bool enabled);
// An option button's 12-pixel round mark at (x, y).
void radioMark(HDC dc, int x, int y, bool on, bool enabled);
// A one-pixel edge: raised (a flat button under the pointer, a tab) or sunken (pressed).
void thinFrame(HDC dc, RECT r, bool sunken);
// A small solid triangle centred in r pointing down (or up, left, right), in the text colour or
// grey when disabled: drop-down and spin arrows.
enum class Arrow { Down, Up, Left, Right };
void arrow(HDC dc, const RECT& r, Arrow direction, bool enabled);
// An etched group frame (a frame control's border).
void etchedFrame(HDC dc, RECT r);
// The dotted focus mark.
void focusMark(HDC dc, const RECT& r);
// A caption with "&" access keys underlined, greyed (etched) when disabled. format: DT_* flags.
void caption(HDC dc, std::string_view text, RECT r, uint32_t format, uint32_t oleColour, const FontDesc& font,
             bool enabled);
// The bounds a text takes in the font when drawn into r with the DT_* format (DT_CALCRECT is
// added): the right and bottom edges grow or shrink to the text. Measured on a memory DC of the
// screen, so callers need no DC of their own.
RECT textBounds(std::string_view text, const FontDesc& font, RECT r, uint32_t format);
// Text height in pixels of one line in the font.
int lineHeight(HDC dc, const FontDesc& font);
// A font object of the raster layer for the description (the caller deletes it).
gdi::HFONT createFont(const FontDesc& font);

// A control's plain and bold font objects, made together on first use from its font and deleted
// when the font changes or the owner goes.
class FontPair {
 public:
  FontPair() = default;
  FontPair(const FontPair&) = delete;
  FontPair& operator=(const FontPair&) = delete;
  ~FontPair() { reset(); }
  gdi::HFONT get(const FontDesc& font, bool bold);
  void reset();

 private:
  gdi::HFONT plain_ = 0;
  gdi::HFONT bold_ = 0;
};

}  // namespace zrv::forms::style
