#include "controls/buttons/pag_Button.h"

#include <utility>

#include "classlib/ui/cls_Dialog.h"
#include "controls/Library.h"
#include "controls/foundation/PageTools.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/draw/PictureObject.h"

namespace zrv::kavrin {

ZRV_CLASS(pag_Button, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }
ZRV_CLASS(pag_Button2, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }

namespace {

constexpr const char* kBtnLibraryTip = "Symbol aus Quorvel Resource Library verwenden";
constexpr const char* kBtnPickTip = "Symbol aus Quorvel Resource Library ausw\xE4hlen";

template <class F>
void btnPageGuarded(F&& step) {
  try {
    std::forward<F>(step)();
  } catch (const std::exception&) {
  }
}

Variant btnPageGet(const ObjectRef& control, const char* member) { return dispatch::get(control, member); }

}  // namespace

// ---- pag_Button -------------------------------------------------------------------------------

pag_Button::pag_Button() {
  setCaption("Aussehen");
  setPageSize(6630, 4770);
}

void pag_Button::PropertyPage_Initialize() {
  label("lbl_Border", "Rahmen:", 120, 1440, true);
  check("opt_BorderShadow", "Schatten", 1140, 1680);
  check("opt_BorderStatic", "Statisch", 1140, 2040);
  check("opt_BorderFocus", "Focus", 1140, 2400);
  combo("lst_BorderStyle", "Style", 1140, 2700, 1650, true);
  combo("lst_BorderFill", "F\xFCllung", 1140, 3120, 1650, true);
  label("lbl_Pattern", "Muster:", 120, 3480, true);
  label("lbl_BackPic", "Bild/VB", 120, 3780);
  glyphButton("but_BackPicSel", "3", 1080, 3780, 675, 315, "Symbol aus Datei laden");
  combo("txt_PictureBack", "Bild/QV", 1080, 4140, 1545, false).setToolTipText(kBtnLibraryTip);
  glyphButton("but_PictureBackClear", "r", 2595, 4170, 255, 250, "Kein Symbol");
  glyphButton("but_PictureBackSel", "3", 2850, 4170, 255, 250, kBtnPickTip);
  label("lbl_Icon", "Symbol:", 2940, 1440, true);
  label("lbl_IconPic", "Icon/VB", 2880, 1680);
  glyphButton("but_IconPicLoad", "3", 3900, 1680, 675, 315, "Symbol aus Datei laden");
  combo("txt_PictureIcon", "Icon/QV", 3900, 2040, 1545, false).setToolTipText(kBtnLibraryTip);
  glyphButton("but_IconClear", "r", 5415, 2070, 255, 250, "Kein Symbol");
  glyphButton("but_IconSel", "3", 5670, 2070, 255, 250, kBtnPickTip);
  combo("txt_PictureFactor", "Faktor", 3900, 2460, 1545, false)
      .setToolTipText("Streckungsfaktor f\xFCr Symbol (Nachkommastellen erlaubt)");
  combo("lst_PicturePos", "Position", 3900, 2880, 1545, true);
  check("opt_Cache", "Cache", 3900, 3300).setToolTipText("Symbol im Arbeitsspeicher behalten");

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
  setChanged(false);
}

void pag_Button::PropertyPage_SelectionChanged() {
  if (SelectedCount() == 0) return;
  const ObjectRef c = SelectedControls(0);
  reading_ = true;
  showSwitch(c, "BorderShadow", "opt_BorderShadow");
  showSwitch(c, "BorderStatic", "opt_BorderStatic");
  showSwitch(c, "BorderFocus", "opt_BorderFocus");
  btnPageGuarded([&] { mdl_Tools::hListSelect(input("lst_BorderStyle").self(), btnPageGet(c, "BORDERSTYLE").toLong()); });
  btnPageGuarded([&] { mdl_Tools::hListSelect(input("lst_BorderFill").self(), btnPageGet(c, "BorderFill").toLong()); });
  vIconFile_.clear();
  btnPageGuarded([&] { setTextOf("txt_PictureIcon", btnPageGet(c, "PICTUREICON").toString()); });
  btnPageGuarded([&] { setTextOf("txt_PictureFactor", Variant(btnPageGet(c, "PictureFactor").toDouble()).toString()); });
  btnPageGuarded([&] {
    // A position the list lacks leaves it without a selection, so an apply keeps it.
    const ObjectRef pos = input("lst_PicturePos").self();
    dispatch::let(pos, "ListIndex", Variant(int32_t{-1}));
    mdl_Tools::hListSelect(pos, btnPageGet(c, "PicturePos").toLong());
  });
  showSwitch(c, "PictureCache", "opt_Cache");
  vBackFile_.clear();
  btnPageGuarded([&] { setTextOf("txt_PictureBack", btnPageGet(c, "PictureBack").toString()); });
  reading_ = false;
  setChanged(false);
}

void pag_Button::PropertyPage_ApplyChanges() {
  const std::string back = textOf("txt_PictureBack");
  const std::string icon = textOf("txt_PictureIcon");
  const double factor = pageNumber(textOf("txt_PictureFactor"));
  const bool posChosen = dispatch::get(input("lst_PicturePos").self(), "ListIndex").toLong() >= 0;
  for (int32_t i = 0; i < SelectedCount(); ++i) {
    const ObjectRef c = SelectedControls(i);
    auto let = [&](const char* member, const Variant& v) { btnPageGuarded([&] { dispatch::let(c, member, v); }); };
    let("BorderShadow", ticked("opt_BorderShadow"));
    let("BorderStatic", ticked("opt_BorderStatic"));
    let("BORDERSTYLE", mdl_Tools::hListValue(input("lst_BorderStyle").self()));
    let("BorderFocus", ticked("opt_BorderFocus"));
    let("BorderFill", mdl_Tools::hListValue(input("lst_BorderFill").self()));
    if (!vBackFile_.empty()) btnPageGuarded([&] { dispatch::set(c, "PictureBackPic", draw::LoadPicture(vBackFile_)); });
    let("PictureBack", back);
    if (!vIconFile_.empty()) btnPageGuarded([&] { dispatch::set(c, "PICTUREICONPIC", draw::LoadPicture(vIconFile_)); });
    let("PICTUREICON", icon);
    if (posChosen) let("PicturePos", mdl_Tools::hListValue(input("lst_PicturePos").self()));
    let("PictureFactor", factor);
    let("PictureCache", ticked("opt_Cache"));
  }
}

void pag_Button::PropertyPage_EditProperty(const std::string& PropertyName) {
  const std::string name = upper(PropertyName);
  if (name == "PICTUREICON") {
    iconLibraryClicked();
  } else if (name == "PICTUREBACK") {
    backFileClicked();
  } else {
    return;
  }
  PropertyPage_ApplyChanges();
}

void pag_Button::iconFileClicked() {
  const std::string file = mdl_Tools::hBrowseFile("*.ico;*.bmp;*.gif", "Icon bitmap", "Bitmaps|*.ico;*.bmp;*.gif");
  if (file.empty()) return;
  vIconFile_ = file;
  setTextOf("txt_PictureIcon", "");
  setChanged(true);
}

void pag_Button::backFileClicked() {
  const std::string file = mdl_Tools::hBrowseFile("*.bmp;*.gif", "Header bitmap", "Bitmaps|*.bmp;*.gif");
  if (file.empty()) return;
  vBackFile_ = file;
  setChanged(true);
}

void pag_Button::iconLibraryClicked() {
  btnPageGuarded([&] {
    forms::Control& box = input("txt_PictureIcon");
    const std::string chosen = mdl_GlobalExtern::hDialog()->ICON(dispatch::get(box.self(), "Text").toString(), "", 0);
    if (!chosen.empty()) dispatch::let(box.self(), "Text", Variant(chosen));
  });
}

void pag_Button::backLibraryClicked() {
  btnPageGuarded([&] {
    forms::Control& box = input("txt_PictureBack");
    const std::string chosen = mdl_GlobalExtern::hDialog()->ICON(dispatch::get(box.self(), "Text").toString(), "", 0);
    if (!chosen.empty()) dispatch::let(box.self(), "Text", Variant(chosen));
  });
}

// ---- pag_Button2 ------------------------------------------------------------------------------

pag_Button2::pag_Button2() {
  setCaption("Text && Spezial");
  setPageSize(6630, 4770);
}

void pag_Button2::PropertyPage_Initialize() {
  label("lbl_Text", "Text:", 120, 1440, true);
  check("opt_TextBorder", "Rahmen", 1140, 1800);
  combo("txt_Text", "Text", 1140, 2100, 1650, false);
  combo("lst_TextAlign", "Ausricht.", 1140, 2460, 1650, true);
  label("lbl_Drop", "Drop-Down:", 2940, 1440, true);
  forms::Control& dropButton = check("opt_DropButton", "Dropfl\xE4" "che", 4020, 1800);
  forms::Control& dropSeperate = check("opt_DropSeperate", "Geteilt", 4020, 2100);
  label("lbl_Special", "Spezial:", 3000, 2880, true);
  check("opt_RamSensitive", "Ramsens", 4020, 3240);
  combo("txt_Script", "Script", 4020, 3540, 1965, false);

  // The drop area must be on for a split button.
  own_.emplace_back(dropButton.Click.connect([this] {
    if (reading_ || ticked("opt_DropButton")) return;
    dispatch::let(input("opt_DropSeperate").self(), "Value", Variant(int16_t{0}));
  }));
  own_.emplace_back(dropSeperate.Click.connect([this] {
    if (reading_ || !ticked("opt_DropSeperate")) return;
    dispatch::let(input("opt_DropButton").self(), "Value", Variant(int16_t{1}));
  }));

  mdl_Tools::hFillTextAlign(input("lst_TextAlign").self());
  mdl_Tools::hFillButtonTexts(input("txt_Text").self());
  mdl_Tools::hFillButtonScripts(input("txt_Script").self());
  setChanged(false);
}

void pag_Button2::PropertyPage_SelectionChanged() {
  if (SelectedCount() == 0) return;
  const ObjectRef c = SelectedControls(0);
  reading_ = true;
  showSwitch(c, "TEXTBORDER", "opt_TextBorder");
  btnPageGuarded([&] { setTextOf("txt_Text", btnPageGet(c, "TEXT").toString()); });
  btnPageGuarded([&] { mdl_Tools::hListSelect(input("lst_TextAlign").self(), btnPageGet(c, "TEXTALIGN").toLong()); });
  showSwitch(c, "DropButton", "opt_DropButton");
  showSwitch(c, "DropSeperate", "opt_DropSeperate");
  showSwitch(c, "RamSensitive", "opt_RamSensitive");
  btnPageGuarded([&] { setTextOf("txt_Script", btnPageGet(c, "SCRIPT").toString()); });
  reading_ = false;
  setChanged(false);
}

void pag_Button2::PropertyPage_ApplyChanges() {
  for (int32_t i = 0; i < SelectedCount(); ++i) {
    const ObjectRef c = SelectedControls(i);
    auto let = [&](const char* member, const Variant& v) { btnPageGuarded([&] { dispatch::let(c, member, v); }); };
    let("TEXTBORDER", ticked("opt_TextBorder"));
    let("TEXT", textOf("txt_Text"));
    let("TEXTALIGN", mdl_Tools::hListValue(input("lst_TextAlign").self()));
    let("DropButton", ticked("opt_DropButton"));
    let("DropSeperate", ticked("opt_DropSeperate"));
    let("RamSensitive", ticked("opt_RamSensitive"));
    let("SCRIPT", textOf("txt_Script"));
  }
}

}  // namespace zrv::kavrin
