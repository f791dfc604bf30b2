// One node of the engine's resource tree, in practice an image: everything an application draws,
// filters, copies, loads or saves goes through this class.
//
// Most members forward to one GE_Resource_ function of the bridge with the node's handle first.
// On the way two rules of this layer apply: a draw argument of exactly -1 takes the object's stored
// default (COLOR, DRAWMODE, TRANSCOLOR, TRANSPARENCY), and every colour is turned from a Windows
// colour into an engine colour (convertColor), except where a member says otherwise.
//
// Ownership: an object with VIRTUAL False owns its node and deletes it when it goes; a wrapper
// (VIRTUAL True: ITEM, ITEMREL, SCREENRES) never does. A wrapper whose node is gone reaches nothing:
// the bridge answers 0 and draws nothing for a stale handle.
//
// Text members (TEXT and its kin, the bitmap fonts, platform text) are in ResText.cpp; the picture
// transfer (STORE, READ, IMPORT of picture files other than BMP) in ResPictures.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"

namespace zrv::lomast {

enum enm_GEResourceType : int32_t {
  ID_ResType_Empty = 0,
  ID_ResType_Binary = 1,
  ID_ResType_Pool = 2,
  ID_ResType_Bitmap = 3,
  ID_ResType_Sound = 4,
  ID_ResType_String = 5,
  ID_ResType_Long = 6,
};

enum enm_GEChannel : int32_t { ID_Channel_Alpha = 0, ID_Channel_Red = 1, ID_Channel_Green = 2, ID_Channel_Blue = 3 };

enum enm_GEReturnCode : int32_t { ID_RetCode_OK = 0, ID_RetCode_Fail = 1 };

enum enm_GEResourceFlag : int32_t { ID_ResFlag_Frequency = 0, ID_ResFlag_Stereo = 1 };

enum enm_GEObjectType : int32_t { ID_ObjType_Resource = 1 };

enum enm_GEDrawMode : int32_t {
  ID_DrawMode_Default = -1,
  ID_DrawMode_Solid = 0,
  ID_DrawMode_Transculent = 1,
  ID_DrawMode_Clip = 1,
  ID_DrawMode_Transparent = 2,
  ID_Drawmode_Alpha = 4,
  ID_DrawMode_Add = 8,
  ID_DrawMode_Sub = 16,
  ID_DrawMode_Color = 32,
  ID_DrawMode_Light = 64,
  ID_DrawMode_AlphaQuick = 128,
  ID_DrawMode_Mask = 256,
  ID_DrawMode_BlockA = 512,
  ID_DrawMode_BlockR = 1024,
  ID_DrawMode_BlockG = 2048,
  ID_DrawMode_BlockB = 4096,
  ID_DrawMode_Red2Alpha = 8192,
  ID_DrawMode_ColorReplace = 16384,
  ID_DrawMode_ColorRepRange = 32768,
  ID_DrawMode_Invert = 65536,
};

class cls_GERes : public Object {
  ZRV_OBJECT(cls_GERes)
 public:
  // A new 10 x 10 image with an empty name, owned.
  cls_GERes();
  ~cls_GERes() override;

  // A wrapper of a node that others own (its 10 x 10 image is freed at once).
  static Ref<cls_GERes> wrapper(int32_t handle);

  std::string vBuffer;  // free for the program; the class never reads it
  int32_t ID = 0;       // the node's handle; writing it re-points the object and deletes nothing
  int32_t COLOR = 0;    // default drawing colour (Windows colour)
  bool VIRTUAL = false;
  int32_t DRAWMODE = 0;
  int32_t TRANSPARENCY = 0;
  int32_t TRANSCOLOR = 0;  // default key colour (Windows colour)

  int32_t x();
  int32_t y();
  void DESTROY();
  void CREATE(int32_t pType, const std::string& pName, int32_t pFlag1 = 0, int32_t pFlag2 = 0, int32_t pFlag3 = 0);
  void CLEAR();
  void RENAME(const std::string& pName);
  void RESIZE(int32_t pSize);
  void SIZE(int32_t pX, int32_t pY);
  void SAVE(const Variant& pFileOrObject);
  void LOAD(const Variant& pFileOrObject);
  int32_t FIND(const std::string& pName);
  bool EXISTS(const std::string& pName);
  void ADD(const Ref<cls_GERes>& pOther, const std::string& pNewName = "");
  Ref<cls_GERes> ITEM(const Variant& pNameOrIndex);
  Ref<cls_GERes> ITEMREL(const std::string& pName, int32_t pOffset);
  int32_t REMOVE(const Variant& pNameOrIndex);
  void PIXEL(int32_t pX, int32_t pY, int32_t pColor = -1, int32_t pDrawMode = -1, int32_t pTransColor = -1,
             int32_t pTransparency = -1);
  int32_t POINT(int32_t pX, int32_t pY);
  void FILL(int32_t pColor = -1, int32_t pDrawMode = -1, int32_t pTransColor = -1, int32_t pTransparency = -1);
  int32_t IMPORT(const std::string& pFile, const std::string& pFileAlpha = "");
  int32_t EXPORT(const std::string& pFile);
  int32_t COMBINE(const Ref<cls_GERes>& pBit, const Ref<cls_GERes>& pAlpha);
  void LINES(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pColor = -1, int32_t pDrawMode = -1,
             int32_t pTransColor = -1, int32_t pTransparency = -1);
  void LINEX(int32_t pX1, int32_t pX2, int32_t pY, int32_t pColor = -1, bool pCheck = true, int32_t pDrawMode = -1,
             int32_t pTransColor = -1, int32_t pTransparency = -1);
  void BOX(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pColor = -1, bool pFilled = false,
           int32_t pDrawMode = -1, int32_t pTransColor = -1, int32_t pTransparency = -1);
  void CIRCLES(int32_t pX, int32_t pY, int32_t pR, int32_t pColor = -1, bool pFilled = false, int32_t pDrawMode = -1,
               int32_t pTransColor = -1, int32_t pTransparency = -1);
  // The image into the picture of a picture box (or any object with "Picture" and "Refresh").
  void STORE(const ObjectRef& picImage, int32_t pX1 = -1, int32_t pY1 = -1, int32_t pX2 = -1, int32_t pY2 = -1,
             bool pAutoRefresh = true);
  // The picture of a picture box into the image, at the picture's size.
  void READ(const ObjectRef& picImage);
  void CLIP(int32_t pDX1, int32_t pDY1, int32_t pDX2, int32_t pDY2, const Ref<cls_GERes>& pSource, int32_t pSX1,
            int32_t pSY1, int32_t pSX2, int32_t pSY2, int32_t pDrawMode = -1, int32_t pTransColor = -1,
            int32_t pTransparency = -1);
  void STAMP(int32_t pDX1, int32_t pDY1, const Ref<cls_GERes>& pSource, int32_t pDrawMode = -1,
             int32_t pTransColor = -1, int32_t pTransparency = -1);
  void COPY(const Ref<cls_GERes>& pSource, int32_t pDrawMode = -1, int32_t pTransColor = -1,
            int32_t pTransparency = -1);
  void XCOPY(const Ref<cls_GERes>& pSource);
  void CLONE(const Ref<cls_GERes>& pSource);
  void CHANGEHSV(double pHFactor = 1, double pHOffset = 0, double pSFactor = 1, double pSOffset = 0,
                 double pVFactor = 1, double pVOffset = 0, int32_t pDrawMode = -1, int32_t pTransColor = -1,
                 int32_t pTransparency = -1);
  void TURNRIGHT();
  void TURNLEFT();
  void TURN();
  void FLIPX();
  void FLIPY();
  void SAMPLE(const Ref<cls_GERes>& pOther);
  void RESAMPLE(int32_t pNewWidth, int32_t pNewHeight, bool pUseAntiAlias = true);
  void GAMMA(Variant& aR, Variant& aG, Variant& aB, int32_t pDrawMode = -1, int32_t pTransColor = -1,
             int32_t pTransparency = -1);
  void GAMMACURVE(double pGamma, int32_t pDrawMode = -1, int32_t pTransColor = -1, int32_t pTransparency = -1);
  void GAMMACURVERGB(double pGammaR, double pGammaG, double pGammaB, int32_t pDrawMode = -1,
                     int32_t pTransColor = -1, int32_t pTransparency = -1);
  void BRIGHTNESS(double pBright, int32_t pDrawMode = -1, int32_t pTransColor = -1, int32_t pTransparency = -1);
  void BRIGHTNESSRGB(double pR, double pG, double pB, int32_t pDrawMode = -1, int32_t pTransColor = -1,
                     int32_t pTransparency = -1);
  void CONTRAST(double pCont, int32_t pDrawMode = -1, int32_t pTransColor = -1, int32_t pTransparency = -1);
  void CONTRASTRGB(double pR, double pG, double pB, int32_t pDrawMode = -1, int32_t pTransColor = -1,
                   int32_t pTransparency = -1);
  void INTENSITY(double pIntensity, int32_t pDrawMode = -1, int32_t pTransColor = -1, int32_t pTransparency = -1);
  void INTENSITYRGB(double pR, double pG, double pB, int32_t pDrawMode = -1, int32_t pTransColor = -1,
                    int32_t pTransparency = -1);
  void INVERT(int32_t pDrawMode = -1, int32_t pTransColor = -1, int32_t pTransparency = -1);
  void INVERTRGB(bool pR, bool pG, bool pB, int32_t pDrawMode = -1, int32_t pTransColor = -1,
                 int32_t pTransparency = -1);
  void STEPS(int32_t pSteps, int32_t pDrawMode = -1, int32_t pTransColor = -1, int32_t pTransparency = -1);
  void STEPSRGB(int32_t pR, int32_t pG, int32_t pB, int32_t pDrawMode = -1, int32_t pTransColor = -1,
                int32_t pTransparency = -1);
  // The two Booleans are accepted and change nothing: texels go unshifted (offsets 0, 0).
  void TEXTURE(const Ref<cls_GERes>& pSource, int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pX3,
               int32_t pY3, int32_t pX4, int32_t pY4, bool pVisibleFront = true, bool pVisibleBack = true,
               int32_t pDrawMode = -1, int32_t pTransColor = -1, int32_t pTransparency = -1);
  void GETHSV(double& pcHMin, double& pcHMax, double& pcSMin, double& pcSMax, double& pcVMin, double& pcVMax);
  void MASK(const Ref<cls_GERes>& pMaskFrom, int32_t pSteps, int32_t pCurStep, int32_t pColor1, int32_t pColor2,
            int32_t pDrawMode = -1, int32_t pTransColor = -1, int32_t pTransparency = -1);
  void CHANNELCOPY(int32_t pFrom, int32_t pTo);
  void CHANNELSWAP(int32_t pC1, int32_t pC2);
  void CHANNELCOPYEXT(const Ref<cls_GERes>& pFromResource, int32_t pFromChannel, int32_t pToChannel);
  void CHANNELSWAPEXT(const Ref<cls_GERes>& pOtherResource, int32_t pOtherChannel, int32_t pMyChannel);
  void POLY(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pX3, int32_t pY3, int32_t pColor = -1,
            int32_t pDrawMode = -1, int32_t pTransColor = -1, int32_t pTransparency = -1);
  void EFFECT(Variant& pField, int32_t pWeight = 0);
  void ADDIMAGE(int32_t pMyOffset, int32_t pMyFactor, const Ref<cls_GERes>& pOther, int32_t pOtherOffset,
                int32_t pOtherFactor, int32_t pWeight);
  void TRANSLATE(int32_t pROff, int32_t pRFactor, int32_t pGOff, int32_t pGFactor, int32_t pBOff, int32_t pBFactor,
                 int32_t pWeight);
  void MOSAIC(int32_t pX, int32_t pY);
  void ASSIGN(const Ref<cls_GERes>& pSource, int32_t pBackColor = 0, bool pFill = true, bool pUseAntiAlias = true);
  void SCALEBYSIZE(int32_t pMaxWidth, int32_t pMaxHeight, bool pUseAntiAlias = true);
  int32_t COUNT();
  void POLY4(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pX3, int32_t pY3, int32_t pX4, int32_t pY4,
             int32_t pColor = -1, int32_t pDrawMode = -1, int32_t pTransColor = -1, int32_t pTransparency = -1);
  void POLYCLIP(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pX3, int32_t pY3, int32_t pClipX1,
                int32_t pClipY1, int32_t pClipX2, int32_t pClipY2, int32_t pColor = -1, int32_t pDrawMode = -1,
                int32_t pTransColor = -1, int32_t pTransparency = -1);
  void POLYCLIP4(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pX3, int32_t pY3, int32_t pClipX1,
                 int32_t pClipY1, int32_t pClipX2, int32_t pClipY2, int32_t pX4, int32_t pY4, int32_t pColor = -1,
                 int32_t pDrawMode = -1, int32_t pTransColor = -1, int32_t pTransparency = -1);
  void GRADIENT(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, double pAngle, int32_t pColor1, int32_t pColor2,
                int32_t pDrawMode = -1, int32_t pTransColor = -1, int32_t pTransparency = -1);
  // Text rendered with a platform font on the thread's text surface, kept, and placed (ResText.cpp).
  void TEXT(const std::string& pText, int32_t pColor, int32_t pX, int32_t pY, int32_t pAlign = 1, double pZoom = 100,
            double pAngle = 0, bool pBorder = false, int32_t pBorderSize = 2, int32_t pBorderColor = 0,
            bool pShadow = false, int32_t pShadowOffset = 2, int32_t pShadowColor = 0, int32_t pDrawMode = 0,
            int32_t pTransparency = 0);
  void TEXTCLEAR();
  void TEXTREPEAT();
  void TEXTFORMATCOPY(const ObjectRef& pOther);
  void TEXTFORMAT(const ObjectRef& pFont);
  void TEXTFORMATDIRECT(const std::string& pFontName, double pFontSize, const std::string& pFormat = "");
  void FONTPRINT(const Ref<cls_GERes>& pFont, int32_t pX, int32_t pY, const std::string& pText, int32_t pZoom = 100,
                 int32_t pTransparency = -1);
  int32_t FONTGETCHAR(const Ref<cls_GERes>& pFont, int32_t pX, int32_t pY, const std::string& pText, int32_t pHitX,
                      int32_t pHitY, int32_t pZoom = 100);
  int32_t FONTGETPOSX(const Ref<cls_GERes>& pFont, int32_t pX, int32_t pY, const std::string& pText,
                      int32_t pCharToEmit, int32_t pZoom = 100);
  int32_t FONTGETPOSY(const Ref<cls_GERes>& pFont, int32_t pX, int32_t pY, const std::string& pText,
                      int32_t pCharToEmit, int32_t pZoom = 100);
  void FONTSET(int32_t pSpacingX, int32_t pSpacingY, int32_t pProportional);
  void FONTSETSIMPLE(int32_t pSpacing, int32_t pProportional);
  void FONTPRINTSIMPLE(int32_t pX, int32_t pY, const std::string& pText, int32_t pColor, int32_t pSize);
  Variant FONTWIDTH(const Ref<cls_GERes>& pFont, const std::string& pText, int32_t pZoom = 100);
  Variant FONTHEIGHT(const Ref<cls_GERes>& pFont, const std::string& pText, int32_t pZoom = 100);
  int32_t ALPHA(int32_t pX, int32_t pY);
  void BORDERDOTTED(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pColor = -1, int32_t pColor2 = -1,
                    int32_t pDrawMode = -1, int32_t pTransColor = -1, int32_t pTransparency = -1);
  void STAMPSR(int32_t pX, int32_t pY, double pAngle, double pScale, const Ref<cls_GERes>& pSource,
               int32_t pDrawMode = -1, int32_t pTransColor = -1, int32_t pTransparency = -1, bool pAntiAlias = false);
  void SAVEJPEG(const std::string& pFile, int32_t pQuality);
  void LOADJPEG(const std::string& pFile);
  // The image as JPEG, one character per byte.
  std::string STOREJPEG(int32_t pQuality);
  void READJPEG(const std::string& pBuffer);
  void TXOUT(int32_t pX, int32_t pY, const std::string& pText);
  void TEXTOUT(int32_t pX, int32_t pY, const std::string& pText, int32_t pColor, const std::string& pFont,
               double pFontSize, int32_t pAlign = 1, bool pItalic = false, bool pBold = false, int32_t pOutline = 0,
               int32_t pOutlineColor = 0, int32_t pAngle = 0);
  void TEXTOUTADV(int32_t pX, int32_t pY, const std::string& pText, int32_t pColor, const std::string& pFont,
                  double pFontSize, int32_t pAlign = 1, bool pItalic = false, bool pBold = false, int32_t pOutline = 0,
                  int32_t pOutlineColor = 0, int32_t pAngle = 0, int32_t pAntiAlias = 2);
  // A transparency of -1 draws at 128, not at the stored default.
  void LINESAA(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pColor = -1, int32_t pTransparency = -1);
  int32_t DC();

  // The size of the text image TEXT keeps (0 x 0 before any text).
  int32_t keptTextWidth() const { return vTextWidth; }
  int32_t keptTextHeight() const { return vTextHeight; }

 private:
  // The default rule: -1 takes the stored value.
  int32_t colorOr(int32_t v) const { return v == -1 ? COLOR : v; }
  int32_t modeOr(int32_t v) const { return v == -1 ? DRAWMODE : v; }
  int32_t keyOr(int32_t v) const { return v == -1 ? TRANSCOLOR : v; }
  int32_t transOr(int32_t v) const { return v == -1 ? TRANSPARENCY : v; }
  // Re-makes this node from a temporary holding the turned picture (the turn family).
  template <class Turn>
  void turned(Turn turn);
  int32_t importPicture(const std::string& pFile);

  // The kept text of TEXT.
  int32_t vTextColor = 0;
  std::string vTextLast;
  int32_t vTextX = 0;
  int32_t vTextY = 0;
  int32_t vTextAlign = 0;
  int32_t vTextWidth = 0;
  int32_t vTextHeight = 0;
  Ref<cls_GERes> vTextImage;
};

// The nearest whole number, halves to the even one (the platform's CLng); 6 outside 32 bits.
int32_t roundEven(double v);

// The handle of a source argument; a missing object is the run-time error for it.
int32_t handleOf(const Ref<cls_GERes>& pRes);

}  // namespace zrv::lomast
