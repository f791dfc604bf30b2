/*
 * Makes the items of a form's popup menus owner-drawn while the menu loop runs and puts them back
 * when it ends. hook() registers the window messages and process() hands them on: an opening popup
 * goes to convert(), sizing to measure(), painting to drawItem(), a typed letter to menuChar() and
 * the end of the loop to restore(). They share entries_, whose one-based index is written into
 * each converted item's data, so entries may be appended but not moved or removed before
 * restore(). The look is kept in style_, which the properties fill and the drawing routine reads.
 * Messages about items that match no entry go on through passOn().
 */
#include "controls/chrome/ctl_WindowMenu.h"

#include <algorithm>
#include <cmath>

#include "classlib/resources/cls_Resource.h"
#include "controls/Library.h"
#include "controls/chrome/ChromeFrame.h"
#include "controls/foundation/ControlFonts.h"
#include "controls/foundation/InvisibleControls.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/HandleTable.h"
#include "platform/Text.h"
#include "platform/draw/FontGdi.h"
#include "platform/forms/Form.h"

namespace zrv::kavrin {

namespace {

constexpr int32_t kWmDestroy = 0x2;
constexpr int32_t kWmDrawItem = 0x2B;
constexpr int32_t kWmMeasureItem = 0x2C;
constexpr int32_t kWmInitMenuPopup = 0x117;
constexpr int32_t kWmMenuChar = 0x120;
constexpr int32_t kWmExitMenuLoop = 0x212;
constexpr int32_t kHookedMessages[] = {kWmDrawItem, kWmMeasureItem, kWmMenuChar, kWmInitMenuPopup, kWmExitMenuLoop,
                                       kWmDestroy};
// The identifier is read so that measure() can check it. Converting leaves it alone, which is why
// kWriteMask lacks it.
constexpr uint32_t kReadMask = user::MIIM_ID | user::MIIM_TYPE | user::MIIM_DATA;  // 0x32
constexpr uint32_t kWriteMask = user::MIIM_TYPE | user::MIIM_DATA;                 // 0x30
constexpr uint32_t kDrawMask = user::MIIM_STATE | user::MIIM_TYPE | user::MIIM_DATA;
// The answer to a menu character carries the action in its high word and the item's position in
// its low word: position 3 gives 0x20003, which runs that item.
constexpr int32_t kMenuExecute = 0x20000;

int32_t menuSystemColor(int32_t index) {
  int32_t c = 0;
  chromeStep([&] { c = mdl_GlobalExtern::hSystemColor(index); });
  return c;
}

// A size of 0 or less keeps the size a new StdFont starts with. Currency counts in
// ten-thousandths, so 12.375 is stored as 123750.
Ref<draw::StdFont> menuFont(const std::string& name, double size, bool bold) {
  auto f = make<draw::StdFont>();
  f->setName(name);
  if (size > 0) f->setSize(Currency::fromScaled(std::llround(size * 10000)));
  f->setBold(bold);
  return f;
}

// The text before the first "|" and the text after it ("" when there is none).
std::pair<std::string, std::string> halves(const std::string& name) {
  // Only the first bar splits: "a|b|c" gives "a" and "b|c".
  const size_t bar = name.find('|');
  if (bar == std::string::npos) return {name, std::string()};
  return {name.substr(0, bar), name.substr(bar + 1)};
}

}  // namespace

// Reduces a caption to the words a user sees, for looking up icons: "&Save && Close..." becomes
// "Save & Close". A single & is dropped and a double one becomes one.
std::string cleanMenuCaption(const std::string& pCaption) {
  std::string out;
  out.reserve(pCaption.size());
  for (size_t i = 0; i < pCaption.size(); ++i) {
    if (pCaption[i] != '&') {
      out += pCaption[i];
    } else if (i + 1 < pCaption.size() && pCaption[i + 1] == '&') {
      out += '&';
      ++i;
    }
  }
  // Searches again from the start after each removal, so six dots vanish and four leave one. Every
  // pass shortens the text by three, which ends the loop.
  for (size_t at; (at = out.find("...")) != std::string::npos;) out.erase(at, 3);
  // Only blanks are trimmed, and a caption of nothing but blanks becomes empty.
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

ZRV_CLASS(ctl_WindowMenu, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.propSet("ICONS", &ctl_WindowMenu::ICONS, &ctl_WindowMenu::setICONS);
  c.method("ICONSET", &ctl_WindowMenu::ICONSET, {"pCaption", "pIcon"});
  c.get("BACKGROUNDCOLOR", &ctl_WindowMenu::BACKGROUNDCOLOR);
  c.get("ICONBARCOLOR", &ctl_WindowMenu::ICONBARCOLOR);
  c.get("SELECTIONCOLOR", &ctl_WindowMenu::SELECTIONCOLOR);
  c.get("SELECTIONTEXTCOLOR", &ctl_WindowMenu::SELECTIONTEXTCOLOR);
  c.get("TEXTCOLOR", &ctl_WindowMenu::TEXTCOLOR);
  c.get("INACTIVETEXTCOLOR", &ctl_WindowMenu::INACTIVETEXTCOLOR);
  c.method("PARENT", &ctl_WindowMenu::PARENT);
  c.prop("IconSize", &ctl_WindowMenu::IconSize, &ctl_WindowMenu::letIconSize);
  c.method("DEINIT", &ctl_WindowMenu::DEINIT);
  c.propSet("TEXTFONT", &ctl_WindowMenu::TEXTFONT, &ctl_WindowMenu::setTEXTFONT);
  c.propSet("TitleFONT", &ctl_WindowMenu::TitleFONT, &ctl_WindowMenu::setTitleFONT);
  c.prop("BackColor", &ctl_WindowMenu::menuBackColor, &ctl_WindowMenu::letBackColor);
  c.prop("SIDEBARCOLOR", &ctl_WindowMenu::SIDEBARCOLOR, &ctl_WindowMenu::letSIDEBARCOLOR);
  c.prop("SELECTIONBARCOLOR", &ctl_WindowMenu::SELECTIONBARCOLOR, &ctl_WindowMenu::letSELECTIONBARCOLOR);
  c.prop("EFFECT3D", &ctl_WindowMenu::EFFECT3D, &ctl_WindowMenu::letEFFECT3D);
  c.prop("TEXTSELECTEDCOLOR", &ctl_WindowMenu::TEXTSELECTEDCOLOR, &ctl_WindowMenu::letTEXTSELECTEDCOLOR);
  c.prop("TEXTNORMALCOLOR", &ctl_WindowMenu::TEXTNORMALCOLOR, &ctl_WindowMenu::letTEXTNORMALCOLOR);
  c.prop("TEXTINACTIVECOLOR", &ctl_WindowMenu::TEXTINACTIVECOLOR, &ctl_WindowMenu::letTEXTINACTIVECOLOR);
}

// The list exists from construction on, because the setters and UserControl_Initialize use img_
// without a check.
ctl_WindowMenu::ctl_WindowMenu() : img_(make<forms::ImageList>()) {}

// ---- properties -------------------------------------------------------------------------------

Ref<stavik::cls_CollectionValues> ctl_WindowMenu::ICONS() {
  if (!icons_) icons_ = make<stavik::cls_CollectionValues>();
  return icons_;
}

void ctl_WindowMenu::loadIcon(const std::string& pIcon) {
  // Upper case makes "Open" and "OPEN" one picture, loaded once.
  const std::string key = upper(pIcon);
  if (img_->find(key)) return;
  // The picture size is set only while the list is empty; letIconSize empties it so that the next
  // picture brings in the new size.
  if (img_->count() == 0) {
    img_->setImageWidth(static_cast<int16_t>(style_.IconSize));
    img_->setImageHeight(static_cast<int16_t>(style_.IconSize));
  }
  const Variant picture = mdl_GlobalExtern::hResource()->ITEM(pIcon, 0, true, true);
  // An icon that is not found adds nothing, so a later call for the same name tries again.
  if (picture.isObject() && picture.toObject()) img_->add(Variant::missing(), Variant(key), picture.toObject());
}

void ctl_WindowMenu::ICONSET(const std::string& pCaption, const std::string& pIcon) {
  chromeStep([&] {
    // The old entry goes first, so the caption does not end up in the table twice. Positions count
    // from 1, and 0 or less means not found.
    const int32_t at = ICONS()->FIND(pCaption);
    if (at > 0) icons_->REMOVE(at);
  });
  chromeStep([&] {
    Variant value(pIcon);
    // Uses icons_ directly, relying on ICONS() in the step above to have created the table.
    icons_->CREATE(pCaption, ParamArray(&value, 1));
  });
  // With an empty icon name the caption stays in the table with that empty value, but no picture
  // is loaded and no change is reported.
  if (pIcon.empty()) return;
  chromeStep([&] { loadIcon(pIcon); });
  PropertyChanged("ICONS");
}

ObjectRef ctl_WindowMenu::PARENT() {
  forms::Form* f = form();
  return f != nullptr ? f->self() : ObjectRef();
}

void ctl_WindowMenu::letIconSize(int32_t pValue) {
  style_.IconSize = pValue;
  PropertyChanged("ICONSIZE");
  // The pictures have the old size. Only they are dropped; the table of captions and icon names
  // stays.
  chromeStep([&] { img_->clear(); });
}

void ctl_WindowMenu::setTEXTFONT(const ObjectRef& pValue) {
  style_.TextFont = fontFromObject(pValue);
  PropertyChanged("TextFont");
}
void ctl_WindowMenu::setTitleFONT(const ObjectRef& pValue) {
  style_.BoldFont = fontFromObject(pValue);
  PropertyChanged("TitleFont");
}
// Kept in the style as BorderColor, though the property and its stored key are called BackColor.
void ctl_WindowMenu::letBackColor(int32_t pValue) {
  style_.BorderColor = pValue;
  PropertyChanged("BackColor");
}
void ctl_WindowMenu::letSIDEBARCOLOR(int32_t pValue) {
  style_.IconBarColor = pValue;
  PropertyChanged("SideBarColor");
}
void ctl_WindowMenu::letSELECTIONBARCOLOR(int32_t pValue) {
  style_.SelectBackColor = pValue;
  PropertyChanged("SelectionBarColor");
}
void ctl_WindowMenu::letEFFECT3D(bool pValue) {
  style_.Effect3D = pValue;
  PropertyChanged("Effect3D");
}
void ctl_WindowMenu::letTEXTSELECTEDCOLOR(int32_t pValue) {
  style_.SelectForeColor = pValue;
  PropertyChanged("TextSelectedColor");
}
void ctl_WindowMenu::letTEXTNORMALCOLOR(int32_t pValue) {
  style_.TextColor = pValue;
  PropertyChanged("TextNormalColor");
}
void ctl_WindowMenu::letTEXTINACTIVECOLOR(int32_t pValue) {
  style_.InactiveTextColor = pValue;
  PropertyChanged("TextInactiveColor");
}

// ---- hooking ------------------------------------------------------------------------------------

void ctl_WindowMenu::hook() {
  chromeStep([&] {
    forms::Form* f = form();
    if (f == nullptr) return;
    const user::HWND hwnd = f->hWnd();
    // Nothing to do for the window already hooked, nor before UserControl_Initialize has made the
    // handler. The control can therefore call this again at will.
    if (hwnd == hooked_ || !handler_) return;
    hooked_ = hwnd;
    // Registrations for a former window handle go before the new ones are added, so only one
    // window is hooked at a time.
    handler_->CLEAR();
    for (int32_t message : kHookedMessages) chromeStep([&] { handler_->add(hwnd, message); });
  });
}

void ctl_WindowMenu::unhook() {
  if (hooked_ != 0 && handler_) chromeStep([&] { handler_->CLEAR(); });
}

void ctl_WindowMenu::DEINIT() {
  // First, so that no menu message arrives while the icons and the buffer are being taken away.
  unhook();
  chromeStep([&] { ICONS()->CLEAR(); });
  chromeStep([&] { img_->clear(); });
  // convert() makes a new buffer if it finds none.
  style_.Buffer = nullptr;
}

// Gives 0 when there is no handler or the call does not complete.
int32_t ctl_WindowMenu::passOn() {
  int32_t result = 0;
  if (handler_) chromeStep([&] { result = handler_->CALLOLDPROC(-1, -1, -1); });
  return result;
}

int32_t ctl_WindowMenu::process(int32_t /*pHWND*/, int32_t pMessage, int32_t pWParam, int32_t pLParam) {
  switch (pMessage) {
    case kWmInitMenuPopup:
      // A high word other than 0 marks the window's own system menu, which is left as it is:
      // 0x00010000 is skipped, 0x00000002 is converted.
      if (((static_cast<uint32_t>(pLParam) >> 16) & 0xFFFFu) == 0) chromeStep([&] { convert(pWParam); });
      return 0;
    case kWmMeasureItem: return measure(pLParam);
    case kWmDrawItem: drawItem(pLParam); return 0;
    case kWmMenuChar: return menuChar(pWParam, pLParam);
    // Items are put back when the whole menu loop ends, not when a single popup closes, so a popup
    // can be opened again in the same loop without being recorded anew.
    case kWmExitMenuLoop: restore(); return 0;
    case kWmDestroy: unhook(); return 0;
    default: return 0;
  }
}

// ---- converting ---------------------------------------------------------------------------------

bool ctl_WindowMenu::readItem(user::HMENU pMenu, int32_t pPosition, user::MENUITEMINFOA& rInfo, std::string& rText) {
  // The length first (no buffer), then the whole text: nothing is cut, so it goes back as it was.
  rInfo = user::MENUITEMINFOA{};
  rInfo.fMask = kReadMask;
  // Without a buffer the call only reports the text length in cch. The 1 says that the item is
  // given by position, not by identifier.
  if (!user::GetMenuItemInfoA(pMenu, static_cast<user::UINT>(pPosition), 1, &rInfo)) return false;
  rText.clear();
  if (rInfo.cch > 0) {
    // One more for the terminating zero: a text of 9 characters needs 10 here and in cch, and the
    // second call reports 9 again.
    std::string buffer(static_cast<size_t>(rInfo.cch) + 1, '\0');
    user::MENUITEMINFOA again{};
    again.fMask = kReadMask;
    again.dwTypeData = buffer.data();
    again.cch = rInfo.cch + 1;
    if (!user::GetMenuItemInfoA(pMenu, static_cast<user::UINT>(pPosition), 1, &again)) return false;
    rInfo = again;
    rText.assign(buffer.data(), std::min<size_t>(again.cch, buffer.size()));
  }
  // The pointer would otherwise refer to the local buffer, which is gone after the return.
  rInfo.dwTypeData = nullptr;
  return true;
}

// Splits the text at the tab: "&Open...\tCtrl+O" gives the caption "&Open...", the shortcut
// "Ctrl+O" and the mnemonic "O". The whole text is kept as well, since restore() writes it back.
void ctl_WindowMenu::storeEntry(Entry& rEntry, user::HMENU pMenu, int32_t pPosition, const user::MENUITEMINFOA& pInfo,
                                const std::string& pText) {
  rEntry.menu = pMenu;
  rEntry.position = pPosition;
  rEntry.saved = pInfo;
  rEntry.text = pInfo.cch > 0 ? pText.substr(0, pInfo.cch) : std::string();
  const size_t tab = rEntry.text.find('\t');
  rEntry.caption = rEntry.text.substr(0, tab);
  rEntry.shortcut = tab == std::string::npos ? std::string() : rEntry.text.substr(tab + 1);
  rEntry.mnemonic.clear();
  const size_t amp = rEntry.caption.find('&');
  // An & at the very end has no letter after it and gives no mnemonic.
  if (amp != std::string::npos && amp + 1 < rEntry.caption.size())
    rEntry.mnemonic = upper(rEntry.caption.substr(amp + 1, 1));
}

// Records the popup's items, makes them owner-drawn and works out the column widths for measure().
// It has to run before the popup is sized, which is why the opening message starts it.
void ctl_WindowMenu::convert(user::HMENU pMenu) {
  // A popup already seen in this menu loop has converted items whose numbers still hold, so they
  // are not recorded twice.
  const bool seen = std::find(seen_.begin(), seen_.end(), pMenu) != seen_.end();
  if (!seen) seen_.push_back(pMenu);
  if (!style_.Buffer) style_.Buffer = make<stavik::cls_HiddenDC>();
  const gdi::HDC dc = style_.Buffer->hdc();
  gdi::HGDIOBJ kept = 0;
  chromeStep([&] {
    // Text extents depend on the selected font. The former one is kept and selected again at the
    // end, because the buffer outlives this call.
    if (auto* f = dynamic_cast<draw::StdFont*>(Font().get())) kept = gdi::SelectObject(dc, f->hFont());
  });

  int32_t captionWidth = 0;
  int32_t shortcutWidth = 0;
  const int32_t count = user::GetMenuItemCount(pMenu);
  // Adds the owner-draw bit to the existing type, so a separator stays one, and stores the entry's
  // number as the item's data. The text is not passed along, as the entry holds it.
  auto ownerDraw = [&](int32_t position, const user::MENUITEMINFOA& info, int32_t number) {
    user::MENUITEMINFOA w = info;
    w.fMask = kWriteMask;
    w.fType = info.fType | user::MFT_OWNERDRAW;
    w.dwItemData = static_cast<user::DWORD>(number);
    w.dwTypeData = nullptr;
    w.cch = 0;
    user::SetMenuItemInfoA(pMenu, static_cast<user::UINT>(position), 1, &w);
  };
  for (int32_t i = 0; i < count; ++i) {
    int32_t number = 0;
    chromeStep([&] {
      user::MENUITEMINFOA info{};
      std::string text;
      if (!seen) {
        if (!readItem(pMenu, i, info, text)) return;
        entries_.emplace_back();
        storeEntry(entries_.back(), pMenu, i, info, text);
        // The number is the size after appending, so the first entry is 1 and 0 can stand for no
        // entry.
        number = static_cast<int32_t>(entries_.size());
        // An item that is owner-drawn already keeps its own data, which belongs to whoever draws
        // it.
        if (!(info.fType & user::MFT_OWNERDRAW)) ownerDraw(i, info, number);
        return;
      }
      info.fMask = kReadMask;
      if (!user::GetMenuItemInfoA(pMenu, static_cast<user::UINT>(i), 1, &info)) return;
      number = static_cast<int32_t>(info.dwItemData);
      if (info.fType & user::MFT_OWNERDRAW) return;
      // Lost its drawing since the popup was last open: record it again.
      if (!readItem(pMenu, i, info, text)) return;
      // Reuses the entry of the same popup and position, so the other entries keep their numbers;
      // a new one is appended only if there is none.
      auto it = std::find_if(entries_.begin(), entries_.end(),
                             [&](const Entry& e) { return e.menu == pMenu && e.position == i; });
      if (it == entries_.end()) {
        entries_.emplace_back();
        it = entries_.end() - 1;
      }
      storeEntry(*it, pMenu, i, info, text);
      number = static_cast<int32_t>(it - entries_.begin()) + 1;
      ownerDraw(i, info, number);
    });
    // Data of an item drawn by someone else can be any number, and a failed step leaves 0; neither
    // may be used as an index.
    if (number < 1 || number > static_cast<int32_t>(entries_.size())) continue;
    const Entry& e = entries_[static_cast<size_t>(number - 1)];
    chromeStep([&] {
      gdi::RECT r{0, 0, 0, 0};
      // DT_CALCRECT only fills in the rectangle and draws nothing.
      gdi::DrawTextA(dc, e.caption.c_str(), -1, &r, gdi::DT_CALCRECT | gdi::DT_SINGLELINE);
      captionWidth = std::max(captionWidth, r.right - r.left + 1);
      if (!e.shortcut.empty()) {
        gdi::RECT s{0, 0, 0, 0};
        gdi::DrawTextA(dc, e.shortcut.c_str(), -1, &s, gdi::DT_CALCRECT | gdi::DT_SINGLELINE);
        shortcutWidth = std::max(shortcutWidth, s.right - s.left + 1);
      }
      // One height serves all popups, and each item measured sets it anew. A text 13 high with
      // icons of 16 gives max(15, 15) = 15; icons of 32 give 31.
      textHeight_ = std::max(r.bottom - r.top + 2, style_.IconSize - 1);
    });
  }
  // A second pass, because the widest caption and shortcut are known only after the last item.
  // Every entry of the popup gets the same widths, so its columns line up.
  for (Entry& e : entries_) {
    if (e.menu != pMenu) continue;
    e.captionWidth = captionWidth;
    e.shortcutWidth = shortcutWidth;
  }
  if (kept != 0) gdi::SelectObject(dc, kept);
}

// ---- serving the menu loop ------------------------------------------------------------------------

int32_t ctl_WindowMenu::measure(int32_t pLParam) {
  auto* mi = user::messageStructure<user::MEASUREITEMSTRUCT>(pLParam);
  // Owner-drawn controls on the form send this message too; those are not for the menu.
  if (mi == nullptr || mi->CtlType != user::ODT_MENU) return passOn();
  const uint32_t number = mi->itemData;
  // The number alone does not prove that the item is one of ours, as foreign data may fall into
  // the range, so the identifier has to match too.
  if (number < 1 || number > entries_.size() || entries_[number - 1].saved.wID != mi->itemID) return passOn();
  const Entry& e = entries_[number - 1];
  // A caption of 60 and a shortcut of 40 give 60 + 30 + 48 + 4 = 142; without a shortcut it is 94.
  mi->itemWidth = static_cast<user::UINT>(e.captionWidth + 30 + (e.shortcutWidth > 0 ? e.shortcutWidth + 8 : 0) + 4);
  // A text height of 15 makes an item 25 high, while a separator gets 4.
  mi->itemHeight = static_cast<user::UINT>((e.saved.fType & user::MFT_SEPARATOR) ? 4 : textHeight_ + 10);
  return 0;
}

// Tries the caption as it stands, then cleaned, then against both halves of table names with a
// bar, and takes the first match. For "&Save..." the name "Save|Store" matches in the last round,
// where "SAVE" equals its first half. The result is empty when nothing matches.
std::string ctl_WindowMenu::iconFor(const std::string& pCaption) {
  std::string icon;
  chromeStep([&] {
    const Ref<stavik::cls_CollectionValues> table = ICONS();
    auto firstValue = [&](int32_t at) { return table->ITEM(at)->VALUES()->ITEM(1).toString(); };
    int32_t at = table->FIND(pCaption);
    if (at > 0) {
      icon = firstValue(at);
      return;
    }
    const std::string cleaned = cleanMenuCaption(pCaption);
    at = table->FIND(cleaned);
    if (at > 0) {
      icon = firstValue(at);
      return;
    }
    const std::string wanted = upper(cleaned);
    for (int32_t i = 1; i <= table->count(); ++i) {
      // Table names are only put in upper case, not cleaned, so a half with & or dots in it does
      // not match.
      const std::string name = upper(table->ITEM(i)->NAME());
      if (name.find('|') == std::string::npos) continue;
      const auto [before, after] = halves(name);
      if (before == wanted || after == wanted) {
        icon = firstValue(i);
        return;
      }
    }
  });
  return icon;
}

void ctl_WindowMenu::drawItem(int32_t pLParam) {
  auto* di = user::messageStructure<user::DRAWITEMSTRUCT>(pLParam);
  if (di == nullptr || di->CtlType != user::ODT_MENU) {
    passOn();
    return;
  }
  const uint32_t number = di->itemData;
  // For a menu, hwndItem holds the menu handle, which together with the number shows that the item
  // belongs to this entry.
  if (number < 1 || number > entries_.size() || entries_[number - 1].menu != di->hwndItem) {
    passOn();
    return;
  }
  const Entry& e = entries_[number - 1];
  const int32_t width = di->rcItem.right - di->rcItem.left;
  const int32_t height = di->rcItem.bottom - di->rcItem.top;
  // The item itself, by its place: identifiers repeat (separators, submenus of other popups).
  user::MENUITEMINFOA info{};
  info.fMask = kDrawMask;
  // Highlight, check mark and disabled state change while the popup is open, so they are read at
  // each drawing and not taken from the entry.
  if (!user::GetMenuItemInfoA(e.menu, static_cast<user::UINT>(e.position), 1, &info)) return;
  int32_t flags = 0;
  std::string caption = e.caption;
  std::string shortcut = e.shortcut;
  std::string icon;
  if (info.fType & user::MFT_SEPARATOR) {
    caption = "-";
    shortcut.clear();
    flags = stavik::mdl_DrawMenu::kSeparator;
  } else {
    // The disabled state is a mask of more than one bit, so all its bits must be set; a plain test
    // would accept one of them.
    if ((info.fState & user::MFS_DISABLED) == user::MFS_DISABLED) flags |= stavik::mdl_DrawMenu::kDisabled;
    if (info.fState & user::MFS_CHECKED) flags |= stavik::mdl_DrawMenu::kChecked;
    if (info.fState & user::MFS_HILITE) flags |= stavik::mdl_DrawMenu::kSelected;
    icon = iconFor(e.caption);
  }
  // The context belongs to this one message, so it is set again for each item before the drawing
  // routine reads it.
  style_.TargetDC = di->hDC;
  chromeStep([&] {
    stavik::mdl_DrawMenu::hDrawItem(style_, di->rcItem.left, di->rcItem.top, width, height, caption, shortcut, icon,
                                    flags);
  });
}

// Owner-drawn items carry no text in which Windows could find the underlined letter, so the letter
// is looked up in the entries instead.
int32_t ctl_WindowMenu::menuChar(int32_t pWParam, int32_t pLParam) {
  const uint32_t w = static_cast<uint32_t>(pWParam);
  // Letters typed in the window's system menu are passed on, since that menu is not converted.
  if (((w >> 16) & user::MF_SYSMENU) != 0) return passOn();
  // The low byte is the typed character. Upper case matches how storeEntry keeps the mnemonic, so
  // both cases work.
  const std::string typed = upper(std::string(1, static_cast<char>(w & 0xFFu)));
  for (const Entry& e : entries_) {
    // If two items of a popup share a letter, the one recorded first is run.
    if (e.menu == static_cast<user::HMENU>(pLParam) && e.mnemonic == typed) return e.position | kMenuExecute;
  }
  return passOn();
}

void ctl_WindowMenu::restore() {
  for (Entry& e : entries_) {
    chromeStep([&] {
      // The saved type was read before the owner-draw bit was added, so writing it back with the
      // old data and text ends the drawing by this control.
      user::MENUITEMINFOA info = e.saved;
      info.fMask = kReadMask;
      // A local copy, because the structure wants a writable pointer and the entry should stay as
      // recorded.
      std::string text = e.text;
      info.dwTypeData = text.data();
      info.cch = static_cast<user::UINT>(text.size());
      user::SetMenuItemInfoA(e.menu, static_cast<user::UINT>(e.position), 1, &info);
    });
  }
  // Only after the loop, since the items refer to entries by number until they are restored. With
  // seen_ empty too, the next opening reads the menu afresh and numbers from 1.
  entries_.clear();
  seen_.clear();
}

// ---- surface ----------------------------------------------------------------------------------

void ctl_WindowMenu::UserControl_Initialize() {
  // Comes first because hook() does nothing without a handler.
  handler_ = make<stavik::cls_APIHandler>();
  processing_ = handler_->Processing.connect(
      [this](int32_t& result, int32_t hwnd, int32_t msg, int32_t w, int32_t l) { result = process(hwnd, msg, w, l); });
  chromeStep([&] { setFontName("Tahoma"); });
  // A weak reference, so the style does not keep its own control alive.
  chromeStep([&] { style_.Target = weak_from_this(); });
  style_.Buffer = make<stavik::cls_HiddenDC>();
  // As wide as the screen.
  chromeStep([&] { style_.Buffer->CREATE(user::GetSystemMetrics(user::SM_CXSCREEN), 24); });
  // Read after the name was set above, so the menu fonts follow the control's font.
  const std::string name = FontName();
  const double size = FontSize();
  // Marlett is the Windows symbol font for menu marks. At a font size of 8 it gets 12.
  style_.GlyphFont = menuFont("Marlett", 1.5 * size, false);
  style_.TextFont = menuFont(name, 0, false);
  style_.BoldFont = menuFont(name, 0, true);
  style_.Icons = img_.get();
  // Icons is a bare pointer; the owning reference beside it keeps the list alive as long as the
  // style.
  style_.IconsOwner = img_;
  keepIconSize(*this);
}

// Also the first step of loading: UserControl_ReadProperties starts from these values and uses
// them as defaults.
void ctl_WindowMenu::UserControl_InitProperties() {
  style_.IconSize = 16;
  style_.BorderColor = menuSystemColor(4);
  style_.IconBarColor = menuSystemColor(15);
  style_.SelectBackColor = menuSystemColor(13);
  style_.SelectForeColor = menuSystemColor(14);
  style_.TextColor = menuSystemColor(18);
  style_.InactiveTextColor = menuSystemColor(16);
  style_.Effect3D = true;
  hook();
}

void ctl_WindowMenu::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  UserControl_InitProperties();
  // One step per property, so a value that fails to convert leaves the default in place.
  auto read = [&](const char* key, const Variant& def, auto&& take) {
    chromeStep([&] { take(PropBag.ReadProperty(key, def)); });
  };
  read("ICONS", std::string(), [&](const Variant& v) {
    std::string package = v.toString();
    // An empty package is not unpacked, so the table stays as it is.
    if (!package.empty()) ICONS()->DATA()->letPACKAGE(package);
  });
  read("ICONSIZE", int16_t{16}, [&](const Variant& v) { style_.IconSize = v.toInteger(); });
  read("BackColor", style_.BorderColor, [&](const Variant& v) { style_.BorderColor = v.toLong(); });
  read("Effect3D", style_.Effect3D, [&](const Variant& v) { style_.Effect3D = v.toBool(); });
  read("SideBarColor", style_.IconBarColor, [&](const Variant& v) { style_.IconBarColor = v.toLong(); });
  read("SelectionBarColor", style_.SelectBackColor, [&](const Variant& v) { style_.SelectBackColor = v.toLong(); });
  read("TextInactiveColor", style_.InactiveTextColor, [&](const Variant& v) { style_.InactiveTextColor = v.toLong(); });
  read("TextSelectedColor", style_.SelectForeColor, [&](const Variant& v) { style_.SelectForeColor = v.toLong(); });
  read("TextNormalColor", style_.TextColor, [&](const Variant& v) { style_.TextColor = v.toLong(); });
  read("TextFont", Variant(ObjectRef(style_.TextFont)), [&](const Variant& v) { style_.TextFont = fontFromObject(v.toObject()); });
  read("TitleFont", Variant(ObjectRef(style_.BoldFont)), [&](const Variant& v) { style_.BoldFont = fontFromObject(v.toObject()); });
  // Conversion may leave no font object, so a font in the control's own face steps in, bold for
  // titles.
  if (!style_.TextFont) style_.TextFont = menuFont(FontName(), 0, false);
  if (!style_.BoldFont) style_.BoldFont = menuFont(FontName(), 0, true);
  // Does nothing if the call inside UserControl_InitProperties has already hooked this window.
  hook();
}

// The keys must stay the same as those in UserControl_ReadProperties. The icon table travels as
// one package string, which letPACKAGE takes apart again.
void ctl_WindowMenu::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) {
  PropBag.WriteProperty("ICONS", ICONS()->DATA()->PACKAGE());
  PropBag.WriteProperty("ICONSIZE", style_.IconSize);
  PropBag.WriteProperty("BackColor", style_.BorderColor);
  PropBag.WriteProperty("Effect3D", style_.Effect3D);
  PropBag.WriteProperty("SideBarColor", style_.IconBarColor);
  PropBag.WriteProperty("SelectionBarColor", style_.SelectBackColor);
  PropBag.WriteProperty("TextInactiveColor", style_.InactiveTextColor);
  PropBag.WriteProperty("TextSelectedColor", style_.SelectForeColor);
  PropBag.WriteProperty("TextNormalColor", style_.TextColor);
  PropBag.WriteProperty("TextFont", Variant(ObjectRef(style_.TextFont)));
  PropBag.WriteProperty("TitleFont", Variant(ObjectRef(style_.BoldFont)));
}

void ctl_WindowMenu::UserControl_Resize() { keepIconSize(*this); }
void ctl_WindowMenu::UserControl_Terminate() { DEINIT(); }

std::vector<std::string> ctl_WindowMenu::propertyPages() const {
  // The designer's standard colour page is not part of this platform's page host.
  return {"ZRV_Kavrin.pag_WindowMenu", "ZRV_Kavrin.pag_Info"};
}

}  // namespace zrv::kavrin
