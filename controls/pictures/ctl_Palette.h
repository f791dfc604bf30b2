// The colour grid ("ZRV_Kavrin.ctl_Palette"): the colours of a palette object in equal cells, row
// by row in palette order, inside a frame of the control family's border styles. A left press on
// a cell makes its colour the palette's COLOR1 (raising ForeColor), a right press its COLOR2
// (BackColor); a double click reports the last pick (ColorDblClick). Cells of either chosen colour
// are marked: pressed-in lines, an inverting outline for COLOR1, an inverting square for COLOR2.
//
// The palette is held by reference, so code that holds it too (the colour dialog) sees the picks
// and may change its colours; the grid shows such changes at its next paint (UPDATE). Without a
// palette the control makes the default one on first need, also when Palette is read first.
//
// Every paint draws the frame (the colours from BorderColor, darker ones below brightness 100, the
// pressed look, styles 0-70, plainer below 32 and 16 MB with RamSensitive, the dotted focus
// rectangle) and then lays out the grid at the style's inset. A press redraws the two cells whose
// marks changed, not the grid. Only placed cells answer a press.
//
// A new control has RamSensitive True and BORDERSTYLE 70; a design without those keys reads False
// and 60. Every key is always written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/resources/cls_GraphicsPalette.h"
#include "controls/foundation/ControlContract.h"
#include "platform/Events.h"

namespace zrv::kavrin {

class ctl_Palette : public ControlContract {
  ZRV_OBJECT(ctl_Palette)
 public:
  ctl_Palette();

  // One placed cell, both edges inclusive (pixels).
  struct Cell {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t color = 0;
    bool placed = false;
  };

  // The frame's colours for one paint, and the inset it leaves (both axes).
  struct FrameColors {
    int32_t base = 0, dark = 0, light = 0, shadow = 0;
    int32_t pressedOffset = 0;
  };
  static FrameColors frameColors(int32_t pBorderColor, int32_t pBackColor, bool pPressed, bool pStatic);
  static int32_t insetOf(int32_t pBorderStyle);

  Ref<stavik::cls_GraphicsPalette> Palette();
  void setPalette(const Ref<stavik::cls_GraphicsPalette>& pValue) { palette_ = pValue; }
  ObjectRef PaletteObject() { return Palette(); }
  void setPaletteObject(const ObjectRef& pValue);

  int32_t ColorSpace() const { return colorSpace_; }
  void letColorSpace(int32_t pValue);
  int32_t ColorWidth() const { return colorWidth_; }
  void letColorWidth(int32_t pValue);
  int32_t ColorHeight() const { return colorHeight_; }
  void letColorHeight(int32_t pValue);
  int32_t ColorFrame() const { return colorFrame_; }
  void letColorFrame(int32_t pValue);
  int32_t BackColorValue() const { return backColor_; }
  void letBackColor(int32_t pValue);
  int32_t BORDERSTYLE() const { return borderStyle_; }
  void letBORDERSTYLE(int32_t pValue);
  bool BorderPressed() const { return borderPressed_; }
  void letBorderPressed(bool pValue);
  bool BorderShadow() const { return borderShadow_; }
  void letBorderShadow(bool pValue);
  int32_t BorderColor() const { return borderColor_; }
  void letBorderColor(int32_t pValue);
  bool BorderStatic() const { return borderStatic_; }
  void letBorderStatic(bool pValue);
  bool BorderFocus() const { return borderFocus_; }
  void letBorderFocus(bool pValue);
  void UPDATE() { redraw(); }

  Event<int32_t, int32_t> ForeColorPicked;  // "ForeColor": pColor, pIndex
  Event<int32_t, int32_t> BackColorPicked;  // "BackColor"
  Event<int32_t, int32_t> ColorDblClick;

  // What the last paint placed (index 0 holds no cell), and whether the platform painted yet.
  const std::vector<Cell>& cells() const { return cells_; }
  bool painted() const { return painted_; }
  // True while a paint runs (tests reach in through the palette's colours).
  bool busy() const { return busy_; }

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
  void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_DblClick() override;
  std::vector<std::string> propertyPages() const override;

 protected:
  void drawFace() override;

 private:
  void changed(const char* name);
  void setDefaults();
  int32_t drawFrame();
  void drawCell(int32_t n);

  Ref<stavik::cls_GraphicsPalette> palette_;
  std::vector<Cell> cells_;
  int32_t colorSpace_ = 2, colorWidth_ = 12, colorHeight_ = 12, colorFrame_ = 0;
  int32_t backColor_ = 0, borderColor_ = 0, borderStyle_ = 70;
  bool borderPressed_ = false, borderShadow_ = true, borderStatic_ = false, borderFocus_ = false;
  int32_t lastColor_ = 0, lastIndex_ = 0;
  bool painted_ = false;
  bool busy_ = false;
};

}  // namespace zrv::kavrin
