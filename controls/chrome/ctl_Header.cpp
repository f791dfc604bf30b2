/*
 * Implements a header strip that paints a background, pictures, an icon, a fade band, a title and
 * a text from its property fields. Most setters store a value, report the change and redraw;
 * loading a design or a style file fills the fields directly through readBag, and the callers then
 * bring the timer in line. drawFace paints the whole strip in layers, each in its own step, so a
 * failing layer does not stop the later ones. When animation is on, a timer calls animateStep,
 * which shifts offset_ and draws only the band; drawFace uses the same offset_, so a full paint
 * shows the band where the animation left it.
 */
#include "controls/chrome/ctl_Header.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/resources/mdl_Draw.h"
#include "classlib/resources/mdl_DrawGradient.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APISystem.h"
#include "controls/Library.h"
#include "controls/foundation/ControlStyles.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/frm_ResourceControls.h"
#include "controls/foundation/mdl_Draw.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Error.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/Form.h"

namespace zrv::kavrin {

namespace {

constexpr int32_t kHeaderWhite = 0xFFFFFF;    // QBColor 15
constexpr int32_t kHeaderMagenta = 0xFF00FF;  // QBColor 13: an invalid background
constexpr int32_t kHeaderWindowBack = 5;
constexpr int32_t kHeaderTitleActive = 2;
constexpr int32_t kIconBorderSize = 58;
constexpr int32_t kMargin = 5;
// Added to multiples of kMargin for the left edges of the lines: the title starts at 3 * 5 + 60 =
// 75 pixels, the text at 7 * 5 + 60 = 95.
constexpr int32_t kIndent = 60;
constexpr int16_t kHeaderScalePixels = 3;
// At most 40 steps a second.
constexpr auto kAnimationInterval = std::chrono::milliseconds(25);


// Returns a new font object at each call, so two headers never share a default font. The size is a
// Currency scaled by 10000: 8 points are stored as 80000.
Ref<draw::StdFont> headerTahoma(int64_t points) {
  auto f = make<draw::StdFont>();
  f->setName("Tahoma");
  f->setSize(Currency::fromScaled(points * 10000));
  f->setBold(false);
  f->setItalic(false);
  return f;
}

// Translates the font object into the description the drawing surface takes. The scaled size is
// divided back, 80000 to 8.0, and bold becomes weight 700 instead of 400.
forms::FontDesc headerFontDesc(const Ref<draw::StdFont>& f) {
  forms::FontDesc d;
  d.name = f->Name();
  d.size = static_cast<double>(f->Size().scaled) / 10000.0;
  d.weight = f->Bold() ? 700 : 400;
  d.italic = f->Italic();
  return d;
}

// A picture value of a bag: an object, or Nothing for an empty or Nothing value; anything else
// does not convert (13).
ObjectRef headerPictureOf(const Variant& v) {
  if (v.isEmpty() || v.isNothing()) return nullptr;
  if (!v.isObject()) raise(err::TypeMismatch);
  return v.toObject();
}

// Gives the font held in a value. A font object is kept as it is, not copied, so the header shares
// it with whoever passed it in. Empty or Nothing gives a new Tahoma of the given size; any other
// object or value raises a type mismatch (13).
Ref<draw::StdFont> headerFontOf(const Variant& v, int64_t points) {
  if (v.isObject() && !v.isNothing()) {
    if (auto* f = dynamic_cast<draw::StdFont*>(v.toObject().get())) return Ref<draw::StdFont>(v.toObject(), f);
    raise(err::TypeMismatch);
  }
  if (!v.isEmpty() && !v.isNothing()) raise(err::TypeMismatch);
  return headerTahoma(points);
}

}  // namespace

ZRV_CLASS(ctl_Header, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.prop("ShowIconBorder", &ctl_Header::ShowIconBorder, &ctl_Header::letShowIconBorder);
  c.prop("PICTUREICON", &ctl_Header::PICTUREICON, &ctl_Header::letPICTUREICON);
  c.prop("PictureFactor", &ctl_Header::PictureFactor, &ctl_Header::letPictureFactor);
  c.prop("PictureCache", &ctl_Header::PictureCache, &ctl_Header::letPictureCache);
  c.prop("ShowTalvor", &ctl_Header::ShowTalvor, &ctl_Header::letShowTalvor);
  c.prop("Animated", &ctl_Header::Animated, &ctl_Header::letAnimated);
  c.prop("Style", &ctl_Header::Style, &ctl_Header::letStyle);
  c.prop("PictureOffX", &ctl_Header::PictureOffX, &ctl_Header::letPictureOffX);
  c.prop("PictureOffY", &ctl_Header::PictureOffY, &ctl_Header::letPictureOffY);
  c.prop("PictureAlign", &ctl_Header::PictureAlign, &ctl_Header::letPictureAlign);
  c.get("CTRLID", &ctl_Header::freshCTRLID);
  c.get("ctrlType", forms::asMember<ctl_Header>(&ControlContract::ctrlType));
  // Registered twice on purpose of use: propSet serves an object assignment with Set, prop a plain
  // one, and both end in the same setter. PictureHeader below follows the same pattern.
  c.propSet("PICTUREICONPIC", &ctl_Header::PICTUREICONPIC, &ctl_Header::setPICTUREICONPIC);
  c.prop("PICTUREICONPIC", &ctl_Header::PICTUREICONPIC, &ctl_Header::setPICTUREICONPIC);
  c.propSet("PictureHeader", &ctl_Header::PictureHeader, &ctl_Header::setPictureHeader);
  c.prop("PictureHeader", &ctl_Header::PictureHeader, &ctl_Header::setPictureHeader);
  c.method("ctrlSaveStyle", &ctl_Header::ctrlSaveStyle, {"pFile"});
  c.method("ctrlLoadStyle", &ctl_Header::ctrlLoadStyle, {"pFile"});
  declareContractControls(c);
  c.prop("BACKSTYLE", &ctl_Header::BACKSTYLE, &ctl_Header::letBACKSTYLE);
  c.prop("BackColor", &ctl_Header::BackColorValue, &ctl_Header::letBackColor);
  c.prop("BackColor2", &ctl_Header::BackColor2, &ctl_Header::letBackColor2);
  c.prop("ShowQuardine", &ctl_Header::ShowQuardine, &ctl_Header::letShowQuardine);
  c.propSet("TEXTFONT", &ctl_Header::TEXTFONT, &ctl_Header::setTEXTFONT);
  // Takes a font name, while TEXTFONT takes a font object; both act on textFont_.
  c.prop("FONT", &ctl_Header::FONT, &ctl_Header::letFONT);
  c.propSet("TitleFONT", &ctl_Header::TitleFONT, &ctl_Header::setTitleFONT);
  c.prop("TEXTCOLOR", &ctl_Header::TEXTCOLOR, &ctl_Header::letTEXTCOLOR);
  c.prop("TEXTBORDERCOLOR", &ctl_Header::TEXTBORDERCOLOR, &ctl_Header::letTEXTBORDERCOLOR);
  c.prop("TEXT", &ctl_Header::TEXT, &ctl_Header::letTEXT);
  c.prop("TEXTBORDER", &ctl_Header::TEXTBORDER, &ctl_Header::letTEXTBORDER);
  c.prop("TitleCOLOR", &ctl_Header::TitleCOLOR, &ctl_Header::letTitleCOLOR);
  c.prop("TitleBORDERCOLOR", &ctl_Header::TitleBORDERCOLOR, &ctl_Header::letTitleBORDERCOLOR);
  c.prop("Title", &ctl_Header::Title, &ctl_Header::letTitle);
  c.prop("TitleBORDER", &ctl_Header::TitleBORDER, &ctl_Header::letTitleBORDER);
}

ctl_Header::ctl_Header() : ChromeControl("ctl_Header") {}

ctl_Header::~ctl_Header() {
  // The timer's callback holds a raw pointer to this object, so the timer must not outlive it.
  // UserControl_Terminate sets timer_ to 0 after removing it, which keeps this from removing it a
  // second time.
  if (timer_ != 0) EventLoop::current().removeTimer(timer_);
}

// Asks for a GUID at each read and stores none, so the result cannot serve as a lasting key for
// this control.
std::string ctl_Header::freshCTRLID() { return mdl_GlobalExtern::hAPI()->SYSTEM()->GUID(std::string(), stavik::ID_GUIDType_Talvor); }

// Shared tail of the text and title setters. They must store the value before calling it, because
// the redraw works from the fields.
void ctl_Header::changed(const char* key) {
  PropertyChanged(key);
  redraw();
}

void ctl_Header::letShowIconBorder(bool pValue) {
  PropertyChanged("ShowIconBorder");
  showIconBorder_ = pValue;
  redraw();
}
void ctl_Header::letPICTUREICON(const std::string& pValue) {
  // Path and picture object replace each other: a path that is not empty drops the picture. An
  // empty path leaves the picture alone, so clearing the path does not remove an icon set as an
  // object.
  if (!pValue.empty()) pictureIconPic_ = nullptr;
  PropertyChanged("PictureIcon");
  pictureIcon_ = pValue;
  redraw();
}
void ctl_Header::letPictureFactor(double pValue) {
  PropertyChanged("PictureFactor");
  pictureFactor_ = pValue;
  redraw();
}
// Does not redraw, since the switch changes only whether the next paint asks the resource object
// to cache the icon path.
void ctl_Header::letPictureCache(bool pValue) {
  PropertyChanged("PictureCache");
  pictureCache_ = pValue;
}
void ctl_Header::letShowTalvor(bool pValue) {
  PropertyChanged("ShowTalvor");
  showTalvor_ = pValue;
  redraw();
}
// Does not redraw either; it only starts or stops the timer. The band stays at its current offset
// when the animation ends.
void ctl_Header::letAnimated(bool pValue) {
  PropertyChanged("Animated");
  animated_ = pValue;
  switchTimer();
}
void ctl_Header::letStyle(int32_t pValue) {
  PropertyChanged("Style");
  style_ = pValue;
  redraw();
}
void ctl_Header::letPictureOffX(int32_t pValue) {
  PropertyChanged("PictureOffX");
  offX_ = pValue;
  redraw();
}
void ctl_Header::letPictureOffY(int32_t pValue) {
  PropertyChanged("PictureOffY");
  offY_ = pValue;
  redraw();
}
void ctl_Header::letPictureAlign(int32_t pValue) {
  PropertyChanged("PictureAlign");
  pictureAlign_ = pValue;
  redraw();
}
void ctl_Header::setPICTUREICONPIC(const ObjectRef& pValue) {
  // Counterpart of letPICTUREICON: a picture clears the path, while Nothing leaves the path in
  // force.
  if (pValue) pictureIcon_.clear();
  PropertyChanged("PictureIconPic");
  pictureIconPic_ = pValue;
  redraw();
}
void ctl_Header::setPictureHeader(const ObjectRef& pValue) {
  PropertyChanged("PictureHeader");
  pictureHeader_ = pValue;
  redraw();
}
void ctl_Header::letBACKSTYLE(int32_t pValue) {
  PropertyChanged("BackStyle");
  backStyle_ = pValue;
  redraw();
}
void ctl_Header::letBackColor(int32_t pValue) {
  PropertyChanged("BackColor");
  backColor_ = pValue;
  redraw();
}
void ctl_Header::letBackColor2(int32_t pValue) {
  PropertyChanged("BackColor2");
  backColor2_ = pValue;
  redraw();
}
void ctl_Header::letShowQuardine(bool pValue) {
  PropertyChanged("ShowQuardine");
  showQuardine_ = pValue;
  redraw();
}

// Creates the font on first use, so that callers get an object even before a design has been read
// or initialised. titleFont does the same.
Ref<draw::StdFont> ctl_Header::textFont() {
  if (!textFont_) textFont_ = make<draw::StdFont>();
  return textFont_;
}
Ref<draw::StdFont> ctl_Header::titleFont() {
  if (!titleFont_) titleFont_ = make<draw::StdFont>();
  return titleFont_;
}
ObjectRef ctl_Header::TEXTFONT() { return textFont(); }
void ctl_Header::setTEXTFONT(const ObjectRef& pValue) {
  // Nothing does not leave the header without a font: it puts Tahoma 8 back. The title's setter
  // falls back to Tahoma 20. A wrong object raises before the old font is replaced.
  textFont_ = headerFontOf(Variant(pValue), 8);
  changed("TextFont");
}
void ctl_Header::letFONT(const Variant& pValue) {
  // Renames the current font object in place, so its size and style stay as they are.
  textFont()->setName(pValue.toString());
  changed("Font");
}
// Exists because the registration of FONT names a reader as well as a writer; reading ends in
// error 394.
Variant ctl_Header::FONT() const { raise(394, "ctl_Header.FONT", "Property is write-only"); }
ObjectRef ctl_Header::TitleFONT() { return titleFont(); }
void ctl_Header::setTitleFONT(const ObjectRef& pValue) {
  titleFont_ = headerFontOf(Variant(pValue), 20);
  changed("TitleFont");
}
void ctl_Header::letTEXTCOLOR(int32_t pValue) {
  textColor_ = pValue;
  changed("TextColor");
}
void ctl_Header::letTEXTBORDERCOLOR(int32_t pValue) {
  textBorderColor_ = pValue;
  changed("TextBorderColor");
}
void ctl_Header::letTEXT(const std::string& pValue) {
  text_ = pValue;
  changed("Text");
}
void ctl_Header::letTEXTBORDER(bool pValue) {
  textBorder_ = pValue;
  changed("TextBorder");
}
void ctl_Header::letTitleCOLOR(int32_t pValue) {
  titleColor_ = pValue;
  changed("TitleColor");
}
void ctl_Header::letTitleBORDERCOLOR(int32_t pValue) {
  titleBorderColor_ = pValue;
  changed("TitleBorderColor");
}
void ctl_Header::letTitle(const std::string& pValue) {
  title_ = pValue;
  changed("Title");
}
void ctl_Header::letTitleBORDER(bool pValue) {
  titleBorder_ = pValue;
  changed("TitleBorder");
}

// ---- design -----------------------------------------------------------------------------------

void ctl_Header::readBag(forms::PropertyBagRef& bag) {
  // The second argument is the value for an entry the bag does not hold. These fallbacks differ
  // from the values a new control gets in UserControl_InitProperties: ShowTalvor, for instance,
  // falls back to true here but starts as false there. Changing one set does not change the other.
  backStyle_ = bag.ReadProperty("BackStyle", 0).toLong();
  backColor_ = bag.ReadProperty("BackColor", mdl_GlobalExtern::hSystemColor(kHeaderWindowBack)).toLong();
  backColor2_ = bag.ReadProperty("BackColor2", mdl_GlobalExtern::hSystemColor(kHeaderTitleActive)).toLong();
  pictureIcon_ = bag.ReadProperty("PictureIcon", std::string()).toString();
  pictureHeader_ = headerPictureOf(bag.ReadProperty("PictureHeader", Variant(ObjectRef())));
  pictureIconPic_ = headerPictureOf(bag.ReadProperty("PictureIconPic", Variant(ObjectRef())));
  showTalvor_ = bag.ReadProperty("ShowTalvor", true).toBool();
  showQuardine_ = bag.ReadProperty("ShowQuardine", false).toBool();
  pictureAlign_ = bag.ReadProperty("PictureAlign", 1).toLong();
  offX_ = bag.ReadProperty("PictureOffX", 0).toLong();
  offY_ = bag.ReadProperty("PictureOffY", 0).toLong();
  style_ = bag.ReadProperty("Style", 4).toLong();
  showIconBorder_ = bag.ReadProperty("ShowIconBorder", false).toBool();
  pictureCache_ = bag.ReadProperty("PictureCache", false).toBool();
  pictureFactor_ = bag.ReadProperty("PictureFactor", true).toDouble();
  // Written as a negated test so that NaN is caught along with zero and negative numbers: 0
  // becomes 1.0, 0.5 stays. The fallback True for a missing entry also ends as 1.0.
  if (!(pictureFactor_ > 0)) pictureFactor_ = 1.0;
  animated_ = bag.ReadProperty("Animated", false).toBool();
  textColor_ = bag.ReadProperty("TextColor", kHeaderWhite).toLong();
  textBorderColor_ = bag.ReadProperty("TextBorderColor", 0).toLong();
  text_ = bag.ReadProperty("Text", std::string()).toString();
  textBorder_ = bag.ReadProperty("TextBorder", false).toBool();
  // A missing or Nothing entry gives Tahoma 8 here and Tahoma 20 for the title below, so both
  // fonts are set once the read is complete.
  textFont_ = headerFontOf(bag.ReadProperty("Font", Variant(ObjectRef())), 8);
  titleColor_ = bag.ReadProperty("TitleColor", kHeaderWhite).toLong();
  titleBorderColor_ = bag.ReadProperty("TitleBorderColor", 0).toLong();
  title_ = bag.ReadProperty("Title", std::string()).toString();
  titleBorder_ = bag.ReadProperty("TitleBorder", false).toBool();
  titleFont_ = headerFontOf(bag.ReadProperty("TitleFont", Variant(ObjectRef())), 20);
}

void ctl_Header::writeBag(forms::PropertyBagRef& bag) {
  const Variant nothing{ObjectRef()};
  // A third argument is the default that lets a bag leave an equal value out. Here it must agree
  // with the fallback in readBag, as it does for PictureIcon, PictureHeader, Style and Animated;
  // otherwise an omitted value would come back as a different one.
  bag.WriteProperty("PictureIcon", pictureIcon_, std::string());
  bag.WriteProperty("PictureFactor", pictureFactor_);
  bag.WriteProperty("PictureCache", pictureCache_);
  bag.WriteProperty("ShowIconBorder", showIconBorder_);
  // Written without a default, because the reader's fallback is true: a false that was left out
  // would come back as true.
  bag.WriteProperty("ShowTalvor", showTalvor_);
  bag.WriteProperty("ShowQuardine", showQuardine_);
  bag.WriteProperty("PictureHeader", Variant(pictureHeader_), nothing);
  bag.WriteProperty("PictureIconPic", Variant(pictureIconPic_));
  bag.WriteProperty("PictureAlign", pictureAlign_);
  // The writer's spelling; the bag finds the keys without regard to case.
  bag.WriteProperty("PictureoffX", offX_);
  bag.WriteProperty("PictureoffY", offY_);
  bag.WriteProperty("Style", style_, 4);
  bag.WriteProperty("Animated", animated_, false);
  bag.WriteProperty("BackStyle", backStyle_);
  bag.WriteProperty("BackColor", backColor_);
  bag.WriteProperty("BackColor2", backColor2_);
  bag.WriteProperty("TextColor", textColor_);
  bag.WriteProperty("TextBorderColor", textBorderColor_);
  bag.WriteProperty("TextBorder", textBorder_);
  bag.WriteProperty("Text", text_);
  // Goes through textFont() rather than the field, so a font object is written even if none has
  // been set yet.
  bag.WriteProperty("Font", Variant(ObjectRef(textFont())));
  bag.WriteProperty("TitleColor", titleColor_);
  bag.WriteProperty("TitleBorderColor", titleBorderColor_);
  bag.WriteProperty("TitleBorder", titleBorder_);
  bag.WriteProperty("Title", title_);
  bag.WriteProperty("TitleFont", Variant(ObjectRef(titleFont())));
}

void ctl_Header::ctrlSaveStyle(const std::string& pFile) {
  // Uses the same writer as the saved design, so a property added to writeBag and readBag is part
  // of the style files too.
  saveControlStyle(pFile, [this](forms::PropertyBagRef& bag) { writeBag(bag); });
}

void ctl_Header::ctrlLoadStyle(const std::string& pFile) {
  loadControlStyle(
      pFile, [this](forms::PropertyBagRef& bag) { writeBag(bag); },
      [this](forms::PropertyBagRef& bag) { readBag(bag); });
  // readBag sets animated_ without going through letAnimated, so the timer has to be brought in
  // line here, and the paint after it shows the loaded values.
  switchTimer();
  UserControl_Paint();
  // readBag reports no changes, so this single report stands for the whole loaded style.
  PropertyChanged("ShowIconBorder");
}

// ---- surface ----------------------------------------------------------------------------------

void ctl_Header::UserControl_Initialize() {
  // drawFace hands this one list to both the title and the text call.
  links_.assign(1, LinkArea{});
  // Qualified to reach the base control's own background. The header's BackColor property is a
  // separate field, backColor_, which only the fills and gradients in drawFace use.
  chromeStep([&] { UserControl::setBackColor(kHeaderWhite); });
  // The margins, offsets and picture positions in drawFace are all pixel values and rely on this
  // mode, which drawFace and animateStep set again on their surface.
  chromeStep([&] { setScaleMode(kHeaderScalePixels); });
}

void ctl_Header::UserControl_InitProperties() {
  // Starting values for a control that has no saved design. The timer needs no call here, since
  // animated_ starts as false.
  backStyle_ = 0;
  backColor_ = mdl_GlobalExtern::hSystemColor(kHeaderWindowBack);
  backColor2_ = mdl_GlobalExtern::hSystemColor(kHeaderTitleActive);
  pictureIcon_.clear();
  pictureHeader_ = nullptr;
  pictureIconPic_ = nullptr;
  showTalvor_ = false;
  showQuardine_ = true;
  pictureAlign_ = 0;
  offX_ = 0;
  offY_ = 0;
  style_ = 4;
  showIconBorder_ = true;
  pictureCache_ = false;
  pictureFactor_ = 1.0;
  animated_ = false;
  textColor_ = kHeaderWhite;
  textBorderColor_ = 0;
  text_.clear();
  textBorder_ = false;
  textFont_ = headerTahoma(8);
  titleColor_ = kHeaderWhite;
  titleBorderColor_ = 0;
  title_.clear();
  titleBorder_ = false;
  titleFont_ = headerTahoma(20);
}

void ctl_Header::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  readBag(PropBag);
  // After the read, because the timer follows the animated_ value just loaded.
  switchTimer();
}

void ctl_Header::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) { writeBag(PropBag); }
void ctl_Header::UserControl_Paint() { redraw(); }
void ctl_Header::UserControl_Resize() { UserControl_Paint(); }

void ctl_Header::UserControl_GotFocus() {
  // Takes the header out of the tab order once it has the focus. This lasts until the next full
  // draw, which turns the tab stop on again at its end.
  chromeStep([&] { ExtenderObject()->setTabStop(false); });
}

void ctl_Header::UserControl_Terminate() {
  if (timer_ != 0) EventLoop::current().removeTimer(timer_);
  timer_ = 0;
}

std::vector<std::string> ctl_Header::propertyPages() const {
  return {"ZRV_Kavrin.pag_Header", "ZRV_Kavrin.pag_Styles", "ZRV_Kavrin.pag_Info"};
}

// Brings the timer in line with animated_ and may be called at any time. The timer is created only
// when animation is first switched on; after that the same timer is enabled or disabled, so
// repeated calls never add a second one. Every path that changes animated_ to a loaded or assigned
// value has to end here.
void ctl_Header::switchTimer() {
  if (timer_ == 0) {
    if (!animated_) return;
    // The weak reference lets the callback find out that the object is gone without keeping it
    // alive; the raw pointer is used only after that check.
    std::weak_ptr<Object> weak = self();
    timer_ = EventLoop::current().addTimer(kAnimationInterval, [this, weak] {
      if (!weak.expired()) animateStep();
    });
    return;
  }
  EventLoop::current().setTimerEnabled(timer_, animated_);
}

// The id alone does not tell, because a stopped timer keeps it.
bool ctl_Header::timerRunning() const { return timer_ != 0 && EventLoop::current().timerEnabled(timer_); }

void ctl_Header::animateStep() {
  chromeStep([&] {
    ControlFaceSurface s(*this, drawSurface(), scaleSpaceOf());
    s.setScaleMode(kHeaderScalePixels);
    // Moves the band left by a twenty-fifth of the width and rounds to whole pixels: at 500 pixels
    // each step is 20, so offsets run 0, -20, -40. A full width takes 25 steps, about 625 ms at
    // the set interval. The speed therefore grows with the width of the header.
    offset_ = static_cast<int32_t>(std::lround(offset_ - s.scaleWidth() / 25));
    if (window() == 0) return;  // no window yet: the next paint shows the band where it is now
    mdl_Draw::hDrawFade(s, style_, offset_);
  });
}

// Paints everything from back to front: background, header picture, icon border, the two emblems,
// icon, fade band, title and text. The order decides what covers what, so a new layer has to be
// put in at the right place. Positions are in pixels.
void ctl_Header::drawFace() {
  ControlFaceSurface s(*this, drawSurface(), scaleSpaceOf());
  chromeStep([&] { s.setScaleMode(kHeaderScalePixels); });
  // Height first, so this pass draws at the size it leaves (the Resize it raises finds the pass
  // running and returns).
  chromeStep([&] {
    // Leaves the height alone when it already fits, so an ordinary paint raises no resize.
    if (std::lround(s.scaleHeight()) == kHeightPixels) return;
    forms::Form* f = form();
    const bool pixels = f != nullptr && f->ScaleMode() == kHeaderScalePixels;
    // The extender's height is in the form's scale: a form in pixels gets the pixel count, others
    // get it in twips, 15 per pixel on a standard screen. Without a form, twips are assumed.
    ExtenderObject()->setHeight(static_cast<float>(pixels ? kHeightPixels : kHeightPixels * twipsPerPixelY()));
  });
  chromeStep([&] { Cls(); });
  // Read only now, after the height may have changed. The rounded W and H serve the calls that
  // take whole pixels.
  const double sw = s.scaleWidth();
  const double sh = s.scaleHeight();
  const auto W = static_cast<int32_t>(std::lround(sw));
  const auto H = static_cast<int32_t>(std::lround(sh));
  const int32_t dc = hDC();
  Ref<frm_ResourceControls> res;
  chromeStep([&] { res = frm_ResourceControls::current(); });
  using stavik::mdl_DrawGradient::GradientBinding;
  chromeStep([&] {
    switch (backStyle_) {
      case 0: {
        // With a picture 1000 wide and a header of 1300, the first call covers 0 to 1000 and the
        // second fills 1000 to 1300 from the picture's left 300 pixels. Together they reach at
        // most twice the picture's width. The picture, like the plain fill, leaves the bottom four
        // pixel rows out.
        ObjectRef pic = res->pic_HeaderBack().Picture();
        const double pw = frm_ResourceControls::kHeaderBackWidth;
        // The picture, and its left part again from its right edge on (a header wider than it).
        s.paintPictureFrom(pic, 0, 0, std::min(pw, sw), sh - 4, 0, 0, std::min(pw, sw), sh - 4);
        if (sw > pw) s.paintPictureFrom(pic, pw, 0, std::min(pw, sw - pw), sh - 4, 0, 0, std::min(pw, sw - pw), sh - 4);
        break;
      }
      case 1: s.box(0, 0, sw, sh - 4, backColor_, true); break;
      case 2:
        stavik::mdl_DrawGradient::hGradientHorizontal(dc, Variant(self()), 0, 0, W - 1, H - 1, backColor_, backColor2_,
                                                      GradientBinding::Controls);
        break;
      case 3:
        stavik::mdl_DrawGradient::hGradientVertical(dc, Variant(self()), 0, 0, W - 1, H - 1, backColor_, backColor2_,
                                                    GradientBinding::Controls);
        break;
      case 4:
        stavik::mdl_DrawGradient::hGradientTwoBand(dc, Variant(self()), 0, 0, W - 1, H - 1, backColor_, backColor2_);
        break;
      default: s.box(0, 0, sw, sh - 4, kHeaderMagenta, true); break;
    }
  });
  if (pictureHeader_) {
    chromeStep([&] {
      int32_t allowance = 0;
      // Only alignments that start at the left edge can run into the icon area, so only they are
      // moved aside, and only if an icon or its border is shown.
      const bool leftAligned = pictureAlign_ == 0 || pictureAlign_ == 4 || pictureAlign_ == 8;
      if (leftAligned && (!pictureIcon_.empty() || showIconBorder_ || pictureIconPic_))
        allowance = kIconBorderSize + 10;
      pictureLeft_ = offX_ + allowance;
      mdl_Draw::hDrawPicture(dc, s, offX_ + allowance, offY_, Variant(pictureHeader_), 1.0, pictureAlign_, true,
                             W + offX_ + allowance, H + offY_);
    });
  }
  if (showIconBorder_)
    chromeStep([&] { mdl_Draw::hDrawPicture(dc, s, 5, 5, Variant(res->pic_IconBorder().Picture()), 1.0, 4, false, 0, 0); });
  // Positioned from the right edge. The emblem drawn next uses the same spot, so with both
  // switches on it lies over this one.
  if (showTalvor_)
    chromeStep([&] { mdl_Draw::hDrawPicture(dc, s, W - 5, 5, Variant(res->pic_Talvor().Picture()), 1.0, 6, false, 0, 0); });
  if (showQuardine_)
    chromeStep(
        [&] { mdl_Draw::hDrawPicture(dc, s, W - 5, 5, Variant(res->pic_Quardine().Picture()), 1.0, 6, false, 0, 0); });
  if (!pictureIcon_.empty() || pictureIconPic_) {
    chromeStep([&] {
      // The middle of the border square, which starts at 5: 58 / 2 + 5 = 34 in both directions.
      // Alignment 1 goes with this point, while the border itself is placed by its corner with
      // alignment 4.
      constexpr int32_t c = kIconBorderSize / 2 + 5;
      // The path comes first if both are present, as can happen when a design is read, since
      // readBag does not clear one for the other.
      if (!pictureIcon_.empty()) {
        // Asks for caching once per path instead of at each paint. The path is noted before the
        // call, so a call that fails is not repeated by the next paint, which goes straight to
        // drawing.
        if (pictureCache_ && pictureIcon_ != cachedPath_) {
          cachedPath_ = pictureIcon_;
          ++cacheCalls_;
          mdl_GlobalExtern::hResource()->CACHE(pictureIcon_);
        }
        mdl_Draw::hDrawPicture(dc, s, c, c, Variant(pictureIcon_), pictureFactor_, 1, false, 0, 0);
      } else {
        mdl_Draw::hDrawPicture(dc, s, c, c, Variant(pictureIconPic_), pictureFactor_, 1, false, 0, 0);
      }
    });
  }
  // Before the title and text, so that in this pass they lie on top of the band.
  chromeStep([&] { mdl_Draw::hDrawFade(s, style_, offset_); });
  // Heights of the title and the text block. 5 stands in for a line that is empty or could not be
  // measured.
  double t = 5;
  double x = 5;
  chromeStep([&] {
    s.setFont(headerFontDesc(titleFont()));
    if (!title_.empty()) t = std::lround(s.textHeight(title_));
    s.setFont(headerFontDesc(textFont()));
    if (!text_.empty()) x = std::lround(s.textHeight(text_));
  });
  {
    bool twoLines = true;  // also when the test fails
    chromeStep([&] {
      // Tags are removed for the measurement, because only the visible characters take up width.
      const std::string plain = mdl_DrawButton::hStripTags(text_);
      twoLines = sw - 7 * kMargin + kIndent - kIndent * twipsPerPixelX() < s.textWidth(plain);
    });
    // Reserves a second line for the text: a height of 13 becomes 26.
    if (twoLines) x = 2 * x;
  }
  chromeStep([&] {
    s.setCurrentX(3 * kMargin + kIndent);
    // Centres title and text as one block: with a height of 60, a title of 32 and a text of 13,
    // the top is (60 - 45) / 2 = 7.5, which the drawing call rounds to 8.
    s.setCurrentY((sh - (t + x)) / 2);
    titleTop_ = s.currentY();
  });
  chromeStep([&] {
    s.setFont(headerFontDesc(titleFont()));
    s.setForeColor(titleColor_);
    stavik::mdl_Draw::hDrawTaggedText(s.device(), static_cast<int32_t>(std::lround(s.currentX())),
                                      static_cast<int32_t>(std::lround(s.currentY())), W - 1, H - 1, title_, links_, 4,
                                      false, 0, false, false, 0, true);
  });
  chromeStep([&] {
    // Sets only the horizontal position. The vertical one is where the surface stands after the
    // title call, so the title has to be drawn first.
    s.setCurrentX(7 * kMargin + kIndent);
    s.setFont(headerFontDesc(textFont()));
    s.setForeColor(textColor_);
    stavik::mdl_Draw::hDrawTaggedText(s.device(), static_cast<int32_t>(std::lround(s.currentX())),
                                      static_cast<int32_t>(std::lround(s.currentY())), W - 1, H - 1, text_, links_, 4,
                                      false, 0, true, false, 0, false);
  });
  // A tab stop when it holds controls; its own collection always holds the animation timer.
  chromeStep([&] {
    constexpr size_t ownControls = 1;
    // With ownControls at 1 the condition holds even for a header that contains nothing, so each
    // full draw makes it a tab stop.
    ExtenderObject()->setTabStop(!containedControls().empty() || ownControls > 0);
  });
}

}  // namespace zrv::kavrin
