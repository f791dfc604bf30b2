// The window menu on a form with two popups, a submenu, separators, shortcuts, checked and disabled
// items, a 300-character caption, an item the application draws itself and the system menu: sizes
// measured per popup (separators keep their own popup's), heights by the icon size, menu letters,
// the system menu left alone, every item written back as it was, icons found by caption, and the
// control's design in a form description.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "classlib/system/cls_APIHandler.h"
#include "controls/chrome/ctl_WindowMenu.h"
#include "platform/HandleTable.h"
#include "platform/draw/FontGdi.h"
#include "platform/forms/Menu.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/User.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::kavrin::test {
namespace {

using user::HMENU;

// Drives a window-menu control through real menu loops and through direct calls to its message
// handler, and compares the menus before, during and after. menuForm describes a form whose menus
// give fixed positions that the tests rely on; open loads it, finds the popups and hooks a second
// handler that records measuring requests. Tests queue their driver steps before clicking, since
// the steps must act while a menu is open. itemsOf takes the snapshots that prove the items were
// put back, and textWidth supplies the text widths from which the expected sizes are worked out.
const std::string kLong(300, 'L');
// Must lie above any entry number the control hands out: the recording handler in open reads item
// data from 1 up to the table's size as an entry, and this value, 2748, as the application's item.
constexpr uint32_t kOwnData = 0xABC;

// Positions matter here. In the file popup Speichern is 1, the long caption 3 and the export
// submenu 4; in the edit popup the application's item is 3. Adding or moving an item means
// adjusting open, the letter test and the expected counts.
std::string menuForm(const forms::Bytes& bagBytes) {
  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmMenu";
  d.root.properties = {{"Width", 7200.0}, {"Height", 4000.0}, {"Caption", "Men\xFCs"}};
  auto menu = [](const char* name, const std::string& caption,
                 std::vector<forms::FormProperty> more = {}) {
    forms::FormNode n;
    n.className = "Menu";
    n.name = name;
    n.properties = {{"Caption", caption}};
    for (auto& m : more) n.properties.push_back(m);
    return n;
  };
  forms::FormNode file = menu("mnuFile", "&Datei");
  // The literal is split after \xD6 because a hex escape takes in every hex digit that follows,
  // and the f of "ffnen" is one.
  file.children.push_back(menu("mnuOpen", "&\xD6" "ffnen...", {{"Shortcut", std::string("^O")}}));
  file.children.push_back(menu("mnuSave", "&Speichern", {{"Checked", true}}));
  file.children.push_back(menu("mnuSep1", "-"));
  file.children.push_back(menu("mnuLong", kLong));
  // Has its own separator and no shortcuts, so its width differs from that of its parent popup,
  // and a separator measured with the wrong popup would show.
  forms::FormNode exportMenu = menu("mnuExport", "E&xport");
  exportMenu.children.push_back(menu("mnuExportText", "Als &Text"));
  exportMenu.children.push_back(menu("mnuSep3", "-"));
  exportMenu.children.push_back(menu("mnuExportCsv", "Als &CSV-Datei mit allen Spalten"));
  file.children.push_back(exportMenu);
  file.children.push_back(menu("mnuQuit", "&Beenden", {{"Enabled", false}}));
  forms::FormNode edit = menu("mnuEdit", "&Bearbeiten");
  edit.children.push_back(menu("mnuFind", "Suchen && Ersetzen", {{"Shortcut", std::string("^F")}}));
  edit.children.push_back(menu("mnuSep2", "-"));
  edit.children.push_back(menu("mnuFileEn", "File"));
  edit.children.push_back(menu("mnuOwn", "Eigen"));
  d.root.children.push_back(file);
  d.root.children.push_back(edit);
  forms::FormNode c;
  c.className = "ZRV_Kavrin.ctl_WindowMenu";
  c.name = "wmnMain";
  c.properties = {{"Left", 120.0}, {"Top", 120.0}, {"Width", 420.0}, {"Height", 420.0}, {"PropertyBag", bagBytes}};
  d.root.children.push_back(c);
  return forms::writeFormDescription(d);
}

// An item as it stands: type, state, identifier, item data and its whole text.
struct ItemState {
  // Compared as a whole by the defaulted operator, so a single changed field makes a
  // before-and-after comparison fail.
  uint32_t type, state, id, data;
  std::string text;
  bool operator==(const ItemState&) const = default;
};

// Asks twice: the first call has no buffer and yields the text's length in cch, the second fills a
// buffer of that size. A fixed buffer could cut the 300-character caption and hide a loss.
ItemState itemAt(HMENU menu, int position) {
  user::MENUITEMINFOA info{};
  info.fMask = user::MIIM_ID | user::MIIM_TYPE | user::MIIM_DATA | user::MIIM_STATE;
  user::GetMenuItemInfoA(menu, static_cast<user::UINT>(position), 1, &info);
  // One more than the length, for the closing null: 300 characters need 301 bytes. The resize
  // after the second call drops it again.
  std::string text(static_cast<size_t>(info.cch) + 1, '\0');
  info.dwTypeData = text.data();
  info.cch = static_cast<user::UINT>(text.size());
  user::GetMenuItemInfoA(menu, static_cast<user::UINT>(position), 1, &info);
  text.resize(info.cch);
  // The highlight is masked out because it follows the mouse and would make an otherwise restored
  // item compare as different.
  return {info.fType, info.fState & ~static_cast<uint32_t>(user::MFS_HILITE), info.wID,
          static_cast<uint32_t>(info.dwItemData), text};
}

std::vector<ItemState> itemsOf(HMENU menu) {
  std::vector<ItemState> out;
  for (int i = 0; i < user::GetMenuItemCount(menu); ++i) out.push_back(itemAt(menu, i));
  return out;
}

class WindowMenu : public ControlTest {
 protected:
  // Settings go into the control's property bag, so they are read while the form loads. The popups
  // are looked up by position, and the application's item is converted before a test takes its
  // first snapshot; that item is therefore owner-drawn in "before" as well as "after".
  void open(std::vector<std::pair<std::string, Variant>> settings = {}) {
    form = make<forms::Form>(menuForm(bag(settings)));
    form->show();
    pump();
    wm = &form->control<ctl_WindowMenu>("wmnMain");
    HMENU bar = user::GetMenu(form->hWnd());
    filePopup = user::GetSubMenu(bar, 0);
    editPopup = user::GetSubMenu(bar, 1);
    exportPopup = user::GetSubMenu(filePopup, 4);
    // The application draws one item itself, with its own handler hooked after the control's.
    user::MENUITEMINFOA own{};
    // The mask names type and data, so the item's state and identifier stay as they were.
    own.fMask = user::MIIM_TYPE | user::MIIM_DATA;
    own.fType = user::MFT_OWNERDRAW;
    own.dwItemData = kOwnData;
    user::SetMenuItemInfoA(editPopup, 3, 1, &own);
    app = make<stavik::cls_APIHandler>();
    appConn = app->Processing.connect([this](int32_t&, int32_t, int32_t msg, int32_t, int32_t l) {
      if (msg == 0x2C) {
        auto* mi = user::messageStructure<user::MEASUREITEMSTRUCT>(l);
        HMENU menu = 0;
        // Item data is a one-based index into the control's table: 1 means entries()[0]. The range
        // test keeps zero and the application's own value from indexing past the table; for those
        // the menu stays 0.
        if (mi->itemData >= 1 && mi->itemData <= wm->entries().size()) menu = wm->entries()[mi->itemData - 1].menu;
        // Recorded before the application's size is filled in below, so the row holds what the
        // request carried on arrival: the control's answer for its own entries, a width of 0 for
        // the application's item.
        measured.push_back({mi->itemData, menu, mi->itemWidth, mi->itemHeight});
        if (mi->itemData == kOwnData) {
          mi->itemWidth = 77;
          mi->itemHeight = 33;
        }
      } else if (msg == 0x2B) {
        auto* di = user::messageStructure<user::DRAWITEMSTRUCT>(l);
        if (di->itemData == kOwnData) ++ownDrawn;
      }
    });
    app->add(form->hWnd(), 0x2C);
    app->add(form->hWnd(), 0x2B);
  }
  void TearDown() override {
    // The connection goes first, because its lambda captures this fixture and reads wm, a plain
    // pointer into the form. Releasing the form earlier would leave a handler that could still
    // reach a dead control.
    appConn = ScopedConnection();
    app = nullptr;
    form = nullptr;
    ControlTest::TearDown();
  }
  // A click on an item of an open popup (hwnd 0) or of the window's menu bar.
  static void clickItem(user::HWND hwnd, HMENU menu, int position) {
    user::RECT r{};
    if (!user::GetMenuItemRect(hwnd, menu, static_cast<user::UINT>(position), &r)) return;
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    user::input::mouseMove(x, y);
    user::input::click(x, y, 0);
  }
  // Whether the menu loop shows the popup now.
  static bool shown(HMENU menu) {
    user::RECT r{};
    return user::GetMenuItemRect(0, menu, 0, &r) != 0;
  }
  // The width measured for the items of one popup, by whether they are separators.
  struct Measure {
    // The item data of the request, kept so that a test can tell the application's item from the
    // control's entries and name the item in a failure message.
    uint32_t data;
    HMENU menu;
    uint32_t width, height;
  };
  // The width a popup's items get, from its widest caption and shortcut measured as the control
  // measures them.
  int32_t textWidth(const std::string& text) {
    const gdi::HDC dc = wm->style().Buffer->hdc();
    auto* f = dynamic_cast<draw::StdFont*>(wm->Font().get());
    // The measuring borrows the control's own buffer and font, so its result fits the control's
    // drawing. The former font is selected again afterwards, leaving the buffer as it was found.
    const gdi::HGDIOBJ old = gdi::SelectObject(dc, f->hFont());
    gdi::RECT r{0, 0, 0, 0};
    gdi::DrawTextA(dc, text.c_str(), -1, &r, gdi::DT_CALCRECT | gdi::DT_SINGLELINE);
    gdi::SelectObject(dc, old);
    // One pixel is added to the rectangle's width: a rectangle from 0 to 119 counts as 120. The
    // expected widths in the tests include this pixel.
    return r.right - r.left + 1;
  }

  Ref<forms::Form> form;
  ctl_WindowMenu* wm = nullptr;
  HMENU filePopup = 0, editPopup = 0, exportPopup = 0;
  Ref<stavik::cls_APIHandler> app;
  ScopedConnection appConn;
  std::vector<Measure> measured;
  int ownDrawn = 0;
};

TEST_F(WindowMenu, SizesPerPopupAndEveryItemBackAfterTheLoop) {
  open();
  // Set below 16 on purpose: the end of this test expects 16, which shows that drawing raised it.
  wm->letIconSize(8);
  const auto fileBefore = itemsOf(filePopup);
  const auto editBefore = itemsOf(editPopup);
  const auto exportBefore = itemsOf(exportPopup);
  // Checks the snapshot helper first. If it cut long texts, the comparison at the end could pass
  // on two equally shortened captions.
  ASSERT_EQ(fileBefore[3].text.size(), 300u);

  // One driver serves both openings; steps for the second popup are added after the first run has
  // finished.
  forms::TestDriver d;
  int32_t letter = 0, unknownLetter = 0;
  d.when([&] { return shown(filePopup); },
         [&] {
           // The system would ask the control for "s" in the open popup: Speichern, position 1.
           letter = wm->process(form->hWnd(), 0x120, 's' | (user::MF_POPUP << 16), filePopup);
           // No caption in the file popup marks q as its letter, so the control has no position to
           // return.
           unknownLetter = wm->process(form->hWnd(), 0x120, 'q' | (user::MF_POPUP << 16), filePopup);
           clickItem(0, filePopup, 4);  // Export opens its submenu
         });
  // The menu is ended from the submenu, so both the file popup and the export popup have been
  // measured by then.
  d.when([&] { return shown(exportPopup); }, [&] { user::EndMenu(); });
  clickItem(form->hWnd(), user::GetMenu(form->hWnd()), 0);
  EXPECT_TRUE(d.run()) << d.failures();
  EXPECT_TRUE(wm->entries().empty()) << "the loop's end empties the table";
  d.when([&] { return shown(editPopup); }, [&] { user::EndMenu(); });
  clickItem(form->hWnd(), user::GetMenu(form->hWnd()), 1);
  EXPECT_TRUE(d.run()) << d.failures();
  // The low word is the position, 1 for Speichern, and the high word is 2.
  EXPECT_EQ(letter, 1 | 0x20000);
  EXPECT_EQ(unknownLetter, 0) << "no such letter: the window's own answer";

  // Widths by popup: caption + 30 (+ shortcut + 8) + 4, separators included, and heights.
  const std::string shortcut = fileBefore[0].text.substr(fileBefore[0].text.find('\t') + 1);
  // The widest caption and the widest shortcut are added together although they stand on different
  // items: the caption comes from position 3, the shortcut from position 0. This is the width for
  // the whole popup, not for one entry.
  const int32_t fileWidth = textWidth(kLong) + 30 + textWidth(shortcut) + 8 + 4;
  // With no shortcut in this popup, neither a shortcut width nor its 8-pixel gap is added.
  const int32_t exportWidth = textWidth("Als &CSV-Datei mit allen Spalten") + 30 + 4;
  std::map<HMENU, int> seen;
  for (const Measure& m : measured) {
    if (m.data == kOwnData) {
      EXPECT_EQ(m.width, 0u) << "the application's item keeps its own size";
      continue;
    }
    // Anything that is not the application's item must have carried a valid entry number at the
    // moment it was measured.
    ASSERT_NE(m.menu, 0) << m.data;
    ++seen[m.menu];
    // Separators are told apart by their height of 4, so the check on 25 below covers the
    // remaining entries. Their widths are still checked above it.
    const bool separator = m.height == 4;
    if (m.menu == filePopup) EXPECT_EQ(static_cast<int32_t>(m.width), fileWidth) << m.data;
    if (m.menu == exportPopup) EXPECT_EQ(static_cast<int32_t>(m.width), exportWidth) << m.data;
    if (!separator) EXPECT_EQ(m.height, 25u) << "a 13-pixel line";
  }
  // The exact counts also show that no item was measured twice: six in the file popup, three in
  // the export popup, and three of four in the edit popup, since the application's item was
  // skipped above.
  EXPECT_EQ(seen[filePopup], 6);
  EXPECT_EQ(seen[exportPopup], 3);
  EXPECT_EQ(seen[editPopup], 3);
  EXPECT_GT(ownDrawn, 0) << "the application drew its own item";
  EXPECT_EQ(wm->IconSize(), 16) << "raised by the drawing";

  // Every item as it was, the long caption whole; the table is empty again.
  EXPECT_EQ(itemsOf(filePopup), fileBefore);
  EXPECT_EQ(itemsOf(editPopup), editBefore);
  EXPECT_EQ(itemsOf(exportPopup), exportBefore);
  EXPECT_TRUE(wm->entries().empty());
}

// Calls the control's handler directly instead of opening a menu, with popups built so that the
// expected widths come out as round arithmetic.
TEST_F(WindowMenu, WidthsAndHeightsOfTwoPopups) {
  open();
  // Texts measured 120 and 40 pixels wide as the control measures them.
  auto find = [&](int32_t wanted, const char* wide, const char* narrow) {
    for (int a = 0; a < 40; ++a)
      for (int b = 0; b < 40; ++b) {
        const std::string t = std::string(static_cast<size_t>(a), *wide) + std::string(static_cast<size_t>(b), *narrow);
        if (textWidth(t) == wanted) return t;
      }
    return std::string();
  };
  const std::string caption = find(120, "M", "i");
  const std::string shortcut = find(40, "W", "l");
  ASSERT_FALSE(caption.empty());
  ASSERT_FALSE(shortcut.empty());
  const HMENU plain = user::CreatePopupMenu();
  user::AppendMenuA(plain, user::MF_STRING, 501, caption.c_str());
  user::AppendMenuA(plain, user::MF_SEPARATOR, 0, nullptr);
  user::AppendMenuA(plain, user::MF_STRING, 502, "&Kurz");
  // Same caption as the plain popup plus a shortcut, so the two widths differ just by the shortcut
  // and its gap: 40 + 8 = 48.
  const HMENU keyed = user::CreatePopupMenu();
  user::AppendMenuA(keyed, user::MF_STRING, 601, (caption + "\t" + shortcut).c_str());
  user::AppendMenuA(keyed, user::MF_SEPARATOR, 0, nullptr);
  const auto before = itemsOf(plain);

  // (width, height) of each item as the control answers the measuring request.
  auto sizes = [&](HMENU menu) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    HandleTable& ht = HandleTable::instance();
    for (int i = 0; i < user::GetMenuItemCount(menu); ++i) {
      const ItemState it = itemAt(menu, i);
      user::MEASUREITEMSTRUCT mi{user::ODT_MENU, 0, it.id, 0, 16, it.data};
      // The message parameter is an integer, so the structure travels as a handle. It is a local
      // variable, and the scoped handle keeps the registration within the same loop pass.
      HandleTable::Scoped h(ht, ht.addStructure(&mi));
      wm->process(form->hWnd(), 0x2C, 0, h.get());
      out.emplace_back(mi.itemWidth, mi.itemHeight);
    }
    return out;
  };
  using Sizes = std::vector<std::pair<uint32_t, uint32_t>>;
  // The second pass runs on the same popups and so also shows that they can be converted again
  // after being restored.
  for (int32_t icon : {16, 32}) {
    wm->letIconSize(icon);
    // Both popups are converted before either is measured. A separator that took the width of the
    // last popup prepared would give 202 for the plain one instead of 154.
    wm->process(form->hWnd(), 0x117, plain, 0);
    wm->process(form->hWnd(), 0x117, keyed, 1);
    // The height grows by as much as the icon does: 16 pixels more icon, 41 instead of 25.
    const uint32_t h = icon == 16 ? 25 : 41;
    // 120 + 30 + 4 = 154 without a shortcut; with one, 120 + 30 + 40 + 8 + 4 = 202.
    EXPECT_EQ(sizes(plain), (Sizes{{154, h}, {154, 4}, {154, h}})) << "the separator keeps its own popup's width";
    EXPECT_EQ(sizes(keyed), (Sizes{{202, h}, {202, 4}}));
    // Ends the menu loop for the control, which puts the items back. The comparison below and the
    // next pass both depend on it.
    wm->process(form->hWnd(), 0x212, 0, 0);
    EXPECT_EQ(itemsOf(plain), before);
  }
  // These popups were never attached to a window, so no window destroys them.
  user::DestroyMenu(plain);
  user::DestroyMenu(keyed);
}

TEST_F(WindowMenu, TallerIconsMakeTallerEntries) {
  // The size arrives through the stored design here, not through the setter, and must be in force
  // at the first measuring.
  open({{"ICONSIZE", int16_t{32}}});
  forms::TestDriver d;
  d.when([&] { return shown(editPopup); }, [&] { forms::TestDriver::keys("{ESC}"); });
  clickItem(form->hWnd(), user::GetMenu(form->hWnd()), 1);
  EXPECT_TRUE(d.run()) << d.failures();
  ASSERT_FALSE(measured.empty());
  for (const Measure& m : measured)
    if (m.data != kOwnData) EXPECT_EQ(m.height, m.height == 4 ? 4u : 41u);
}

TEST_F(WindowMenu, TheSystemMenuIsLeftAlone) {
  open();
  HMENU sys = user::GetSystemMenu(form->hWnd(), 0);
  const auto before = itemsOf(sys);
  forms::TestDriver d;
  std::vector<ItemState> during;
  // Starts at -1 so that the expected 0 can come from nowhere but the call inside the step.
  int32_t sysLetter = -1;
  d.when([&] { return shown(sys); },
         [&] {
           // Taken while the menu is open, because a conversion undone at the loop's end would no
           // longer show afterwards.
           during = itemsOf(sys);
           // The same kind of request as for a form popup, but with the system-menu flag set in
           // the high word.
           sysLetter = wm->process(form->hWnd(), 0x120, 'x' | ((user::MF_POPUP | user::MF_SYSMENU) << 16), sys);
           forms::TestDriver::keys("{ESC}");
         });
  user::SendMessageA(form->hWnd(), user::WM_NCLBUTTONDOWN, user::HTSYSMENU, 0);
  EXPECT_TRUE(d.run()) << d.failures();
  ASSERT_EQ(during.size(), before.size());
  // Type and data are what a conversion would change: the type to owner-drawn, the data to an
  // entry number. State is left out of the comparison.
  for (size_t i = 0; i < during.size(); ++i) {
    EXPECT_EQ(during[i].type, before[i].type) << "not converted: " << before[i].text;
    EXPECT_EQ(during[i].data, before[i].data) << before[i].text;
  }
  EXPECT_EQ(sysLetter, 0) << "passed on";
  EXPECT_TRUE(wm->entries().empty());
}

TEST_F(WindowMenu, IconsByCaptionInThreePasses) {
  open();
  // Stored without the ampersand and the dots that the menu caption carries; the lookup has to
  // strip both to find it.
  wm->ICONSET("\xD6" "ffnen", "Ico\\16\\Computer\\Signs\\Ok.ico");
  wm->ICONSET("Suchen & Ersetzen", "Ico\\16\\Computer\\Signs\\Help.ico");
  wm->ICONSET("Datei|File", "Ico\\16\\Computer\\Signs\\Question.ico");
  wm->ICONSET("speichern", "Ico\\16\\Computer\\Signs\\Abort.ico");
  EXPECT_EQ(wm->iconFor("&\xD6" "ffnen..."), "Ico\\16\\Computer\\Signs\\Ok.ico") << "cleaned";
  EXPECT_EQ(wm->iconFor("Suchen && Ersetzen"), "Ico\\16\\Computer\\Signs\\Help.ico") << "&& is one &";
  EXPECT_EQ(wm->iconFor("File"), "Ico\\16\\Computer\\Signs\\Question.ico") << "either half";
  EXPECT_EQ(wm->iconFor("&Datei"), "Ico\\16\\Computer\\Signs\\Question.ico");
  EXPECT_EQ(wm->iconFor("&Speichern"), "Ico\\16\\Computer\\Signs\\Abort.ico") << "any case";
  // A beginning of a stored caption is no match; the result is empty, not the icon for "Datei".
  EXPECT_EQ(wm->iconFor("Dat"), "");

  // A caption set again replaces its icon; an empty icon is kept but reports nothing.
  const size_t reports = wm->changedProperties().size();
  // Differs from the stored key in case alone, so it must overwrite that entry: the count stays at
  // the four set above.
  wm->ICONSET("SPEICHERN", "");
  EXPECT_EQ(wm->ICONS()->count(), 4);
  EXPECT_EQ(wm->iconFor("&Speichern"), "");
  EXPECT_EQ(wm->changedProperties().size(), reports);

  // Drawn entries load their icons into the image list.
  wm->images().clear();
  forms::TestDriver d;
  d.when([&] { return shown(editPopup); }, [&] { forms::TestDriver::keys("{ESC}"); });
  clickItem(form->hWnd(), user::GetMenu(form->hWnd()), 1);
  EXPECT_TRUE(d.run()) << d.failures();
  EXPECT_TRUE(wm->images().find("ICO\\16\\COMPUTER\\SIGNS\\HELP.ICO"));
  EXPECT_TRUE(wm->images().find("ICO\\16\\COMPUTER\\SIGNS\\QUESTION.ICO"));
}

TEST_F(WindowMenu, DesignThroughAFormDescription) {
  open();
  wm->ICONSET("Datei|File", "Ico\\16\\Computer\\Signs\\Question.ico");
  wm->letIconSize(20);
  wm->letEFFECT3D(false);
  wm->letSIDEBARCOLOR(0x123456);
  auto title = make<draw::StdFont>();
  title->setName("Verdana");
  wm->setTitleFONT(title);
  EXPECT_EQ(wm->TitleFONT(), title);
  // Written while the first form still exists; the bytes then go into a second description as the
  // control's property bag.
  const forms::Bytes stored{static_cast<forms::UserControl&>(*wm).writeBag()};
  // The handler is hooked to the first form's window, so it is released before the forms are
  // reset.
  appConn = ScopedConnection();
  app = nullptr;
  forms::resetFormsForTests();
  auto f = make<forms::Form>(menuForm(stored));
  f->show();
  auto& again = f->control<ctl_WindowMenu>("wmnMain");
  EXPECT_EQ(again.IconSize(), 20);
  EXPECT_FALSE(again.EFFECT3D());
  EXPECT_EQ(again.SIDEBARCOLOR(), 0x123456);
  // This colour was never set by itself: it is expected to follow the side bar's.
  EXPECT_EQ(again.ICONBARCOLOR(), 0x123456);
  EXPECT_EQ(again.iconFor("File"), "Ico\\16\\Computer\\Signs\\Question.ico");
  EXPECT_EQ(dynamic_cast<draw::StdFont*>(again.TitleFONT().get())->Name(), "Verdana");
  EXPECT_EQ(again.hookedWindow(), f->hWnd());
  // Resized, it snaps back to its symbol.
  again.ExtenderObject()->setWidth(2000);
  EXPECT_EQ(again.ExtenderObject()->Width(), 420);
}

}  // namespace
}  // namespace zrv::kavrin::test
