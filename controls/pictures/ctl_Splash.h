// The ready-made splash screen ("ZRV_Kavrin.ctl_Splash"): a control of the background picture's
// fixed size (400 x 247 pixels) that draws on it, in fixed places, the application's header
// picture (in the box (90, 2)-(395, 115) moved by the offsets and aligned by PictureAlign), the
// maker's logo at the top right and the application's icon centred on (54, 62), a library path
// winning over a picture object. Magenta parts of these pictures let the background show.
//
// The application may put controls into it (ControlsAdd); while it holds any it is a tab stop
// after each paint, and receiving the focus switches that off until the next paint. Mouse and key
// events go on to the form under the control's own names, with by-reference arguments that the
// handlers may change. Its identity text is new at every read.
//
// It draws straight onto its surface at every paint; before its window exists the paint waits on
// the library's queue. The stored design keeps the offsets under the keys "PictureoffX" and
// "PictureoffY" and leaves out an empty path and a missing header; a missing alignment reads 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/chrome/ChromeFrame.h"
#include "platform/Events.h"

namespace zrv::kavrin {

class ctl_Splash : public ChromeControl {
  ZRV_OBJECT(ctl_Splash)
 public:
  ctl_Splash();

  std::string PICTUREICON() const { return icon_; }
  void letPICTUREICON(const std::string& pValue);
  double PictureFactor() const { return factor_; }
  void letPictureFactor(double pValue);
  bool PictureCache() const { return cache_; }
  void letPictureCache(bool pValue);
  bool ShowTalvor() const { return showTalvor_; }
  void letShowTalvor(bool pValue);
  int32_t PictureOffX() const { return offX_; }
  void letPictureOffX(int32_t pValue);
  int32_t PictureOffY() const { return offY_; }
  void letPictureOffY(int32_t pValue);
  int32_t PictureAlign() const { return align_; }
  void letPictureAlign(int32_t pValue);
  // A new identifier at every read.
  std::string freshCTRLID();
  ObjectRef PICTUREICONPIC() const { return iconPic_; }
  void setPICTUREICONPIC(const ObjectRef& pValue);
  ObjectRef PictureHeader() const { return header_; }
  void setPictureHeader(const ObjectRef& pValue);
  void ctrlSaveStyle(const std::string& pFile);
  void ctrlLoadStyle(const std::string& pFile);
  // A control of pClassID in the splash; errors come back with the source "ctl_Splash.ControlssAdd".
  ObjectRef ControlsAdd(const std::string& pClassID, const std::string& pControlName);

  // The stored design; the reader raises on a value of the wrong type.
  void readBag(forms::PropertyBagRef& bag);
  void writeBag(forms::PropertyBagRef& bag);

  Event<> DBLCLICK;
  Event<int16_t&, int16_t&, float&, float&> MOUSEMOVE;
  Event<int16_t&, int16_t&, float&, float&> MOUSEDOWN;
  Event<int16_t&, int16_t&, float&, float&> MOUSEUP;
  Event<int16_t&, int16_t&> KeyDown;
  Event<int16_t&> KeyPress;
  Event<int16_t&, int16_t&> KeyUp;

  // The paths handed to the resource cache so far (tests).
  int32_t cacheCalls() const { return cacheCalls_; }


  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Paint() override;
  void UserControl_Resize() override;
  void UserControl_GotFocus() override;
  void UserControl_Click() override;
  void UserControl_DblClick() override;
  void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_KeyDown(int16_t& KeyCode, int16_t Shift) override;
  void UserControl_KeyPress(int16_t& KeyAscii) override;
  void UserControl_KeyUp(int16_t& KeyCode, int16_t Shift) override;
  std::vector<std::string> propertyPages() const override;

 protected:
  void drawFace() override;
  void controlMouseMove(int16_t Button, int16_t Shift, float X, float Y) override;

 private:
  // The library's queue calls it through tmp_Callback: "D" and "DRAWALL" redraw, every other topic
  // is ignored; the answer is Empty.
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override;
  void changed(const char* key);

  std::string icon_;
  ObjectRef iconPic_;
  ObjectRef header_;
  double factor_ = 1;
  bool cache_ = false;
  bool showTalvor_ = true;
  int32_t align_ = 0;
  int32_t offX_ = 0;
  int32_t offY_ = 0;
  std::string vCachedIcon_;
  int32_t cacheCalls_ = 0;
};

}  // namespace zrv::kavrin
