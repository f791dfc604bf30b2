/*
 * Paints the parts of a control's face onto a FaceSurface: round and square frames, caption text,
 * a moving fade band and aligned pictures. The frames are built from straight edges plus a batch
 * of single corner dots, all at coordinates the caller supplies. The fade takes its band from the
 * shared resource form and hands the wrapped offset back to the caller. Pictures go through a
 * hidden device context where one can be made, and otherwise through the surface's own picture
 * painting.
 */
#include "controls/foundation/mdl_Draw.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "classlib/menus/cls_HiddenDC.h"
#include "classlib/resources/cls_Resource.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/frm_ResourceControls.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Error.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/PictureBox.h"

namespace zrv::kavrin::mdl_Draw {

namespace {
// The colour left out when a hidden context is copied. Its red and blue bytes are equal, so it
// reads the same in either byte order.
constexpr gdi::UINT kMagenta = 0xFF00FF;

int32_t roundEven(double v) { return mdl_Colors::detail::roundEven(v); }
}  // namespace

// R and B are pixels of the frame itself, while a line leaves out its end point. With L = 0 and R
// = 20 the top edge covers columns 4 to 16, and the dots at 17 and 18 one row down carry on the
// curve. The edges need R - L and B - T of at least 8 to have a pixel.
void hDrawRound4(FaceSurface& s, int32_t L, int32_t T, int32_t R, int32_t B, int32_t C) {
  s.line(L + 4, T, R - 3, T, C);
  s.line(L + 4, B, R - 3, B, C);
  s.line(L, T + 4, L, B - 3, C);
  s.line(R, T + 4, R, B - 3, C);
  const FaceSurface::Dot dots[] = {
      {L + 2, T + 1, C},
      {L + 3, T + 1, C},
      {L + 1, T + 2, C},
      {L + 1, T + 3, C},
      {R - 2, T + 1, C},
      {R - 3, T + 1, C},
      {R - 1, T + 2, C},
      {R - 1, T + 3, C},
      {L + 2, B - 1, C},
      {L + 3, B - 1, C},
      {L + 1, B - 2, C},
      {L + 1, B - 3, C},
      {R - 2, B - 1, C},
      {R - 3, B - 1, C},
      {R - 1, B - 2, C},
      {R - 1, B - 3, C},
  };
  s.psets(dots, std::size(dots));
}

// C1 colours the top and left, C2 the bottom and right. In the two corners where they meet, the
// diagonal dot takes the colour of the vertical edge: C2 at the top right, C1 at the bottom left.
void hDrawRound3(FaceSurface& s, int32_t L, int32_t T, int32_t R, int32_t B, int32_t C1, int32_t C2) {
  s.line(L + 3, T, R - 2, T, C1);
  s.line(L + 3, B, R - 2, B, C2);
  s.line(L, T + 3, L, B - 2, C1);
  s.line(R, T + 3, R, B - 2, C2);
  const FaceSurface::Dot dots[] = {
      {L + 1, T + 1, C1},
      {L + 2, T + 1, C1},
      {L + 1, T + 2, C1},
      {R - 1, T + 1, C2},
      {R - 2, T + 1, C1},
      {R - 1, T + 2, C2},
      {L + 1, B - 1, C1},
      {L + 2, B - 1, C2},
      {L + 1, B - 2, C1},
      {R - 1, B - 1, C2},
      {R - 2, B - 1, C2},
      {R - 1, B - 2, C2},
  };
  s.psets(dots, std::size(dots));
}

// Covers the C1 pixels of hDrawRound3 plus the diagonal dot at the top right, which that method
// gives to C2.
void hDrawRound3Half(FaceSurface& s, int32_t L, int32_t T, int32_t R, int32_t B, int32_t C) {
  s.line(L + 3, T, R - 2, T, C);
  s.line(L, T + 3, L, B - 2, C);
  const FaceSurface::Dot dots[] = {
      {L + 1, T + 1, C},
      {L + 2, T + 1, C},
      {L + 1, T + 2, C},
      {R - 2, T + 1, C},
      {R - 1, T + 1, C},
      {L + 1, B - 1, C},
      {L + 1, B - 2, C},
  };
  s.psets(dots, std::size(dots));
}

// Its five dots are the bottom right corner of hDrawRound5 for the same rectangle, so the curves
// match. The far ends start 6 pixels in, one more than that frame's edges.
void hDrawRoundShadow(FaceSurface& s, int32_t L, int32_t T, int32_t R, int32_t B, int32_t C) {
  s.line(L + 6, B, R - 4, B, C);
  s.line(R, T + 6, R, B - 4, C);
  const FaceSurface::Dot dots[] = {
      {R - 2, B - 2, C},
      {R - 3, B - 1, C},
      {R - 4, B - 1, C},
      {R - 1, B - 3, C},
      {R - 1, B - 4, C},
  };
  s.psets(dots, std::size(dots));
}

// Shares its colours out as hDrawRound3 does, with a corner of five dots instead of three.
void hDrawRound5(FaceSurface& s, int32_t L, int32_t T, int32_t R, int32_t B, int32_t C1, int32_t C2) {
  s.line(L + 5, T, R - 4, T, C1);
  s.line(L + 5, B, R - 4, B, C2);
  s.line(L, T + 5, L, B - 4, C1);
  s.line(R, T + 5, R, B - 4, C2);
  const FaceSurface::Dot dots[] = {
      {L + 2, T + 2, C1},
      {L + 3, T + 1, C1},
      {L + 1, T + 3, C1},
      {L + 4, T + 1, C1},
      {L + 1, T + 4, C1},
      {R - 2, T + 2, C2},
      {R - 3, T + 1, C1},
      {R - 1, T + 3, C2},
      {R - 4, T + 1, C1},
      {R - 1, T + 4, C2},
      {L + 2, B - 2, C1},
      {L + 3, B - 1, C2},
      {L + 1, B - 3, C1},
      {L + 4, B - 1, C2},
      {L + 1, B - 4, C1},
      {R - 2, B - 2, C2},
      {R - 3, B - 1, C2},
      {R - 1, B - 3, C2},
      {R - 4, B - 1, C2},
      {R - 1, B - 4, C2},
  };
  s.psets(dots, std::size(dots));
}

// R and B lie one past the frame here, unlike in the round frames: with R = 20 the right edge is
// column 19.
void hDrawEdgeFrame(FaceSurface& s, int32_t L, int32_t T, int32_t R, int32_t B, int32_t C1, int32_t C2) {
  const int32_t r = R - 1, b = B - 1;
  s.line(L, T, r, T, C1);
  s.line(L, T, L, b, C1);
  // Drawn from the bottom-right corner outward, so that corner is the one both lines include.
  s.line(r, b, r, T + 1, C2);
  s.line(r, b, L + 1, b, C2);
}

// The first ampersand that stands alone before another character is not printed but underlines
// that character: "&OK" prints OK with the O underlined. An ampersand prints as itself at the end
// of the text, beside another ampersand or after the first mark. The font's own underline setting
// returns after each printed character, so the mark covers just one.
void hPrintAccelText(FaceSurface& s, std::string_view pText) {
  forms::FontDesc font = s.font();
  const bool underline = font.underline;
  auto setUnderline = [&](bool on) {
    forms::FontDesc f = s.font();
    if (f.underline == on) return;
    f.underline = on;
    s.setFont(f);
  };
  bool marked = false;
  const size_t n = pText.size();
  for (size_t i = 0, len = 1; i < n; i += len) {
    // One character at a time: a character of several UTF-8 bytes is printed whole.
    const char c = pText[i];
    const auto lead = static_cast<unsigned char>(c);
    // The lead byte tells the length, and n - i caps it so that a character cut off at the end
    // cannot read past the text.
    len = std::min<size_t>(lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1, n - i);
    const std::string_view one = pText.substr(i, len);
    if (c != '&' || i + 1 == n) {
      s.print(one, true);
      setUnderline(underline);
      continue;
    }
    const bool afterAmp = i > 0 && pText[i - 1] == '&';
    if (afterAmp || marked || pText[i + 1] == '&') {
      s.print(one, true);
      setUnderline(underline);
    } else {
      marked = true;
      setUnderline(true);
    }
  }
  s.print("", false);
}

// Two copies side by side keep the full width covered while the band moves. With a width of 100,
// an offset of 130 wraps to 30 and paints at 30 and -70. The wrap takes a single step, so the
// offset must stay within twice the width either way.
void hDrawFade(FaceSurface& s, int32_t pIndex, int32_t& rOffset) {
  const auto sw = static_cast<int32_t>(roundEven(s.scaleWidth()));
  const auto sh = static_cast<int32_t>(roundEven(s.scaleHeight()));
  forms::PictureBox& band = frm_ResourceControls::current()->pic_Fade(pIndex);
  const ObjectRef picture = band.Picture();
  const int32_t pw = roundEven(band.scaleSpaceOf().sizeToPixelsX(band.scaleSpaceOf().width()));
  const int32_t ph = roundEven(band.scaleSpaceOf().sizeToPixelsY(band.scaleSpaceOf().height()));
  if (rOffset < -sw) rOffset += sw;
  if (rOffset > sw) rOffset -= sw;
  const auto* p = dynamic_cast<const draw::StdPicture*>(picture.get());
  if (p == nullptr) raise(err::ObjectNotSet);
  auto copyAt = [&](int32_t x) {
    // The band without its first and last column, stretched over the whole width.
    s.paintPictureFrom(picture, x, sh - ph, sw, ph, 1, 0, pw - 2, ph);
  };
  if (rOffset == 0) {
    copyAt(0);
  } else if (rOffset < 0) {
    copyAt(rOffset);
    copyAt(sw + rOffset);
  } else {
    copyAt(rOffset);
    copyAt(rOffset - sw);
  }
}

// Finds a source first, either a hidden context d or a plain picture p, then an anchor point, then
// paints. Only the context is copied to pHDC; a plain picture goes through s.
void hDrawPicture(int32_t pHDC, FaceSurface& s, int32_t pX, int32_t pY, const Variant& pPicture, double pFactor,
                  int32_t pAlign, bool pInRect, int32_t pX2, int32_t pY2) {
  auto attempt = [](auto&& f) {
    try {
      f();
    } catch (const Error&) {
    }
  };
  Ref<stavik::cls_HiddenDC> d;
  ObjectRef p;
  if (pPicture.isString()) {
    const std::string path = pPicture.toString();
    bool failed = false;
    try {
      d = make<stavik::cls_HiddenDC>();
      const Variant item = mdl_GlobalExtern::hResource()->ITEM(path, 2, true, true);
      d->CreateFromPicture(item.isObject() ? item.objectRef() : ObjectRef());
    } catch (const Error&) {
      failed = true;
    }
    // A context without width or height has nothing to copy, so the resource is asked for again
    // with 0 instead of 2 and kept as a picture. If that fails too, nothing is drawn.
    if (failed || !d || d->Width() == 0 || d->Height() == 0) {
      d.reset();
      attempt([&] {
        const Variant item = mdl_GlobalExtern::hResource()->ITEM(path, 0, true, true);
        if (item.isObject()) p = item.objectRef();
      });
    }
  } else {
    attempt([&] {
      const ObjectRef object = pPicture.isObject() ? pPicture.objectRef() : ObjectRef();
      d = make<stavik::cls_HiddenDC>();
      d->CreateFromPicture(object);
      if (d->Width() == 0) {
        d.reset();
        p = object;
      }
    });
  }
  // -1 puts the picture's left or top edge at the anchor, 0 its centre, 1 its right or bottom
  // edge. Values not listed, such as 3, centre both ways.
  int32_t hx = 0, hy = 0;
  switch (pAlign) {
    case 0: hx = -1; hy = 0; break;
    case 1: hx = 0; hy = 0; break;
    case 2: hx = 1; hy = 0; break;
    case 4: hx = -1; hy = -1; break;
    case 5: hx = 0; hy = -1; break;
    case 6: hx = 1; hy = -1; break;
    case 8: hx = -1; hy = 1; break;
    case 9: hx = 0; hy = 1; break;
    case 10: hx = 1; hy = 1; break;
    default: break;
  }
  int32_t x = pX, y = pY;
  if (pInRect) {
    // The anchor moves to the matching side of the rectangle: from 10 to 50 it is 10, 30 or 50.
    // The sum is taken in double so it cannot overflow.
    x = hx < 0 ? pX : (hx == 0 ? roundEven((pX + static_cast<double>(pX2)) / 2) : pX2);
    y = hy < 0 ? pY : (hy == 0 ? roundEven((pY + static_cast<double>(pY2)) / 2) : pY2);
  }
  if (d) {
    const int32_t w = roundEven(d->Width() * pFactor), h = roundEven(d->Height() * pFactor);
    // With x = 100 and w = 20 the three alignments give 100, 90 and 80.
    int32_t x0 = roundEven(x - w / 2.0 - (w / 2.0) * hx), y0 = roundEven(y - h / 2.0 - (h / 2.0) * hy);
    const int16_t mode = [&] {
      int16_t m = 3;
      attempt([&] { m = s.scaleMode(); });
      return m;
    }();
    // The blit bypasses the surface's scale, so the position is converted first; if that fails,
    // the unconverted value stays.
    attempt([&] { x0 = static_cast<int32_t>(s.scaleX(x0, mode, 3)); });
    attempt([&] { y0 = static_cast<int32_t>(s.scaleY(y0, mode, 3)); });
    gdi::TransparentBlt(pHDC, x0, y0, w, h, d->hdc(), 0, 0, d->Width(), d->Height(), kMagenta);
    return;
  }
  if (!p) return;
  attempt([&] {
    const auto* pic = dynamic_cast<const draw::StdPicture*>(p.get());
    if (pic == nullptr) return;
    const int16_t mode = s.scaleMode();
    // paintPicture works in the surface's own units, so here the size is converted and the
    // position is not.
    const int32_t w = roundEven(s.scaleX(pic->Width(), 8, mode) * pFactor);
    const int32_t h = roundEven(s.scaleY(pic->Height(), 8, mode) * pFactor);
    const int32_t x0 = roundEven(x - w / 2.0 - (w / 2.0) * hx), y0 = roundEven(y - h / 2.0 - (h / 2.0) * hy);
    s.paintPicture(p, x0, y0, w, h);
  });
}

}  // namespace zrv::kavrin::mdl_Draw
