// The drawing front (the graphics service's DRAW): gradients, blocks of tagged text and blocks of
// markup text on any surface reached by member name (form, picture box, user control, printer),
// and a device context's background mode. It holds no state; the last block sizes belong to the
// renderers (per thread) and are only read back here.
//
// cls_GraphicsDrawMTC carries the settings of one MULTITEXT call and receives its measured size.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

// Horizontal mode (value modulo 4: left, centre, right, justified) and vertical part (0-3
// middle, 4-7 top, 8-11 bottom).
enum enm_TextAlign : int32_t {
  ID_TA_XLeftYMid = 0,
  ID_TA_XCenterYMid = 1,
  ID_TA_XRightYMid = 2,
  ID_TA_XBlockYMid = 3,
  ID_TA_XLeftYTop = 4,
  ID_TA_XCenterYTop = 5,
  ID_TA_XRightYTop = 6,
  ID_TA_XBlockYTop = 7,
  ID_TA_XLeftYBottom = 8,
  ID_TA_XCenterYBottom = 9,
  ID_TA_XRightYBottom = 10,
  ID_TA_XBlockYBottom = 11,
  ID_TA_Left = 0,
  ID_TA_Center = 1,
  ID_TA_Right = 2,
  ID_TA_Block = 3,
};

enum enm_TextAlias : int32_t {
  ID_TextAlias_Default = 0,
  ID_TextAlias_None = 1,
  ID_TextAlias_AntiAlias = 2,
  ID_TextAlias_ClearType = 3,
};

class cls_GraphicsDrawMTC : public Object {
  ZRV_OBJECT(cls_GraphicsDrawMTC)
 public:
  cls_GraphicsDrawMTC();

  double ANGLE = 0;
  bool OUTER = false;
  int32_t ALIGN = ID_TA_XBlockYTop;
  bool WORDWRAP = true;
  bool OUTLINE = false;
  int32_t OUTLINEWIDTH = 1;
  int32_t OUTLINECOLOR = 0;
  int32_t ALIASMODE = ID_TextAlias_Default;
  std::string FONTNAME = "Tahoma";
  double FONTSIZE = 8;
  bool FONTBOLD = false;
  bool FONTITALIC = false;
  bool FONTSTRIKETHRU = false;
  bool FONTUNDERLINE = false;
  int32_t TEXTCOLOR = 0;
  double AUTOWIDTH = 0;
  double AUTOHEIGHT = 0;
};

class cls_GraphicsDraw : public Object {
  ZRV_OBJECT(cls_GraphicsDraw)
 public:
  // A gradient at pR degrees into pW x pH at (pX, pY) of the surface's device context. Errors
  // reach the caller (a surface without hdc, a minimal stripe width of 0).
  void GRADIENT(const Variant& pDevice, int32_t pX, int32_t pY, int32_t pW, int32_t pH, double pR, int32_t pColor1,
                int32_t pColor2, int32_t pStripes = 256, const Variant& pStripeMinDist = Variant(int32_t{3}));
  // Tagged text into the rectangle in the surface's current font and colour; errors reach the
  // caller.
  void TEXTBLOCK(const Variant& pDevice, int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, const std::string& pText,
                 int32_t pTextAlign = ID_TA_XLeftYTop, bool pWordWrap = true, bool pTextBorder = false,
                 int32_t pTextBorderColor = 0);
  Variant TEXTBLOCKWIDTH();
  Variant TEXTBLOCKHEIGHT();
  // Markup text; never raises. With options, their start font and colour go onto the surface
  // first and the measured size comes back into AUTOWIDTH and AUTOHEIGHT.
  void MULTITEXT(const Variant& pDevice, double pX1, double pY1, double pX2, double pY2, const std::string& pText,
                 const Ref<cls_GraphicsDrawMTC>& pOptions = nullptr);
  double MULTITEXTLASTWIDTH();
  double MULTITEXTLASTHEIGHT();
  // Transparent (1) or opaque (2) background for text on a surface's hdc or a device context
  // given as a number; never raises.
  void BACKGROUNDMODE(const Variant& pDevice, bool pTransparent);
};

}  // namespace zrv::stavik
