/*
 * Sets one property, the icon, from either a library path or a picture file, and applies it to the
 * selected controls. The box txt_PictureIcon and pictureFile_ displace each other: choosing a file
 * empties the box, and a Click or Change of the box drops the file. Two flags, reading_ and
 * settingText_, hold that handler off while the page itself fills or empties the box.
 */
#include "controls/chrome/pag_Title.h"

#include "classlib/ui/cls_Dialog.h"
#include "controls/Library.h"
#include "controls/foundation/PageTools.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "platform/draw/PictureObject.h"

namespace zrv::kavrin {

ZRV_CLASS(pag_Title, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }

pag_Title::pag_Title() {
  setCaption("PropertyPage1");
  setPageSize(6630, 4815);
}

void pag_Title::PropertyPage_Initialize() {
  label("Label7", "Symbol:", 120, 1380, true);
  label("Label1", "Bild/Datei", 360, 1740);
  glyphButton("but_IconPicLoad", "3", 1080, 1680, 675, 315, "Symbol aus Datei laden");
  combo("txt_PictureIcon", "Icon/QV", 1080, 2040, 1965, false);
  glyphButton("but_IconClear", "r", 3015, 2070, 255, 250, "Kein Symbol");
  glyphButton("but_IconSel", "3", 3270, 2070, 255, 250, "Symbol aus Quorvel Resource Library ausw\xE4hlen");
  forms::Control& box = input("txt_PictureIcon");
  // A library icon the user picks, types or clears replaces a chosen picture file.
  for (Event<>* e : {&box.Click, &box.Change})
    own_.emplace_back(e->connect([this] {
      if (!reading_ && !settingText_) pictureFile_.clear();
    }));
  own_.emplace_back(input("but_IconPicLoad").Click.connect([this] { iconFileClicked(); }));
  own_.emplace_back(input("but_IconSel").Click.connect([this] { iconLibraryClicked(); }));
  own_.emplace_back(input("but_IconClear").Click.connect([this] { setTextOf("txt_PictureIcon", ""); }));
  mdl_Tools::hFillIcons(box.self());
  setChanged(false);
}

void pag_Title::PropertyPage_SelectionChanged() {
  // Dropped before the selection is looked at, so a file chosen for the last controls cannot reach
  // the next ones.
  pictureFile_.clear();
  if (SelectedCount() > 0) {
    reading_ = true;
    chromeStep([&] { setTextOf("txt_PictureIcon", dispatch::get(SelectedControls(0), "PICTUREICON").toString()); });
    reading_ = false;
  }
  setChanged(false);
}

void pag_Title::PropertyPage_ApplyChanges() {
  const std::string icon = textOf("txt_PictureIcon");
  for (int32_t i = 0; i < SelectedCount(); ++i) {
    const ObjectRef c = SelectedControls(i);
    chromeStep([&] {
      // The path goes first and the picture second, so a chosen file is what is written last. If
      // writing the path throws, this control's picture is skipped too.
      dispatch::let(c, "PICTUREICON", Variant(icon));
      if (!pictureFile_.empty()) dispatch::set(c, "PICTUREICONPIC", draw::LoadPicture(pictureFile_));
    });
  }
}

void pag_Title::PropertyPage_EditProperty(const std::string& PropertyName) {
  if (upper(PropertyName) != "PICTUREICON") return;
  iconLibraryClicked();
  PropertyPage_ApplyChanges();
}

void pag_Title::iconFileClicked() {
  useIconFile(mdl_Tools::hBrowseFile("*.ico;*.bmp;*.gif", "Icon bitmap", "Bitmaps|*.ico;*.bmp;*.gif"));
}

void pag_Title::useIconFile(const std::string& file) {
  if (file.empty()) return;
  pictureFile_ = file;
  // Emptying the box can raise its Change event, whose handler would clear the pictureFile_ stored
  // just above; the flag holds it off for this one call.
  settingText_ = true;
  chromeStep([&] { setTextOf("txt_PictureIcon", ""); });
  settingText_ = false;
  setChanged(true);
}

void pag_Title::iconLibraryClicked() {
  chromeStep([&] {
    forms::Control& box = input("txt_PictureIcon");
    const std::string chosen = mdl_GlobalExtern::hDialog()->ICON(dispatch::get(box.self(), "Text").toString(), "", 0);
    // settingText_ stays false here, so the box's handler takes this change for the user's and
    // drops an earlier picture file.
    if (!chosen.empty()) dispatch::let(box.self(), "Text", Variant(chosen));
  });
}

}  // namespace zrv::kavrin
