// The library's push button ("ZRV_Kavrin.ctl_Button"), the control the dialogs place most. Its
// whole face is painted by the drawing core from the properties: nine borders, six fills, shadow,
// icon and back picture (a library path or a picture object), caption with access key and links.
//
// What it adds to a plain button:
// - Design presets: with Design 1 every face field still unset (the magenta marker colour, an
//   empty caption or icon, border and fill 0) is filled at paint time from the preset
//   DesignButton names. A let of Design first puts those fields back to unset, whatever the value.
// - A drop button: the whole button, or an arrow area at its right edge (DropSeperate), raises
//   DROPDOWN and opens DropMenu at the drop area's left edge one pixel below the button; the
//   chosen entry's identifier comes back as EXECUTE and goes to the executor. The press that
//   ended in a drop-down raises no Up, and the click the platform sends after it only EXECUTE.
// - A transparent back (BACKSTYLE 1): the face is drawn on the mask colour, which the window's
//   shape then leaves out, so clicks outside a round border reach the form.
// - A default button draws its caption bold without changing its font's Bold.
//
// Lets store, report under the bag key and redraw, except: ENABLED, SCRIPT (no redraw), BackColor
// (no report), DropMenu (no redraw), MORE (stores only). The access key follows the caption only
// when the design is read (form load, style load), never at a let.
//
// Events (identifiers 1 to 14): Click, Down, Up, DROPDOWN, MouseOver, MouseOut, DBLCLICK, EXECUTE,
// MOUSEMOVE, MOUSEDOWN, MOUSEUP, KeyDown, KeyPress, KeyUp. A disabled button still raises the raw
// mouse and key events, accepts no press, and still hands its script to the executor at a click.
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

enum enm_Design : int32_t { ID_Design_Manual = 0, ID_Design_XP = 1 };
enum enm_DesignButton : int32_t {
  ID_DesignButton_Default = 0,
  ID_DesignButton_ColorRed = 10,
  ID_DesignButton_ColorGreen = 11,
  ID_DesignButton_ColorBlue = 12,
  ID_DesignButton_ColorGold = 13,
  ID_DesignButton_OK = 20,
  ID_DesignButton_Abort = 21,
  ID_DesignButton_Help = 22,
  ID_DesignButton_Next = 23,
  ID_DesignButton_Previous = 24,
  ID_DesignButton_Add = 30,
  ID_DesignButton_Remove = 31,
  ID_DesignButton_Edit = 32,
  ID_DesignButton_Copy = 33,
  ID_DesignButton_Paste = 34,
  ID_DesignButton_Export = 35,
  ID_DesignButton_Import = 36,
};
enum enm_BackStyle : int32_t { ID_BackStyle_Opaque = 0, ID_BackStyle_Transparent = 1 };

class ctl_Button : public ControlContract {
  ZRV_OBJECT(ctl_Button)
 public:
  ctl_Button();

  // ---- properties -----------------------------------------------------------------------------
  Ref<stavik::cls_Propertylist> MORE();
  void setMORE(const Ref<stavik::cls_Propertylist>& pValue);
  bool DesignReset() const { return false; }
  void letDesignReset(bool pValue);
  int32_t DesignButton() const { return designButton_; }
  void letDesignButton(int32_t pValue);
  int32_t Design() const { return design_; }
  void letDesign(int32_t pValue);
  ObjectRef PICTUREICONPIC() const { return pictures_.IconPic; }
  void setPICTUREICONPIC(const ObjectRef& pValue);
  ObjectRef PictureBackPic() const { return pictures_.BackPic; }
  void setPictureBackPic(const ObjectRef& pValue);
  Ref<stavik::cls_Menu> DropMenu() const { return dropMenu_; }
  void setDropMenu(const Ref<stavik::cls_Menu>& pValue);
  // A copy of the given menu.
  void letDropMenu(const Ref<stavik::cls_Menu>& pValue);
  bool DropSeperate() const { return dropSeperate_; }
  void letDropSeperate(bool pValue);
  bool DropButton() const { return dropButton_; }
  void letDropButton(bool pValue);
  ObjectRef TEXTFONT();
  void setTEXTFONT(const ObjectRef& pValue);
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
  int32_t TEXTBORDERCOLOR() const { return textBorderColor_; }
  void letTEXTBORDERCOLOR(int32_t pValue);
  std::string TEXT() const { return text_; }
  void letTEXT(const std::string& pValue);
  std::string PICTUREICON() const { return pictures_.Icon; }
  void letPICTUREICON(const std::string& pValue);
  std::string PictureBack() const { return pictures_.Back; }
  void letPictureBack(const std::string& pValue);
  // "BackColor": the colour of the surroundings.
  int32_t BackColorValue() const { return backColor_; }
  void letBackColor(int32_t pValue);
  int32_t BACKSTYLE() const { return backStyleValue_; }
  void letBACKSTYLE(int32_t pValue);
  int32_t BORDERSTYLE() const { return borderStyle_; }
  void letBORDERSTYLE(int32_t pValue);
  int32_t BorderFill() const { return borderFill_; }
  void letBorderFill(int32_t pValue);
  double BorderFillAngle() const { return borderFillAngle_; }
  void letBorderFillAngle(double pValue);
  bool BorderShadow() const { return borderShadow_; }
  void letBorderShadow(bool pValue);
  int32_t BorderColorBrightness() const { return brightness_; }
  void letBorderColorBrightness(int32_t pValue);
  int32_t BorderColorBrightness2() const { return brightness2_; }
  void letBorderColorBrightness2(int32_t pValue);
  int32_t BorderColor() const { return borderColor_; }
  void letBorderColor(int32_t pValue);
  int32_t BorderColor2() const { return borderColor2_; }
  void letBorderColor2(int32_t pValue);
  bool BorderStatic() const { return borderStatic_; }
  void letBorderStatic(bool pValue);
  bool TEXTBORDER() const { return textBorder_; }
  void letTEXTBORDER(bool pValue);

  // ---- style files ----------------------------------------------------------------------------
  void ctrlSaveStyle(const std::string& pFile);
  // Loads, redraws and reports "BorderStyle".
  void ctrlLoadStyle(const std::string& pFile);

  // The design in the button's key orders (style files use the same).
  void readBag(forms::PropertyBagRef& bag);
  void writeBag(forms::PropertyBagRef& bag);

  // ---- events (ControlContract: Click, MouseOver, MouseOut, EXECUTE) -------------------------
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

  // ---- state, for tests and benchmarks ---------------------------------------------------------
  const std::vector<LinkArea>& links() const { return links_; }
  const FaceRecord& face() const { return face_; }
  bool isDefault() const { return vIsDefault_; }
  bool pressed() const { return vPressed_; }
  bool dropPressed() const { return vDropPressed_; }
  bool dropRaised() const { return vDropRaised_; }
  bool menuBusy() const { return vMenuBusy_; }
  bool hasFocus() const { return vHasFocus_; }
  bool borderFocus() const { return borderFocus_; }

  // ---- surface ----------------------------------------------------------------------------------
  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Paint() override;
  void UserControl_Resize() override;
  void UserControl_AmbientChanged(const std::string& PropertyName) override;
  void UserControl_GotFocus() override;
  void UserControl_LostFocus() override;
  void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) override;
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
  bool clickStops() override { return vDropRaised_; }
  void hoverEnded() override;
  void controlMouseMove(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) override;

 private:
  void changed(const char* name);  // reports and redraws
  Ref<draw::StdFont> font();
  void showCursor(const char* path);
  void hPress(bool pDrop);
  void hRelease();
  void hClick();

  FaceRecord face_;
  std::vector<LinkArea> links_;
  Ref<stavik::cls_Propertylist> more_;
  int32_t designButton_ = 0;
  int32_t design_ = 0;
  FacePictures pictures_;
  Ref<stavik::cls_Menu> dropMenu_;
  bool dropSeperate_ = false;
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
  int32_t backStyleValue_ = 0;
  int32_t borderStyle_ = 0;
  int32_t borderFill_ = 0;
  double borderFillAngle_ = 0;
  bool borderShadow_ = false;
  int32_t brightness_ = 0;
  int32_t brightness2_ = 0;
  int32_t borderColor_ = 0;
  int32_t borderColor2_ = 0;
  bool borderStatic_ = false;
  bool textBorder_ = false;

  bool borderFocus_ = false;
  bool vIsDefault_ = false;
  bool vPressed_ = false;
  bool vDropPressed_ = false;
  bool vDropRaised_ = false;
  bool vMenuBusy_ = false;
  bool vHasFocus_ = false;
};

}  // namespace zrv::kavrin
