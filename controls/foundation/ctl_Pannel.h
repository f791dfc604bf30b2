// The library's styled container panel ("ZRV_Kavrin.ctl_Pannel"): a holder of other controls, a
// banner with a large caption or a small coloured field. Its whole body is one face painted by the
// drawing core from the properties (border, fill, shadow, icon, back picture, caption with access
// key and optional markup links).
//
// It doubles as a large button without ever pressing itself: a click, Space or Enter released, or
// its access key raises EXECUTE with SCRIPT, hands SCRIPT to the form's executor and raises Click
// (a disabled panel hands its script to the executor only). The pressed, focus and hot looks are
// plain properties the application sets. A panel that holds controls is a tab stop, an empty one
// is not; the flag is renewed at every paint and cleared when the panel gets the focus.
//
// Properties: every let stores, reports the change under its key name and redraws, except SCRIPT
// and ENABLED (no redraw) and MORE (set only stores). A path (PICTUREICON, PictureBack) and its
// picture object exclude each other: giving one drops the face's cached pictures and clears the
// other, unless the new value is empty or Nothing.
//
// Its design (ReadProperties) goes straight into the fields, key by key, each key guarded on its
// own: a missing key takes its default (which may differ from a new panel's value: 60 and "Noname"
// where a new panel has 70 and "Pannel"), a value of the wrong type leaves the field as it was.
// The access key follows TEXT as it was read; a later let of TEXT keeps the old key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/data/cls_Propertylist.h"
#include "controls/foundation/ControlContract.h"
#include "controls/foundation/FaceRecord.h"
#include "controls/foundation/mdl_DrawButton.h"
#include "platform/draw/StdFont.h"

namespace zrv::kavrin {

class ctl_Pannel : public ControlContract {
  ZRV_OBJECT(ctl_Pannel)
 public:
  ctl_Pannel();

  // ---- properties -----------------------------------------------------------------------------
  Ref<stavik::cls_Propertylist> MORE();
  void setMORE(const Ref<stavik::cls_Propertylist>& pValue);
  bool MouseOverEffect() const { return mouseOverEffect_; }
  void letMouseOverEffect(bool pValue);
  bool MouseHand() const { return mouseHand_; }
  void letMouseHand(bool pValue);
  bool BorderFocus() const { return borderFocus_; }
  void letBorderFocus(bool pValue);
  bool BorderPressed() const { return borderPressed_; }
  void letBorderPressed(bool pValue);
  ObjectRef PICTUREICONPIC() const { return pictures_.IconPic; }
  void setPICTUREICONPIC(const ObjectRef& pValue);
  ObjectRef PictureBackPic() const { return pictures_.BackPic; }
  void setPictureBackPic(const ObjectRef& pValue);
  // A new platform font when there is none.
  ObjectRef TEXTFONT();
  void setTEXTFONT(const ObjectRef& pValue);
  // Write-only: reading raises 394.
  [[noreturn]] Variant FONT() const;
  // Gives the panel's font the name of pValue (its default member).
  void letFONT(const Variant& pValue);
  double PictureFactor() const { return pictureFactor_; }
  void letPictureFactor(double pValue);
  bool PictureCache() const { return pictureCache_; }
  void letPictureCache(bool pValue);
  int32_t BorderFill() const { return borderFill_; }
  void letBorderFill(int32_t pValue);
  double BorderFillAngle() const { return borderFillAngle_; }
  void letBorderFillAngle(double pValue);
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
  // "BackColor": the colour of the surroundings (the surface's own back colour is the face's).
  int32_t BackColorValue() const { return backColor_; }
  void letBackColor(int32_t pValue);
  int32_t BORDERSTYLE() const { return borderStyle_; }
  void letBORDERSTYLE(int32_t pValue);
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

  // The bag keys, read and written in the panel's order (style files use the same).
  void readBag(forms::PropertyBagRef& bag);
  void writeBag(forms::PropertyBagRef& bag);

  // ---- events (ControlContract: Click, MouseOver, MouseOut, EXECUTE) -------------------------
  Event<> DBLCLICK;
  Event<int16_t&, int16_t&, float&, float&> MOUSEMOVE;
  Event<int16_t&, int16_t&, float&, float&> MOUSEDOWN;
  Event<int16_t&, int16_t&, float&, float&> MOUSEUP;
  Event<int16_t&, int16_t&> KeyDown;
  Event<int16_t&> KeyPress;
  Event<int16_t&, int16_t&> KeyUp;

  // The link rectangles of the last paint (entry 0 a placeholder).
  const std::vector<LinkArea>& links() const { return links_; }
  const FaceRecord& face() const { return face_; }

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
  void UserControl_Click() override;
  void UserControl_DblClick() override;
  void UserControl_KeyDown(int16_t& KeyCode, int16_t Shift) override;
  void UserControl_KeyPress(int16_t& KeyAscii) override;
  void UserControl_KeyUp(int16_t& KeyCode, int16_t Shift) override;
  void UserControl_AccessKeyPress(int16_t KeyAscii) override;
  std::vector<std::string> propertyPages() const override;

 protected:
  void drawFace() override;
  void controlMouseMove(int16_t Button, int16_t Shift, float X, float Y) override;

 private:
  void changed(const char* name);  // reports and redraws
  Ref<draw::StdFont> font();
  std::string linkAt(float X, float Y) const;
  void hClick();

  FaceRecord face_;
  std::vector<LinkArea> links_;
  Ref<stavik::cls_Propertylist> more_;
  bool mouseOverEffect_ = false;
  bool mouseHand_ = false;
  bool borderFocus_ = false;
  bool borderPressed_ = false;
  FacePictures pictures_;
  Ref<draw::StdFont> font_;
  double pictureFactor_ = 0;
  bool pictureCache_ = false;
  int32_t borderFill_ = 0;
  double borderFillAngle_ = 0;
  int32_t picturePos_ = 0;
  int32_t textAlign_ = 0;
  int32_t textColor_ = 0;
  int32_t textBorderColor_ = 0;
  std::string text_;
  int32_t backColor_ = 0;
  int32_t borderStyle_ = 0;
  bool borderShadow_ = false;
  int32_t brightness_ = 0;
  int32_t brightness2_ = 0;
  int32_t borderColor_ = 0;
  int32_t borderColor2_ = 0;
  bool borderStatic_ = false;
  bool textBorder_ = false;
};

}  // namespace zrv::kavrin
