// The layout of the platform's formatted text output (DrawText), as a pure function.
//
// DrawText breaks a text into lines and places them in a rectangle by its format flags; the
// device context then draws the lines and the "&" prefix underlines. Keeping the layout apart from
// drawing lets the measuring call (DT_CALCRECT) and the drawing call share it exactly, and lets the
// flag rules be tested with a measurer of fixed widths.
//
// Rules (where the platform leaves room, the choice made here):
// - Lines end at CR, LF and CR LF; a break at the very end of the text starts no further line.
//   With DT_SINGLELINE line breaks are ordinary characters. An empty text has no lines.
// - DT_WORDBREAK breaks between words (at spaces) when the next word would cross the right edge;
//   the spaces at a break are dropped; a word wider than the rectangle is broken between characters.
// - DT_EXPANDTABS: tab stops every 8 average character widths (DT_TABSTOP: the count in bits 8-15,
//   which then are no flags: DT_NOCLIP, DT_EXTERNALLEADING, DT_CALCRECT, DT_NOPREFIX are off).
// - "&x" underlines x, "&&" is "&", a lone "&" at the end is dropped; DT_NOPREFIX shows them as
//   they are, DT_HIDEPREFIX drops the underline, DT_PREFIXONLY keeps only the underline. The first
//   "&" of the text marks the underlined character, as it marks a menu entry's mnemonic.
// - DT_END_ELLIPSIS, DT_WORD_ELLIPSIS: a line wider than the rectangle is cut (at a character, or
//   at the end of a word) and "..." appended so that it fits; DT_PATH_ELLIPSIS keeps the part from
//   the last "\" on and cuts the part before it.
// - DT_CENTER, DT_RIGHT place each line in the rectangle's width (halves of odd space go right);
//   DT_VCENTER and DT_BOTTOM act with DT_SINGLELINE only.
// - Result height: the lines' total height; with DT_VCENTER or DT_BOTTOM (single line) the offset
//   from the rectangle's top to the bottom of the line. DT_CALCRECT: the bounds keep the left and
//   top edge and reach right to the widest line and down to the last one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/Gdi.h"

namespace zrv::draw {

// The format flags, as the drawing interface defines them.
using gdi::DT_TOP;
using gdi::DT_LEFT;
using gdi::DT_CENTER;
using gdi::DT_RIGHT;
using gdi::DT_VCENTER;
using gdi::DT_BOTTOM;
using gdi::DT_WORDBREAK;
using gdi::DT_SINGLELINE;
using gdi::DT_EXPANDTABS;
using gdi::DT_TABSTOP;
using gdi::DT_NOCLIP;
using gdi::DT_EXTERNALLEADING;
using gdi::DT_CALCRECT;
using gdi::DT_NOPREFIX;
using gdi::DT_INTERNAL;
using gdi::DT_EDITCONTROL;
using gdi::DT_PATH_ELLIPSIS;
using gdi::DT_END_ELLIPSIS;
using gdi::DT_MODIFYSTRING;
using gdi::DT_WORD_ELLIPSIS;
using gdi::DT_HIDEPREFIX;
using gdi::DT_PREFIXONLY;

// What the layout needs to know of a font.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  virtual int32_t advance(unsigned char c) const = 0;
  virtual int32_t lineHeight() const = 0;       // the cell height
  virtual int32_t externalLeading() const = 0;
  virtual int32_t aveCharWidth() const = 0;
};

struct LayoutRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const LayoutRect&) const = default;
};

// A piece of a line drawn at one place (tabs split a line into runs).
struct LayoutRun {
  std::string text;
  int32_t x = 0;
};

struct LayoutLine {
  int32_t x = 0;      // left end of the line
  int32_t y = 0;      // top of its cell
  int32_t width = 0;
  std::vector<LayoutRun> runs;
  int32_t underlineX = 0;       // the prefix underline, when underlineWidth > 0
  int32_t underlineWidth = 0;
};

struct TextLayout {
  std::vector<LayoutLine> lines;
  int32_t height = 0;   // DrawText's result
  LayoutRect bounds;    // what DT_CALCRECT writes back
  bool clip = true;     // drawing is clipped to the rectangle (no DT_NOCLIP)
  bool drawText = true; // false with DT_PREFIXONLY: only the underlines are drawn
};

TextLayout layoutText(std::string_view text, const LayoutRect& rect, uint32_t format, const TextMeasure& measure);

class Font;

// The measures of a realised font.
class FontMeasure final : public TextMeasure {
 public:
  explicit FontMeasure(const Font& font) : font_(font) {}
  int32_t advance(unsigned char c) const override;
  int32_t lineHeight() const override;
  int32_t externalLeading() const override;
  int32_t aveCharWidth() const override;

 private:
  const Font& font_;
};

}  // namespace zrv::draw
