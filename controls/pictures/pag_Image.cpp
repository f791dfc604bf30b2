/*
 * Lets the user edit the icon settings of the selected controls. The first selected control fills
 * the boxes, and applying writes their contents to the whole selection, each access being a step
 * whose failure leaves the others running. A chosen picture file has no box of its own:
 * vIconPicFile_ holds it until a new selection or icon path drops it, and two flags tell the
 * page's own changes to the path box from the user's.
 */
#include "controls/pictures/pag_Image.h"

#include <exception>

#include "classlib/ui/cls_Dialog.h"
#include "controls/Library.h"
#include "controls/foundation/PageTools.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "platform/draw/PictureObject.h"

namespace zrv::kavrin {

ZRV_CLASS(pag_Image, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }

namespace {

// Swallows errors derived from std::exception; other thrown types pass. Each member gets its own
// step, so a control without RamSensitive, for example, still receives the rest.
template <class F>
void imagePageStep(F&& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

}  // namespace

pag_Image::pag_Image() {
  setCaption("Image");
  setPageSize(6630, 4770);
}

void pag_Image::PropertyPage_Initialize() {
  label("Label7", "Symbol:", 120, 1380, true);
  label("Label1", "Icon/VB", 360, 1740);
  glyphButton("but_IconPicLoad", "3", 1080, 1680, 675, 315, "Symbol aus Datei laden");
  combo("txt_PictureIcon", "Icon/QV", 1080, 2040, 1965, false);
  glyphButton("but_IconClear", "r", 3015, 2070, 255, 250, "Kein Symbol");
  glyphButton("but_IconSel", "3", 3270, 2070, 255, 250, "Symbol aus Quorvel Resource Library ausw\xE4hlen");
  combo("txt_PictureFactor", "Faktor", 1080, 2400, 1965, false);
  check("opt_Cache", "Cache", 1080, 2760);
  label("Label3", "Spezial", 120, 3240, true);
  check("opt_RamSensitive", "Ramsens", 1080, 3600);
  forms::Control& box = input("txt_PictureIcon");
  // A library icon the user picks, types or clears replaces a chosen picture file.
  for (Event<>* e : {&box.Click, &box.Change})
    own_.emplace_back(e->connect([this] {
      // reading_ and settingText_ mark text written by the page itself, which must not count as
      // the user's choice.
      if (!reading_ && !settingText_) vIconPicFile_.clear();
    }));
  own_.emplace_back(input("but_IconPicLoad").Click.connect([this] { iconFileClicked(); }));
  own_.emplace_back(input("but_IconSel").Click.connect([this] { iconLibraryClicked(); }));
  own_.emplace_back(input("but_IconClear").Click.connect([this] { setTextOf("txt_PictureIcon", ""); }));
  mdl_Tools::hFillPictureFactors(input("txt_PictureFactor").self());
  mdl_Tools::hFillIcons(box.self());
  // Filling the lists above is not an edit, so the flag is cleared last.
  setChanged(false);
}

void pag_Image::PropertyPage_SelectionChanged() {
  vIconPicFile_.clear();
  if (SelectedCount() > 0) {
    const ObjectRef c = SelectedControls(0);
    reading_ = true;
    imagePageStep([&] { setTextOf("txt_PictureIcon", dispatch::get(c, "PICTUREICON").toString()); });
    imagePageStep([&] { setTextOf("txt_PictureFactor", Variant(dispatch::get(c, "PictureFactor").toDouble()).toString()); });
    imagePageStep([&] { showSwitch(c, "RamSensitive", "opt_RamSensitive"); });
    imagePageStep([&] { showSwitch(c, "PictureCache", "opt_Cache"); });
    // A plain reset is enough, since the steps above let no std::exception out.
    reading_ = false;
  }
  setChanged(false);
}

void pag_Image::PropertyPage_ApplyChanges() {
  const std::string icon = textOf("txt_PictureIcon");
  const double factor = pageNumber(textOf("txt_PictureFactor"));
  const bool ram = ticked("opt_RamSensitive");
  const bool cache = ticked("opt_Cache");
  for (int32_t i = 0; i < SelectedCount(); ++i) {
    ObjectRef c;
    imagePageStep([&] { c = SelectedControls(i); });
    imagePageStep([&] { dispatch::let(c, "PICTUREICON", Variant(icon)); });
    imagePageStep([&] { dispatch::let(c, "PictureFactor", Variant(factor)); });
    if (!vIconPicFile_.empty())
      imagePageStep([&] { dispatch::set(c, "PICTUREICONPIC", draw::LoadPicture(vIconPicFile_)); });
    imagePageStep([&] { dispatch::let(c, "RamSensitive", Variant(ram)); });
    imagePageStep([&] { dispatch::let(c, "PictureCache", Variant(cache)); });
  }
}

void pag_Image::PropertyPage_EditProperty(const std::string& PropertyName) {
  if (upper(PropertyName) != "PICTUREICON") return;
  iconLibraryClicked();
  // Runs also after a cancelled dialog and then writes what the boxes hold.
  PropertyPage_ApplyChanges();
}

void pag_Image::iconFileClicked() {
  useIconFile(mdl_Tools::hBrowseFile("*.ico;*.bmp;*.gif", "Icon bitmap", "Bitmaps|*.ico;*.bmp;*.gif"));
}

void pag_Image::useIconFile(const std::string& file) {
  if (file.empty()) return;
  vIconPicFile_ = file;
  // The file is stored before the box is emptied, so without this flag a Change from the box would
  // drop it again.
  settingText_ = true;
  imagePageStep([&] { setTextOf("txt_PictureIcon", ""); });
  settingText_ = false;
  // No box shows the file, so the page is marked as changed here.
  setChanged(true);
}

void pag_Image::iconLibraryClicked() {
  imagePageStep([&] {
    forms::Control& box = input("txt_PictureIcon");
    const std::string chosen = mdl_GlobalExtern::hDialog()->ICON(dispatch::get(box.self(), "Text").toString(), "", 0);
    // An empty answer keeps the old text. settingText_ is not set here, so a Change from the new
    // path drops a chosen file.
    if (!chosen.empty()) dispatch::let(box.self(), "Text", Variant(chosen));
  });
}

}  // namespace zrv::kavrin
