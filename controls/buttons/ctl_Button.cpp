/*
 * Runs a push button control that can also open a drop-down menu: it holds the settings, stores
 * them in a property bag, has the face painted and turns mouse and keyboard input into events. For
 * each drawing, drawFace copies the fields into face_.Style, applies the chosen design to that
 * copy and passes it to the painter. The input handlers lead to hPress, hRelease and hClick. These
 * share the vPressed_, vDropPressed_, vDropRaised_ and vMenuBusy_ flags, which keep a press, its
 * release and an open menu from overlapping.
 */
#include "controls/buttons/ctl_Button.h"

#include <cmath>
#include <utility>

#include "classlib/menus/cls_MenuTool.h"
#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIGUI.h"
#include "controls/Library.h"
#include "controls/foundation/ControlFonts.h"
#include "controls/foundation/ControlStyles.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/mdl_Colors.h"
#include "controls/foundation/mdl_Designs.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "controls/foundation/mdl_Tools.h"
#include "platform/Error.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/StdFont.h"
#include "platform/forms/Form.h"
#include "platform/window/User.h"

namespace zrv::kavrin {

namespace {

// The high bit marks an OLE colour that names a system colour by index instead of giving an RGB
// value: 0x80000016 is index 22 and 0x80000012 is index 18. The literals exceed the positive
// int32_t range, hence the unsigned suffix and the cast.
constexpr int32_t kBtnHilight = static_cast<int32_t>(0x80000016u);
constexpr int32_t kBtnText = static_cast<int32_t>(0x80000012u);
constexpr int16_t kBtnPixels = 3;
// This pointer number makes the control show its MouseIcon, so showCursor sets the icon first and
// this value afterwards.
constexpr int16_t kBtnCustomPointer = 99;
constexpr const char* kBtnHandUp = "cur\\Hand up.ico";
constexpr const char* kBtnHandClosed = "Cur\\Hand closed.ico";
constexpr const char* kBtnOkIcon = "Ico\\20\\Computer\\Signs\\OK.ico";

// The RGB value of a system colour, as the button stores it.
int32_t btnSystemColor(int32_t index) {
  // The result stays 0, which is black, when the guarded lookup does not complete.
  int32_t c = 0;
  guardedStep([&] { c = mdl_GlobalExtern::hSystemColor(index); });
  return c;
}

}  // namespace

// Binds the names that clients use to the C++ members. Where a name has both a propSet and a prop
// entry, the first serves object assignment and the second plain assignment. For the two pictures
// both lead to the same setter, but for DropMenu they differ: the object form shares the given
// menu and the plain form copies it.
ZRV_CLASS(ctl_Button, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.propSet("MORE", &ctl_Button::MORE, &ctl_Button::setMORE);
  c.prop("DesignReset", &ctl_Button::DesignReset, &ctl_Button::letDesignReset);
  c.prop("DesignButton", &ctl_Button::DesignButton, &ctl_Button::letDesignButton);
  c.prop("Design", &ctl_Button::Design, &ctl_Button::letDesign);
  c.propSet("PICTUREICONPIC", &ctl_Button::PICTUREICONPIC, &ctl_Button::setPICTUREICONPIC);
  c.prop("PICTUREICONPIC", &ctl_Button::PICTUREICONPIC, &ctl_Button::setPICTUREICONPIC);
  c.propSet("PictureBackPic", &ctl_Button::PictureBackPic, &ctl_Button::setPictureBackPic);
  c.prop("PictureBackPic", &ctl_Button::PictureBackPic, &ctl_Button::setPictureBackPic);
  c.propSet("DropMenu", &ctl_Button::DropMenu, &ctl_Button::setDropMenu);
  c.prop("DropMenu", &ctl_Button::DropMenu, &ctl_Button::letDropMenu);
  c.prop("DropSeperate", &ctl_Button::DropSeperate, &ctl_Button::letDropSeperate);
  c.prop("DropButton", &ctl_Button::DropButton, &ctl_Button::letDropButton);
  declareContractEnabled(c);
  declareContractIdentity(c);
  declareContractRamSensitive(c);
  declareContractScript(c);
  c.propSet("TEXTFONT", &ctl_Button::TEXTFONT, &ctl_Button::setTEXTFONT);
  c.prop("FONT", &ctl_Button::FONT, &ctl_Button::letFONT);
  c.prop("PictureFactor", &ctl_Button::PictureFactor, &ctl_Button::letPictureFactor);
  c.prop("PictureCache", &ctl_Button::PictureCache, &ctl_Button::letPictureCache);
  c.prop("PicturePos", &ctl_Button::PicturePos, &ctl_Button::letPicturePos);
  c.prop("TEXTALIGN", &ctl_Button::TEXTALIGN, &ctl_Button::letTEXTALIGN);
  c.prop("TEXTCOLOR", &ctl_Button::TEXTCOLOR, &ctl_Button::letTEXTCOLOR);
  c.prop("TEXTBORDERCOLOR", &ctl_Button::TEXTBORDERCOLOR, &ctl_Button::letTEXTBORDERCOLOR);
  c.prop("TEXT", &ctl_Button::TEXT, &ctl_Button::letTEXT);
  c.prop("PICTUREICON", &ctl_Button::PICTUREICON, &ctl_Button::letPICTUREICON);
  c.prop("PictureBack", &ctl_Button::PictureBack, &ctl_Button::letPictureBack);
  c.prop("BackColor", &ctl_Button::BackColorValue, &ctl_Button::letBackColor);
  c.prop("BACKSTYLE", &ctl_Button::BACKSTYLE, &ctl_Button::letBACKSTYLE);
  c.prop("BORDERSTYLE", &ctl_Button::BORDERSTYLE, &ctl_Button::letBORDERSTYLE);
  c.prop("BorderFill", &ctl_Button::BorderFill, &ctl_Button::letBorderFill);
  c.prop("BorderFillAngle", &ctl_Button::BorderFillAngle, &ctl_Button::letBorderFillAngle);
  c.prop("BorderShadow", &ctl_Button::BorderShadow, &ctl_Button::letBorderShadow);
  c.prop("BorderColorBrightness", &ctl_Button::BorderColorBrightness, &ctl_Button::letBorderColorBrightness);
  c.prop("BorderColorBrightness2", &ctl_Button::BorderColorBrightness2, &ctl_Button::letBorderColorBrightness2);
  c.prop("BorderColor", &ctl_Button::BorderColor, &ctl_Button::letBorderColor);
  c.prop("BorderColor2", &ctl_Button::BorderColor2, &ctl_Button::letBorderColor2);
  c.prop("BorderStatic", &ctl_Button::BorderStatic, &ctl_Button::letBorderStatic);
  c.prop("TEXTBORDER", &ctl_Button::TEXTBORDER, &ctl_Button::letTEXTBORDER);
  c.method("ctrlSaveStyle", &ctl_Button::ctrlSaveStyle, {"pFile"});
  c.method("ctrlLoadStyle", &ctl_Button::ctrlLoadStyle, {"pFile"});

  // Events in their interface order: identifiers 1 to 14.
  c.event("Click", forms::asEvent<ctl_Button>(&ControlContract::Clicked));
  c.event("Down", &ctl_Button::Down);
  c.event("Up", &ctl_Button::Up);
  c.event("DROPDOWN", &ctl_Button::DROPDOWN);
  c.event("MouseOver", forms::asEvent<ctl_Button>(&ControlContract::MouseOver));
  c.event("MouseOut", forms::asEvent<ctl_Button>(&ControlContract::MouseOut));
  c.event("DBLCLICK", &ctl_Button::DBLCLICK);
  c.event("EXECUTE", forms::asEvent<ctl_Button>(&ControlContract::EXECUTE), {"pScript"});
  c.event("MOUSEMOVE", &ctl_Button::MOUSEMOVE, {"Button", "Shift", "x", "y"});
  c.event("MOUSEDOWN", &ctl_Button::MOUSEDOWN, {"Button", "Shift", "x", "y"});
  c.event("MOUSEUP", &ctl_Button::MOUSEUP, {"Button", "Shift", "x", "y"});
  c.event("KeyDown", &ctl_Button::KeyDown, {"KeyCode", "Shift"});
  c.event("KeyPress", &ctl_Button::KeyPress, {"KeyAscii"});
  c.event("KeyUp", &ctl_Button::KeyUp, {"KeyCode", "Shift"});
}

ctl_Button::ctl_Button() : ControlContract("ctl_Button") {}

// ---- properties -------------------------------------------------------------------------------

void ctl_Button::changed(const char* name) {
  // The caller must have stored the new value already, because both the notification and the
  // redraw may read it.
  PropertyChanged(name);
  redraw();
}

// Created on first use, so a list set to null is replaced by an empty one at the next read.
// readBag and writeBag rely on this when they call DATA() without a check.
Ref<stavik::cls_Propertylist> ctl_Button::MORE() {
  if (!more_) more_ = make<stavik::cls_Propertylist>();
  return more_;
}
void ctl_Button::setMORE(const Ref<stavik::cls_Propertylist>& pValue) { more_ = pValue; }

// Works as a trigger rather than a stored setting: false does nothing, true puts the border
// colours, brightness values and fill back to fixed defaults. Text, pictures and border style are
// left alone.
void ctl_Button::letDesignReset(bool pValue) {
  if (!pValue) return;
  letBorderColorBrightness(0);
  letBorderColorBrightness2(0);
  letBorderColor(btnSystemColor(15));
  letBorderColor2(btnSystemColor(16));
  letBorderFill(5);
}

void ctl_Button::letDesignButton(int32_t pValue) { letFaceProperty(designButton_, pValue, "DesignButton"); }

// Assigning a design discards the button's text, pictures and border settings, even when the
// number is the one already set. readBag therefore writes design_ directly: going through here
// would wipe values it has loaded or is about to load. The font, back colour and back style are
// not touched.
void ctl_Button::letDesign(int32_t pValue) {
  // The preset fills only what is unset: every let puts the preset's fields back to unset first.
  letTEXTBORDERCOLOR(kUnsetColor);
  letTEXT("");
  letTEXTCOLOR(kUnsetColor);
  letPICTUREICON("");
  setPICTUREICONPIC(nullptr);
  letPictureBack("");
  setPictureBackPic(nullptr);
  letBORDERSTYLE(0);
  letBorderFill(0);
  letBorderColor(kUnsetColor);
  letBorderColor2(kUnsetColor);
  letBorderColorBrightness(0);
  letBorderColorBrightness2(0);
  // Stored after the clearing, so a redraw set off by one of the lets above still works with the
  // previous design number.
  design_ = pValue;
  PropertyChanged("Design");
  redraw();
}

// In these four setters the picture helper stores the value and returns the name of the property,
// which changed then announces.
void ctl_Button::setPICTUREICONPIC(const ObjectRef& pValue) { changed(pictures_.setIconPic(face_, pValue)); }
void ctl_Button::setPictureBackPic(const ObjectRef& pValue) { changed(pictures_.setBackPic(face_, pValue)); }
void ctl_Button::letPICTUREICON(const std::string& pValue) { changed(pictures_.letIcon(face_, pValue)); }
void ctl_Button::letPictureBack(const std::string& pValue) { changed(pictures_.letBack(face_, pValue)); }

// Keeps a reference to the caller's menu, so later edits to that object apply here too. No redraw
// is asked for because the menu is not among the values drawFace copies into the style.
void ctl_Button::setDropMenu(const Ref<stavik::cls_Menu>& pValue) {
  dropMenu_ = pValue;
  PropertyChanged("DropMenu");
}
// Gives the button a menu object of its own, filled from the given one. A null argument yields an
// empty menu rather than none, so hPress still gets past its dropMenu_ test; use setDropMenu with
// null to remove the menu.
void ctl_Button::letDropMenu(const Ref<stavik::cls_Menu>& pValue) {
  auto copy = make<stavik::cls_Menu>();
  if (pValue) copy->DATA()->COPY(pValue);
  dropMenu_ = copy;
  PropertyChanged("DropMenu");
}

void ctl_Button::letDropSeperate(bool pValue) {
  dropSeperate_ = pValue;
  changed("DropSeperate");
  // A separate drop part needs the drop button, so switching it on switches that on as well.
  // Switching it off leaves DropButton as it is.
  if (pValue) letDropButton(true);
}
void ctl_Button::letDropButton(bool pValue) { letFaceProperty(dropButton_, pValue, "DropButton"); }

// Drawing and saving go through this accessor instead of font_, so a null font_ is replaced by the
// default font before it is used.
Ref<draw::StdFont> ctl_Button::font() {
  if (!font_) font_ = tahomaControlFont(false);
  return font_;
}
ObjectRef ctl_Button::TEXTFONT() { return font(); }
void ctl_Button::setTEXTFONT(const ObjectRef& pValue) {
  font_ = fontFromObject(pValue);
  changed("TextFont");
}
void ctl_Button::letFONT(const Variant& pValue) {
  // Changes the name on the current font object in place; size, weight and the other attributes
  // stay as they were.
  font()->setName(pValue.toString());
  changed("Font");
}
// The registration pairs a getter with the setter, but the font name can only be assigned here.
// Reading it raises error 394; the font object itself is available through TEXTFONT.
Variant ctl_Button::FONT() const { raise(394, "ctl_Button.FONT", "Property is write-only"); }

void ctl_Button::letPictureFactor(double pValue) { letFaceProperty(pictureFactor_, pValue, "PictureFactor"); }
void ctl_Button::letPictureCache(bool pValue) { letFaceProperty(pictureCache_, pValue, "PictureCache"); }
void ctl_Button::letPicturePos(int32_t pValue) { letFaceProperty(picturePos_, pValue, "PicturePos"); }
void ctl_Button::letTEXTALIGN(int32_t pValue) { letFaceProperty(textAlign_, pValue, "TextAlign"); }
void ctl_Button::letTEXTCOLOR(int32_t pValue) { letFaceProperty(textColor_, pValue, "TextColor"); }
void ctl_Button::letTEXTBORDERCOLOR(int32_t pValue) {
  letFaceProperty(textBorderColor_, pValue, "TextBorderColor");
}
void ctl_Button::letTEXT(const std::string& pValue) {
  text_ = pValue;  // the access key stays the one read with the design
  changed("Text");
}
void ctl_Button::letBackColor(int32_t pValue) {
  backColor_ = pValue;
  redraw();
}
void ctl_Button::letBACKSTYLE(int32_t pValue) { letFaceProperty(backStyleValue_, pValue, "BackStyle"); }
void ctl_Button::letBORDERSTYLE(int32_t pValue) { letFaceProperty(borderStyle_, pValue, "BorderStyle"); }
void ctl_Button::letBorderFill(int32_t pValue) { letFaceProperty(borderFill_, pValue, "BorderFill"); }
void ctl_Button::letBorderFillAngle(double pValue) {
  letFaceProperty(borderFillAngle_, pValue, "BorderFillAngle");
}
void ctl_Button::letBorderShadow(bool pValue) { letFaceProperty(borderShadow_, pValue, "BorderShadow"); }
void ctl_Button::letBorderColorBrightness(int32_t pValue) {
  brightness_ = pValue;
  redraw();
  PropertyChanged("BorderColorBrightness");
}
void ctl_Button::letBorderColorBrightness2(int32_t pValue) {
  letFaceProperty(brightness2_, pValue, "BorderColorBrightness2");
}
void ctl_Button::letBorderColor(int32_t pValue) {
  borderColor_ = pValue;
  redraw();
  PropertyChanged("BorderColor");
}
void ctl_Button::letBorderColor2(int32_t pValue) { letFaceProperty(borderColor2_, pValue, "BorderColor2"); }
void ctl_Button::letBorderStatic(bool pValue) { letFaceProperty(borderStatic_, pValue, "BorderStatic"); }
void ctl_Button::letTEXTBORDER(bool pValue) { letFaceProperty(textBorder_, pValue, "TextBorder"); }

// ---- the design ---------------------------------------------------------------------------------

void ctl_Button::readBag(forms::PropertyBagRef& bag) {
  // Fetching and converting one key form a single guarded step. A value that cannot be converted
  // leaves its field unchanged, and the reads after it are separate steps.
  auto read = [&](const char* key, const Variant& def, auto&& take) {
    guardedStep([&] { take(bag.ReadProperty(key, def)); });
  };
  // A key without a default leaves its field as it was when the bag lacks it.
  auto present = [&](const char* key, auto&& take) {
    guardedStep([&] {
      const Variant v = bag.ReadProperty(key);
      if (!v.isEmpty()) take(v);
    });
  };
  // Accepts an object or an empty value, which becomes a null picture. Anything else raises a type
  // mismatch before the assignment, so the picture held so far stays.
  auto picture = [](const Variant& v) {
    if (!v.isObject() && !v.isEmpty()) raise(err::TypeMismatch);
    return v.isObject() ? v.toObject() : ObjectRef();
  };
  // Limits a value to the signed 16-bit range although the field is wider. For example 32767
  // passes, while 40000 raises an overflow and the field keeps its earlier value.
  auto toInteger = [](const Variant& v) {
    const int32_t n = v.toLong();
    if (n < -32768 || n > 32767) raise(err::Overflow);
    return n;
  };
  const int32_t system15 = btnSystemColor(15);
  const int32_t system16 = btnSystemColor(16);

  read("BorderColorBrightness", 0, [&](const Variant& v) { brightness_ = v.toLong(); });
  read("BorderColorBrightness2", 0, [&](const Variant& v) { brightness2_ = v.toLong(); });
  read("Design", 0, [&](const Variant& v) { design_ = toInteger(v); });
  read("DesignButton", 0, [&](const Variant& v) { designButton_ = toInteger(v); });
  read("PictureFactor", 1.0, [&](const Variant& v) { pictureFactor_ = v.toDouble(); });
  // Written as a negated comparison so that NaN is caught along with zero and negative numbers: 0,
  // -2 and NaN all become 1, while 0.5 stays.
  if (!(pictureFactor_ > 0)) pictureFactor_ = 1;
  read("TextColor", ForeColor(), [&](const Variant& v) { textColor_ = v.toLong(); });
  read("BackStyle", 0, [&](const Variant& v) { letBACKSTYLE(v.toLong()); });
  read("BorderColor", system15, [&](const Variant& v) { borderColor_ = v.toLong(); });
  read("BorderColor2", system16, [&](const Variant& v) { borderColor2_ = v.toLong(); });
  read("BorderColorBrightness", 0, [&](const Variant& v) { brightness_ = v.toLong(); });
  read("BorderColorBrightness2", 0, [&](const Variant& v) { brightness2_ = v.toLong(); });
  // The qualified call asks for the colour of the underlying control surface, which is not the
  // same as the BackColor property kept in backColor_.
  read("TextBorderColor", Control::BackColor(), [&](const Variant& v) { textBorderColor_ = v.toLong(); });
  read("Text", "Noname", [&](const Variant& v) { text_ = v.toString(); });
  read("PictureBackPic", Variant(ObjectRef()), [&](const Variant& v) { pictures_.BackPic = picture(v); });
  read("PictureIconPic", Variant(ObjectRef()), [&](const Variant& v) { pictures_.IconPic = picture(v); });
  read("PictureBack", std::string(), [&](const Variant& v) { pictures_.Back = v.toString(); });
  read("PictureIcon", std::string(), [&](const Variant& v) { pictures_.Icon = v.toString(); });
  read("PicturePos", 0, [&](const Variant& v) { picturePos_ = v.toLong(); });
  read("PictureCache", false, [&](const Variant& v) { pictureCache_ = v.toBool(); });
  read("TextAlign", 1, [&](const Variant& v) { textAlign_ = v.toLong(); });
  read("TextBorder", false, [&](const Variant& v) { textBorder_ = v.toBool(); });
  present("Script", [&](const Variant& v) { storeScript(v.toString()); });
  present("More", [&](const Variant& v) {
    std::string package = v.toString();
    MORE()->DATA()->letPACKAGE(package);
  });
  read("Textborder", false, [&](const Variant& v) { textBorder_ = v.toBool(); });
  read("RamSensitive", false, [&](const Variant& v) { storeRamSensitive(v.toBool()); });
  read("BackColor", Control::BackColor(), [&](const Variant& v) { backColor_ = v.toLong(); });
  // The fallbacks for missing keys are not the values of a new button: here a bag without the key
  // gives 60, while UserControl_InitProperties starts with 70. Likewise BorderFill falls back to 0
  // instead of 5. Changing one place does not change the other.
  read("BorderStyle", 60, [&](const Variant& v) { borderStyle_ = v.toLong(); });
  read("BorderFill", 0, [&](const Variant& v) { borderFill_ = v.toLong(); });
  read("BorderFillAngle", 0.0, [&](const Variant& v) { borderFillAngle_ = v.toDouble(); });
  read("BorderStatic", false, [&](const Variant& v) { borderStatic_ = v.toBool(); });
  read("BorderFocus", false, [&](const Variant& v) { borderFocus_ = v.toBool(); });
  read("BorderShadow", true, [&](const Variant& v) { borderShadow_ = v.toBool(); });
  read("Enabled", true, [&](const Variant& v) { storeEnabled(v.toBool()); });
  read("DropSeperate", false, [&](const Variant& v) { dropSeperate_ = v.toBool(); });
  read("DropButton", false, [&](const Variant& v) { dropButton_ = v.toBool(); });
  read("DropMenu", std::string(), [&](const Variant& v) {
    std::string package = v.toString();
    // An empty package is what writeBag stores for a button without a menu, so it is read back as
    // null and not as an empty menu, which hPress would try to open.
    if (package.empty()) {
      dropMenu_ = nullptr;
      return;
    }
    // The new menu is attached only after its package has been loaded; if loading fails, the
    // previous menu remains.
    auto menu = make<stavik::cls_Menu>();
    menu->DATA()->letPACKAGE(package);
    dropMenu_ = menu;
  });
  // Three outcomes: a StdFont object is adopted, a missing or null font clears font_ so that the
  // default below takes over, and a value of another kind leaves the current font in place.
  guardedStep([&] {
    const Variant v = bag.ReadProperty("Font");
    if (v.isObject() && !v.isNothing()) {
      if (auto* f = dynamic_cast<draw::StdFont*>(v.toObject().get())) font_ = Ref<draw::StdFont>(v.toObject(), f);
    } else if (v.isEmpty() || v.isNothing()) {
      font_ = nullptr;
    }
  });
  if (!font_) font_ = tahomaControlFont(false);
  // Has to follow the read of Text, because the access key is derived from the text just loaded.
  guardedStep([&] { setAccessKeys(mdl_Tools::hAccessKey(text_)); });
}

void ctl_Button::writeBag(forms::PropertyBagRef& bag) {
  // Zero is the default readBag uses for both design numbers, so leaving them out gives the same
  // values on loading.
  if (design_ != 0) bag.WriteProperty("Design", design_);
  if (designButton_ != 0) bag.WriteProperty("DesignButton", designButton_);
  bag.WriteProperty("TextColor", textColor_);
  bag.WriteProperty("BorderColor", borderColor_);
  bag.WriteProperty("BorderColor2", borderColor2_);
  bag.WriteProperty("BorderColorBrightness", brightness_);
  bag.WriteProperty("BorderColorBrightness2", brightness2_);
  bag.WriteProperty("TextBorderColor", textBorderColor_);
  bag.WriteProperty("TextBorder", textBorder_);
  bag.WriteProperty("Text", text_);
  bag.WriteProperty("BorderColorBrightness", brightness_);
  bag.WriteProperty("BorderColorBrightness2", brightness2_);
  bag.WriteProperty("PictureBack", pictures_.Back);
  bag.WriteProperty("PictureIcon", pictures_.Icon);
  bag.WriteProperty("PictureBackPic", Variant(pictures_.BackPic));
  bag.WriteProperty("PictureIconPic", Variant(pictures_.IconPic));
  bag.WriteProperty("PictureFactor", pictureFactor_);
  bag.WriteProperty("PicturePos", picturePos_);
  bag.WriteProperty("PictureCache", pictureCache_);
  bag.WriteProperty("TextAlign", textAlign_);
  // Taken through font() so that a font object is stored even if none has been set yet.
  bag.WriteProperty("Font", Variant(ObjectRef(font())));
  bag.WriteProperty("Script", SCRIPT());
  bag.WriteProperty("More", MORE()->DATA()->PACKAGE());
  bag.WriteProperty("RamSensitive", RamSensitive());
  bag.WriteProperty("BorderStyle", borderStyle_);
  bag.WriteProperty("BorderFill", borderFill_);
  bag.WriteProperty("BorderFillAngle", borderFillAngle_);
  bag.WriteProperty("BorderStatic", borderStatic_);
  bag.WriteProperty("BorderFocus", borderFocus_);
  bag.WriteProperty("BorderShadow", borderShadow_);
  bag.WriteProperty("BackColor", backColor_);
  bag.WriteProperty("BackStyle", backStyleValue_);
  bag.WriteProperty("Enabled", ENABLED());
  bag.WriteProperty("DropSeperate", dropSeperate_);
  bag.WriteProperty("DropButton", dropButton_);
  bag.WriteProperty("DropMenu", dropMenu_ ? dropMenu_->DATA()->PACKAGE() : std::string());
}

// Uses the same writer as the container's own saving, so a key added to writeBag and readBag
// reaches style files as well.
void ctl_Button::ctrlSaveStyle(const std::string& pFile) {
  saveControlStyle(pFile, [this](forms::PropertyBagRef& bag) { writeBag(bag); });
}

void ctl_Button::ctrlLoadStyle(const std::string& pFile) {
  loadControlStyle(
      pFile, [this](forms::PropertyBagRef& bag) { writeBag(bag); },
      [this](forms::PropertyBagRef& bag) { readBag(bag); });
  // readBag puts most values straight into the fields without announcing them, so one redraw and
  // one notification follow for the whole style.
  redraw();
  PropertyChanged("BorderStyle");
}

// ---- surface ----------------------------------------------------------------------------------

void ctl_Button::UserControl_Initialize() {
  links_.assign(1, LinkArea{});
  Control::setBackColor(kBtnHilight);
  setForeColor(kBtnText);
  setScaleMode(kBtnPixels);
}

// Sets up a newly placed button, whereas a saved one is filled by UserControl_ReadProperties. The
// fields are assigned directly, without going through the setters, so no half-initialized state is
// announced or drawn.
void ctl_Button::UserControl_InitProperties() {
  more_ = make<stavik::cls_Propertylist>();
  designButton_ = 0;
  design_ = 0;
  dropSeperate_ = false;
  dropButton_ = false;
  storeEnabled(true);
  storeRamSensitive(true);
  font_ = tahomaControlFont(false);
  pictureFactor_ = 1;
  pictureCache_ = false;
  picturePos_ = 0;
  textAlign_ = 1;
  textColor_ = ForeColor();
  textBorderColor_ = 0;
  text_ = "&OK";
  pictures_.Icon = kBtnOkIcon;
  pictures_.Back.clear();
  backColor_ = btnSystemColor(5);
  backStyleValue_ = 0;
  borderStyle_ = 70;
  borderFill_ = 5;
  borderFillAngle_ = 0;
  borderShadow_ = true;
  brightness_ = 0;
  brightness2_ = 0;
  borderColor_ = btnSystemColor(15);
  borderColor2_ = btnSystemColor(16);
  borderStatic_ = false;
  textBorder_ = false;
  applyHandPointer();
}

void ctl_Button::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) { readBag(PropBag); }
void ctl_Button::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) { writeBag(PropBag); }
void ctl_Button::UserControl_Paint() { redraw(); }
void ctl_Button::UserControl_Resize() { redraw(); }

// The order of the steps matters: window mode, background, style copy, bold, design, painting,
// then the window shape. The design works on face_.Style, which is refilled from the fields at
// each drawing, so preset values do not end up in the saved properties.
void ctl_Button::drawFace() {
  Ref<forms::Extender> extender;
  guardedStep([&] { extender = ExtenderObject(); });
  // Without an extender the button has no container to belong to yet, and nothing is drawn.
  if (!extender) return;
  vIsDefault_ = true;  // a container that cannot say marks every button
  guardedStep([&] { vIsDefault_ = extender->Default(); });

  ControlFaceSurface surface(*this, drawSurface(), scaleSpaceOf());
  FaceStyle& s = face_.Style;
  s.MouseHand = true;
  const bool transparent = backStyleValue_ == ID_BackStyle_Transparent;
  guardedStep([&] {
    if (transparent) {
      s.BackColor = kUnsetColor;
      // The dark shade comes from backColor_, since s.BackColor holds the unset marker in this
      // mode.
      s.BackDark = mdl_Colors::hDarken(backColor_, 30);
      // Here and in the other branch each window setting is assigned only if it differs, so
      // repeated drawing in the same mode leaves the window alone.
      if (Control::BackColor() != kUnsetColor) Control::setBackColor(kUnsetColor);
      if (MaskColor() != kUnsetColor) setMaskColor(kUnsetColor);
      if (BackStyle() != forms::vbTransparent) setBackStyle(forms::vbTransparent);
      // The transparent mode needs a persistent drawing, because Image() is read at the end to
      // build the window's shape.
      if (!AutoRedraw()) letAutoRedraw(true);
    } else {
      if (AutoRedraw()) letAutoRedraw(false);
      if (Control::BackColor() != backColor_) Control::setBackColor(backColor_);
      if (BackStyle() != forms::vbOpaque) setBackStyle(forms::vbOpaque);
      s.BackColor = backColor_;
    }
  });
  guardedStep([&] {
    // Covers the whole area before the face is painted. In transparent mode the colour is also the
    // mask colour, so whatever the face leaves unpainted drops out of the window's shape.
    surface.box(0, 0, surface.scaleWidth(), surface.scaleHeight(), transparent ? kUnsetColor : backColor_, true);
  });
  guardedStep([&] {
    s.BorderFocus = borderFocus_;
    s.BorderStyle = borderStyle_;
    s.BorderFill = borderFill_;
    s.BorderFillAngle = borderFillAngle_;
    s.BorderStatic = borderStatic_;
    s.BorderShadow = borderShadow_;
    s.BorderColorBrightness = brightness_;
    s.BorderColorBrightness2 = brightness2_;
    s.BorderColor = borderColor_;
    s.BorderColor2 = borderColor2_;
    s.BackStyle = backStyleValue_;
    s.DropButton = dropButton_;
    s.DropSeperate = dropSeperate_;
    s.PictureIcon = pictures_.Icon;
    s.PictureIconPic = pictures_.IconPic;
    s.PictureBack = pictures_.Back;
    s.PictureBackPic = pictures_.BackPic;
    s.PicturePos = picturePos_;
    s.PictureFactor = pictureFactor_;
    // With 120 MB or more the cache is used whatever the property says; with 64 MB, for instance,
    // PictureCache decides. Only the style copy is affected, so the saved setting stays as the
    // user chose it.
    s.PictureCache = mdl_Tools::hMemoryMB() >= 120 ? true : pictureCache_;
    s.TextBorderColor = textBorderColor_;
    s.TextBorder = textBorder_;
    s.TextAlign = textAlign_;
    s.TextColor = textColor_;
    s.Text = text_;
    s.TextFont = font();
    s.Enabled = ENABLED();
    s.RamSensitive = RamSensitive();
  });
  // A default button is painted with bold text. The button's own font object is switched for the
  // duration of the painting, so its former weight is kept here and put back afterwards; otherwise
  // bold would be saved with the font and stay after the button stopped being the default.
  bool wasBold = false;
  if (vIsDefault_) guardedStep([&] {
      wasBold = font()->Bold();
      font()->setBold(true);
    });
  // Must come after the style has been filled, since it looks for unset values there, and before
  // the painting that uses the result.
  guardedStep([&] { mdl_Designs::hApplyDesign(s, design_, 1, designButton_); });
  guardedStep([&] {
    // The hover and press flags select the look of the face. links_ is handed over here and
    // searched by UserControl_MouseDown.
    mdl_DrawButton::hDrawFace(hDC(), surface, face_, mouseIsOver(), vPressed_, vDropPressed_, links_);
  });
  if (vIsDefault_) guardedStep([&] { font()->setBold(wasBold); });
  if (transparent) guardedStep([&] {
      // The persistent drawing becomes the window's shape: what is left in the mask colour is
      // not part of the button, so clicks there reach what lies below.
      Ref<draw::StdPicture> image = Image();
      drawSurface().setBackgroundPicture(image->picture());
      setMaskPicture(image);
    });
}

void ctl_Button::UserControl_AmbientChanged(const std::string& /*PropertyName*/) {
  // Assumes true when the container cannot say, as drawFace does, so both reach the same answer.
  // The name of the changed property is ignored; a redraw follows only if the default state
  // differs from the one last recorded.
  bool isDefault = true;
  guardedStep([&] { isDefault = ExtenderObject()->Default(); });
  if (isDefault == vIsDefault_) return;
  vIsDefault_ = isDefault;
  redraw();
}

void ctl_Button::UserControl_GotFocus() {
  if (vHasFocus_) return;
  vHasFocus_ = true;
  borderFocus_ = true;
  redraw();
}

void ctl_Button::UserControl_LostFocus() {
  if (!vHasFocus_) return;
  vHasFocus_ = false;
  borderFocus_ = false;
  redraw();
  // A press still held when the focus goes is ended here, because the matching key or mouse
  // release may be delivered elsewhere. Without a press this does nothing.
  hRelease();
}

void ctl_Button::controlMouseMove(int16_t Button, int16_t Shift, float X, float Y) {
  MOUSEMOVE.raise(Button, Shift, X, Y);
}

void ctl_Button::UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) {
  // The hover state is compared before and after the shared handling, so moving about inside the
  // button does not repaint it. The repaint on leaving comes from hoverEnded.
  const bool before = mouseIsOver();
  ControlContract::UserControl_MouseMove(Button, Shift, X, Y);  // MouseOver and the polling
  if (!before && mouseIsOver()) redraw();
}

void ctl_Button::hoverEnded() { redraw(); }

void ctl_Button::UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
  MOUSEDOWN.raise(Button, Shift, X, Y);
  std::string target;
  guardedStep([&] {
    // Rounds to the nearest whole number, with halves going to the even one in the default
    // rounding mode: 2.5 becomes 2 and 3.5 becomes 4.
    target = mdl_DrawButton::hLinkAtPoint(links_, static_cast<int32_t>(std::nearbyint(X)),
                                          static_cast<int32_t>(std::nearbyint(Y)), true);
  });
  // A hit on a link is routed at once and does not count as a press, so neither Down nor DROPDOWN
  // follows from it.
  if (!target.empty()) {
    guardedStep([&] { routeLink(target); });
    return;
  }
  bool drop = false;
  guardedStep([&] {
    const auto screen = make<forms::Screen>();
    drop = dropSeperate_ && X / screen->TwipsPerPixelX() >= face_.Style.MainWidth;
  });
  hPress(drop);
}

void ctl_Button::UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
  MOUSEUP.raise(Button, Shift, X, Y);
  // While the menu is open hPress is still running and does the release itself at its end.
  if (!vMenuBusy_) hRelease();
}

void ctl_Button::UserControl_Click() { hClick(); }
void ctl_Button::UserControl_DblClick() { DBLCLICK.raise(); }

void ctl_Button::UserControl_KeyDown(int16_t& KeyCode, int16_t Shift) {
  KeyDown.raise(KeyCode, Shift);
  // Code 32 is the space bar, which presses the main part. A held key repeats this call, but
  // hPress ignores it while the button is already down.
  if (KeyCode == 32) hPress(false);
}

void ctl_Button::UserControl_KeyPress(int16_t& KeyAscii) { KeyPress.raise(KeyAscii); }

void ctl_Button::UserControl_KeyUp(int16_t& KeyCode, int16_t Shift) {
  KeyUp.raise(KeyCode, Shift);
  if (vMenuBusy_) return;
  // The release comes first, so Up is raised before the click. Enter, code 13, has no press of its
  // own: hRelease then finds nothing to do and only the click follows.
  hRelease();
  if (KeyCode == 32 || KeyCode == 13) hClick();
}

// An access key clicks directly, without the pressed look and without Down or Up.
void ctl_Button::UserControl_AccessKeyPress(int16_t /*KeyAscii*/) { hClick(); }

std::vector<std::string> ctl_Button::propertyPages() const {
  return {"ZRV_Kavrin.pag_Button", "ZRV_Kavrin.pag_Button2", "ZRV_Kavrin.pag_Styles", "ZRV_Kavrin.pag_Info"};
}

// ---- press, release, click ----------------------------------------------------------------------

void ctl_Button::showCursor(const char* path) {
  // Skips the custom hand cursors when the control is set to spare memory and the machine has less
  // than 128 MB: with 64 MB and RamSensitive on, the pointer stays as it is.
  if (mdl_Tools::hMemoryMB() < 128 && RamSensitive()) return;
  guardedStep([&] {
    ObjectRef cursor = mdl_GlobalExtern::hResource()->ITEM(path, 0, true, true).toObject();
    if (!cursor) return;
    setMouseIcon(cursor);
    setMousePointer(kBtnCustomPointer);
  });
}

// Takes the button from press to event and, if there is one, through its menu. pDrop tells whether
// the separate drop part was hit. A plain press returns with vPressed_ still set and waits for
// hRelease, while a press that opens the menu stays in here until the menu has closed.
void ctl_Button::hPress(bool pDrop) {
  // Also stops a second press from starting before the first has been released.
  if (!ENABLED() || vPressed_ || vDropPressed_) return;
  vDropPressed_ = pDrop;
  vPressed_ = !pDrop;
  showCursor(kBtnHandClosed);
  redraw();
  vDropRaised_ = false;
  // When the whole button is the drop button, the press raises DROPDOWN and no Down. Otherwise the
  // main part raises Down and the separate drop part raises DROPDOWN.
  if (dropButton_ && !dropSeperate_) {
    DROPDOWN.raise();
    vPressed_ = vDropPressed_ = false;
    vDropRaised_ = true;
  } else {
    if (vPressed_) Down.raise();
    if (vDropPressed_) {
      DROPDOWN.raise();
      vPressed_ = vDropPressed_ = false;
      vDropRaised_ = true;
    }
  }
  if (!dropMenu_) return;
  // With a separate drop part the menu belongs to that part alone. Without one, a press anywhere
  // opens it, even if DropButton is off.
  if (!pDrop && dropSeperate_) return;

  int32_t x = 0;
  int32_t y = 0;
  guardedStep([&] {
    const ObjectRef mine = me();
    if (!mine) return;
    const auto screen = make<forms::Screen>();
    const auto gui = mdl_GlobalExtern::hAPI()->GUI();
    // The menu opens one pixel below the button, converted to twips. With a bottom edge at 99 and
    // 15 twips per pixel, y is (99 + 1) * 15 = 1500. For the drop part, a left edge at 200 and a
    // main width of 80 give x = 280 * 15 = 4200.
    y = static_cast<int32_t>(std::nearbyint((gui->POSBOTTOM(Variant(mine)) + 1) * screen->TwipsPerPixelY()));
    const int32_t left = gui->POSLEFT(Variant(mine)) + (pDrop ? face_.Style.MainWidth : 0);
    x = static_cast<int32_t>(std::nearbyint(left * screen->TwipsPerPixelX()));
  });
  // Set before the menu runs, because mouse and key releases can arrive while it is open, and
  // UserControl_MouseUp and UserControl_KeyUp must leave the press alone until then.
  vMenuBusy_ = true;
  // The press holds the mouse: the menu's own clicks must reach the menu.
  guardedStep([&] {
    if (user::GetCapture() == hWnd()) user::ReleaseCapture();
  });
  std::string chosen;
  guardedStep([&] {
    // The width is written into the menu object itself, so a menu shared through setDropMenu is
    // changed for its other holders too.
    dropMenu_->Width = static_cast<int32_t>(std::nearbyint(Width()));
    chosen = mdl_GlobalExtern::hMenu()->EXECUTE(dropMenu_, x, y);
  });
  // The choice stays empty if running the menu fails, and is passed on regardless. The busy flag
  // is cleared only after the command has been routed, so releases arriving during the command are
  // still held back.
  routeCommand(chosen);
  vMenuBusy_ = false;
  hRelease();
}

void ctl_Button::hRelease() {
  // Mouse up, key up, lost focus and the end of the menu can each call this for the same press;
  // the calls after the first return here.
  if (!vPressed_ && !vDropPressed_) return;
  showCursor(kBtnHandUp);
  // Cleared before Up is raised, so a handler that causes another release does not raise Up twice.
  vPressed_ = vDropPressed_ = false;
  redraw();
  // A press already reported as DROPDOWN gets no Up, and neither does a button that was disabled
  // while it was held down.
  if (!vDropRaised_ && ENABLED()) Up.raise();
}

void ctl_Button::hClick() { routeClick(); }

}  // namespace zrv::kavrin
