// The speech balloon ("ZRV_Kavrin.ctl_Bubble"): a filled body with square or rounded corners and
// a thin border, a triangular tail (ZIP) at one of eight places of its edge, a checkerboard drop
// shadow, and a wrapped text placed by TEXTALIGN inside the body. Everything else stays magenta,
// the mask colour, so only the balloon is seen and clicked and it can be laid over other controls.
//
// The text is the balloon's own label (text(): its caption, place and size after its automatic
// sizing with word wrap), drawn on the balloon's surface. Setters that refuse a value (a negative
// distance or radius, a tail size of 0 or less) keep the old one and report nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/chrome/ChromeFrame.h"
#include "platform/draw/StdFont.h"

namespace zrv::kavrin {

enum enm_BallonZipSide : int32_t {
  ID_BallonZipSide_LeftTop = 0,
  ID_BallonZipSide_LeftBottom = 1,
  ID_BallonZipSide_RightTop = 2,
  ID_BallonZipSide_RightBottom = 3,
  ID_BallonZipSide_BottomLeft = 4,
  ID_BallonZipSide_BottomRight = 5,
  ID_BallonZipSide_TopLeft = 6,
  ID_BallonZipSide_TopRight = 7,
};

class ctl_Bubble : public ChromeControl {
  ZRV_OBJECT(ctl_Bubble)
 public:
  ctl_Bubble();

  std::string BubbleID() const { return id_; }
  bool ZIP() const { return zip_; }
  void letZIP(bool pValue);
  ObjectRef TEXTFONT();
  void setTEXTFONT(const ObjectRef& pValue);
  int32_t TEXTCOLOR() const { return textColor_; }
  void letTEXTCOLOR(int32_t pValue);
  int32_t ZIPSIDE() const { return zipSide_; }
  void letZIPSIDE(int32_t pValue);
  std::string TEXT() const { return label_.caption; }
  void letTEXT(const std::string& pValue);
  int32_t ZIPDISTANCE() const { return zipDistance_; }
  void letZIPDISTANCE(int32_t pValue);
  int32_t ZIPSIZE() const { return zipSize_; }
  void letZIPSIZE(int32_t pValue);
  int32_t BORDERROUND() const { return borderRound_; }
  void letBORDERROUND(int32_t pValue);
  int32_t TEXTALIGN() const { return textAlign_; }
  void letTEXTALIGN(int32_t pValue);
  int32_t BorderColor() const { return borderColor_; }
  void letBorderColor(int32_t pValue);
  int32_t FILLCOLOR() const { return fillColor_; }
  void letFILLCOLOR(int32_t pValue);
  int32_t SHADOWCOLOR() const { return shadowColor_; }
  void letSHADOWCOLOR(int32_t pValue);
  bool SHADOW() const { return shadow_; }
  void letSHADOW(bool pValue);
  int32_t SHADOWOFFX() const { return shadowOffX_; }
  void letSHADOWOFFX(int32_t pValue);
  int32_t SHADOWOFFY() const { return shadowOffY_; }
  void letSHADOWOFFY(int32_t pValue);
  int32_t TEXTMARGIN() const { return textMargin_; }
  void letTEXTMARGIN(int32_t pValue);
  bool SHADOWALT() const { return shadowAlt_; }
  void letSHADOWALT(bool pValue);
  void REDRAW();

  Event<> DBLCLICK;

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
  void UserControl_Click() override;
  void UserControl_DblClick() override;
  int32_t eventDispId(std::string_view eventName) const override;

  // ---- the last pass, for tests -----------------------------------------------------------------
  struct Body {
    int32_t x0 = 0, y0 = 0, w = 0, h = 0;
  };
  const Body& body() const { return body_; }
  struct Point {
    int32_t x = 0, y = 0;
  };
  // The tail's three corners (tip, base, base) for a side at the body (x0, y0, W, H); all at
  // (0, 0) for a side outside 0 to 7.
  static std::array<Point, 3> tailPolygon(int32_t side, int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t d,
                                          int32_t s);
  // The tails drawn by the last pass: the shadow's, then the body's.
  const std::vector<std::array<Point, 3>>& tails() const { return tails_; }
  // The text label: caption, alignment (0 left, 1 centre, 2 right) and place after sizing.
  struct Label {
    std::string caption = "Label1";
    int32_t alignment = 0;
    int32_t left = 0, top = 0, width = 0, height = 0;
  };
  const Label& textLabel() const { return label_; }
  int32_t passes() const { return passes_; }

 protected:
  void drawFace() override;

 private:
  void changed(const char* key);
  Ref<draw::StdFont> font();
  void drawPolygon(const std::array<Point, 3>& pts, int32_t pen, int32_t fill);
  void drawShape(int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t r, int32_t colour);
  std::vector<std::string> wrapLines(const std::string& text, double width);

  std::string id_;
  bool zip_ = true;
  int32_t zipSide_ = 0;
  int32_t zipDistance_ = 20;
  int32_t zipSize_ = 30;
  int32_t borderRound_ = 5;
  int32_t textAlign_ = 1;
  int32_t textMargin_ = 5;
  int32_t borderColor_ = 0x008080;
  int32_t fillColor_ = 0x96FFFF;
  int32_t shadowColor_ = 0;
  int32_t shadowOffX_ = 5;
  int32_t shadowOffY_ = 5;
  bool shadow_ = false;
  bool shadowAlt_ = false;
  int32_t textColor_ = 0;
  Ref<draw::StdFont> font_;
  Label label_;
  Body body_;
  std::vector<std::array<Point, 3>> tails_;
  int32_t passes_ = 0;
};

}  // namespace zrv::kavrin
