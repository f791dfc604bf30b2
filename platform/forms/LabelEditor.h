// The edit field the list view and the tree view put over an entry's label while the user renames
// it: one line of text, all of it selected at the start, growing to the right as the text does (up
// to the view's edge, then scrolling within itself).
//
// Enter, or the focus going elsewhere, ends the edit with the text; Esc ends it without. The owner
// hears the end once, through the `done` it gave to open, after the field has gone (so its handler
// may start another edit). Typing, Backspace and Delete, the arrows, Home and End (with Shift the
// selection's far end), Ctrl+A and a click that places the caret are all the field does.
#pragma once

#include <functional>
#include <string>

#include "platform/forms/Control.h"

namespace zrv::forms {

// How long after a click on the current entry an automatic edit starts: the double-click time, so
// that a double click does not start one.
inline constexpr UINT kLabelEditDelayMs = 500;

class LabelEditor {
 public:
  // accepted: ended by Enter or the focus leaving; text: what the field held.
  using Done = std::function<void(bool accepted, const std::string& text)>;

  LabelEditor() = default;
  LabelEditor(const LabelEditor&) = delete;
  LabelEditor& operator=(const LabelEditor&) = delete;
  // Takes the field away without calling done.
  ~LabelEditor();

  // Opens the field over `label` (client pixels of `parent`), no wider than up to `maxRight`,
  // with the text selected, and gives it the focus.
  void open(HWND parent, const RECT& label, int maxRight, const std::string& text, gdi::HFONT font, Done done);
  bool active() const { return hwnd_ != 0; }
  HWND window() const { return hwnd_; }
  const std::string& text() const { return text_; }
  int selStart() const { return std::min(caret_, anchor_); }
  int selEnd() const { return std::max(caret_, anchor_); }
  // Ends now, with the text (accept) or without; refocus gives the focus back to the parent.
  void end(bool accept, bool refocus = true);
  // Takes the field away without telling the owner (the owner is going).
  void abandon();

  // The field's window procedure (the class's).
  LRESULT message(UINT msg, WPARAM w, LPARAM l);

 private:
  int textWidth(int count) const;
  int positionAt(int x) const;
  void fit();
  void replaceSelection(const std::string& with);
  void moveCaret(int to, bool extend);
  void paint();

  HWND hwnd_ = 0;
  HWND parent_ = 0;
  gdi::HFONT font_ = 0;
  RECT label_{};
  int maxRight_ = 0;
  std::string text_;
  int caret_ = 0;
  int anchor_ = 0;
  int scroll_ = 0;  // pixels of the text scrolled out at the left
  Done done_;
};

}  // namespace zrv::forms
