// The progress bar ("ZRV_Kavrin.ctl_Percent") and what the slider shares with it (BarControl): a
// value between ValueMin and ValueMax shown on three faces of the drawing core, an optional outer
// face over the whole control, a frame face drawn sunk and a value face.
//
// The value face starts at the frame's left edge and is as wide as the value's share of the frame,
// to the nearest pixel (halves to even); a share of 0 or less, or none at all (an empty or
// non-numeric range), draws no value face. The paint clamps the stored ValueCur into the range
// (below the minimum, or not a number, gives the minimum; then above the maximum the maximum), so
// reading it after a paint gives the clamped value, while a paint that waits for the window gives
// the value as set. PictureBack is stored and edited but not drawn.
//
// Stored keys: all of them every time. Read keys take the defaults of a stored bar, which differ
// from a new one's: "ValueColor" RGB(0, 24, 87), "RamSensitive" False, "BorderStyle" 60, and the
// second colours default to the first ones just read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/foundation/ControlContract.h"
#include "controls/foundation/FaceRecord.h"
#include "controls/foundation/mdl_DrawButton.h"
#include "platform/draw/StdFont.h"

namespace zrv::kavrin {

class FaceSurface;

class BarControl : public ControlContract {
 public:
  double ValueMin() const { return valueMin_; }
  void letValueMin(double pValue);
  double ValueMax() const { return valueMax_; }
  void letValueMax(double pValue);
  double ValueCur() const { return valueCur_; }
  bool BarRamSensitive() const { return ramSensitive_; }
  void letBarRamSensitive(bool pValue);
  int32_t ValueColor() const { return valueColor_; }
  void letValueColor(int32_t pValue);
  int32_t ValueColor2() const { return valueColor2_; }
  void letValueColor2(int32_t pValue);
  int32_t ValueFill() const { return valueFill_; }
  void letValueFill(int32_t pValue);
  std::string PictureBack() const { return pictureBack_; }
  void letPictureBack(const std::string& pValue);
  int32_t BackColorValue() const { return backColor_; }
  void letBackColor(int32_t pValue);
  bool BorderOuter() const { return borderOuter_; }
  void letBorderOuter(bool pValue);
  int32_t BORDERSTYLE() const { return borderStyle_; }
  void letBORDERSTYLE(int32_t pValue);
  bool BorderShadow() const { return borderShadow_; }
  void letBorderShadow(bool pValue);
  int32_t BorderColor() const { return borderColor_; }
  void letBorderColor(int32_t pValue);
  int32_t BorderColor2() const { return borderColor2_; }
  void letBorderColor2(int32_t pValue);
  int32_t BorderFill() const { return borderFill_; }
  void letBorderFill(int32_t pValue);
  int32_t BorderWidth() const { return borderWidth_; }
  void letBorderWidth(int32_t pValue);
  void REFRESH() { fullRedraw(); }

  // The faces of the last paint (the value face is the slider's thumb).
  const FaceRecord& outerFace() const { return outer_; }
  const FaceRecord& frameFace() const { return frame_; }
  const FaceRecord& valueFace() const { return value_; }
  // Whether the last paint drew a value face.
  bool valueDrawn() const { return valueDrawn_; }

  void UserControl_Paint() override { fullRedraw(); }
  void UserControl_Resize() override { fullRedraw(); }

 protected:
  explicit BarControl(std::string type) : ControlContract(std::move(type)) {}
  void fullRedraw() { redraw(); }
  void changed(const char* name);
  // The initial values of a new bar (colours of the system at this moment).
  void initialValues();
  // The surface in twips, its outer face when pOuter, the frame drawn pressed, and the frame's
  // record copied to the value face's. Every step goes on after an error.
  void paintFrame(FaceSurface& s, bool pFill, bool pOuter);
  // The surface's own back colour, the button face's system colour where it cannot be read: the
  // default of a stored bar's colours.
  int32_t surfaceBackColor();
  // The keys every bar stores after its own, from "BorderColor" to "vBorderFill": read with a
  // stored bar's defaults, each under its own guard, and written in the same order.
  void readBarKeys(forms::PropertyBagRef& bag, int32_t surfaceBack);
  void writeBarKeys(forms::PropertyBagRef& bag);
  // The stored value clamped into the range.
  void clampValue();
  void drawValueFace(FaceSurface& s);

  double valueMin_ = 0;
  double valueMax_ = 100;
  double valueCur_ = 50;
  bool ramSensitive_ = true;
  int32_t valueColor_ = 0;
  int32_t valueColor2_ = 0;
  int32_t valueFill_ = 5;
  std::string pictureBack_;
  int32_t backColor_ = 0;
  bool borderOuter_ = true;
  int32_t borderStyle_ = 80;
  bool borderShadow_ = true;
  int32_t borderColor_ = 0;
  int32_t borderColor2_ = 0;
  int32_t borderFill_ = 5;
  int32_t borderWidth_ = 5;
  FaceRecord outer_;
  FaceRecord frame_;
  FaceRecord value_;
  std::vector<LinkArea> links_;
  // The faces draw no text, but the drawing core derives the drop part's font from theirs: with
  // none it raises (and unwinds) on every face.
  ObjectRef font_;
  bool valueDrawn_ = false;
};

class ctl_Percent : public BarControl {
  ZRV_OBJECT(ctl_Percent)
 public:
  ctl_Percent();
  // Stored as given; the paint clamps it.
  void letValueCur(double pValue);

  void readBag(forms::PropertyBagRef& bag);
  void writeBag(forms::PropertyBagRef& bag);

  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  std::vector<std::string> propertyPages() const override;

 protected:
  void drawFace() override;
  // The bar takes no mouse input: no hover tracking either.
  void UserControl_MouseMove(int16_t, int16_t, float, float) override {}
};

}  // namespace zrv::kavrin
