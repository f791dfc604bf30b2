// The first intrinsic controls: Label (windowless), CommandButton and TextBox (windowed). They show
// the pattern every intrinsic control follows: a class table that starts with
// declareControlMembers, a factory registered under the class name (ControlClasses.h), events
// raised from classMessage through the shared ones of Control, and painting through the style
// painter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/ScrollPart.h"
#include "platform/forms/StylePainter.h"

namespace zrv::forms {

enum AlignmentConstants : int16_t { vbLeftJustify = 0, vbRightJustify = 1, vbCenter = 2 };

// A caption on the container's surface: no window, no focus. A click on a label passes the focus
// to the next control in tab order that can take it (how access keys of labels work).
class Label : public Control {
  ZRV_OBJECT(Label)
 public:
  Label();
  std::string Caption() const;
  void setCaption(const std::string& value);
  int16_t Alignment() const { return alignment_; }
  void setAlignment(int16_t value);
  // Resizes the label to its caption when set.
  bool AutoSize() const { return autoSize_; }
  void setAutoSize(bool value);
  // 0 transparent, 1 opaque.
  int16_t BackStyle() const { return backStyle_; }
  void setBackStyle(int16_t value);
  // 0 none, 1 fixed single.
  int16_t BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int16_t value);
  bool WordWrap() const { return wordWrap_; }
  void setWordWrap(bool value);
  bool UseMnemonic() const { return useMnemonic_; }
  void setUseMnemonic(bool value);

  bool canFocus() const override { return false; }
  char accessKey() const override { return useMnemonic_ ? accessKeyOf(caption_) : 0; }
  void initProperties() override;
  void paint(HDC dc, const RECT& client) override;

 private:
  void fitToCaption();
  std::string caption_;
  int16_t alignment_ = vbLeftJustify;
  bool autoSize_ = false;
  int16_t backStyle_ = 1;
  int16_t borderStyle_ = 0;
  bool wordWrap_ = false;
  bool useMnemonic_ = true;
};

// A push button. Default: Enter anywhere on the form (except on another button) clicks it; Cancel:
// Esc clicks it. At most one button of a form is Default and one Cancel. Setting Value True
// clicks it.
class CommandButton : public Control {
  ZRV_OBJECT(CommandButton)
 public:
  CommandButton();
  std::string Caption() const;
  void setCaption(const std::string& value);
  bool Default() const { return default_; }
  void setDefault(bool value);
  bool Cancel() const { return cancel_; }
  void setCancel(bool value);
  bool Value() const { return false; }
  void setValue(bool value);

  const char* windowClassName() const override { return "ZrvCommandButton"; }
  char accessKey() const override { return accessKeyOf(caption_); }
  int buttonRole() const override { return (default_ ? kDefaultButton : 0) | (cancel_ ? kCancelButton : 0); }
  bool takesEnter() const override { return true; }
  void initProperties() override;
  void paint(HDC dc, const RECT& client) override;

 protected:
  LRESULT classMessage(UINT msg, WPARAM w, LPARAM l) override;
  uint32_t windowStyle() const override { return user::WS_TABSTOP; }
  std::string windowText() const override { return caption_; }

 private:
  void setPressed(bool pressed);
  std::string caption_;
  bool default_ = false;
  bool cancel_ = false;
  bool pressed_ = false;   // drawn pushed in
  bool tracking_ = false;  // the mouse went down on it and has not come up
  bool spaceDown_ = false;
};

// A text field: one line, or several with MultiLine (set at design time). Text changes by typing,
// by code and by WM_SETTEXT raise Change. Locked refuses typing but not code; MaxLength (0: no
// limit) cuts typed and pasted text, not text set by code; PasswordChar shows every character as
// that one.
//
// A multi-line box wraps its lines at its width unless it has a horizontal scroll bar; the caret
// keys work on the lines as shown (wrapped ones too), and the box scrolls to keep the caret in
// view: a one-line box sideways, a multi-line one by lines (and sideways when it does not wrap).
// The focused box owns the window layer's caret. A press places the caret and a drag selects (Shift
// with a press or a caret key extends the selection); a double click selects a word.
class TextBox : public Control {
  ZRV_OBJECT(TextBox)
 public:
  TextBox();
  std::string Text() const;
  void setText(const std::string& value);
  bool MultiLine() const { return multiLine_; }
  void setMultiLine(bool value);
  // 0 none, 1 horizontal, 2 vertical, 3 both (shown only when MultiLine).
  int16_t ScrollBars() const { return scrollBars_; }
  void setScrollBars(int16_t value);
  std::string PasswordChar() const { return passwordChar_; }
  void setPasswordChar(const std::string& value);
  bool Locked() const { return locked_; }
  void setLocked(bool value) { locked_ = value; }
  int32_t MaxLength() const { return maxLength_; }
  void setMaxLength(int32_t value);
  int16_t Alignment() const { return alignment_; }
  void setAlignment(int16_t value);
  int16_t BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int16_t value);
  int32_t SelStart() const;
  void setSelStart(int32_t value);
  int32_t SelLength() const;
  void setSelLength(int32_t value);
  std::string SelText() const;
  void setSelText(const std::string& value);

  // The lines as shown, and where the box is scrolled to (first line shown, pixels sideways).
  int32_t shownLineCount();
  int32_t firstShownLine() const { return top_; }
  int32_t sidewaysScroll() const { return xScroll_; }

  const char* windowClassName() const override { return "ZrvTextBox"; }
  void initProperties() override;
  void paint(HDC dc, const RECT& client) override;
  void setFont(const FontDesc& font) override;

 protected:
  LRESULT classMessage(UINT msg, WPARAM w, LPARAM l) override;
  uint32_t windowStyle() const override { return user::WS_TABSTOP; }
  std::string windowText() const override { return text_; }

 private:
  // A line as shown: from start to end, the line break (CR LF) or the wrap after it.
  struct Line {
    size_t start = 0;
    size_t end = 0;
  };
  void assign(std::string value);
  void syncWindowText();
  void replaceSelection(const std::string& with, bool typed);
  // The caret keys (arrows, Home, End, Page Up/Down; Shift extends the selection, Ctrl+Home/End go
  // to the ends, Ctrl+Left/Right by words) and Ctrl+A/C/V/X with the window layer's clipboard.
  void moveCaret(UINT key, bool extend, bool ctrl);
  void clipboardKey(char key);
  // Selects from anchor to the caret at `to`.
  void select(size_t anchor, size_t to);
  size_t caret() const { return caretFirst_ ? selStart_ : selStart_ + selLength_; }
  size_t anchor() const { return caretFirst_ ? selStart_ + selLength_ : selStart_; }
  void wordAround(size_t at, size_t& start, size_t& end) const;
  // Where Ctrl+Right (forward) or Ctrl+Left takes the caret from an offset.
  size_t wordStep(size_t from, bool forward) const;

  // Layout: lines, character advances and scrolling.
  void relayout() { layoutDirty_ = true; }
  void layout();
  // Lines from the offset `from` (a line's start) to the end of the shown text.
  void layoutLines(size_t from, int width);
  bool wraps() const { return multiLine_ && (scrollBars_ & 1) == 0; }
  RECT textArea();
  int advance(unsigned char ch, int x) const;
  int lineWidth(const Line& line) const;
  int alignShift(const Line& line);
  size_t lineOf(size_t offset) const;
  size_t caretLine();
  int xOf(size_t line, size_t offset);
  size_t offsetInLine(size_t line, int x);
  size_t offsetAt(int x, int y);
  int visibleLines();
  void ensureCaretVisible();
  void scrollRequest(bool vertical, uint32_t code, int32_t pos);
  void updateBars();
  void placeCaret();
  std::string shown() const;

  std::string text_;
  size_t selStart_ = 0;
  size_t selLength_ = 0;
  bool caretFirst_ = false;  // the caret is at the selection's start (Shift+Left made it)
  bool endAffinity_ = false;  // the caret at a wrap shows at the end of the line above
  bool multiLine_ = false;
  int16_t scrollBars_ = 0;
  std::string passwordChar_;
  bool locked_ = false;
  int32_t maxLength_ = 0;
  int16_t alignment_ = vbLeftJustify;
  int16_t borderStyle_ = 1;

  std::string display_;  // the text as shown (password characters)
  std::vector<Line> lines_;
  bool layoutDirty_ = true;
  size_t appendedFrom_ = std::string::npos;  // text added at the end since the last layout
  int layoutWidth_ = -1;
  int charWidth_[256] = {};
  int lineHeight_ = 13;
  int tabWidth_ = 32;
  int widest_ = 0;
  int top_ = 0;
  int xScroll_ = 0;
  int wantX_ = -1;  // the x Up and Down keep (-1: the caret's own)
  bool dragging_ = false;
  ScrollPart vbar_;
  ScrollPart hbar_;
  style::FontPair fonts_;
};

}  // namespace zrv::forms
