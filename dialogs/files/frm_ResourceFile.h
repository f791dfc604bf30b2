// The file dialogs' hidden image-list form of a thread: img_Icon16 and img_Icon32 hold the
// pictures of the file list and the location box under text keys ("DESKTOP", "DRIVE.HDD",
// "WAITLOAD", later "EXT." with an extension and "OWN." with a program's path). One instance per
// thread, made on first use, shared by every file dialog of the thread and never shown.
#pragma once

#include <string>

#include "platform/Declare.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"

namespace zrv::gorvan {

class FolderView;
class IconLoader;

class frm_ResourceFile : public forms::Form {
  ZRV_OBJECT(frm_ResourceFile)
 public:
  frm_ResourceFile();

  // The calling thread's form, loaded.
  static Ref<frm_ResourceFile> current();

  forms::ImageList& img_Icon16() { return control<forms::ImageList>("img_Icon16"); }
  forms::ImageList& img_Icon32() { return control<forms::ImageList>("img_Icon32"); }

  // Fills the fixed keys of the location and drive pictures once: only while img_Icon16 holds
  // fewer than 10 pictures, so later dialogs of the thread find them there. Each picture comes
  // from the resource library (its default icon for one it lacks); a picture that cannot be added
  // is skipped.
  void hFillFixedKeys();
  // Lets a folder view ask these lists which pictures they hold and what type an "EXT." picture
  // describes (its Tag).
  void connect(FolderView& pView);
  // Puts a library icon (a 16-pixel path such as a favourite's) into both lists: under its path in
  // img_Icon16 and, with "16\" made "32\", in img_Icon32; a path already in img_Icon16 adds
  // nothing. A picture that cannot be had is stored as the library's abort sign of that size.
  void hAddIcon(const std::string& pIcon);
  // Lets the icon loader ask and fill these lists: a new type's picture goes into img_Icon32 under
  // its "EXT." key with the description as tag, and the picture stored there into img_Icon16 under
  // the same key; a type without a picture takes the "FILE" pictures of both lists.
  void connect(IconLoader& pLoader);
};

}  // namespace zrv::gorvan
