// Self-drawn popup menus for a form ("ZRV_Kavrin.ctl_WindowMenu"): placed on a form, it turns
// every popup its window opens (menu-bar menus, their submenus, popups shown for the form; never
// the window's system menu) into owner-drawn menus with an icon column fading from the back colour
// to the side-bar colour, icons found by caption in the control's icon table (ICONS), a selection
// bar, separators as lines, check marks as glyphs and shortcuts aligned right. Menu characters
// keep working.
//
// The control hooks its form's window (the window's own procedure runs first). When a popup is
// about to open, each of its items is recorded in the entry table (its whole text, type,
// identifier and item data) and rewritten as an owner-drawn item carrying its entry number; the
// sizes of one popup are measured once, then and there. Size and drawing requests are answered
// only for an item whose item data is the number of an entry of the same identifier (measuring)
// or of the same menu (drawing), so a separator or submenu item always gets its own popup's width
// and an application's own owner-drawn items keep their sizes and drawing (the request goes on to
// the window's procedure). When the menu loop ends every item is written back exactly as it was.
//
// Icons: the table's names are captions (compared without regard to case), optionally two joined
// by "|" (German|English); its first value is a library icon path, overlays joined by "#". A
// caption finds its icon as it is, then cleaned ("&&" kept as "&", other "&" marks, "..." and outer
// blanks dropped), then as either half of a two-caption name.
//
// Setters store and report; an open menu shows a change from its next drawn entry. The control
// draws nothing of its own: on the form it is its 28 x 28-pixel symbol and keeps that size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/collections/cls_CollectionValues.h"
#include "classlib/menus/mdl_DrawMenu.h"
#include "classlib/system/cls_APIHandler.h"
#include "platform/draw/StdFont.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/UserControl.h"
#include "platform/window/User.h"

namespace zrv::kavrin {

class ctl_WindowMenu : public forms::UserControl {
  ZRV_OBJECT(ctl_WindowMenu)
 public:
  ctl_WindowMenu();

  // The icon table, made empty on first read.
  Ref<stavik::cls_CollectionValues> ICONS();
  void setICONS(const Ref<stavik::cls_CollectionValues>& pValue) { icons_ = pValue; }
  void ICONSET(const std::string& pCaption, const std::string& pIcon);
  int32_t BACKGROUNDCOLOR() const { return style_.BorderColor; }
  int32_t ICONBARCOLOR() const { return style_.IconBarColor; }
  int32_t SELECTIONCOLOR() const { return style_.SelectBackColor; }
  int32_t SELECTIONTEXTCOLOR() const { return style_.SelectForeColor; }
  int32_t TEXTCOLOR() const { return style_.TextColor; }
  int32_t INACTIVETEXTCOLOR() const { return style_.InactiveTextColor; }
  ObjectRef PARENT();
  int32_t IconSize() const { return style_.IconSize; }
  void letIconSize(int32_t pValue);
  void DEINIT();
  ObjectRef TEXTFONT() const { return style_.TextFont; }
  void setTEXTFONT(const ObjectRef& pValue);
  ObjectRef TitleFONT() const { return style_.BoldFont; }
  void setTitleFONT(const ObjectRef& pValue);
  int32_t menuBackColor() const { return style_.BorderColor; }
  void letBackColor(int32_t pValue);
  int32_t SIDEBARCOLOR() const { return style_.IconBarColor; }
  void letSIDEBARCOLOR(int32_t pValue);
  int32_t SELECTIONBARCOLOR() const { return style_.SelectBackColor; }
  void letSELECTIONBARCOLOR(int32_t pValue);
  bool EFFECT3D() const { return style_.Effect3D; }
  void letEFFECT3D(bool pValue);
  int32_t TEXTSELECTEDCOLOR() const { return style_.SelectForeColor; }
  void letTEXTSELECTEDCOLOR(int32_t pValue);
  int32_t TEXTNORMALCOLOR() const { return style_.TextColor; }
  void letTEXTNORMALCOLOR(int32_t pValue);
  int32_t TEXTINACTIVECOLOR() const { return style_.InactiveTextColor; }
  void letTEXTINACTIVECOLOR(int32_t pValue);

  // ---- the entry table, for tests and benchmarks -----------------------------------------------
  struct Entry {
    user::HMENU menu = 0;
    int32_t position = 0;
    user::MENUITEMINFOA saved{};  // identifier, type, item data as read; its text in `text`
    std::string text;
    std::string caption;
    std::string shortcut;
    std::string mnemonic;
    int32_t captionWidth = 0;
    int32_t shortcutWidth = 0;
  };
  const std::vector<Entry>& entries() const { return entries_; }
  int32_t textHeight() const { return textHeight_; }
  user::HWND hookedWindow() const { return hooked_; }
  // The icon path the table gives a caption (the three passes), "" when none.
  std::string iconFor(const std::string& pCaption);
  // What the hooked window's messages do; the handler calls it.
  int32_t process(int32_t pHWND, int32_t pMessage, int32_t pWParam, int32_t pLParam);
  forms::ImageList& images() { return *img_; }
  stavik::typ_MenuStyle& style() { return style_; }

  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Resize() override;
  void UserControl_Terminate() override;
  std::vector<std::string> propertyPages() const override;

 private:
  void hook();
  void unhook();
  void convert(user::HMENU pMenu);
  // Reads an item by position with its whole text; false when there is none.
  static bool readItem(user::HMENU pMenu, int32_t pPosition, user::MENUITEMINFOA& rInfo, std::string& rText);
  static void storeEntry(Entry& rEntry, user::HMENU pMenu, int32_t pPosition, const user::MENUITEMINFOA& pInfo,
                         const std::string& pText);
  int32_t measure(int32_t pLParam);
  void drawItem(int32_t pLParam);
  int32_t menuChar(int32_t pWParam, int32_t pLParam);
  void restore();
  int32_t passOn();
  void loadIcon(const std::string& pIcon);

  stavik::typ_MenuStyle style_;
  Ref<stavik::cls_CollectionValues> icons_;
  Ref<forms::ImageList> img_;
  std::vector<Entry> entries_;
  std::vector<user::HMENU> seen_;
  int32_t textHeight_ = 0;
  user::HWND hooked_ = 0;
  Ref<stavik::cls_APIHandler> handler_;
  ScopedConnection processing_;
};

// The caption as the icon table names it: "&&" kept as "&", other "&" marks, "..." and outer blanks
// dropped.
std::string cleanMenuCaption(const std::string& pCaption);

}  // namespace zrv::kavrin
