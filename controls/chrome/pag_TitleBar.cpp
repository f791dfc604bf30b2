/*
 * Edits border, text, icon and background pattern of the selected controls through boxes whose
 * names tie the methods together: PropertyPage_Initialize creates them,
 * PropertyPage_SelectionChanged fills them from the first selected control and
 * PropertyPage_ApplyChanges writes them to the selected controls in turn. Icon and pattern each
 * have two sources, a library path held in its box and a picture file whose name is kept in a
 * member until the selection changes. Pictures are loaded only when the page is applied.
 */
#include "controls/chrome/pag_TitleBar.h"

#include "classlib/ui/cls_Dialog.h"
#include "controls/Library.h"
#include "controls/foundation/PageTools.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "platform/draw/PictureObject.h"

namespace zrv::kavrin {

ZRV_CLASS(pag_TitleBar, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }

namespace {

constexpr const char* kTbLibraryTip = "Symbol aus Quorvel Resource Library verwenden";
constexpr const char* kTbPickTip = "Symbol aus Quorvel Resource Library ausw\xE4hlen";

}  // namespace

pag_TitleBar::pag_TitleBar() {
  setCaption("Aussehen");
  setPageSize(6630, 4770);
}

void pag_TitleBar::PropertyPage_Initialize() {
  label("Label2", "Rahmen:", 120, 1440, true);
  combo("lst_BorderSize", "Size", 1140, 1620, 1650, true);
  combo("lst_BorderStyle", "Style", 1140, 1980, 1650, true);
  label("Label17", "Text:", 120, 2400, true);
  check("opt_TextBorder", "Rahmen", 1140, 2640);
  combo("txt_Text", "Text", 1140, 2940, 1650, false);
  combo("lst_TextAlign", "Ausricht.", 1140, 3300, 1650, true);
  label("Label18", "Spezial:", 120, 3720, true);
  check("opt_RamSensitive", "Ramsens", 1140, 4020);
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
  // "\xE4che" would be read as the escape \xE4c and then "he". The other texts need no split,
  // since "r" and "h" are no hex digits.
  check("opt_DropButton", "Dropfl\xE4" "che", 1140, 4320);
  label("Label10", "Symbol:", 2940, 1440, true);
  label("Label1", "Icon/VB", 3180, 1740);
  glyphButton("but_IconPicLoad", "3", 3900, 1680, 675, 315, "Symbol aus Datei laden");
  combo("txt_PictureIcon", "Icon/QV", 3900, 2040, 1545, false).setToolTipText(kTbLibraryTip);
  glyphButton("but_IconClear", "r", 5415, 2070, 255, 250, "Kein Symbol");
  glyphButton("but_IconSel", "3", 5670, 2070, 255, 250, kTbPickTip);
  combo("txt_PictureFactor", "Faktor", 3900, 2460, 1545, false)
      .setToolTipText("Streckungsfaktor f\xFCr Symbol (Nachkommastellen erlaubt)");
  combo("lst_PicturePos", "Position", 3900, 2880, 1545, true);
  check("opt_Cache", "Cache", 3900, 3300).setToolTipText("Symbol im Arbeitsspeicher behalten");
  label("Label13", "Muster:", 2940, 3660, true);
  label("Label7", "Bild/VB", 3180, 3960);
  glyphButton("but_BackPicSel", "3", 3900, 3900, 675, 315, "Symbol aus Datei laden");
  combo("txt_PictureBack", "Bild/QV", 3900, 4260, 1545, false).setToolTipText(kTbLibraryTip);
  glyphButton("but_PictureBackClear", "r", 5415, 4290, 255, 250, "Kein Symbol");
  glyphButton("but_PictureBackSel", "3", 5670, 4290, 255, 250, kTbPickTip);

  own_.emplace_back(input("but_IconPicLoad").Click.connect([this] { iconFileClicked(); }));
  own_.emplace_back(input("but_IconSel").Click.connect([this] { iconLibraryClicked(); }));
  own_.emplace_back(input("but_IconClear").Click.connect([this] { setTextOf("txt_PictureIcon", ""); }));
  own_.emplace_back(input("but_BackPicSel").Click.connect([this] { backFileClicked(); }));
  own_.emplace_back(input("but_PictureBackSel").Click.connect([this] { backLibraryClicked(); }));
  own_.emplace_back(input("but_PictureBackClear").Click.connect([this] { setTextOf("txt_PictureBack", ""); }));

  // The lists are filled here, before a selection is shown, because PropertyPage_SelectionChanged
  // picks its entries from them with hListSelect.
  mdl_Tools::hFillPictureSide(input("lst_PicturePos").self());
  mdl_Tools::hFillIcons(input("txt_PictureIcon").self());
  mdl_Tools::hFillPictureFactors(input("txt_PictureFactor").self());
  mdl_Tools::hFillIcons(input("txt_PictureBack").self());
  mdl_Tools::hFillTitleBarStyles(input("lst_BorderStyle").self());
  mdl_Tools::hFillTitleBarSizes(input("lst_BorderSize").self());
  mdl_Tools::hFillTextAlign(input("lst_TextAlign").self());
  setChanged(false);
}

void pag_TitleBar::PropertyPage_SelectionChanged() {
  // Cleared first and outside the if, so files chosen for one selection are not applied to the
  // next, even when nothing is selected in between.
  iconFile_.clear();
  backFile_.clear();
  if (SelectedCount() > 0) {
    const ObjectRef c = SelectedControls(0);
    auto get = [&](const char* member) { return dispatch::get(c, member); };
    // Reads the member and selects the list entry in one step, so a value that cannot be read
    // leaves the list's choice as it was.
    auto select = [&](const char* box, const char* member) {
      guardedStep([&] { mdl_Tools::hListSelect(input(box).self(), get(member).toLong()); });
    };
    select("lst_BorderSize", "BorderSize");
    select("lst_BorderStyle", "BORDERSTYLE");
    guardedStep([&] { setTextOf("txt_PictureBack", get("PictureBack").toString()); });
    guardedStep([&] { setTextOf("txt_PictureIcon", get("PICTUREICON").toString()); });
    select("lst_PicturePos", "PicturePos");
    // The factor goes through a double and back to text, so the box shows it as Variant writes
    // numbers; pageNumber turns it into a number again on applying.
    guardedStep([&] { setTextOf("txt_PictureFactor", Variant(get("PictureFactor").toDouble()).toString()); });
    showSwitch(c, "PictureCache", "opt_Cache");
    showSwitch(c, "TEXTBORDER", "opt_TextBorder");
    guardedStep([&] { setTextOf("txt_Text", get("TEXT").toString()); });
    select("lst_TextAlign", "TEXTALIGN");
    showSwitch(c, "RamSensitive", "opt_RamSensitive");
    showSwitch(c, "DropButton", "opt_DropButton");
  }
  setChanged(false);
}

void pag_TitleBar::PropertyPage_ApplyChanges() {
  for (int32_t i = 0; i < SelectedCount(); ++i) {
    const ObjectRef c = SelectedControls(i);
    // value is a callable: calling it inside the step puts reading the box under the same guard as
    // writing the property.
    auto let = [&](const char* member, auto&& value) {
      guardedStep([&] { dispatch::let(c, member, Variant(value())); });
    };
    // Builds such a callable for a list. box is captured by value because the parameter is gone by
    // the time let calls the result.
    auto listValue = [&](const char* box) { return [this, box] { return mdl_Tools::hListValue(input(box).self()); }; };
    let("BorderSize", listValue("lst_BorderSize"));
    let("BORDERSTYLE", listValue("lst_BorderStyle"));
    // Skipped when no file was chosen, which leaves that property alone; otherwise the file is
    // loaded anew for each control. Here and for the icon the picture is written before the path,
    // while pag_Title writes the path first.
    if (!backFile_.empty()) guardedStep([&] { dispatch::set(c, "PictureBackPic", draw::LoadPicture(backFile_)); });
    let("PictureBack", [&] { return textOf("txt_PictureBack"); });
    if (!iconFile_.empty()) guardedStep([&] { dispatch::set(c, "PICTUREICONPIC", draw::LoadPicture(iconFile_)); });
    let("PICTUREICON", [&] { return textOf("txt_PictureIcon"); });
    let("PicturePos", listValue("lst_PicturePos"));
    let("PictureFactor", [&] { return pageNumber(textOf("txt_PictureFactor")); });
    let("PictureCache", [&] { return ticked("opt_Cache"); });
    let("TEXTBORDER", [&] { return ticked("opt_TextBorder"); });
    let("TEXT", [&] { return textOf("txt_Text"); });
    let("TEXTALIGN", listValue("lst_TextAlign"));
    let("RamSensitive", [&] { return ticked("opt_RamSensitive"); });
    let("DropButton", [&] { return ticked("opt_DropButton"); });
  }
}

void pag_TitleBar::PropertyPage_EditProperty(const std::string& PropertyName) {
  // The name is compared without regard to case. PICTUREICON opens the icon dialog and PICTUREBACK
  // the file dialog; another name returns without applying. After either dialog the whole page is
  // written, cancelled or not, so the other boxes reach the controls as well.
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

void pag_TitleBar::iconFileClicked() {
  useIconFile(mdl_Tools::hBrowseFile("*.ico;*.bmp;*.gif", "Icon bitmap", "Bitmaps|*.ico;*.bmp;*.gif"));
}

void pag_TitleBar::useIconFile(const std::string& pFile) {
  // An empty name, as from a cancelled dialog, changes nothing: a file chosen earlier stays
  // chosen.
  if (pFile.empty()) return;
  iconFile_ = pFile;
  // Keeps an icon path chosen earlier from being written after the file's picture on applying.
  guardedStep([&] { setTextOf("txt_PictureIcon", ""); });
  setChanged(true);
}

void pag_TitleBar::backFileClicked() {
  useBackFile(mdl_Tools::hBrowseFile("*.bmp;*.gif", "Header bitmap", "Bitmaps|*.bmp;*.gif"));
}

void pag_TitleBar::useBackFile(const std::string& pFile) {
  if (pFile.empty()) return;
  backFile_ = pFile;
  setChanged(true);
}

// Serves both library buttons; box names the text box to fill. Its present text is handed to the
// dialog, and an empty answer keeps that text. Only the box changes here, the control's property
// waits for PropertyPage_ApplyChanges.
void pag_TitleBar::chooseLibraryIcon(const char* box) {
  guardedStep([&] {
    const ObjectRef b = input(box).self();
    const std::string chosen = mdl_GlobalExtern::hDialog()->ICON(dispatch::get(b, "Text").toString(), "", 0);
    if (!chosen.empty()) dispatch::let(b, "Text", Variant(chosen));
  });
}

void pag_TitleBar::iconLibraryClicked() { chooseLibraryIcon("txt_PictureIcon"); }
void pag_TitleBar::backLibraryClicked() { chooseLibraryIcon("txt_PictureBack"); }

}  // namespace zrv::kavrin
