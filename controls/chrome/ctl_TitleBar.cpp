/*
 * Holds the settings of a drop-down heading bar, saves and loads them through property bags, and
 * copies them into a face record that the shared drawing core paints. Property changes, loading
 * and surface events end in a redraw, which comes to drawFace; there the height is settled first
 * and the record refilled. Mouse and keys meet in three steps, hPress, hRelease and hClick, which
 * share the flags down_, dropped_ and menuOpen_. hPress runs the menu to its end and then releases
 * the bar itself, so the mouse-up and key-up handlers stand back while a menu is open.
 * UserControl_Initialize has to run before the settings are made or read, because it sets the
 * surface colours they use as defaults.
 */
#include "controls/chrome/ctl_TitleBar.h"

#include <cmath>

#include "classlib/menus/cls_MenuTool.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIGUI.h"
#include "controls/Library.h"
#include "controls/foundation/ControlFonts.h"
#include "controls/foundation/ControlStyles.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/frm_ResourceControls.h"
#include "controls/foundation/mdl_Colors.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "controls/foundation/mdl_Tools.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/draw/StdFont.h"
#include "platform/window/User.h"

namespace zrv::kavrin {

namespace {

// The surface is designed on the button-shadow back and highlighted-text fore colours.
constexpr int32_t kTbSurfaceBack = static_cast<int32_t>(0x80000010u);
constexpr int32_t kTbSurfaceFore = static_cast<int32_t>(0x8000000Eu);
// The high bit marks an index into the system colours, so the bar follows the user's colour scheme
// instead of a fixed value.
constexpr int32_t kTbButtonFace = static_cast<int32_t>(0x8000000Fu);
// The pointer code for a custom picture; it shows whatever setMouseIcon was given, so showCursor
// sets the icon first.
constexpr int16_t kTbCustomPointer = 99;
constexpr const char* kTbHandUp = "cur\\Hand up.ico";
constexpr const char* kTbHandClosed = "cur\\Hand closed.ico";
// Lies in the 20-pixel folder, so a new bar of automatic size does not match the "ICO\32" test in
// wantedHeight and stays in the 315 class.
constexpr const char* kTbOkIcon = "Ico\\20\\Computer\\Signs\\OK.ico";

Ref<draw::StdFont> titleBarFont() { return tahomaControlFont(true); }

}  // namespace

ZRV_CLASS(ctl_TitleBar, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.propSet("MORE", &ctl_TitleBar::MORE, &ctl_TitleBar::setMORE);
  c.propSet("PICTUREICONPIC", &ctl_TitleBar::PICTUREICONPIC, &ctl_TitleBar::setPICTUREICONPIC);
  c.prop("PICTUREICONPIC", &ctl_TitleBar::PICTUREICONPIC, &ctl_TitleBar::setPICTUREICONPIC);
  c.propSet("PictureBackPic", &ctl_TitleBar::PictureBackPic, &ctl_TitleBar::setPictureBackPic);
  c.prop("PictureBackPic", &ctl_TitleBar::PictureBackPic, &ctl_TitleBar::setPictureBackPic);
  // The two ways of assigning differ: by reference the bar shares the caller's menu, by value it
  // takes a copy. The picture properties above use one setter for both.
  c.propSet("DropMenu", &ctl_TitleBar::DropMenu, &ctl_TitleBar::setDropMenu);
  c.prop("DropMenu", &ctl_TitleBar::DropMenu, &ctl_TitleBar::letDropMenu);
  c.prop("DropButton", &ctl_TitleBar::DropButton, &ctl_TitleBar::letDropButton);
  declareContractEnabled(c);
  declareContractIdentity(c);
  declareContractRamSensitive(c);
  c.propSet("TEXTFONT", &ctl_TitleBar::TEXTFONT, &ctl_TitleBar::setTEXTFONT);
  c.prop("FONT", &ctl_TitleBar::FONT, &ctl_TitleBar::letFONT);
  c.prop("PictureFactor", &ctl_TitleBar::PictureFactor, &ctl_TitleBar::letPictureFactor);
  c.prop("PictureCache", &ctl_TitleBar::PictureCache, &ctl_TitleBar::letPictureCache);
  c.prop("PicturePos", &ctl_TitleBar::PicturePos, &ctl_TitleBar::letPicturePos);
  c.prop("TEXTALIGN", &ctl_TitleBar::TEXTALIGN, &ctl_TitleBar::letTEXTALIGN);
  c.prop("TEXTCOLOR", &ctl_TitleBar::TEXTCOLOR, &ctl_TitleBar::letTEXTCOLOR);
  c.prop("TEXTBORDERCOLOR", &ctl_TitleBar::TEXTBORDERCOLOR, &ctl_TitleBar::letTEXTBORDERCOLOR);
  c.prop("TEXT", &ctl_TitleBar::TEXT, &ctl_TitleBar::letTEXT);
  c.prop("PICTUREICON", &ctl_TitleBar::PICTUREICON, &ctl_TitleBar::letPICTUREICON);
  c.prop("PictureBack", &ctl_TitleBar::PictureBack, &ctl_TitleBar::letPictureBack);
  // Bound to BackColorValue, the colour handed to the face. The surface's own back colour is a
  // separate value, read as Control::BackColor().
  c.prop("BackColor", &ctl_TitleBar::BackColorValue, &ctl_TitleBar::letBackColor);
  c.prop("BorderSize", &ctl_TitleBar::BorderSize, &ctl_TitleBar::letBorderSize);
  c.prop("BORDERSTYLE", &ctl_TitleBar::BORDERSTYLE, &ctl_TitleBar::letBORDERSTYLE);
  c.prop("BorderColor", &ctl_TitleBar::BorderColor, &ctl_TitleBar::letBorderColor);
  c.prop("TEXTBORDER", &ctl_TitleBar::TEXTBORDER, &ctl_TitleBar::letTEXTBORDER);
  c.method("ctrlSaveStyle", &ctl_TitleBar::ctrlSaveStyle, {"pFile"});
  c.method("ctrlLoadStyle", &ctl_TitleBar::ctrlLoadStyle, {"pFile"});

  // Events in their interface order: identifiers 1 to 14.
  c.event("Click", forms::asEvent<ctl_TitleBar>(&ControlContract::Clicked));
  // Holds identifier 2. Without this line the events after it would move up by one and no longer
  // match the interface.
  c.event("Down", &ctl_TitleBar::Down);
  c.event("Up", &ctl_TitleBar::Up);
  c.event("DROPDOWN", &ctl_TitleBar::DROPDOWN);
  c.event("MouseOver", forms::asEvent<ctl_TitleBar>(&ControlContract::MouseOver));
  c.event("MouseOut", forms::asEvent<ctl_TitleBar>(&ControlContract::MouseOut));
  c.event("DBLCLICK", &ctl_TitleBar::DBLCLICK);
  c.event("EXECUTE", forms::asEvent<ctl_TitleBar>(&ControlContract::EXECUTE), {"pScript"});
  c.event("MOUSEMOVE", &ctl_TitleBar::MOUSEMOVE, {"Button", "Shift", "x", "y"});
  c.event("MOUSEDOWN", &ctl_TitleBar::MOUSEDOWN, {"Button", "Shift", "x", "y"});
  c.event("MOUSEUP", &ctl_TitleBar::MOUSEUP, {"Button", "Shift", "x", "y"});
  c.event("KeyDown", &ctl_TitleBar::KeyDown, {"KeyCode", "Shift"});
  c.event("KeyPress", &ctl_TitleBar::KeyPress, {"KeyAscii"});
  c.event("KeyUp", &ctl_TitleBar::KeyUp, {"KeyCode", "Shift"});
}

ctl_TitleBar::ctl_TitleBar() : ChromeControl("ctl_TitleBar") {}

// ---- properties -------------------------------------------------------------------------------

void ctl_TitleBar::changed(const char* name) {
  PropertyChanged(name);
  redraw();
}

// The picture setters return the name of the property to report, which goes straight into
// changed().
void ctl_TitleBar::setPICTUREICONPIC(const ObjectRef& pValue) { changed(pictures_.setIconPic(face_, pValue)); }
void ctl_TitleBar::setPictureBackPic(const ObjectRef& pValue) { changed(pictures_.setBackPic(face_, pValue)); }
void ctl_TitleBar::letPICTUREICON(const std::string& pValue) { changed(pictures_.letIcon(face_, pValue)); }
void ctl_TitleBar::letPictureBack(const std::string& pValue) { changed(pictures_.letBack(face_, pValue)); }

void ctl_TitleBar::setDropMenu(const Ref<stavik::cls_Menu>& pValue) {
  // Shares the object: later edits by the caller show in the next drop, and hPress writes its
  // Width. Null takes the menu away. No redraw is needed, as drawFace does not read the menu.
  dropMenu_ = pValue;
  PropertyChanged("DropMenu");
}
void ctl_TitleBar::letDropMenu(const Ref<stavik::cls_Menu>& pValue) {
  // Null gives an empty menu here, not none, so a later press still goes through the menu branch
  // of hPress.
  auto copy = make<stavik::cls_Menu>();
  if (pValue) copy->DATA()->COPY(pValue);
  dropMenu_ = copy;
  PropertyChanged("DropMenu");
}
// The flag governs more than the face: while it is false, hPress and hClick return at once and Up
// is not raised.
void ctl_TitleBar::letDropButton(bool pValue) { letFaceProperty(dropButton_, pValue, "DropButton"); }

Ref<draw::StdFont> ctl_TitleBar::font() {
  // Spares callers a null check. The font made here is kept, so a later setName or setBold works
  // on the same object that the next paint uses.
  if (!font_) font_ = titleBarFont();
  return font_;
}
ObjectRef ctl_TitleBar::TEXTFONT() { return font(); }
void ctl_TitleBar::setTEXTFONT(const ObjectRef& pValue) {
  font_ = fontFromObject(pValue);
  changed("TextFont");
}
void ctl_TitleBar::letFONT(const Variant& pValue) {
  // Renames the font in place, leaving the object the same, so whoever got it from TEXTFONT sees
  // the new name too.
  font()->setName(pValue.toString());
  changed("Font");
}
// The read side of the registered pair; it does nothing but fail with error 394.
Variant ctl_TitleBar::FONT() const { raise(394, "ctl_TitleBar.FONT", "Property is write-only"); }

void ctl_TitleBar::letPictureFactor(double pValue) { letFaceProperty(pictureFactor_, pValue, "PictureFactor"); }
void ctl_TitleBar::letPictureCache(bool pValue) { letFaceProperty(pictureCache_, pValue, "PictureCache"); }
void ctl_TitleBar::letPicturePos(int32_t pValue) { letFaceProperty(picturePos_, pValue, "PicturePos"); }
void ctl_TitleBar::letTEXTALIGN(int32_t pValue) { letFaceProperty(textAlign_, pValue, "TextAlign"); }
void ctl_TitleBar::letTEXTCOLOR(int32_t pValue) { letFaceProperty(textColor_, pValue, "TextColor"); }
void ctl_TitleBar::letTEXTBORDERCOLOR(int32_t pValue) {
  letFaceProperty(textBorderColor_, pValue, "TextBorderColor");
}
void ctl_TitleBar::letTEXT(const std::string& pValue) {
  text_ = pValue;  // the access key stays the one read with the design
  changed("Text");
}
void ctl_TitleBar::letBackColor(int32_t pValue) { letFaceProperty(backColor_, pValue, "BackColor"); }
void ctl_TitleBar::letBorderSize(int32_t pValue) { letFaceProperty(borderSize_, pValue, "BorderSize"); }
void ctl_TitleBar::letBORDERSTYLE(int32_t pValue) { letFaceProperty(borderStyle_, pValue, "BorderStyle"); }
void ctl_TitleBar::letBorderColor(int32_t pValue) { letFaceProperty(borderColor_, pValue, "BorderColor"); }
void ctl_TitleBar::letTEXTBORDER(bool pValue) { letFaceProperty(textBorder_, pValue, "TextBorder"); }

// ---- the design ---------------------------------------------------------------------------------

void ctl_TitleBar::readBag(forms::PropertyBagRef& bag) {
  // Each key is a guarded step of its own: a value that cannot be read or converted leaves its
  // field as it was, and the keys after it are still read.
  auto read = [&](const char* key, const Variant& def, auto&& take) {
    guardedStep([&] { take(bag.ReadProperty(key, def)); });
  };
  // Accepts an object or an empty value, which means no picture. Anything else raises before the
  // assignment, so the picture held so far survives.
  auto picture = [](const Variant& v) {
    if (!v.isObject() && !v.isEmpty()) raise(err::TypeMismatch);
    return v.isObject() ? v.toObject() : ObjectRef();
  };
  // Colours missing from the bag fall back to those of the surface, not to the ones a new bar gets
  // in UserControl_InitProperties.
  const int32_t surfaceBack = Control::BackColor();
  const int32_t surfaceFore = ForeColor();

  read("PictureFactor", 1.0, [&](const Variant& v) { pictureFactor_ = v.toDouble(); });
  // Written as a negation so that it catches NaN as well as zero and negative factors. It also
  // covers a failed first read, when the field still has its initial 0.
  if (!(pictureFactor_ > 0)) pictureFactor_ = 1;
  read("TextColor", surfaceFore, [&](const Variant& v) { textColor_ = v.toLong(); });
  read("BorderColor", surfaceBack, [&](const Variant& v) { borderColor_ = v.toLong(); });
  read("TextBorderColor", surfaceBack, [&](const Variant& v) { textBorderColor_ = v.toLong(); });
  read("Text", "Noname", [&](const Variant& v) { text_ = v.toString(); });
  // The four picture fields are filled directly, not through the setters, so loading reports no
  // change and paints nothing by itself.
  read("PictureBackPic", Variant(ObjectRef()), [&](const Variant& v) { pictures_.BackPic = picture(v); });
  read("PictureIconPic", Variant(ObjectRef()), [&](const Variant& v) { pictures_.IconPic = picture(v); });
  read("PictureBack", std::string(), [&](const Variant& v) { pictures_.Back = v.toString(); });
  read("PictureIcon", std::string(), [&](const Variant& v) { pictures_.Icon = v.toString(); });
  read("PicturePos", 0, [&](const Variant& v) { picturePos_ = v.toLong(); });
  read("PictureCache", false, [&](const Variant& v) { pictureCache_ = v.toBool(); });
  read("TextAlign", 0, [&](const Variant& v) { textAlign_ = v.toLong(); });
  read("TextBorder", false, [&](const Variant& v) { textBorder_ = v.toBool(); });
  read("More", std::string(), [&](const Variant& v) {
    // The list is made before the package is looked at. An empty package leaves the contents of an
    // existing list alone, whereas an empty DropMenu package removes the menu.
    if (!more_) more_ = make<stavik::cls_Propertylist>();
    std::string package = v.toString();
    if (!package.empty()) more_->DATA()->letPACKAGE(package);
  });
  // Needed when the step above failed before it could make the list.
  if (!more_) more_ = make<stavik::cls_Propertylist>();
  read("RamSensitive", false, [&](const Variant& v) { storeRamSensitive(v.toBool()); });
  read("BackColor", surfaceBack, [&](const Variant& v) { backColor_ = v.toLong(); });
  read("BorderStyle", 0, [&](const Variant& v) { borderStyle_ = v.toLong(); });
  read("BorderSize", 0, [&](const Variant& v) { borderSize_ = v.toLong(); });
  read("Enabled", true, [&](const Variant& v) { storeEnabled(v.toBool()); });
  read("DropButton", false, [&](const Variant& v) { dropButton_ = v.toBool(); });
  read("DropMenu", std::string(), [&](const Variant& v) {
    std::string package = v.toString();
    if (package.empty()) {
      dropMenu_ = nullptr;
      return;
    }
    // Filled as a local first: if the package cannot be unpacked, the bar keeps its previous menu
    // instead of a half-read one.
    auto menu = make<stavik::cls_Menu>();
    menu->DATA()->letPACKAGE(package);
    dropMenu_ = menu;
  });
  guardedStep([&] {
    // Three outcomes: a StdFont is taken over, a missing font clears the field so that the default
    // is made below, and an object of another kind leaves the present font.
    const Variant v = bag.ReadProperty("Font");
    if (v.isObject() && !v.isNothing()) {
      if (auto* f = dynamic_cast<draw::StdFont*>(v.toObject().get())) font_ = Ref<draw::StdFont>(v.toObject(), f);
    } else {
      font_ = nullptr;
    }
  });
  if (!font_) font_ = titleBarFont();
  // Has to follow the Text step, since the key is taken from text_. Style files come through here
  // too, so loading one also renews the access key.
  guardedStep([&] { setAccessKeys(mdl_Tools::hAccessKey(text_)); });
}

void ctl_TitleBar::writeBag(forms::PropertyBagRef& bag) {
  // The keys written here are the same set that readBag reads. A new setting needs a line in both,
  // or it is lost on saving or falls back to its default on loading.
  bag.WriteProperty("TextColor", textColor_);
  bag.WriteProperty("BorderColor", borderColor_);
  bag.WriteProperty("TextBorderColor", textBorderColor_);
  bag.WriteProperty("TextBorder", textBorder_);
  bag.WriteProperty("Text", text_);
  bag.WriteProperty("PictureBack", pictures_.Back);
  bag.WriteProperty("PictureIcon", pictures_.Icon);
  bag.WriteProperty("PictureBackPic", Variant(pictures_.BackPic));
  bag.WriteProperty("PictureIconPic", Variant(pictures_.IconPic));
  bag.WriteProperty("PictureFactor", pictureFactor_);
  bag.WriteProperty("PicturePos", picturePos_);
  bag.WriteProperty("PictureCache", pictureCache_);
  bag.WriteProperty("TextAlign", textAlign_);
  // Goes through font() rather than font_, so a font is stored even when none had been set.
  bag.WriteProperty("Font", Variant(ObjectRef(font())));
  // setMORE accepts null, so the list may be missing here.
  if (!more_) more_ = make<stavik::cls_Propertylist>();
  bag.WriteProperty("More", more_->DATA()->PACKAGE());
  bag.WriteProperty("RamSensitive", RamSensitive());
  bag.WriteProperty("BorderStyle", borderStyle_);
  bag.WriteProperty("BorderSize", borderSize_);
  bag.WriteProperty("BackColor", backColor_);
  bag.WriteProperty("Enabled", ENABLED());
  bag.WriteProperty("DropButton", dropButton_);
  // No menu is stored as an empty string, which readBag turns back into no menu.
  bag.WriteProperty("DropMenu", dropMenu_ ? dropMenu_->DATA()->PACKAGE() : std::string());
}

void ctl_TitleBar::ctrlSaveStyle(const std::string& pFile) {
  saveControlStyle(pFile, [this](forms::PropertyBagRef& bag) { writeBag(bag); });
}

void ctl_TitleBar::ctrlLoadStyle(const std::string& pFile) {
  // Style files reuse the bag routines, so a style carries the complete settings, including text,
  // menu and enabled state, not just colours and borders.
  loadControlStyle(
      pFile, [this](forms::PropertyBagRef& bag) { writeBag(bag); },
      [this](forms::PropertyBagRef& bag) { readBag(bag); });
  // readBag changes the fields silently, so the paint and a single report are made here for the
  // whole set.
  UserControl_Paint();
  PropertyChanged("BorderStyle");
}

// ---- surface ----------------------------------------------------------------------------------

void ctl_TitleBar::UserControl_Initialize() {
  links_.assign(1, LinkArea{});
  textAlign_ = 0;
  font_ = titleBarFont();
  // These two colours become defaults in readBag and in UserControl_InitProperties, so they must
  // be in place before either runs.
  Control::setBackColor(kTbSurfaceBack);
  setForeColor(kTbSurfaceFore);
}

void ctl_TitleBar::UserControl_InitProperties() {
  // The starting values of a newly placed bar differ from those readBag uses for missing keys: the
  // text is "&OK" rather than "Noname", and RamSensitive is true rather than false.
  text_ = "&OK";
  pictures_.Icon = kTbOkIcon;
  textBorderColor_ = 0;
  textBorder_ = false;
  // The fallback, kept if the resource form on the next line cannot give its colour.
  backColor_ = kTbButtonFace;
  guardedStep([&] { backColor_ = frm_ResourceControls::current()->BackColor(); });
  borderColor_ = Control::BackColor();
  textColor_ = ForeColor();
  pictureFactor_ = 1;
  font_ = titleBarFont();
  textAlign_ = 0;
  storeRamSensitive(true);
  borderSize_ = ID_TBSize_Auto;
  borderStyle_ = ID_TBStyle_Round;
  storeEnabled(true);
  applyHandPointer();
}

void ctl_TitleBar::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) { readBag(PropBag); }
void ctl_TitleBar::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) { writeBag(PropBag); }
void ctl_TitleBar::UserControl_Paint() { redraw(); }
void ctl_TitleBar::UserControl_Resize() { redraw(); }

int32_t ctl_TitleBar::wantedHeight() const {
  // The base for the small class and for codes outside the enumeration. At 15 twips per pixel the
  // result is 315 + 15 = 330 twips, or 22 pixels.
  double base = 315;
  if (borderSize_ == ID_TBSize_Large) {
    base = 495;
  } else if (borderSize_ == ID_TBSize_Medium) {
    base = 375;
  } else if (borderSize_ == ID_TBSize_Auto && upper(pictures_.Icon).find("ICO\\32") != std::string::npos) {
    // Only the icon's path counts, not a picture set as an object. The path is put in upper case
    // first, so "Ico\32\..." matches. With the extra pixel this makes 510 twips, or 34 pixels at
    // 15 twips each.
    base = 495;
  }
  return static_cast<int32_t>(std::nearbyint(base + twipsPerPixelY()));
}

void ctl_TitleBar::drawFace() {
  // The height first: the container's resize comes back here and finds the drawing running.
  guardedStep([&] {
    const int32_t h = wantedHeight();
    if (!me()) return;  // not among the form's controls: the height stays
    Ref<forms::Extender> ext = ExtenderObject();
    // Leaving an equal height alone spares the container a resize at each paint.
    if (ext->Height() != static_cast<float>(h)) ext->setHeight(static_cast<float>(h));
  });

  // The record lives on between paints, so a field not written below keeps its value from the
  // previous one.
  FaceStyle& s = face_.Style;
  guardedStep([&] {
    s.MouseHand = dropButton_;
    s.BorderFocus = false;
    switch (borderStyle_) {
      case ID_TBStyle_Round:
        s.BorderStyle = 80;
        s.BorderFill = 0;
        s.BorderColor2 = borderColor_;
        break;
      case ID_TBStyle_Inset:
        s.BorderStyle = 50;
        s.BorderFill = 0;
        s.BorderColor2 = borderColor_;
        break;
      case ID_TBStyle_XP:
        s.BorderStyle = 80;
        s.BorderFill = 2;
        s.BorderColor2 = mdl_Colors::hLighten(borderColor_, 50);
        break;
      default:  // another code is the border code itself; the second colour stays
        s.BorderStyle = borderStyle_;
        s.BorderFill = 0;
        break;
    }
    s.BorderStatic = false;
    s.BorderColor = borderColor_;
    s.BackColor = backColor_;
    s.BorderShadow = true;
    s.DropButton = dropButton_;
    s.DropSeperate = false;
    s.PictureIcon = pictures_.Icon;
    s.PictureIconPic = pictures_.IconPic;
    s.PictureFactor = pictureFactor_;
    s.PicturePos = picturePos_;
    s.PictureBack = pictures_.Back;
    s.PictureBackPic = pictures_.BackPic;
    // With 120 MB or more the cache is used even if the property is off; with 64 MB it depends on
    // the property alone.
    s.PictureCache = pictureCache_ || mdl_Tools::hMemoryMB() >= 120;
    s.Text = text_;
    s.TextAlign = textAlign_;
    s.TextColor = textColor_;
    s.TextBorder = textBorder_;
    s.TextBorderColor = textBorderColor_;
    s.TextFont = font();
    s.Enabled = ENABLED();
    s.RamSensitive = RamSensitive();
  });
  // A bar with a menu but no drop button can be hovered and raise MouseOver, yet it is not drawn
  // hot.
  drawnHot_ = hovered_ && dropButton_;
  drawnPressed_ = down_ || borderStyle_ == ID_TBStyle_Inset;
  // Counted before the guarded drawing step, so a paint that fails is counted as well.
  ++paints_;
  guardedStep([&] {
    ControlFaceSurface surface(*this, drawSurface(), scaleSpaceOf());
    mdl_DrawButton::hDrawFace(hDC(), surface, face_, drawnHot_, drawnPressed_, false, links_);
  });
}

void ctl_TitleBar::UserControl_AmbientChanged(const std::string& /*PropertyName*/) {
  bool bold = true;  // a container that cannot say keeps or makes the text bold
  guardedStep([&] { bold = ExtenderObject()->Default(); });
  // The property name is ignored, so this runs for any ambient change; the test avoids a repaint
  // when the weight is already right.
  if (font()->Bold() == bold) return;
  // Changes the font object in place, so the weight is also what writeBag stores later.
  font()->setBold(bold);
  redraw();
}

void ctl_TitleBar::UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) {
  MOUSEMOVE.raise(Button, Shift, X, Y);
  // Once hovered_ is set, further moves stop here until hoverEnded clears it, so one stay over the
  // bar raises MouseOver once.
  if (hovered_ || !(dropMenu_ || dropButton_) || !mdl_Tools::hCoolEffects()) return;
  MouseOver.raise();
  // Set before the redraw, because drawFace takes the hot look from it.
  hovered_ = true;
  redraw();
  postHoverCheck();
}

void ctl_TitleBar::hoverEnded() {
  hovered_ = false;
  redraw();
}

void ctl_TitleBar::UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
  MOUSEDOWN.raise(Button, Shift, X, Y);
  hPress();
}

void ctl_TitleBar::UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
  MOUSEUP.raise(Button, Shift, X, Y);
  // With a menu open, hPress is still running and releases the bar itself once the menu has
  // closed; a release here would lift the bar too early.
  if (!menuOpen_) hRelease();
}

void ctl_TitleBar::UserControl_Click() { hClick(); }
void ctl_TitleBar::UserControl_DblClick() { DBLCLICK.raise(); }

void ctl_TitleBar::UserControl_KeyDown(int16_t& KeyCode, int16_t Shift) {
  KeyDown.raise(KeyCode, Shift);
  // The space bar acts as a press. Holding it down repeats the key, but hPress ignores the repeats
  // because down_ is already set.
  if (KeyCode == 32) hPress();
}

void ctl_TitleBar::UserControl_KeyPress(int16_t& KeyAscii) { KeyPress.raise(KeyAscii); }

void ctl_TitleBar::UserControl_KeyUp(int16_t& KeyCode, int16_t Shift) {
  KeyUp.raise(KeyCode, Shift);
  if (!menuOpen_) hRelease();
  // KeyCode is read after the event, so a host that zeroes it there stops the click. Enter has no
  // press of its own: hRelease normally finds nothing to do and only the click remains.
  if (KeyCode == 13 || KeyCode == 32) hClick();
}

// Goes straight to the click without a press, so the access key neither raises DROPDOWN nor opens
// the menu.
void ctl_TitleBar::UserControl_AccessKeyPress(int16_t /*KeyAscii*/) { hClick(); }

std::vector<std::string> ctl_TitleBar::propertyPages() const {
  return {"ZRV_Kavrin.pag_TitleBar", "ZRV_Kavrin.pag_Styles", "ZRV_Kavrin.pag_Info"};
}

// ---- press, release, click ----------------------------------------------------------------------

void ctl_TitleBar::showCursor(const char* path) {
  // On a machine with less than 128 MB a RAM-sensitive bar does without the hand pictures and
  // keeps its present pointer.
  if (mdl_Tools::hMemoryMB() < 128 && RamSensitive()) return;
  guardedStep([&] {
    ObjectRef cursor = mdl_GlobalExtern::hResource()->ITEM(path, 0, true, true).toObject();
    // Without the resource the pointer is left as it is, rather than switched to a custom shape
    // that has no picture.
    if (!cursor) return;
    setMouseIcon(cursor);
    setMousePointer(kTbCustomPointer);
  });
}

void ctl_TitleBar::hPress() {
  // The test of down_ also blocks a second press while DROPDOWN handlers or the menu are still
  // running.
  if (!ENABLED() || !dropButton_ || down_) return;
  down_ = true;
  showCursor(kTbHandClosed);
  redraw();
  // Cleared only while the DROPDOWN handlers run: a release arriving from inside one of them still
  // raises Up, one arriving later does not.
  dropped_ = false;
  DROPDOWN.raise();
  dropped_ = true;
  // Tested after the event, so a DROPDOWN handler can build or replace the menu just before it
  // opens.
  if (!dropMenu_) return;  // down until the release

  // Both stay 0 if the bar has no entry in its container or its place cannot be found; the menu is
  // then still opened, at 0, 0.
  int32_t x = 0;
  int32_t y = 0;
  guardedStep([&] {
    const ObjectRef mine = me();
    if (!mine) return;
    const auto gui = mdl_GlobalExtern::hAPI()->GUI();
    // The place comes in pixels and the menu wants twips. A bottom edge at 200 with 15 twips per
    // pixel gives (200 + 1) * 15 = 3015.
    y = static_cast<int32_t>(std::nearbyint((gui->POSBOTTOM(Variant(mine)) + 1) * twipsPerPixelY()));
    x = static_cast<int32_t>(std::nearbyint(gui->POSLEFT(Variant(mine)) * twipsPerPixelX()));
  });
  // Set before the mouse is let go and the menu runs, as the mouse-up and key-up handlers check it
  // during that time.
  menuOpen_ = true;
  // The press holds the mouse: the menu's own clicks must reach the menu.
  guardedStep([&] {
    // Lets go only of the bar's own capture; one held by another window is left alone.
    if (user::GetCapture() == hWnd()) user::ReleaseCapture();
  });
  std::string chosen;
  guardedStep([&] {
    dropMenu_->Width = static_cast<int32_t>(std::nearbyint(Width()));
    // Returns when the menu has closed. If it fails, chosen stays empty and the press ends as if
    // nothing had been picked.
    chosen = mdl_GlobalExtern::hMenu()->EXECUTE(dropMenu_, x, y);
  });
  // The command runs while the bar is still down and menuOpen_ still set, so a mouse or key
  // release arriving meanwhile does not lift the bar.
  routeCommand(chosen);
  menuOpen_ = false;
  // Makes up for the release that the mouse-up and key-up handlers skipped while the menu was
  // open.
  hRelease();
}

void ctl_TitleBar::hRelease() {
  // A release without a press does nothing, which lets the key-up handler call this for any key.
  if (!down_) return;
  showCursor(kTbHandUp);
  down_ = false;
  redraw();
  if (!dropped_ && ENABLED() && dropButton_) Up.raise();
}

void ctl_TitleBar::hClick() {
  if (dropped_) return;
  if (!ENABLED() || !dropButton_) return;
  // Guarded, so an error in a Click handler does not travel back into the mouse or key handler
  // that called this.
  guardedStep([&] { Clicked.raise(); });
}

}  // namespace zrv::kavrin
