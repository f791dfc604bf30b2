/*
 * Builds a page of boxes, fills them from the first selected control and writes them to the
 * selected controls in turn, reaching properties by name through dispatch. The boxes themselves
 * hold the pending values; only the two chosen file names live in members, and their pictures are
 * loaded at apply time. Reading takes each property on its own, while writing lets the first
 * exception out. The boxes must exist before a selection is read or applied, so
 * PropertyPage_Initialize has to run first.
 */
#include "controls/chrome/pag_Header.h"

#include <cmath>
#include <exception>

#include "classlib/ui/cls_Dialog.h"
#include "controls/Library.h"
#include "controls/foundation/PageTools.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "platform/draw/PictureObject.h"

namespace zrv::kavrin {

ZRV_CLASS(pag_Header, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }

namespace {

constexpr const char* kHeaderLibraryTip = "Symbol aus Quorvel Resource Library verwenden";

// Runs a step and drops a std::exception it throws, so one unreadable property does not keep the
// next from being read. Anything not derived from std::exception still passes through, and what
// the step did before it threw stays done.
template <class F>
void ignoring(F&& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

// The number a box's text is, 0 when it is none.
int32_t roundedNumber(const std::string& text) {
  // std::lround rounds halves away from zero whatever the current rounding mode: 2.5 gives 3 and
  // -2.5 gives -3.
  return static_cast<int32_t>(std::lround(mdl_Tools::hLeadingNumber(text)));
}

}  // namespace

pag_Header::pag_Header() {
  setCaption("Header");
  setPageSize(6615, 4740);
}

void pag_Header::PropertyPage_Initialize() {
  label("Label7", "Hintergrundbild:", 120, 1380, true);
  label("Label2", "Bild/Datei", 360, 1740);
  glyphButton("but_PictureLoad", "3", 1080, 1680, 675, 315, "Bild f\xFCr den Header aus Datei laden");
  combo("lst_PictureAlign", "Ausricht.", 1080, 2040, 1965, true).setToolTipText("Ausrichtung des Header-Bilds");
  combo("txt_PictureOffX", "X-Offset", 1080, 2460, 675, false).setToolTipText("X-Offset f\xFCr Header-Bild");
  combo("txt_PictureOffY", "Y-Offset", 1080, 2820, 675, false).setToolTipText("Y-Offset f\xFCr Header-Bild");
  label("Label14", "Design:", 120, 3240, true);
  check("opt_ZRV", "ZRV-Logo", 1080, 3540).setToolTipText("Talvor-Logo in der oberen rechten Ecke zeigen");
  check("opt_Animated", "Animiert", 1080, 3840).setToolTipText("Fadebar animieren");
  combo("lst_Style", "Grafikstil", 1080, 4140, 1650, true).setToolTipText("Grafikstil f\xFCr Fadebar ausw\xE4hlen");
  label("Label8", "Symbol:", 3300, 1380, true);
  label("Label5", "Icon/Datei", 3540, 1740);
  glyphButton("but_IconPicLoad", "3", 4260, 1680, 675, 315, "Symbol aus Datei laden");
  combo("txt_PictureIcon", "Icon/QV", 4260, 2040, 1545, false).setToolTipText(kHeaderLibraryTip);
  glyphButton("but_IconClear", "r", 5775, 2070, 255, 250, "Kein Symbol");
  glyphButton("but_IconSel", "3", 6030, 2070, 255, 250, "Symbol aus Quorvel Resource Library ausw\xE4hlen");
  combo("txt_PictureFactor", "Faktor", 4260, 2460, 1545, false)
      .setToolTipText("Streckungsfaktor f\xFCr Symbol (Nachkommastellen erlaubt)");
  check("opt_Cache", "Cache", 4260, 2880).setToolTipText("Symbol im Arbeitsspeicher behalten");
  check("opt_IconBorder", "Rahmen", 4260, 3240).setToolTipText("Rahmen um Symbol zeichnen");

  // The buttons act on the page alone; the selected controls change only in
  // PropertyPage_ApplyChanges.
  own_.emplace_back(input("but_PictureLoad").Click.connect([this] { pictureFileClicked(); }));
  own_.emplace_back(input("but_IconPicLoad").Click.connect([this] { iconFileClicked(); }));
  own_.emplace_back(input("but_IconSel").Click.connect([this] { iconLibraryClicked(); }));
  own_.emplace_back(input("but_IconClear").Click.connect([this] { setTextOf("txt_PictureIcon", ""); }));

  mdl_Tools::hFillIcons(input("txt_PictureIcon").self());
  mdl_Tools::hFillPictureFactors(input("txt_PictureFactor").self());
  mdl_Tools::hFillPictureAlign(input("lst_PictureAlign").self());
  mdl_Tools::hFillDesigns(input("lst_Style").self());
  setChanged(false);
}

// Shows the first selected control's values only; with several selected, applying gives them all
// what the boxes show. With none selected the boxes keep their text, but the chosen files are
// dropped and the page counts as unchanged.
void pag_Header::PropertyPage_SelectionChanged() {
  if (SelectedCount() > 0) {
    const ObjectRef c = SelectedControls(0);
    auto get = [&](const char* member) { return dispatch::get(c, member); };
    reading_ = true;
    headerFile_.clear();
    // One step for each property: if reading or converting the value throws, this box keeps its
    // old entry and the next one is still filled.
    ignoring([&] { mdl_Tools::hListSelect(input("lst_PictureAlign").self(), get("PictureAlign").toLong()); });
    ignoring([&] { setTextOf("txt_PictureOffX", std::to_string(get("PictureOffX").toLong())); });
    ignoring([&] { setTextOf("txt_PictureOffY", std::to_string(get("PictureOffY").toLong())); });
    iconFile_.clear();
    ignoring([&] { setTextOf("txt_PictureIcon", get("PICTUREICON").toString()); });
    ignoring([&] { setTextOf("txt_PictureFactor", Variant(get("PictureFactor").toDouble()).toString()); });
    showSwitch(c, "PictureCache", "opt_Cache");
    showSwitch(c, "ShowIconBorder", "opt_IconBorder");
    showSwitch(c, "ShowTalvor", "opt_ZRV");
    showSwitch(c, "Animated", "opt_Animated");
    ignoring([&] { mdl_Tools::hListSelect(input("lst_Style").self(), get("Style").toLong()); });
    reading_ = false;
  }
  headerFile_.clear();
  iconFile_.clear();
  setChanged(false);
}

void pag_Header::PropertyPage_ApplyChanges() {
  // These texts are read once, ahead of the loop; the ticks and the style list are read from their
  // boxes again for each control.
  const std::string align = textOf("lst_PictureAlign");
  const std::string offX = textOf("txt_PictureOffX");
  const std::string offY = textOf("txt_PictureOffY");
  const std::string icon = textOf("txt_PictureIcon");
  const double factor = pageNumber(textOf("txt_PictureFactor"));
  for (int32_t i = 0; i < SelectedCount(); ++i) {
    const ObjectRef c = SelectedControls(i);
    // Written only when a file was chosen since the selection last changed; otherwise the control
    // keeps the picture it has.
    if (!headerFile_.empty()) dispatch::set(c, "PictureHeader", draw::LoadPicture(headerFile_));
    // Only the first two characters of the list entry count: one beginning "3 " gives 3, one
    // beginning "12" gives 12. substr(0, 2) is also valid on an empty text, which ends up as 0.
    dispatch::let(c, "PictureAlign", Variant(roundedNumber(align.substr(0, 2))));
    dispatch::let(c, "PictureOffX", Variant(roundedNumber(offX)));
    dispatch::let(c, "PictureOffY", Variant(roundedNumber(offY)));
    if (!iconFile_.empty()) dispatch::set(c, "PICTUREICONPIC", draw::LoadPicture(iconFile_));
    dispatch::let(c, "PICTUREICON", Variant(icon));
    dispatch::let(c, "PictureFactor", Variant(factor));
    dispatch::let(c, "PictureCache", Variant(ticked("opt_Cache")));
    dispatch::let(c, "ShowIconBorder", Variant(ticked("opt_IconBorder")));
    dispatch::let(c, "ShowTalvor", Variant(ticked("opt_ZRV")));
    dispatch::let(c, "Animated", Variant(ticked("opt_Animated")));
    dispatch::let(c, "Style", Variant(mdl_Tools::hListValue(input("lst_Style").self())));
  }
}

void pag_Header::PropertyPage_EditProperty(const std::string& PropertyName) {
  // The name is compared without regard to case. After the dialog the whole page is applied,
  // cancelled or not, so the other boxes are written to the controls as well.
  if (upper(PropertyName) != "PICTUREICON") return;
  iconLibraryClicked();
  PropertyPage_ApplyChanges();
}

void pag_Header::pictureFileClicked() {
  useHeaderFile(mdl_Tools::hBrowseFile("*.bmp;*.gif", "Header bitmap", "Bitmaps|*.bmp;*.gif"));
}

void pag_Header::useHeaderFile(const std::string& file) {
  if (file.empty()) return;
  // Only the name is kept; the file is opened in PropertyPage_ApplyChanges, so one that is no
  // picture fails there and not here.
  headerFile_ = file;
  setChanged(true);
}

void pag_Header::iconFileClicked() {
  useIconFile(mdl_Tools::hBrowseFile("*.ico;*.bmp;*.gif", "Icon bitmap", "Bitmaps|*.ico;*.bmp;*.gif"));
}

void pag_Header::useIconFile(const std::string& file) {
  if (file.empty()) return;
  iconFile_ = file;
  // Without this an icon path chosen earlier would still be written to PICTUREICON, right after
  // the file's picture.
  setTextOf("txt_PictureIcon", "");
  setChanged(true);
}

void pag_Header::iconLibraryClicked() {
  ignoring([&] {
    forms::Control& box = input("txt_PictureIcon");
    const std::string chosen = mdl_GlobalExtern::hDialog()->ICON(dispatch::get(box.self(), "Text").toString(), "", 0);
    if (!chosen.empty()) dispatch::let(box.self(), "Text", Variant(chosen));
  });
}

}  // namespace zrv::kavrin
