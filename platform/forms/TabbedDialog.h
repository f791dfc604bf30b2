// The tabbed dialog ("TabDlg.SSTab"): a row of tabs over a page area, one page shown at a time.
//
// Each tab is a page: a container control of class "TabDlg.TabPage" inside the tabbed dialog, in
// the order the pages were made (the description's order), whose Caption is the tab's caption.
// The controls of a tab are the page's children, placed relative to the page, so a control shows
// only while its tab is current and cannot have the focus otherwise:
//
//   Begin TabDlg.SSTab tabRegister
//     Tab = 0
//     Begin TabDlg.TabPage pagAddresses
//       Caption = "&Adressen"
//       Begin TextBox txtPort
//       ...
//
// The dialog places its pages itself (inside its page area, below the tabs). Tab is the current tab
// from 0 (380 outside 0 to Tabs - 1); changing it, by code or by the user (a click on a tab, Left
// and Right while the dialog has the focus, Alt with a tab caption's access key), shows that page,
// moves a focus that was on the hidden page to the dialog itself, and raises Click with the tab
// that was current before. Disabled tabs cannot be chosen by the user.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/Control.h"

namespace zrv::forms {

class SSTab;

class TabPage : public Control {
  ZRV_OBJECT(TabPage)
 public:
  TabPage();
  std::string Caption() const { return caption_; }
  void setCaption(const std::string& value);

  const char* windowClassName() const override { return "ZrvTabPage"; }
  bool isContainer() const override { return true; }
  bool canFocus() const override { return false; }
  void initProperties() override { setCaption(Name()); }
  void paint(HDC dc, const RECT& client) override;

  bool tabEnabled() const { return tabEnabled_; }
  void setTabEnabled(bool value) { tabEnabled_ = value; }

 protected:
  void windowCreated() override;
  void leavingForm() override;

 private:
  SSTab* owner() const;
  std::string caption_;
  bool tabEnabled_ = true;
};

class SSTab : public Control {
  ZRV_OBJECT(SSTab)
 public:
  SSTab();
  int16_t Tab() const { return tab_; }
  void setTab(int16_t value);
  int16_t Tabs() const { return static_cast<int16_t>(pages_.size()); }
  std::string TabCaption(int16_t Index) const;
  void setTabCaption(int16_t Index, const std::string& value);
  bool TabEnabled(int16_t Index) const;
  void setTabEnabled(int16_t Index, bool value);
  // The current tab's caption.
  std::string Caption() const;
  void setCaption(const std::string& value);

  // Click(PreviousTab).
  Event<int16_t> TabClick;

  // ---- C++ side --------------------------------------------------------------------------------
  const char* windowClassName() const override { return "ZrvTabDialog"; }
  bool isContainer() const override { return true; }
  bool clicksOnRelease() const override { return false; }
  bool answersAccessKey(int key) const override;
  bool accessKeyPress(int16_t keyAscii) override;
  void paint(HDC dc, const RECT& client) override;
  void setFont(const FontDesc& font) override;

  const std::vector<TabPage*>& pages() const { return pages_; }
  // A tab's rectangle in client pixels, and the height of the row of tabs.
  RECT tabRect(int index) const;
  int stripHeight() const;

 protected:
  LRESULT classMessage(UINT msg, WPARAM w, LPARAM l) override;
  uint32_t windowStyle() const override { return user::WS_TABSTOP; }
  void geometryChanged() override;

 private:
  friend class TabPage;
  void pageAdded(TabPage* page);
  void pageLeft(TabPage* page);
  TabPage& page(int16_t index) const;
  // Places the pages and shows the current one only.
  void arrangePages();
  // The user's choice of a tab: an enabled one, then the focus to the dialog.
  void choose(int index);

  std::vector<TabPage*> pages_;
  int16_t tab_ = 0;
  bool focus_ = false;
};

}  // namespace zrv::forms
