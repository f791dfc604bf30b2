/*
 * Tests form menus from the design description down to the window layer's menu handles: captions
 * and flags, keyboard access, shortcuts, control arrays of items and popup menus. A test form logs
 * each menu Click, and a helper renders a menu handle as text lines, so both sides can be compared
 * with plain lists. Opening a menu by key or by PopupMenu blocks in a loop of its own. Input and
 * checks meant for an open menu must therefore be queued beforehand, through the helper that waits
 * for the popup.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/forms/Form.h"
#include "platform/forms/Menu.h"
#include "platform/forms/StdControls.h"
#include "tests/forms/FormFixture.h"

namespace zrv::forms {

// A form with a menu bar, a hidden context menu and a control array of items, logging every Click.
class frmMenus : public Form {
  ZRV_OBJECT(frmMenus)
 public:
  // Shortcuts are written in several notations on purpose, and each must show in one common form.
  // The array element mnuFileMRU(0) stays hidden and serves as the pattern for elements loaded
  // later. The two hidden top-level menus cover shortcuts that must not work and a menu shown only
  // as a popup.
  static constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmMenus
  Caption = "Menus"
  Left = 1500
  Top = 1500
  Width = 6000
  Height = 4500
  Begin TextBox txtNote
    Left = 120
    Top = 120
    Width = 2400
    Height = 315
  End
  Begin Menu mnuFile
    Caption = "&File"
    Begin Menu mnuFileNew
      Caption = "&New"
      Shortcut = "^N"
    End
    Begin Menu mnuFileOpen
      Caption = "&Open..."
      Shortcut = "Ctrl+O"
      Enabled = False
    End
    Begin Menu mnuFileSep
      Caption = "-"
    End
    Begin Menu mnuFileQuit
      Caption = "&Quit"
      Shortcut = "Ctrl+Q"
    End
    Begin Menu mnuFileMRU(0)
      Caption = "MRU"
      Visible = False
    End
    Begin Menu mnuFileLast
      Caption = "&Last"
    End
  End
  Begin Menu mnuView
    Caption = "&View"
    Begin Menu mnuViewStatus
      Caption = "&Status bar"
      Checked = True
      Shortcut = "{F6}"
    End
    Begin Menu mnuViewZoom
      Caption = "&Zoom"
      Begin Menu mnuViewZoomIn
        Caption = "Zoom &in"
        Shortcut = "+{F2}"
      End
    End
  End
  Begin Menu mnuHidden
    Caption = "Hidden"
    Visible = False
    Begin Menu mnuHiddenSecret
      Caption = "&Secret"
      Shortcut = "F9"
    End
  End
  Begin Menu mnuContext
    Caption = "Context"
    Visible = False
    Begin Menu mnuContextOpen
      Caption = "&Open"
    End
    Begin Menu mnuContextProps
      Caption = "&Properties"
    End
  End
End
)";
  frmMenus() : Form(std::string_view(kDesign)) {}

  Menu& menu(std::string_view name, int16_t index = -1) { return control<Menu>(name, index); }

  void connectControl(Control& c) override {
    if (dynamic_cast<Menu*>(&c) == nullptr) return;
    // Name and index are copied into the handler, so logging does not need the control. Items
    // loaded at run time are logged too, with their index, as in "mnuFileMRU(1)"; a negative index
    // means the item is not in an array.
    handle(c.Click, [this, name = c.Name(), i = c.Index()] {
      log.push_back(i >= 0 ? name + "(" + std::to_string(i) + ")" : name);
      // The entry is logged before the hook runs, so whatever the hook changes shows up after the
      // Click that caused it.
      if (onClick) onClick(name);
    });
  }

  std::vector<std::string> log;
  std::function<void(const std::string&)> onClick;
};

ZRV_CLASS(frmMenus, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

namespace {

using testing::FormTest;
using namespace user;

// The window layer's view of a menu handle: one line per item, "text|flags" with c checked,
// g grayed, p popup, - separator, b bold (default).
std::vector<std::string> itemsOf(HMENU h) {
  std::vector<std::string> out;
  for (int i = 0; i < GetMenuItemCount(h); ++i) {
    char text[128] = {};
    MENUITEMINFOA mi{};
    mi.fMask = MIIM_STATE | MIIM_TYPE | MIIM_SUBMENU;
    mi.dwTypeData = text;
    mi.cch = sizeof text - 1;
    GetMenuItemInfoA(h, static_cast<UINT>(i), 1, &mi);
    std::string flags;
    if ((mi.fType & MFT_SEPARATOR) != 0) flags += "-";
    if ((mi.fState & MFS_CHECKED) != 0) flags += "c";
    if ((mi.fState & MFS_DISABLED) != 0) flags += "g";
    if ((mi.fState & MFS_DEFAULT) != 0) flags += "b";
    if (mi.hSubMenu != 0) flags += "p";
    out.push_back(std::string(text) + (flags.empty() ? "" : "|" + flags));
  }
  return out;
}

// Runs fn once the menu loop that the next call starts has opened its popup.
void whenMenuOpen(std::function<void()> fn) {
  // Each nested post runs in a later turn of the event loop, so fn is queued only after two
  // earlier turns, when the menu loop is running. This must be called before the key press or
  // PopupMenu that opens the menu, as those block.
  EventLoop::current().post([fn] { EventLoop::current().post([fn] { EventLoop::current().post(fn); }); });
}

std::string screenshotPath(const std::string& name) {
  std::filesystem::path dir = std::filesystem::temp_directory_path();
  if (const char* d = std::getenv("ZRV_SCREENSHOT_DIR")) dir = d;
  // The directory may come from the environment and need not exist yet.
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

class MenuTest : public FormTest {
 protected:
  Ref<frmMenus> shown() {
    auto f = make<frmMenus>();
    f->show();
    pump();
    return f;
  }
};

TEST_F(MenuTest, DescriptionBuildsTheMenuBarAndSubmenus) {
  auto f = shown();
  HMENU bar = GetMenu(f->window());
  ASSERT_NE(bar, 0);
  EXPECT_EQ(itemsOf(bar), (std::vector<std::string>{"&File|p", "&View|p"})) << "hidden top-level menus stay off the bar";
  // The hidden array element is missing from the list, and the shortcut written as "^N" appears as
  // "Ctrl+N" after a tab.
  EXPECT_EQ(itemsOf(GetSubMenu(bar, 0)), (std::vector<std::string>{"&New\tCtrl+N", "&Open...\tCtrl+O|g", "|-",
                                                                    "&Quit\tCtrl+Q", "&Last"}));
  HMENU view = GetSubMenu(bar, 1);
  EXPECT_EQ(itemsOf(view), (std::vector<std::string>{"&Status bar\tF6|c", "&Zoom|p"}));
  EXPECT_EQ(itemsOf(GetSubMenu(view, 1)), (std::vector<std::string>{"Zoom &in\tShift+F2"}));

  // The bar takes its height from the client area, not from the form's outer size.
  EXPECT_EQ(f->Height(), 4500.0f);
  RECT client{};
  GetClientRect(f->window(), &client);
  // ScaleHeight is in twips, 15 to the pixel, so it must match the client height that remains
  // under the bar.
  EXPECT_EQ(static_cast<int>(f->ScaleHeight()), client.bottom * 15);

  // Menus are controls of the form, in the written order, answering their type name.
  std::vector<std::string> names;
  for (const Ref<Control>& c : f->controls())
    if (c->typeName() == "Menu") names.push_back(c->Name());
  // Hidden menus count as well: 7 under File, 4 under View, 2 under Hidden and 3 under Context,
  // top-level entries included. The text box is filtered out by its type name.
  EXPECT_EQ(names.size(), 16u);
  EXPECT_EQ(names.front(), "mnuFile");
  EXPECT_EQ(names[1], "mnuFileNew");
  ObjectRef quit = f->Controls()->Item(Variant("mnuFileQuit"));
  EXPECT_EQ(dispatch::get(quit, "Caption").toString(), "&Quit");
  EXPECT_THROW(dispatch::get(quit, "Left"), Error) << "a menu has no place on the form";
}

TEST_F(MenuTest, CheckedEnabledAndVisibleShowInTheMenus) {
  auto f = shown();
  HMENU bar = GetMenu(f->window());
  f->menu("mnuFileOpen").setEnabled(true);
  f->menu("mnuFileNew").setChecked(true);
  f->menu("mnuFileSep").setVisible(false);
  // The caption is set by name through dispatch, and must reach the open bar just as the typed
  // setters above do.
  dispatch::let(f->menu("mnuFileLast").self(), "Caption", Variant("&Recent"));
  EXPECT_EQ(itemsOf(GetSubMenu(bar, 0)),
            (std::vector<std::string>{"&New\tCtrl+N|c", "&Open...\tCtrl+O", "&Quit\tCtrl+Q", "&Recent"}));

  // A submenu whose items are all hidden leaves a plain item that raises Click itself.
  f->menu("mnuViewZoomIn").setVisible(false);
  EXPECT_EQ(itemsOf(GetSubMenu(bar, 1)), (std::vector<std::string>{"&Status bar\tF6|c", "&Zoom"}));

  // Without a visible top-level menu the form has no bar.
  f->menu("mnuFile").setVisible(false);
  f->menu("mnuView").setVisible(false);
  EXPECT_EQ(GetMenu(f->window()), 0);
  f->menu("mnuView").setVisible(true);
  // The bar is fetched anew because the form had none in between; the handle from the start of the
  // test is not used again.
  EXPECT_EQ(itemsOf(GetMenu(f->window())), (std::vector<std::string>{"&View|p"}));

  EXPECT_THROW(f->menu("mnuFileNew").setWindowList(true), Error) << "WindowList is set at design time only";
}

TEST_F(MenuTest, AccessKeysOpenTheBarAndTheChoiceRaisesClick) {
  auto f = shown();
  // The letter is queued first because the menu loop starts inside the key presses below. Typed
  // after them, it would come only once that loop had ended.
  whenMenuOpen([] { input::typeText("q"); });
  input::keyDown(VK_MENU);
  input::pressKey('F');
  input::keyUp(VK_MENU);
  pump();
  EXPECT_EQ(f->log, (std::vector<std::string>{"mnuFile", "mnuFileQuit"}))
      << "the menu raises Click as its submenu opens, then the chosen item";

  // Into a submenu by keys: Alt+V, Z opens Zoom, Enter chooses its first item.
  f->log.clear();
  whenMenuOpen([] {
    input::typeText("z");
    input::pressKey(VK_RETURN);
  });
  input::keyDown(VK_MENU);
  input::pressKey('V');
  input::keyUp(VK_MENU);
  pump();
  // Every menu on the way raises its own Click as its submenu opens, from the bar inwards, and the
  // chosen item comes last.
  EXPECT_EQ(f->log, (std::vector<std::string>{"mnuView", "mnuViewZoom", "mnuViewZoomIn"}));
}

TEST_F(MenuTest, ShortcutsReachClickThroughTheFormsKeyboardPath) {
  auto f = shown();
  // With the focus in a text box, each key has to be taken by the menus before the box sees it.
  f->control<TextBox>("txtNote").SetFocus();
  struct Case {
    std::vector<UINT> modifiers;
    UINT key;
    std::vector<std::string> clicks;
    const char* why;
  };
  // VK_F1 + 5 is F6, + 1 is F2 and + 8 is F9. The disabled Open item still lets its parent raise
  // Click, because the parent is heard before the item's enabled state is tested. F9 belongs to an
  // item of a hidden menu, so not even the parent is logged.
  const std::vector<Case> cases = {
      {{VK_CONTROL}, 'N', {"mnuFile", "mnuFileNew"}, "the menus above hear Click first"},
      {{}, VK_F1 + 5, {"mnuView", "mnuViewStatus"}, "a function key"},
      {{VK_SHIFT}, VK_F1 + 1, {"mnuView", "mnuViewZoom", "mnuViewZoomIn"}, "in a submenu"},
      {{VK_CONTROL}, 'O', {"mnuFile"}, "a disabled item does not run"},
      {{}, VK_F1 + 8, {}, "items of hidden menus have no shortcut"},
      {{VK_CONTROL, VK_SHIFT}, 'N', {}, "the modifiers must match exactly"},
  };
  for (const Case& c : cases) {
    f->log.clear();
    for (UINT m : c.modifiers) input::keyDown(m);
    input::pressKey(c.key);
    for (UINT m : c.modifiers) input::keyUp(m);
    pump();
    EXPECT_EQ(f->log, c.clicks) << c.why;
  }
  EXPECT_EQ(f->control<TextBox>("txtNote").Text(), "") << "keys the menus took do not reach the text box";

  // A Click handler that enables the item in time lets the shortcut run.
  f->onClick = [&](const std::string& n) {
    if (n == "mnuFile") f->menu("mnuFileOpen").setEnabled(true);
  };
  f->log.clear();
  input::keyDown(VK_CONTROL);
  input::pressKey('O');
  input::keyUp(VK_CONTROL);
  // There is no pump before this check: both Clicks must have run by the time the key calls
  // return.
  EXPECT_EQ(f->log, (std::vector<std::string>{"mnuFile", "mnuFileOpen"}));
}

TEST_F(MenuTest, ShortcutTextsReadInBothForms) {
  struct Case {
    const char* text;
    UINT key;
    int16_t shift;
    const char* shown;
  };
  // Each row gives the text as written, the key and modifiers read from it, and the one form it is
  // shown in. Letter case does not matter, German modifier names are accepted, and "{INSERT}"
  // comes back as "Ins". An empty text means no shortcut and raises nothing.
  const Case cases[] = {
      {"^X", 'X', vbCtrlMask, "Ctrl+X"},          {"Ctrl+x", 'X', vbCtrlMask, "Ctrl+X"},
      {"{F1}", VK_F1, 0, "F1"},                   {"F12", VK_F1 + 11, 0, "F12"},
      {"^+{F3}", VK_F1 + 2, vbCtrlMask | vbShiftMask, "Ctrl+Shift+F3"},
      {"Strg+Umschalt+F3", VK_F1 + 2, vbCtrlMask | vbShiftMask, "Ctrl+Shift+F3"},
      {"{DEL}", VK_DELETE, 0, "Del"},             {"+{INSERT}", VK_INSERT, vbShiftMask, "Shift+Ins"},
      {"%{BKSP}", VK_BACK, vbAltMask, "Alt+Bksp"}, {"", 0, 0, ""},
  };
  for (const Case& c : cases) {
    MenuShortcut s = parseMenuShortcut(c.text);
    EXPECT_EQ(s.key, c.key) << c.text;
    EXPECT_EQ(s.shift, c.shift) << c.text;
    EXPECT_EQ(s.text(), c.shown) << c.text;
  }
  // In a description a shortcut that does not read is listed and left out; the form loads.
  auto f = make<Form>(std::string_view(R"(ZRVFORM 1
Begin Form frmBad
  Begin Menu mnuA
    Caption = "&A"
    Begin Menu mnuB
      Caption = "&B"
      Shortcut = "Hyper+X"
    End
  End
End
)"));
  f->loadForm();
  // Loading collects the problem, named by control and property, instead of raising it. The item
  // stays on the form with an empty shortcut.
  ASSERT_EQ(f->loadProblems().size(), 1u);
  EXPECT_NE(f->loadProblems()[0].find("mnuB.Shortcut"), std::string::npos);
  Menu& b = f->control<Menu>("mnuB");
  EXPECT_EQ(b.Shortcut(), "");
  EXPECT_THROW(b.setShortcut("^B"), Error) << "set at design time only";

  // These lack a key, name an unknown modifier, repeat a modifier, go past F24, give two keys or
  // leave the braces empty. Called directly, the parser raises for each of them.
  for (const char* bad : {"Ctrl+", "Hyper+X", "^^X", "{F25}", "^XY", "Ctrl+Ctrl+X", "{}"}) {
    try {
      parseMenuShortcut(bad);
      ADD_FAILURE() << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::InvalidPropertyValue) << bad;
    }
  }
}

TEST_F(MenuTest, ControlArrayItemsLoadAndUnloadAtRunTime) {
  auto f = shown();
  // Element 2 is loaded before element 1, so the check further down shows that index order counts,
  // not loading order.
  Menu& second = dynamic_cast<Menu&>(f->loadElement("mnuFileMRU", 2));
  Menu& first = dynamic_cast<Menu&>(f->loadElement("mnuFileMRU", 1));
  EXPECT_FALSE(first.Visible()) << "a new element shows as the array's element 0 does";
  EXPECT_EQ(first.Caption(), "MRU");
  first.setCaption("C:\\one.txt");
  second.setCaption("C:\\two.txt");
  first.setVisible(true);
  second.setVisible(true);
  HMENU file = GetSubMenu(GetMenu(f->window()), 0);
  EXPECT_EQ(itemsOf(file), (std::vector<std::string>{"&New\tCtrl+N", "&Open...\tCtrl+O|g", "|-", "&Quit\tCtrl+Q",
                                                     "C:\\one.txt", "C:\\two.txt", "&Last"}))
      << "elements stand together in index order where the array is";

  // Choosing an element raises Click with its index.
  const UINT id = first.commandId();
  SendMessageA(f->window(), WM_COMMAND, id, 0);
  // The parent menu is not logged here, since the command arrives without its submenu having been
  // opened.
  EXPECT_EQ(f->log, (std::vector<std::string>{"mnuFileMRU(1)"}));

  f->unloadElement("mnuFileMRU", 1);
  pump();
  // The handle fetched before the unload is read again, so the change must be made in the existing
  // submenu.
  EXPECT_EQ(itemsOf(file), (std::vector<std::string>{"&New\tCtrl+N", "&Open...\tCtrl+O|g", "|-", "&Quit\tCtrl+Q",
                                                     "C:\\two.txt", "&Last"}));
  EXPECT_EQ(Menu::ofCommand(id), nullptr) << "the unloaded element's command reaches nothing";
  auto errorOf = [](const std::function<void()>& fn) {
    try {
      fn();
    } catch (const Error& e) {
      return e.number();
    }
    // Zero stands for "nothing raised", so a call that wrongly succeeds fails the comparison
    // instead of passing unnoticed.
    return 0;
  };
  EXPECT_EQ(errorOf([&] { f->unloadElement("mnuFileMRU", 1); }), err::ElementNotExist);
  EXPECT_EQ(errorOf([&] { f->control<Menu>("mnuFileMRU", 7); }), err::ElementNotExist);
  // Element 0 comes from the design description and cannot be unloaded; only elements loaded at
  // run time can.
  EXPECT_EQ(errorOf([&] { f->unloadElement("mnuFileMRU", 0); }), err::CannotUnloadDesignControl);
  EXPECT_EQ(errorOf([&] { f->loadElement("mnuFileMRU", 2); }), err::ObjectAlreadyLoaded);
}

TEST_F(MenuTest, PopupMenuReturnsAfterTheChoiceWithClickRunAndTheDefaultBold) {
  auto f = shown();
  std::vector<std::string> seenWhileOpen;
  bool bold = false;
  // PopupMenu returns only after the menu has closed, so position, log and bold state are checked
  // from this queued function while it is still open.
  whenMenuOpen([&] {
    HWND popup = FindWindowA("#32768", nullptr);
    ASSERT_NE(popup, 0);
    RECT r{};
    GetWindowRect(popup, &r);
    RECT fr{};
    GetClientRect(f->window(), &fr);
    POINT origin{0, 0};
    ClientToScreen(f->window(), &origin);
    // 1500 and 750 twips are 100 and 50 pixels, counted from the corner of the form's client area.
    EXPECT_EQ(r.left, origin.x + 100) << "x, y are in the form's scale (twips)";
    EXPECT_EQ(r.top, origin.y + 50);
    seenWhileOpen = f->log;
    bold = itemsOf(f->menu("mnuContext").popupHandle())[1] == "&Properties|b";
    EXPECT_TRUE(saveScreenPng(screenshotPath("zrv-forms-popup-menu.png")));
    // The popup opens with nothing selected: the first Down goes to Open, the second to
    // Properties, and Enter chooses it.
    input::pressKey(VK_DOWN);
    input::pressKey(VK_DOWN);
    input::pressKey(VK_RETURN);
  });
  f->PopupMenu(f->menu("mnuContext").self(), Variant(int16_t{0}), Variant(1500.0), Variant(750.0),
               Variant(f->menu("mnuContextProps").self()));
  // The menu's own Click has already run when the popup is visible, so a handler can still adjust
  // the items before they show.
  EXPECT_EQ(seenWhileOpen, (std::vector<std::string>{"mnuContext"}));
  EXPECT_TRUE(bold) << "the default item is bold while the menu is open";
  EXPECT_EQ(f->log, (std::vector<std::string>{"mnuContext", "mnuContextProps"}))
      << "the chosen item's Click has run when PopupMenu returns";
  EXPECT_EQ(itemsOf(f->menu("mnuContext").popupHandle())[1], "&Properties") << "bold only for that showing";

  // Closed without a choice: nothing more runs; a right-aligned menu ends at x.
  f->log.clear();
  whenMenuOpen([&] {
    RECT r{};
    GetWindowRect(FindWindowA("#32768", nullptr), &r);
    POINT origin{0, 0};
    ClientToScreen(f->window(), &origin);
    // 3000 twips are 200 pixels; with right alignment that is where the menu's right edge lies.
    EXPECT_EQ(r.right, origin.x + 200);
    input::pressKey(VK_ESCAPE);
  });
  std::vector<Variant> args{Variant(f->menu("mnuContext").self()), Variant(static_cast<int16_t>(vbPopupMenuRightAlign)),
                            Variant(3000.0), Variant(750.0)};
  // The same method is called by name here, with the last argument, the default item, left out.
  dispatch::call(f->self(), "PopupMenu", CallKind::Method, args);
  EXPECT_EQ(f->log, (std::vector<std::string>{"mnuContext"}));
  // The text box is a control but not a menu, so it is refused with an Error.
  EXPECT_THROW(f->PopupMenu(f->control<TextBox>("txtNote").self(), Variant::missing(), Variant::missing(),
                            Variant::missing(), Variant::missing()),
               Error);
}

TEST_F(MenuTest, MenuBarScreenshot) {
  auto f = shown();
  whenMenuOpen([&] {
    EXPECT_TRUE(saveScreenPng(screenshotPath("zrv-forms-menu-bar.png")));
    // The first Escape closes the open popup and the second leaves the bar. Without both, the menu
    // loop would keep waiting and the key calls below would not return.
    input::pressKey(VK_ESCAPE);
    input::pressKey(VK_ESCAPE);
  });
  input::keyDown(VK_MENU);
  input::pressKey('F');
  input::keyUp(VK_MENU);
  pump();
}

}  // namespace
}  // namespace zrv::forms
