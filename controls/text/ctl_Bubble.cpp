/*
 * Paints a speech balloon and cuts the window to its outline. The setters that accept a value
 * store it and go through changed, which reports the property and calls REDRAW; paint and resize
 * call REDRAW too, and the actual pass is drawFace. A pass works from back to front on the
 * persistent image: shadow with its tail, checkerboard, body with its tail, border arcs, text. The
 * finished image then becomes the mask picture and is copied to the window. label_, body_ and
 * tails_ keep the geometry of the last pass.
 */
#include "controls/text/ctl_Bubble.h"

#include <cmath>
#include <cstdlib>

#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APISystem.h"
#include "controls/Library.h"
#include "controls/foundation/ControlFonts.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "controls/text/TextDrawing.h"
#include "platform/draw/Gdi.h"

namespace zrv::kavrin {

namespace {

// Back colour and mask colour at once. The two must stay equal, or the empty area around the
// balloon would show as a solid rectangle.
constexpr int32_t kBubbleMagenta = 0xFF00FF;
// Slightly below pi, so that 2 * kBubblePi, 6.28318, stays within a full turn.
constexpr double kBubblePi = 3.14159;
// A pie needs both angles negative; a start at 0 is taken just below it, so the quarter still
// closes into a filled sector.
constexpr double kBubbleZero = 1e-9;

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int32_t roundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

ZRV_CLASS(ctl_Bubble, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.get("CTRLID", &ctl_Bubble::BubbleID);
  c.prop("ZIP", &ctl_Bubble::ZIP, &ctl_Bubble::letZIP);
  c.propSet("TEXTFONT", &ctl_Bubble::TEXTFONT, &ctl_Bubble::setTEXTFONT);
  c.prop("TEXTCOLOR", &ctl_Bubble::TEXTCOLOR, &ctl_Bubble::letTEXTCOLOR);
  c.prop("ZIPSIDE", &ctl_Bubble::ZIPSIDE, &ctl_Bubble::letZIPSIDE);
  c.prop("TEXT", &ctl_Bubble::TEXT, &ctl_Bubble::letTEXT);
  c.prop("ZIPDISTANCE", &ctl_Bubble::ZIPDISTANCE, &ctl_Bubble::letZIPDISTANCE);
  c.prop("ZIPSIZE", &ctl_Bubble::ZIPSIZE, &ctl_Bubble::letZIPSIZE);
  c.prop("BORDERROUND", &ctl_Bubble::BORDERROUND, &ctl_Bubble::letBORDERROUND);
  c.prop("TEXTALIGN", &ctl_Bubble::TEXTALIGN, &ctl_Bubble::letTEXTALIGN);
  c.prop("BorderColor", &ctl_Bubble::BorderColor, &ctl_Bubble::letBorderColor);
  c.prop("FILLCOLOR", &ctl_Bubble::FILLCOLOR, &ctl_Bubble::letFILLCOLOR);
  c.prop("SHADOWCOLOR", &ctl_Bubble::SHADOWCOLOR, &ctl_Bubble::letSHADOWCOLOR);
  c.prop("SHADOW", &ctl_Bubble::SHADOW, &ctl_Bubble::letSHADOW);
  c.prop("SHADOWOFFX", &ctl_Bubble::SHADOWOFFX, &ctl_Bubble::letSHADOWOFFX);
  c.prop("SHADOWOFFY", &ctl_Bubble::SHADOWOFFY, &ctl_Bubble::letSHADOWOFFY);
  c.prop("TEXTMARGIN", &ctl_Bubble::TEXTMARGIN, &ctl_Bubble::letTEXTMARGIN);
  c.prop("SHADOWALT", &ctl_Bubble::SHADOWALT, &ctl_Bubble::letSHADOWALT);
  c.method("REDRAW", &ctl_Bubble::REDRAW);
  // Click is the control contract's own Clicked event under its public name; DBLCLICK belongs to
  // this class.
  c.event("Click", forms::asEvent<ctl_Bubble>(&ControlContract::Clicked));
  c.event("DBLCLICK", &ctl_Bubble::DBLCLICK);
}

ctl_Bubble::ctl_Bubble() : ChromeControl("ctl_Bubble") {}

// The comparison is exact, case included, so the names must be spelled as they are registered
// above. Other events get their number from the base.
int32_t ctl_Bubble::eventDispId(std::string_view eventName) const {
  if (eventName == "Click") return 1;
  if (eventName == "DBLCLICK") return 2;
  return UserControl::eventDispId(eventName);
}

// The key is the name under which the property is kept in the property bag, hence BORDERCOLOR for
// the member BorderColor.
void ctl_Bubble::changed(const char* key) {
  PropertyChanged(key);
  REDRAW();
}

void ctl_Bubble::letZIP(bool pValue) {
  zip_ = pValue;
  changed("ZIP");
}
// Made on first use, so the drawing and saving code can rely on a font even if none was ever set.
Ref<draw::StdFont> ctl_Bubble::font() {
  if (!font_) font_ = tahomaControlFont(false);
  return font_;
}
ObjectRef ctl_Bubble::TEXTFONT() { return font(); }
void ctl_Bubble::setTEXTFONT(const ObjectRef& pValue) {
  font_ = fontFromObject(pValue);
  changed("TEXTFONT");
}
void ctl_Bubble::letTEXTCOLOR(int32_t pValue) {
  textColor_ = pValue;
  changed("TEXTCOLOR");
}
// Any number is stored. Outside 0 to 7 the next pass reserves no room for a tail, and
// tailPolygon's answer shrinks to the point (0, 0).
void ctl_Bubble::letZIPSIDE(int32_t pValue) {
  zipSide_ = pValue;
  changed("ZIPSIDE");
}
void ctl_Bubble::letTEXT(const std::string& pValue) {
  label_.caption = pValue;
  changed("TEXT");
}
void ctl_Bubble::letZIPDISTANCE(int32_t pValue) {
  if (pValue < 0) return;
  zipDistance_ = pValue;
  changed("ZIPDISTANCE");
}
void ctl_Bubble::letZIPSIZE(int32_t pValue) {
  if (pValue <= 0) return;
  zipSize_ = pValue;
  changed("ZIPSIZE");
}
void ctl_Bubble::letBORDERROUND(int32_t pValue) {
  // 0 is accepted and selects the square body, which drawFace and drawShape draw by a separate
  // path.
  if (pValue < 0) return;
  borderRound_ = pValue;
  changed("BORDERROUND");
}
void ctl_Bubble::letTEXTALIGN(int32_t pValue) {
  textAlign_ = pValue;
  changed("TEXTALIGN");
}
void ctl_Bubble::letBorderColor(int32_t pValue) {
  borderColor_ = pValue;
  changed("BORDERCOLOR");
}
void ctl_Bubble::letFILLCOLOR(int32_t pValue) {
  fillColor_ = pValue;
  changed("FILLCOLOR");
}
void ctl_Bubble::letSHADOWCOLOR(int32_t pValue) {
  shadowColor_ = pValue;
  changed("SHADOWCOLOR");
}
void ctl_Bubble::letSHADOW(bool pValue) {
  shadow_ = pValue;
  changed("SHADOW");
}
void ctl_Bubble::letSHADOWOFFX(int32_t pValue) {
  shadowOffX_ = pValue;
  changed("SHADOWOFFX");
}
void ctl_Bubble::letSHADOWOFFY(int32_t pValue) {
  shadowOffY_ = pValue;
  changed("SHADOWOFFY");
}
void ctl_Bubble::letTEXTMARGIN(int32_t pValue) {
  textMargin_ = pValue;
  changed("TEXTMARGIN");
}
void ctl_Bubble::letSHADOWALT(bool pValue) {
  shadowAlt_ = pValue;
  changed("SHADOWALT");
}

void ctl_Bubble::UserControl_Initialize() {
  // See-through once the first pass has made the mask picture; before it, a see-through window
  // would show nothing and never be painted.
  chromeStep([&] { setMaskColor(kBubbleMagenta); });
  chromeStep([&] { setScaleMode(3); });
  chromeStep([&] { setBackColor(kBubbleMagenta); });
  // The caption starts as Label1. UserControl_InitProperties sets no text, so a newly placed
  // balloon keeps it, while one loaded without a stored text gets Bubble.
  label_ = Label{};
}

void ctl_Bubble::UserControl_InitProperties() {
  chromeStep([&] { id_ = "ctl_Bubble_" + mdl_GlobalExtern::hAPI()->SYSTEM()->GUID(std::string(), 0); });
  zip_ = true;
  zipDistance_ = 20;
  zipSize_ = 30;
  borderRound_ = 5;
  textAlign_ = 1;
  textMargin_ = 5;
  borderColor_ = 0x008080;
  fillColor_ = 0x96FFFF;
  shadowColor_ = 0;
  shadowOffX_ = 5;
  shadowOffY_ = 5;
  font_ = tahomaControlFont(false);
}

// The fields are filled directly, not through the setters, so loading neither reports changes nor
// redraws once per property, and the setters' range checks do not apply. The defaults must match
// those in UserControl_WriteProperties: a value equal to its default is left out of the bag and
// comes back only as the default named here.
void ctl_Bubble::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  zip_ = PropBag.ReadProperty("ZIP", true).toBool();
  zipSide_ = PropBag.ReadProperty("ZIPSIDE", int32_t{0}).toLong();
  zipDistance_ = PropBag.ReadProperty("ZIPDISTANCE", int32_t{20}).toLong();
  zipSize_ = PropBag.ReadProperty("ZIPSIZE", int32_t{30}).toLong();
  textColor_ = PropBag.ReadProperty("TEXTCOLOR", int32_t{0}).toLong();
  label_.caption = PropBag.ReadProperty("TEXT", "Bubble").toString();
  textAlign_ = PropBag.ReadProperty("TEXTALIGN", int32_t{1}).toLong();
  textMargin_ = PropBag.ReadProperty("TEXTMARGIN", int32_t{5}).toLong();
  borderRound_ = PropBag.ReadProperty("BORDERROUND", int32_t{5}).toLong();
  borderColor_ = PropBag.ReadProperty("BORDERCOLOR", int32_t{0x008080}).toLong();
  shadowColor_ = PropBag.ReadProperty("SHADOWCOLOR", int32_t{0}).toLong();
  shadow_ = PropBag.ReadProperty("SHADOW", true).toBool();
  shadowOffX_ = PropBag.ReadProperty("SHADOWOFFX", int32_t{5}).toLong();
  shadowOffY_ = PropBag.ReadProperty("SHADOWOFFY", int32_t{5}).toLong();
  shadowAlt_ = PropBag.ReadProperty("SHADOWALT", false).toBool();
  fillColor_ = PropBag.ReadProperty("FILLCOLOR", int32_t{0x96FFFF}).toLong();
  // Cleared first, so a bag without a usable font ends in the default and not in the font held
  // before.
  font_ = nullptr;
  const Variant f = PropBag.ReadProperty("TEXTFONT");
  if (f.isObject() && f.toObject())
    if (auto* p = dynamic_cast<draw::StdFont*>(f.toObject().get())) font_ = Ref<draw::StdFont>(f.toObject(), p);
  if (!font_) font_ = tahomaControlFont(false);
}

void ctl_Bubble::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) {
  PropBag.WriteProperty("ZIP", zip_, true);
  PropBag.WriteProperty("ZIPSIDE", zipSide_, int32_t{0});
  PropBag.WriteProperty("ZIPDISTANCE", zipDistance_, int32_t{20});
  PropBag.WriteProperty("ZIPSIZE", zipSize_, int32_t{30});
  PropBag.WriteProperty("TEXTCOLOR", textColor_, int32_t{0});
  // The font has no default to compare with. font() makes one if needed, so there is an object to
  // write.
  PropBag.WriteProperty("TEXTFONT", Variant(ObjectRef(font())));
  PropBag.WriteProperty("TEXT", label_.caption, std::string("Bubble"));
  PropBag.WriteProperty("TEXTALIGN", textAlign_, int32_t{1});
  PropBag.WriteProperty("TEXTMARGIN", textMargin_, int32_t{5});
  PropBag.WriteProperty("BORDERROUND", borderRound_, int32_t{5});
  PropBag.WriteProperty("BORDERCOLOR", borderColor_, int32_t{0x008080});
  PropBag.WriteProperty("SHADOWCOLOR", shadowColor_, int32_t{0});
  PropBag.WriteProperty("SHADOW", shadow_, true);
  PropBag.WriteProperty("SHADOWOFFX", shadowOffX_, int32_t{5});
  PropBag.WriteProperty("SHADOWOFFY", shadowOffY_, int32_t{5});
  PropBag.WriteProperty("SHADOWALT", shadowAlt_, false);
  PropBag.WriteProperty("FILLCOLOR", fillColor_, int32_t{0x96FFFF});
}

// Only the two drawing topics reach the base; the rest are ignored. DRAWALL has to pass, since a
// redraw asked for before the window exists is posted under it. The answer is empty in either
// case.
Variant ctl_Bubble::CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1,
                             const Variant& pData2, const ObjectRef& pDataObjet) {
  if (pTopic == "D" || pTopic == "DRAWALL") ChromeControl::CALLBACK(pCaller, pTopic, pData1, pData2, pDataObjet);
  return Variant();
}

// A paint runs the whole pass again and does not just copy the last image; showDrawnImage at its
// end brings the result to the screen.
void ctl_Bubble::UserControl_Paint() { REDRAW(); }
void ctl_Bubble::UserControl_Resize() { REDRAW(); }
void ctl_Bubble::UserControl_Click() { Clicked.raise(); }
void ctl_Bubble::UserControl_DblClick() { DBLCLICK.raise(); }

// The tip lies d outside the body, level with a corner. The base starts d away from that corner,
// is s long and sits one pixel inside the edge, so tail and body overlap. For side 0 with the body
// at (20, 0), d = 20 and s = 30, the tip is (0, 0) and the base runs from (21, 20) to (21, 50).
// The odd sides mirror the even ones at the other end of the same edge.
std::array<ctl_Bubble::Point, 3> ctl_Bubble::tailPolygon(int32_t side, int32_t x0, int32_t y0, int32_t w, int32_t h,
                                                           int32_t d, int32_t s) {
  switch (side) {
    case 0: return {{{x0 - d, y0}, {x0 + 1, y0 + s + d}, {x0 + 1, y0 + d}}};
    case 1: return {{{x0 - d, y0 + h - 1}, {x0 + 1, y0 + h - 1 - s - d}, {x0 + 1, y0 + h - 1 - d}}};
    case 2: return {{{x0 + w - 1 + d, y0}, {x0 + w - 2, y0 + s + d}, {x0 + w - 2, y0 + d}}};
    case 3: return {{{x0 + w - 1 + d, y0 + h - 1}, {x0 + w - 2, y0 + h - 1 - s - d}, {x0 + w - 2, y0 + h - 1 - d}}};
    case 4: return {{{x0, y0 + h - 1 + d}, {x0 + s + d, y0 + h - 2}, {x0 + d, y0 + h - 2}}};
    case 5: return {{{x0 + w - 1, y0 + h - 1 + d}, {x0 + w - 1 - s - d, y0 + h - 2}, {x0 + w - 1 - d, y0 + h - 2}}};
    case 6: return {{{x0, y0 - d}, {x0 + s + d, y0 + 1}, {x0 + d, y0 + 1}}};
    case 7: return {{{x0 + w - 1, y0 - d}, {x0 + w - 1 - s - d, y0 + 1}, {x0 + w - 1 - d, y0 + 1}}};
    default: return {};
  }
}

// Notes the triangle in tails_, then draws it filled and outlined straight on the device context.
void ctl_Bubble::drawPolygon(const std::array<Point, 3>& pts, int32_t pen, int32_t fill) {
  tails_.push_back(pts);
  const auto dc = static_cast<gdi::HDC>(hDC());
  gdi::POINT p[3];
  for (int i = 0; i < 3; ++i) p[i] = gdi::POINT{pts[static_cast<size_t>(i)].x, pts[static_cast<size_t>(i)].y};
  const gdi::HPEN hp = gdi::CreatePen(0, 1, forms::DrawSurface::translateColor(pen));
  const gdi::HBRUSH hb = gdi::CreateSolidBrush(forms::DrawSurface::translateColor(fill));
  const gdi::HGDIOBJ oldPen = gdi::SelectObject(dc, hp);
  const gdi::HGDIOBJ oldBrush = gdi::SelectObject(dc, hb);
  gdi::Polygon(dc, p, 3);
  // The old pen and brush go back in before the new ones are deleted, because GDI objects must not
  // be deleted while they are selected.
  gdi::SelectObject(dc, oldPen);
  gdi::SelectObject(dc, oldBrush);
  gdi::DeleteObject(hp);
  gdi::DeleteObject(hb);
}

// A rounded shape is two crossing boxes, one short of the corners sideways and one short of them
// upright, plus a filled quarter circle in each corner. The caller must have set a solid fill
// style and the same fill colour, because the quarters are filled with those and not with the
// colour passed here.
void ctl_Bubble::drawShape(int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t r, int32_t colour) {
  forms::DrawSurface& d = drawSurface();
  if (r == 0) {
    chromeStep([&] { d.line(x0, y0, x0 + w - 1, y0 + h - 1, colour, "BF"); });
    return;
  }
  chromeStep([&] { d.line(x0 + r, y0, x0 + w - 1 - r, y0 + h - 1, colour, "BF"); });
  chromeStep([&] { d.line(x0, y0 + r, x0 + w - 1, y0 + h - 1 - r, colour, "BF"); });
  const double pi = kBubblePi;
  // Negative angles join the ends of the arc to the centre, which closes the quarter so that it
  // can be filled.
  chromeStep([&] { d.circle(x0 + r, y0 + r, r, colour, -pi / 2, -pi); });
  chromeStep([&] { d.circle(x0 + w - 1 - r, y0 + r, r, colour, -kBubbleZero, -pi / 2); });
  chromeStep([&] { d.circle(x0 + r, y0 + h - 1 - r, r, colour, -pi, -3 * pi / 2); });
  chromeStep([&] { d.circle(x0 + w - 1 - r, y0 + h - 1 - r, r, colour, -3 * pi / 2, -2 * pi); });
}

// Breaks the text at line feeds, dropping a carriage return before them, and then at spaces.
// Widths are measured in the font now set on the surface, so the label font has to be set before
// the call. Empty text still gives one empty line, and a blank line in the text is kept: "a",
// blank, "b" gives three lines.
std::vector<std::string> ctl_Bubble::wrapLines(const std::string& text, double width) {
  forms::DrawSurface& d = drawSurface();
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string para = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    // Words fill a line while they fit; a word wider than the label stands on a line of its own.
    std::string line;
    size_t i = 0;
    bool any = false;
    while (i < para.size()) {
      size_t j = para.find(' ', i);
      // A word takes its following space along, so joining words restores the text; the width is
      // measured without trailing spaces. If "one two" is too wide, line holds "one " and is
      // stored as "one", and "two" begins the next line.
      const std::string word = para.substr(i, j == std::string::npos ? std::string::npos : j - i + 1);
      const std::string trial = line + word;
      std::string shown = trial;
      while (!shown.empty() && shown.back() == ' ') shown.pop_back();
      // An empty line takes its word whatever the width, so a word that is too wide cannot cause
      // an endless run of empty lines.
      if (!line.empty() && d.textWidth(shown) > width) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        line = word;
      } else {
        line = trial;
      }
      any = true;
      if (j == std::string::npos) break;
      i = j + 1;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (any || para.empty()) lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Without a device context (before the window exists) the contract's redraw posts "DRAWALL" and
// the queue draws later.
void ctl_Bubble::REDRAW() { redraw(); }

void ctl_Bubble::drawFace() {
  ++passes_;
  // Emptied so that tails() describes this pass alone.
  tails_.clear();
  forms::DrawSurface& d = drawSurface();
  double sw = 0, sh = 0;
  // The scale mode is set before the size is read, as ScaleWidth and ScaleHeight are given in its
  // units.
  chromeStep([&] { setScaleMode(3); });
  chromeStep([&] {
    sw = ScaleWidth();
    sh = ScaleHeight();
  });
  const int32_t ox = shadowOffX_, oy = shadowOffY_, dd = zipDistance_, s = zipSize_, r = borderRound_,
                m = textMargin_;
  int32_t x0 = 0, y0 = 0;
  // Body and shadow share the window, so the body gives up the size of the offset. At a width of
  // 200 and an offset of 5 the body is 195 wide at x 0, with the shadow at 5. At an offset of -5
  // the body moves to x 5 and the shadow lies at 0.
  int32_t w = roundEven(sw - std::abs(ox));
  int32_t h = roundEven(sh - std::abs(oy));
  if (ox < 0) x0 = -ox;
  if (oy < 0) y0 = -oy;
  // Drawing must go to the persistent image, because the mask picture and the copy to the window
  // are both taken from it. Cls then fills it with the magenta back colour, so whatever is not
  // drawn over stays see-through.
  chromeStep([&] { letAutoRedraw(true); });
  chromeStep([&] { Cls(); });
  const bool tail = zip_ && zipSide_ >= 0 && zipSide_ <= 7;
  if (tail) {
    // The body makes room for the tail on its side. A tail on the left or top also shifts the
    // body: with a distance of 20 and no negative offset, x0 becomes 20, and the tip at x0 - 20
    // lands on the window's edge. On the right or bottom, shrinking is enough.
    switch (zipSide_) {
      case 0:
      case 1:
        x0 += dd;
        w -= dd;
        break;
      case 2:
      case 3: w -= dd; break;
      case 4:
      case 5: h -= dd; break;
      default:
        h -= dd;
        y0 += dd;
        break;
    }
  }
  auto polygon = [&](int32_t px, int32_t py) {
    return tail ? tailPolygon(zipSide_, px, py, w, h, dd, s) : std::array<Point, 3>{};
  };
  // Two crossing boxes one pixel inside the edge. They cover the line the tail's outline leaves
  // across its base, while the outer edge and the corners stay as they are.
  auto innerBoxes = [&](int32_t px, int32_t py, int32_t colour) {
    chromeStep([&] { d.line(px + r, py + 1, px + w - 1 - r, py + h - 2, colour, "BF"); });
    chromeStep([&] { d.line(px + 1, py + r, px + w - 2, py + h - 1 - r, colour, "BF"); });
  };
  // The shadow, its tail outlined in the border colour like the body's.
  x0 += ox;
  y0 += oy;
  chromeStep([&] {
    d.setFillStyle(0);
    d.setFillColor(shadowColor_);
  });
  // The same shape as the body, moved by the offsets; the body drawn later hides the part
  // underneath it.
  drawShape(x0, y0, w, h, r, shadowColor_);
  chromeStep([&] { setForeColor(borderColor_); });
  if (zip_) chromeStep([&] { drawPolygon(polygon(x0, y0), borderColor_, shadowColor_); });
  if (r != 0) innerBoxes(x0, y0, shadowColor_);
  // Every second diagonal row back to magenta: the shadow becomes a see-through checkerboard.
  {
    // Point (x, y) lies on the diagonal that starts at x - y, so the parity of the start decides
    // which points are cleared. With a height of 100 the rows start at -100 and clear the even
    // diagonals; SHADOWALT starts at -101 and clears the odd ones. This must come before the body,
    // which would otherwise be pierced as well.
    const int32_t from = shadowAlt_ ? roundEven(-sh - 1) : roundEven(-sh);
    const int32_t to = shadowAlt_ ? roundEven(sw + 1) : roundEven(sw);
    for (int32_t i = from; i <= to; i += 2) chromeStep([&] { d.line(i, 0, i + sh, sh, kBubbleMagenta); });
  }
  // The body.
  x0 -= ox;
  y0 -= oy;
  // Noted after the offset is taken back, so it is the place of the body itself, without shadow or
  // tail.
  body_ = Body{x0, y0, w, h};
  chromeStep([&] {
    d.setFillStyle(0);
    d.setFillColor(fillColor_);
  });
  if (r == 0) {
    chromeStep([&] { d.line(x0, y0, x0 + w - 1, y0 + h - 1, fillColor_, "BF"); });
    chromeStep([&] {
      // Fill style 1 leaves the inside of the box alone, so only the border is drawn; the solid
      // style is needed again for what follows.
      d.setFillStyle(1);
      d.line(x0, y0, x0 + w - 1, y0 + h - 1, borderColor_, "B");
      d.setFillStyle(0);
    });
  } else {
    drawShape(x0, y0, w, h, r, fillColor_);
    chromeStep([&] { d.line(x0 + r, y0, x0 + w - r, y0, borderColor_); });
    chromeStep([&] { d.line(x0, y0 + r, x0, y0 + h - r, borderColor_); });
    chromeStep([&] { d.line(x0 + r, y0 + h - 1, x0 + w - r, y0 + h - 1, borderColor_); });
    chromeStep([&] { d.line(x0 + w - 1, y0 + r, x0 + w - 1, y0 + h - r, borderColor_); });
  }
  chromeStep([&] { setForeColor(borderColor_); });
  // Drawn after the border, so the tail's fill interrupts the border line where the two meet. The
  // inner boxes below then remove the outline across the base, and tail and body become one area.
  if (zip_) chromeStep([&] { drawPolygon(polygon(x0, y0), borderColor_, fillColor_); });
  if (r == 0)
    chromeStep([&] { d.line(x0 + 1, y0 + 1, x0 + w - 2, y0 + h - 2, fillColor_, "BF"); });
  else
    innerBoxes(x0, y0, fillColor_);
  chromeStep([&] { d.setFillStyle(1); });
  if (r != 0) {
    const double pi = kBubblePi;
    // Positive angles draw the curve alone, without lines to the centre, so the arcs complete the
    // border between the straight edges.
    chromeStep([&] { d.circle(x0 + r, y0 + r, r, borderColor_, pi / 2, pi); });
    chromeStep([&] { d.circle(x0 + w - 1 - r, y0 + r, r, borderColor_, 0.0, pi / 2); });
    chromeStep([&] { d.circle(x0 + r, y0 + h - 1 - r, r, borderColor_, pi, 3 * pi / 2); });
    chromeStep([&] { d.circle(x0 + w - 1 - r, y0 + h - 1 - r, r, borderColor_, 3 * pi / 2, 2 * pi); });
  }
  // The text label: word-wrapped to the body less the margins, its height following the text.
  chromeStep([&] {
    const Ref<draw::StdFont> f = font();
    forms::FontDesc fd;
    fd.name = f->Name();
    // The size is held in ten-thousandths: 82500 gives 8.25.
    fd.size = static_cast<double>(f->Size().scaled) / 10000.0;
    fd.weight = f->Weight();
    fd.italic = f->Italic();
    fd.underline = f->Underline();
    fd.strikethrough = f->Strikethrough();
    fd.charset = f->Charset();
    setFont(fd);
  });
  chromeStep([&] {
    label_.left = x0 + m;
    label_.top = y0 + m;
    // Margins wider than the body give a width of 0, not a negative one; the text then stands one
    // word to a line.
    label_.width = std::max(0, w - 2 * m);
    const std::vector<std::string> lines = wrapLines(label_.caption, label_.width);
    const double lh = d.textHeight("X");
    // Each line counts with the height of an "X", blank ones too: three lines at 13 make 39.
    label_.height = static_cast<int32_t>(std::lround(lh * static_cast<double>(lines.size())));
    const int32_t a = textAlign_;
    // The remainder by 4 picks the column, 1 centre, 2 right, otherwise left; the quotient picks
    // the row, 0 middle, 1 top, 2 bottom. The default 1 is therefore centred both ways, and 6 is
    // top right. Other numbers leave the text at the top margin, with the alignment of the last
    // pass.
    if (a >= 0 && a <= 11) {
      const int32_t horizontal = a % 4;
      label_.alignment = horizontal == 1 ? 1 : horizontal == 2 ? 2 : 0;
      const int32_t vertical = a / 4;
      // With y0 = 0, a body height of 60, a margin of 5 and a text height of 20 this gives 5 + 25
      // - 10 = 20.
      if (vertical == 0) label_.top = roundEven(y0 + m + (h - 2 * m) / 2.0 - label_.height / 2.0);
      if (vertical == 2) label_.top = y0 + h - 2 * m - label_.height;
    }
    setForeColor(textColor_);
    // Keeps the letters from painting a background box over the fill.
    d.setFontTransparent(true);
    double y = label_.top;
    for (const std::string& line : lines) {
      const double lw = d.textWidth(line);
      double x = label_.left;
      if (label_.alignment == 1) x = label_.left + (label_.width - lw) / 2;
      if (label_.alignment == 2) x = label_.left + label_.width - lw;
      d.setCurrentX(std::floor(x));
      d.setCurrentY(y);
      d.print(line, forms::DrawSurface::PrintEnd::Stay);
      y += lh;
    }
  });
  // Only the balloon (and its text) is seen and clicked: magenta pixels are the mask.
  chromeStep([&] { setMaskPicture(make<draw::StdPicture>(d.image())); });
  chromeStep([&] {
    if (BackStyle() != forms::vbTransparent) setBackStyle(forms::vbTransparent);
  });
  // Comes last, because the copy is clipped to the window's shape, which the mask above has just
  // determined.
  chromeStep([&] { showDrawnImage(*this); });
}

}  // namespace zrv::kavrin
