// The working part of a list box window, shared by the list box control, the combo box's list,
// and the file, folder and drive list boxes: the platform's LB_ messages, selection by mouse and
// keys in the three multi-select modes, check boxes, one or several columns, an embedded scroll
// bar, WM_SETREDRAW and painting in the classic look.
//
// The owner's window procedure hands each message to `handle` first; what the list does not take
// goes on to the owner. What users do is reported through `Notify`, so the owner raises its events
// (a change made by code through a message raises nothing, as on the platform).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/forms/ListItems.h"
#include "platform/forms/ScrollPart.h"
#include "platform/window/User.h"

namespace zrv::forms {

// Sends a message whose lParam is a text (LB_ADDSTRING, LB_FINDSTRING, CB_ADDSTRING ...).
user::LRESULT sendTextMessage(user::HWND hwnd, user::UINT msg, user::WPARAM w, std::string_view text);
// The text of an entry by LB_GETTEXT (or CB_GETLBTEXT with the combo messages); empty for LB_ERR.
std::string listText(user::HWND hwnd, int32_t index, bool combo = false);
// The common controls' LBItemFromPt: the entry under a screen point, -1 when there is none.
// (Scrolling towards a point outside is not done.)
int32_t LBItemFromPt(user::HWND hwnd, user::POINT screen, user::BOOL autoScroll);

class ListEngine {
 public:
  struct Notify {
    std::function<void()> selectionChanged;     // a click or key changed what is current or selected
    std::function<void(int32_t)> doubleClicked;  // the entry double-clicked
    std::function<void()> scrolled;             // the first visible entry changed
    std::function<void(int32_t)> itemChecked;   // a check box was toggled
    std::function<void(int32_t)> activated;     // Enter on an entry
  };

  ListEngine();
  virtual ~ListEngine() = default;
  ListEngine(const ListEngine&) = delete;
  ListEngine& operator=(const ListEngine&) = delete;

  void attach(user::HWND hwnd);
  user::HWND hwnd() const { return hwnd_; }

  ListItems items;
  Notify notify;

  // 0 one entry, 1 simple (a click toggles), 2 extended (Shift and Ctrl).
  int multiSelect() const { return multiSelect_; }
  void setMultiSelect(int mode);
  bool checkBoxes() const { return checkBoxes_; }
  void setCheckBoxes(bool on);
  // Columns: 0 one column scrolling vertically; n > 0 entries flow into columns, n of them shown,
  // scrolling horizontally.
  int columns() const { return columns_; }
  void setColumns(int n);
  void setFont(gdi::HFONT font);
  gdi::HFONT font() const { return font_; }
  void setColours(gdi::COLORREF back, gdi::COLORREF fore);
  int itemHeight() const { return itemHeight_; }
  void setItemHeight(int height);
  int horizontalExtent() const { return extent_; }
  void setHorizontalExtent(int pixels);
  bool redraw() const { return redraw_; }
  // Whether the list shows a border of its own (a combo's drop-down list has its window's).
  void setBorder(bool on);
  // Whether a click gives the list the focus (a combo's drop-down list leaves it with the combo).
  void setTakesFocus(bool on) { takesFocus_ = on; }

  // The message handler; `handled` is set for what the list took.
  user::LRESULT handle(user::UINT msg, user::WPARAM w, user::LPARAM l, bool& handled);

  // Operations the owner's members use; none of them notifies.
  void select(int32_t index);  // a single-select list: the current and only selected entry
  void setCurrent(int32_t index);
  void setMarked(int32_t index, bool marked);
  void setTop(int32_t index);
  void ensureVisible(int32_t index);
  int32_t add(std::string text, int32_t index);
  void remove(int32_t index);
  void clear();
  void setText(int32_t index, std::string text);
  // The entry at a client point; -1 outside the entries.
  int32_t itemAt(user::POINT pt) const;
  user::RECT itemRect(int32_t index) const;
  int visibleRows() const { return rows_; }
  // Everything needs painting (nothing happens while WM_SETREDRAW has switched drawing off).
  void invalidate();
  void invalidateItem(int32_t index);
  // Lays the list out again after a change of size, count, font or columns.
  void relayout();

  // Keys and characters the list acts on (also forwarded by a combo box while its list is down);
  // answer whether the key was used.
  bool key(user::UINT vk);
  bool character(unsigned char c);

 protected:
  // Paints one entry; the folder and drive boxes draw icons and indentation of their own.
  virtual void drawItem(gdi::HDC dc, int32_t index, const user::RECT& rect, bool selected);
  // Left margin of an entry's text (after a check box).
  int textLeft(const user::RECT& rect) const;
  gdi::COLORREF back_;
  gdi::COLORREF fore_;

 private:
  void paint();
  void measureFont();
  void scrollRequest(bool vertical, uint32_t code, int32_t pos);
  void mouseDown(user::POINT pt, user::WPARAM keys, bool dbl);
  void mouseMove(user::POINT pt);
  void mouseUp(user::POINT pt);
  void moveCaret(int32_t to, bool shift, bool ctrl);
  void toggleCheck(int32_t index);
  void fire(const std::function<void()>& f) const {
    if (f) f();
  }
  int32_t topLimit() const;
  int32_t itemFromPointMessage(user::LPARAM l) const;

  user::HWND hwnd_ = 0;
  int multiSelect_ = 0;
  bool checkBoxes_ = false;
  int columns_ = 0;
  gdi::HFONT font_ = 0;
  int itemHeight_ = 13;
  bool fixedHeight_ = false;
  int extent_ = 0;
  int xOffset_ = 0;
  bool redraw_ = true;
  bool border_ = false;
  bool takesFocus_ = true;
  bool focus_ = false;
  bool dragging_ = false;
  int rows_ = 1;
  int columnWidth_ = 0;
  user::RECT listRect_{};
  ScrollPart vbar_;
  ScrollPart hbar_;
  bool vbarShown_ = false;
  bool hbarShown_ = false;
};

}  // namespace zrv::forms
