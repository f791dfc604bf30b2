// The working part of a combo box window: an edit field (styles 0 and 1) or a fixed text
// (style 2), a list below it (style 1) or in a drop-down popup window of class "ComboLBox"
// (styles 0 and 2), the platform's CB_ messages, F4 and Alt+arrows to open and close the list,
// and painting in the classic look.
//
// As with ListEngine, the owner's window procedure hands each message to `handle` and raises its
// events from `Notify`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/forms/ListEngine.h"
#include "platform/window/User.h"

namespace zrv::forms {

class ComboEngine {
 public:
  enum Style : int { kDropDownCombo = 0, kSimpleCombo = 1, kDropDownList = 2 };
  struct Notify {
    std::function<void()> selectionChanged;  // an entry was chosen (Click)
    std::function<void()> textChanged;       // the edit text was changed by typing (Change)
    std::function<void()> droppedDown;       // the list is about to show (DropDown)
    std::function<void()> closedUp;
    std::function<void()> doubleClicked;     // a double click in a simple combo's list
    std::function<void()> scrolled;
  };

  // The list may be one that draws its entries in its own way.
  explicit ComboEngine(std::unique_ptr<ListEngine> list = nullptr);
  ~ComboEngine();
  ComboEngine(const ComboEngine&) = delete;
  ComboEngine& operator=(const ComboEngine&) = delete;

  void attach(user::HWND hwnd, Style style);
  user::HWND hwnd() const { return hwnd_; }
  Style style() const { return style_; }
  ListEngine& list() { return *list_; }
  const ListEngine& list() const { return *list_; }
  Notify notify;
  // Room at the left of the field for a picture of the chosen entry (an image combo's), which
  // drawField paints into the rectangle it is given before the text.
  int fieldIndent = 0;
  std::function<void(gdi::HDC dc, const user::RECT& area)> drawField;

  user::LRESULT handle(user::UINT msg, user::WPARAM w, user::LPARAM l, bool& handled);

  // The edit text (style 2: the chosen entry's text).
  const std::string& text() const { return text_; }
  // Sets the text; style 2 selects the entry of that text, if any (errors are the owner's).
  void setText(std::string text);
  int32_t selStart() const { return selStart_; }
  int32_t selLength() const { return selLength_; }
  void setSelection(int32_t start, int32_t length);
  void replaceSelection(std::string_view with);
  // Chooses an entry (-1 none): the current entry and the text; notifies nothing.
  void choose(int32_t index);
  bool dropped() const { return dropped_; }
  void showDropDown(bool show);
  int droppedWidth() const { return droppedWidth_; }
  void setFont(gdi::HFONT font);
  void setColours(gdi::COLORREF back, gdi::COLORREF fore);
  // Keys and characters (the owner calls these after its key events).
  bool key(user::UINT vk);
  bool character(unsigned char c);
  user::HWND popup() const { return popup_; }

 private:
  friend struct ComboPopupAccess;
  void paint();
  void layout();
  void accept(int32_t index);
  void editKey(user::UINT vk, bool shift);
  void typed(std::string_view s);
  int32_t caretFromX(int x) const;
  user::LRESULT popupMessage(user::HWND hwnd, user::UINT msg, user::WPARAM w, user::LPARAM l);
  user::LRESULT listMessage(user::UINT msg, user::WPARAM w, user::LPARAM l, bool& handled);
  user::RECT buttonRect() const;
  user::RECT editRect() const;
  int fieldHeight() const;

  user::HWND hwnd_ = 0;
  user::HWND popup_ = 0;  // the drop-down list, or the simple combo's list child
  Style style_ = kDropDownCombo;
  std::unique_ptr<ListEngine> list_;
  std::string text_;
  int32_t selStart_ = 0;
  int32_t selLength_ = 0;
  int32_t anchor_ = 0;
  bool dropped_ = false;
  bool focus_ = false;
  bool pressed_ = false;
  int droppedWidth_ = 0;
  int32_t beforeDrop_ = -1;
  gdi::HFONT font_ = 0;
  gdi::COLORREF back_;
  gdi::COLORREF fore_;
  int scroll_ = 0;  // first shown pixel of the edit text
};

}  // namespace zrv::forms
