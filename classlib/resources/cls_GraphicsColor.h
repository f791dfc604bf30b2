// The colour tool: every drawing class of the libraries turns its colour values into plain RGB
// here, splits and composes colours, lightens, darkens and blends them, and reads and writes the
// HTML notation.
//
// Colour values are Windows colour values: 0x00BBGGRR, or 0x80000000 plus a system colour index
// for "whatever that system colour is now". REAL and SYSTEM read the drawing layer's system colour
// table directly; they run on every paint of every control, so nothing is painted to translate a
// colour and nothing is cached (a changed scheme shows at once). Computed components become whole
// numbers by the nearest whole number, halves to the even neighbour; a computed number beyond a
// 32-bit whole number fails with the platform's overflow, as assigning it to a Long would.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

// The standard 16 colours and the house blue.
enum enm_Color : int32_t {
  ID_Color_Black = 0,
  ID_Color_Blue = 8388608,
  ID_Color_Green = 32768,
  ID_Color_Cyan = 8421376,
  ID_Color_Red = 128,
  ID_Color_Magenta = 8388736,
  ID_Color_Yellow = 32896,
  ID_Color_Gray = 8421504,
  ID_Color_LtGray = 12632256,
  ID_Color_LtBlue = 16711680,
  ID_Color_LtGreen = 65280,
  ID_Color_LtCyan = 16776960,
  ID_Color_LtRed = 255,
  ID_Color_LtMagenta = 16711935,
  ID_Color_LtYellow = 65535,
  ID_Color_White = 16777215,
  ID_Color_ZRV = 10040064,
  ID_Color_Talvor = 10040064,
};

// Windows system colour indices, as SYSTEM takes them (0 to 24).
enum enm_SystemColor : int32_t {
  ID_SysColor_Scrollbar = 0,
  ID_SysColor_Desktop = 1,
  ID_SysColor_TitleActive = 2,
  ID_SysColor_TitleActiveText = 9,
  ID_SysColor_TitleInactive = 3,
  ID_SysColor_TitleInactiveText = 19,
  ID_SysColor_MenuBar = 4,
  ID_SysColor_MenuText = 7,
  ID_SysColor_WindowBackground = 5,
  ID_SysColor_WindowBorder = 6,
  ID_SysColor_WindowBorderActive = 10,
  ID_SysColor_WindowBorderInactive = 11,
  ID_SysColor_WindowText = 8,
  ID_SysColor_ApplicationWorkspace = 12,
  ID_SysColor_Selection = 13,
  ID_SysColor_SelectionText = 14,
  ID_SysColor_ButtonFace = 15,
  ID_SysColor_ButtonShadow = 16,
  ID_SysColor_ButtonText = 18,
  ID_SysColor_ButtonFocus = 20,
  ID_SysColor_ButtonShadowDark = 21,
  ID_SysColor_ButtonHilight = 22,
  ID_SysColor_DisabledText = 17,
  ID_SysColor_QuickInfoText = 23,
  ID_SysColor_QuickInfo = 24,
};

// Blend ratios of MIX in percent of the second colour; any whole number may be passed.
enum enm_ColorMix : int32_t {
  ID_CMix_First = 0,
  ID_CMix_FirstQuarter = 25,
  ID_CMix_Half = 50,
  ID_CMix_SecondQuarter = 75,
  ID_CMix_Second = 100,
};

class cls_GraphicsColor : public Object {
  ZRV_OBJECT(cls_GraphicsColor)
 public:
  // The three components of REAL(pColor).
  void SPLIT(int32_t pColor, int32_t& rR, int32_t& rG, int32_t& rB);
  // The RGB value a surface painted with pColor shows: a system colour resolved, an RGB value as
  // it is. A value that is no colour fails with 380 (invalid property value).
  int32_t REAL(int32_t pColor);
  // The current RGB value of system colour 0 to 24; any other index fails with 340 (control array
  // element does not exist).
  int32_t SYSTEM(int32_t pSystemColor);
  // Each component grown by pPercent percent of itself; a zero component lifted by pPercent
  // percent of full scale. Capped at 255.
  int32_t BRIGHTER(int32_t pColor, double pPercent = 20);
  // Each component shrunk by pPercent percent; 100 or more gives black, a negative percentage
  // lightens.
  int32_t DARKER(int32_t pColor, double pPercent = 20);
  // pMix percent of the way from pFirst to pSecond; outside 0 to 100 it extrapolates (clamped).
  int32_t MIX(int32_t pFirst, int32_t pMix, int32_t pSecond);
  // The next of the cycle black, light blue, light red, green (any other colour gives light blue);
  // without an argument, continues from the colour this tool returned last.
  int32_t Shift(int32_t pOldColor = -1);
  // R + 256 G + 65536 B, each component clamped into 0 to 255 first.
  int32_t RGB(int32_t pR, int32_t pG, int32_t pB);
  // "#RRGGBB" in upper case.
  std::string COLOR2HTML(int32_t pColor);
  // A 7-character "#" text as a colour (non-hexadecimal digits 0); anything else light magenta.
  int32_t HTML2COLOR(const std::string& pColorCode);
  void SPLITRGB(int32_t pColor, int32_t& rR, int32_t& rG, int32_t& rB);
  // Hue in degrees (0, 360], saturation 0 to 1, value 0 to 255 of REAL(pColor).
  void SPLITHSV(int32_t pColor, double& pcH, double& pcS, double& pcV);
  // Components of a hue, saturation and value, not clamped.
  void HSV2RGB(double pH, double pS, double pV, int32_t& pCR, int32_t& pcG, int32_t& pcB);
  void RGB2HSV(int32_t pR, int32_t pG, int32_t pB, double& pcH, double& pcS, double& pcV);
  // HSV2RGB composed with RGB (clamped).
  int32_t HSV(double pH, double pS, double pV);

  // The RGB value of a colour value without an object (the drawing code's shortcut).
  static int32_t realColor(int32_t color);

 private:
  int32_t vShiftColor = 0;
};

}  // namespace zrv::stavik
