// The text console ("ZRV_Kavrin.ctl_Console"): a scrolling list of output lines drawn bottom-up,
// with a prompt and the line being typed at the bottom. Programs write lines (PRINTLINE,
// PRINTTEXT), stamped lines (LOG) and 100-character framed blocks (PRINTSEP, PRINTBLOCK,
// PRINTERROR), and read typed lines (INPUTTEXT, or ConInput). With AutoInput the first key typed
// opens a prompt line itself; the finished line runs in the attached script (SCRIPT) and is then
// raised as ConInput.
//
// Line 0 of the store is a hidden line that is never drawn: PRINTLINE without a break on a
// cleared console writes into it. Every redraw prints the rows that fit, the last line at the
// bottom; the store itself has no limit.
//
// The console draws on its own surface (the area inside its border is what a picture box of the
// control's size would show), in the stored font's face and style at 9 points.
//
// A line typed for the script runs by the script language's console contract: one script, a new
// empty CODE per line, the run flags reset and the last error cleared before it, PARSE and
// EXECUTE(False); the error the script's CONTROL block holds afterwards is printed as an error
// block (its message, or its number and level when the message is empty).
//
// INPUTTEXT waits on the thread's event loop (keys, redraws and further output run inside it) and
// ends with "" when the control leaves its form while it waits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/script/cls_Script.h"
#include "controls/chrome/ChromeFrame.h"
#include "platform/draw/StdFont.h"

namespace zrv::kavrin {

class ctl_Console : public ChromeControl {
  ZRV_OBJECT(ctl_Console)
 public:
  ctl_Console();

  ObjectRef SCRIPT() const { return script_; }
  void setSCRIPT(const ObjectRef& pValue);
  std::string Cursor() const { return cursor_; }
  void letCursor(const std::string& pValue) { cursor_ = pValue; }
  std::string Prompt() const { return prompt_; }
  void letPrompt(const std::string& pValue) { prompt_ = pValue; }
  bool AutoInput() const { return autoInput_; }
  void letAutoInput(bool pValue) { autoInput_ = pValue; }
  bool BORDER() const { return border_; }
  void letBORDER(bool pValue);
  ObjectRef TEXTFONT();
  void setTEXTFONT(const ObjectRef& pValue);
  // Write-only: the stored font takes the given font's face name.
  void letFONT(const Variant& pValue);
  Variant FONT() const;
  int32_t TEXTCOLOR() const { return textColor_; }
  void letTEXTCOLOR(int32_t pValue);
  int32_t BackColorValue() const { return backColor_; }
  void letBackColor(int32_t pValue);

  void CLEAR();
  void PRINTLINE(const std::string& pLine = "", bool pBreak = true);
  std::string INPUTTEXT();
  void UPDATE();
  void PRINTTEXT(const std::string& pText = "", bool pCR = true, const std::string& pRowPrefix = "");
  void LOG(const std::string& pSection, const std::string& pText);
  void PRINTERROR(const std::string& pErrorText = "");
  void PRINTSEP(const std::string& pText = "");
  void PRINTBLOCK(const std::string& pText = "");

  Event<std::string> ConInput;

 protected:
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override;
 public:
  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Paint() override;
  void UserControl_Resize() override;
  void UserControl_KeyPress(int16_t& KeyAscii) override;
  void UserControl_Terminate() override;

  // ---- the console's state, for tests and the window that places it ---------------------------
  // The whole store, the hidden line 0 first.
  const std::vector<std::string>& lines() const { return lines_; }
  const std::string& inputLine() const { return input_; }
  bool waiting() const { return waiting_; }
  // The rows the last redraw printed.
  int32_t rowsDrawn() const { return rowsDrawn_; }
  // The area inside the border, in pixels.
  struct Inner {
    double left = 0, top = 0, width = 0, height = 0;
  };
  Inner inner();

 protected:
  void drawFace() override;
  void leavingForm() override;

 private:
  void setInitialValues();
  void applyFont();
  Ref<draw::StdFont> font();
  void runAutoInput();
  void runScript(const std::string& line);

  std::vector<std::string> lines_{std::string()};
  std::string input_;
  bool waiting_ = false;
  bool gone_ = false;
  std::string prompt_;
  std::string cursor_;
  bool autoInput_ = true;
  bool border_ = true;
  Ref<draw::StdFont> font_;
  int32_t textColor_ = 0;
  int32_t backColor_ = 0;
  ObjectRef script_;
  int32_t rowsDrawn_ = 0;
};

}  // namespace zrv::kavrin
