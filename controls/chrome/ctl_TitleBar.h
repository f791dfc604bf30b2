// The heading bar of the dialogs ("ZRV_Kavrin.ctl_TitleBar"): one line of text with an icon on a
// coloured bar, in one of three looks (round, inset, XP) and one of four height classes. The face
// is painted by the drawing core; the bar decides what it hands over: border code 80 for round and
// XP, 50 for inset (always drawn pressed), XP's left-to-right gradient towards a border colour 50 %
// lighter, any other look passed on as the border code itself.
//
// Height: 495 twips for the large class (and for the automatic one with an icon from the 32-pixel
// folder), 375 for the medium, 315 otherwise, plus one pixel. The bar sets it on its own entry in
// the container, in twips whatever the container's scale, and only when it differs.
//
// As a drop button (DropButton) a press raises DROPDOWN and, with a DropMenu, opens that menu one
// pixel below the bar's lower left corner, as wide as the bar; the chosen identifier (or "" when
// nothing was chosen) is raised as EXECUTE and handed to the form's executor. Every press sets the
// "dropped" mark for the rest of the instance's life, so Up and Click are heard only before the
// first press (from the access key, an Enter released, or a Space whose press the host cancelled
// by zeroing KeyCode in its KeyDown handler).
//
// Hover (MouseOver, the hot look, MouseOut) only with visual effects on and a drop button or menu.
// The access key follows TEXT as it is read with the design, never a later let. The text turns
// bold when the container marks the bar as its default (or cannot say).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/data/cls_Propertylist.h"
#include "classlib/menus/cls_Menu.h"
#include "controls/chrome/ChromeFrame.h"
#include "controls/foundation/FaceRecord.h"
#include "controls/foundation/mdl_DrawButton.h"
#include "platform/draw/StdFont.h"

namespace zrv::kavrin {

enum enm_TitleBarSize : int32_t {
  ID_TBSize_Auto = 0,
  ID_TBSize_Small = 1,
  ID_TBSize_Medium = 2,
  ID_TBSize_Large = 3,
};
enum enm_TitleBarStyle : int32_t {
  ID_TBStyle_Round = 0,
  ID_TBStyle_Inset = 1,
  ID_TBStyle_XP = 2,
};

class ctl_TitleBar : public ChromeControl {
  ZRV_OBJECT(ctl_TitleBar)
 public:
  ctl_TitleBar();

  // ---- properties -----------------------------------------------------------------------------
  Ref<stavik::cls_Propertylist> MORE() const { return more_; }
  void setMORE(const Ref<stavik::cls_Propertylist>& pValue) { more_ = pValue; }
  ObjectRef PICTUREICONPIC() const { return pictures_.IconPic; }
  void setPICTUREICONPIC(const ObjectRef& pValue);
  ObjectRef PictureBackPic() const { return pictures_.BackPic; }
  void setPictureBackPic(const ObjectRef& pValue);
  Ref<stavik::cls_Menu> DropMenu() const { return dropMenu_; }
  void setDropMenu(const Ref<stavik::cls_Menu>& pValue);
  // A copy of the given menu.
  void letDropMenu(const Ref<stavik::cls_Menu>& pValue);
  bool DropButton() const { return dropButton_; }
  void letDropButton(bool pValue);
  // Made (Tahoma 8, bold) when there is none.
  ObjectRef TEXTFONT();
  void setTEXTFONT(const ObjectRef& pValue);
  [[noreturn]] Variant FONT() const;
  // Gives the bar's font the name of pValue (its default member).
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
  int32_t TEXTBORDERCOLOR() const { return textBorderColor_; }
  void letTEXTBORDERCOLOR(int32_t pValue);
  std::string TEXT() const { return text_; }
  void letTEXT(const std::string& pValue);
  std::string PICTUREICON() const { return pictures_.Icon; }
  void letPICTUREICON(const std::string& pValue);
  std::string PictureBack() const { return pictures_.Back; }
  void letPictureBack(const std::string& pValue);
  int32_t BackColorValue() const { return backColor_; }
  void letBackColor(int32_t pValue);
  int32_t BorderSize() const { return borderSize_; }
  void letBorderSize(int32_t pValue);
  int32_t BORDERSTYLE() const { return borderStyle_; }
  void letBORDERSTYLE(int32_t pValue);
  int32_t BorderColor() const { return borderColor_; }
  void letBorderColor(int32_t pValue);
  bool TEXTBORDER() const { return textBorder_; }
  void letTEXTBORDER(bool pValue);

  // ---- style files ----------------------------------------------------------------------------
  void ctrlSaveStyle(const std::string& pFile);
  // Loads, redraws and reports "BorderStyle".
  void ctrlLoadStyle(const std::string& pFile);

  void readBag(forms::PropertyBagRef& bag);
  void writeBag(forms::PropertyBagRef& bag);

  // The height in twips that the height class and icon give (one pixel included).
  int32_t wantedHeight() const;

  // ---- events (ControlContract: Click, MouseOver, MouseOut, EXECUTE) -------------------------
  Event<> Down;  // declared by the interface, never raised
  Event<> Up;
  Event<> DROPDOWN;
  Event<> DBLCLICK;
  Event<int16_t&, int16_t&, float&, float&> MOUSEMOVE;
  Event<int16_t&, int16_t&, float&, float&> MOUSEDOWN;
  Event<int16_t&, int16_t&, float&, float&> MOUSEUP;
  Event<int16_t&, int16_t&> KeyDown;
  Event<int16_t&> KeyPress;
  Event<int16_t&, int16_t&> KeyUp;

  // ---- state, for tests and benchmarks ---------------------------------------------------------
  const FaceRecord& face() const { return face_; }
  bool hovered() const { return hovered_; }
  bool down() const { return down_; }
  bool dropped() const { return dropped_; }
  bool menuOpen() const { return menuOpen_; }
  // The looks handed to the drawing core at the last paint, and how many paints there were.
  bool drawnHot() const { return drawnHot_; }
  bool drawnPressed() const { return drawnPressed_; }
  int32_t paints() const { return paints_; }

  // ---- surface ----------------------------------------------------------------------------------
  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Paint() override;
  void UserControl_Resize() override;
  void UserControl_AmbientChanged(const std::string& PropertyName) override;
  void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) override;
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
  void showCursor(const char* path);
  void hPress();
  void hRelease();
  void hClick();

  FaceRecord face_;
  std::vector<LinkArea> links_;
  Ref<stavik::cls_Propertylist> more_;
  FacePictures pictures_;
  Ref<stavik::cls_Menu> dropMenu_;
  bool dropButton_ = false;
  Ref<draw::StdFont> font_;
  double pictureFactor_ = 0;
  bool pictureCache_ = false;
  int32_t picturePos_ = 0;
  int32_t textAlign_ = 0;
  int32_t textColor_ = 0;
  int32_t textBorderColor_ = 0;
  std::string text_;
  int32_t backColor_ = 0;
  int32_t borderSize_ = 0;
  int32_t borderStyle_ = 0;
  int32_t borderColor_ = 0;
  bool textBorder_ = false;

  bool hovered_ = false;
  bool down_ = false;
  bool dropped_ = false;
  bool menuOpen_ = false;
  bool drawnHot_ = false;
  bool drawnPressed_ = false;
  int32_t paints_ = 0;
};

}  // namespace zrv::kavrin
