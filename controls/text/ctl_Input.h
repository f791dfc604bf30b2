// The self-drawn input field ("ZRV_Kavrin.ctl_Input"): one line of text with a caret and a
// selection, edited from the keyboard (Home, End, arrows with Shift and Ctrl, Delete, Backspace,
// typed characters) and the mouse (press, drag, double click for words), scrolled sideways so the
// caret stays in view, and a caret that blinks every half second through the library's event
// queue while the field has the focus. It starts with "Hallo Welt", the caret at its end. Programs
// can neither set nor read the text; the field stores nothing and raises no events.
//
// The selection is signed and counts from the caret: negative covers characters before it,
// positive those after it; caret + selection is the anchor Shift moves keep.
#pragma once

#include <cstdint>
#include <string>

#include "controls/chrome/ChromeFrame.h"

namespace zrv::kavrin {

class ctl_Input : public ChromeControl {
  ZRV_OBJECT(ctl_Input)
 public:
  ctl_Input();

  void hDrawAll();
  void hBlinkCursor();

 protected:
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override;
 public:
  void UserControl_Initialize() override;
  void UserControl_Paint() override;
  void UserControl_Show() override;
  void UserControl_GotFocus() override;
  void UserControl_LostFocus() override;
  void UserControl_KeyDown(int16_t& KeyCode, int16_t Shift) override;
  void UserControl_KeyPress(int16_t& KeyAscii) override;
  void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_DblClick() override;
  void UserControl_Terminate() override;

  // ---- the field's state, for tests --------------------------------------------------------------
  const std::string& text() const { return text_; }
  int32_t caret() const { return caret_; }
  int32_t selection() const { return selection_; }
  int32_t scroll() const { return scroll_; }
  int32_t caretX() const { return caretX_; }
  bool focused() const { return focus_; }
  bool blinkPhase() const { return blink_; }
  bool wordDrag() const { return wordDrag_; }
  std::string selectedText() const { return hSelectedText(); }

 protected:
  void drawFace() override;

 private:
  void hMoveCaret(int32_t pPosition, int16_t pShift, bool pRelative, bool pRedraw);
  void hInsertText(const std::string& pText);
  void hBackspace();
  void hDeleteSelection();
  std::string hSelectedText() const;
  void hSwapSelection();
  void pressAt(float X, int16_t Shift);
  double widthOf(int32_t characters);
  void drawCaret();

  std::string text_ = "Hallo Welt";
  int32_t caret_ = 10;
  int32_t selection_ = 0;
  int32_t scroll_ = 0;
  int32_t caretX_ = 0, caretTop_ = 2, caretHeight_ = 0, caretWidth_ = 1;
  bool focus_ = false;
  bool blink_ = false;
  bool wordDrag_ = false;
};

}  // namespace zrv::kavrin
