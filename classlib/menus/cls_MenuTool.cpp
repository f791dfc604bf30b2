/*
 * Shows popup menus and builds menus from arrays. Each EXECUTE variant fills a new frm_DialogMenu
 * with position, banner and menu, then hands it to show, which runs the event loop until the
 * window closes and returns the selected identifier. The busy_ flag, set by the caller and cleared
 * by show, keeps a second popup from starting during that wait. MANUALARROUND stays outside this:
 * it opens the window and returns it to the caller. BUILD turns text lines and nested collections
 * into a cls_Menu tree.
 */
#include "classlib/menus/cls_MenuTool.h"

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/data/int_Database.h"
#include "classlib/menus/cls_Mouse.h"
#include "classlib/menus/frm_DialogMenu.h"
#include "platform/EventLoop.h"
#include "platform/NumberText.h"
#include "platform/window/User.h"

namespace zrv::stavik {

ZRV_CLASS(cls_MenuTool, kLibrary, ClassKind::Creatable, "") {
  c.method("EXECUTE", &cls_MenuTool::EXECUTE, {"pMenu", opt("pX", -1), opt("pY", -1), opt("pBanner")});
  c.method("EXECUTEPOINT", &cls_MenuTool::EXECUTEPOINT, {"pMenu", opt("pX", -1), opt("pY", -1), opt("pBanner")});
  c.method("EXECUTEAREA", &cls_MenuTool::EXECUTEAREA, {"pMenu", "pX1", "pY1", "pX2", "pY2", opt("pBanner")});
  c.method("MANUALARROUND", &cls_MenuTool::MANUALARROUND, {"pMenu", "pX1", "pY1", "pX2", "pY2", opt("pBanner")});
  c.method("BUILD", &cls_MenuTool::BUILD, {"rEntries"});
}

// The name must match the one hMenu asks for; cls_Menu reaches the tool through it.
ZRV_SERVICE("MENU", cls_MenuTool);

namespace mdl_Global {
Ref<cls_MenuTool> hMenu() { return Services::get<cls_MenuTool>("MENU"); }
}  // namespace mdl_Global

namespace {

constexpr const char* kBuildSource = "BUILD";

// The number counts from 1: 1 for a submenu without an entry before it, 2 for a wrong data type, 3
// for too many fields. It never returns, so callers need no exit of their own after it.
[[noreturn]] void buildError(int which) {
  static const char* const texts[] = {
      "You have to specify a normal entry BEFORE you specify a sub menu",
      "Invalid entry structure. You can use STRINGS for normal entries and OBJECTS for submenus! No other data type "
      "is allowed.",
      "Invalid entry structure. Have to be: 'Text | ID | Enabled | Visible | Checked | Symbol'. Everything except "
      "the caption is optional."};
  raise(1000, kBuildSource, texts[which - 1]);
}

// Strips only the space character; tabs and inner blanks stay.
std::string trimBlanks(std::string_view s) {
  size_t a = 0;
  size_t b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return std::string(s.substr(a, b - a));
}

// A flag field counts when the number at its start (after blanks) is not 0.
bool buildFlag(const std::string& field) { return leadingNumber(field) != 0; }

// Shows the window modeless, else modally; false when it opened in neither way.
bool showMenuWindow(const Ref<frm_DialogMenu>& window) {
  try {
    window->show(false);
    return true;
  } catch (const Error&) {
  }
  if (window->loaded() && !window->DLG_VISIBLE) return true;  // opened and closed already
  // Set before the second attempt, so the window already knows its mode when it opens.
  window->MODAL = true;
  try {
    window->show(true);
    return true;
  } catch (const Error&) {
    return false;
  }
}

int32_t pointerTwips(bool horizontal) {
  auto mouse = mdl_Global::hMouse();
  const int32_t pixels = horizontal ? mouse->x() : mouse->y();
  // Moves the point 5 pixels towards the top left and converts it to twips. With 15 twips per
  // pixel, a pointer at 105 gives (105 - 5) * 15 = 1500.
  return static_cast<int32_t>(numtext::roundHalfEven((pixels - 5.0) * user::twipsPerPixel()));
}

}  // namespace

// The caller must have set busy_ and DLG_VISIBLE: the wait ends when DLG_VISIBLE turns false, so a
// window that started with false would not be waited for.
std::string cls_MenuTool::show(const Ref<frm_DialogMenu>& window) {
  // Clears the flag on each way out, exceptions included; otherwise later popups would be refused.
  struct BusyGuard {
    bool& flag;
    ~BusyGuard() { flag = false; }
  } guard{busy_};
  if (!showMenuWindow(window)) return std::string();
  // A window that never loaded cannot close; the wait ends with it.
  EventLoop::current().waitUntilTrue([&] { return !window->DLG_VISIBLE || !window->loaded(); },
                                     EventLoop::Clock::time_point::max());
  if (window->loaded()) window->unloadForm();
  // The form is unloaded by now, but the object lives on through the reference, so its selection
  // can still be read.
  return window->SEL_ID;
}

std::string cls_MenuTool::EXECUTE(const Ref<cls_Menu>& pMenu, int32_t pX, int32_t pY, const ObjectRef& pBanner) {
  // The event loop runs while a popup is open, so a handler can get here again; it receives empty
  // text, the same as when nothing is selected.
  if (busy_) return std::string();
  busy_ = true;
  auto window = make<frm_DialogMenu>();
  // -1 stands for the pointer, for each axis on its own: pX 300 with pY -1 takes only the vertical
  // position from the mouse.
  if (pX == -1) pX = pointerTwips(true);
  if (pY == -1) pY = pointerTwips(false);
  window->DLG_FLAGS = 0;
  window->POS_X = pX;
  window->POS_Y = pY;
  window->DLG_VISIBLE = true;
  window->DLG_PICTURE = pBanner;
  window->vMenu = pMenu;
  return show(window);
}

std::string cls_MenuTool::EXECUTEPOINT(const Ref<cls_Menu>& pMenu, int32_t pX, int32_t pY,
                                       const ObjectRef& pBanner) {
  if (busy_) return std::string();
  busy_ = true;
  auto window = make<frm_DialogMenu>();
  if (pX == -1) pX = pointerTwips(true);
  if (pY == -1) pY = pointerTwips(false);
  window->DLG_FLAGS = 1;
  window->POS_X = pX;
  window->POS_Y = pY;
  window->DLG_VISIBLE = true;
  window->DLG_PICTURE = pBanner;
  window->vMenu = pMenu;
  return show(window);
}

std::string cls_MenuTool::EXECUTEAREA(const Ref<cls_Menu>& pMenu, int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2,
                                      const ObjectRef& pBanner) {
  if (busy_) return std::string();
  busy_ = true;
  auto window = make<frm_DialogMenu>();
  // The area corners are passed on as given; -1 has no special meaning here.
  window->DLG_FLAGS = 2;
  window->POS_X1 = pX1;
  window->POS_Y1 = pY1;
  window->POS_X2 = pX2;
  window->POS_Y2 = pY2;
  window->DLG_VISIBLE = true;
  window->DLG_PICTURE = pBanner;
  window->vMenu = pMenu;
  return show(window);
}

ObjectRef cls_MenuTool::MANUALARROUND(const Ref<cls_Menu>& pMenu, int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2,
                                      const ObjectRef& pBanner) {
  auto window = make<frm_DialogMenu>();
  window->POS_X1 = pX1;
  window->POS_Y1 = pY1;
  window->POS_X2 = pX2;
  window->POS_Y2 = pY2;
  window->DLG_VISIBLE = true;
  window->DLG_FLAGS = 2;
  window->DLG_PICTURE = pBanner;
  window->vMenu = pMenu;
  // The outcome is ignored and busy_ is not touched: the caller gets the window even when it
  // failed to open, and has to follow its state and read SEL_ID itself.
  showMenuWindow(window);
  return window;
}

Ref<cls_Menu> cls_MenuTool::BUILD(Variant& rEntries) {
  Ref<cls_Menu> result;
  auto resultMenu = [&]() -> cls_Menu& {
    if (!result) result = make<cls_Menu>();
    return *result;
  };
  if (!rEntries.isArray()) buildError(2);
  const Array& a = rEntries.array();
  if (a.dimensions() != 1) buildError(2);
  for (int32_t i = a.lbound(); i <= a.ubound(); ++i) {
    const Variant e = a.get(i);
    if (e.isString()) {
      const std::string text = e.toString();
      std::vector<std::string> fields;
      size_t start = 0;
      for (;;) {
        const size_t bar = text.find('|', start);
        // "Open | open | 1" gives "Open", "open" and "1". Without a further bar the count is npos,
        // which takes the rest of the text. Two bars in a row give an empty field, so later fields
        // keep their places.
        fields.push_back(trimBlanks(std::string_view(text).substr(start, bar == std::string::npos ? bar : bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 1;
      }
      if (fields.size() > 6) buildError(3);
      // Pads with empty fields so that indexes 0 to 5 exist below; the check for too many has to
      // come first, because this would cut the surplus off unseen.
      fields.resize(6);
      auto entry = make<cls_Menu>();
      entry->TEXT = fields[0];
      entry->letID(fields[1]);
      // Bars are counted in the text because after padding a missing field looks like an empty
      // one. "Open | o" has one bar and is enabled; "Open | o | 0" has two and is disabled.
      entry->ENABLED = std::count(text.begin(), text.end(), '|') >= 2 ? buildFlag(fields[2]) : true;
      entry->VISIBLE = std::count(text.begin(), text.end(), '|') >= 3 ? buildFlag(fields[3]) : true;
      entry->CHECKED = std::count(text.begin(), text.end(), '|') >= 4 ? buildFlag(fields[4]) : false;
      if (!fields[5].empty()) entry->ICON = fields[5];
      if (entry->CHECKED) entry->CHECKBOX = true;
      resultMenu().DATABASE()->IMPORT(entry);
    } else if (e.isObject() && !e.isNothing()) {
      cls_Menu& menu = resultMenu();
      // An object adds no line of its own but fills the submenu of the last text entry, so one
      // must exist. Two objects in a row both add to that same entry.
      if (menu.size() == 0) buildError(1);
      auto last = menu.child(menu.size());
      const ObjectRef source = e.objectRef();
      // Anything that offers a database is accepted as a submenu, not just a cls_Menu; other
      // objects raise error 2.
      auto database = std::dynamic_pointer_cast<tmp_Database>(source);
      if (!database) buildError(2);
      Ref<int_Database> children = database->DATABASE();
      const int32_t n = children->count();
      for (int32_t k = 1; k <= n; ++k) {
        auto item = as<tmp_Data>(children->ITEMOBJ(Variant(k), true));
        if (item) last->DATABASE()->add(item);
      }
    } else {
      buildError(2);
    }
  }
  // An empty array gives an empty menu, never null.
  return result ? result : make<cls_Menu>();
}

}  // namespace zrv::stavik
