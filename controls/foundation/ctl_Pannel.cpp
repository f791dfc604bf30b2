/*
 * Implements a container control that shows text, pictures and a styled border on a shared drawing
 * face, follows links in its text and acts as a click target for mouse and keyboard. Values arrive
 * through the setters, from a property bag or from the new-control defaults, and rest in private
 * fields; drawFace copies them into the face record and hands it to mdl_DrawButton with the link
 * areas. The mouse handlers look positions up in those same link areas. UserControl_Initialize has
 * to run before defaults or a design are loaded, since both take fallback colours from the surface
 * it prepares. Mouse click, Space, Enter and the access key meet in hClick.
 */
#include "controls/foundation/ctl_Pannel.h"

#include <cmath>
#include <utility>

#include "classlib/resources/cls_Resource.h"
#include "controls/Library.h"
#include "controls/foundation/ControlFonts.h"
#include "controls/foundation/ControlStyles.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/frm_ResourceControls.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "controls/foundation/mdl_Tools.h"
#include "platform/Error.h"
#include "platform/draw/StdFont.h"

namespace zrv::kavrin {

namespace {

// System colour references: the high bit marks an index into the Windows colour table, here 15 for
// the button face and 18 for button text. The unsigned literal exceeds the int32_t range, so it
// needs the cast; 0x8000000F is held as -2147483633.
constexpr int32_t kButtonFace = static_cast<int32_t>(0x8000000Fu);
constexpr int32_t kButtonText = static_cast<int32_t>(0x80000012u);
// Scale mode 3 measures the surface in pixels, and mouse pointer 99 tells the control to use the
// icon in MouseIcon.
constexpr int16_t kPixels = 3;
constexpr int16_t kCustomPointer = 99;
constexpr const char* kHandCursor = "Cur\\Hand Up.ico";

// Bases to which the identifier table below adds a member number: BorderFillAngle, number 60,
// becomes 0x6803003C, and ctrlSaveStyle, number 34, becomes 0x60030022. MORE stands apart with its
// own base, 0x40030000, giving 0x4003001D.
constexpr int32_t kProp = 0x68030000;
constexpr int32_t kMethod = 0x60030000;

// Runs one step of a reading, a paint or a call to another object; its failure is ignored.
}  // namespace

// Publishes the members under the names that forms and scripts use. The declareContract calls add
// the members shared through ControlContract, so those have no accessor listed here although they
// appear in the identifier table.
ZRV_CLASS(ctl_Pannel, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.propSet("MORE", &ctl_Pannel::MORE, &ctl_Pannel::setMORE);
  c.prop("BorderFocus", &ctl_Pannel::BorderFocus, &ctl_Pannel::letBorderFocus);
  c.prop("BorderPressed", &ctl_Pannel::BorderPressed, &ctl_Pannel::letBorderPressed);
  declareContractAllRefresh(c);
  // The two picture objects are registered through both propSet and prop with the same setter, so
  // object assignment and plain assignment end in the same code. MORE and TEXTFONT have propSet
  // alone.
  c.propSet("PICTUREICONPIC", &ctl_Pannel::PICTUREICONPIC, &ctl_Pannel::setPICTUREICONPIC);
  c.prop("PICTUREICONPIC", &ctl_Pannel::PICTUREICONPIC, &ctl_Pannel::setPICTUREICONPIC);
  c.propSet("PictureBackPic", &ctl_Pannel::PictureBackPic, &ctl_Pannel::setPictureBackPic);
  c.prop("PictureBackPic", &ctl_Pannel::PictureBackPic, &ctl_Pannel::setPictureBackPic);
  declareContractEnabled(c);
  declareContractIdentity(c);
  declareContractRamSensitive(c);
  declareContractScript(c);
  c.propSet("TEXTFONT", &ctl_Pannel::TEXTFONT, &ctl_Pannel::setTEXTFONT);
  c.prop("FONT", &ctl_Pannel::FONT, &ctl_Pannel::letFONT);
  c.prop("PictureFactor", &ctl_Pannel::PictureFactor, &ctl_Pannel::letPictureFactor);
  c.prop("PictureCache", &ctl_Pannel::PictureCache, &ctl_Pannel::letPictureCache);
  c.prop("BorderFill", &ctl_Pannel::BorderFill, &ctl_Pannel::letBorderFill);
  c.prop("PicturePos", &ctl_Pannel::PicturePos, &ctl_Pannel::letPicturePos);
  c.prop("TEXTALIGN", &ctl_Pannel::TEXTALIGN, &ctl_Pannel::letTEXTALIGN);
  c.prop("TEXTCOLOR", &ctl_Pannel::TEXTCOLOR, &ctl_Pannel::letTEXTCOLOR);
  c.prop("TEXTBORDERCOLOR", &ctl_Pannel::TEXTBORDERCOLOR, &ctl_Pannel::letTEXTBORDERCOLOR);
  c.prop("TEXT", &ctl_Pannel::TEXT, &ctl_Pannel::letTEXT);
  c.prop("PICTUREICON", &ctl_Pannel::PICTUREICON, &ctl_Pannel::letPICTUREICON);
  c.prop("PictureBack", &ctl_Pannel::PictureBack, &ctl_Pannel::letPictureBack);
  // The public BackColor is the panel's own field, read through BackColorValue. Control::BackColor
  // is a different value, the colour of the surface, which readBag uses as a fallback.
  c.prop("BackColor", &ctl_Pannel::BackColorValue, &ctl_Pannel::letBackColor);
  c.prop("BORDERSTYLE", &ctl_Pannel::BORDERSTYLE, &ctl_Pannel::letBORDERSTYLE);
  c.prop("BorderShadow", &ctl_Pannel::BorderShadow, &ctl_Pannel::letBorderShadow);
  c.prop("BorderColor", &ctl_Pannel::BorderColor, &ctl_Pannel::letBorderColor);
  c.prop("BorderColor2", &ctl_Pannel::BorderColor2, &ctl_Pannel::letBorderColor2);
  c.prop("BorderStatic", &ctl_Pannel::BorderStatic, &ctl_Pannel::letBorderStatic);
  c.prop("TEXTBORDER", &ctl_Pannel::TEXTBORDER, &ctl_Pannel::letTEXTBORDER);
  c.method("ctrlSaveStyle", &ctl_Pannel::ctrlSaveStyle, {"pFile"});
  c.method("ctrlLoadStyle", &ctl_Pannel::ctrlLoadStyle, {"pFile"});
  c.prop("MouseHand", &ctl_Pannel::MouseHand, &ctl_Pannel::letMouseHand);
  c.prop("MouseOverEffect", &ctl_Pannel::MouseOverEffect, &ctl_Pannel::letMouseOverEffect);
  declareContractControls(c);
  c.prop("BorderFillAngle", &ctl_Pannel::BorderFillAngle, &ctl_Pannel::letBorderFillAngle);
  c.prop("BorderColorBrightness", &ctl_Pannel::BorderColorBrightness, &ctl_Pannel::letBorderColorBrightness);
  c.prop("BorderColorBrightness2", &ctl_Pannel::BorderColorBrightness2, &ctl_Pannel::letBorderColorBrightness2);

  // The identifiers the dialog library's forms use.
  const std::pair<const char*, int32_t> ids[] = {
      {"TEXTBORDER", kProp + 0},        {"BorderStatic", kProp + 1},     {"BorderColor2", kProp + 2},
      {"BorderColor", kProp + 3},       {"BorderShadow", kProp + 4},     {"BORDERSTYLE", kProp + 5},
      {"BackColor", kProp + 6},         {"PictureBack", kProp + 7},      {"PICTUREICON", kProp + 8},
      {"TEXT", kProp + 9},              {"TEXTBORDERCOLOR", kProp + 10}, {"TEXTCOLOR", kProp + 11},
      {"TEXTALIGN", kProp + 12},        {"PicturePos", kProp + 13},      {"BorderFill", kProp + 14},
      {"PictureCache", kProp + 15},     {"PictureFactor", kProp + 16},   {"FONT", kProp + 17},
      {"TEXTFONT", kProp + 18},         {"SCRIPT", kProp + 19},          {"RamSensitive", kProp + 20},
      {"ctrlType", kProp + 21},         {"CTRLID", kProp + 22},          {"ENABLED", kProp + 23},
      {"PictureBackPic", kProp + 24},   {"PICTUREICONPIC", kProp + 25},  {"AllRefresh", kProp + 26},
      {"BorderPressed", kProp + 27},    {"BorderFocus", kProp + 28},     {"MouseHand", kProp + 36},
      {"MouseOverEffect", kProp + 37},  {"BorderFillAngle", kProp + 60}, {"BorderColorBrightness2", kProp + 61},
      {"BorderColorBrightness", kProp + 62}, {"MORE", 0x40030000 + 29},  {"ctrlSaveStyle", kMethod + 34},
      {"ctrlLoadStyle", kMethod + 35},  {"Controls", kMethod + 58},      {"ControlsAdd", kMethod + 59},
  };
  // Identifiers are attached by name, so the declarations above can be reordered without changing
  // them. A renamed member must be renamed in the table too, and a number in use must keep its
  // meaning for forms that bind by identifier.
  for (const auto& [name, id] : ids) c.id(name, id);

  // Events in their interface order: identifiers 1 to 11.
  c.event("Click", forms::asEvent<ctl_Pannel>(&ControlContract::Clicked));
  c.event("MouseOver", forms::asEvent<ctl_Pannel>(&ControlContract::MouseOver));
  c.event("MouseOut", forms::asEvent<ctl_Pannel>(&ControlContract::MouseOut));
  // No number is passed with an event, so its place in this sequence is what matters: Click is 1,
  // DBLCLICK 4 and KeyUp 11. Inserting or moving a call would shift the ones after it.
  c.event("DBLCLICK", &ctl_Pannel::DBLCLICK);
  c.event("EXECUTE", forms::asEvent<ctl_Pannel>(&ControlContract::EXECUTE), {"pScript"});
  c.event("MOUSEMOVE", &ctl_Pannel::MOUSEMOVE, {"Button", "Shift", "x", "y"});
  c.event("MOUSEDOWN", &ctl_Pannel::MOUSEDOWN, {"Button", "Shift", "x", "y"});
  c.event("MOUSEUP", &ctl_Pannel::MOUSEUP, {"Button", "Shift", "x", "y"});
  c.event("KeyDown", &ctl_Pannel::KeyDown, {"KeyCode", "Shift"});
  c.event("KeyPress", &ctl_Pannel::KeyPress, {"KeyAscii"});
  c.event("KeyUp", &ctl_Pannel::KeyUp, {"KeyCode", "Shift"});
}

ctl_Pannel::ctl_Pannel() : ControlContract("ctl_Pannel") {}

// ---- properties -------------------------------------------------------------------------------

void ctl_Pannel::changed(const char* name) {
  // The new value must be in its field before this runs, because the redraw copies the fields
  // afresh. The report goes out before the repaint.
  PropertyChanged(name);
  redraw();
}

Ref<stavik::cls_Propertylist> ctl_Pannel::MORE() {
  // Created on first use, and again on the first read after setMORE stored a null reference.
  // readBag and writeBag rely on this when they go straight on to DATA() without a null test.
  if (!more_) more_ = make<stavik::cls_Propertylist>();
  return more_;
}
void ctl_Pannel::setMORE(const Ref<stavik::cls_Propertylist>& pValue) { more_ = pValue; }

void ctl_Pannel::letMouseOverEffect(bool pValue) {
  letFaceProperty(mouseOverEffect_, pValue, "MouseOverEffect");
}
void ctl_Pannel::letMouseHand(bool pValue) { letFaceProperty(mouseHand_, pValue, "MouseHand"); }
void ctl_Pannel::letBorderFocus(bool pValue) { letFaceProperty(borderFocus_, pValue, "BorderFocus"); }
void ctl_Pannel::letBorderPressed(bool pValue) { letFaceProperty(borderPressed_, pValue, "BorderPressed"); }

// The picture helper is evaluated first because its return value is the name passed to changed; by
// the time of the report and the redraw the pictures are already updated. The three setters that
// follow work the same way.
void ctl_Pannel::setPICTUREICONPIC(const ObjectRef& pValue) { changed(pictures_.setIconPic(face_, pValue)); }
void ctl_Pannel::setPictureBackPic(const ObjectRef& pValue) { changed(pictures_.setBackPic(face_, pValue)); }
void ctl_Pannel::letPICTUREICON(const std::string& pValue) { changed(pictures_.letIcon(face_, pValue)); }
void ctl_Pannel::letPictureBack(const std::string& pValue) { changed(pictures_.letBack(face_, pValue)); }

Ref<draw::StdFont> ctl_Pannel::font() {
  // Guarantees a font to callers such as drawFace and writeBag, which use the result unchecked.
  // The fallback is a plain StdFont; the Tahoma font comes from readBag or
  // UserControl_InitProperties.
  if (!font_) font_ = make<draw::StdFont>();
  return font_;
}
// Hands out the panel's own font object, not a copy. A caller that alters it directly bypasses
// changed, so the panel is neither reported nor redrawn at that moment.
ObjectRef ctl_Pannel::TEXTFONT() { return font(); }
void ctl_Pannel::setTEXTFONT(const ObjectRef& pValue) {
  font_ = fontFromObject(pValue);
  changed("TextFont");
}
void ctl_Pannel::letFONT(const Variant& pValue) {
  // Takes a font name and renames the current font object in place, so its other attributes, such
  // as bold, stay as they were and holders of the TEXTFONT object see the new name.
  font()->setName(pValue.toString());
  changed("Font");
}

void ctl_Pannel::letPictureFactor(double pValue) { letFaceProperty(pictureFactor_, pValue, "PictureFactor"); }
void ctl_Pannel::letPictureCache(bool pValue) { letFaceProperty(pictureCache_, pValue, "PictureCache"); }
void ctl_Pannel::letBorderFill(int32_t pValue) { letFaceProperty(borderFill_, pValue, "BorderFill"); }
void ctl_Pannel::letBorderFillAngle(double pValue) {
  letFaceProperty(borderFillAngle_, pValue, "BorderFillAngle");
}
void ctl_Pannel::letPicturePos(int32_t pValue) { letFaceProperty(picturePos_, pValue, "PicturePos"); }
// The reported name is spelled like the bag key, "TextAlign", and not like the registered member,
// "TEXTALIGN". The text colour setters below follow the same pattern.
void ctl_Pannel::letTEXTALIGN(int32_t pValue) { letFaceProperty(textAlign_, pValue, "TextAlign"); }
void ctl_Pannel::letTEXTCOLOR(int32_t pValue) { letFaceProperty(textColor_, pValue, "TextColor"); }
void ctl_Pannel::letTEXTBORDERCOLOR(int32_t pValue) {
  letFaceProperty(textBorderColor_, pValue, "TextBorderColor");
}
void ctl_Pannel::letTEXT(const std::string& pValue) {
  text_ = pValue;  // the access key stays the one read with the design
  changed("Text");
}
void ctl_Pannel::letBackColor(int32_t pValue) { letFaceProperty(backColor_, pValue, "BackColor"); }
void ctl_Pannel::letBORDERSTYLE(int32_t pValue) { letFaceProperty(borderStyle_, pValue, "BorderStyle"); }
void ctl_Pannel::letBorderShadow(bool pValue) { letFaceProperty(borderShadow_, pValue, "BorderShadow"); }
void ctl_Pannel::letBorderColorBrightness(int32_t pValue) {
  letFaceProperty(brightness_, pValue, "BorderColorBrightness");
}
void ctl_Pannel::letBorderColorBrightness2(int32_t pValue) {
  letFaceProperty(brightness2_, pValue, "BorderColorBrightness2");
}
void ctl_Pannel::letBorderColor(int32_t pValue) { letFaceProperty(borderColor_, pValue, "BorderColor"); }
void ctl_Pannel::letBorderColor2(int32_t pValue) { letFaceProperty(borderColor2_, pValue, "BorderColor2"); }
void ctl_Pannel::letBorderStatic(bool pValue) { letFaceProperty(borderStatic_, pValue, "BorderStatic"); }
void ctl_Pannel::letTEXTBORDER(bool pValue) { letFaceProperty(textBorder_, pValue, "TextBorder"); }

// ---- the design ---------------------------------------------------------------------------------

void ctl_Pannel::readBag(forms::PropertyBagRef& bag) {
  // A key without a default leaves its field as it was when the bag lacks it.
  auto present = [&](const char* key, auto&& take) {
    // Each key has its own guard, so a value that cannot be converted costs that one field and the
    // reading carries on with the next key.
    guardedStep([&] {
      const Variant v = bag.ReadProperty(key);
      if (!v.isEmpty()) take(v);
    });
  };
  // The default stands in for a missing key. It does not cover a stored value that fails to
  // convert: then the assignment is skipped and the field keeps what it held before.
  auto read = [&](const char* key, const Variant& def, auto&& take) {
    guardedStep([&] { take(bag.ReadProperty(key, def)); });
  };
  // An empty value gives a null reference and so clears the picture. Something that is neither
  // object nor empty raises a type mismatch, which the guard inside read absorbs, leaving the
  // earlier picture in place.
  auto picture = [](const Variant& v) {
    if (!v.isObject() && !v.isEmpty()) raise(err::TypeMismatch);
    return v.isObject() ? v.toObject() : ObjectRef();
  };

  read("MouseHand", false, [&](const Variant& v) { mouseHand_ = v.toBool(); });
  read("MouseOverEffect", false, [&](const Variant& v) { mouseOverEffect_ = v.toBool(); });
  present("AllRefresh", [&](const Variant& v) { storeAllRefresh(v.toBool()); });
  present("BorderPressed", [&](const Variant& v) { borderPressed_ = v.toBool(); });
  guardedStep([&] { borderFocus_ = bag.ReadProperty("BorderFocus").toBool(); });
  read("PictureFactor", 1.0, [&](const Variant& v) { pictureFactor_ = v.toDouble(); });
  // Written as a negated comparison so that NaN is caught along with zero and negative numbers. A
  // stored 0 or -2 becomes 1, while 0.5 stays 0.5.
  if (!(pictureFactor_ > 0)) pictureFactor_ = 1;
  // Fallbacks for colours the bag lacks. They come from the surface, not from the panel's own
  // fields, so loading a second style does not inherit colours from the first for missing keys.
  const int32_t surfaceBack = Control::BackColor();
  const int32_t surfaceFore = ForeColor();
  read("BorderColor", surfaceBack, [&](const Variant& v) { borderColor_ = v.toLong(); });
  read("BorderColor2", surfaceBack, [&](const Variant& v) { borderColor2_ = v.toLong(); });
  read("BorderColorBrightness", 0, [&](const Variant& v) { brightness_ = v.toLong(); });
  read("BorderColorBrightness2", 0, [&](const Variant& v) { brightness2_ = v.toLong(); });
  read("BorderFill", 0, [&](const Variant& v) { borderFill_ = v.toLong(); });
  read("BorderFillAngle", 0.0, [&](const Variant& v) { borderFillAngle_ = v.toDouble(); });
  // The pictures and paths go straight into their fields, not through the helpers the setters use,
  // so a path and a picture object are both kept as stored, and nothing is reported or redrawn.
  read("PictureBackPic", Variant(ObjectRef()), [&](const Variant& v) { pictures_.BackPic = picture(v); });
  read("PictureIconPic", Variant(ObjectRef()), [&](const Variant& v) { pictures_.IconPic = picture(v); });
  read("PictureBack", std::string(), [&](const Variant& v) { pictures_.Back = v.toString(); });
  read("PictureIcon", std::string(), [&](const Variant& v) { pictures_.Icon = v.toString(); });
  read("PicturePos", 0, [&](const Variant& v) { picturePos_ = v.toLong(); });
  read("PictureCache", false, [&](const Variant& v) { pictureCache_ = v.toBool(); });
  present("Script", [&](const Variant& v) { storeScript(v.toString()); });
  present("More", [&](const Variant& v) {
    // MORE() makes the property list if there is none yet, so a stored package has somewhere to
    // go. Without the key the existing list is left untouched.
    std::string package = v.toString();
    MORE()->DATA()->letPACKAGE(package);
  });
  read("RamSensitive", false, [&](const Variant& v) { storeRamSensitive(v.toBool()); });
  read("BackColor", surfaceBack, [&](const Variant& v) { backColor_ = v.toLong(); });
  read("BorderStyle", 60, [&](const Variant& v) { borderStyle_ = v.toLong(); });
  read("BorderStatic", false, [&](const Variant& v) { borderStatic_ = v.toBool(); });
  read("BorderFocus", false, [&](const Variant& v) { borderFocus_ = v.toBool(); });
  read("BorderShadow", true, [&](const Variant& v) { borderShadow_ = v.toBool(); });
  read("Enabled", true, [&](const Variant& v) { storeEnabled(v.toBool()); });
  read("TextColor", surfaceFore, [&](const Variant& v) { textColor_ = v.toLong(); });
  read("TextBorderColor", surfaceBack, [&](const Variant& v) { textBorderColor_ = v.toLong(); });
  read("Text", "Noname", [&](const Variant& v) { text_ = v.toString(); });
  read("TextAlign", 1, [&](const Variant& v) { textAlign_ = v.toLong(); });
  read("TextBorder", false, [&](const Variant& v) { textBorder_ = v.toBool(); });
  // A StdFont is taken over as the same object, not copied. An object of another type leaves the
  // current font alone, and an empty or Nothing value drops it so that the next statement can
  // supply the default.
  guardedStep([&] {
    const Variant v = bag.ReadProperty("Font");
    if (v.isObject() && !v.isNothing()) {
      if (auto* f = dynamic_cast<draw::StdFont*>(v.toObject().get())) font_ = Ref<draw::StdFont>(v.toObject(), f);
    } else if (v.isEmpty() || v.isNothing()) {
      font_ = nullptr;
    }
  });
  // Has to come before the first paint, where font() would otherwise fill the gap with a plain
  // StdFont instead of the Tahoma one.
  if (!font_) font_ = tahomaControlFont(false);
  // Runs after "Text" has been read, because the access key is derived from the caption.
  guardedStep([&] { setAccessKeys(mdl_Tools::hAccessKey(text_)); });
}

void ctl_Pannel::writeBag(forms::PropertyBagRef& bag) {
  // The false passed here equals the default readBag uses for the same key. The two have to agree,
  // so that a value left out of the bag for being the default reads back unchanged; the same goes
  // for MouseOverEffect.
  bag.WriteProperty("MouseHand", mouseHand_, false);
  bag.WriteProperty("MouseOverEffect", mouseOverEffect_, false);
  bag.WriteProperty("AllRefresh", AllRefresh());
  bag.WriteProperty("BorderPressed", borderPressed_);
  bag.WriteProperty("BorderFocus", borderFocus_);
  bag.WriteProperty("BorderColor", borderColor_);
  bag.WriteProperty("BorderColor2", borderColor2_);
  bag.WriteProperty("BorderColorBrightness", brightness_);
  bag.WriteProperty("BorderColorBrightness2", brightness2_);
  bag.WriteProperty("BorderFill", borderFill_);
  bag.WriteProperty("BorderFillAngle", borderFillAngle_);
  bag.WriteProperty("TextColor", textColor_);
  bag.WriteProperty("TextBorderColor", textBorderColor_);
  bag.WriteProperty("TextBorder", textBorder_);
  bag.WriteProperty("Text", text_);
  // font() and, further down, MORE() create their objects when missing, so writing can fill those
  // two fields. The key names are the stored format shared with readBag, and renaming one on one
  // side would lose existing values.
  bag.WriteProperty("Font", Variant(ObjectRef(font())));
  bag.WriteProperty("TextAlign", textAlign_);
  bag.WriteProperty("PictureBack", pictures_.Back);
  bag.WriteProperty("PictureIcon", pictures_.Icon);
  bag.WriteProperty("PictureBackPic", Variant(pictures_.BackPic));
  bag.WriteProperty("PictureIconPic", Variant(pictures_.IconPic));
  bag.WriteProperty("PictureFactor", pictureFactor_);
  bag.WriteProperty("PicturePos", picturePos_);
  bag.WriteProperty("PictureCache", pictureCache_);
  bag.WriteProperty("Script", SCRIPT());
  bag.WriteProperty("More", MORE()->DATA()->PACKAGE());
  bag.WriteProperty("RamSensitive", RamSensitive());
  bag.WriteProperty("BorderStyle", borderStyle_);
  bag.WriteProperty("BorderStatic", borderStatic_);
  bag.WriteProperty("BorderFocus", borderFocus_);
  bag.WriteProperty("BorderShadow", borderShadow_);
  bag.WriteProperty("BackColor", backColor_);
  bag.WriteProperty("Enabled", ENABLED());
}

// A style file is written by the same routine as the design, so a key added to writeBag reaches
// both.
void ctl_Pannel::ctrlSaveStyle(const std::string& pFile) {
  saveControlStyle(pFile, [this](forms::PropertyBagRef& bag) { writeBag(bag); });
}

void ctl_Pannel::ctrlLoadStyle(const std::string& pFile) {
  loadControlStyle(
      pFile, [this](forms::PropertyBagRef& bag) { writeBag(bag); },
      [this](forms::PropertyBagRef& bag) { readBag(bag); });
  // readBag only fills fields, so the repaint and the report are made here. One report,
  // "BorderStyle", stands for the whole set of loaded values.
  redraw();
  PropertyChanged("BorderStyle");
}

// ---- surface ----------------------------------------------------------------------------------

void ctl_Pannel::UserControl_Initialize() {
  // Link areas start as a single blank entry, so linkAt has a list to search before the first
  // paint. Pixel scale makes the mouse coordinates that linkAt rounds whole pixels, and the two
  // surface colours set here are what readBag and UserControl_InitProperties read back.
  links_.assign(1, LinkArea{});
  Control::setBackColor(kButtonFace);
  setForeColor(kButtonText);
  setScaleMode(kPixels);
}

// Values for a newly placed panel, which differ on purpose of use from readBag's fallbacks for a
// missing key: border style 70 against 60, RamSensitive true against false, text "Pannel" against
// "Noname". Changing one set does not change the other.
void ctl_Pannel::UserControl_InitProperties() {
  text_ = "Pannel";
  pictures_.Icon.clear();
  textBorderColor_ = 0;
  textBorder_ = false;
  textColor_ = ForeColor();
  font_ = tahomaControlFont(false);
  textAlign_ = 1;
  // The button face is set first so that it remains if the resource form cannot be reached in the
  // guarded step. The border colours below take the surface colour, not this one.
  backColor_ = kButtonFace;
  guardedStep([&] { backColor_ = frm_ResourceControls::current()->BackColor(); });
  borderColor_ = Control::BackColor();
  borderColor2_ = Control::BackColor();
  borderFillAngle_ = 0;
  pictureFactor_ = 1;
  brightness_ = 0;
  brightness2_ = 0;
  borderFill_ = 0;
  storeRamSensitive(true);
  borderStyle_ = 70;
  borderShadow_ = true;
  storeEnabled(true);
  applyHandPointer();
}

void ctl_Pannel::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) { readBag(PropBag); }
void ctl_Pannel::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) { writeBag(PropBag); }
void ctl_Pannel::UserControl_Paint() { redraw(); }
void ctl_Pannel::UserControl_Resize() { redraw(); }

// Refreshes the face, paints it and updates the tab stop in three separately guarded steps, so a
// failure in one does not stop the next. Copying the fields on each draw means a new field affects
// the picture only once it is also copied here.
void ctl_Pannel::drawFace() {
  FaceStyle& s = face_.Style;
  guardedStep([&] {
    s.MouseHand = mouseHand_;
    s.BackColor = backColor_;
    s.BorderColor2 = borderColor2_;
    s.BorderColorBrightness = brightness_;
    s.BorderColorBrightness2 = brightness2_;
    s.BorderFill = borderFill_;
    s.BorderFillAngle = borderFillAngle_;
    s.BorderColor = borderColor_;
    s.BorderFocus = borderFocus_;
    s.BorderShadow = borderShadow_;
    s.BorderStatic = borderStatic_;
    s.BorderStyle = borderStyle_;
    s.DropButton = false;
    s.DropSeperate = false;
    s.Enabled = ENABLED();
    s.PictureBack = pictures_.Back;
    s.PictureBackPic = pictures_.BackPic;
    // With 120 or more from hMemoryMB the cache is on whatever the property says: at 4096 a false
    // setting still caches, at 64 the property decides. The stored property is not altered, so it
    // is saved as the user set it.
    s.PictureCache = mdl_Tools::hMemoryMB() >= 120 ? true : pictureCache_;
    s.PictureFactor = pictureFactor_;
    s.PictureIcon = pictures_.Icon;
    s.PictureIconPic = pictures_.IconPic;
    s.PicturePos = picturePos_;
    s.RamSensitive = RamSensitive();
    s.Text = text_;
    s.TextAlign = textAlign_;
    s.TextBorder = textBorder_;
    s.TextBorderColor = textBorderColor_;
    s.TextColor = textColor_;
    s.TextFont = font();
  });
  guardedStep([&] {
    // The surface adapter lives just for this draw. links_ goes along with it because the
    // positions that linkAt tests have to belong to the text as painted.
    ControlFaceSurface surface(*this, drawSurface(), scaleSpaceOf());
    mdl_DrawButton::hDrawFace(hDC(), surface, face_, mouseOverEffect_, borderPressed_, false, links_);
  });
  // A panel that holds controls is a tab stop, an empty one is not.
  guardedStep([&] { setTabStop(!containedControls().empty()); });
}

void ctl_Pannel::UserControl_AmbientChanged(const std::string& /*PropertyName*/) {
  bool bold = true;  // a container without Default marks every panel
  // Follows the container's Default state, whichever ambient property changed. A container that
  // cannot answer raises, and bold keeps its initial true.
  guardedStep([&] { bold = ExtenderObject()->Default(); });
  // Leaves early when the weight already fits, which spares a repaint for unrelated ambient
  // changes. Otherwise the font object itself is changed, so the new weight is also what writeBag
  // stores.
  if (font()->Bold() == bold) return;
  font()->setBold(bold);
  redraw();
}

void ctl_Pannel::UserControl_GotFocus() {
  // Once focused, the panel gives up its own tab stop; the next drawFace turns it back on if it
  // holds controls.
  guardedStep([&] { setTabStop(false); });
}

std::string ctl_Pannel::linkAt(float X, float Y) const {
  // Rounds to the nearest pixel, with halves going to the even number in the default rounding
  // mode: 2.5 gives 2 and 3.5 gives 4. An empty result means no link, and both mouse handlers test
  // for that.
  return mdl_DrawButton::hLinkAtPoint(links_, static_cast<int32_t>(std::nearbyint(X)),
                                      static_cast<int32_t>(std::nearbyint(Y)), true);
}

void ctl_Pannel::controlMouseMove(int16_t Button, int16_t Shift, float X, float Y) {
  // The event goes out before the pointer is touched, and outside the guard, so an error from a
  // form's handler is not hidden.
  MOUSEMOVE.raise(Button, Shift, X, Y);
  guardedStep([&] {
    if (!linkAt(X, Y).empty()) {
      // The hand icon is fetched only when no icon is set, so moving along a link does not load it
      // again and an icon set elsewhere is kept. The pointer test likewise avoids setting the same
      // value on each move.
      if (!MouseIcon()) setMouseIcon(mdl_GlobalExtern::hResource()->ITEM(kHandCursor, 0, true, true).toObject());
      if (MousePointer() != kCustomPointer) setMousePointer(kCustomPointer);
    } else if (MousePointer() != 0 && !mouseHand_) {
      setMousePointer(0);
    }
  });
}

void ctl_Pannel::UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
  MOUSEDOWN.raise(Button, Shift, X, Y);
  std::string target;
  // A failed lookup leaves target empty and ends here like a press beside the links. The link is
  // followed on the press, ahead of the Click that comes with the release.
  guardedStep([&] { target = linkAt(X, Y); });
  if (target.empty()) return;
  guardedStep([&] { routeLink(target); });
}

void ctl_Pannel::UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
  MOUSEUP.raise(Button, Shift, X, Y);
}

// Common end of the mouse click, the Space and Enter keys and the access key, so that they all act
// alike through the contract's routeClick.
void ctl_Pannel::hClick() { routeClick(); }

void ctl_Pannel::UserControl_Click() { hClick(); }
void ctl_Pannel::UserControl_DblClick() { DBLCLICK.raise(); }

void ctl_Pannel::UserControl_KeyDown(int16_t& KeyCode, int16_t Shift) { KeyDown.raise(KeyCode, Shift); }
void ctl_Pannel::UserControl_KeyPress(int16_t& KeyAscii) { KeyPress.raise(KeyAscii); }

void ctl_Pannel::UserControl_KeyUp(int16_t& KeyCode, int16_t Shift) {
  KeyUp.raise(KeyCode, Shift);
  // 32 is Space and 13 is Enter. Acting on the release gives one click per keystroke, where a held
  // key would repeat KeyDown. The KeyUp event has already been raised by then.
  if (KeyCode == 32 || KeyCode == 13) hClick();
}

void ctl_Pannel::UserControl_AccessKeyPress(int16_t /*KeyAscii*/) { hClick(); }

std::vector<std::string> ctl_Pannel::propertyPages() const {
  return {"ZRV_Kavrin.pag_Pannel", "ZRV_Kavrin.pag_Pannel2", "ZRV_Kavrin.pag_Styles", "ZRV_Kavrin.pag_Info"};
}

// Stands in as the getter registered beside letFONT and raises error 394 when read. The font
// itself can be read through TEXTFONT.
Variant ctl_Pannel::FONT() const { raise(394, "ctl_Pannel.FONT", "Property is write-only"); }

}  // namespace zrv::kavrin
