// The band across the top of a dialog or main window ("ZRV_Kavrin.ctl_Header"), always 77 pixels
// high: one of five backgrounds (the blue-fields picture, a colour, a horizontal, vertical or
// two-band fade; light magenta marks any other setting), an optional header picture, an icon
// centred on (34, 34) with an optional frame round it, up to two logos at the top right, a large
// title and a smaller text (both markup) and a fade band along the bottom edge that can scroll.
//
// The animation moves the band left by a twenty-fifth of the width every 25 ms and repaints only
// the band. The header takes no clicks and raises no events; controls can be added to it at run
// time. It is a tab stop after every paint (its own collection holds its timer) and not after it
// got the focus, until the next paint.
//
// Its identity text is new at every read. ReadProperties stops at the first value that does not
// convert (the keys after it keep what they had); style files follow the library's helper, which
// undoes such a half-read load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/chrome/ChromeFrame.h"
#include "controls/foundation/mdl_DrawButton.h"
#include "platform/EventLoop.h"
#include "platform/draw/StdFont.h"

namespace zrv::kavrin {

class ctl_Header : public ChromeControl {
  ZRV_OBJECT(ctl_Header)
 public:
  static constexpr int32_t kHeightPixels = 77;

  ctl_Header();
  ~ctl_Header() override;

  bool ShowIconBorder() const { return showIconBorder_; }
  void letShowIconBorder(bool pValue);
  std::string PICTUREICON() const { return pictureIcon_; }
  void letPICTUREICON(const std::string& pValue);
  double PictureFactor() const { return pictureFactor_; }
  void letPictureFactor(double pValue);
  bool PictureCache() const { return pictureCache_; }
  void letPictureCache(bool pValue);
  bool ShowTalvor() const { return showTalvor_; }
  void letShowTalvor(bool pValue);
  bool Animated() const { return animated_; }
  void letAnimated(bool pValue);
  int32_t Style() const { return style_; }
  void letStyle(int32_t pValue);
  int32_t PictureOffX() const { return offX_; }
  void letPictureOffX(int32_t pValue);
  int32_t PictureOffY() const { return offY_; }
  void letPictureOffY(int32_t pValue);
  int32_t PictureAlign() const { return pictureAlign_; }
  void letPictureAlign(int32_t pValue);
  // A new identifier at every read.
  std::string freshCTRLID();
  ObjectRef PICTUREICONPIC() const { return pictureIconPic_; }
  void setPICTUREICONPIC(const ObjectRef& pValue);
  ObjectRef PictureHeader() const { return pictureHeader_; }
  void setPictureHeader(const ObjectRef& pValue);
  void ctrlSaveStyle(const std::string& pFile);
  // Loads, redraws and reports "ShowIconBorder".
  void ctrlLoadStyle(const std::string& pFile);
  int32_t BACKSTYLE() const { return backStyle_; }
  void letBACKSTYLE(int32_t pValue);
  int32_t BackColorValue() const { return backColor_; }
  void letBackColor(int32_t pValue);
  int32_t BackColor2() const { return backColor2_; }
  void letBackColor2(int32_t pValue);
  bool ShowQuardine() const { return showQuardine_; }
  void letShowQuardine(bool pValue);
  ObjectRef TEXTFONT();
  void setTEXTFONT(const ObjectRef& pValue);
  // Write-only: reading raises 394.
  [[noreturn]] Variant FONT() const;
  void letFONT(const Variant& pValue);
  ObjectRef TitleFONT();
  void setTitleFONT(const ObjectRef& pValue);
  int32_t TEXTCOLOR() const { return textColor_; }
  void letTEXTCOLOR(int32_t pValue);
  int32_t TEXTBORDERCOLOR() const { return textBorderColor_; }
  void letTEXTBORDERCOLOR(int32_t pValue);
  std::string TEXT() const { return text_; }
  void letTEXT(const std::string& pValue);
  bool TEXTBORDER() const { return textBorder_; }
  void letTEXTBORDER(bool pValue);
  int32_t TitleCOLOR() const { return titleColor_; }
  void letTitleCOLOR(int32_t pValue);
  int32_t TitleBORDERCOLOR() const { return titleBorderColor_; }
  void letTitleBORDERCOLOR(int32_t pValue);
  std::string Title() const { return title_; }
  void letTitle(const std::string& pValue);
  bool TitleBORDER() const { return titleBorder_; }
  void letTitleBORDER(bool pValue);

  // The design, in the reader's and the writer's orders.
  void readBag(forms::PropertyBagRef& bag);
  void writeBag(forms::PropertyBagRef& bag);

  // One tick of the animation timer: the band moves and only it is repainted.
  void animateStep();
  int32_t animationOffset() const { return offset_; }
  bool timerRunning() const;
  // Where the header picture's rectangle started at the last paint (its left allowance included).
  int32_t pictureLeft() const { return pictureLeft_; }
  // The paths handed to the resource cache so far (tests).
  int32_t cacheCalls() const { return cacheCalls_; }
  // The vertical start of the title block at the last paint (pixels).
  double titleTop() const { return titleTop_; }

  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Paint() override;
  void UserControl_Resize() override;
  void UserControl_GotFocus() override;
  void UserControl_Terminate() override;
  std::vector<std::string> propertyPages() const override;

 protected:
  void drawFace() override;

 private:
  void changed(const char* key);
  Ref<draw::StdFont> textFont();
  Ref<draw::StdFont> titleFont();
  void switchTimer();

  int32_t backStyle_ = 0;
  int32_t backColor_ = 0;
  int32_t backColor2_ = 0;
  int32_t textColor_ = 0;
  int32_t textBorderColor_ = 0;
  int32_t titleColor_ = 0;
  int32_t titleBorderColor_ = 0;
  ObjectRef pictureHeader_;
  int32_t pictureAlign_ = 0;
  int32_t offX_ = 0;
  int32_t offY_ = 0;
  std::string pictureIcon_;
  ObjectRef pictureIconPic_;
  double pictureFactor_ = 1;
  bool pictureCache_ = false;
  std::string cachedPath_;
  bool showIconBorder_ = false;
  bool showTalvor_ = false;
  bool showQuardine_ = false;
  bool animated_ = false;
  bool textBorder_ = false;
  bool titleBorder_ = false;
  int32_t style_ = 4;
  int32_t offset_ = 0;
  std::string title_;
  std::string text_;
  Ref<draw::StdFont> titleFont_;
  Ref<draw::StdFont> textFont_;
  std::vector<LinkArea> links_;
  TimerId timer_ = 0;
  int32_t pictureLeft_ = 0;
  int32_t cacheCalls_ = 0;
  double titleTop_ = 0;
};

}  // namespace zrv::kavrin
