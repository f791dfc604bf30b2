/*
 * Fills two parallel image lists, 16 and 32 pixels wide, with icons under text keys and lends them
 * to folder views and icon loaders through callbacks. A fixed table of keys is loaded from the
 * resource library, single library icons are added by path, and a connected loader adds pictures
 * while it runs. Questions asked through the callbacks are answered from the large list. A picture
 * that fails raises nothing, so success is known only by looking the key up again.
 */
#include "dialogs/files/frm_ResourceFile.h"

#include <string_view>

#include "classlib/core/ThreadForm.h"
#include "classlib/resources/cls_Resource.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/files/FolderView.h"
#include "dialogs/files/IconLoader.h"

namespace zrv::gorvan {

namespace {

constexpr std::string_view kResourceFileDesign = R"(ZRVFORM 1
Begin Form frm_ResourceFile
  Caption = "FILE ICON RESOURCE"
  ShowInTaskbar = False
  Begin MSComctlLib.ImageList img_Icon16
    ImageWidth = 16
    ImageHeight = 16
  End
  Begin MSComctlLib.ImageList img_Icon32
    ImageWidth = 32
    ImageHeight = 32
  End
End
)";

// One key serves both lists, so an item finds its small and its large picture under the same name.
// hFillFixedKeys completes the paths: the small picture of "OPEN" is read from
// "Ico\16\Computer\Folders\Open.ico".
struct RfKey {
  const char* key;
  const char* small;  // below "Ico\16\"
  const char* large;  // below "Ico\32\"
};

// In the order the lists receive them (the large list takes "FILE" before "WAITLOAD" and "NONE").
constexpr RfKey kRfKeys[] = {
    {"FAVORITES", "Computer\\Signs\\Favorite.ico", "Computer\\Folders\\Favorite.ico"},
    {"FAVORITE", "Computer\\Folders\\favorite.ico", "Computer\\Folders\\Favorite.ico"},
    {"DESKTOP", "Computer\\Folders\\Desktop.ico", "Computer\\Folders\\Desktop.ico"},
    {"WORKSTATION", "Computer\\Hardware\\Workstation.ico", "Computer\\Hardware\\Workstation.ico"},
    {"NETHOOD", "Computer\\Hardware\\Nethood.ico", "Computer\\Hardware\\Nethood.ico"},
    {"OPEN", "Computer\\Folders\\Open.ico", "Computer\\Folders\\Open.ico"},
    {"CLOSED", "Computer\\Folders\\Closed.ico", "Computer\\Folders\\Closed.ico"},
    {"USER", "Computer\\Folders\\User.ico", "Computer\\Folders\\User.ico"},
    {"USERS", "Computer\\Folders\\Users.ico", "Computer\\Folders\\Users.ico"},
    {"SAMPLES", "Computer\\Folders\\Checklist.ico", "Computer\\Folders\\Checklist.ico"},
    {"DRIVE.HDD", "Computer\\Hardware\\Drive.ico", "Computer\\Hardware\\Drive.ico"},
    {"DRIVE.CD", "Computer\\Hardware\\Drive CD Ready.ico", "Computer\\Hardware\\Drive CD Ready.ico"},
    {"DRIVE.DISC", "Computer\\Hardware\\Drive Disc Ready.ico", "Computer\\Hardware\\Drive Disc Ready.ico"},
    {"DRIVE.NET", "Computer\\Hardware\\Drive Net.ico", "Computer\\Hardware\\Drive Net.ico"},
    {"DRIVE.RAM", "Computer\\Hardware\\Drive RAM.ico", "Computer\\Hardware\\Drive RAM.ico"},
    {"DRIVE.REMOVABLE", "Computer\\Hardware\\Drive Removable.ico", "Computer\\Hardware\\Drive Removable.ico"},
    {"WAITLOAD", "Computer\\Signs\\Question.ico", "Computer\\Signs\\Question.ico"},
    {"NONE", "Computer\\Software\\Generic.ico", "Computer\\Software\\Generic.ico"},
    {"FILE", "Writing\\Papers\\Sheet.ico", "Writing\\Papers\\Sheet.ico"},
};

// Each picture gets a call of its own, so a failure costs that one picture and the loop over the
// table goes on.
template <class Step>
void rfQuietly(Step&& step) {
  try {
    step();
  } catch (...) {  // a picture that cannot be had or added is left out
  }
}

}  // namespace

ZRV_CLASS(frm_ResourceFile, "ZRV_Gorvan", ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

frm_ResourceFile::frm_ResourceFile() : Form(kResourceFileDesign) {}

Ref<frm_ResourceFile> frm_ResourceFile::current() { return stavik::threadForm<frm_ResourceFile>(); }

void frm_ResourceFile::hFillFixedKeys() {
  forms::ImageList& small = img_Icon16();
  forms::ImageList& large = img_Icon32();
  // The small list alone decides for both. Pictures added by hAddIcon or a loader count too, so
  // this has to run before ten of those are in. A run that brought fewer than ten small pictures
  // is repeated at the next call.
  if (small.count() >= 10) return;
  // The mask is a colour next to the lists' background (white), so that no drawn pixel is lost.
  constexpr int32_t kMask = 0xFFFFFF - 1;
  small.setMaskColor(kMask);
  large.setMaskColor(kMask);
  const Ref<stavik::cls_Resource> resource = mdl_CoreDevWrapper::hResource();
  auto add = [&](forms::ImageList& list, const char* key, const std::string& path) {
    rfQuietly([&] {
      const Variant picture = resource->ITEM(path, 0, true, true);
      list.add(Variant::missing(), Variant(std::string(key)), picture.toObject());
    });
  };
  for (const RfKey& k : kRfKeys) add(small, k.key, std::string("Ico\\16\\") + k.small);
  // "FILE" must stay the last row of the table. It is taken here by position, added to the large
  // list just ahead of "WAITLOAD", and then skipped by its address when the loop reaches it, so it
  // goes in once.
  const RfKey& file = kRfKeys[std::size(kRfKeys) - 1];
  for (const RfKey& k : kRfKeys) {
    if (std::string_view(k.key) == "WAITLOAD") add(large, file.key, std::string("Ico\\32\\") + file.large);
    if (&k != &file) add(large, k.key, std::string("Ico\\32\\") + k.large);
  }
}

void frm_ResourceFile::hAddIcon(const std::string& pIcon) {
  if (pIcon.empty()) return;
  forms::ImageList& small = img_Icon16();
  forms::ImageList& large = img_Icon32();
  if (small.find(pIcon) != nullptr) return;
  const Ref<stavik::cls_Resource> resource = mdl_CoreDevWrapper::hResource();
  auto add = [&](forms::ImageList& list, const std::string& key, const std::string& path) {
    rfQuietly([&] { list.add(Variant::missing(), Variant(key), resource->ITEM(path, 0, true, true).toObject()); });
  };
  add(small, pIcon, pIcon);
  // rfQuietly hides a failed add, so the lookup is what tells whether the picture arrived. The
  // abort sign is stored under the wanted key, and later lookups of that path succeed.
  if (small.find(pIcon) == nullptr) add(small, pIcon, "Ico\\16\\Computer\\Signs\\abort.ico");
  std::string largePath = pIcon;
  // Every "16\" in the path is replaced, not just the first, and the search resumes behind each
  // replacement. "Ico\16\Computer\Folders\User.ico" becomes "Ico\32\Computer\Folders\User.ico",
  // which serves as both key and path in the large list.
  for (size_t at = largePath.find("16\\"); at != std::string::npos; at = largePath.find("16\\", at + 3))
    largePath.replace(at, 3, "32\\");
  add(large, largePath, largePath);
  if (large.find(largePath) == nullptr) add(large, largePath, "Ico\\32\\Computer\\Signs\\abort.ico");
}

// The callbacks hold a counted reference to this form, so the lists live at least as long as the
// view keeps the callbacks. An unknown key gives an empty tag.
void frm_ResourceFile::connect(FolderView& pView) {
  const Ref<frm_ResourceFile> me = std::static_pointer_cast<frm_ResourceFile>(self());
  pView.hasPicture = [me](const std::string& key) { return me->img_Icon32().find(key) != nullptr; };
  pView.pictureTag = [me](const std::string& key) {
    const Ref<forms::ListImage> image = me->img_Icon32().find(key);
    return image ? image->Tag().toString() : std::string();
  };
  pView.addIcon = [me](const std::string& icon) { me->hAddIcon(icon); };
}

void frm_ResourceFile::connect(IconLoader& pLoader) {
  const Ref<frm_ResourceFile> me = std::static_pointer_cast<frm_ResourceFile>(self());
  pLoader.hasPicture = [me](const std::string& key) { return me->img_Icon32().find(key) != nullptr; };
  pLoader.pictureTag = [me](const std::string& key) {
    const Ref<forms::ListImage> image = me->img_Icon32().find(key);
    return image ? image->Tag().toString() : std::string();
  };
  pLoader.addPicture = [me](const std::string& key, const ObjectRef& picture, const std::string& tag) {
    rfQuietly([&] {
      // The large list goes first because the small one is fed from its stored picture. If this
      // add yields nothing, the small list stays untouched.
      const Ref<forms::ListImage> large = me->img_Icon32().add(Variant::missing(), Variant(key), picture);
      if (!large) return;
      large->setTag(Variant(tag));
      // The small list takes the picture as the large list stored it.
      const Ref<forms::ListImage> small = me->img_Icon16().add(Variant::missing(), Variant(key), large->Picture());
      if (small) small->setTag(Variant(tag));
    });
    // Only the large list decides the result; a failure in the small list alone still reports
    // true.
    return me->img_Icon32().find(key) != nullptr;
  };
  pLoader.addGenericPicture = [me](const std::string& key, const std::string& tag) {
    for (forms::ImageList* list : {&me->img_Icon32(), &me->img_Icon16()})
      rfQuietly([&] {
        // Needs the "FILE" pictures, so hFillFixedKeys has to run first. Each list copies its own
        // one under a separate guard, so a failure in one does not keep the other from its
        // picture.
        const Ref<forms::ListImage> generic = list->find("FILE");
        if (!generic) return;
        const Ref<forms::ListImage> added = list->add(Variant::missing(), Variant(key), generic->Picture());
        if (added) added->setTag(Variant(tag));
      });
    return me->img_Icon32().find(key) != nullptr;
  };
}

}  // namespace zrv::gorvan
