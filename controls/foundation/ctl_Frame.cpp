/*
 * Draws a frame with a title bar and a body that can collapse, and turns mouse and key input on
 * the title into expand, drop-down and command events. drawFace settles the heights first, then
 * paints title and body through two face records and finally stacks the frames that follow.
 * hPress, hRelease and hClick share pressed_, dropped_ and menuOpen_, which tell them how far a
 * press has got. readBag and writeBag use the same keys and also serve the style files. Painting
 * and loading run as guarded steps, so one failure does not stop the others.
 */
#include "controls/foundation/ctl_Frame.h"

#include <algorithm>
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
#include "controls/foundation/mdl_GlobalExtern.h"
#include "controls/foundation/mdl_Tools.h"
#include "platform/Error.h"
#include "platform/forms/Form.h"

namespace zrv::kavrin {

namespace {

// This and the next colour are the values readBag falls back on for FrameColor and TextColor.
constexpr int32_t kFrameButtonFace = static_cast<int32_t>(0x8000000Fu);
constexpr int32_t kFrameHighlightText = static_cast<int32_t>(0x8000000Eu);
// The pointer value that shows the control's own MouseIcon, so an icon has to be set along with
// it.
constexpr int16_t kFrameCustomPointer = 99;
constexpr const char* kFrameHandUp = "cur\\Hand up.ico";
constexpr const char* kFrameHandClosed = "cur\\Hand closed.ico";
constexpr const char* kFrameNewIcon = "Ico\\20\\Computer\\Signs\\OK.ico";

// The system colours the frame resolves (enm_SystemColor).
constexpr int32_t kFrameWindowBackground = 5;
constexpr int32_t kFrameWindowText = 8;
constexpr int32_t kFrameSysButtonText = 18;
constexpr int32_t kFrameButtonHilight = 22;

// Border and fill codes of the drawing core.
constexpr int32_t kFrameBorderNone = 0;
constexpr int32_t kFrameBorderSunken = 50;
constexpr int32_t kFrameBorderGroup = 80;
constexpr int32_t kFrameFillSolid = 0;
constexpr int32_t kFrameFillTransparent = 1;
constexpr int32_t kFrameFillFadeX = 2;

// Base of the property identifiers; the table in the class declaration adds an offset, so TEXT is
// 0x68030000 + 0x11 = 0x68030011.
constexpr int32_t kFrameProp = 0x68030000;
constexpr int32_t kFrameMethod = 0x60030000;


double frameTwipsPerPixelX() { return forms::screenObject()->TwipsPerPixelX(); }
double frameTwipsPerPixelY() { return forms::screenObject()->TwipsPerPixelY(); }

// Rounds halves to the even number in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int32_t frameRoundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

ZRV_CLASS(ctl_Frame, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  declareContractIdentity(c);
  declareContractAllRefresh(c);
  declareContractRamSensitive(c);
  c.prop("BackColor", &ctl_Frame::BackColorValue, &ctl_Frame::letBackColor);
  c.prop("BorderColor", &ctl_Frame::BorderColor, &ctl_Frame::letBorderColor);
  c.method("ctrlSaveStyle", &ctl_Frame::ctrlSaveStyle, {"pFile"});
  c.method("ctrlLoadStyle", &ctl_Frame::ctrlLoadStyle, {"pFile"});
  c.propSet("MORE", &ctl_Frame::MORE, &ctl_Frame::setMORE);
  c.prop("FrameAutoSpacing", &ctl_Frame::FrameAutoSpacing, &ctl_Frame::letFrameAutoSpacing);
  c.prop("FrameAutoArrange", &ctl_Frame::FrameAutoArrange, &ctl_Frame::letFrameAutoArrange);
  c.prop("FrameExpanded", &ctl_Frame::FrameExpanded, &ctl_Frame::letFrameExpanded);
  c.prop("FrameExpandHeight", &ctl_Frame::FrameExpandHeight, &ctl_Frame::letFrameExpandHeight);
  c.propSet("PICTUREICONPIC", &ctl_Frame::PICTUREICONPIC, &ctl_Frame::setPICTUREICONPIC);
  c.prop("PICTUREICONPIC", &ctl_Frame::PICTUREICONPIC, &ctl_Frame::setPICTUREICONPIC);
  c.propSet("PictureBackPic", &ctl_Frame::PictureBackPic, &ctl_Frame::setPictureBackPic);
  c.prop("PictureBackPic", &ctl_Frame::PictureBackPic, &ctl_Frame::setPictureBackPic);
  // DropMenu has two assignments that differ: Set keeps the caller's menu object, while the plain
  // one below builds a menu of the frame's own.
  c.propSet("DropMenu", &ctl_Frame::DropMenu, &ctl_Frame::setDropMenu);
  c.prop("DropMenu", &ctl_Frame::DropMenu, &ctl_Frame::letDropMenu);
  c.prop("DropButton", &ctl_Frame::DropButton, &ctl_Frame::letDropButton);
  declareContractEnabled(c);
  c.propSet("TEXTFONT", &ctl_Frame::TEXTFONT, &ctl_Frame::setTEXTFONT);
  c.prop("FONT", &ctl_Frame::FONT, &ctl_Frame::letFONT);
  c.prop("PictureFactor", &ctl_Frame::PictureFactor, &ctl_Frame::letPictureFactor);
  c.prop("PictureCache", &ctl_Frame::PictureCache, &ctl_Frame::letPictureCache);
  c.prop("PicturePos", &ctl_Frame::PicturePos, &ctl_Frame::letPicturePos);
  c.prop("TEXTALIGN", &ctl_Frame::TEXTALIGN, &ctl_Frame::letTEXTALIGN);
  c.prop("TEXTCOLOR", &ctl_Frame::TEXTCOLOR, &ctl_Frame::letTEXTCOLOR);
  c.prop("FrameColor", &ctl_Frame::FrameColor, &ctl_Frame::letFrameColor);
  c.prop("TEXTBORDERCOLOR", &ctl_Frame::TEXTBORDERCOLOR, &ctl_Frame::letTEXTBORDERCOLOR);
  c.prop("TEXT", &ctl_Frame::TEXT, &ctl_Frame::letTEXT);
  c.prop("PICTUREICON", &ctl_Frame::PICTUREICON, &ctl_Frame::letPICTUREICON);
  c.prop("PictureBack", &ctl_Frame::PictureBack, &ctl_Frame::letPictureBack);
  c.prop("FrameMode", &ctl_Frame::FrameMode, &ctl_Frame::letFrameMode);
  c.prop("FrameStyle", &ctl_Frame::FrameStyle, &ctl_Frame::letFrameStyle);
  c.prop("TEXTBORDER", &ctl_Frame::TEXTBORDER, &ctl_Frame::letTEXTBORDER);
  declareContractControls(c);
  c.prop("DesignReset", &ctl_Frame::DesignReset, &ctl_Frame::letDesignReset);

  // The identifiers the dialog library's forms and the version viewer use.
  const std::pair<const char*, int32_t> ids[] = {
      {"BorderColor", kFrameProp + 0x00},      {"BackColor", kFrameProp + 0x01},         {"RamSensitive", kFrameProp + 0x02},
      {"AllRefresh", kFrameProp + 0x03},       {"ctrlType", kFrameProp + 0x04},          {"CTRLID", kFrameProp + 0x05},
      {"TEXTBORDER", kFrameProp + 0x0C},       {"FrameStyle", kFrameProp + 0x0D},        {"FrameMode", kFrameProp + 0x0E},
      {"PictureBack", kFrameProp + 0x0F},      {"PICTUREICON", kFrameProp + 0x10},       {"TEXT", kFrameProp + 0x11},
      {"TEXTBORDERCOLOR", kFrameProp + 0x12},  {"FrameColor", kFrameProp + 0x13},        {"TEXTCOLOR", kFrameProp + 0x14},
      {"TEXTALIGN", kFrameProp + 0x15},        {"PicturePos", kFrameProp + 0x16},        {"PictureCache", kFrameProp + 0x17},
      {"PictureFactor", kFrameProp + 0x18},    {"FONT", kFrameProp + 0x19},              {"TEXTFONT", kFrameProp + 0x1A},
      {"ENABLED", kFrameProp + 0x1B},          {"DropButton", kFrameProp + 0x1C},        {"DropMenu", kFrameProp + 0x1D},
      {"PictureBackPic", kFrameProp + 0x1E},   {"PICTUREICONPIC", kFrameProp + 0x1F},    {"FrameExpandHeight", kFrameProp + 0x20},
      {"FrameExpanded", kFrameProp + 0x21},    {"FrameAutoArrange", kFrameProp + 0x22},  {"FrameAutoSpacing", kFrameProp + 0x23},
      {"DesignReset", kFrameProp + 0x3D},      {"ctrlSaveStyle", kFrameMethod + 0x0A},   {"ctrlLoadStyle", kFrameMethod + 0x0B},
      {"Controls", kFrameMethod + 0x3B},       {"ControlsAdd", kFrameMethod + 0x3C},     {"MORE", 0x40030030},
  };
  // The entry for MORE is a complete identifier, not a base plus an offset.
  for (const auto& [name, id] : ids) c.id(name, id);

  // Events by their identifiers, 1 to 16.
  c.event("DBLCLICK", &ctl_Frame::DBLCLICK);
  // Being second in the row, Click has identifier 2, and KeyUp, the last, has 16; keep the order
  // when changing this list.
  c.event("Click", forms::asEvent<ctl_Frame>(&ControlContract::Clicked));
  c.event("FrameCollapse", &ctl_Frame::FrameCollapse);
  c.event("FrameExpand", &ctl_Frame::FrameExpand);
  c.event("Down", &ctl_Frame::Down);
  c.event("Up", &ctl_Frame::Up);
  c.event("DROPDOWN", &ctl_Frame::DROPDOWN);
  c.event("MouseOver", forms::asEvent<ctl_Frame>(&ControlContract::MouseOver));
  c.event("MouseOut", forms::asEvent<ctl_Frame>(&ControlContract::MouseOut));
  c.event("EXECUTE", forms::asEvent<ctl_Frame>(&ControlContract::EXECUTE), {"pScript"});
  c.event("MOUSEMOVE", &ctl_Frame::MOUSEMOVE, {"Button", "Shift", "x", "y"});
  c.event("MOUSEDOWN", &ctl_Frame::MOUSEDOWN, {"Button", "Shift", "x", "y"});
  c.event("MOUSEUP", &ctl_Frame::MOUSEUP, {"Button", "Shift", "x", "y"});
  c.event("KeyDown", &ctl_Frame::KeyDown, {"KeyCode", "Shift"});
  c.event("KeyPress", &ctl_Frame::KeyPress, {"KeyAscii"});
  c.event("KeyUp", &ctl_Frame::KeyUp, {"KeyCode", "Shift"});
}

ctl_Frame::ctl_Frame() : ControlContract("ctl_Frame") {}

// For setters that store the value themselves: it announces the property and then redraws, whether
// or not the value differs from the old one.
void ctl_Frame::changed(const char* name) {
  PropertyChanged(name);
  redraw();
}

// ---- properties -----------------------------------------------------------------------------------

Ref<stavik::cls_Propertylist> ctl_Frame::MORE() {
  // Made on first use, so after setMORE with null the next read starts an empty list. readBag and
  // writeBag use the result without a null check.
  if (!more_) more_ = make<stavik::cls_Propertylist>();
  return more_;
}
void ctl_Frame::setMORE(const Ref<stavik::cls_Propertylist>& pValue) { more_ = pValue; }

void ctl_Frame::letBackColor(int32_t pValue) { letFaceProperty(backColor_, pValue, "BackColor"); }
void ctl_Frame::letBorderColor(int32_t pValue) { letFaceProperty(borderColor_, pValue, "BorderColor"); }
void ctl_Frame::letFrameAutoSpacing(int32_t pValue) {
  letFaceProperty(autoSpacing_, pValue, "FrameAutoSpacing");
}
void ctl_Frame::letFrameAutoArrange(bool pValue) { letFaceProperty(autoArrange_, pValue, "FrameAutoArrange"); }
void ctl_Frame::letFrameExpanded(bool pValue) { letFaceProperty(expanded_, pValue, "FrameExpanded"); }
void ctl_Frame::letFrameExpandHeight(int32_t pValue) {
  letFaceProperty(expandHeight_, pValue, "FrameExpandHeight");
}

// The picture helpers store the value and return the name of the property that changed, which
// changed() then announces.
void ctl_Frame::setPICTUREICONPIC(const ObjectRef& pValue) { changed(pictures_.setIconPic(title_, pValue)); }
void ctl_Frame::setPictureBackPic(const ObjectRef& pValue) { changed(pictures_.setBackPic(title_, pValue)); }
void ctl_Frame::letPICTUREICON(const std::string& pValue) { changed(pictures_.letIcon(title_, pValue)); }
void ctl_Frame::letPictureBack(const std::string& pValue) { changed(pictures_.letBack(title_, pValue)); }

void ctl_Frame::setDropMenu(const Ref<stavik::cls_Menu>& pValue) {
  // Keeps the caller's object, so later changes to that menu show here, and the Width that
  // openDropMenu sets is written into it.
  dropMenu_ = pValue;
  PropertyChanged("DropMenu");
}
void ctl_Frame::letDropMenu(const Ref<stavik::cls_Menu>& pValue) {
  // A fresh menu is filled from the data of the given one, so the Width set in openDropMenu does
  // not land in the caller's object. Null removes the menu.
  Ref<stavik::cls_Menu> copy;
  if (pValue) {
    copy = make<stavik::cls_Menu>();
    copy->DATA()->COPY(pValue);
  }
  dropMenu_ = copy;
  PropertyChanged("DropMenu");
}
void ctl_Frame::letDropButton(bool pValue) { letFaceProperty(dropButton_, pValue, "DropButton"); }

Ref<draw::StdFont> ctl_Frame::font() {
  // Supplies the default font when none is set; letFONT, writeBag and the paint methods therefore
  // call font() and not font_.
  if (!font_) font_ = tahomaControlFont(true);
  return font_;
}
ObjectRef ctl_Frame::TEXTFONT() { return font(); }
void ctl_Frame::setTEXTFONT(const ObjectRef& pValue) {
  font_ = fontFromObject(pValue);
  changed("TextFont");
}
void ctl_Frame::letFONT(const Variant& pValue) {
  // Only the face name changes, and in place: the size and weight stay, and a font object fetched
  // earlier through TEXTFONT changes with it.
  font()->setName(pValue.toString());
  changed("Font");
}
// Reading raises error 394; the font can be read through TEXTFONT.
Variant ctl_Frame::FONT() const { raise(394, "ctl_Frame.FONT", "Property is write-only"); }

void ctl_Frame::letPictureFactor(double pValue) { letFaceProperty(pictureFactor_, pValue, "PictureFactor"); }
void ctl_Frame::letPictureCache(bool pValue) { letFaceProperty(pictureCache_, pValue, "PictureCache"); }
void ctl_Frame::letPicturePos(int32_t pValue) { letFaceProperty(picturePos_, pValue, "PicturePos"); }
void ctl_Frame::letTEXTALIGN(int32_t pValue) { letFaceProperty(textAlign_, pValue, "TextAlign"); }
void ctl_Frame::letTEXTCOLOR(int32_t pValue) { letFaceProperty(textColor_, pValue, "TextColor"); }
void ctl_Frame::letFrameColor(int32_t pValue) { letFaceProperty(frameColor_, pValue, "FrameColor"); }
void ctl_Frame::letTEXTBORDERCOLOR(int32_t pValue) {
  letFaceProperty(textBorderColor_, pValue, "TextBorderColor");
}
void ctl_Frame::letTEXT(const std::string& pValue) { letFaceProperty(text_, pValue, "Text"); }
void ctl_Frame::letFrameMode(int32_t pValue) { letFaceProperty(frameMode_, pValue, "FrameMode"); }
void ctl_Frame::letFrameStyle(int32_t pValue) {
  frameStyle_ = pValue;
  // Choosing the Core style overwrites four colours, so a caller who wants other colours must set
  // them after the style. readBag fills frameStyle_ directly and so keeps the stored colours.
  if (pValue == ID_FrameStyle_Core) {
    letBackColor(mdl_GlobalExtern::hSystemColor(kFrameWindowBackground));
    letTEXTCOLOR(mdl_GlobalExtern::hSystemColor(kFrameWindowText));
    letFrameColor(mdl_GlobalExtern::hSystemColor(kFrameButtonHilight));
    letBorderColor(mdl_GlobalExtern::hSystemColor(kFrameButtonHilight));
  }
  changed("FrameStyle");
}
void ctl_Frame::letTEXTBORDER(bool pValue) { letFaceProperty(textBorder_, pValue, "TextBorder"); }

void ctl_Frame::letDesignReset(bool pValue) {
  // Works like a button: True resets the design, False does nothing.
  if (!pValue) return;
  // The fields are set directly, so there is one redraw at the end. The colours are those of a
  // newly placed frame, not those of letFrameStyle: the text gets system colour 18 here and 8
  // there.
  frameColor_ = mdl_GlobalExtern::hSystemColor(kFrameWindowBackground);
  backColor_ = mdl_GlobalExtern::hSystemColor(kFrameWindowBackground);
  borderColor_ = mdl_GlobalExtern::hSystemColor(kFrameButtonHilight);
  textColor_ = mdl_GlobalExtern::hSystemColor(kFrameSysButtonText);
  frameMode_ = ID_FrameMode_Titlebar;
  frameStyle_ = ID_FrameStyle_Core;
  for (const char* key : {"FrameColor", "BackColor", "BorderColor", "TextColor", "FrameMode", "FrameStyle"})
    PropertyChanged(key);
  redraw();
}

// ---- the design -------------------------------------------------------------------------------

void ctl_Frame::readBag(forms::PropertyBagRef& bag) {
  // Each key is read in its own guarded step. If the read or the conversion fails, the field keeps
  // the value it had, and the next key is still read.
  auto read = [&](const char* key, const Variant& def, auto&& take) {
    guardedStep([&] { take(bag.ReadProperty(key, def)); });
  };
  auto picture = [](const Variant& v) {
    // Empty means no picture. Any other value that is not an object raises an error, which the
    // guard in read absorbs, so the former picture stays.
    if (!v.isObject() && !v.isEmpty()) raise(err::TypeMismatch);
    return v.isObject() ? v.toObject() : ObjectRef();
  };
  // The colour of the underlying control, not backColor_; it is the fallback for the BorderColor,
  // TextBorderColor and BackColor keys.
  const int32_t surfaceBack = Control::BackColor();

  read("AllRefresh", false, [&](const Variant& v) { storeAllRefresh(v.toBool()); });
  read("FrameColor", kFrameButtonFace, [&](const Variant& v) { frameColor_ = v.toLong(); });
  read("FrameExpanded", true, [&](const Variant& v) { expanded_ = v.toBool(); });
  read("FrameAutoArrange", false, [&](const Variant& v) { autoArrange_ = v.toBool(); });
  read("FrameAutoSpacing", 0, [&](const Variant& v) { letFrameAutoSpacing(v.toLong()); });
  read("FrameExpandHeight", 0, [&](const Variant& v) { expandHeight_ = v.toLong(); });
  read("PictureFactor", 1.0, [&](const Variant& v) { pictureFactor_ = v.toDouble(); });
  // Written as a negated comparison so that NaN is replaced by 1 as well, along with 0 and
  // negative factors.
  if (!(pictureFactor_ > 0)) pictureFactor_ = 1;
  read("TextColor", kFrameHighlightText, [&](const Variant& v) { textColor_ = v.toLong(); });
  read("BorderColor", surfaceBack, [&](const Variant& v) { borderColor_ = v.toLong(); });
  read("TextBorderColor", surfaceBack, [&](const Variant& v) { textBorderColor_ = v.toLong(); });
  read("Text", "Noname", [&](const Variant& v) { text_ = v.toString(); });
  read("PictureBackPic", Variant(ObjectRef()), [&](const Variant& v) { pictures_.BackPic = picture(v); });
  read("PictureIconPic", Variant(ObjectRef()), [&](const Variant& v) { pictures_.IconPic = picture(v); });
  read("PictureBack", std::string(), [&](const Variant& v) { pictures_.Back = v.toString(); });
  read("PictureIcon", std::string(), [&](const Variant& v) { pictures_.Icon = v.toString(); });
  read("PicturePos", 0, [&](const Variant& v) { picturePos_ = v.toLong(); });
  read("PictureCache", false, [&](const Variant& v) { pictureCache_ = v.toBool(); });
  read("TextAlign", 0, [&](const Variant& v) { textAlign_ = v.toLong(); });
  read("TextBorder", false, [&](const Variant& v) { textBorder_ = v.toBool(); });
  guardedStep([&] {
    const Variant v = bag.ReadProperty("More");
    // A bag without this key leaves the present list alone. The return ends only this step, not
    // readBag.
    if (v.isEmpty()) return;
    std::string package = v.toString();
    MORE()->DATA()->letPACKAGE(package);
  });
  read("RamSensitive", false, [&](const Variant& v) { storeRamSensitive(v.toBool()); });
  read("BackColor", surfaceBack, [&](const Variant& v) { backColor_ = v.toLong(); });
  read("FrameStyle", 0, [&](const Variant& v) { frameStyle_ = v.toLong(); });
  read("FrameMode", 0, [&](const Variant& v) { frameMode_ = v.toLong(); });
  read("Enabled", true, [&](const Variant& v) { storeEnabled(v.toBool()); });
  read("DropButton", false, [&](const Variant& v) { dropButton_ = v.toBool(); });
  read("DropMenu", std::string(), [&](const Variant& v) {
    std::string package = v.toString();
    // An empty package is what writeBag stores for a frame without a menu, so it removes the
    // present one.
    if (package.empty()) {
      dropMenu_ = nullptr;
      return;
    }
    auto menu = make<stavik::cls_Menu>();
    menu->DATA()->letPACKAGE(package);
    dropMenu_ = menu;
  });
  guardedStep([&] {
    const Variant v = bag.ReadProperty("Font");
    // Three outcomes: a StdFont is taken over, a missing or null font clears font_ so that the
    // default follows below, and an object of another kind leaves font_ as it was.
    if (v.isObject() && !v.isNothing()) {
      if (auto* f = dynamic_cast<draw::StdFont*>(v.toObject().get())) font_ = Ref<draw::StdFont>(v.toObject(), f);
    } else if (v.isEmpty() || v.isNothing()) {
      font_ = nullptr;
    }
  });
  if (!font_) font_ = tahomaControlFont(true);
  // The access key comes from the caption, so this has to run after "Text" has been read.
  guardedStep([&] { setAccessKeys(mdl_Tools::hAccessKey(text_)); });
}

void ctl_Frame::writeBag(forms::PropertyBagRef& bag) {
  bag.WriteProperty("AllRefresh", AllRefresh());
  bag.WriteProperty("FrameColor", frameColor_);
  // A value equal to the third argument is left out of the bag, so these defaults must match the
  // ones readBag uses for the same keys. Changing just one side would alter frames on loading.
  bag.WriteProperty("FrameExpandHeight", expandHeight_, 0);
  bag.WriteProperty("FrameExpanded", expanded_, true);
  bag.WriteProperty("FrameAutoArrange", autoArrange_, false);
  bag.WriteProperty("FrameAutoSpacing", autoSpacing_, 0);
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
  // Taken through font(), so a default font is written even when none was set.
  bag.WriteProperty("Font", Variant(ObjectRef(font())));
  bag.WriteProperty("More", MORE()->DATA()->PACKAGE());
  bag.WriteProperty("RamSensitive", RamSensitive());
  bag.WriteProperty("FrameStyle", frameStyle_);
  bag.WriteProperty("FrameMode", frameMode_);
  bag.WriteProperty("BackColor", backColor_);
  bag.WriteProperty("Enabled", ENABLED());
  bag.WriteProperty("DropButton", dropButton_);
  bag.WriteProperty("DropMenu", dropMenu_ ? dropMenu_->DATA()->PACKAGE() : std::string());
}

void ctl_Frame::ctrlSaveStyle(const std::string& pFile) {
  // The style is written by the same method as the form's own bag, so it also covers the caption,
  // the pictures and the drop menu.
  saveControlStyle(pFile, [this](forms::PropertyBagRef& bag) { writeBag(bag); });
}

void ctl_Frame::ctrlLoadStyle(const std::string& pFile) {
  loadControlStyle(
      pFile, [this](forms::PropertyBagRef& bag) { writeBag(bag); },
      [this](forms::PropertyBagRef& bag) { readBag(bag); });
  // readBag sets fields mostly without painting, so the new look needs this redraw.
  redraw();
  PropertyChanged("FrameStyle");
}

// ---- surface ----------------------------------------------------------------------------------

void ctl_Frame::UserControl_Initialize() {
  links_.assign(1, LinkArea{});
  textAlign_ = 0;
  font_ = tahomaControlFont(true);
}

void ctl_Frame::UserControl_InitProperties() {
  // One guard covers all four colours: if one lookup fails, those after it keep their present
  // values.
  guardedStep([&] {
    backColor_ = mdl_GlobalExtern::hSystemColor(kFrameWindowBackground);
    borderColor_ = mdl_GlobalExtern::hSystemColor(kFrameButtonHilight);
    textColor_ = mdl_GlobalExtern::hSystemColor(kFrameSysButtonText);
    frameColor_ = mdl_GlobalExtern::hSystemColor(kFrameWindowBackground);
  });
  storeAllRefresh(false);
  // A new frame starts with True, while readBag assumes False when the key is missing.
  storeRamSensitive(true);
  storeEnabled(true);
  expanded_ = true;
  expandHeight_ = 0;
  pictures_.IconPic = nullptr;
  pictures_.BackPic = nullptr;
  dropButton_ = false;
  pictureFactor_ = 1;
  pictureCache_ = false;
  picturePos_ = 0;
  textBorderColor_ = 0;
  text_ = "Frame Title";
  // The path contains "Ico\20", so a new frame gets the low title bar in titleHeightFor.
  pictures_.Icon = kFrameNewIcon;
  pictures_.Back.clear();
  frameMode_ = ID_FrameMode_Titlebar;
  frameStyle_ = ID_FrameStyle_Core;
  textBorder_ = false;
  letFrameAutoArrange(false);
  letFrameAutoSpacing(0);
  applyHandPointer();
}

void ctl_Frame::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) { readBag(PropBag); }
void ctl_Frame::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) { writeBag(PropBag); }
void ctl_Frame::UserControl_Paint() { redraw(); }
void ctl_Frame::UserControl_Resize() { redraw(); }

std::vector<std::string> ctl_Frame::propertyPages() const {
  return {"ZRV_Kavrin.pag_Frame", "ZRV_Kavrin.pag_Styles", "ZRV_Kavrin.pag_Info"};
}

// ---- layout and painting ----------------------------------------------------------------------

int32_t ctl_Frame::titleHeightFor(const std::string& pIcon) {
  double h = 315;
  // Only the icon's path decides; the test ignores case. At 15 twips per pixel a path with
  // "ICO\32" gives 495 + 15 = 510 twips or 34 pixels, any other 315 + 15 = 330 twips or 22 pixels.
  if (!pIcon.empty() && upper(pIcon).find("ICO\\32") != std::string::npos) h = 495;
  return frameRoundEven(h + frameTwipsPerPixelY());
}

void ctl_Frame::layoutHeight() {
  // Without a form there is no layout to settle, and the height stays as it is.
  if (form() == nullptr) return;
  const Ref<forms::Extender> ext = ExtenderObject();
  if (expanded_) {
    // An open frame only grows here, up to the title height and then up to expandHeight_; a taller
    // one is left alone.
    if (ext->Height() < titleHeight_) ext->setHeight(static_cast<float>(titleHeight_));
    if (ext->Height() < expandHeight_) ext->setHeight(static_cast<float>(expandHeight_));
  } else if (frameRoundEven(ext->Height()) != titleHeight_) {
    // The open height is remembered before the frame shrinks. A frame of 3000 twips with
    // expandHeight_ 0 stores 3000 and drops to 330; on expanding, the branch above brings back
    // 3000. If setting the height causes another paint, the comparison with titleHeight_ ends the
    // cycle.
    if (expandHeight_ < ext->Height()) expandHeight_ = frameRoundEven(ext->Height());
    ext->setHeight(static_cast<float>(titleHeight_));
  }
}

void ctl_Frame::drawFace() {
  const double tppX = frameTwipsPerPixelX();
  const double tppY = frameTwipsPerPixelY();
  // Only the expandable mode can be collapsed; switching to another mode while closed opens the
  // frame again.
  if (frameMode_ != ID_FrameMode_Expandable) expanded_ = true;
  // Needed before layoutHeight, and the mouse handlers compare Y with this value to tell the title
  // from the body.
  titleHeight_ = titleHeightFor(pictures_.Icon);
  if (frameMode_ != ID_FrameMode_OnlyFrame) guardedStep([&] { layoutHeight(); });
  // Measured after layoutHeight, which may just have changed the height.
  const int32_t widthPx = frameRoundEven(Width() / tppX);
  const int32_t heightPx = frameRoundEven(Height() / tppY);
  const int32_t titlePx = frameRoundEven(titleHeight_ / tppY);
  if (frameMode_ != ID_FrameMode_OnlyFrame) {
    guardedStep([&] { drawTitle(widthPx, titlePx, heightPx); });
    if (expanded_) guardedStep([&] { drawBody(widthPx, titlePx, heightPx); });
    // Leaves the hand pointer in place while the mouse is over the title.
    if (!hovering_) guardedStep([&] { setMousePointer(0); });
  } else {
    guardedStep([&] { drawFrameOnly(); });
  }
  // Runs after the layout because the followers are placed by this frame's final height.
  guardedStep([&] { stackFollowers(); });
  // A frame that holds controls is a tab stop, an empty one is not.
  guardedStep([&] { setTabStop(!containedControls().empty()); });
}

void ctl_Frame::drawTitle(int32_t widthPx, int32_t titlePx, int32_t heightPx) {
  FaceRecord& r = title_;
  // Unlike the body's style, this one is not reset for each paint, because it holds the cached
  // icon. Every setting that depends on a property is therefore assigned again below.
  FaceStyle& s = r.Style;
  r.Left = 0;
  r.Top = 0;
  r.Width = widthPx;
  r.Height = titlePx;
  r.RectSet = true;
  const bool modeTwo = frameMode_ == ID_FrameMode_Expandable;
  s.MouseHand = (modeTwo || dropButton_) && hovering_;
  s.BorderFocus = false;
  s.BorderStatic = false;
  s.BorderColor = borderColor_;
  s.BackColor = backColor_;
  s.BorderShadow = true;
  s.DropButton = dropButton_;
  s.DropGlyph.clear();
  s.DropSeperate = false;
  s.Enabled = ENABLED();
  s.RamSensitive = RamSensitive();
  s.PictureBack = pictures_.Back;
  s.PictureBackPic = pictures_.BackPic;
  s.PictureFactor = pictureFactor_;
  s.PictureIcon = pictures_.Icon;
  s.PictureIconPic = pictures_.IconPic;
  s.PicturePos = picturePos_;
  s.Text = text_;
  s.TextAlign = textAlign_;
  s.TextBorder = textBorder_;
  s.TextBorderColor = textBorderColor_;
  s.TextColor = textColor_;
  s.TextFont = font();
  // From 120 MB of memory upwards icons are cached whatever PictureCache says.
  s.PictureCache = mdl_Tools::hMemoryMB() >= 120 ? true : pictureCache_;
  if (modeTwo) {
    // An expandable frame shows the button even when DropButton is off; its glyph tells whether
    // the frame is open.
    s.DropButton = true;
    s.DropGlyph = expanded_ ? "5" : "6";
  }
  // The first face of a paint clears the surface (setting its back colour); later faces of the
  // same paint draw over it, or they would wipe what was drawn before them.
  s.BackStyle = 0;
  bool inset = false;
  s.BorderFill = kFrameFillSolid;
  switch (frameStyle_) {
    case ID_FrameStyle_Round:
      s.BorderStyle = kFrameBorderGroup;
      s.BorderColor2 = borderColor_;
      break;
    case ID_FrameStyle_Inset:
      s.BorderStyle = kFrameBorderSunken;
      s.BorderColor2 = borderColor_;
      inset = true;
      break;
    case ID_FrameStyle_XP:
      s.BorderStyle = kFrameBorderGroup;
      s.BorderColor2 = mdl_Colors::hLighten(borderColor_, 50);
      s.BorderFill = kFrameFillFadeX;
      break;
    case ID_FrameStyle_Core:
      s.BorderStyle = kFrameBorderGroup;
      s.BorderColor2 = backColor_;
      s.BorderFill = kFrameFillFadeX;
      break;
    default:
      // Any other FrameStyle number is passed straight on as the border code.
      s.BorderStyle = frameStyle_;
      break;
  }
  // Hovering alone highlights an expandable title; in the other modes the title needs a drop
  // button as well.
  const bool over = modeTwo ? hovering_ : hovering_ && dropButton_;
  // The inset look is drawn by showing the face as pressed, whether or not a button is down.
  const bool pressed = pressed_ || inset;
  ControlFaceSurface surface(*this, drawSurface(), scaleSpaceOf());
  const int32_t dc = hDC();
  if (frameStyle_ == ID_FrameStyle_Core) {
    // One gradient inside a group frame over the whole control, then the caption and icon on it
    // without a border of their own.
    r.Height = heightPx - 1;
    s.Text.clear();
    s.PictureIcon.clear();
    s.PictureIconPic = nullptr;
    // The pass draws no icon, so it must not find the cached one; the cache is kept aside for the
    // second pass, which draws the same icon again (a reload per paint would cost a file read).
    struct Cached {
      Ref<stavik::cls_HiddenDC> dc;
      ObjectRef pic;
    };
    Cached kept[3];
    FaceStyle* styles[3] = {&r.Style, &r.DropStyle, &r.MainStyle};
    for (int i = 0; i < 3; ++i) kept[i] = {styles[i]->IconCacheDC, styles[i]->IconCachePic};
    dropIconCache(r);
    s.DropButton = false;
    // Guarded so that a failure here still reaches the lines below, which put back the icon cache,
    // the caption and the title height.
    guardedStep([&] { mdl_DrawButton::hDrawFace(dc, surface, r, over, pressed, false, links_); });
    for (int i = 0; i < 3; ++i) {
      styles[i]->IconCacheDC = kept[i].dc;
      styles[i]->IconCachePic = kept[i].pic;
    }
    s.Text = text_;
    s.DropButton = modeTwo;
    s.PictureIcon = pictures_.Icon;
    s.PictureIconPic = pictures_.IconPic;
    r.Height = titlePx;
    // No border, a transparent fill and BackStyle 1 let the gradient of the first pass show
    // through behind the caption and icon.
    s.BorderStyle = kFrameBorderNone;
    s.BorderFill = kFrameFillTransparent;
    s.BackStyle = 1;
  }
  mdl_DrawButton::hDrawFace(dc, surface, r, over, pressed, false, links_);
}

void ctl_Frame::drawBody(int32_t widthPx, int32_t titlePx, int32_t heightPx) {
  FaceRecord& r = body_;
  FaceStyle& s = r.Style;
  r.Left = 0;
  // The body starts 2 pixels inside the title so that the two borders overlap. With a 22-pixel
  // title and a 200-pixel control, Top is 20 and Height 179, ending at 199.
  r.Top = titlePx - 2;
  r.Width = widthPx;
  r.Height = heightPx - r.Top - 1;
  r.RectSet = true;
  // drawFrameOnly uses the same record, so the style starts from its defaults and nothing set
  // there carries over.
  s = FaceStyle{};
  s.BackStyle = 1;  // over the title bar's paint
  s.MouseHand = dropButton_;
  s.BorderColor = frameColor_;
  s.BorderColor2 = frameColor_;
  s.BackColor = backColor_;
  s.BorderShadow = true;
  s.BorderStyle = kFrameBorderGroup;
  s.BorderFill = kFrameFillSolid;
  s.DropButton = dropButton_;
  s.Enabled = ENABLED();
  s.RamSensitive = RamSensitive();
  s.TextFont = font();
  bool pressed = false;
  if (frameStyle_ == ID_FrameStyle_Inset) {
    s.BorderStyle = kFrameBorderSunken;
    pressed = true;
  } else if (frameStyle_ == ID_FrameStyle_Core) {
    s.BorderShadow = false;
    s.BorderStatic = true;
    pressed = true;
    // Moves the body 4 pixels inwards on each side, inside the group frame that drawTitle painted.
    // In the example above Top becomes 24 and Height 171, ending at 195.
    r.Left += 4;
    r.Top += 4;
    r.Width -= 8;
    r.Height -= 8;
  }
  ControlFaceSurface surface(*this, drawSurface(), scaleSpaceOf());
  mdl_DrawButton::hDrawFace(hDC(), surface, r, false, pressed, false, links_);
}

void ctl_Frame::drawFrameOnly() {
  FaceRecord& r = body_;
  FaceStyle& s = r.Style;
  // This mode has no title and sets no rectangle; whatever drawBody left in the record must not be
  // used.
  r.RectSet = false;
  s = FaceStyle{};
  s.MouseHand = false;
  s.BackColor = backColor_;
  s.BorderColor = frameColor_;
  s.BorderColor2 = frameColor_;
  s.BorderShadow = true;
  s.BorderStyle = kFrameBorderGroup;
  s.BorderFill = kFrameFillSolid;
  s.DropButton = dropButton_;
  s.Enabled = ENABLED();
  s.RamSensitive = RamSensitive();
  s.TextFont = font();
  bool pressed = false;
  if (frameStyle_ == ID_FrameStyle_Inset) {
    s.BorderStyle = kFrameBorderSunken;
    pressed = true;
  } else if (frameStyle_ == ID_FrameStyle_Core) {
    const auto colours = mdl_GlobalExtern::hGraphics()->COLOR();
    s.BorderColor = colours->DARKER(frameColor_, 5);
    s.BorderColor2 = colours->DARKER(colours->SYSTEM(kFrameWindowBackground), 5);
    s.BorderFill = kFrameFillFadeX;
    s.BorderShadow = false;
    s.BorderStatic = true;
  }
  ControlFaceSurface surface(*this, drawSurface(), scaleSpaceOf());
  mdl_DrawButton::hDrawFace(hDC(), surface, r, false, pressed, false, links_);
}

void ctl_Frame::stackFollowers() {
  // Only a frame with FrameAutoArrange moves others, and it needs a form whose controls it can
  // search.
  if (!autoArrange_ || form() == nullptr) return;
  const Ref<forms::Extender> ext = ExtenderObject();
  double top = ext->Top();
  double height = ext->Height();
  const double left = ext->Left();
  const std::string name = ext->Name();
  int32_t index = std::max<int32_t>(ext->Index(), 0);  // a frame outside an array counts as 0
  for (;;) {
    ctl_Frame* next = nullptr;
    for (const Ref<forms::Control>& c : form()->controls()) {
      auto* f = dynamic_cast<ctl_Frame*>(c.get());
      // Followers are frames of the same control array, found by name and the next index. The
      // first gap in the numbering ends the row, and the rising index ends the loop.
      if (f != nullptr && f->Name() == name && f->Index() == index + 1) {
        next = f;
        break;
      }
    }
    if (next == nullptr) return;
    const Ref<forms::Extender> e = next->ExtenderObject();
    // This frame's spacing and left edge apply to the whole row. With top 100, height 330 and
    // spacing 60 the next frame goes to 490; if that one is 3000 high, the third goes to 3550.
    e->setTop(static_cast<float>(top + height + autoSpacing_));
    e->setLeft(static_cast<float>(left));
    height = e->Height();
    // Read back after the move, so the next frame follows the position the container really gave.
    top = e->Top();
    ++index;
  }
}

// ---- input ------------------------------------------------------------------------------------

void ctl_Frame::setHandCursor(const char* cursor) {
  // With less than 128 MB, a frame marked RamSensitive does without the hand pointers.
  if (mdl_Tools::hMemoryMB() < 128 && RamSensitive()) return;
  guardedStep([&] {
    // The icon comes first: if it cannot be loaded, the step ends here and the pointer is not
    // switched to a custom one.
    setMouseIcon(mdl_GlobalExtern::hResource()->ITEM(cursor, 0, true, true).toObject());
    setMousePointer(kFrameCustomPointer);
  });
}

void ctl_Frame::hPress() {
  const bool active = dropButton_ || frameMode_ == ID_FrameMode_Expandable;
  // A held space bar sends KeyDown again and again; the test of pressed_ keeps the frame from
  // opening and closing with each repeat.
  if (!ENABLED() || !active || pressed_) return;
  pressed_ = true;
  setHandCursor(kFrameHandClosed);
  if (frameMode_ == ID_FrameMode_Expandable) {
    expanded_ = !expanded_;
    // Redrawn before the event, so a handler of FrameExpand or FrameCollapse meets the frame in
    // its new state.
    redraw();
    if (expanded_) {
      FrameExpand.raise();
    } else {
      FrameCollapse.raise();
    }
    guardedStep([&] { Refresh(); });
  }
  // Starts each press afresh; it becomes true only when DROPDOWN is raised.
  dropped_ = false;
  // Asked again because a handler of the events above may have disabled the frame or changed its
  // mode.
  if (ENABLED() && (dropButton_ || frameMode_ == ID_FrameMode_Expandable)) {
    if (dropButton_) {
      DROPDOWN.raise();
      dropped_ = true;
    } else {
      Down.raise();
    }
  }
  // The menu opens for any press that got this far, so an expandable frame with a menu both
  // toggles and drops it.
  if (!dropMenu_) return;
  openDropMenu();
}

void ctl_Frame::openDropMenu() {
  // If the window's position cannot be found, the menu is asked for at 0, 0.
  int32_t x = 0, y = 0;
  guardedStep([&] {
    if (!me()) return;
    const auto gui = mdl_GlobalExtern::hAPI()->GUI();
    const Variant window(static_cast<int32_t>(hWnd()));
    x = frameRoundEven(gui->POSLEFT(window) * frameTwipsPerPixelX());
    // The menu starts one pixel below the frame; the positions arrive in pixels and are turned
    // into twips.
    y = frameRoundEven((gui->POSBOTTOM(window) + 1) * frameTwipsPerPixelY());
  });
  // Set before the menu runs: a mouse or key release that arrives meanwhile is then ignored by the
  // Up handlers, and the hRelease call below ends the press.
  menuOpen_ = true;
  std::string chosen;
  // A failing menu leaves chosen empty, and the code after it still runs.
  guardedStep([&] {
    dropMenu_->Width = frameRoundEven(Width());
    chosen = mdl_GlobalExtern::hMenu()->EXECUTE(dropMenu_, x, y, nullptr);
  });
  routeCommand(chosen);
  menuOpen_ = false;
  hRelease();
}

void ctl_Frame::hRelease() {
  // Releases can come without a press, for instance from keys other than space, and must then
  // change nothing.
  if (!pressed_) return;
  setHandCursor(kFrameHandUp);
  // Cleared before the redraw, or the title would still be painted as pressed.
  pressed_ = false;
  redraw();
  if (!dropped_ && ENABLED() && dropButton_) Up.raise();
}

void ctl_Frame::hClick() {
  // A press that raised DROPDOWN is not reported as a Click too.
  if (dropped_) return;
  guardedStep([&] {
    if (ENABLED() && dropButton_) Clicked.raise();
  });
}

void ctl_Frame::UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
  MOUSEDOWN.raise(Button, Shift, X, Y);
  // The event goes out for the whole control, but only the title bar reacts to a press.
  if (Y <= titleHeight_) hPress();
}

void ctl_Frame::UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
  MOUSEUP.raise(Button, Shift, X, Y);
  if (Y <= titleHeight_ && !menuOpen_) hRelease();
}

void ctl_Frame::UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) {
  MOUSEMOVE.raise(Button, Shift, X, Y);
  // With the effects switched off hovering_ stays false here, so neither the highlight nor
  // MouseOver appears.
  if (!mdl_Tools::hCoolEffects()) return;
  if (Y <= titleHeight_) {
    // MouseOver is raised once on entering the title, not for each move within it.
    if (hovering_) return;
    // A title with no menu, no button and no expanding has nothing to offer a press, so it does
    // not light up.
    if (!dropMenu_ && !dropButton_ && frameMode_ != ID_FrameMode_Expandable) return;
    MouseOver.raise();
    hovering_ = true;
    redraw();
    postHoverCheck();
  } else if (hovering_) {
    // Reached when the mouse moves from the title down onto the body.
    hovering_ = false;
    redraw();
  }
}

void ctl_Frame::hoverEnded() {
  hovering_ = false;
  redraw();
}

void ctl_Frame::UserControl_Click() { hClick(); }
void ctl_Frame::UserControl_DblClick() { DBLCLICK.raise(); }

void ctl_Frame::UserControl_KeyDown(int16_t& KeyCode, int16_t Shift) {
  KeyDown.raise(KeyCode, Shift);
  // 32 is the space bar, which works like a mouse press on the title.
  if (KeyCode == 32) hPress();
}

void ctl_Frame::UserControl_KeyPress(int16_t& KeyAscii) { KeyPress.raise(KeyAscii); }

void ctl_Frame::UserControl_KeyUp(int16_t& KeyCode, int16_t Shift) {
  KeyUp.raise(KeyCode, Shift);
  if (menuOpen_) return;
  hRelease();
  // The release comes first, so the face is up again when Click is raised. Enter (13) clicks
  // without any press before it.
  if (KeyCode == 32 || KeyCode == 13) hClick();
}

// Goes straight to the click without a press, so the access key neither toggles the frame nor
// opens its menu.
void ctl_Frame::UserControl_AccessKeyPress(int16_t /*KeyAscii*/) { hClick(); }

void ctl_Frame::UserControl_GotFocus() {
  // Holds until the next paint, where drawFace decides TabStop anew by the contained controls.
  guardedStep([&] { setTabStop(false); });
}

void ctl_Frame::UserControl_AmbientChanged(const std::string& /*PropertyName*/) {
  bool bold = true;  // a container without Default marks every frame
  guardedStep([&] { bold = ExtenderObject()->Default(); });
  // Ambient changes of every kind arrive here; comparing first avoids a redraw when the weight is
  // already right.
  if (font()->Bold() == bold) return;
  font()->setBold(bold);
  redraw();
}

}  // namespace zrv::kavrin
