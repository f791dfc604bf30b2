// Drawing helpers of the API service (sys_Global.API.DRAW): edges, focus rectangles and frame
// controls, the caption animation, pattern fills, copies and zooms of the screen, rotated text
// on a form, picture box or printer, and two-colour gradients.
//
// Coordinates are pixels of the target device context. FRAME, PATTERN and FADE take rectangles
// as the platform does (right and bottom outside); CAPTURE and ZOOM take inclusive corners.
// Nothing here reports the drawing calls' results.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

enum enm_APIFrame : int32_t {
  ID_APIFrame_Edge = 0,     // DrawEdge with the edge value pPara1 on all four sides
  ID_APIFrame_Focus = 1,    // the dotted focus rectangle (drawn by inversion)
  ID_APIFrame_Control = 2,  // DrawFrameControl with the type pPara1 and the state pPara2
};

enum enm_APIDrawFade : int32_t {
  ID_APIDrawFade_Horizontal = 0,
  ID_APIDrawFade_Vertical = 1,
  ID_APIDrawFade_Triangle = 2,
  ID_APIDrawFade_OpFlag = 255,
};

class cls_APIDraw : public Object {
  ZRV_OBJECT(cls_APIDraw)
 public:
  // Any style but the three above draws nothing.
  void FRAME(int32_t pHDC, int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pStyle = ID_APIFrame_Edge,
             int32_t pPara1 = 1, int32_t pPara2 = 0);
  // The caption animation on the desktop window between two screen rectangles.
  void ANIMATION(int32_t pFromX1, int32_t pFromY1, int32_t pFromX2, int32_t pFromY2, int32_t pToX1, int32_t pToY1,
                 int32_t pToX2, int32_t pToY2);
  // Fills with a brush made from the bitmap; the bitmap stays the caller's.
  void PATTERN(int32_t pHandle, int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pBitmapHandle);
  // Copies the screen area (corners included; -1 takes the screen's edge) to (0, 0) of pToHDC.
  void CAPTURE(int32_t pToHDC, int32_t pX1 = -1, int32_t pY1 = -1, int32_t pX2 = -1, int32_t pY2 = -1);
  // Stretches the screen area onto the target area, corners included on both sides.
  void ZOOM(int32_t pToHDC, int32_t pToX1, int32_t pToY1, int32_t pToX2, int32_t pToY2, int32_t pX1 = -1,
            int32_t pY1 = -1, int32_t pX2 = -1, int32_t pY2 = -1);
  // Draws the text rotated by pAngle degrees (counter-clockwise) at pOut's current position, in a
  // font 1.5 x pOut.FONTSIZE pixels high; pOut's scale mode and font are the same afterwards.
  void TEXT(const ObjectRef& pOut, const std::string& pText, double pAngle);
  // A gradient from pColor1/pAlpha1 at (pX1, pY1) to pColor2/pAlpha2 at (pX2, pY2); pHDC is a
  // device context or an object whose hdc is used. System colours are drawn as the colour they
  // stand for. The triangle and flag types describe no rectangle and draw nothing.
  void FADE(const Variant& pHDC, int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pColor1, int32_t pColor2,
            int32_t pFadeType, int32_t pAlpha1 = 0, int32_t pAlpha2 = 0);
};

}  // namespace zrv::stavik
