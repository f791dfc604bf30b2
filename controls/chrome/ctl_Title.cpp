/*
 * Lays an icon, a bold title and a smaller text over a horizontal fade, and follows links in the
 * markup. An inner image control, icon_, holds the icon's path, picture and factor; this class
 * keeps no copy and asks for them by name whenever it saves or draws. drawFace docks the strip,
 * measures it, then draws fade, icon, title and text in that order, since the later parts build on
 * positions left by the earlier ones. Both texts are drawn with links_, the list the mouse
 * handlers search to change the pointer or route a click.
 */
#include "controls/chrome/ctl_Title.h"

#include <cmath>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/resources/mdl_Draw.h"
#include "classlib/resources/mdl_DrawGradient.h"
#include "controls/Library.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/mdl_Draw.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/forms/Form.h"

namespace zrv::kavrin {

namespace {

// Indices for hSystemColor; 5 and 2 are the Windows numbers for the window background and the
// active title bar.
constexpr int32_t kTitleWindowBack = 5;
constexpr int32_t kTitleActiveBar = 2;
constexpr int32_t kStripPixels = 50;
constexpr int16_t kTitlePointer = 99;
constexpr const char* kTitleHandCursor = "Cur\\Hand Up.ico";
constexpr const char* kDefaultIcon = "Ico\\32\\Computer\\Signs\\OK.ico";
constexpr const char* kTitleImageClass = "ZRV_Kavrin.ctl_Image";


forms::FontDesc titleTahoma(double size, bool bold) {
  forms::FontDesc f;
  f.name = "Tahoma";
  f.size = size;
  f.weight = bold ? 700 : 400;
  return f;
}

}  // namespace

ZRV_CLASS(ctl_Title, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  declareContractIdentity(c);
  c.prop("FixedHeight", &ctl_Title::FixedHeight, &ctl_Title::letFixedHeight);
  c.prop("BorderColor", &ctl_Title::BorderColor, &ctl_Title::letBorderColor);
  c.prop("BackColor", &ctl_Title::BackColorValue, &ctl_Title::letBackColor);
  c.prop("Title", &ctl_Title::Title, &ctl_Title::letTitle);
  c.prop("TEXT", &ctl_Title::TEXT, &ctl_Title::letTEXT);
  c.propSet("PICTUREICONPIC", &ctl_Title::PICTUREICONPIC, &ctl_Title::setPICTUREICONPIC);
  c.prop("PICTUREICONPIC", &ctl_Title::PICTUREICONPIC, &ctl_Title::setPICTUREICONPIC);
  c.prop("PICTUREICON", &ctl_Title::PICTUREICON, &ctl_Title::letPICTUREICON);
  c.method("POSITION", &ctl_Title::POSITION);
}

ctl_Title::ctl_Title() : ChromeControl("ctl_Title") {
  // The designer's icon: library icon, factor 1, no cache, no memory switch.
  chromeStep([&] {
    // Created by its registered name and used only through dispatch, so this code does not depend
    // on the ctl_Image header. A replacement class must answer to the same member names.
    icon_ = ClassRegistry::instance().create(kTitleImageClass);
    if (auto* c = dynamic_cast<forms::UserControl*>(icon_.get())) c->initProperties();
    dispatch::let(icon_, "PICTUREICON", Variant("Ico\\32\\Computer\\Signs\\Ok.ico"));
  });
}

ObjectRef ctl_Title::PICTUREICONPIC() const {
  // Stays empty when the inner control answers with something that is not an object.
  ObjectRef pic;
  chromeStep([&] {
    const Variant v = dispatch::get(icon_, "PICTUREICONPIC");
    if (v.isObject()) pic = v.toObject();
  });
  return pic;
}

std::string ctl_Title::PICTUREICON() const {
  std::string path;
  chromeStep([&] { path = dispatch::get(icon_, "PICTUREICON").toString(); });
  return path;
}

// Shared end of the setters. The new value must be stored before the call, because the redraw
// reads the fields.
void ctl_Title::changed(const char* key) {
  PropertyChanged(key);
  redraw();
}

void ctl_Title::letFixedHeight(bool pValue) {
  fixedHeight_ = pValue;
  changed("FixedHeight");
}
void ctl_Title::letBorderColor(int32_t pValue) {
  borderColor_ = pValue;
  changed("BorderColor");
}
void ctl_Title::letBackColor(int32_t pValue) {
  backColor_ = pValue;
  changed("BackColor");
}
void ctl_Title::letTitle(const std::string& pValue) {
  title_ = pValue;
  changed("Title");
}
void ctl_Title::letTEXT(const std::string& pValue) {
  text_ = pValue;
  changed("Text");
}

void ctl_Title::setPICTUREICONPIC(const ObjectRef& pValue) {
  // This setter and letPICTUREICON call each other to clear the other source. The recursion stops
  // after one step because each calls across only for a non-empty value and passes an empty one.
  // Setting a picture therefore reports PictureIcon first, then PictureIconPic, and redraws twice.
  if (pValue) letPICTUREICON(std::string());
  PropertyChanged("PictureIconPic");
  chromeStep([&] { dispatch::set(icon_, "PICTUREICONPIC", pValue); });
  redraw();
}

void ctl_Title::letPICTUREICON(const std::string& pValue) {
  // The old picture goes before the new path is stored. The call passes null, so it does not come
  // back here.
  if (!pValue.empty()) setPICTUREICONPIC(nullptr);
  chromeStep([&] { dispatch::let(icon_, "PICTUREICON", Variant(pValue)); });
  changed("PictureIcon");
}

void ctl_Title::POSITION() {
  // A placement that resizes the strip leads back here through Resize and drawFace; the flag makes
  // that inner call return at once.
  if (positioning_) return;
  positioning_ = true;
  if (placeInFreeArea(fixedHeight_ ? kStripPixels : 0, 1)) ++moves_;
  positioning_ = false;
}

void ctl_Title::UserControl_Initialize() { links_.assign(1, LinkArea{}); }

void ctl_Title::UserControl_InitProperties() {
  // An empty bag makes every read return its default, so the defaults are written down only in
  // ReadProperties.
  forms::PropertyBagRef empty = forms::PropertyBagRef::create();
  UserControl_ReadProperties(empty);
}

void ctl_Title::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  const std::string path = PropBag.ReadProperty("PictureIcon", kDefaultIcon).toString();
  // The path goes in before the picture. The inner control drops its picture when it gets a
  // non-empty path, so in the reverse order even the default icon would wipe out a stored picture.
  // Writing straight to icon_ also avoids the notices and redraws of this class's own setters.
  chromeStep([&] { dispatch::let(icon_, "PICTUREICON", Variant(path)); });
  const Variant pic = PropBag.ReadProperty("PictureIconPic", Variant(ObjectRef()));
  // A missing or null picture is skipped, which leaves the path just set in force.
  if (pic.isObject() && pic.toObject()) chromeStep([&] { dispatch::set(icon_, "PICTUREICONPIC", pic.toObject()); });
  title_ = PropBag.ReadProperty("Title", "Title").toString();
  text_ = PropBag.ReadProperty("Text", "Text").toString();
  borderColor_ = PropBag.ReadProperty("BorderColor", mdl_GlobalExtern::hSystemColor(kTitleWindowBack)).toLong();
  backColor_ = PropBag.ReadProperty("BackColor", mdl_GlobalExtern::hSystemColor(kTitleActiveBar)).toLong();
  fixedHeight_ = PropBag.ReadProperty("FixedHeight", true).toBool();
}

void ctl_Title::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) {
  // The icon's two values come from the inner control, the only place that holds them.
  PropBag.WriteProperty("PictureIcon", PICTUREICON());
  PropBag.WriteProperty("PictureIconPic", Variant(PICTUREICONPIC()));
  PropBag.WriteProperty("Title", title_);
  PropBag.WriteProperty("Text", text_);
  PropBag.WriteProperty("BackColor", backColor_);
  PropBag.WriteProperty("BorderColor", borderColor_);
  PropBag.WriteProperty("FixedHeight", fixedHeight_);
}

void ctl_Title::UserControl_Paint() { redraw(); }
void ctl_Title::UserControl_Resize() { redraw(); }

std::vector<std::string> ctl_Title::propertyPages() const { return {"ZRV_Kavrin.pag_Title"}; }

void ctl_Title::drawFace() {
  const double tpx = twipsPerPixelX();
  const double tpy = twipsPerPixelY();
  // The layout unit: five pixels in twips, 75 at 15 twips per pixel. The icon starts one unit in,
  // the title three units and the text seven units past the icon's width.
  const double m = std::lround(5 * tpx);
  // Docking can change the size, so it comes before the surface is measured.
  chromeStep([&] { POSITION(); });
  ControlFaceSurface s(*this, drawSurface(), scaleSpaceOf());
  chromeStep([&] { Cls(); });
  chromeStep([&] { s.setScaleMode(1); });
  const double sw = s.scaleWidth();
  const double sh = s.scaleHeight();
  // The last column and row inside the strip, one pixel short of the full size, still in twips.
  const double w = std::lround(sw - tpx);
  const double h = std::lround(sh - tpy);
  // The inner control reports its size in twips with the factor applied, which matches the scale
  // mode set above.
  chromeStep([&] {
    iconPlace_ = Place{m, (sh - iconPlace_.height) / 2, dispatch::get(icon_, "PictureWidth").toDouble(),
                       dispatch::get(icon_, "PictureHeight").toDouble()};
  });
  chromeStep([&] {
    // The gradient takes pixels, so the twip edges are converted back.
    stavik::mdl_DrawGradient::hGradientHorizontal(hDC(), Variant(self()), 0, 0, static_cast<int32_t>(std::lround(w / tpx)),
                                                  static_cast<int32_t>(std::lround(h / tpy)), borderColor_, backColor_,
                                                  stavik::mdl_DrawGradient::GradientBinding::Controls);
  });
  // Lies on the bottom row of the fade and so is drawn after it.
  chromeStep([&] { s.line(0, h, w, h, 0); });
  chromeStep([&] {
    // The picture object wins over the path, as in the image control itself.
    const ObjectRef p = PICTUREICONPIC();
    const std::string path = PICTUREICON();
    if (!p && path.empty()) return;
    // The position is converted from twips to whole pixels, fractions cut off: a left edge of 75
    // becomes 5. The factor is the inner control's own, so the icon is drawn at the scale its
    // width was measured with.
    mdl_Draw::hDrawPicture(hDC(), s, static_cast<int32_t>(iconPlace_.left / tpx), static_cast<int32_t>(iconPlace_.top / tpy),
                           p ? Variant(p) : Variant(path), dispatch::get(icon_, "PictureFactor").toDouble(), 4, false, 0,
                           0);
  });
  double th = 0;
  double tx = 0;
  chromeStep([&] {
    // Each height is taken with the font it will be drawn in, so setFont has to precede each
    // measurement.
    s.setFont(titleTahoma(13, true));
    th = s.textHeight(title_);
    s.setFont(titleTahoma(8, false));
    tx = s.textHeight(text_);
    // Markup is stripped because tags take no room on screen. With an icon of 480, a strip of 6000
    // and 15 twips per pixel, the limit is 480 + 6000 - 525 - 900 = 5055 twips; a wider text is
    // counted as two lines, however long it is.
    const double plain = s.textWidth(mdl_DrawButton::hStripTags(text_));
    // The icon's width is added here, as the strip has always measured it.
    if (iconPlace_.width + sw - 7 * m - 60 * tpx < plain) tx = 2 * tx;
  });
  chromeStep([&] {
    // With the icon at 75 and 480 wide, the title starts at 480 + 225 = 705, two margins after the
    // icon ends at 555.
    s.setCurrentX(iconPlace_.width + 3 * m);
    // Centres title and text as one block: a strip of 750 with heights of 315 and 195 starts at
    // (750 - 510) / 2 = 120.
    s.setCurrentY((sh - (th + tx)) / 2);
    titleTop_ = s.currentY();
  });
  chromeStep([&] {
    s.setFont(titleTahoma(13, true));
    stavik::mdl_Draw::hDrawTaggedText(s.device(), static_cast<int32_t>(std::lround(s.currentX())),
                                      static_cast<int32_t>(std::lround(s.currentY())), static_cast<int32_t>(sw - 1),
                                      static_cast<int32_t>(sh - 1), title_, links_, 4, false, 0, false, false, 0, true);
  });
  chromeStep([&] {
    // Only X is set, four margins right of the title. Y is whatever the surface holds after the
    // title was drawn, so this step must stay behind the title's.
    s.setCurrentX(iconPlace_.width + 7 * m);
    s.setFont(titleTahoma(8, false));
    stavik::mdl_Draw::hDrawTaggedText(s.device(), static_cast<int32_t>(std::lround(s.currentX())),
                                      static_cast<int32_t>(std::lround(s.currentY())), static_cast<int32_t>(sw - 1),
                                      static_cast<int32_t>(sh - 1), text_, links_, 4, false, 0, true, false, 0, false);
  });
}

std::string ctl_Title::linkAt(float X, float Y) const {
  // The mouse position is rounded to whole units for the search; an empty result means no link
  // there.
  return mdl_DrawButton::hLinkAtPoint(links_, static_cast<int32_t>(std::lround(X)), static_cast<int32_t>(std::lround(Y)),
                                      false);
}

void ctl_Title::controlMouseMove(int16_t /*Button*/, int16_t /*Shift*/, float X, float Y) {
  chromeStep([&] {
    if (!linkAt(X, Y).empty()) {
      // The hand is loaded only while no MouseIcon is set, and is in place before the pointer
      // switches to it.
      if (!MouseIcon()) setMouseIcon(mdl_GlobalExtern::hResource()->ITEM(kTitleHandCursor, 0, true, true).toObject());
      // Pointer values are written only when they differ, so moving within a link or across plain
      // strip sets nothing.
      if (MousePointer() != kTitlePointer) setMousePointer(kTitlePointer);
    } else if (MousePointer() != 0) {
      setMousePointer(0);
    }
  });
}

void ctl_Title::UserControl_MouseDown(int16_t /*Button*/, int16_t /*Shift*/, float X, float Y) {
  std::string target;
  chromeStep([&] { target = linkAt(X, Y); });
  // A press outside the links does nothing. Button and Shift are not looked at, so whichever
  // button is pressed follows the link.
  if (target.empty()) return;
  chromeStep([&] { routeLink(target); });
}

}  // namespace zrv::kavrin
