/*
 * Paints one control face by passing a style record down a chain of calls, where each call leaves
 * results the next one reads. The colour step fills in the derived colours, the border step sets
 * the text rectangle, the icon step narrows it and the caption step prints into what remains, so
 * their order matters. The main part and the drop part work on their own copies of the style,
 * which carry their off-screen icon copies from one paint to the next. Services, gradients and
 * highlight tints come from a per-thread binding that falls back to the control library's.
 */
#include "controls/foundation/mdl_DrawButton.h"

#include <cstdlib>
#include <string_view>
#include <utility>

#include "classlib/menus/cls_HiddenDC.h"
#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/resources/mdl_DrawGradient.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIDraw.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/frm_ResourceControls.h"
#include "controls/foundation/mdl_Colors.h"
#include "controls/foundation/mdl_Draw.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "controls/foundation/mdl_Tools.h"
#include "platform/Error.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/StdFont.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"

namespace zrv::kavrin::mdl_DrawButton {

namespace {

using mdl_Colors::hBlendColors;
using mdl_Colors::hDarkenRGB;
using mdl_Colors::hJoinColor;
using mdl_Colors::hLightenRGB;
using stavik::mdl_DrawGradient::GradientBinding;

constexpr int32_t kBlack = 0;
constexpr int32_t kWhite = 0xFFFFFF;
// Used both as the ground that icons are drawn on and as the colour TransparentBlt leaves out, so
// the two uses must stay equal. The value reads the same in either byte order of red and blue.
constexpr gdi::UINT kMagenta = 0xFF00FF;
constexpr int16_t kCustomPointer = 99;
constexpr int16_t kPixels = 3;
constexpr int16_t kTwips = 1;
constexpr int16_t kHimetric = 8;
constexpr const char* kHandCursor = "cur\\Hand up.ico";

int32_t roundEven(double v) { return mdl_Colors::detail::roundEven(v); }

// Runs one statement of a procedure that goes on after errors.
template <class F>
void step(F&& f) {
  // Only Error is swallowed; any other exception passes through. What the statement had already
  // changed before it failed stays changed, so callers preset their variables to a usable value.
  try {
    f();
  } catch (const Error&) {
  }
}

// Not owned, and null outside any DrawBindingScope, where bound() falls back to the control
// library's binding.
thread_local const DrawBinding* tBinding = nullptr;
thread_local HighlightTints tControlTints;

const DrawBinding& bound() { return tBinding != nullptr ? *tBinding : controlBinding(); }

int32_t selectionColor() { return bound().SystemColor(13); }

// The tints are made on first use and then kept, so a later change of the selection colour shows
// only after forgetHighlight() has cleared the flag.
const HighlightTints& highlight() {
  HighlightTints& t = bound().Tints();
  if (!t.made) {
    const int32_t h = selectionColor();
    t.h128 = hBlendColors(h, 128, kWhite);
    t.h180 = hBlendColors(h, 180, kWhite);
    t.made = true;
  }
  return t;
}

// A binding with checked arithmetic refuses rectangles whose edges, with the few pixels the
// borders and fills add or take, leave the 32-bit range.
void checkRange(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!bound().CheckedArithmetic) return;
  // The limits are compared in 64 bits so that the test itself cannot overflow. An edge of
  // INT32_MAX - 16 still passes and INT32_MAX - 15 raises.
  constexpr int64_t kMargin = 16;
  for (const int64_t v : {int64_t{x1}, int64_t{y1}, int64_t{x2}, int64_t{y2}})
    if (v > INT32_MAX - kMargin || v < INT32_MIN + kMargin) raise(err::Overflow);
}

void edge(int32_t pHDC, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t kind) {
  bound().API()->DRAW()->FRAME(pHDC, x1, y1, x2, y2, stavik::ID_APIFrame_Edge, kind, 0);
}

// The length in bytes of the character starting at text[i] (UTF-8; a stray byte counts alone).
size_t charLength(std::string_view text, size_t i) {
  // The lead byte alone gives the length; continuation bytes fall through to 1. The final min
  // keeps a sequence cut off by the end of the text from reaching past it: a lone 0xC3 as the last
  // byte counts 1, not 2.
  const auto c = static_cast<unsigned char>(text[i]);
  size_t n = 1;
  if (c >= 0xF0) {
    n = 4;
  } else if (c >= 0xE0) {
    n = 3;
  } else if (c >= 0xC0) {
    n = 2;
  }
  return std::min(n, text.size() - i);
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  size_t p = 0;
  while ((p = s.find(from, p)) != std::string::npos) {
    s.replace(p, from.size(), to);
    // Going on behind the inserted text keeps a replacement from being searched again. Matches are
    // taken from the left, so "&&&" yields one replaced pair followed by a single "&".
    p += to.size();
  }
}

// Access keys as markup: "&&" shows one ampersand, every single "&" underlines what follows.
std::string accessKeysAsMarkup(std::string text) {
  // The literal is in two pieces because a hex escape takes every hex digit that follows, and
  // would swallow the "a" of "amp;". The placeholder holds no "&", so the loop below does not find
  // the doubled ones again.
  static constexpr std::string_view kPlaceholder = "\xC2\xB5" "amp;";
  replaceAll(text, "&&", kPlaceholder);
  size_t p = 0;
  // With the pairs already out of the way, each pass removes one "&", so the loop ends. "Save &&
  // E&xit" becomes "Save & E<U>x</U>it"; a "&" at the very end has n = 0 and leaves an empty tag
  // pair.
  while ((p = text.find('&')) != std::string::npos) {
    const size_t n = p + 1 < text.size() ? charLength(text, p + 1) : 0;
    text.replace(p, 1 + n, "<U>" + text.substr(p + 1, n) + "</U>");
  }
  replaceAll(text, kPlaceholder, "&");
  return text;
}

// The off-screen copy of a picture, or null when the copy holds nothing.
Ref<stavik::cls_HiddenDC> copyOf(const ObjectRef& picture) {
  auto d = make<stavik::cls_HiddenDC>();
  d->CreateFromPicture(picture);
  return d;
}

// The copy of an icon of the resource library. The library hands icons out as icons, which hold no
// bitmap to copy; so the icon is drawn once onto magenta, the colour the copies leave out, and that
// bitmap is kept like any other copy.
Ref<stavik::cls_HiddenDC> iconCopyOf(const ObjectRef& picture) {
  auto d = copyOf(picture);
  const auto* pic = dynamic_cast<const draw::StdPicture*>(picture.get());
  // A copy that has a width, a picture of another class and a picture that is no icon all go back
  // unchanged; only an icon that gave an empty copy is drawn below.
  if (d->Width() != 0 || pic == nullptr || pic->picture().type() != draw::PictureType::Icon) return d;
  const int32_t w = pic->picture().pixelWidth(), h = pic->picture().pixelHeight();
  d->CREATE(w, h);
  if (d->hdc() == 0) return d;
  const gdi::RECT all{0, 0, w, h};
  const gdi::HBRUSH magenta = gdi::CreateSolidBrush(kMagenta);
  // The whole bitmap must be magenta before the icon goes on: the pixels the icon leaves
  // transparent keep that colour and are skipped when the copy is blitted to the face.
  gdi::FillRect(d->hdc(), &all, magenta);
  gdi::DeleteObject(magenta);
  gdi::DrawIconEx(d->hdc(), 0, 0, static_cast<gdi::HICON>(pic->Handle()), w, h, 0, 0, gdi::DI_NORMAL);
  return d;
}

ObjectRef resourcePicture(const std::string& path, int32_t flags) {
  // An item that is no object gives a null reference, not an error, so callers have to expect
  // null.
  const Variant item = bound().Resource()->ITEM(path, flags, true, true);
  return item.isObject() ? item.objectRef() : ObjectRef();
}

// Places a w x h icon by the position code and narrows the text rectangle; false for a code that
// draws nothing.
template <class N>
bool placeIcon(FaceStyle& st, int32_t x1, int32_t y1, int32_t x2, int32_t y2, N w, N h, N& X, N& Y,
               N (*rnd)(double)) {
  // N is int32_t with rounding for blitted icons and double without rounding for painted pictures.
  // Centred positions move by the press offset once, side positions next to a caption twice. With
  // x1 = 0, x2 = 100, w = 16 and o = 1 the centred X is 84 / 2 + 0 + 1 = 43.
  const int32_t o = st.PressOffset;
  const bool hasText = !st.Text.empty();
  const N cx = rnd((x2 - w - x1) / 2.0 + x1 + o);
  const N cy = rnd((y2 - h - y1) / 2.0 + y1 + o);
  const N sideY = rnd((y2 - h - y1) / 2.0 + y1 + 2 * o);
  switch (st.PicturePos) {
    case 0:
      // Beside a caption the icon starts 6 pixels in and the text rectangle 10 pixels plus the
      // icon width, which leaves 4 between them: a 16 pixel icon at x1 = 0 covers columns 6 to 21
      // and the text rectangle starts at 26. Without a caption the icon is centred.
      X = hasText ? N(x1 + 2 * o + 6) : cx;
      Y = hasText ? sideY : cy;
      st.TextLeft = roundEven(static_cast<double>(x1 + w + 10));
      st.TextRight = x1 + st.MainWidth;
      return true;
    case 1:
      X = hasText ? N(x2 - w - 6 + 2 * o) : cx;
      Y = hasText ? sideY : cy;
      st.TextLeft = x1;
      st.TextRight = roundEven(static_cast<double>(x2 - w - 10));
      return true;
    case 2:
      X = cx;
      Y = hasText ? N(y1 + 6 + o) : cy;
      st.TextTop = roundEven(static_cast<double>(y1 + h + 10));
      st.TextBottom = y2;
      st.TextLeft = x1;
      st.TextRight = x1 + st.MainWidth;
      return true;
    case 3:
      X = cx;
      Y = hasText ? N(y2 - h - 6 + o) : cy;
      st.TextTop = y1;
      // The text rectangle reaches 8 pixels into the icon, whose top is y2 - h - 6. A
      // bottom-aligned plain caption takes 8 off again in hDrawCaption, so it ends just at the
      // icon's top.
      st.TextBottom = roundEven(static_cast<double>(y2 - h + 2));
      st.TextLeft = x1;
      st.TextRight = x1 + st.MainWidth;
      return true;
    case 4:
      // The icon does not narrow the text rectangle here, so a caption is printed over it.
      X = cx;
      Y = cy;
      st.TextTop = y1;
      st.TextBottom = y2;
      st.TextLeft = x1;
      st.TextRight = x1 + st.MainWidth;
      return true;
    default:
      return false;
  }
}

double identity(double v) { return v; }

template <class N>
void scaleBy(double f, N& w, N& h, N (*rnd)(double)) {
  // A positive factor multiplies the size. A negative one gives the side of a square to fit into
  // with the proportions kept: -32 on 64 x 48 takes the smaller of 0.5 and 0.67 and gives 32 x 24.
  // Zero changes nothing, and both callers turn it into 1 first.
  if (f > 0) {
    w = rnd(f * w);
    h = rnd(f * h);
  } else if (f < 0) {
    const double s = std::min(std::abs(f) / w, std::abs(f) / h);
    w = rnd(s * w);
    h = rnd(s * h);
  }
}

// A picture object that cannot be copied is painted as it is, at unrounded positions.
void drawObjectIcon(FaceSurface& s, FaceStyle& st, const ObjectRef& picture, int32_t x1, int32_t y1, int32_t x2,
                    int32_t y2) {
  const auto* pic = dynamic_cast<const draw::StdPicture*>(picture.get());
  // hDrawIcon catches this, so a foreign picture object costs the face only its icon.
  if (pic == nullptr) raise(err::TypeMismatch);
  const int16_t mode = s.scaleMode();
  // The picture gives its size in himetric units, so it is converted to the surface's current
  // scale, in which paintPicture is then called.
  double w = static_cast<double>(static_cast<int32_t>(roundEven(s.scaleX(pic->Width(), kHimetric, mode))));
  double h = static_cast<double>(static_cast<int32_t>(roundEven(s.scaleY(pic->Height(), kHimetric, mode))));
  if (w == 0 && h == 0) w = h = 16;
  if (st.PictureFactor == 0) st.PictureFactor = 1.0;
  scaleBy<double>(st.PictureFactor, w, h, identity);
  double X = 0, Y = 0;
  if (placeIcon<double>(st, x1, y1, x2, y2, w, h, X, Y, identity)) s.paintPicture(picture, X, Y, w, h);
}

}  // namespace

const DrawBinding& controlBinding() {
  // Built once and shared by all threads. It holds functions, not objects, so each service is
  // looked up at the time of the call and Tints gives the calling thread's own set.
  static const DrawBinding b = [] {
    DrawBinding d;
    d.Gradients = GradientBinding::Controls;
    d.API = &mdl_GlobalExtern::hAPI;
    d.Resource = &mdl_GlobalExtern::hResource;
    d.SystemColor = &mdl_GlobalExtern::hSystemColor;
    d.MemoryMB = &mdl_Tools::hMemoryMB;
    d.ConvertList = [] () -> forms::ImageList& { return frm_ResourceControls::current()->img_Convert(); };
    d.BufferBox = [] () -> forms::PictureBox& { return frm_ResourceControls::current()->pic_Buffer(); };
    d.Tints = [] () -> HighlightTints& { return tControlTints; };
    d.TaggedText = &stavik::mdl_Draw::hDrawTaggedText;
    return d;
  }();
  return b;
}

const DrawBinding& currentBinding() { return bound(); }

// Only the address is kept, so the binding must outlive the scope. Scopes nest, and have to end in
// reverse order on the thread that opened them, since each puts back the pointer it found.
DrawBindingScope::DrawBindingScope(const DrawBinding& pBinding) : previous_(tBinding) { tBinding = &pBinding; }
DrawBindingScope::~DrawBindingScope() { tBinding = previous_; }

// Clears the tints of the current binding only; another library's tints need a call inside that
// library's scope.
void forgetHighlight() { bound().Tints() = HighlightTints{}; }

// ---- colours ------------------------------------------------------------------------------------

void hComputeFaceColors(FaceSurface& /*pSurface*/, FaceStyle& st, bool pHot, bool pPressed) {
  const HighlightTints& hl = highlight();
  const int32_t b1 = st.BorderColorBrightness, b2 = st.BorderColorBrightness2;
  typRGB t1, t2;
  // One brightness other than 0 brings both colours into this branch. The sign chooses what to
  // blend with, white above 0 and otherwise black, and the magnitude is the blend amount.
  if (b1 != 0 || b2 != 0) {
    t1 = hBlendColors(st.BorderColor, std::abs(b1), b1 <= 0 ? kBlack : kWhite);
    t2 = hBlendColors(st.BorderColor2, std::abs(b2), b2 <= 0 ? kBlack : kWhite);
  } else if (st.BorderFill == 5 && !st.FillColorsAsGiven) {
    t1 = hBlendColors(st.BorderColor, 128, kWhite);
    t2 = hBlendColors(st.BorderColor2, 128, kWhite);
  } else {
    t1 = mdl_Colors::hSplitColor(st.BorderColor);
    t2 = mdl_Colors::hSplitColor(st.BorderColor2);
  }
  // A static border keeps its unpressed colours; hDrawFace also drops the press offsets for it.
  const bool pressedLook = pPressed && !st.BorderStatic;
  if (pHot) {
    const typRGB& h = pressedLook ? hl.h128 : hl.h180;
    t1 = mdl_Colors::hAverageRGB(t1, h);
    t2 = mdl_Colors::hAverageRGB(t2, h);
  }
  st.BackColorUsed = st.BackColor;
  st.BackLight = mdl_Colors::hLighten(st.BackColor, 50);
  st.BackDark = mdl_Colors::hDarken(st.BackColor, 40);
  // Measured on the first colour alone, after the hot tint and before any pressed darkening, and
  // used for the edges of both colours. A colour of 90, 100, 80 averages 90 and counts as dark.
  const int32_t brightness = roundEven((t1.Red + t1.Green + t1.Blue) / 3.0);
  const bool dark = brightness < 100;
  typRGB dark1, light1, dark2, light2, deep;
  if (!pressedLook) {
    dark1 = hDarkenRGB(t1, 30);
    light1 = hLightenRGB(t1, 50);
    dark2 = hDarkenRGB(t2, 30);
    light2 = hLightenRGB(t2, 50);
    deep = hBlendColors(kBlack, 75, st.BackColor);
    // A ShadowColor of 0 means that the shadow is derived from the back colour. Only this branch
    // writes ShadowColorUsed; the pressed look keeps the value already in the style.
    st.ShadowColorUsed = st.ShadowColor != 0 ? st.ShadowColor : mdl_Colors::hDarken(st.BackColor, 30);
    if (dark) {
      dark2 = hDarkenRGB(t2, 60);
      light2 = hLightenRGB(t2, 60);
      dark1 = hDarkenRGB(t1, 60);
      light1 = hLightenRGB(t1, 60);
    }
  } else {
    // The fill is darkened first and its edges are derived from the result, so both keep their
    // distance. For a dark face the first colour goes down once more, which is why its edges are
    // worked out again.
    t1 = hDarkenRGB(t1, 15);
    dark1 = hDarkenRGB(t1, 40);
    light1 = hLightenRGB(t1, 50);
    t2 = hDarkenRGB(t2, 15);
    dark2 = hDarkenRGB(t2, 40);
    light2 = hLightenRGB(t2, 50);
    deep = hBlendColors(kBlack, 75, st.BackColor);
    if (dark) {
      t1 = hDarkenRGB(t1, 45);
      dark1 = hDarkenRGB(t1, 120);
      light1 = hLightenRGB(t1, 60);
    }
  }
  st.FillColor1 = hJoinColor(t1);
  st.FillColor2 = hJoinColor(t2);
  st.LightColor1 = hJoinColor(light1);
  st.DarkColor1 = hJoinColor(dark1);
  st.LightColor2 = hJoinColor(light2);
  st.DarkColor2 = hJoinColor(dark2);
  st.DeepColor = hJoinColor(deep);
  // Mixed from the final fill colours, so it must come last; the metallic fill blends both its
  // halves with it.
  st.MixColor = mdl_Colors::hMixColors(st.FillColor1, st.FillColor2);
}

// ---- the face -------------------------------------------------------------------------------------

void hDrawFace(int32_t pHDC, FaceSurface& s, FaceRecord& r, bool pHot, bool pPressed, bool pDropPressed,
               std::vector<LinkArea>& rLinks) {
  FaceStyle& st = r.Style;
  if (st.MouseHand) {
    // Starts as true so that a surface that cannot report its pointer is left with the one it has.
    bool custom = true;
    step([&] { custom = s.mousePointer() == kCustomPointer; });
    if (!custom) {
      step([&] { bound().Resource()->CACHE(kHandCursor); });
      step([&] { s.setMouseIcon(resourcePicture(kHandCursor, 0)); });
      step([&] { s.setMousePointer(kCustomPointer); });
    }
  }
  step([&] { s.setScaleMode(kPixels); });
  step([&] { s.setForeColor(st.TextColor); });
  step([&] { s.setScaleMode(kPixels); });
  // Wipes the hot look, whose outline and shadow the normal look may not paint over. The rectangle
  // is still the one from before this paint, as it is measured only further down.
  if (r.WasHot && !pHot && st.BackStyle == 0) {
    step([&] { s.box(r.Left, r.Top, r.Left + r.Width, r.Top + r.Height, s.backColor(), true); });
  }
  r.WasHot = pHot;
  if (!r.RectSet) {
    r.Left = 0;
    r.Top = 0;
    // The width comes in the surface's current units, so the pixel scale must be set before this.
    // If the reading fails, the previous width stays.
    step([&] { r.Width = roundEven(s.scaleWidth()); });
    step([&] { r.Height = roundEven(s.scaleHeight()); });
  }
  step([&] { hComputeFaceColors(s, st, pHot, pPressed); });
  const bool separate = st.DropButton && st.DropSeperate;
  if (separate) {
    // The glyph is measured in Marlett, 3 larger than the surface's font, and the main part gets
    // what is left less 2: a width of 100 and a glyph of 13 give 85. The inner steps make sure
    // that the saved font is put back even when measuring fails.
    step([&] {
      const forms::FontDesc saved = s.font();
      forms::FontDesc marlett = saved;
      marlett.name = "Marlett";
      marlett.size = saved.size + 3;
      step([&] { s.setFont(marlett); });
      if (st.DropGlyph.empty()) st.DropGlyph = "6";
      step([&] { st.MainWidth = roundEven(r.Width - s.textWidth(st.DropGlyph) - 2); });
      s.setFont(saved);
    });
  } else {
    st.MainWidth = r.Width;
  }
  int32_t mainOffset = pPressed ? 1 : 0;
  // Without a separate drop part the arrow has no press of its own; it takes the main part's
  // offset further down.
  int32_t dropOffset = st.DropSeperate && pDropPressed ? 1 : 0;
  if (st.BorderStatic) mainOffset = dropOffset = 0;
  step([&] { s.setForeColor(st.TextColor); });
  if (st.BackStyle == 0) step([&] { s.setBackColor(st.BackColor); });

  // The working copies keep their own icon copies: the drop part never shares the main one.
  auto copyKeepingCache = [&st](FaceStyle& target) {
    // Assigning the whole style would replace the part's cached icon copy with that of the base
    // style, so the copy is taken out first and put back after. Everything else starts afresh from
    // the base style on each paint, so the narrowed text rectangle and the blanks added to a
    // caption do not build up.
    Ref<stavik::cls_HiddenDC> dc = std::move(target.IconCacheDC);
    ObjectRef pic = std::move(target.IconCachePic);
    target = st;
    target.IconCacheDC = std::move(dc);
    target.IconCachePic = std::move(pic);
  };
  copyKeepingCache(r.MainStyle);
  copyKeepingCache(r.DropStyle);
  r.MainStyle.PressOffset = mainOffset;
  r.DropStyle.PressOffset = dropOffset;

  step([&] {
    const auto* base = dynamic_cast<const draw::StdFont*>(r.MainStyle.TextFont.get());
    if (base == nullptr) raise(err::ObjectNotSet);
    // A new font object is needed because the style shares TextFont by reference, and renaming it
    // would change the caption's font too. The size is a Currency scaled by 10000, so 20000 adds
    // 2. If TextFont is no StdFont, the drop part keeps the caption's font.
    auto f = make<draw::StdFont>();
    f->setBold(base->Bold());
    f->setItalic(base->Italic());
    f->setStrikethrough(base->Strikethrough());
    f->setUnderline(base->Underline());
    f->setWeight(base->Weight());
    f->setSize(Currency::fromScaled(base->Size().scaled + 20000));
    f->setName("Marlett");
    r.DropStyle.TextFont = f;
  });
  // Repeated because the measuring step runs only for a separate drop part and may have failed
  // before it set the glyph.
  if (st.DropGlyph.empty()) st.DropGlyph = "6";
  r.DropStyle.Text = st.DropGlyph;
  // The drop part shows only its glyph; with both icon sources empty hDrawIcon makes no copy for
  // it.
  r.DropStyle.PictureIcon.clear();
  r.DropStyle.PictureIconPic.reset();

  const int32_t w = st.MainWidth, X = r.Left, Y = r.Top, W = r.Width, H = r.Height;
  if (separate) {
    // By default the parts overlap so that their borders join: with X = 0 and w = 85 the main part
    // ends at 85 and the drop part starts at 84. In style 70 the main part runs 6 further, under
    // the drop part, which is painted after it and so covers the excess.
    int32_t mx2 = X + w, my2 = Y + H - 1, dx1 = X + w - 1, dy2 = Y + H - 1;
    switch (st.BorderStyle) {
      case 20:
        dx1 = X + w;
        break;
      case 50:
        my2 = Y + H;
        dx1 = X + w - 2;
        break;
      case 70:
        mx2 = X + w + 6;
        dx1 = X + w;
        break;
      default:
        break;
    }
    step([&] { hDrawBorder(pHDC, s, r.MainStyle, pHot, pPressed, X, Y, mx2, my2, rLinks); });
    forms::FontDesc saved;
    bool haveFont = false;
    // The drop part's caption switches the surface to Marlett, so the font is noted here and put
    // back after it. haveFont keeps an empty description from being set when the reading failed.
    step([&] {
      saved = s.font();
      haveFont = true;
    });
    step([&] { hDrawBorder(pHDC, s, r.DropStyle, pHot, pDropPressed, dx1, Y, X + W, dy2, rLinks); });
    if (haveFont) step([&] { s.setFont(saved); });
  } else if (st.DropButton) {
    // The blanks keep room for the arrow at the right. They also make the text non-empty, so that
    // placeIcon puts the icon of a face without a caption at the side instead of in the centre.
    r.MainStyle.Text += "   ";
    step([&] { hDrawBorder(pHDC, s, r.MainStyle, pHot, pPressed, X, Y, X + w, Y + H - 1, rLinks); });
    r.DropStyle.TextAlign = 2;
    r.DropStyle.PressOffset = r.MainStyle.PressOffset;
    // The empty text argument makes hDrawCaption take DropStyle.Text. Right-aligned, with 4 added
    // here and 5 taken off there, the glyph ends at X + w - 1.
    step([&] { hDrawCaption(rLinks, pHDC, s, r.DropStyle, X, Y, X + w + 4, Y + H - 1, ""); });
  } else {
    step([&] { hDrawBorder(pHDC, s, r.MainStyle, pHot, pPressed, X, Y, X + w, Y + H - 1, rLinks); });
  }
  step([&] { s.setScaleMode(kTwips); });
}

// ---- borders -------------------------------------------------------------------------------------

void hDrawFocusBox(FaceSurface& s, const FaceStyle& st, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!st.BorderFocus) return;
  checkRange(x1, y1, x2, y2);
  const int32_t o = st.PressOffset;
  s.box(x1 + o + 2, y1 + o + 2, x2 + o - 4, y2 + o - 4, st.DarkColor1, false);
}

void hDrawBorder(int32_t pHDC, FaceSurface& s, FaceStyle& st, bool pHot, bool pPressed, int32_t x1, int32_t y1,
                 int32_t x2, int32_t y2, std::vector<LinkArea>& rLinks) {
  checkRange(x1, y1, x2, y2);
  // The text rectangle starts as the whole part, before the edges are adjusted below; hDrawIcon
  // narrows it and the caption call at the end reads it, so a style that draws no icon keeps it
  // whole.
  st.TextTop = y1;
  st.TextBottom = y2;
  st.TextLeft = x1;
  st.TextRight = x2;
  // Setting the back colour clears the whole surface; the face has just set it (so it starts
  // clean), and setting it again for each part would wipe the parts painted before (the main
  // part under a separate drop part). So a part clears only when its colour is another.
  if (st.BackStyle == 0 && s.backColor() != st.BackColorUsed) s.setBackColor(st.BackColorUsed);
  // Callers pass the last row as y2, while the outlines below stop at y2 - 1, so one is added: 23
  // becomes 24 and the box of style 10 ends on row 23. Style 70 instead gives up a column, which
  // leaves the last row and column free for its shadow.
  if (st.BorderStyle == 70) {
    --x2;
  } else {
    ++y2;
  }
  // The fill covers the whole part, so it has to come first, and the border lines follow so that
  // they lie over fill and icon.
  auto basics = [&] {
    hDrawFill(pHDC, s, st, x1, y1, x2, y2);
    hDrawFocusBox(s, st, x1, y1, x2, y2);
    hDrawIcon(pHDC, s, st, x1, y1, x2, y2);
  };
  switch (st.BorderStyle) {
    case 0:
      basics();
      break;
    case 10:
      basics();
      s.box(x1, y1, x2 - 1, y2 - 1, kBlack, false);
      break;
    case 20:
      basics();
      edge(pHDC, x1, y1, x2, y2, pPressed ? 2 : 4);
      break;
    case 30:
      basics();
      if (!pPressed) {
        edge(pHDC, x1, y1, x2, y2, 4);
        edge(pHDC, x1 + 1, y1 + 1, x2 - 1, y2 - 1, 4);
      } else {
        edge(pHDC, x1 + 1, y1 + 1, x2 - 1, y2 - 1, 2);
        edge(pHDC, x1, y1, x2, y2, 2);
      }
      break;
    case 40:
      basics();
      edge(pHDC, x1, y1, x2, y2, 4);
      edge(pHDC, x1 + 1, y1 + 1, x2 - 1, y2 - 1, 2);
      break;
    case 50:
      basics();
      if (!pPressed) {
        mdl_Draw::hDrawEdgeFrame(s, x1, y1, x2, y2, st.DarkColor1, st.LightColor1);
        mdl_Draw::hDrawEdgeFrame(s, x1 + 1, y1 + 1, x2 - 1, y2 - 1, st.LightColor1, st.DarkColor1);
      } else {
        mdl_Draw::hDrawEdgeFrame(s, x1, y1, x2, y2, st.DarkColor1, st.LightColor1);
        mdl_Draw::hDrawEdgeFrame(s, x1 + 1, y1 + 1, x2, y2, st.DarkColor1, st.LightColor1);
      }
      break;
    case 60:
      basics();
      s.box(x1, y1, x2 - 1, y2 - 1, kBlack, false);
      if (!pPressed) {
        edge(pHDC, x1 + 1, y1 + 1, x2 - 1, y2 - 1, 4);
      } else {
        edge(pHDC, x1 + 1, y1 + 1, x2, y2, 8);
        edge(pHDC, x1 + 2, y1 + 2, x2, y2, 2);
      }
      // The pressed edges reach to x2 and y2 and so run over the right and bottom of the black
      // frame, which is therefore drawn again.
      s.box(x1, y1, x2 - 1, y2 - 1, kBlack, false);
      break;
    case 70:
      // The fill stays two pixels inside, as a square fill up to the edge would paint over the cut
      // corners.
      hDrawFill(pHDC, s, st, x1 + 2, y1 + 2, x2 - 2, y2 - 2);
      if (!pPressed) {
        mdl_Draw::hDrawRound3(s, x1 + 1, y1 + 1, x2 - 2, y2 - 2, st.LightColor1, st.DarkColor1);
      } else {
        mdl_Draw::hDrawRound3Half(s, x1 + 1, y1 + 1, x2 - 2, y2 - 2, st.DarkColor1);
      }
      if (st.BorderFocus && !pHot && !pPressed) mdl_Draw::hDrawRound4(s, x1 + 2, y1 + 2, x2 - 3, y2 - 3, st.DarkColor1);
      hDrawIcon(pHDC, s, st, x1, y1, x2, y2);
      if (st.BorderShadow) {
        if (pHot) mdl_Draw::hDrawRound4(s, x1, y1, x2 - 1, y2 - 1, kBlack);
      } else {
        // Without a shadow the outline is drawn in every state; in the back colour it removes the
        // hot outline of an earlier paint.
        mdl_Draw::hDrawRound4(s, x1, y1, x2 - 1, y2 - 1, pHot ? selectionColor() : st.BackColor);
      }
      if (pHot && st.BorderShadow) mdl_Draw::hDrawRoundShadow(s, x1, y1, x2, y2, st.ShadowColorUsed);
      break;
    case 80:
      hDrawFill(pHDC, s, st, x1 + 2, y1 + 2, x2 - 3, y2 - 4);
      mdl_Draw::hDrawRound3(s, x1 + 1, y1 + 1, x2 - 3, y2 - 3, pPressed ? st.DarkColor1 : st.LightColor1,
                            st.DarkColor1);
      mdl_Draw::hDrawRound5(s, x1, y1, x2 - 1, y2 - 1, st.BackDark, st.BackLight);
      hDrawIcon(pHDC, s, st, x1, y1, x2, y2);
      break;
    default:
      break;
  }
  // Reads the text rectangle only now, after hDrawIcon has narrowed it.
  hDrawCaption(rLinks, pHDC, s, st, st.TextLeft, st.TextTop, st.TextRight, st.TextBottom, st.Text);
}

// ---- fills ----------------------------------------------------------------------------------------

void hDrawFill(int32_t pHDC, FaceSurface& s, FaceStyle& st, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  namespace g = stavik::mdl_DrawGradient;
  checkRange(x1, y1, x2, y2);
  const GradientBinding gb = bound().Gradients;
  const Variant device(s.device());
  switch (st.BorderFill) {
    case 0:
      s.box(x1, y1, x2, y2, st.FillColor1, true);
      break;
    case 2:
      g::hGradientHorizontal(pHDC, device, x1, y1, x2, y2, st.FillColor1, st.FillColor2, gb);
      break;
    case 3:
      g::hGradientVertical(pHDC, device, x1, y1, x2, y2, st.FillColor1, st.FillColor2, gb);
      break;
    case 4:
      // Unlike the other gradients this one takes a width and a height, hence the + 1 for corners
      // that are both included: 10 to 109 gives 100.
      g::hGradientAngle(pHDC, device, x1, y1, x2 - x1 + 1, y2 - y1 + 1, st.BorderFillAngle, st.FillColor1,
                        st.FillColor2, 256, Variant(int32_t{3}), gb);
      break;
    case 5: {
      // The two gradients meet at this row, each pairing one fill colour with MixColor. The sum is
      // formed in double so that large coordinates do not overflow.
      const int32_t m = roundEven((y1 + static_cast<double>(y2)) / 2);
      g::hGradientVertical(pHDC, device, x1, y1, x2, m, st.FillColor1, st.MixColor, gb);
      g::hGradientVertical(pHDC, device, x1, m, x2, y2 + 1, st.FillColor2, st.MixColor, gb);
      break;
    }
    default:
      break;
  }
  ObjectRef back;
  // A resource path wins over a picture object and is not sent through the image list, even when
  // its picture is square.
  if (!st.PictureBack.empty()) {
    back = resourcePicture(st.PictureBack, 0);
  } else if (st.PictureBackPic) {
    back = st.PictureBackPic;
    const auto* pic = dynamic_cast<const draw::StdPicture*>(back.get());
    if (pic != nullptr && pic->Height() == pic->Width()) {
      // A square picture goes through the image list, which hands it back as an icon.
      forms::ImageList& list = bound().ConvertList();
      // The list is shared by all faces of the library, so it is emptied before use and again once
      // the icon has been taken out.
      list.clear();
      Ref<forms::ListImage> image = list.add(Variant(), Variant(), back);
      back = image->ExtractIcon();
      list.clear();
    }
  } else {
    return;
  }
  forms::PictureBox& buffer = bound().BufferBox();
  buffer.setVisible(false);
  // Must be set before the picture, because the flattened image takes this colour wherever the
  // picture is transparent.
  buffer.setBackColor(st.FillColor1);
  buffer.setPicture(back);
  // Flattened onto the fill colour, so transparent parts of the picture take FillColor1.
  buffer.setPicture(make<draw::StdPicture>(buffer.drawSurface().image()));
  const auto* flat = dynamic_cast<const draw::StdPicture*>(buffer.Picture().get());
  const int32_t handle = flat != nullptr ? flat->Handle() : 0;
  bound().API()->DRAW()->PATTERN(pHDC, x1, y1, x2, y2, handle);
  // The handle belongs to the flattened picture that the buffer holds, so the buffer is emptied
  // only after the pattern has been drawn.
  buffer.setPicture(make<draw::StdPicture>());
}

// ---- captions -------------------------------------------------------------------------------------

void hDrawCaption(std::vector<LinkArea>& rLinks, int32_t /*pHDC*/, FaceSurface& s, FaceStyle& st, int32_t x1,
                  int32_t y1, int32_t x2, int32_t y2, const std::string& pText) {
  std::string text = pText.empty() ? st.Text : pText;
  const int32_t o = st.PressOffset;
  step([&] { s.setFontObject(st.TextFont); });
  bool markup = text.find('<') != std::string::npos;
  // A caption too wide for one line goes to the renderer, which wraps it: in a rectangle from 0 to
  // 80 a width of 81 is still printed and 82 is not. If measuring fails, the caption is printed
  // plain.
  if (!markup) step([&] { markup = s.textWidth(text) >= x2 - x1 + 2; });
  if (markup) {
    // Leaves just the placeholder that hLinkAtPoint skips. The plain path below does not touch
    // rLinks.
    rLinks.assign(1, LinkArea{});
    text = accessKeysAsMarkup(std::move(text));
    step([&] {
      bound().TaggedText(Variant(s.device()), x1 + 2 * o + 5, y1 + 2 * o + 8, x2 + 2 * o - 5,
                                        y2 + 2 * o - 8, text, rLinks, st.TextAlign, false, 0, true, st.TextBorder,
                                        st.TextBorderColor, true);
    });
    return;
  }
  const int32_t align = st.TextAlign;
  double tw = 0, th = 0;
  step([&] { tw = s.textWidth(text); });
  step([&] { th = s.textHeight(text); });
  double cx = x1 + 5;
  // Bit 1 aligns right and bit 0 centres, and centring wins when both are set. Below 4 the caption
  // is in the middle, from 8 at the bottom, otherwise at the top; so 9 is bottom centre.
  if ((align & 2) != 0) cx = x2 - 5 - tw;
  if ((align & 3) == 3 || (align & 1) != 0) cx = (x1 + x2) / 2.0 - tw / 2.0;
  double cy = y1 + 8;
  if (align < 4) {
    cy = (y1 + y2) / 2.0 - th / 2.0;
  } else if (align >= 8) {
    cy = y2 - th - 8;
  }
  const int32_t x = roundEven(cx + o), y = roundEven(cy + o);
  if (st.TextBorder) {
    step([&] { s.setForeColor(st.TextBorderColor); });
    static constexpr int kRing[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    // The caption is printed eight times around its place in the border colour and then once more
    // on top in the text colour, so the last print must stay last. Printing moves the current
    // position, so it is set again for each copy.
    for (const auto& d : kRing) {
      step([&] { s.setCurrentX(x + d[0]); });
      step([&] { s.setCurrentY(y + d[1]); });
      step([&] { mdl_Draw::hPrintAccelText(s, text); });
    }
    step([&] { s.setForeColor(st.TextColor); });
  }
  step([&] { s.setCurrentX(x); });
  step([&] { s.setCurrentY(y); });
  step([&] { mdl_Draw::hPrintAccelText(s, text); });
}

std::string hLinkAtPoint(const std::vector<LinkArea>& rLinks, int32_t pX, int32_t pY, bool pTwips) {
  int32_t x = pX, y = pY;
  if (pTwips) {
    const auto screen = make<forms::Screen>();
    // At 15 twips to the pixel, a pX of 150 becomes 10.
    x = roundEven(pX / static_cast<double>(screen->TwipsPerPixelX()));
    y = roundEven(pY / static_cast<double>(screen->TwipsPerPixelY()));
  }
  // The test sees i before it is lowered, so a list of three visits 2 and 1 and never the
  // placeholder at 0; an empty list ends at once.
  for (size_t i = rLinks.size(); i-- > 1;) {
    const LinkArea& a = rLinks[i];
    const int64_t lh = a.LineHeight;
    bool hit = false;
    if (a.StartY != a.EndY) {
      // A link over several lines is hit on its first line from StartX rightwards, on the lines
      // between at any x, and on its last line up to EndX. With StartY = 10, EndY = 40 and a line
      // height of 15 these are rows 10 to 25, 26 to 39 and 40 to 55.
      hit = (a.StartY <= y && y <= a.StartY + lh && x >= a.StartX) ||
            (a.StartY + lh < a.EndY && a.StartY + lh < y && y < a.EndY) ||
            (a.EndY <= y && y <= a.EndY + lh && x <= a.EndX);
    } else {
      hit = a.StartY <= y && y <= a.StartY + lh && a.StartX <= x && x <= a.EndX;
    }
    if (hit) return a.Target;
  }
  return {};
}

std::string hStripTags(const std::string& pText) {
  std::string text = pText;
  size_t open = 0;
  // Each pass removes at least the "<" it found, so the loop ends. "a<b>c" becomes "ac" and "1 <
  // 2" becomes "1 "; a ">" without a "<" before it stays.
  while ((open = text.find('<')) != std::string::npos) {
    const size_t close = text.find('>', open);
    std::string rest = close == std::string::npos ? std::string() : text.substr(close + 1);
    text = text.substr(0, open) + rest;
  }
  return text;
}

// ---- icons ----------------------------------------------------------------------------------------

void hDrawIcon(int32_t pHDC, FaceSurface& s, FaceStyle& st, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  try {
    Ref<stavik::cls_HiddenDC> d;
    // Runs twice at most: a kept copy whose device context is gone is dropped, and the second pass
    // builds a new one. A live copy is reused without comparing it to the current icon, so it
    // stays in use until something resets IconCacheDC.
    for (;;) {
      if (!st.IconCacheDC) {
        if (st.RamSensitive && bound().MemoryMB() < 64) {
          d.reset();
        } else if (!st.PictureIcon.empty()) {
          d = iconCopyOf(resourcePicture(st.PictureIcon, 2));
        } else if (!st.PictureIconPic) {
          d.reset();
        } else {
          d = copyOf(st.PictureIconPic);
          if (d->Width() == 0) {
            // Nothing is cached on this path, so every paint tries the copy again before painting
            // the picture directly.
            drawObjectIcon(s, st, st.PictureIconPic, x1, y1, x2, y2);
            return;
          }
        }
        st.IconCacheDC = d;
        break;
      }
      d = st.IconCacheDC;
      if (d->hdc() != 0) break;
      st.IconCacheDC.reset();
    }
    if (!d) {
      st.TextLeft = x1;
      st.TextRight = x2;
      return;
    }
    // Remembering the path keeps the library from being asked again for the same icon while this
    // style lives.
    if (st.PictureCache && !st.PictureIcon.empty() && st.PictureIcon != st.CachedIconPath) {
      bound().Resource()->CACHE(st.PictureIcon);
      st.CachedIconPath = st.PictureIcon;
    }
    int32_t w = d->Width(), h = d->Height();
    if (w == 0 && h == 0) w = h = 16;
    if (st.PictureFactor == 0) st.PictureFactor = 1.0;
    scaleBy<int32_t>(st.PictureFactor, w, h, roundEven);
    int32_t X = 0, Y = 0;
    if (placeIcon<int32_t>(st, x1, y1, x2, y2, w, h, X, Y, roundEven)) {
      // The source is the whole copy at its own size, so the scaling to w x h happens in this
      // call.
      gdi::TransparentBlt(pHDC, X, Y, w, h, d->hdc(), 0, 0, d->Width(), d->Height(), kMagenta);
    }
  } catch (const Error&) {
  }
}

}  // namespace zrv::kavrin::mdl_DrawButton
