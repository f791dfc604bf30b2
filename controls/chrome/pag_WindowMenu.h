// The window menu's property page ("Menüsymbole"): its icon table as a list of captions with their
// icons (lst_Icons, pictures keyed by the upper-cased icon path), and the captions of the form's
// menus that have no icon yet (lst_MenuItems, sorted, separators never offered, each caption once).
// The developer adds one caption with an icon, all offered captions or captions of his own (without
// icons), changes an icon by the chooser or by hand, puts an overlay on it ("base#overlay", one
// overlay, an earlier one replaced) and deletes captions.
//
// Applying writes every listed caption that has an icon into the control (captions still without
// one are dropped); an icon edit writes at once. While an edit runs and for 100 ms after it the page
// ignores selection changes, so the change the control reports meanwhile does not rebuild the list.
// The icon chooser is the dialog library's, replaceable for callers that answer it themselves.
#pragma once

#include <functional>
#include <string>

#include "controls/foundation/pag_Pannel.h"
#include "platform/EventLoop.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/ListView.h"

namespace zrv::kavrin {

class ctl_WindowMenu;

class pag_WindowMenu : public PannelPageBase {
  ZRV_OBJECT(pag_WindowMenu)
 public:
  static constexpr int kReleaseMs = 100;

  pag_WindowMenu();
  void PropertyPage_Initialize() override;
  void PropertyPage_SelectionChanged() override;
  void PropertyPage_ApplyChanges() override;

  void menuItemChosen();  // a line of lst_MenuItems clicked
  void addAll();
  void addOwn();
  void editIcon();  // but_Edit and a double click on lst_Icons
  void editManual();
  void overlay();
  void deleteItem();
  // One tick of the release timer (the timer calls it; tests drive it).
  void releaseTick();

  // The icon chooser: (start path, title) to the chosen path, "" when cancelled.
  std::function<std::string(const std::string&, const std::string&)> chooseIcon;

  forms::ListView& icons();
  forms::Control& menuItems() { return input("lst_MenuItems"); }
  forms::ListControl& offered();
  forms::ImageList& images() { return *img_; }
  bool editLock() const { return lock_; }
  bool releaseRunning() const { return release_.enabled(); }
  const std::string& lastIcon() const { return lastIcon_; }

 private:
  void loadPicture(const std::string& pPath);
  Ref<forms::ListItem> addItem(const std::string& pText, const std::string& pIcon);
  Ref<forms::ListItem> selectedItem();
  void setIcon(forms::ListItem& pItem, const std::string& pIcon);
  void offer(const std::string& pCaption);
  void startRelease();

  Ref<forms::ImageList> img_;
  std::string lastIcon_;
  bool lock_ = false;
  Timer release_;
};

}  // namespace zrv::kavrin
