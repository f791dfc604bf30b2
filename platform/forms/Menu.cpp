#include "platform/forms/Menu.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "platform/ThreadExit.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/Form.h"
#include "platform/forms/MdiForm.h"

namespace zrv::forms {

using namespace user;

ZRV_CLASS(Menu, "VB", ClassKind::NotCreatable, "") {
  c.get("Name", asMember<Menu>(&Control::Name));
  c.get("Index", asMember<Menu>(&Control::Index));
  c.get("Parent", asMember<Menu>(&Control::Parent));
  c.prop("Caption", &Menu::Caption, &Menu::setCaption);
  c.prop("Checked", &Menu::Checked, &Menu::setChecked);
  c.prop("Enabled", &Menu::Enabled, &Menu::setEnabled);
  c.prop("Visible", &Menu::Visible, &Menu::setVisible);
  c.prop("WindowList", &Menu::WindowList, &Menu::setWindowList);
  c.prop("Shortcut", &Menu::Shortcut, &Menu::setShortcut);
  c.prop("HelpContextID", &Menu::HelpContextID, &Menu::setHelpContextID);
  c.prop("NegotiatePosition", &Menu::NegotiatePosition, &Menu::setNegotiatePosition);
  c.prop("Tag", asMember<Menu>(&Control::Tag), asMember<Menu>(&Control::setTag));
  c.defaultMember("Caption");
  c.event("Click", asEvent<Menu>(&Control::Click));
}

namespace {

[[maybe_unused]] const bool kMenuRegistered =
    registerControlClass("Menu", [] { return std::static_pointer_cast<Control>(make<Menu>()); });

// Command numbers: 1 ... kLastMenuCommand for menus, the window list above them.
constexpr UINT kLastMenuCommand = 0xEFFF;
constexpr UINT kWindowListFirst = 0xFF01;
constexpr UINT kWindowListCount = 9;

struct MenuRegistry {
  std::unordered_map<UINT, Menu*> byCommand;
  std::unordered_map<HMENU, Menu*> byPopup;
  std::vector<UINT> freeIds;
  UINT nextId = 1;
};
thread_local ThreadTable<MenuRegistry> tMenus;

// Each form's menu bar handle and the window it was made for (a form that unloads and loads
// again has a new window and gets a new bar).
struct BarState {
  std::weak_ptr<Object> form;
  HWND window = 0;
  HMENU bar = 0;
};
thread_local ThreadTable<std::unordered_map<const Form*, BarState>> tBars;

// Empties a menu handle without destroying the submenus it holds (they belong to other menus).
void clearMenuItems(HMENU h) {
  while (GetMenuItemCount(h) > 0) RemoveMenu(h, 0, MF_BYPOSITION);
}

void dropMenuHandle(HMENU h) {
  if (h == 0 || IsMenu(h) == 0) return;
  clearMenuItems(h);
  DestroyMenu(h);
}

BarState& barOf(const Form& f) {
  // Forgets the bars of forms that are gone.
  for (auto it = tBars.begin(); it != tBars.end();) {
    if (it->second.form.expired()) {
      dropMenuHandle(it->second.bar);
      it = tBars.erase(it);
    } else {
      ++it;
    }
  }
  BarState& s = tBars[&f];
  if (s.form.expired()) s.form = const_cast<Form&>(f).weak_from_this();
  return s;
}

// The menus of a form grouped by what holds them (the form for top-level menus), each group in
// menu order: the written order, with the elements of a control array together in index order
// at the place of the array's first element.
std::map<const Control*, std::vector<Menu*>> menuTree(Form& f) {
  std::map<const Control*, std::vector<Menu*>> tree;
  for (const Ref<Control>& c : f.controls())
    if (auto* m = dynamic_cast<Menu*>(c.get())) tree[m->containerControl()].push_back(m);
  for (auto& [holder, list] : tree) {
    std::vector<std::pair<size_t, Menu*>> keyed;
    for (size_t i = 0; i < list.size(); ++i) {
      size_t first = i;
      for (size_t k = 0; k < i; ++k)
        if (equalsNoCase(list[k]->Name(), list[i]->Name())) {
          first = k;
          break;
        }
      keyed.emplace_back(first, list[i]);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : a.second->Index() < b.second->Index();
    });
    for (size_t i = 0; i < keyed.size(); ++i) list[i] = keyed[i].second;
  }
  return tree;
}

std::vector<Menu*> visibleOf(const std::vector<Menu*>& list) {
  std::vector<Menu*> out;
  for (Menu* m : list)
    if (m->Visible()) out.push_back(m);
  return out;
}

// The window whose bar shows a form's menus (an MDI child's show in its MDI form) and the form
// whose menus that bar shows (an MDI form shows the active child's menus when it has any).
Form* barWindowForm(Form& f) {
  if (MDIForm* parent = mdiParentOf(f)) return parent;
  return &f;
}

bool hasVisibleTopMenus(Form& f) {
  for (const Ref<Control>& c : f.controls())
    if (auto* m = dynamic_cast<Menu*>(c.get()); m != nullptr && m->parentMenu() == nullptr && m->Visible())
      return true;
  return false;
}

Form* barSourceForm(Form& windowForm) {
  if (auto* mdi = dynamic_cast<MDIForm*>(&windowForm))
    if (Form* child = mdi->activeChild(); child != nullptr && child->loaded() && hasVisibleTopMenus(*child))
      return child;
  return &windowForm;
}

// The menus whose shortcuts a key on the form reaches: those of the bar it sees.
Form* shortcutSourceForm(Form& f) { return barSourceForm(*barWindowForm(f)); }

}  // namespace

// Rebuilds the handles from the controls; a friend of Menu.
struct MenuSync {
  static void appendItem(HMENU h, Menu& k) {
    if (k.separator()) {
      AppendMenuA(h, MF_SEPARATOR, 0, nullptr);
      return;
    }
    UINT flags = (k.checked_ ? MF_CHECKED : 0u) | (k.enabledItem_ ? 0u : MF_GRAYED);
    const std::string text = k.itemText();
    if (k.popup_ != 0)
      AppendMenuA(h, flags | MF_POPUP, static_cast<uint32_t>(k.popup_), text.c_str());
    else
      AppendMenuA(h, flags | MF_STRING, k.id_, text.c_str());
  }

  static void dropPopup(Menu& m) {
    if (m.popup_ == 0) return;
    tMenus.byPopup.erase(m.popup_);
    dropMenuHandle(m.popup_);
    m.popup_ = 0;
  }

  static void fill(Menu& m, std::map<const Control*, std::vector<Menu*>>& tree) {
    std::vector<Menu*> shown = visibleOf(tree[&m]);
    for (Menu* k : tree[&m])
      if (!k->Visible()) hideBranch(*k, tree);
    if (shown.empty()) {
      dropPopup(m);
      return;
    }
    if (m.popup_ == 0 || IsMenu(m.popup_) == 0) {
      m.popup_ = CreatePopupMenu();
      tMenus.byPopup[m.popup_] = &m;
    }
    for (Menu* k : shown) fill(*k, tree);
    clearMenuItems(m.popup_);
    for (Menu* k : shown) appendItem(m.popup_, *k);
  }

  // A hidden menu keeps its submenu for PopupMenu (a hidden top-level menu is the usual holder
  // of a context menu), so its branch is built all the same.
  static void hideBranch(Menu& m, std::map<const Control*, std::vector<Menu*>>& tree) { fill(m, tree); }

  static void rebuild(Form& f) {
    if (!f.loaded() || f.window() == 0) return;
    BarState& s = barOf(f);
    if (s.window != f.window()) {
      dropMenuHandle(s.bar);
      s.bar = 0;
      s.window = f.window();
    }
    auto tree = menuTree(f);
    std::vector<Menu*> tops = tree[&f];
    for (Menu* m : tops) fill(*m, tree);
    std::vector<Menu*> shown = visibleOf(tops);
    if (!shown.empty()) {
      if (s.bar == 0 || IsMenu(s.bar) == 0) s.bar = CreateMenu();
      clearMenuItems(s.bar);
      for (Menu* m : shown) appendItem(s.bar, *m);
    } else if (s.bar != 0) {
      clearMenuItems(s.bar);
    }
    attachBar(*barWindowForm(f));
  }

  // Puts the right bar on a form's window: its own, or (an MDI form) its active child's.
  static void attachBar(Form& windowForm) {
    HWND h = windowForm.window();
    if (h == 0 || (GetWindowLongA(h, GWL_STYLE) & static_cast<LONG>(WS_CHILD)) != 0) return;
    Form* source = barSourceForm(windowForm);
    HMENU want = 0;
    if (auto it = tBars.find(source); it != tBars.end() && it->second.bar != 0 && GetMenuItemCount(it->second.bar) > 0)
      want = it->second.bar;
    if (GetMenu(h) != want) {
      SetMenu(h, want);
    } else if (want != 0) {
      DrawMenuBar(h);
    }
  }

  // Checked and Enabled change the item where it stands, so an open menu keeps its layout.
  static void updateState(Menu& m) {
    Form* f = m.form();
    if (f == nullptr || !m.Visible()) return;
    HMENU holder = 0;
    if (Menu* p = m.parentMenu()) {
      holder = p->popup_;
    } else if (auto it = tBars.find(f); it != tBars.end()) {
      holder = it->second.bar;
    }
    if (holder == 0) return rebuild(*f);
    int position = 0;
    auto tree = menuTree(*f);
    for (Menu* k : visibleOf(tree[m.containerControl()])) {
      if (k == &m) break;
      ++position;
    }
    MENUITEMINFOA mi{};
    mi.fMask = MIIM_STATE;
    if (GetMenuItemInfoA(holder, static_cast<UINT>(position), 1, &mi) == 0) return rebuild(*f);
    mi.fState = (mi.fState & ~(MFS_CHECKED | MFS_DISABLED)) | (m.checked_ ? MFS_CHECKED : 0u) |
                (m.enabledItem_ ? 0u : MFS_DISABLED);
    SetMenuItemInfoA(holder, static_cast<UINT>(position), 1, &mi);
    if (Menu* p = m.parentMenu(); p == nullptr) attachBar(*barWindowForm(*f));
  }
};

// ---- shortcuts -----------------------------------------------------------------------------------

namespace {

struct KeyName {
  const char* name;
  UINT key;
};
constexpr KeyName kKeyNames[] = {
    {"DEL", VK_DELETE},   {"DELETE", VK_DELETE}, {"ENTF", VK_DELETE}, {"INS", VK_INSERT},
    {"INSERT", VK_INSERT}, {"EINFG", VK_INSERT},  {"BKSP", VK_BACK},   {"BACKSPACE", VK_BACK},
    {"BS", VK_BACK},
};

UINT keyOfName(std::string_view name) {
  std::string u = upper(std::string(name));
  if (u.size() == 1) {
    const char c = u[0];
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<UINT>(c);
    return 0;
  }
  if (u.size() >= 2 && u.size() <= 3 && u[0] == 'F') {
    int n = 0;
    for (size_t i = 1; i < u.size(); ++i) {
      if (u[i] < '0' || u[i] > '9') return 0;
      n = n * 10 + (u[i] - '0');
    }
    if (n >= 1 && n <= 24) return VK_F1 + static_cast<UINT>(n - 1);
    return 0;
  }
  for (const KeyName& k : kKeyNames)
    if (u == k.name) return k.key;
  return 0;
}

}  // namespace

std::string MenuShortcut::text() const {
  if (key == 0) return std::string();
  std::string out;
  if ((shift & vbCtrlMask) != 0) out += "Ctrl+";
  if ((shift & vbShiftMask) != 0) out += "Shift+";
  if ((shift & vbAltMask) != 0) out += "Alt+";
  if (key >= VK_F1 && key <= VK_F24) return out + "F" + std::to_string(key - VK_F1 + 1);
  if (key == VK_DELETE) return out + "Del";
  if (key == VK_INSERT) return out + "Ins";
  if (key == VK_BACK) return out + "Bksp";
  return out + static_cast<char>(key);
}

MenuShortcut parseMenuShortcut(std::string_view text) {
  MenuShortcut s;
  if (text.empty()) return s;
  auto bad = [&]() -> MenuShortcut { raise(err::InvalidPropertyValue, "Shortcut " + std::string(text)); };
  size_t i = 0;
  if (text[0] == '^' || text[0] == '+' || text[0] == '%' || text[0] == '{') {
    // The key-code form: ^ Ctrl, + Shift, % Alt, then a character or {NAME}.
    for (; i < text.size() && (text[i] == '^' || text[i] == '+' || text[i] == '%'); ++i) {
      const int16_t bit = text[i] == '^' ? vbCtrlMask : (text[i] == '+' ? vbShiftMask : vbAltMask);
      if ((s.shift & bit) != 0) return bad();
      s.shift = static_cast<int16_t>(s.shift | bit);
    }
    std::string_view rest = text.substr(i);
    if (rest.size() >= 3 && rest.front() == '{' && rest.back() == '}') rest = rest.substr(1, rest.size() - 2);
    else if (rest.size() != 1) return bad();
    s.key = keyOfName(rest);
  } else {
    // The display form: modifiers and the key joined by "+".
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t k = 0; k <= text.size(); ++k)
      if (k == text.size() || text[k] == '+') {
        parts.push_back(text.substr(start, k - start));
        start = k + 1;
      }
    for (size_t k = 0; k + 1 < parts.size(); ++k) {
      const std::string u = upper(std::string(parts[k]));
      const int16_t bit = (u == "CTRL" || u == "STRG") ? vbCtrlMask
                          : (u == "SHIFT" || u == "UMSCHALT") ? vbShiftMask
                          : u == "ALT" ? vbAltMask : int16_t{0};
      if (bit == 0 || (s.shift & bit) != 0) return bad();
      s.shift = static_cast<int16_t>(s.shift | bit);
    }
    s.key = keyOfName(parts.back());
  }
  if (s.key == 0) return bad();
  return s;
}

// ---- the control ---------------------------------------------------------------------------------

Menu::Menu() {
  // A menu takes no place on its form: it is neither painted nor hit there.
  Control::setVisible(false);
  setTwipRect(0, 0, 0, 0);
  setTabStop(false);
  if (!tMenus.freeIds.empty()) {
    id_ = tMenus.freeIds.back();
    tMenus.freeIds.pop_back();
  } else if (tMenus.nextId <= kLastMenuCommand) {
    id_ = tMenus.nextId++;
  }
  if (id_ != 0) tMenus.byCommand[id_] = this;
}

Menu::~Menu() {
  if (id_ != 0) {
    tMenus.byCommand.erase(id_);
    tMenus.freeIds.push_back(id_);
  }
  if (popup_ != 0) {
    tMenus.byPopup.erase(popup_);
    dropMenuHandle(popup_);
  }
  // The form's handles still list this menu: build them again once the unloading is over.
  std::weak_ptr<Object> formRef = formRef_;
  if (!formRef.expired()) {
    EventLoop::current().post([formRef] {
      if (auto f = std::dynamic_pointer_cast<Form>(formRef.lock())) rebuildMenus(*f);
    });
  }
}

Menu* Menu::ofCommand(UINT id) {
  auto it = tMenus.byCommand.find(id);
  return it != tMenus.byCommand.end() ? it->second : nullptr;
}

Menu* Menu::ofPopup(HMENU popup) {
  auto it = tMenus.byPopup.find(popup);
  return it != tMenus.byPopup.end() ? it->second : nullptr;
}

Menu* Menu::parentMenu() const { return dynamic_cast<Menu*>(containerControl()); }

std::vector<Menu*> Menu::items() const {
  Form* f = form();
  if (f == nullptr) return {};
  return menuTree(*f)[this];
}

bool Menu::available() const {
  for (const Menu* m = this; m != nullptr; m = m->parentMenu())
    if (!m->shown_ || !m->enabledItem_) return false;
  return form() != nullptr;
}

std::string Menu::itemText() const {
  if (shortcut_.empty()) return caption_;
  return caption_ + "\t" + shortcut_.text();
}

void Menu::changed(bool structure) {
  Form* f = form();
  if (f == nullptr) return;
  formRef_ = f->weak_from_this();
  if (structure)
    MenuSync::rebuild(*f);
  else
    MenuSync::updateState(*this);
}

void Menu::click() {
  Ref<Object> keep = self();
  raiseClick();
}

std::string Menu::Caption() const { return caption_; }
void Menu::setCaption(const std::string& value) {
  if (value == caption_) return;
  caption_ = value;
  changed(true);
}

bool Menu::Checked() const { return checked_; }
void Menu::setChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  changed(false);
}

bool Menu::Enabled() const { return enabledItem_; }
void Menu::setEnabled(bool value) {
  if (value == enabledItem_) return;
  enabledItem_ = value;
  changed(false);
}

bool Menu::Visible() const { return shown_; }
void Menu::setVisible(bool value) {
  if (value == shown_) return;
  shown_ = value;
  changed(true);
}

bool Menu::WindowList() const { return windowList_; }
void Menu::setWindowList(bool value) {
  designOnly();
  windowList_ = value;
}

int32_t Menu::HelpContextID() const { return helpContextId_; }
void Menu::setHelpContextID(int32_t value) { helpContextId_ = value; }

int16_t Menu::NegotiatePosition() const { return negotiatePosition_; }
void Menu::setNegotiatePosition(int16_t value) {
  designOnly();
  if (value < 0 || value > 3) raise(err::InvalidPropertyValue);
  negotiatePosition_ = value;
}

std::string Menu::Shortcut() const { return shortcut_.text(); }
void Menu::setShortcut(const std::string& value) {
  designOnly();
  shortcut_ = parseMenuShortcut(value);
  changed(true);
}

void Menu::readProperties(const FormNode& node) {
  Control::readProperties(node);
  changed(true);
}

void Menu::loadedFrom(Control& model) {
  // A loaded element shows as the array's lowest element does; a shortcut or the window list
  // belong to one item only (and are not copied).
  if (auto* m = dynamic_cast<Menu*>(&model)) shown_ = m->shown_;
  windowList_ = false;
  shortcut_ = MenuShortcut{};
  changed(true);
}

// ---- the form side -------------------------------------------------------------------------------

void rebuildMenus(Form& form) { MenuSync::rebuild(form); }

void Form::PopupMenu(const ObjectRef& Menu, const Variant& Flags, const Variant& X, const Variant& Y,
                     const Variant& DefaultMenu) {
  touch();
  showPopupMenu(*this, Menu, Flags, X, Y, DefaultMenu);
}

bool handleMenuMessage(Form& form, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_COMMAND) {
    if (l != 0 || HIWORD(w) > 1) return false;
    const UINT id = LOWORD(w);
    if (id >= kWindowListFirst && id < kWindowListFirst + kWindowListCount) {
      if (MDIForm* frame = dynamic_cast<MDIForm*>(barWindowForm(form))) {
        std::vector<Form*> list = frame->windowListForms();
        const size_t n = id - kWindowListFirst;
        if (n < list.size()) frame->activateChild(list[n]);
      }
      return true;
    }
    Menu* m = Menu::ofCommand(id);
    if (m == nullptr) return false;
    if (m->available()) m->click();
    return true;
  }
  if (msg == WM_INITMENUPOPUP) {
    if (HIWORD(static_cast<uint32_t>(l)) != 0) return false;  // the system menu
    Menu* m = Menu::ofPopup(static_cast<HMENU>(w));
    if (m == nullptr) return false;
    Ref<Object> keep = m->self();
    m->click();
    if (m->WindowList() && m->popupHandle() != 0) {
      // The window list follows the menu's own items: a separator, then one item per child.
      HMENU h = m->popupHandle();
      const int own = static_cast<int>(visibleOf(m->items()).size());
      while (GetMenuItemCount(h) > own) RemoveMenu(h, static_cast<UINT>(own), MF_BYPOSITION);
      if (MDIForm* frame = dynamic_cast<MDIForm*>(barWindowForm(*m->form()))) {
        std::vector<Form*> list = frame->windowListForms();
        if (!list.empty() && own > 0) AppendMenuA(h, MF_SEPARATOR, 0, nullptr);
        for (size_t i = 0; i < list.size() && i < kWindowListCount; ++i) {
          const std::string text = "&" + std::to_string(i + 1) + " " + list[i]->Caption();
          AppendMenuA(h, MF_STRING | (list[i] == frame->activeChild() ? MF_CHECKED : 0u),
                      kWindowListFirst + static_cast<UINT>(i), text.c_str());
        }
      }
    }
    return true;
  }
  return false;
}

bool handleMenuShortcut(Form& form, UINT msg, WPARAM w) {
  if (msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN) return false;
  const UINT key = w & 0xFFu;
  if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) return false;
  const MenuShortcut pressed{key, shiftState()};
  Form* source = shortcutSourceForm(form);
  if (source == nullptr || !source->loaded()) return false;
  for (const Ref<Control>& c : source->controls()) {
    auto* m = dynamic_cast<Menu*>(c.get());
    if (m == nullptr || m->shortcut().empty() || !(m->shortcut() == pressed)) continue;
    bool shown = true;
    for (const Menu* p = m; p != nullptr; p = p->parentMenu()) shown = shown && p->Visible();
    if (!shown) continue;
    Ref<Object> keep = m->self();
    // The menus above the item hear Click first, as when their submenus open.
    std::vector<Menu*> chain;
    for (Menu* p = m->parentMenu(); p != nullptr; p = p->parentMenu()) chain.insert(chain.begin(), p);
    for (Menu* p : chain) p->click();
    if (m->form() == nullptr || !m->available()) return false;
    m->click();
    return true;
  }
  return false;
}

void showPopupMenu(Control& at, const ObjectRef& menuObject, const Variant& flags, const Variant& x, const Variant& y,
                   const Variant& defaultMenu) {
  auto* m = dynamic_cast<Menu*>(menuObject.get());
  if (m == nullptr) raise(err::TypeMismatch, "PopupMenu");
  if (m->form() == nullptr) raise(err::ObjectUnloaded, "PopupMenu");
  Form* owner = dynamic_cast<Form*>(&at);
  if (owner == nullptr) owner = at.form();
  if (owner == nullptr || owner->window() == 0) raise(err::InvalidCall, "PopupMenu");
  HMENU popup = m->popupHandle();
  if (popup == 0) return;  // nothing to show

  POINT cursor{};
  GetCursorPos(&cursor);
  POINT pt = cursor;
  const bool hasX = !x.isMissing() && !x.isEmpty();
  const bool hasY = !y.isMissing() && !y.isEmpty();
  if (hasX || hasY) {
    // x, y are in the units of the form or control, from its own top left corner.
    HWND base = at.window();
    POINT origin{0, 0};
    if (base == 0) {
      base = at.containerWindow();
      if (Control* holder = at.containerControl()) base = holder->containerWindow();
      const RECT r = at.pixelRect();
      origin = POINT{r.left, r.top};
    }
    ClientToScreen(base, &origin);
    if (hasX) pt.x = origin.x + static_cast<int32_t>(std::lround(at.unitsToPixelsX(x.toDouble())));
    if (hasY) pt.y = origin.y + static_cast<int32_t>(std::lround(at.unitsToPixelsY(y.toDouble())));
  }
  const int32_t f = flags.isMissing() || flags.isEmpty() ? 0 : flags.toLong();
  const UINT tpm = TPM_RETURNCMD | (static_cast<UINT>(f) & (TPM_RIGHTBUTTON | TPM_CENTERALIGN | TPM_RIGHTALIGN));

  // The default item shows bold in the submenu that holds it.
  HMENU defaultHolder = 0;
  if (!defaultMenu.isMissing() && !defaultMenu.isEmpty() && defaultMenu.isObject()) {
    if (auto* d = dynamic_cast<Menu*>(defaultMenu.toObject().get()); d != nullptr && d->parentMenu() != nullptr) {
      Menu* holder = d->parentMenu();
      const std::vector<Menu*> shown = visibleOf(holder->items());
      auto at2 = std::find(shown.begin(), shown.end(), d);
      if (holder->popupHandle() != 0 && at2 != shown.end()) {
        defaultHolder = holder->popupHandle();
        SetMenuDefaultItem(defaultHolder, static_cast<UINT>(at2 - shown.begin()), 1);
      }
    }
  }
  Ref<Object> keepOwner = owner->self();
  Ref<Object> keepMenu = m->self();
  const UINT cmd = static_cast<UINT>(TrackPopupMenu(popup, tpm, pt.x, pt.y, 0, owner->window(), nullptr));
  if (defaultHolder != 0 && IsMenu(defaultHolder) != 0) SetMenuDefaultItem(defaultHolder, 0xFFFFFFFFu, 0);
  if (cmd == 0) return;
  // The menu shown may be hidden itself (a context menu kept off the bar); the item must still be
  // loaded and enabled after the Click handlers that ran while it was open.
  if (Menu* chosen = Menu::ofCommand(cmd); chosen != nullptr && chosen->form() != nullptr && chosen->Enabled())
    chosen->click();
}

}  // namespace zrv::forms
