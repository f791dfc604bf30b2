/*
 * Builds property pages that edit the border, picture, text and script members of the selected
 * controls. PannelPageBase supplies the parts: place creates an input and records it under its
 * page-local name, and textOf, ticked and showSwitch find it again through input. Both pages run
 * the same course: Initialize places and fills the inputs, SelectionChanged loads them from the
 * first selected control, and ApplyChanges writes them to every selected one. reading_ keeps that
 * loading from marking the page as changed, and files picked from disk are only remembered by path
 * until an apply loads them.
 */
#include "controls/foundation/pag_Pannel.h"

#include <cmath>
#include <utility>

#include "classlib/ui/cls_Dialog.h"
#include "controls/Library.h"
#include "controls/foundation/PageTools.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/ListControls.h"

namespace zrv::kavrin {

ZRV_CLASS(pag_Pannel, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }
ZRV_CLASS(pag_Pannel2, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }

namespace {

constexpr const char* kLibraryTip = "Symbol aus Quorvel Resource Library verwenden";
constexpr const char* kPickTip = "Symbol aus Quorvel Resource Library ausw\xE4hlen";

Variant get(const ObjectRef& control, const char* member) { return dispatch::get(control, member); }

}  // namespace

// Turns each comma into a point before the number is read, so "1,5" and "1.5" give the same
// factor.
double pageNumber(const std::string& pText) {
  std::string t = pText;
  for (char& ch : t)
    if (ch == ',') ch = '.';
  return mdl_Tools::hLeadingNumber(t);
}

// ---- shared -----------------------------------------------------------------------------------

forms::Control& PannelPageBase::input(const std::string& name) {
  // A linear search by the name given to place, without the address suffix; if a name was used
  // twice, the first one wins. An unknown name raises, so inputs can be used only after
  // PropertyPage_Initialize has placed them.
  for (const auto& [n, c] : inputs_)
    if (n == name) return *c;
  raise(err::ObjectNotSet, "PropertyPage", "No input " + name);
}

forms::Control& PannelPageBase::place(const char* progId, const char* name, float left, float top, float width,
                                      float height) {
  // The host holds every page's inputs on one form: the page's own names stay page-local.
  forms::Control& c = addPageControl(progId, std::string(name) + "_" + std::to_string(reinterpret_cast<uintptr_t>(this)), &back());
  c.Move(left, top, width, height);
  c.setFontName("Tahoma");  // the library's pages write in Tahoma 8.25
  c.setFontSize(8.25f);
  inputs_.emplace_back(name, &c);
  return c;
}

forms::Control& PannelPageBase::back() {
  // Created when the first input is placed and then reused, so all inputs of the page share one
  // background.
  if (back_ == nullptr) back_ = &hPageBack(*this, "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
  return *back_;
}

// Labels go through place as well, so they too are kept by name and must not reuse an input's
// name.
void PannelPageBase::label(const char* name, const char* caption, float left, float top, bool bold) {
  forms::Control& l = place("VB.Label", name, left, top, 960, 255);
  dispatch::let(l.self(), "Caption", Variant(caption));
  if (bold) dispatch::let(l.self(), "FontBold", Variant(true));
}

// left is the position of the box; the caption starts 1020 before it, so a box at 1140 has its
// label at 120. The label's name is "lbl" plus the box's name, which keeps the two apart in
// inputs_.
forms::Control& PannelPageBase::check(const char* name, const char* caption, float left, float top) {
  label((std::string("lbl") + name).c_str(), caption, left - 1020, top);
  forms::Control& c = place("VB.CheckBox", name, left, top, 255, 255);
  own_.emplace_back(c.Click.connect([this] {
    if (!reading_) setChanged(true);
  }));
  return c;
}

forms::Control& PannelPageBase::combo(const char* name, const char* caption, float left, float top, float width,
                                      bool listOnly) {
  if (caption != nullptr) label((std::string("lbl") + name).c_str(), caption, left - 1020, top);
  forms::Control& c = place("VB.ComboBox", name, left, top, width, 315);
  // Style 2 is the drop-down list of the VB combo box: the user can pick an entry but not type
  // one.
  if (listOnly) guardedStep([&] { dynamic_cast<forms::ComboBox&>(c).setStyle(2); });
  // Picking an entry and typing text arrive as different events, so both are connected to the same
  // mark.
  for (Event<>* e : {&c.Click, &c.Change})
    own_.emplace_back(e->connect([this] {
      if (!reading_) setChanged(true);
    }));
  return c;
}

forms::Control& PannelPageBase::glyphButton(const char* name, const char* glyph, float left, float top, float width,
                                            float height, const char* tip) {
  forms::Control& b = place("VB.CommandButton", name, left, top, width, height);
  dispatch::let(b.self(), "Caption", Variant(glyph));
  guardedStep([&] {
    // place has already set Tahoma, so the font is changed afterwards. In Marlett, plain
    // characters such as "r" and "3" are drawn as symbols.
    b.setFontName("Marlett");
    b.setFontSize(9.75f);
  });
  b.setToolTipText(tip);
  return b;
}

std::string PannelPageBase::textOf(const char* box) { return dispatch::get(input(box).self(), "Text").toString(); }

void PannelPageBase::setTextOf(const char* box, const std::string& text) {
  dispatch::let(input(box).self(), "Text", Variant(text));
}

void PannelPageBase::showSwitch(const ObjectRef& control, const char* member, const char* box) {
  guardedStep([&] {
    // A VB True reads as -1 while a ticked check box has the value 1, so the sign is dropped: -1
    // becomes 1 and 0 stays 0.
    const int16_t v = static_cast<int16_t>(std::abs(get(control, member).toLong()));
    dispatch::let(input(box).self(), "Value", Variant(v));
  });
}

bool PannelPageBase::ticked(const char* box) { return dispatch::get(input(box).self(), "Value").toLong() != 0; }

// ---- the appearance page ----------------------------------------------------------------------

PicturePageBase::PicturePageBase(const PicturePageLayout& layout) : layout_(layout) {
  setCaption("Aussehen");
  setPageSize(6630, 4770);
}

void PicturePageBase::PropertyPage_Initialize() {
  // Rows whose place depends on the page come from layout_. With the pressed box at 2700,
  // pag_Pannel starts the style row at 3000; a layout without that box can move the lower rows up.
  const PicturePageLayout& at = layout_;
  label("lbl_Border", "Rahmen:", 120, 1440, true);
  check("opt_BorderShadow", "Schatten", 1140, 1680);
  check("opt_BorderStatic", "Statisch", 1140, 2040);
  check("opt_BorderFocus", "Focus", 1140, 2400);
  // The literal is split so that the c of "ckt" is not read as part of the hex escape.
  if (at.pressed) check("opt_Pressed", "Gedr\xFC" "ckt", 1140, 2700);
  combo("lst_BorderStyle", "Style", 1140, at.styleTop, 1650, true);
  combo("lst_BorderFill", "F\xFCllung", 1140, at.fillTop, 1650, true);
  label("lbl_Pattern", "Muster:", 120, at.patternTop, true);
  label("lbl_BackPic", "Bild/VB", 120, at.backPicTop);
  glyphButton("but_BackPicSel", "3", 1080, at.backPicTop, 675, 315, "Symbol aus Datei laden");
  combo("txt_PictureBack", "Bild/QV", 1080, at.backBoxTop, 1545, false).setToolTipText(kLibraryTip);
  glyphButton("but_PictureBackClear", "r", 2595, at.backBoxTop + 30, 255, 250, "Kein Symbol");
  glyphButton("but_PictureBackSel", "3", 2850, at.backBoxTop + 30, 255, 250, kPickTip);
  label("lbl_Icon", "Symbol:", 2940, 1440, true);
  label("lbl_IconPic", "Icon/VB", at.iconPicLeft, 1680);
  glyphButton("but_IconPicLoad", "3", 3900, 1680, 675, 315, "Symbol aus Datei laden");
  combo("txt_PictureIcon", "Icon/QV", 3900, 2040, 1545, false).setToolTipText(kLibraryTip);
  glyphButton("but_IconClear", "r", 5415, 2070, 255, 250, "Kein Symbol");
  glyphButton("but_IconSel", "3", 5670, 2070, 255, 250, kPickTip);
  combo("txt_PictureFactor", "Faktor", 3900, 2460, 1545, false)
      .setToolTipText("Streckungsfaktor f\xFCr Symbol (Nachkommastellen erlaubt)");
  combo("lst_PicturePos", "Position", 3900, 2880, 1545, true);
  check("opt_Cache", "Cache", 3900, 3300).setToolTipText("Symbol im Arbeitsspeicher behalten");

  // Connected after the inputs are placed, because input raises for a name it does not know yet.
  own_.emplace_back(input("but_IconPicLoad").Click.connect([this] { iconFileClicked(); }));
  own_.emplace_back(input("but_BackPicSel").Click.connect([this] { backFileClicked(); }));
  own_.emplace_back(input("but_IconSel").Click.connect([this] { iconLibraryClicked(); }));
  own_.emplace_back(input("but_PictureBackSel").Click.connect([this] { backLibraryClicked(); }));
  own_.emplace_back(input("but_IconClear").Click.connect([this] { setTextOf("txt_PictureIcon", ""); }));
  own_.emplace_back(input("but_PictureBackClear").Click.connect([this] { setTextOf("txt_PictureBack", ""); }));

  // The positions of the picture list: the two sides and top, bottom and middle.
  const ObjectRef pos = input("lst_PicturePos").self();
  mdl_Tools::hFillPictureSide(pos);
  for (const char* e : {"2: Oben", "3: Unten", "4: Mitte"}) dispatch::invoke(pos, "AddItem", std::string(e));
  mdl_Tools::hFillIcons(input("txt_PictureIcon").self());
  mdl_Tools::hFillPictureFactors(input("txt_PictureFactor").self());
  mdl_Tools::hFillIcons(input("txt_PictureBack").self());
  mdl_Tools::hFillBorderStyles(input("lst_BorderStyle").self());
  mdl_Tools::hFillBorderFills(input("lst_BorderFill").self());
  // Comes last so that changes raised by filling the lists do not leave a fresh page marked as
  // changed.
  setChanged(false);
}

void PicturePageBase::PropertyPage_SelectionChanged() {
  // With nothing selected the page keeps the values it last showed, since there is no first
  // control to read.
  if (SelectedCount() == 0) return;
  const ObjectRef c = SelectedControls(0);
  reading_ = true;
  showSwitch(c, "BorderShadow", "opt_BorderShadow");
  showSwitch(c, "BorderStatic", "opt_BorderStatic");
  showSwitch(c, "BorderFocus", "opt_BorderFocus");
  guardedStep([&] { mdl_Tools::hListSelect(input("lst_BorderStyle").self(), get(c, "BORDERSTYLE").toLong()); });
  guardedStep([&] { mdl_Tools::hListSelect(input("lst_BorderFill").self(), get(c, "BorderFill").toLong()); });
  if (layout_.pressed) showSwitch(c, "BorderPressed", "opt_Pressed");
  // A file picked for the previous selection must not be applied to the new one.
  vIconFile_.clear();
  guardedStep([&] { setTextOf("txt_PictureIcon", get(c, "PICTUREICON").toString()); });
  guardedStep([&] { setTextOf("txt_PictureFactor", Variant(get(c, "PictureFactor").toDouble()).toString()); });
  guardedStep([&] {
    // A position the list lacks leaves it without a selection, so an apply keeps it.
    const ObjectRef pos = input("lst_PicturePos").self();
    dispatch::let(pos, "ListIndex", Variant(int32_t{-1}));
    mdl_Tools::hListSelect(pos, get(c, "PicturePos").toLong());
  });
  showSwitch(c, "PictureCache", "opt_Cache");
  vBackFile_.clear();
  guardedStep([&] { setTextOf("txt_PictureBack", get(c, "PictureBack").toString()); });
  reading_ = false;
  setChanged(false);
}

void PicturePageBase::PropertyPage_ApplyChanges() {
  const std::string back = textOf("txt_PictureBack");
  const std::string icon = textOf("txt_PictureIcon");
  const double factor = pageNumber(textOf("txt_PictureFactor"));
  // ListIndex is -1 when no position is selected; PicturePos is then not written to any selected
  // control. Index 0 already counts as chosen.
  const bool posChosen = dispatch::get(input("lst_PicturePos").self(), "ListIndex").toLong() >= 0;
  for (int32_t i = 0; i < SelectedCount(); ++i) {
    const ObjectRef c = SelectedControls(i);
    // The value is worked out before guardedStep starts, so only the write itself runs inside the
    // step; an error from ticked or hListValue would leave the loop.
    auto let = [&](const char* member, const Variant& v) { guardedStep([&] { dispatch::let(c, member, v); }); };
    let("BorderShadow", ticked("opt_BorderShadow"));
    let("BorderStatic", ticked("opt_BorderStatic"));
    let("BORDERSTYLE", mdl_Tools::hListValue(input("lst_BorderStyle").self()));
    let("BorderFocus", ticked("opt_BorderFocus"));
    if (layout_.pressed) let("BorderPressed", ticked("opt_Pressed"));
    let("BorderFill", mdl_Tools::hListValue(input("lst_BorderFill").self()));
    // Without a picked file PictureBackPic is not assigned at all. A picture is an object, so it
    // goes in by set where the plain values use let, and LoadPicture is called anew for each
    // control.
    if (!vBackFile_.empty()) guardedStep([&] { dispatch::set(c, "PictureBackPic", draw::LoadPicture(vBackFile_)); });
    let("PictureBack", back);
    if (!vIconFile_.empty()) guardedStep([&] { dispatch::set(c, "PICTUREICONPIC", draw::LoadPicture(vIconFile_)); });
    let("PICTUREICON", icon);
    if (posChosen) let("PicturePos", mdl_Tools::hListValue(input("lst_PicturePos").self()));
    let("PictureFactor", factor);
    let("PictureCache", ticked("opt_Cache"));
  }
}

// The name is compared in upper case, so its spelling does not matter. An icon goes to the library
// dialog and a background to the file dialog; other names return before anything is written.
void PicturePageBase::PropertyPage_EditProperty(const std::string& PropertyName) {
  const std::string name = upper(PropertyName);
  if (name == "PICTUREICON") {
    iconLibraryClicked();
  } else if (name == "PICTUREBACK") {
    backFileClicked();
  } else {
    return;
  }
  // Runs even when the dialog was cancelled, and writes all inputs of the page, not just the one
  // property.
  PropertyPage_ApplyChanges();
}

void PicturePageBase::iconFileClicked() {
  const std::string file = mdl_Tools::hBrowseFile("*.ico;*.bmp;*.gif", "Icon bitmap", "Bitmaps|*.ico;*.bmp;*.gif");
  if (file.empty()) return;
  vIconFile_ = file;
  // The apply writes the icon name after the file's picture, so an old library name must not stay
  // in the box.
  setTextOf("txt_PictureIcon", "");
  // Marked by hand, because an icon box that was already empty has no text change to report.
  setChanged(true);
}

void PicturePageBase::backFileClicked() {
  const std::string file = mdl_Tools::hBrowseFile("*.bmp;*.gif", "Header bitmap", "Bitmaps|*.bmp;*.gif");
  if (file.empty()) return;
  vBackFile_ = file;
  // No input shows the chosen file, so nothing else here would mark the page.
  setChanged(true);
}

void PicturePageBase::iconLibraryClicked() {
  guardedStep([&] {
    forms::Control& box = input("txt_PictureIcon");
    // The dialog is handed the name now in the box, and an empty answer leaves that name in place.
    const std::string chosen = mdl_GlobalExtern::hDialog()->ICON(dispatch::get(box.self(), "Text").toString(), "", 0);
    if (!chosen.empty()) dispatch::let(box.self(), "Text", Variant(chosen));
  });
}

void PicturePageBase::backLibraryClicked() {
  guardedStep([&] {
    forms::Control& box = input("txt_PictureBack");
    const std::string chosen = mdl_GlobalExtern::hDialog()->ICON(dispatch::get(box.self(), "Text").toString(), "", 0);
    if (!chosen.empty()) dispatch::let(box.self(), "Text", Variant(chosen));
  });
}

// ---- pag_Pannel -------------------------------------------------------------------------------

pag_Pannel::pag_Pannel()
    : PicturePageBase({.pressed = true,
                       .styleTop = 3000,
                       .fillTop = 3360,
                       .patternTop = 3660,
                       .backPicTop = 3900,
                       .backBoxTop = 4260,
                       .iconPicLeft = 2940}) {}

// ---- pag_Pannel2 ------------------------------------------------------------------------------

pag_Pannel2::pag_Pannel2() {
  // The doubled sign stands for one visible "&", as a single one in a caption marks an access key.
  setCaption("Text && Spezial");
  setPageSize(6630, 4770);
}

void pag_Pannel2::PropertyPage_Initialize() {
  label("lbl_Text", "Text:", 120, 1440, true);
  check("opt_TextBorder", "Rahmen", 1140, 1800);
  combo("txt_Text", "Text", 1140, 2100, 1650, false);
  combo("lst_TextAlign", "Ausricht.", 1140, 2460, 1650, true);
  label("lbl_Special", "Spezial:", 3000, 1440, true);
  check("opt_RamSensitive", "Ramsens", 4020, 1800);
  check("opt_AllRefresh", "AllRefresh", 4020, 2100);
  combo("txt_Script", "Script", 4020, 2400, 1965, false);
  mdl_Tools::hFillTextAlign(input("lst_TextAlign").self());
  mdl_Tools::hFillButtonTexts(input("txt_Text").self());
  mdl_Tools::hFillButtonScripts(input("txt_Script").self());
  setChanged(false);
}

void pag_Pannel2::PropertyPage_SelectionChanged() {
  if (SelectedCount() == 0) return;
  const ObjectRef c = SelectedControls(0);
  reading_ = true;
  showSwitch(c, "TEXTBORDER", "opt_TextBorder");
  guardedStep([&] { setTextOf("txt_Text", get(c, "TEXT").toString()); });
  guardedStep([&] { mdl_Tools::hListSelect(input("lst_TextAlign").self(), get(c, "TEXTALIGN").toLong()); });
  showSwitch(c, "RamSensitive", "opt_RamSensitive");
  guardedStep([&] { setTextOf("txt_Script", get(c, "SCRIPT").toString()); });
  showSwitch(c, "AllRefresh", "opt_AllRefresh");
  reading_ = false;
  setChanged(false);
}

void pag_Pannel2::PropertyPage_ApplyChanges() {
  // With no selection the loop does not run and nothing is written. The inputs are read again for
  // each control, unlike the appearance page, which reads its texts once before the loop.
  for (int32_t i = 0; i < SelectedCount(); ++i) {
    const ObjectRef c = SelectedControls(i);
    auto let = [&](const char* member, const Variant& v) { guardedStep([&] { dispatch::let(c, member, v); }); };
    let("TEXTBORDER", ticked("opt_TextBorder"));
    let("TEXT", textOf("txt_Text"));
    let("TEXTALIGN", mdl_Tools::hListValue(input("lst_TextAlign").self()));
    let("RamSensitive", ticked("opt_RamSensitive"));
    let("SCRIPT", textOf("txt_Script"));
    let("AllRefresh", ticked("opt_AllRefresh"));
  }
}

}  // namespace zrv::kavrin
