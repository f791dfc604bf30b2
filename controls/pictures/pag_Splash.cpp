/*
 * Edits the header picture, icon, offsets and switches of the selected splash controls. Selecting
 * fills the boxes from the first control, and applying writes them to the whole selection by
 * member name; both stop at the first error and pass it on, while the icon dialog and the clear
 * button swallow std::exception errors. Files chosen for the header and the icon are only
 * remembered, and are loaded when the page is applied; a new selection forgets them. The order of
 * the writes on applying decides whether the icon file or the icon path wins.
 */
#include "controls/pictures/pag_Splash.h"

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

ZRV_CLASS(pag_Splash, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }

namespace {

constexpr const char* kSplashLibraryTip = "Symbol aus Quorvel Resource Library verwenden";

// The number a box's text starts with, to the nearest whole number; 0 when it starts with none.
int32_t splashNumber(const std::string& text) {
  // Halves go away from zero: a leading 2.5 gives 3 and -2.5 gives -3.
  return static_cast<int32_t>(std::lround(mdl_Tools::hLeadingNumber(text)));
}

}  // namespace

pag_Splash::pag_Splash() {
  setCaption("Splash");
  setPageSize(6615, 4740);
}

void pag_Splash::PropertyPage_Initialize() {
  label("Label7", "Hintergrundbild:", 120, 1380, true);
  label("Label2", "Bild/VB", 360, 1740);
  glyphButton("but_PictureLoad", "3", 1080, 1680, 675, 315, "Bild f\xFCr den Header aus Datei laden");
  combo("lst_PictureAlign", "Ausricht.", 1080, 2040, 1965, true).setToolTipText("Ausrichtung des Header-Bilds");
  combo("txt_PictureOffX", "X-Offset", 1080, 2460, 675, false).setToolTipText("X-Offset f\xFCr Header-Bild");
  combo("txt_PictureOffY", "Y-Offset", 1080, 2820, 675, false).setToolTipText("Y-Offset f\xFCr Header-Bild");
  label("Label14", "Design:", 120, 3240, true);
  check("opt_ZRV", "ZRV-Logo", 1080, 3540).setToolTipText("Talvor-Logo in der oberen rechten Ecke zeigen");
  label("Label8", "Symbol:", 3300, 1380, true);
  label("Label5", "Icon/VB", 3540, 1740);
  glyphButton("but_IconPicLoad", "3", 4260, 1680, 675, 315, "Symbol aus Datei laden");
  combo("txt_PictureIcon", "Icon/QV", 4260, 2040, 1545, false).setToolTipText(kSplashLibraryTip);
  glyphButton("but_IconClear", "r", 5775, 2070, 255, 250, "Kein Symbol");
  glyphButton("but_IconSel", "3", 6030, 2070, 255, 250, "Symbol aus Quorvel Resource Library ausw\xE4hlen");
  combo("txt_PictureFactor", "Faktor", 4260, 2460, 1545, false)
      .setToolTipText("Streckungsfaktor f\xFCr Symbol (Nachkommastellen erlaubt)");
  check("opt_Cache", "Cache", 4260, 2880).setToolTipText("Symbol im Arbeitsspeicher behalten");

  own_.emplace_back(input("but_PictureLoad").Click.connect([this] { pictureFileClicked(); }));
  own_.emplace_back(input("but_IconPicLoad").Click.connect([this] { iconFileClicked(); }));
  own_.emplace_back(input("but_IconSel").Click.connect([this] { iconLibraryClicked(); }));
  own_.emplace_back(input("but_IconClear").Click.connect([this] {
    try {
      setTextOf("txt_PictureIcon", "");
    } catch (const std::exception&) {
    }
  }));

  mdl_Tools::hFillIcons(input("txt_PictureIcon").self());
  mdl_Tools::hFillPictureFactors(input("txt_PictureFactor").self());
  mdl_Tools::hFillPictureAlign(input("lst_PictureAlign").self());
  setChanged(false);
}

void pag_Splash::PropertyPage_SelectionChanged() {
  // Files chosen for the previous selection must not be applied to the new one.
  vHeaderFile_.clear();
  vIconPicFile_.clear();
  if (SelectedCount() > 0) {
    const ObjectRef c = SelectedControls(0);
    auto get = [&](const char* member) { return dispatch::get(c, member); };
    reading_ = true;
    // The reads below are not guarded, so an exception may leave the method halfway; the
    // destructor resets reading_ on that way too.
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{reading_};
    mdl_Tools::hListSelect(input("lst_PictureAlign").self(), get("PictureAlign").toLong());
    setTextOf("txt_PictureOffX", std::to_string(get("PictureOffX").toLong()));
    setTextOf("txt_PictureOffY", std::to_string(get("PictureOffY").toLong()));
    setTextOf("txt_PictureIcon", get("PICTUREICON").toString());
    setTextOf("txt_PictureFactor", Variant(get("PictureFactor").toDouble()).toString());
    showSwitch(c, "PictureCache", "opt_Cache");
    showSwitch(c, "ShowTalvor", "opt_ZRV");
  }
  setChanged(false);
}

void pag_Splash::PropertyPage_ApplyChanges() {
  const std::string align = textOf("lst_PictureAlign");
  const std::string offX = textOf("txt_PictureOffX");
  const std::string offY = textOf("txt_PictureOffY");
  const std::string icon = textOf("txt_PictureIcon");
  const double factor = pageNumber(textOf("txt_PictureFactor"));
  for (int32_t i = 0; i < SelectedCount(); ++i) {
    const ObjectRef c = SelectedControls(i);
    // Without a chosen file each control keeps its own header. An error in this loop leaves
    // earlier controls changed and later ones untouched.
    if (!vHeaderFile_.empty()) dispatch::set(c, "PictureHeader", draw::LoadPicture(vHeaderFile_));
    // The number is taken from the entry's first two characters: "6 " gives 6 and "12" gives 12.
    // An empty text gives 0.
    dispatch::let(c, "PictureAlign", Variant(splashNumber(align.substr(0, 2))));
    dispatch::let(c, "PictureOffX", Variant(splashNumber(offX)));
    dispatch::let(c, "PictureOffY", Variant(splashNumber(offY)));
    // Must come before the path. In ctl_Splash a non-empty path written next removes this picture,
    // so a library icon wins over the file; an empty path leaves the picture in place.
    if (!vIconPicFile_.empty()) dispatch::set(c, "PICTUREICONPIC", draw::LoadPicture(vIconPicFile_));
    dispatch::let(c, "PICTUREICON", Variant(icon));
    dispatch::let(c, "PictureFactor", Variant(factor));
    dispatch::let(c, "PictureCache", Variant(ticked("opt_Cache")));
    dispatch::let(c, "ShowTalvor", Variant(ticked("opt_ZRV")));
  }
}

void pag_Splash::PropertyPage_EditProperty(const std::string& PropertyName) {
  if (upper(PropertyName) != "PICTUREICON") return;
  iconLibraryClicked();
  PropertyPage_ApplyChanges();
}

void pag_Splash::pictureFileClicked() {
  useHeaderFile(mdl_Tools::hBrowseFile("*.bmp;*.gif", "Header bitmap", "Bitmaps|*.bmp;*.gif"));
}

void pag_Splash::useHeaderFile(const std::string& file) {
  // An empty name means that nothing was chosen; an earlier choice and the changed flag stay as
  // they are.
  if (file.empty()) return;
  vHeaderFile_ = file;
  setChanged(true);
}

void pag_Splash::iconFileClicked() {
  useIconFile(mdl_Tools::hBrowseFile("*.ico;*.bmp;*.gif", "Icon bitmap", "Bitmaps|*.ico;*.bmp;*.gif"));
}

void pag_Splash::useIconFile(const std::string& file) {
  if (file.empty()) return;
  vIconPicFile_ = file;
  // If the old path stayed in the box, applying would write it after the picture and ctl_Splash
  // would drop the picture. Unlike in pag_Image no flag is needed, since no handler connected here
  // clears the file when the text changes.
  setTextOf("txt_PictureIcon", "");
  setChanged(true);
}

void pag_Splash::iconLibraryClicked() {
  try {
    forms::Control& box = input("txt_PictureIcon");
    const std::string chosen = mdl_GlobalExtern::hDialog()->ICON(dispatch::get(box.self(), "Text").toString(), "", 0);
    // A cancelled dialog answers with an empty text, which must not wipe the path already in the
    // box.
    if (!chosen.empty()) dispatch::let(box.self(), "Text", Variant(chosen));
  } catch (const std::exception&) {
  }
}

}  // namespace zrv::kavrin
