/*
 * Offers the bridge's colour arithmetic as methods of an object. The colours go to the bridge
 * exactly as the caller gives them, so a Windows colour has to pass through CONVERT first and its
 * result through CONVERT again on the way back. No state is kept between calls, so their order is
 * free.
 */
#include "engineclasses/cls_GEColors.h"

#include "engineclasses/Library.h"
#include "engineclasses/mdl_Vessik.h"

namespace zrv::lomast {

ZRV_CLASS(cls_GEColors, kLibrary, ClassKind::Creatable, "") {
  c.method("RGB", &cls_GEColors::RGB, {"pR", "pG", "pB"});
  c.method("ARGB", &cls_GEColors::ARGB, {"pA", "pR", "pG", "pB"});
  c.method("A", &cls_GEColors::A, {"pColor"});
  c.method("r", &cls_GEColors::r, {"pColor"});
  c.method("G", &cls_GEColors::G, {"pColor"});
  c.method("B", &cls_GEColors::B, {"pColor"});
  c.method("INVERT", &cls_GEColors::INVERT, {"pColor"});
  c.method("MIX", &cls_GEColors::MIX, {"pC1", "pTrans", "pC2"});
  c.method("MIX2", &cls_GEColors::MIX2, {"pC1", "pTrans1", "pC2", "pTrans2"});
  c.method("SHADE", &cls_GEColors::SHADE, {"pColor", "pShade"});
  c.method("LIGHT", &cls_GEColors::LIGHT, {"pColor", "pLight"});
  c.method("BRIGHT", &cls_GEColors::BRIGHT, {"pColor"});
  c.method("RECOLOR", &cls_GEColors::RECOLOR, {"pColor", "pReColor"});
  // The 255 for a left-out pTrans has to match the C++ default in the class, because ADD chooses
  // its bridge function by this value.
  c.method("ADD", &cls_GEColors::ADD, {"pColor", "pAdd", opt("pTrans", 255)});
  c.method("SUBTRACT", &cls_GEColors::SUBTRACT, {"pColor", "pSub"});
  // CONVERT and CON do the same: Windows red 0x000000FF becomes 0x00FF0000, and a second call
  // gives 0x000000FF again. A top byte is lost on the way, so 0x80FF0000 comes back from two calls
  // as 0x00FF0000.
  c.method("CONVERT", &cls_GEColors::CONVERT, {"pColor"});
  c.method("CON", &cls_GEColors::CON, {"pColor"});
}

int32_t cls_GEColors::RGB(int32_t pR, int32_t pG, int32_t pB) { return mdl_Vessik::GE_Color_RGB(pR, pG, pB); }
int32_t cls_GEColors::ARGB(const Variant& pA, int32_t pR, int32_t pG, int32_t pB) {
  // The conversion comes before the bridge call, so an alpha that cannot be converted raises
  // without reaching the bridge.
  return mdl_Vessik::GE_Color_ARGB(pA.toLong(), pR, pG, pB);
}
int32_t cls_GEColors::A(int32_t pColor) { return mdl_Vessik::GE_Color_A(pColor); }
int32_t cls_GEColors::r(int32_t pColor) { return mdl_Vessik::GE_Color_R(pColor); }
int32_t cls_GEColors::G(int32_t pColor) { return mdl_Vessik::GE_Color_G(pColor); }
int32_t cls_GEColors::B(int32_t pColor) { return mdl_Vessik::GE_Color_B(pColor); }
int32_t cls_GEColors::INVERT(int32_t pColor) { return mdl_Vessik::GE_Color_Invert(pColor); }
int32_t cls_GEColors::MIX(int32_t pC1, int32_t pTrans, int32_t pC2) { return mdl_Vessik::GE_Color_Mix(pC1, pTrans, pC2); }
int32_t cls_GEColors::MIX2(int32_t pC1, int32_t pTrans1, int32_t pC2, int32_t pTrans2) {
  return mdl_Vessik::GE_Color_Mix2(pC1, pTrans1, pC2, pTrans2);
}
int32_t cls_GEColors::SHADE(int32_t pColor, int32_t pShade) { return mdl_Vessik::GE_Color_Shade(pColor, pShade); }
int32_t cls_GEColors::LIGHT(int32_t pColor, int32_t pLight) { return mdl_Vessik::GE_Color_Light(pColor, pLight); }
int32_t cls_GEColors::BRIGHT(int32_t pColor) { return mdl_Vessik::GE_Color_Bright(pColor); }
int32_t cls_GEColors::RECOLOR(int32_t pColor, int32_t pReColor) { return mdl_Vessik::GE_Color_Recolor(pColor, pReColor); }
int32_t cls_GEColors::ADD(int32_t pColor, int32_t pAdd, int32_t pTrans) {
  // Full weight takes the plain addition; a pTrans of 254 or 0 already goes to the weighted
  // function.
  if (pTrans == 255) return mdl_Vessik::GE_Color_Add(pColor, pAdd);
  return mdl_Vessik::GE_Color_AddTrans(pColor, pAdd, pTrans);
}
int32_t cls_GEColors::SUBTRACT(int32_t pColor, int32_t pSub) { return mdl_Vessik::GE_Color_Sub(pColor, pSub); }

}  // namespace zrv::lomast
