// The colour service of the engine classes (COLORS of the engine object): Windows colours to
// engine colours and back (CONVERT), and the bridge's colour arithmetic on engine colours.
//
// Windows colours are 0x00BBGGRR (red in the low byte), engine colours 0xAARRGGBB. CONVERT swaps
// the red and blue bytes and drops the top one, so the one rule serves both directions; system
// colour values (top bit set) are not looked up: their index byte becomes the engine's red byte.
#pragma once

#include <cstdint>

#include "platform/Declare.h"

namespace zrv::lomast {

// The engine's opacity byte.
enum enm_GETransparency : int32_t {
  ID_Trans_Default = -1,
  ID_Trans_None = 255,
  ID_Trans_Half = 128,
  ID_Trans_Full = 0,
};

// CONVERT as a plain function: every drawing member converts its colours with it, so it must cost
// nothing. It gives what the class's own RGB of B, G and R gives, bit for bit.
constexpr int32_t convertColor(int32_t pColor) noexcept {
  auto c = static_cast<uint32_t>(pColor);
  return static_cast<int32_t>(((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu));
}

class cls_GEColors : public Object {
  ZRV_OBJECT(cls_GEColors)
 public:
  int32_t RGB(int32_t pR, int32_t pG, int32_t pB);
  // The alpha may be any value that converts to a 32-bit number (a number or a numeric text).
  int32_t ARGB(const Variant& pA, int32_t pR, int32_t pG, int32_t pB);
  int32_t A(int32_t pColor);
  int32_t r(int32_t pColor);
  int32_t G(int32_t pColor);
  int32_t B(int32_t pColor);
  int32_t INVERT(int32_t pColor);
  int32_t MIX(int32_t pC1, int32_t pTrans, int32_t pC2);
  int32_t MIX2(int32_t pC1, int32_t pTrans1, int32_t pC2, int32_t pTrans2);
  int32_t SHADE(int32_t pColor, int32_t pShade);
  int32_t LIGHT(int32_t pColor, int32_t pLight);
  int32_t BRIGHT(int32_t pColor);
  int32_t RECOLOR(int32_t pColor, int32_t pReColor);
  // pTrans 255: the saturating addition; any other weight: the weighted one.
  int32_t ADD(int32_t pColor, int32_t pAdd, int32_t pTrans = 255);
  int32_t SUBTRACT(int32_t pColor, int32_t pSub);
  int32_t CONVERT(int32_t pColor) { return convertColor(pColor); }
  int32_t CON(int32_t pColor) { return convertColor(pColor); }
};

}  // namespace zrv::lomast
