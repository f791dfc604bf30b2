// Menus on forms: the Menu control, the form's menu bar and popup menus.
//
// Menus are controls without a window. The form's description nests them: top-level Menu blocks
// make the menu bar, blocks inside a Menu its submenu. Each form keeps its menus in the window
// layer's menu handles: one menu bar (attached to the form's window while a top-level menu is
// visible) and one popup handle for every menu that has visible items. The handles are rebuilt
// from the controls whenever the structure changes (Visible, Caption, Load/Unload of elements);
// Checked and Enabled change the item in place, so an open menu keeps its layout.
//
// Every menu has a command number unique on its thread, so WM_COMMAND from the menu bar and the
// choice of a popup find the menu without knowing which form's bar showed it (an MDI form shows
// its active child's menus; PopupMenu may show another form's menu). A menu that has a submenu
// raises Click when the submenu opens (WM_INITMENUPOPUP), so its code can prepare the items first;
// a shortcut key raises the Click of the menus above its item first, for the same reason.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/Control.h"

namespace zrv::forms {

enum PopupMenuConstants : int16_t {
  vbPopupMenuLeftAlign = 0,
  vbPopupMenuLeftButton = 0,
  vbPopupMenuRightButton = 2,
  vbPopupMenuCenterAlign = 4,
  vbPopupMenuRightAlign = 8,
};

// A menu shortcut: a virtual key and the Shift/Ctrl/Alt state (ShiftConstants) it needs.
struct MenuShortcut {
  UINT key = 0;
  int16_t shift = 0;
  bool operator==(const MenuShortcut&) const = default;
  bool empty() const { return key == 0; }
  // As the menu shows it: "Ctrl+X", "Shift+F2", "Del".
  std::string text() const;
};
// Reads a shortcut in either written form: the display form ("Ctrl+X", "Ctrl+Shift+F1", "Del";
// "Strg" and "Umschalt" also name the modifiers) or the key-code form ("^X", "+{F1}", "%{BKSP}").
// An empty text is no shortcut; anything else raises 380.
MenuShortcut parseMenuShortcut(std::string_view text);

class Menu : public Control {
  ZRV_OBJECT(Menu)
 public:
  Menu();
  ~Menu() override;

  std::string Caption() const;
  void setCaption(const std::string& value);
  bool Checked() const;
  void setChecked(bool value);
  bool Enabled() const override;
  void setEnabled(bool value) override;
  bool Visible() const override;
  void setVisible(bool value) override;
  // On an MDI form: the submenu lists the MDI children. Design time only.
  bool WindowList() const;
  void setWindowList(bool value);
  // The shortcut key as the menu shows it ("Ctrl+X"); set at design time only, in either written
  // form (parseMenuShortcut).
  std::string Shortcut() const;
  void setShortcut(const std::string& value);
  int32_t HelpContextID() const;
  void setHelpContextID(int32_t value);
  // 0-3; kept for descriptions, without effect (there are no in-place objects).
  int16_t NegotiatePosition() const;
  void setNegotiatePosition(int16_t value);

  // ---- structure, for the forms layer -----------------------------------------------------------
  // The menu this one is an item of; nullptr for a top-level menu.
  Menu* parentMenu() const;
  // The items of this menu's submenu, in menu order (control arrays in index order).
  std::vector<Menu*> items() const;
  UINT commandId() const { return id_; }
  const MenuShortcut& shortcut() const { return shortcut_; }
  bool separator() const { return caption_ == "-"; }
  // Visible and enabled here and in every menu above.
  bool available() const;
  // The item's text in the window layer: the caption, a tab and the shortcut.
  std::string itemText() const;
  // The popup handle of the submenu (0 while it has no visible items).
  user::HMENU popupHandle() const { return popup_; }

  // The thread's menu of a command number or of a popup handle; nullptr when none.
  static Menu* ofCommand(UINT id);
  static Menu* ofPopup(user::HMENU popup);

  // Raises Click (to the form's code and the subscribers).
  void click();

  void readProperties(const FormNode& node) override;
  void loadedFrom(Control& model) override;
  // Holds its submenu's items (the description nests them in it).
  bool isContainer() const override { return true; }

 private:
  friend struct MenuSync;
  // A property changed: the structure (rebuild the form's menu handles) or only the item's state.
  void changed(bool structure);
  std::string caption_;
  bool checked_ = false;
  bool enabledItem_ = true;
  bool shown_ = true;
  bool windowList_ = false;
  int32_t helpContextId_ = 0;
  int16_t negotiatePosition_ = 0;
  MenuShortcut shortcut_;
  UINT id_ = 0;
  user::HMENU popup_ = 0;
  std::weak_ptr<Object> formRef_;  // the form whose handles list this menu
};

// ---- the form side (Form.cpp calls these) ---------------------------------------------------------

// Menu messages of a form's window: WM_COMMAND of a menu (Click), WM_INITMENUPOPUP (the Click of
// the menu whose submenu opens; the window list of an MDI form). True when handled.
bool handleMenuMessage(Form& form, UINT msg, WPARAM w, LPARAM l);
// A key pressed on the form: the shortcut of an available menu item raises its Click (and takes
// the key). True when a menu took it.
bool handleMenuShortcut(Form& form, UINT msg, WPARAM w);
// Builds the form's menu bar and submenus again from its Menu controls.
void rebuildMenus(Form& form);
// PopupMenu for a form or a control (x, y in that control's units, relative to it; Missing: the
// mouse position). Runs the menu loop; the chosen item's Click runs after it, before returning.
void showPopupMenu(Control& at, const ObjectRef& menu, const Variant& flags, const Variant& x, const Variant& y,
                   const Variant& defaultMenu);

}  // namespace zrv::forms
