/*
 * Holds the label's properties in plain fields and turns them into a picture in one routine,
 * hDraw, which the property setters, paint, resize, show and the draw topics all run. A pass picks
 * a mask colour, floods the surface with it, lets the markup renderer draw the text and record its
 * links, and hands the image over as the mask picture that shapes the window. hAutoSize then takes
 * the renderer's measurements, so it has to follow a pass, and ready_ and drawn_ hold it back
 * until there is something to measure. The recorded links serve the mouse handlers, which look up
 * the pointer position through linkAt.
 */
#include "controls/text/ctl_Label.h"

#include <cmath>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/resources/cls_Resource.h"
#include "controls/Library.h"
#include "controls/foundation/ControlFonts.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "controls/text/TextDrawing.h"
#include "platform/Dispatch.h"
#include "platform/draw/Image.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/Form.h"

namespace zrv::kavrin {

namespace mt = stavik::mdl_DrawMultiText;

namespace {

// Start value for the container lookup in hDraw; it remains the mask colour when neither parent
// nor container yields a colour.
constexpr int32_t kLabelMagenta = 0xFF00FF;  // QBColor(13)
constexpr int32_t kLabelWhite = 0xFFFFFF;    // QBColor(15)
// Makes the pointer use the control's MouseIcon, so an icon has to be in place before this value
// is set.
constexpr int16_t kLabelHandPointer = 99;
constexpr const char* kLabelHandCursor = "Cur\\Hand Up.ico";

int32_t labelSystemColor(int32_t index) { return mdl_GlobalExtern::hSystemColor(index); }

}  // namespace

ZRV_CLASS(ctl_Label, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.prop("TEXTBORDER", &ctl_Label::TEXTBORDER, &ctl_Label::letTEXTBORDER);
  c.prop("TEXTBORDERCOLOR", &ctl_Label::TEXTBORDERCOLOR, &ctl_Label::letTEXTBORDERCOLOR);
  c.prop("AUTOSIZE", &ctl_Label::AUTOSIZE, &ctl_Label::letAUTOSIZE);
  c.prop("WORDWRAP", &ctl_Label::WORDWRAP, &ctl_Label::letWORDWRAP);
  c.prop("TEXTALIGN", &ctl_Label::TEXTALIGN, &ctl_Label::letTEXTALIGN);
  c.prop("TEXTCOLOR", &ctl_Label::TEXTCOLOR, &ctl_Label::letTEXTCOLOR);
  c.prop("TEXT", &ctl_Label::TEXT, &ctl_Label::letTEXT);
  // Registered with propSet because the value is a font object; FONT below takes a Variant, either
  // a font or a plain face name.
  c.propSet("TEXTFONT", &ctl_Label::TEXTFONT, &ctl_Label::setTEXTFONT);
  c.prop("FONT", &ctl_Label::FONT, &ctl_Label::letFONT);
  c.prop("TEXTBORDERWIDTH", &ctl_Label::TEXTBORDERWIDTH, &ctl_Label::letTEXTBORDERWIDTH);
  c.prop("ANTIALIAS", &ctl_Label::ANTIALIAS, &ctl_Label::letANTIALIAS);
  c.prop("LINKSTEXTCOLOR", &ctl_Label::LINKSTEXTCOLOR, &ctl_Label::letLINKSTEXTCOLOR);
  c.prop("LINKSMASK", &ctl_Label::LINKSMASK, &ctl_Label::letLINKSMASK);
  c.prop("LINKSMASKCOLOR", &ctl_Label::LINKSMASKCOLOR, &ctl_Label::letLINKSMASKCOLOR);
  c.prop("LINKSMASKCOLORAUTO", &ctl_Label::LINKSMASKCOLORAUTO, &ctl_Label::letLINKSMASKCOLORAUTO);
  c.prop("ANGLE", &ctl_Label::ANGLE, &ctl_Label::letANGLE);
  c.prop("BackColor", &ctl_Label::BackColorValue, &ctl_Label::letBackColor);
  c.prop("BACKSTYLE", &ctl_Label::BACKSTYLE, &ctl_Label::letBACKSTYLE);
  c.event("DBLCLICK", &ctl_Label::DBLCLICK);
  // Clicked and EXECUTE are members of ControlContract, so asEvent presents them as events of this
  // class; DBLCLICK is the label's own.
  c.event("Click", forms::asEvent<ctl_Label>(&ControlContract::Clicked));
  c.event("EXECUTE", forms::asEvent<ctl_Label>(&ControlContract::EXECUTE), {"pScript"});
}

ctl_Label::ctl_Label() : ChromeControl("ctl_Label") {}

// Setters store their value before calling this, because hDraw reads the fields at once. It does
// not size the label: AUTOSIZE, WORDWRAP and TEXT call hAutoSize themselves afterwards, when the
// new pass has measured the text.
void ctl_Label::changed(const char* key) {
  PropertyChanged(key);
  hDraw();
}

void ctl_Label::letTEXTBORDER(bool pValue) {
  textBorder_ = pValue;
  changed("TEXTBORDER");
}
void ctl_Label::letTEXTBORDERCOLOR(int32_t pValue) {
  textBorderColor_ = pValue;
  changed("TEXTBORDERCOLOR");
}
void ctl_Label::letAUTOSIZE(bool pValue) {
  autoSize_ = pValue;
  changed("AUTOSIZE");
  hAutoSize();
}
void ctl_Label::letWORDWRAP(bool pValue) {
  wordWrap_ = pValue;
  changed("WORDWRAP");
  hAutoSize();
}
void ctl_Label::letTEXTALIGN(int32_t pValue) {
  textAlign_ = pValue;
  changed("TEXTALIGN");
}
void ctl_Label::letTEXTCOLOR(int32_t pValue) {
  textColor_ = pValue;
  changed("TEXTCOLOR");
}
void ctl_Label::letTEXT(const std::string& pValue) {
  text_ = pValue;
  changed("TEXT");
  hAutoSize();
}

// Creates the default font on first use, so callers can rely on a font even while font_ is null.
Ref<draw::StdFont> ctl_Label::font() {
  if (!font_) font_ = tahomaControlFont(false);
  return font_;
}
ObjectRef ctl_Label::TEXTFONT() { return font(); }
void ctl_Label::setTEXTFONT(const ObjectRef& pValue) {
  font_ = fontFromObject(pValue);
  changed("TextFont");
}
// Renames the font the label already has, so its size, weight and style stay. A font object gives
// its face name; any other value is read as the name itself.
void ctl_Label::letFONT(const Variant& pValue) {
  // The default member of a font is its face name.
  const std::string name = pValue.isObject() && pValue.toObject() ? dispatch::defaultValue(pValue.toObject()).toString()
                                                                  : pValue.toString();
  font()->setName(name);
  changed("TEXTFONT");
}
// The getter exists because the member table wants one; reading raises error 394.
Variant ctl_Label::FONT() const { raise(394, "ctl_Label.FONT", "Property is write-only"); }

void ctl_Label::letTEXTBORDERWIDTH(int32_t pValue) {
  textBorderWidth_ = pValue;
  changed("TEXTBORDERWIDTH");
}
void ctl_Label::letANTIALIAS(int32_t pValue) {
  antiAlias_ = pValue;
  changed("ANTIALIAS");
}
void ctl_Label::letLINKSTEXTCOLOR(int32_t pValue) {
  linksTextColor_ = pValue;
  changed("LINKSTEXTCOLOR");
}
void ctl_Label::letLINKSMASK(bool pValue) {
  linksMask_ = pValue;
  changed("LINKSMASK");
}
void ctl_Label::letLINKSMASKCOLOR(int32_t pValue) {
  linksMaskColor_ = pValue;
  linksMaskColorAuto_ = false;
  PropertyChanged("LINKSMASKCOLOR");
  PropertyChanged("LINKSMASKCOLORAUTO");
  hDraw();
}
void ctl_Label::letLINKSMASKCOLORAUTO(bool pValue) {
  linksMaskColorAuto_ = pValue;
  changed("LINKSMASKCOLORAUTO");
}
// Turned text gives up automatic sizing. Going back to 0 does not bring it back: 30 and then 0
// leaves AUTOSIZE false until it is set again.
void ctl_Label::letANGLE(double pValue) {
  if (pValue != 0) {
    autoSize_ = false;
    PropertyChanged("AUTOSIZE");
  }
  angle_ = pValue;
  changed("ANGLE");
}
void ctl_Label::letBackColor(int32_t pValue) {
  backColor_ = pValue;
  changed("BACKCOLOR");
}
void ctl_Label::letBACKSTYLE(int32_t pValue) {
  backStyle_ = pValue;
  changed("BACKSTYLE");
}

// Values for a label that loads no stored properties. ready_ stays false here, so nothing resizes
// the control before it is loaded or shown.
void ctl_Label::UserControl_Initialize() {
  links_.assign(1, mt::tMultiTextLink{});
  // Opaque until the first pass has a mask picture: a see-through window without one shows
  // nothing and so would never be painted.
  chromeStep([&] { setScaleMode(3); });
  textBorder_ = false;
  textBorderColor_ = 0;
  autoSize_ = true;
  wordWrap_ = false;
  textAlign_ = 7;
  text_ = "Core Label Control";
  font_ = tahomaControlFont(false);
  textBorderWidth_ = 1;
  antiAlias_ = 0;
  linksMask_ = true;
  linksMaskColorAuto_ = true;
  angle_ = 0;
  backStyle_ = 1;
  chromeStep([&] { textColor_ = labelSystemColor(stavik::ID_SysColor_WindowText); });
  chromeStep([&] { linksTextColor_ = labelSystemColor(stavik::ID_SysColor_TitleActive); });
  chromeStep([&] { linksMaskColor_ = labelSystemColor(stavik::ID_SysColor_ButtonFace); });
  chromeStep([&] { backColor_ = labelSystemColor(stavik::ID_SysColor_WindowBackground); });
}

// An entry absent from the bag gets the fallback given here, which is not always the value from
// UserControl_Initialize: AUTOSIZE becomes false instead of true, TEXTALIGN 4 instead of 7 and
// TEXT empty. Fields are assigned directly, without the setters, so loading neither draws nor
// reports changes; ready_ at the end permits sizing.
void ctl_Label::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  chromeStep([&] { text_ = PropBag.ReadProperty("TEXT", "").toString(); });
  chromeStep([&] { textAlign_ = PropBag.ReadProperty("TEXTALIGN", int32_t{4}).toLong(); });
  chromeStep([&] {
    // Cleared first so that an absent entry, or an object that is no StdFont, leads to the default
    // font below and not to the one set earlier.
    font_ = nullptr;
    const Variant v = PropBag.ReadProperty("TEXTFONT");
    if (v.isObject() && v.toObject())
      if (auto* f = dynamic_cast<draw::StdFont*>(v.toObject().get())) font_ = Ref<draw::StdFont>(v.toObject(), f);
  });
  if (!font_) font_ = tahomaControlFont(false);
  chromeStep([&] {
    textColor_ = PropBag.ReadProperty("TEXTCOLOR", labelSystemColor(stavik::ID_SysColor_WindowText)).toLong();
  });
  chromeStep([&] { autoSize_ = PropBag.ReadProperty("AUTOSIZE", false).toBool(); });
  chromeStep([&] { wordWrap_ = PropBag.ReadProperty("WORDWRAP", false).toBool(); });
  chromeStep([&] { textBorder_ = PropBag.ReadProperty("TEXTBORDER", false).toBool(); });
  chromeStep([&] { textBorderColor_ = PropBag.ReadProperty("TEXTBORDERCOLOR", int32_t{0}).toLong(); });
  chromeStep([&] { backStyle_ = PropBag.ReadProperty("BACKSTYLE", int32_t{1}).toLong(); });
  chromeStep([&] {
    backColor_ = PropBag.ReadProperty("BACKCOLOR", labelSystemColor(stavik::ID_SysColor_WindowBackground)).toLong();
  });
  chromeStep([&] { angle_ = PropBag.ReadProperty("ANGLE", 0.0).toDouble(); });
  chromeStep([&] {
    linksTextColor_ = PropBag.ReadProperty("LINKSTEXTCOLOR", labelSystemColor(stavik::ID_SysColor_TitleActive)).toLong();
  });
  chromeStep([&] { linksMaskColor_ = PropBag.ReadProperty("LINKSMASKCOLOR", int32_t{0}).toLong(); });
  chromeStep([&] { linksMaskColorAuto_ = PropBag.ReadProperty("LINKSMASKCOLORAUTO", true).toBool(); });
  chromeStep([&] { linksMask_ = PropBag.ReadProperty("LINKSMASK", true).toBool(); });
  chromeStep([&] { antiAlias_ = PropBag.ReadProperty("ANTIALIAS", int32_t{0}).toLong(); });
  chromeStep([&] { textBorderWidth_ = PropBag.ReadProperty("TEXTBORDERWIDTH", int32_t{1}).toLong(); });
  ready_ = true;
}

// The defaults given for TEXT and TEXTALIGN must equal the fallbacks in
// UserControl_ReadProperties: a value equal to its default is left out of the bag and comes back
// as that fallback. An alignment of 4 is such a case. The font goes through font(), so there is
// one to store even when font_ was null.
void ctl_Label::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) {
  PropBag.WriteProperty("TEXT", text_, std::string());
  PropBag.WriteProperty("TEXTALIGN", textAlign_, int32_t{4});
  PropBag.WriteProperty("TEXTFONT", Variant(ObjectRef(font())));
  PropBag.WriteProperty("TEXTCOLOR", textColor_);
  PropBag.WriteProperty("AUTOSIZE", autoSize_);
  PropBag.WriteProperty("WORDWRAP", wordWrap_);
  PropBag.WriteProperty("TEXTBORDER", textBorder_);
  PropBag.WriteProperty("TEXTBORDERCOLOR", textBorderColor_);
  PropBag.WriteProperty("BACKSTYLE", backStyle_);
  PropBag.WriteProperty("BACKCOLOR", backColor_);
  PropBag.WriteProperty("ANGLE", Variant(angle_));
  PropBag.WriteProperty("LINKSTEXTCOLOR", linksTextColor_);
  PropBag.WriteProperty("LINKSMASKCOLOR", linksMaskColor_);
  PropBag.WriteProperty("LINKSMASKCOLORAUTO", linksMaskColorAuto_);
  PropBag.WriteProperty("LINKSMASK", linksMask_);
  PropBag.WriteProperty("ANTIALIAS", antiAlias_);
  PropBag.WriteProperty("TEXTBORDERWIDTH", textBorderWidth_);
}

Variant ctl_Label::CALLBACK(const ObjectRef& /*pCaller*/, const std::string& pTopic, const Variant& /*pData1*/,
                            const Variant& /*pData2*/, const ObjectRef& /*pDataObjet*/) {
  if (pTopic == "D" || pTopic == "DRAWALL") drawAndSize();
  return Variant();
}

// The order matters: hAutoSize uses the text measurements that hDraw has just produced.
void ctl_Label::drawAndSize() {
  hDraw();
  hAutoSize();
}

void ctl_Label::UserControl_Paint() {
  hDraw();
  if (!firstPaint_) {
    // Set before sizing, because a size change can lead to further painting and this block must
    // not start again. The second hDraw fits the picture to the new size.
    firstPaint_ = true;
    hAutoSize();
    hDraw();
  }
}

void ctl_Label::UserControl_Resize() { drawAndSize(); }

void ctl_Label::UserControl_Show() {
  hDraw();
  ready_ = true;
}

void ctl_Label::UserControl_Click() { Clicked.raise(); }
void ctl_Label::UserControl_DblClick() { DBLCLICK.raise(); }

// Later readings win, so the container's FrameColor has the last word and the parent's BackColor
// the least. A container with BackColor 0xFFFFFF and FrameColor 0x808080 gives 0x808080. The
// colour is assigned after a reading has been converted, so one that does not succeed keeps the
// previous value, at worst start.
int32_t ctl_Label::containerColor(int32_t start) {
  int32_t colour = start;
  ObjectRef parent, container;
  chromeStep([&] { parent = ExtenderObject()->Parent(); });
  chromeStep([&] { container = ExtenderObject()->Container(); });
  auto take = [&](const ObjectRef& o, const char* member) {
    if (!o) return;
    chromeStep([&] { colour = dispatch::get(o, member).toLong(); });
  };
  take(parent, "BackColor");
  take(container, "BackColor");
  take(container, "BorderColor");
  take(parent, "FrameColor");
  take(container, "FrameColor");
  return colour;
}

void ctl_Label::hDraw() {
  // Steps of a pass, such as changing the mask picture or the back style, may ask for another
  // drawing; the flag turns such nested calls away. Done clears it on every way out, including the
  // return for a missing window.
  if (busy_) return;
  busy_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{busy_};
  // Without a window there is nothing to draw on yet; the first Paint draws.
  if (window() == 0) return;
  ++passes_;
  auto colours = mdl_GlobalExtern::hGraphics()->COLOR();
  // Mask colour: the container's, one step of red away from the text colour when they meet.
  int32_t mask = kLabelMagenta;
  chromeStep([&] { mask = containerColor(mask); });
  chromeStep([&] {
    if (mask != textColor_) return;
    int32_t r = 0, g = 0, b = 0;
    colours->SPLIT(textColor_, r, g, b);
    // Red moves up by one, or down when it is already 255: text 0x000000 gives mask 0x000001, text
    // 0x0000FF gives 0x0000FE. Red is the low byte, as the packing below shows.
    r += r == 255 ? -1 : 1;
    mask = r | g << 8 | b << 16;
  });
  maskColor_ = mask;
  // The links' areas: the container's colour too, a shade darker so they stay clickable.
  chromeStep([&] { linksMaskColor_ = labelSystemColor(stavik::ID_SysColor_ButtonFace); });
  chromeStep([&] { linksMaskColor_ = containerColor(linksMaskColor_); });
  chromeStep([&] {
    if (colours->REAL(linksMaskColor_) != kLabelWhite) linksMaskColor_ = colours->MIX(linksMaskColor_, 1, 0);
  });
  ControlFaceSurface s(*this, drawSurface(), scaleSpaceOf());
  // While this is on, drawing goes to the retained image, which is read back below for the mask;
  // it is switched off again once the mask is set.
  chromeStep([&] { letAutoRedraw(true); });
  chromeStep([&] {
    const Ref<draw::StdFont> f = font();
    forms::FontDesc d;
    d.name = f->Name();
    d.weight = f->Bold() ? 700 : 400;
    d.italic = f->Italic();
    // The size is held in ten-thousandths of a point: 82500 becomes 8.25.
    d.size = static_cast<double>(f->Size().scaled) / 10000.0;
    d.strikethrough = f->Strikethrough();
    d.underline = f->Underline();
    s.setFont(d);
  });
  // Pixel scale has to be set before the width and height are read, since the boxes, the text area
  // and the link positions all count in pixels.
  chromeStep([&] { setScaleMode(3); });
  chromeStep([&] { setMaskColor(mask); });
  chromeStep([&] { s.setForeColor(textColor_); });
  const double sw = s.scaleWidth();
  const double sh = s.scaleHeight();
  // Whatever the text or a filled background does not cover keeps the mask colour and so stays
  // see-through.
  chromeStep([&] { s.box(0, 0, sw, sh, mask, true); });
  chromeStep([&] {
    s.setCurrentX(0);
    s.setCurrentY(0);
  });
  // Style 0 paints over the mask colour across the whole area, so the full rectangle belongs to
  // the label. With the automatic setting on, link areas take that same background colour.
  if (backStyle_ == 0) {
    chromeStep([&] { s.box(0, 0, sw, sh, backColor_, true); });
    if (linksMaskColorAuto_) linksMaskColor_ = backColor_;
  }
  options_ = mt::tMultiTextOptions{};
  options_.angle = angle_;
  options_.outer = false;
  options_.alignment = textAlign_;
  options_.wordWrap = wordWrap_;
  options_.outline = textBorder_;
  options_.outlineWidth = textBorderWidth_;
  options_.outlineColor = textBorderColor_;
  // ANTIALIAS 0 is replaced by mode 1 when BACKSTYLE is 1; other combinations pass through, so
  // BACKSTYLE 0 with ANTIALIAS 0 stays 0, and BACKSTYLE 1 with ANTIALIAS 2 stays 2.
  options_.aliasMode = backStyle_ == 1 && antiAlias_ == 0 ? 1 : antiAlias_;
  options_.resetLinks = true;
  options_.highlightLinks = linksMask_;
  options_.linkBackColor = linksMaskColor_;
  options_.linkColor = linksTextColor_;
  // The right and bottom edges are the last pixel positions: a surface 100 pixels wide gives 0 to
  // 99. linkAt later searches the links_ passed here.
  chromeStep([&] { mt::hDrawMultiText(Variant(s.device()), 0, 0, sw - 1, sh - 1, text_, links_, options_); });
  // The drawn image becomes the mask picture; the same picture again changes nothing on screen.
  bool same = false;
  chromeStep([&] {
    draw::Picture image = drawSurface().image();
    const draw::Image& pixels = image.image();
    // The width is compared along with the pixels because a 2 by 3 and a 3 by 2 image of one
    // colour hold identical pixel lists. The mask colour counts too, since it decides which pixels
    // are see-through.
    same = MaskPicture() && mask == maskShapeColor_ && pixels.width == maskWidth_ && pixels.pixels == maskPixels_;
    if (same) return;
    maskShapeColor_ = mask;
    maskWidth_ = pixels.width;
    // Copied before image is moved into the picture, because pixels refers into it.
    maskPixels_ = pixels.pixels;
    setMaskPicture(make<draw::StdPicture>(std::move(image)));
  });
  // Comes after the mask picture is set, as a transparent window needs one to show anything.
  chromeStep([&] {
    if (BackStyle() != forms::vbTransparent) setBackStyle(forms::vbTransparent);
  });
  chromeStep([&] { letAutoRedraw(false); });
  if (!same) chromeStep([&] { showDrawnImage(*this); });
  // From here on hAutoSize has measurements to work with.
  drawn_ = true;
}

// Fits the control to the last drawn text plus two pixels each way. The measurements come from the
// renderer without naming a label, so call this straight after this label's own hDraw. With word
// wrap the width is kept, because it determines the line breaks, and only the height follows.
void ctl_Label::hAutoSize() {
  if (!ready_ || !drawn_ || !autoSize_) return;
  chromeStep([&] {
    const bool pixels = form() != nullptr && form()->ScaleMode() == 3;
    // A form scaled in pixels takes the numbers as they are; otherwise they become twips. At 15
    // twips per pixel a text 100 pixels wide gives (100 + 2) * 15 = 1530.
    const double tx = pixels ? 1 : twipsPerPixelX();
    const double ty = pixels ? 1 : twipsPerPixelY();
    const double width = (mt::vLastWidth() + 2) * tx;
    const double height = (mt::vTextHeight() + 2) * ty;
    Ref<forms::Extender> ext = ExtenderObject();
    // Both sides are compared as float, the type handed to the setter, so rounding alone does not
    // look like a new size and set off another Resize.
    if (!wordWrap_ && ext->Width() != static_cast<float>(width)) ext->setWidth(static_cast<float>(width));
    if (ext->Height() != static_cast<float>(height)) ext->setHeight(static_cast<float>(height));
  });
}

// Takes pixel positions within the control, matching the drawing that starts at 0, 0. The callers
// treat an empty result as no link at that point.
std::string ctl_Label::linkAt(double X, double Y) const { return mt::hFindLink(links_, X, Y); }

void ctl_Label::controlMouseMove(int16_t /*Button*/, int16_t /*Shift*/, float X, float Y) {
  chromeStep([&] {
    if (!linkAt(X, Y).empty()) {
      // The hand is fetched once and kept; an icon that is already set is left alone.
      if (!MouseIcon())
        setMouseIcon(mdl_GlobalExtern::hResource()->ITEM(kLabelHandCursor, 0, true, true).toObject());
      if (MousePointer() != kLabelHandPointer) setMousePointer(kLabelHandPointer);
    } else if (MousePointer() != 0) {
      setMousePointer(0);
    }
  });
}

// Links react to the press, with whichever button, and not to the click; Click is raised
// separately by UserControl_Click. The target is copied out before routing, and a press beside the
// links ends here.
void ctl_Label::UserControl_MouseDown(int16_t /*Button*/, int16_t /*Shift*/, float X, float Y) {
  std::string target;
  chromeStep([&] { target = linkAt(X, Y); });
  if (target.empty()) return;
  chromeStep([&] { routeLink(target); });
}

}  // namespace zrv::kavrin
