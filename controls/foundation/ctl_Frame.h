// The library's group frame ("ZRV_Kavrin.ctl_Frame"): a container painted as a styled frame,
// plain (FrameMode 0), with a title bar (1) or with a title bar that folds the frame down to the
// bar and back (2); four looks (FrameStyle: round, inset, XP, Core).
//
// The title bar acts like a button only for an expandable frame or one with DropButton: a press
// (mouse in the bar, or Space) folds an expandable frame (FrameCollapse/FrameExpand) and raises
// Down, or with DropButton raises DROPDOWN and opens the drop menu below the whole frame, as wide
// as it; the chosen ID goes to EXECUTE and the form's executor. A press that raised DROPDOWN
// swallows its Up and Click; while the menu is open a release by mouse or key does nothing (the
// release runs once when the menu closes).
//
// Layout (one procedure, hDraw = redraw + drawFace): the title height (330 twips, 510 with an
// icon of the 32-pixel folder), the frame's height kept at the title height while collapsed and
// at least the title height and FrameExpandHeight while expanded (collapsing a taller frame
// remembers its height), the title and body faces by mode and style, then the elements after this
// one in its control array stacked below it (FrameAutoArrange) and the tab stop (a frame that
// holds controls is one).
//
// Properties: every let stores, reports the key and redraws, except ENABLED, DropMenu and MORE.
// A path (PICTUREICON, PictureBack) and its picture exclude each other in the lets only; reading a
// design sets all four as stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/data/cls_Propertylist.h"
#include "classlib/menus/cls_Menu.h"
#include "controls/foundation/ControlContract.h"
#include "controls/foundation/FaceRecord.h"
#include "controls/foundation/mdl_DrawButton.h"
#include "platform/draw/StdFont.h"

namespace zrv::kavrin {

enum enm_FrameMode : int32_t { ID_FrameMode_OnlyFrame = 0, ID_FrameMode_Titlebar = 1, ID_FrameMode_Expandable = 2 };
enum enm_FrameStyle : int32_t {
  ID_FrameStyle_Round = 0,
  ID_FrameStyle_Inset = 1,
  ID_FrameStyle_XP = 2,
  ID_FrameStyle_Core = 3,
};

class ctl_Frame : public ControlContract {
  ZRV_OBJECT(ctl_Frame)
 public:
  ctl_Frame();

  // ---- properties -----------------------------------------------------------------------------
  Ref<stavik::cls_Propertylist> MORE();
  void setMORE(const Ref<stavik::cls_Propertylist>& pValue);
  int32_t BackColorValue() const { return backColor_; }
  void letBackColor(int32_t pValue);
  int32_t BorderColor() const { return borderColor_; }
  void letBorderColor(int32_t pValue);
  int32_t FrameAutoSpacing() const { return autoSpacing_; }
  void letFrameAutoSpacing(int32_t pValue);
  bool FrameAutoArrange() const { return autoArrange_; }
  void letFrameAutoArrange(bool pValue);
  bool FrameExpanded() const { return expanded_; }
  void letFrameExpanded(bool pValue);
  int32_t FrameExpandHeight() const { return expandHeight_; }
  void letFrameExpandHeight(int32_t pValue);
  ObjectRef PICTUREICONPIC() const { return pictures_.IconPic; }
  void setPICTUREICONPIC(const ObjectRef& pValue);
  ObjectRef PictureBackPic() const { return pictures_.BackPic; }
  void setPictureBackPic(const ObjectRef& pValue);
  Ref<stavik::cls_Menu> DropMenu() const { return dropMenu_; }
  // Keeps the given menu.
  void setDropMenu(const Ref<stavik::cls_Menu>& pValue);
  // Keeps a copy of the given menu (Nothing: no menu).
  void letDropMenu(const Ref<stavik::cls_Menu>& pValue);
  bool DropButton() const { return dropButton_; }
  void letDropButton(bool pValue);
  // A new Tahoma 8 bold when there is none.
  ObjectRef TEXTFONT();
  void setTEXTFONT(const ObjectRef& pValue);
  // Write-only: reading raises 394.
  [[noreturn]] Variant FONT() const;
  void letFONT(const Variant& pValue);
  double PictureFactor() const { return pictureFactor_; }
  void letPictureFactor(double pValue);
  bool PictureCache() const { return pictureCache_; }
  void letPictureCache(bool pValue);
  int32_t PicturePos() const { return picturePos_; }
  void letPicturePos(int32_t pValue);
  int32_t TEXTALIGN() const { return textAlign_; }
  void letTEXTALIGN(int32_t pValue);
  int32_t TEXTCOLOR() const { return textColor_; }
  void letTEXTCOLOR(int32_t pValue);
  int32_t FrameColor() const { return frameColor_; }
  void letFrameColor(int32_t pValue);
  int32_t TEXTBORDERCOLOR() const { return textBorderColor_; }
  void letTEXTBORDERCOLOR(int32_t pValue);
  std::string TEXT() const { return text_; }
  void letTEXT(const std::string& pValue);
  std::string PICTUREICON() const { return pictures_.Icon; }
  void letPICTUREICON(const std::string& pValue);
  std::string PictureBack() const { return pictures_.Back; }
  void letPictureBack(const std::string& pValue);
  int32_t FrameMode() const { return frameMode_; }
  void letFrameMode(int32_t pValue);
  int32_t FrameStyle() const { return frameStyle_; }
  // Core (3) first gives the Core colours through their lets.
  void letFrameStyle(int32_t pValue);
  bool TEXTBORDER() const { return textBorder_; }
  void letTEXTBORDER(bool pValue);
  bool DesignReset() const { return false; }
  // True: the design's colours, FrameMode 1 and FrameStyle 3, one redraw; False: nothing.
  void letDesignReset(bool pValue);

  // ---- style files ----------------------------------------------------------------------------
  void ctrlSaveStyle(const std::string& pFile);
  // Loads, redraws and reports "FrameStyle".
  void ctrlLoadStyle(const std::string& pFile);
  void readBag(forms::PropertyBagRef& bag);
  void writeBag(forms::PropertyBagRef& bag);

  // ---- events (ControlContract: Click, MouseOver, MouseOut, EXECUTE) -------------------------
  Event<> FrameCollapse;
  Event<> FrameExpand;
  Event<> Down;
  Event<> Up;
  Event<> DROPDOWN;
  Event<> DBLCLICK;
  Event<int16_t&, int16_t&, float&, float&> MOUSEMOVE;
  Event<int16_t&, int16_t&, float&, float&> MOUSEDOWN;
  Event<int16_t&, int16_t&, float&, float&> MOUSEUP;
  Event<int16_t&, int16_t&> KeyDown;
  Event<int16_t&> KeyPress;
  Event<int16_t&, int16_t&> KeyUp;

  // ---- state, for the tests -------------------------------------------------------------------
  // The title height in twips of the last layout.
  int32_t titleHeight() const { return titleHeight_; }
  bool hovering() const { return hovering_; }
  bool pressed() const { return pressed_; }
  bool dropped() const { return dropped_; }
  bool menuOpen() const { return menuOpen_; }
  const FaceRecord& titleFace() const { return title_; }
  const FaceRecord& bodyFace() const { return body_; }
  // The title height for an icon path at the screen's twips per pixel.
  static int32_t titleHeightFor(const std::string& pIcon);

  // ---- surface ----------------------------------------------------------------------------------
  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Paint() override;
  void UserControl_Resize() override;
  void UserControl_AmbientChanged(const std::string& PropertyName) override;
  void UserControl_GotFocus() override;
  void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_Click() override;
  void UserControl_DblClick() override;
  void UserControl_KeyDown(int16_t& KeyCode, int16_t Shift) override;
  void UserControl_KeyPress(int16_t& KeyAscii) override;
  void UserControl_KeyUp(int16_t& KeyCode, int16_t Shift) override;
  void UserControl_AccessKeyPress(int16_t KeyAscii) override;
  std::vector<std::string> propertyPages() const override;

 protected:
  void drawFace() override;
  void hoverEnded() override;

 private:
  void changed(const char* name);  // reports and redraws
  Ref<draw::StdFont> font();
  void setHandCursor(const char* cursor);
  void hPress();
  void hRelease();
  void hClick();
  void openDropMenu();
  void layoutHeight();
  void drawTitle(int32_t widthPx, int32_t titlePx, int32_t heightPx);
  void drawBody(int32_t widthPx, int32_t titlePx, int32_t heightPx);
  void drawFrameOnly();
  void stackFollowers();

  FaceRecord title_;
  FaceRecord body_;
  std::vector<LinkArea> links_;
  Ref<stavik::cls_Propertylist> more_;
  Ref<stavik::cls_Menu> dropMenu_;
  Ref<draw::StdFont> font_;
  FacePictures pictures_;
  int32_t backColor_ = 0;
  int32_t borderColor_ = 0;
  int32_t autoSpacing_ = 0;
  bool autoArrange_ = false;
  bool expanded_ = true;
  int32_t expandHeight_ = 0;
  bool dropButton_ = false;
  double pictureFactor_ = 1;
  bool pictureCache_ = false;
  int32_t picturePos_ = 0;
  int32_t textAlign_ = 0;
  int32_t textColor_ = 0;
  int32_t frameColor_ = 0;
  int32_t textBorderColor_ = 0;
  std::string text_;
  int32_t frameMode_ = 0;
  int32_t frameStyle_ = 0;
  bool textBorder_ = false;
  int32_t titleHeight_ = 0;
  bool hovering_ = false;
  bool pressed_ = false;
  bool dropped_ = false;
  bool menuOpen_ = false;
};

}  // namespace zrv::kavrin
