/*
 * Draws a radio button, check box or three-state box with tagged text beside it, and keeps its
 * value in step with the other options of its group. Clicks, the space key and the value
 * properties all end in letOPTIONVALUE, which unselects radio partners, lets CHANGED cancel and
 * then redraws. Partners are searched on the form at each call, so no membership list has to be
 * maintained. drawFace leaves the box position, link areas and text size in fields that the mouse
 * handlers and hAutoSize read, so these work from the last drawing.
 */
#include "controls/buttons/ctl_Option.h"

#include <cmath>
#include <utility>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/resources/mdl_Draw.h"
#include "classlib/system/cls_SharedEvents.h"
#include "controls/Library.h"
#include "controls/foundation/ControlFonts.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/mdl_Colors.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/Form.h"
#include "platform/window/User.h"

namespace zrv::kavrin {

namespace {

constexpr int32_t kOptWhite = 16777215;
constexpr int32_t kOptBlack = 0;
constexpr int32_t kOptMagenta = 16711935;
constexpr int32_t kOptGrey = 8421504;
constexpr int16_t kOptPixels = 3;
constexpr int16_t kOptCustomPointer = 99;
constexpr const char* kOptHandCursor = "Cur\\Hand Up.ico";

Ref<stavik::cls_GraphicsColor> optColors() { return mdl_GlobalExtern::hGraphics()->COLOR(); }

// Alignments come in rows of four (0-3 middle, 4-7 top, 8-11 bottom, as drawFace places the box);
// the third of each row puts the box on the right.
bool optBoxRight(int32_t align) { return align == 2 || align == 6 || align == 10; }

}  // namespace

ZRV_CLASS(ctl_Option, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.prop("ID", &ctl_Option::ID, &ctl_Option::letID);
  declareContractIdentity(c);
  c.prop("OPTIONFRAME", &ctl_Option::OPTIONFRAME, &ctl_Option::letOPTIONFRAME);
  c.prop("GROUP", &ctl_Option::GROUP, &ctl_Option::letGROUP);
  c.prop("GROUPBINDING", &ctl_Option::GROUPBINDING, &ctl_Option::letGROUPBINDING);
  c.prop("OPTIONTYPE", &ctl_Option::OPTIONTYPE, &ctl_Option::letOPTIONTYPE);
  c.prop("OPTIONVALUE", &ctl_Option::OPTIONVALUE, &ctl_Option::letOPTIONVALUE);
  c.prop("BACKSTYLE", &ctl_Option::BACKSTYLE, &ctl_Option::letBACKSTYLE);
  c.prop("TEXTBORDER", &ctl_Option::TEXTBORDER, &ctl_Option::letTEXTBORDER);
  c.prop("TEXTBORDERCOLOR", &ctl_Option::TEXTBORDERCOLOR, &ctl_Option::letTEXTBORDERCOLOR);
  c.prop("AUTOSIZE", &ctl_Option::AUTOSIZE, &ctl_Option::letAUTOSIZE);
  c.prop("WORDWRAP", &ctl_Option::WORDWRAP, &ctl_Option::letWORDWRAP);
  c.prop("TEXTALIGN", &ctl_Option::TEXTALIGN, &ctl_Option::letTEXTALIGN);
  c.prop("TEXTCOLOR", &ctl_Option::TEXTCOLOR, &ctl_Option::letTEXTCOLOR);
  c.prop("TEXT", &ctl_Option::TEXT, &ctl_Option::letTEXT);
  c.propSet("TEXTFONT", &ctl_Option::TEXTFONT, &ctl_Option::setTEXTFONT);
  c.prop("FONT", &ctl_Option::FONT, &ctl_Option::letFONT);
  c.method("GROUPCONTROLS", &ctl_Option::GROUPCONTROLS, {"pIncludingThis"});
  c.method("GROUPCONTAINER", &ctl_Option::GROUPCONTAINER);
  c.prop("Value", &ctl_Option::Value, &ctl_Option::letValue);
  c.propSet("CHOICES", &ctl_Option::CHOICES, &ctl_Option::setCHOICES);
  c.prop("CHOICE", &ctl_Option::CHOICE, &ctl_Option::letCHOICE);
  declareContractEnabled(c);
  c.prop("VALUEDEFAULT", &ctl_Option::VALUEDEFAULT, &ctl_Option::letVALUEDEFAULT);
  // An assignment to the control itself goes through letVALUEDEFAULT, which takes a Boolean or a
  // state number.
  c.defaultMember("VALUEDEFAULT");
  // Events in their interface order: DBLCLICK 1, Click 2, EXECUTE 3, CHANGED 4.
  c.event("DBLCLICK", &ctl_Option::DBLCLICK);
  c.event("Click", forms::asEvent<ctl_Option>(&ControlContract::Clicked));
  c.event("EXECUTE", forms::asEvent<ctl_Option>(&ControlContract::EXECUTE), {"pScript"});
  c.event("CHANGED", &ctl_Option::CHANGED, {"rCancel"});
}

ctl_Option::ctl_Option() : ControlContract("ctl_Option") {
  vLinks_.assign(1, LinkArea{});
  guardedStep([&] { textColor_ = mdl_GlobalExtern::hSystemColor(stavik::ID_SysColor_WindowText); });
}

// ---- properties -------------------------------------------------------------------------------

void ctl_Option::changed(const char* name) {
  PropertyChanged(name);
  redraw();
}

void ctl_Option::letID(const std::string& pValue) {
  id_ = pValue;
  PropertyChanged("ID");
}
// The named frame is shown or hidden by followFrame, which runs at the end of a drawing, not here.
void ctl_Option::letOPTIONFRAME(const std::string& pValue) {
  optionFrame_ = pValue;
  PropertyChanged("OPTIONFRAME");
}
void ctl_Option::letGROUP(const std::string& pValue) {
  group_ = pValue;
  PropertyChanged("GROUP");
}
void ctl_Option::letGROUPBINDING(int32_t pValue) {
  groupBinding_ = pValue;
  PropertyChanged("GROUPBINDING");
}
void ctl_Option::letOPTIONTYPE(int32_t pValue) {
  optionType_ = pValue;
  changed("OPTIONTYPE");
}
void ctl_Option::letBACKSTYLE(int32_t pValue) {
  backStyle_ = pValue;
  changed("BACKSTYLE");
}
void ctl_Option::letTEXTBORDER(bool pValue) {
  textBorder_ = pValue;
  changed("TEXTBORDER");
}
void ctl_Option::letTEXTBORDERCOLOR(int32_t pValue) {
  textBorderColor_ = pValue;
  changed("TEXTBORDERCOLOR");
}
// hAutoSize comes after changed() because it uses the text size that the drawing measures; the
// same order holds in letWORDWRAP, letTEXT and UserControl_Resize.
void ctl_Option::letAUTOSIZE(bool pValue) {
  autoSize_ = pValue;
  changed("AUTOSIZE");
  hAutoSize();
}
void ctl_Option::letWORDWRAP(bool pValue) {
  wordWrap_ = pValue;
  changed("WORDWRAP");
  hAutoSize();
}
void ctl_Option::letTEXTALIGN(int32_t pValue) {
  textAlign_ = pValue;
  changed("TEXTALIGN");
}
void ctl_Option::letTEXTCOLOR(int32_t pValue) {
  textColor_ = pValue;
  changed("TEXTCOLOR");
}
void ctl_Option::letTEXT(const std::string& pValue) {
  text_ = pValue;
  changed("TEXT");
  hAutoSize();
}

// Creates the default font on first use, so callers need no check for a control whose font was
// never set.
Ref<draw::StdFont> ctl_Option::font() {
  if (!font_) font_ = tahomaControlFont(false);
  return font_;
}
ObjectRef ctl_Option::TEXTFONT() { return font(); }
void ctl_Option::setTEXTFONT(const ObjectRef& pValue) {
  font_ = fontFromObject(pValue);
  changed("TEXTFONT");
}
// Renames the current font object in place: size and weight stay, and whoever holds the object
// from TEXTFONT sees the new name. The change is reported as TEXTFONT, since that is the property
// that stores it.
void ctl_Option::letFONT(const Variant& pValue) {
  font()->setName(pValue.toString());
  changed("TEXTFONT");
}
Variant ctl_Option::FONT() const { raise(394, "ctl_Option.FONT", "Property is write-only"); }

// An equal value returns at once, without events. For a radio button being selected the partners
// are unselected first, each raising its own CHANGED; as they receive UnSelected, they do not
// search for partners in turn, and the recursion ends after one level.
void ctl_Option::letOPTIONVALUE(int32_t pValue) {
  if (pValue == optionValue_) return;
  if (pValue == ID_OptionValue_Selected && optionType_ == ID_OptionType_Radio) {
    const auto partners = groupControls(false);
    for (const auto& p : partners) p->letOPTIONVALUE(ID_OptionValue_UnSelected);
  }
  const int32_t old = optionValue_;
  // Stored before CHANGED is raised, so a handler that reads OPTIONVALUE sees the new state; old
  // is kept for a handler that cancels.
  optionValue_ = pValue;
  bool cancel = false;
  CHANGED.raise(cancel);
  if (cancel) {
    optionValue_ = old;
    return;
  }
  changed("OPTIONVALUE");
}

// HalfSelected counts as true and HalfUnSelected as false. Writing knows only the two full states,
// so letValue(true) turns HalfSelected into Selected.
bool ctl_Option::Value() const {
  return optionValue_ == ID_OptionValue_Selected || optionValue_ == ID_OptionValue_HalfSelected;
}
void ctl_Option::letValue(bool pValue) {
  letOPTIONVALUE(pValue ? ID_OptionValue_Selected : ID_OptionValue_UnSelected);
}

// The full states come back as Booleans, the others as their state number, so a caller has to
// expect both types.
Variant ctl_Option::VALUEDEFAULT() const {
  if (optionValue_ == ID_OptionValue_UnSelected) return Variant(false);
  if (optionValue_ == ID_OptionValue_Selected) return Variant(true);
  return Variant(optionValue_);
}
void ctl_Option::letVALUEDEFAULT(const Variant& pValue) {
  // Booleans are handled apart because True converts to the number -1, which is not the state
  // meant. A number is taken as a state as it stands.
  if (pValue.type() == VarType::Boolean) {
    letOPTIONVALUE(pValue.toBool() ? ID_OptionValue_Selected : ID_OptionValue_UnSelected);
    return;
  }
  letOPTIONVALUE(pValue.toLong());
}

// ---- grouping ---------------------------------------------------------------------------------

std::string ctl_Option::GROUPCONTAINER() {
  // No container and an unreadable name both give the empty string, so in Container binding two
  // controls without a readable container match each other.
  try {
    ObjectRef container = ExtenderObject()->Container();
    if (!container) return {};
    return dispatch::get(container, "Name").toString();
  } catch (const std::exception&) {
    return {};
  }
}

// Collects the options on the same form that share this one's GROUP and OPTIONTYPE and, in
// Container binding, its container name. With a binding other than Parent or Container the result
// is empty, so selecting such a radio button unselects nothing.
std::vector<Ref<ctl_Option>> ctl_Option::groupControls(bool pIncludingThis) {
  std::vector<Ref<ctl_Option>> out;
  forms::Form* f = form();
  if (f == nullptr) return out;  // not sited: no partners
  if (groupBinding_ != ID_OptionGroup_Parent && groupBinding_ != ID_OptionGroup_Container) return out;
  // A test that cannot be read counts as passed.
  auto passes = [](auto&& test) {
    try {
      return static_cast<bool>(test());
    } catch (const std::exception&) {
      return true;
    }
  };
  const std::string myContainer = groupBinding_ == ID_OptionGroup_Container ? GROUPCONTAINER() : std::string();
  const std::vector<Ref<forms::Control>> all = f->controls();  // a handler may add controls
  for (const auto& c : all) {
    auto* o = dynamic_cast<ctl_Option*>(c.get());
    if (o == nullptr) continue;
    if (groupBinding_ == ID_OptionGroup_Container && !passes([&] { return o->GROUPCONTAINER() == myContainer; }))
      continue;
    if (!passes([&] { return o->GROUP() == group_; })) continue;
    // Keeps a radio button from unselecting check boxes that carry the same group name.
    if (!passes([&] { return o->OPTIONTYPE() == optionType_; })) continue;
    bool last = false;
    // Decides what counts as this control: in Parent binding a control with the same Name, in
    // Container binding one with the same Name and CTRLID. Such a control is taken only when
    // pIncludingThis is set.
    if (groupBinding_ == ID_OptionGroup_Parent)
      last = passes([&] { return o->Name() != Name() || pIncludingThis; });
    else
      last = passes([&] { return o->CTRLID() != CTRLID() || o->Name() != Name() || pIncludingThis; });
    if (last) out.push_back(Ref<ctl_Option>(c, o));
  }
  return out;
}

Ref<stavik::cls_CollectionObjects> ctl_Option::GROUPCONTROLS(bool pIncludingThis) {
  auto col = make<stavik::cls_CollectionObjects>();
  for (const auto& o : groupControls(pIncludingThis)) col->add(o);
  return col;
}

Ref<stavik::cls_Collection> ctl_Option::CHOICES() {
  auto col = make<stavik::cls_Collection>();
  std::vector<Ref<ctl_Option>> members = groupControls(true);
  // Off a form groupControls finds nothing, so the control stands in as its own only member;
  // setCHOICES does the same.
  if (form() == nullptr) members.push_back(Ref<ctl_Option>(self(), this));
  for (const auto& o : members)
    if (o->Value()) col->add(o->ID().empty() ? o->Name() : o->ID());
  return col;
}

// A member is wanted when the list holds its ID or its Name. In a radio group with several wanted
// members the last one in form order stays selected, unless a handler cancels: with A and B both
// listed, selecting B unselects A, which the loop has already passed.
void ctl_Option::setCHOICES(const Ref<stavik::cls_Collection>& pValue) {
  if (!pValue) raise(err::ObjectNotSet);
  std::vector<Ref<ctl_Option>> members = groupControls(true);
  if (form() == nullptr) members.push_back(Ref<ctl_Option>(self(), this));
  for (const auto& o : members) {
    const bool wanted = pValue->EXISTS(o->ID()) || pValue->EXISTS(o->Name());
    // Compared through Value(), so a HalfSelected member that is wanted keeps its half state
    // instead of becoming Selected.
    if (o->Value() != wanted) o->letValue(wanted);
  }
}

std::string ctl_Option::CHOICE() { return CHOICES()->LIST("", "|", ""); }

void ctl_Option::letCHOICE(const std::string& pValue) {
  auto col = make<stavik::cls_Collection>();
  size_t start = 0;
  // Runs once more than there are bars, so the text after the last bar is added too: for "A|B" the
  // first pass adds "A" and moves start to 2, the second finds no bar, adds "B" and stops.
  while (true) {
    const size_t bar = pValue.find('|', start);
    col->add(pValue.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  setCHOICES(col);
}

// Shows the control named by OPTIONFRAME while Value() is true and hides it otherwise. Only the
// first control with that name, in any letter case, is handled. Running after each drawing, it
// also catches a value that readBag stored directly; the comparison avoids setting Visible again
// each time.
void ctl_Option::followFrame() {
  if (optionFrame_.empty()) return;
  guardedStep([&] {
    forms::Form* f = form();
    if (f == nullptr) return;
    for (const auto& c : f->controls()) {
      if (!equalsNoCase(c->Name(), optionFrame_)) continue;
      if (c->Visible() != Value()) c->setVisible(Value());
      return;
    }
  });
}

// ---- the design ---------------------------------------------------------------------------------

void ctl_Option::readBag(forms::PropertyBagRef& bag) {
  // Each key is read under its own guard, so a bad value costs only its own property. The fields
  // are set directly, not through the lets: loading a design raises no CHANGED and unselects no
  // partner, whatever the order in which the controls load.
  auto read = [&](const char* key, const Variant& def, auto&& take) {
    guardedStep([&] { take(bag.ReadProperty(key, def)); });
  };
  read("ENABLED", true, [&](const Variant& v) { storeEnabled(v.toBool()); });
  read("OPTIONFRAME", std::string(), [&](const Variant& v) { optionFrame_ = v.toString(); });
  read("ID", std::string(), [&](const Variant& v) { id_ = v.toString(); });
  read("GROUPBINDING", 0, [&](const Variant& v) { groupBinding_ = v.toLong(); });
  read("GROUP", std::string(), [&](const Variant& v) { group_ = v.toString(); });
  read("BACKSTYLE", 1, [&](const Variant& v) { backStyle_ = v.toLong(); });
  read("TEXT", std::string(), [&](const Variant& v) { text_ = v.toString(); });
  read("TEXTALIGN", 4, [&](const Variant& v) { textAlign_ = v.toLong(); });
  // Outside the helper because its default has to be looked up first, and that lookup must be
  // guarded as well.
  guardedStep([&] {
    const int32_t def = mdl_GlobalExtern::hSystemColor(stavik::ID_SysColor_WindowText);
    textColor_ = bag.ReadProperty("TEXTCOLOR", def).toLong();
  });
  read("AUTOSIZE", false, [&](const Variant& v) { autoSize_ = v.toBool(); });
  read("WORDWRAP", false, [&](const Variant& v) { wordWrap_ = v.toBool(); });
  read("TEXTBORDER", false, [&](const Variant& v) { textBorder_ = v.toBool(); });
  read("TEXTBORDERCOLOR", 0, [&](const Variant& v) { textBorderColor_ = v.toLong(); });
  read("OPTIONTYPE", 0, [&](const Variant& v) { optionType_ = v.toLong(); });
  read("OPTIONVALUE", 0, [&](const Variant& v) { optionValue_ = v.toLong(); });
  // Tahoma is set first and replaced only when the bag really holds a font object, so a missing or
  // foreign entry still leaves a usable font.
  font_ = tahomaControlFont(false);
  guardedStep([&] {
    const Variant v = bag.ReadProperty("TEXTFONT");
    if (v.isObject() && !v.isNothing())
      if (auto* f = dynamic_cast<draw::StdFont*>(v.toObject().get())) font_ = Ref<draw::StdFont>(v.toObject(), f);
  });
}

void ctl_Option::writeBag(forms::PropertyBagRef& bag) {
  bag.WriteProperty("ENABLED", ENABLED());
  bag.WriteProperty("OPTIONFRAME", optionFrame_);
  bag.WriteProperty("ID", id_);
  bag.WriteProperty("GROUPBINDING", groupBinding_);
  bag.WriteProperty("GROUP", group_);
  bag.WriteProperty("BACKSTYLE", backStyle_);
  // TEXT and TEXTALIGN are skipped at the defaults readBag assumes (empty and 4). Changing those
  // defaults there would alter designs stored without the keys.
  if (!text_.empty()) bag.WriteProperty("TEXT", text_);
  if (textAlign_ != 4) bag.WriteProperty("TEXTALIGN", textAlign_);
  bag.WriteProperty("TEXTFONT", Variant(ObjectRef(font())));
  bag.WriteProperty("TEXTCOLOR", textColor_);
  bag.WriteProperty("AUTOSIZE", autoSize_);
  bag.WriteProperty("WORDWRAP", wordWrap_);
  bag.WriteProperty("TEXTBORDER", textBorder_);
  bag.WriteProperty("TEXTBORDERCOLOR", textBorderColor_);
  bag.WriteProperty("OPTIONTYPE", optionType_);
  bag.WriteProperty("OPTIONVALUE", optionValue_);
}

// ---- surface ----------------------------------------------------------------------------------

void ctl_Option::UserControl_Initialize() {
  // The control is see-through: its mask picture and colour decide what is solid.
  guardedStep([&] { setBackStyle(forms::vbTransparent); });
  guardedStep([&] { setScaleMode(kOptPixels); });
  guardedStep([&] { vLinkFill_ = Control::BackColor(); });
}

void ctl_Option::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) { readBag(PropBag); }
void ctl_Option::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) { writeBag(PropBag); }

void ctl_Option::UserControl_Paint() {
  // The paint that the control's own drawing asked for shows the image as it stands; drawing again
  // there would ask for the next paint, for ever.
  if (ownPaint_)
    ownPaint_ = false;
  else
    redraw();
  // Lifts the block in hAutoSize, which leaves the control's size alone until the first paint.
  vPainted_ = true;
}
void ctl_Option::UserControl_Show() { redraw(); }
void ctl_Option::UserControl_Resize() {
  redraw();
  hAutoSize();
}
void ctl_Option::UserControl_GotFocus() {
  vFocus_ = true;
  redraw();
}
void ctl_Option::UserControl_LostFocus() {
  vFocus_ = false;
  redraw();
}

Variant ctl_Option::CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1,
                             const Variant& pData2, const ObjectRef& pDataObjet) {
  // Handled here instead of in the base class, because leaving this control must also clear the
  // hover and pressed state of the box.
  if (pTopic == "MOUSEOVER") {
    leaveTest();
    return Variant(false);
  }
  Variant r = ControlContract::CALLBACK(pCaller, pTopic, pData1, pData2, pDataObjet);
  if (pTopic == "D" || pTopic == "DRAWALL") hAutoSize();
  return r;
}

// Shared by mouse click and space key. A disabled control changes nothing and raises no Click.
void ctl_Option::clickRoutine() {
  if (!vLinkHit_.empty()) {
    vLinkHit_.clear();  // the click of the link press is spent; the next one counts again
    return;
  }
  if (!ENABLED()) return;
  const int32_t v = optionValue_;
  int32_t next = v;
  switch (optionType_) {
    case ID_OptionType_Radio:
      next = ID_OptionValue_Selected;
      break;
    case ID_OptionType_Checkbox:
      next = v == ID_OptionValue_Selected ? ID_OptionValue_UnSelected : ID_OptionValue_Selected;
      break;
    case ID_OptionType_Checkbox3State:
      // Both tests use v, the state before the click, so the second cannot undo the first:
      // HalfSelected becomes Selected and stays so until the next click, while HalfUnSelected
      // becomes UnSelected.
      if (v == ID_OptionValue_UnSelected || v == ID_OptionValue_HalfSelected) next = ID_OptionValue_Selected;
      if (v == ID_OptionValue_Selected || v == ID_OptionValue_HalfUnSelected) next = ID_OptionValue_UnSelected;
      break;
    default:
      break;
  }
  letOPTIONVALUE(next);
  // Raised even when the value did not change, as for a click on a radio button already selected
  // or after a handler cancelled CHANGED.
  Clicked.raise();
}

void ctl_Option::UserControl_Click() { clickRoutine(); }

void ctl_Option::UserControl_DblClick() {
  if (ENABLED()) DBLCLICK.raise();
}

void ctl_Option::UserControl_KeyPress(int16_t& KeyAscii) {
  if (KeyAscii == 32 && ENABLED()) clickRoutine();
}

// The icon is fetched only while none is set, as this runs on each mouse move over a link. The
// pointer has its own guard and is switched even if the icon fails to load.
void ctl_Option::handCursor() {
  guardedStep([&] {
    if (!MouseIcon()) setMouseIcon(mdl_GlobalExtern::hResource()->ITEM(kOptHandCursor, 0, true, true).toObject());
  });
  guardedStep([&] {
    if (MousePointer() != kOptCustomPointer) setMousePointer(kOptCustomPointer);
  });
}

// Queues this control for a MOUSEOVER call, which arrives in CALLBACK and leads to leaveTest.
void ctl_Option::postHover() {
  guardedStep([&] {
    Ref<stavik::tmp_Callback> me(self(), static_cast<stavik::tmp_Callback*>(this));
    mdl_GlobalExtern::hSharedEvents()->add(me, nullptr, "MOUSEOVER");
  });
}

void ctl_Option::UserControl_MouseDown(int16_t /*Button*/, int16_t /*Shift*/, float X, float Y) {
  if (!ENABLED()) return;
  // Kept until the click that follows: clickRoutine sees it there and leaves the value alone, so
  // following a link in the text does not toggle the option.
  vLinkHit_ = mdl_DrawButton::hLinkAtPoint(vLinks_, mdl_Colors::detail::roundEven(X), mdl_Colors::detail::roundEven(Y), false);
  if (!vLinkHit_.empty()) {
    guardedStep([&] { routeLink(vLinkHit_); });
    return;
  }
  // Only a press on the box itself shows the pressed look. A click on plain text still changes the
  // value, through UserControl_Click.
  if (vHover_) {
    vPressed_ = true;
    redraw();
  }
}

void ctl_Option::UserControl_MouseUp(int16_t /*Button*/, int16_t /*Shift*/, float /*X*/, float /*Y*/) {
  if (ENABLED() && vHover_) {
    vPressed_ = false;
    redraw();
  }
}

void ctl_Option::UserControl_MouseMove(int16_t /*Button*/, int16_t /*Shift*/, float X, float Y) {
  if (!ENABLED()) return;
  // Both edges count: a box at 1 with size 13 is hit from 1 to 14.
  const bool over = vBoxLeft_ <= X && X <= vBoxLeft_ + vBoxSize_ && vBoxTop_ <= Y && Y <= vBoxTop_ + vBoxSize_;
  // Redraws only when the pointer crosses the box's edge, not on each move. The polling starts
  // here too, since no mouse move reports that the pointer has left the control.
  if (over && !vHover_) {
    handCursor();
    vHover_ = true;
    postHover();
    redraw();
  } else if (!over && vHover_) {
    guardedStep([&] {
      if (MousePointer() != 0) setMousePointer(0);
    });
    vHover_ = false;
    vPressed_ = false;
    redraw();
  }
  // Comes after the box test, so a pointer that goes straight from the box to a link gets the hand
  // back after the reset above. The reset below spares the box, where the hand belongs too.
  if (!mdl_DrawButton::hLinkAtPoint(vLinks_, mdl_Colors::detail::roundEven(X), mdl_Colors::detail::roundEven(Y), false).empty()) {
    handCursor();
  } else if (!vHover_) {
    guardedStep([&] {
      if (MousePointer() != 0) setMousePointer(0);
    });
  }
}

// Polls whether the pointer is still over this window. REPEAT asks the queue for another call;
// when it is not set, because the pointer is elsewhere or there is no window, the polling ends.
void ctl_Option::leaveTest() {
  if (window() == 0) return;
  user::POINT p{};
  user::GetCursorPos(&p);
  if (user::WindowFromPoint(p) == window()) {
    mdl_GlobalExtern::hSharedEvents()->REPEAT = true;
    return;
  }
  vHover_ = false;
  vPressed_ = false;
  redraw();
}

// Fits the control to the text measured by the last drawing. With 15 twips per pixel and a content
// width of 99 pixels the control becomes (99 + 1) * 15 = 1500 twips wide. With WORDWRAP the width
// is left alone, because the line breaks depend on it, and only the height follows.
void ctl_Option::hAutoSize() {
  if (!vPainted_ || !autoSize_) return;
  guardedStep([&] {
    const double t = forms::screenObject()->TwipsPerPixelX();
    Ref<forms::Extender> e = ExtenderObject();
    // Compared with what is written, so an equal size is not written again (a host raising Resize
    // for every write would loop).
    const double w = (vContentWidth_ + 1) * t;
    const double h = (vContentHeight_ + 1) * t;
    if (!wordWrap_ && std::fabs(e->Width() - w) >= 0.5) e->setWidth(static_cast<float>(w));
    if (std::fabs(e->Height() - h) >= 0.5) e->setHeight(static_cast<float>(h));
  });
}

// ---- drawing ----------------------------------------------------------------------------------

void ctl_Option::drawFace() {
  // The drawing steps have separate guards, so one that fails costs its own part of the picture
  // and the later ones still run.
  ControlFaceSurface s(*this, drawSurface(), scaleSpaceOf());
  forms::DrawSurface& ds = drawSurface();
  // The colour of the surroundings: the form's, then the container's back colour, then its
  // border colour, each where it can be read.
  ObjectRef container;
  guardedStep([&] { container = Container(); });
  // The surroundings are looked up twice because the fallbacks differ: magenta for the background
  // that the mask is built on, the button face for the link shade.
  int32_t b = kOptMagenta;
  int32_t fill = static_cast<int32_t>(0x8000000Fu);
  guardedStep([&] { fill = mdl_GlobalExtern::hSystemColor(stavik::ID_SysColor_ButtonFace); });
  auto surroundings = [&](int32_t& colour) {
    guardedStep([&] {
      if (form() != nullptr) colour = form()->BackColor();
    });
    // Only members the container has are asked for: a missing one would raise on every redraw.
    for (const char* member : {"BackColor", "BorderColor"})
      guardedStep([&] {
        if (container && container->classInfo().member(member) != nullptr)
          colour = dispatch::get(container, member).toLong();
      });
  };
  surroundings(b);
  surroundings(fill);
  guardedStep([&] {
    auto c = optColors();
    vLinkFill_ = c->REAL(fill) == kOptWhite ? c->MIX(fill, 1, kOptWhite) : c->MIX(fill, 1, kOptBlack);
  });
  int32_t m = b;
  guardedStep([&] {
    m = optColors()->REAL(b);
    // The background is painted one step away from the real colour of the surroundings. White goes
    // down instead of up, as 16777215 + 1 would no longer be a 24-bit colour.
    m = m == kOptWhite ? m - 1 : m + 1;
  });
  vMaskBase_ = m;
  // With AutoRedraw on, the drawing goes into the control's lasting image, which updateMask reads
  // at the end. It therefore stays on until the mask is done.
  guardedStep([&] { letAutoRedraw(true); });
  guardedStep([&] { setScaleMode(kOptPixels); });
  double sw = 0, sh = 0;
  guardedStep([&] {
    sw = s.scaleWidth();
    sh = s.scaleHeight();
  });
  guardedStep([&] {
    s.box(0, 0, sw, sh, m, true);
    s.setCurrentX(0);
    s.setCurrentY(0);
  });
  vBoxSize_ = 13;
  vBoxLeft_ = 1;
  // For a height of 21 pixels the box starts at (21 - 13) / 2 = 4 in the middle row, at 2 in the
  // top row and at 21 - 15 = 6 in the bottom row. An alignment outside 0 to 11 keeps the previous
  // position.
  if (textAlign_ >= 0 && textAlign_ <= 3) vBoxTop_ = mdl_Colors::detail::roundEven((sh - 13) / 2);
  if (textAlign_ >= 4 && textAlign_ <= 7) vBoxTop_ = 2;
  if (textAlign_ >= 8 && textAlign_ <= 11) vBoxTop_ = mdl_Colors::detail::roundEven(sh) - 15;
  if (optBoxRight(textAlign_)) vBoxLeft_ = mdl_Colors::detail::roundEven(sw) - 15;
  guardedStep([&] { s.setFont(forms::FontDesc{"Marlett", 10, 400, false, false, false, 2}); });

  const bool radio = optionType_ == ID_OptionType_Radio;
  const bool half = optionValue_ == ID_OptionValue_HalfUnSelected || optionValue_ == ID_OptionValue_HalfSelected;
  guardedStep([&] {
    FaceRecord r;
    // The circle is 15 pixels wide against the box's 13 and starts one pixel earlier, so both have
    // the same centre: with vBoxLeft_ at 1, 0 + 7.5 and 1 + 6.5 are both 7.5.
    r.Left = radio ? vBoxLeft_ - 1 : vBoxLeft_;
    r.Top = radio ? vBoxTop_ - 1 : vBoxTop_;
    r.Width = r.Height = radio ? 15 : 13;
    r.RectSet = true;
    FaceStyle& st = r.Style;
    st.BorderStyle = radio ? 80 : 50;
    st.BorderFill = 0;
    const int32_t window = mdl_GlobalExtern::hSystemColor(stavik::ID_SysColor_WindowBackground);
    st.BorderColor = window;
    // The order sets the priority: the disabled colour is assigned after the half state's and so
    // wins, here and for the text colour below.
    if (!radio && half) st.BorderColor = mdl_GlobalExtern::hSystemColor(stavik::ID_SysColor_ButtonHilight);
    if (!ENABLED()) st.BorderColor = mdl_GlobalExtern::hSystemColor(stavik::ID_SysColor_ButtonShadow);
    st.BorderColor2 = ENABLED() ? window : mdl_GlobalExtern::hSystemColor(stavik::ID_SysColor_ButtonShadow);
    st.BackColor = m;
    st.BackStyle = 1;
    st.TextAlign = 3;
    st.TextColor = kOptBlack;
    if (half) st.TextColor = mdl_GlobalExtern::hSystemColor(stavik::ID_SysColor_ButtonShadow);
    if (!ENABLED()) st.TextColor = mdl_GlobalExtern::hSystemColor(stavik::ID_SysColor_ButtonShadowDark);
    // In Marlett the letter "a" is a check mark. HalfSelected shows it in the shadow colour,
    // HalfUnSelected shows no mark, and a radio button gets its dot from the circle below.
    st.Text = !radio && (optionValue_ == ID_OptionValue_Selected || optionValue_ == ID_OptionValue_HalfSelected)
                  ? "a"
                  : "";
    // The disabled look comes from the colours chosen above, so the face itself counts as enabled.
    st.Enabled = true;
    // The mark is drawn in Marlett: the surface's font above, and the same as the face's own font
    // (without one the drawing core raises, and unwinds, on every redraw).
    if (!marlett_) {
      auto f = make<draw::StdFont>();
      f->setName("Marlett");
      // Currency holds ten-thousandths, so 100000 is 10 points, the size set on the surface above.
      f->setSize(Currency::fromScaled(100000));
      marlett_ = f;
    }
    st.TextFont = marlett_;
    mdl_DrawButton::hDrawFace(hDC(), s, r, vHover_, vPressed_, false, vLinks_);
  });
  guardedStep([&] { setScaleMode(kOptPixels); });
  const double cx = vBoxLeft_ + 5.5, cy = vBoxTop_ + 5.5;
  if (radio && optionValue_ == ID_OptionValue_Selected) {
    guardedStep([&] {
      ds.setFillStyle(forms::vbFSSolid);
      ds.setFillColor(kOptBlack);
      ds.circle(cx, cy, 2.5, kOptGrey);
    });
    // In a guard of its own, so the fill is switched off even if the dot failed; a solid fill
    // would make the hover circle below cover the button.
    guardedStep([&] { ds.setFillStyle(forms::vbFSTransparent); });
  }
  if (vHover_) {
    guardedStep([&] {
      if (radio)
        ds.circle(cx, cy, 6.5, kOptBlack);
      else
        s.box(vBoxLeft_, vBoxTop_, vBoxLeft_ + 12, vBoxTop_ + 12, kOptBlack, false);
    });
  }
  guardedStep([&] {
    s.setForeColor(ENABLED() ? textColor_ : mdl_GlobalExtern::hSystemColor(stavik::ID_SysColor_ButtonShadow));
  });
  guardedStep([&] {
    Ref<draw::StdFont> f = font();
    s.setFont(forms::FontDesc{f->Name(), static_cast<double>(f->Size().scaled) / 10000.0, f->Bold() ? 700 : 400,
                              f->Italic(), f->Underline(), f->Strikethrough(), 0});
  });
  guardedStep([&] {
    const bool right = optBoxRight(textAlign_);
    // The text gets the side opposite the box: at 100 pixels wide it runs from 19 to 97 beside a
    // left box and from 2 to 81 beside a right one.
    const int32_t x1 = right ? 2 : 19;
    const int32_t x2 = right ? mdl_Colors::detail::roundEven(sw - 19) : mdl_Colors::detail::roundEven(sw - 3);
    stavik::mdl_Draw::hDrawTaggedText(Variant(s.device()), x1, 1, x2, mdl_Colors::detail::roundEven(sh - 2), text_, vLinks_, textAlign_,
                                      vMarkLinks_, vLinkFill_, wordWrap_, false, 0, true);
    // The measurements belong to the last text drawn by the module, so they are read right after
    // the call. The 19 pixels added are the column of the box.
    vContentWidth_ = stavik::mdl_Draw::vLastWidth() + 19;
    vContentHeight_ = stavik::mdl_Draw::vLastHeight();
  });
  if (vFocus_) {
    guardedStep([&] {
      const bool right = optBoxRight(textAlign_);
      const int32_t w = mdl_Colors::detail::roundEven(sw), h = mdl_Colors::detail::roundEven(sh);
      // Frames the text and leaves out the box: at 100 pixels wide from 17 to 100, or from 0 to 83
      // with the box on the right. DrawFocusRect inverts pixels, so it relies on the background
      // having been repainted in this pass.
      gdi::RECT rc{right ? 0 : 17, 0, right ? w - 17 : w, h - 1};
      gdi::DrawFocusRect(static_cast<gdi::HDC>(hDC()), &rc);
    });
  }
  // Must follow the last drawing step, since the mask is taken from the finished image.
  guardedStep([&] { updateMask(); });
  followFrame();
  guardedStep([&] { letAutoRedraw(false); });
  // Set only with a window: without one no paint would come to clear the flag, and the first real
  // paint later would be skipped.
  ownPaint_ = window() != 0;
}

void ctl_Option::updateMask() {
  // With BACKSTYLE 1 the background colour itself is masked out and the surroundings show through;
  // otherwise the mask is magenta and the painted background stays visible.
  const int32_t maskColor = backStyle_ == 1 ? vMaskBase_ : kOptMagenta;
  draw::Picture image = drawSurface().image();
  const draw::Image& pixels = image.image();
  // An unchanged picture leaves the mask as it is. The width is compared as well because the same
  // pixel list can describe another shape: 200 equal pixels may be 20 by 10 or 10 by 20.
  if (maskColor == shapeColor_ && pixels.width == shapeWidth_ && pixels.pixels == shapePixels_) return;
  shapeColor_ = maskColor;
  shapeWidth_ = pixels.width;
  shapePixels_ = pixels.pixels;
  ++maskUpdates_;
  if (MaskColor() != maskColor) setMaskColor(maskColor);
  // Moves the image away, so pixels must not be used after this; the copies for the next
  // comparison were taken above.
  setMaskPicture(make<draw::StdPicture>(std::move(image)));
}

}  // namespace zrv::kavrin
