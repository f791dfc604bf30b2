// The zoom pad ("ZRV_Kavrin.ctl_Dolly"): a round pad of scale and zoom buttons. Which button lies
// under the mouse is read from a hidden mask of seven zone colours, painted like the face at
// (OffsetX, OffsetY) scaled by Zoomfactor; some zones are split in two by the upper or left half
// of the control itself (not of the picture). A press shows the button pressed and chooses a
// command ("SCALE.UP" ...), the click after it raises Click with the command and hands the command
// followed by "();" to the form's executor; a move over a zone raises OVER with the button's text
// and shows the hand pointer. Nothing happens while ENABLED is False.
//
// The mask is the control's own raster of its size (magenta where no zone is), placed nowhere on
// screen; the pad's drawn image is its mask picture, so the magenta parts let the form show.
// OffsetX missing from a stored form reads -26 (a new pad starts at 0); BackColor is stored and
// never drawn; ShowEdges (outlines for layout work) is not stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/chrome/ChromeFrame.h"
#include "platform/Events.h"

namespace zrv::kavrin {

class ctl_Dolly : public ChromeControl {
  ZRV_OBJECT(ctl_Dolly)
 public:
  ctl_Dolly();

  // A public field: no report, no redraw.
  void letENABLED(bool pValue) { storeEnabled(pValue); }
  int32_t BackColorValue() const { return backColor_; }
  void letBackColor(int32_t pValue) { backColor_ = pValue; }
  bool ShowEdges() const { return showEdges_; }
  void letShowEdges(bool pValue);
  int32_t OffsetX() const { return offsetX_; }
  void letOffsetX(int32_t pValue);
  int32_t OffsetY() const { return offsetY_; }
  void letOffsetY(int32_t pValue);
  double Zoomfactor() const { return zoom_; }
  void letZoomfactor(double pValue);

  Event<std::string&> ClickCommand;  // "Click" in the table
  Event<std::string&> OVER;

  // The stored design.
  void readBag(forms::PropertyBagRef& bag);
  void writeBag(forms::PropertyBagRef& bag);

  // The mask colour (0x00BBGGRR) at a control pixel; -1 outside the mask.
  int32_t maskColor(int32_t x, int32_t y) const;
  const std::string& pendingCommand() const { return pending_; }
  // The face key drawn last ("bit", "d03" ...), and the drawn size of face and mask (pixels).
  const std::string& shownFace() const { return shownFace_; }
  int32_t drawnWidth() const { return drawnWidth_; }
  int32_t drawnHeight() const { return drawnHeight_; }
  int32_t faceDraws() const { return faceDraws_; }


  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Paint() override;
  void UserControl_Resize() override;
  void UserControl_Click() override;
  void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) override;
  std::vector<std::string> propertyPages() const override;

 protected:
  // The full redraw.
  void drawFace() override;
  void controlMouseMove(int16_t Button, int16_t Shift, float X, float Y) override;

 private:
  // The library's queue calls it through tmp_Callback: "D" and "DRAWALL" redraw, every other topic
  // is ignored; the answer is Empty.
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override;
  struct Row {
    const char* command;
    const char* face;
    const char* over;
  };
  // The button table's row for a mask colour and the halves of the control; nullptr for a colour
  // that is no zone.
  bool lookUp(int32_t color, float X, float Y, Row& row) const;
  void hDrawFace(const char* key);
  void changed(const char* key);

  bool showEdges_ = false;
  int32_t backColor_ = 0xFF00FF;
  int32_t offsetX_ = 0;
  int32_t offsetY_ = 0;
  double zoom_ = 1;
  int32_t naturalWidth_ = 0;
  int32_t naturalHeight_ = 0;
  int32_t drawnWidth_ = 0;
  int32_t drawnHeight_ = 0;
  int32_t zones_[7] = {};
  int32_t lastColor_ = -1;
  int16_t lastButton_ = 0;
  std::string pending_;
  std::string shownFace_;
  int32_t faceDraws_ = 0;
  // pic_Mask: the scaled mask at the control's size, row by row (0x00BBGGRR).
  std::vector<int32_t> mask_;
  int32_t maskWidth_ = 0;
  int32_t maskHeight_ = 0;
};

}  // namespace zrv::kavrin
