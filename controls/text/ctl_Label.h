// The markup label ("ZRV_Kavrin.ctl_Label"): one text in the markup of the class library's
// renderer (fonts, colours, alignment, pictures, links), turned as a whole by ANGLE, outlined
// with TEXTBORDER, smoothed as ANTIALIAS asks, on a see-through or filled background, sized to
// its text with AUTOSIZE. Where the drawing shows the mask colour the container shows through and
// receives the clicks, so only the text (and a filled background) belongs to the label.
//
// The mask colour is taken from the container each pass (its back, border or frame colour), one
// step of red away from TEXTCOLOR when they meet, so text in the container's own colour stays
// visible. A press on a link opens "HTTP://" and "MAILTO:" targets on the desktop; any other
// target raises EXECUTE and reaches the form's executor. The pointer shows the hand over links.
//
// Automatic sizing waits until the label is ready (loaded or shown) and has drawn once; a size
// change brings a Resize, whose pass finds the size right and stops.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/resources/mdl_DrawMultiText.h"
#include "controls/chrome/ChromeFrame.h"
#include "platform/draw/StdFont.h"

namespace zrv::kavrin {

class ctl_Label : public ChromeControl {
  ZRV_OBJECT(ctl_Label)
 public:
  ctl_Label();

  bool TEXTBORDER() const { return textBorder_; }
  void letTEXTBORDER(bool pValue);
  int32_t TEXTBORDERCOLOR() const { return textBorderColor_; }
  void letTEXTBORDERCOLOR(int32_t pValue);
  bool AUTOSIZE() const { return autoSize_; }
  void letAUTOSIZE(bool pValue);
  bool WORDWRAP() const { return wordWrap_; }
  void letWORDWRAP(bool pValue);
  int32_t TEXTALIGN() const { return textAlign_; }
  void letTEXTALIGN(int32_t pValue);
  int32_t TEXTCOLOR() const { return textColor_; }
  void letTEXTCOLOR(int32_t pValue);
  std::string TEXT() const { return text_; }
  void letTEXT(const std::string& pValue);
  ObjectRef TEXTFONT();
  void setTEXTFONT(const ObjectRef& pValue);
  // Write-only: the given font's face name goes to TEXTFONT.
  void letFONT(const Variant& pValue);
  Variant FONT() const;
  int32_t TEXTBORDERWIDTH() const { return textBorderWidth_; }
  void letTEXTBORDERWIDTH(int32_t pValue);
  int32_t ANTIALIAS() const { return antiAlias_; }
  void letANTIALIAS(int32_t pValue);
  int32_t LINKSTEXTCOLOR() const { return linksTextColor_; }
  void letLINKSTEXTCOLOR(int32_t pValue);
  bool LINKSMASK() const { return linksMask_; }
  void letLINKSMASK(bool pValue);
  int32_t LINKSMASKCOLOR() const { return linksMaskColor_; }
  void letLINKSMASKCOLOR(int32_t pValue);
  bool LINKSMASKCOLORAUTO() const { return linksMaskColorAuto_; }
  void letLINKSMASKCOLORAUTO(bool pValue);
  double ANGLE() const { return angle_; }
  void letANGLE(double pValue);
  int32_t BackColorValue() const { return backColor_; }
  void letBackColor(int32_t pValue);
  int32_t BACKSTYLE() const { return backStyle_; }
  void letBACKSTYLE(int32_t pValue);

  Event<> DBLCLICK;

 protected:
  // "D" and "DRAWALL": draw, then size to the text; Empty for every topic.
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override;
 public:

  void UserControl_Initialize() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Paint() override;
  void UserControl_Resize() override;
  void UserControl_Show() override;
  void UserControl_Click() override;
  void UserControl_DblClick() override;
  void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) override;

  // ---- what the last pass left, for tests and the dialogs that place the label -----------------
  const std::vector<stavik::mdl_DrawMultiText::tMultiTextLink>& links() const { return links_; }
  int32_t maskColorUsed() const { return maskColor_; }
  // The option record of the last pass.
  const stavik::mdl_DrawMultiText::tMultiTextOptions& lastOptions() const { return options_; }
  std::string linkAt(double X, double Y) const;
  bool ready() const { return ready_; }
  bool drawn() const { return drawn_; }
  int32_t passes() const { return passes_; }

 protected:
  void controlMouseMove(int16_t Button, int16_t Shift, float X, float Y) override;

 private:
  void changed(const char* key);
  void hDraw();
  void hAutoSize();
  void drawAndSize();
  Ref<draw::StdFont> font();
  int32_t containerColor(int32_t start);

  std::vector<stavik::mdl_DrawMultiText::tMultiTextLink> links_;
  stavik::mdl_DrawMultiText::tMultiTextOptions options_;
  Ref<draw::StdFont> font_;
  bool textBorder_ = false;
  int32_t textBorderColor_ = 0;
  bool autoSize_ = true;
  bool wordWrap_ = false;
  int32_t textAlign_ = 7;
  int32_t textColor_ = 0;
  std::string text_;
  int32_t textBorderWidth_ = 1;
  int32_t antiAlias_ = 0;
  int32_t linksTextColor_ = 0;
  bool linksMask_ = true;
  int32_t linksMaskColor_ = 0;
  bool linksMaskColorAuto_ = true;
  double angle_ = 0;
  int32_t backColor_ = 0;
  int32_t backStyle_ = 1;
  int32_t maskColor_ = 0;
  bool ready_ = false;
  bool drawn_ = false;
  bool firstPaint_ = false;
  bool busy_ = false;
  int32_t passes_ = 0;
  // The picture the mask was last made from: an unchanged one needs no new shape.
  std::vector<uint32_t> maskPixels_;
  int32_t maskWidth_ = -1;
  int32_t maskShapeColor_ = -1;
};

}  // namespace zrv::kavrin
