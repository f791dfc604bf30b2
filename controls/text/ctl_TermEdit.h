// The one-line formula editor ("ZRV_Kavrin.ctl_TermEdit"): the user types a term and sees it
// typeset as it is typed: operators bold in their own colour, comparison pairs, arrows and the
// division sign as glyphs of the Symbol font, "*" as a middle dot, "%" as "mod", "^" raising what
// follows, brackets growing with their nesting, function names and term elements (such as «pi»,
// drawn as the Greek letter) in their own colour and font, digits after a letter as subscripts,
// unbalanced closing brackets in the error colour. A caret blinks at the insertion point, a
// selection shows as a band, and the term scrolls sideways to keep the caret in view.
//
// The text and the selection live in the editor's invisible text box (term()); every edit goes
// through its text and selection, and each change of its text draws and raises CHANGED. A drawing
// pass lays the term out into the glyph list (one entry per drawn character or unit, with the text
// position it stands for), which the hit test and the caret moves read back; the drawing surface
// of the term is as wide as the term and is shifted left by the scroll offset inside the holder
// (the control's own area, with a single border when BORDERSIMPLE).
//
// The layout keeps its own stack of bracket runs (partners found once a pass), so a deeply nested
// term draws without deep recursion, and a pass starts again at most once to widen the surface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "classlib/data/cls_Collection.h"
#include "classlib/ui/cls_TermElement.h"
#include "controls/chrome/ChromeFrame.h"
#include "platform/EventLoop.h"

namespace zrv::kavrin {

class ctl_TermEdit : public ChromeControl {
  ZRV_OBJECT(ctl_TermEdit)
 public:
  ctl_TermEdit();
  ~ctl_TermEdit() override;

  // The invisible single-line text box that holds the term and its selection: setting SelStart
  // clears the selection, SelText replaces it, a change of the text raises the change (draw and
  // CHANGED).
  class TermText {
   public:
    const std::string& Text() const { return text_; }
    void setText(const std::string& value);
    int32_t SelStart() const { return selStart_; }
    void setSelStart(int32_t value);
    int32_t SelLength() const { return selLength_; }
    void setSelLength(int32_t value);
    std::string SelText() const;
    void setSelText(const std::string& value);

   private:
    friend class ctl_TermEdit;
    void changed();
    ctl_TermEdit* owner_ = nullptr;
    std::string text_;
    int32_t selStart_ = 0;
    int32_t selLength_ = 0;
  };

  Ref<stavik::cls_Collection> FUNCTIONS();
  void setFUNCTIONS(const Ref<stavik::cls_Collection>& pValue);
  std::string TERM() const { return text_.Text(); }
  void letTERM(const std::string& pValue);
  Ref<stavik::cls_TermElements> ELEMENTS();
  void setELEMENTS(const Ref<stavik::cls_TermElements>& pValue);
  bool BORDERSIMPLE() const { return borderStyle_ == 1; }
  void letBORDERSIMPLE(bool pValue);
  int32_t BackColorValue() const { return backColor_; }
  void letBackColor(int32_t pValue);
  int32_t COLORCURSOR() const { return colorCursor_; }
  void letCOLORCURSOR(int32_t pValue);
  int32_t COLOROPERATOR() const { return colorOperator_; }
  void letCOLOROPERATOR(int32_t pValue);
  int32_t COLORERROR() const { return colorError_; }
  void letCOLORERROR(int32_t pValue);
  int32_t COLORBRACKET() const { return colorBracket_; }
  void letCOLORBRACKET(int32_t pValue);
  int32_t COLORNUMBER() const { return colorNumber_; }
  void letCOLORNUMBER(int32_t pValue);
  int32_t COLORTEXT() const { return colorText_; }
  void letCOLORTEXT(int32_t pValue);
  int32_t COLORFUNCTION() const { return colorFunction_; }
  void letCOLORFUNCTION(int32_t pValue);
  int32_t HITTEST(int32_t pX, int32_t pY);
  std::string SELTEXT() const { return text_.SelText(); }
  void letSELTEXT(const std::string& pValue);
  int32_t SELSTART() const { return text_.SelStart(); }
  void letSELSTART(int32_t pValue);
  int32_t SELLENGTH() const { return text_.SelLength(); }
  void letSELLENGTH(int32_t pValue);

  Event<> CHANGED;
  Event<int32_t, int32_t, int32_t, int32_t, int32_t> MOUSEDOWN;
  Event<int32_t, int32_t, int32_t, int32_t, int32_t> MOUSEUP;
  Event<int32_t, int32_t, int32_t, int32_t, int32_t> MOUSEMOVE;

 protected:
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override;
 public:
  void UserControl_Initialize() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Resize() override;
  void UserControl_Show() override;
  void UserControl_GotFocus() override;
  void UserControl_LostFocus() override;
  void UserControl_KeyDown(int16_t& KeyCode, int16_t Shift) override;
  void UserControl_KeyPress(int16_t& KeyAscii) override;
  void UserControl_KeyUp(int16_t& KeyCode, int16_t Shift) override;
  void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) override;
  int32_t eventDispId(std::string_view eventName) const override;

  // ---- the drawing pass and what it leaves ---------------------------------------------------
  struct Glyph {
    int32_t x = 0, y = 0, width = 0, height = 0;
    double fontSize = 0;
    std::string fontName;
    std::string text;
    bool bold = false, italic = false;
    int32_t color = 0;
    int32_t position = 0;
  };
  // One print of the pass (a character or a unit at its place on the term's surface).
  struct PrintOp {
    double x = 0, y = 0;
    forms::FontDesc font;
    int32_t color = 0;
    std::string text;
    int32_t fontId = 0;  // the same number for the same font within the editor's life
  };
  struct CaretRect {
    int32_t x = 0, y = 0, height = 0;
  };
  void hDraw();
  const std::vector<Glyph>& glyphs() const { return glyphs_; }
  const std::vector<PrintOp>& printOps() const { return prints_; }
  const CaretRect& caret() const { return caret_; }
  int32_t selectionLeft() const { return selLeft_; }
  int32_t selectionRight() const { return selRight_; }
  int32_t scrollOffset() const { return scroll_; }
  int32_t surfaceWidth() const { return termWidth_; }
  int32_t passes() const { return passes_; }
  bool caretShown() const { return caretShown_; }
  bool caretAllowed() const { return caretAllowed_; }
  bool hasFocus() const { return hasFocus_; }
  TermText& term() { return text_; }
  // Where the term's surface starts in the control (the holder's border).
  int32_t border() const { return borderStyle_ == 1 ? 1 : 0; }

  // ---- the two timers (tmr_Repeat 100 ms, tmr_Blink 400 ms) --------------------------------------
  void tmr_Repeat_Timer();
  void tmr_Blink_Timer();
  bool repeatTimerOn() const { return repeatOn_; }
  bool blinkTimerOn() const { return blinkOn_; }
  // Tests drive the timers by hand: with manual timers on, switching a timer on starts no clock.
  static void setManualTimers(bool pManual);

 private:
  friend class TermText;
  struct Run;
  struct Frame;
  struct Layout;
  struct Measures;
  void textChanged();
  void hRedraw() { hDraw(); }
  void setTimer(bool repeat, bool on);
  void blinkStep();
  void drawCaretBox();
  void act(int16_t keyCode);
  int32_t hCharAt(int32_t x) const;
  int32_t hUnitBefore(int32_t position) const;
  int32_t hUnitAfter(int32_t position) const;
  int32_t termX(float X) const;

  TermText text_;
  std::string drawn_;
  Ref<stavik::cls_Collection> functions_;
  Ref<stavik::cls_TermElements> elements_;
  int32_t backColor_ = 0xFFFFFF;
  int32_t colorCursor_ = 0;
  int32_t colorOperator_ = 0x00B4B4;
  int32_t colorError_ = 0x0000FF;
  int32_t colorBracket_ = 0x00C8C8;
  int32_t colorNumber_ = 0;
  int32_t colorText_ = 0xFF0000;
  int32_t colorFunction_ = 0x808000;
  int16_t borderStyle_ = 1;
  std::vector<Glyph> glyphs_;
  std::vector<PrintOp> prints_;
  CaretRect caret_;
  int32_t selLeft_ = 0, selRight_ = 0;
  int32_t scroll_ = 0;
  int32_t termWidth_ = 10;
  bool hasFocus_ = false;
  bool caretShown_ = false;
  bool caretAllowed_ = false;
  int16_t keyCode_ = 0;
  int32_t countdown_ = 0;
  int32_t anchor_ = 0;
  int32_t pointer_ = 0;
  bool drawing_ = false;
  int32_t passes_ = 0;
  bool repeatOn_ = false;
  bool blinkOn_ = false;
  std::unique_ptr<zrv::Timer> repeatTimer_;
  std::unique_ptr<zrv::Timer> blinkTimer_;
  // Text sizes by font, kept across passes: a pass measures each glyph, and fonts change by the
  // glyph, which the surface would otherwise make anew for every measure.
  std::unique_ptr<Measures> measures_;
};

}  // namespace zrv::kavrin
