/*
 * Wraps one engine resource, known by the handle in ID, and carries out image work by passing that
 * handle to the bridge. VIRTUAL decides who owns the handle: an object deletes its own resource
 * when it goes, while a wrapper of another node only lets go of it. Drawing calls first settle the
 * arguments a caller left out, then turn Windows colours into engine colours. Operations that
 * change an image's size or direction work through a temporary second object, because the bridge
 * reads from one handle and writes to another.
 */
#include "engineclasses/cls_GERes.h"

#include <cmath>
#include <limits>

#include "classlib/strings/cls_String.h"
#include "classlib/tools/cls_StringURL.h"
#include "engineclasses/Library.h"
#include "engineclasses/cls_GEColors.h"
#include "engineclasses/mdl_Vessik.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace zrv::lomast {

using namespace mdl_Vessik;

ZRV_CLASS(cls_GERes, kLibrary, ClassKind::Creatable, "") {
  using C = cls_GERes;
  // Marks a parameter that may be left out and then arrives as -1. The methods hand such values to
  // colorOr, modeOr, keyOr and transOr before the bridge sees them, so the -1 here and the test
  // there belong together.
  const auto d = [](const char* name) { return opt(name, -1); };
  c.field("vBuffer", &C::vBuffer);
  c.field("ID", &C::ID);
  c.field("COLOR", &C::COLOR);
  c.field("VIRTUAL", &C::VIRTUAL);
  c.field("DRAWMODE", &C::DRAWMODE);
  c.field("TRANSPARENCY", &C::TRANSPARENCY);
  c.field("TRANSCOLOR", &C::TRANSCOLOR);
  c.get("x", &C::x);
  c.get("y", &C::y);
  c.method("DESTROY", &C::DESTROY);
  c.method("CREATE", &C::CREATE, {"pType", "pName", opt("pFlag1", 0), opt("pFlag2", 0), opt("pFlag3", 0)});
  c.method("CLEAR", &C::CLEAR);
  c.method("RENAME", &C::RENAME, {"pName"});
  c.method("RESIZE", &C::RESIZE, {"pSize"});
  c.method("SIZE", &C::SIZE, {"pX", "pY"});
  c.method("SAVE", &C::SAVE, {"pFileOrObject"});
  c.method("LOAD", &C::LOAD, {"pFileOrObject"});
  c.method("FIND", &C::FIND, {"pName"});
  c.method("EXISTS", &C::EXISTS, {"pName"});
  c.method("ADD", &C::ADD, {"pOther", opt("pNewName", "")});
  c.method("ITEM", &C::ITEM, {"pNameOrIndex"});
  c.method("ITEMREL", &C::ITEMREL, {"pName", "pOffset"});
  c.method("REMOVE", &C::REMOVE, {"pNameOrIndex"});
  c.method("PIXEL", &C::PIXEL, {"pX", "pY", d("pColor"), d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("POINT", &C::POINT, {"pX", "pY"});
  c.method("FILL", &C::FILL, {d("pColor"), d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("IMPORT", &C::IMPORT, {"pFile", opt("pFileAlpha", "")});
  c.method("EXPORT", &C::EXPORT, {"pFile"});
  c.method("COMBINE", &C::COMBINE, {"pBit", "pAlpha"});
  c.method("LINES", &C::LINES,
           {"pX1", "pY1", "pX2", "pY2", d("pColor"), d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("LINEX", &C::LINEX,
           {"pX1", "pX2", "pY", d("pColor"), opt("pCheck", true), d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("BOX", &C::BOX,
           {"pX1", "pY1", "pX2", "pY2", d("pColor"), opt("pFilled", false), d("pDrawMode"), d("pTransColor"),
            d("pTransparency")});
  c.method("CIRCLES", &C::CIRCLES,
           {"pX", "pY", "pR", d("pColor"), opt("pFilled", false), d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("STORE", &C::STORE, {"picImage", d("pX1"), d("pY1"), d("pX2"), d("pY2"), opt("pAutoRefresh", true)});
  c.method("READ", &C::READ, {"picImage"});
  c.method("CLIP", &C::CLIP,
           {"pDX1", "pDY1", "pDX2", "pDY2", "pSource", "pSX1", "pSY1", "pSX2", "pSY2", d("pDrawMode"), d("pTransColor"),
            d("pTransparency")});
  c.method("STAMP", &C::STAMP, {"pDX1", "pDY1", "pSource", d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("COPY", &C::COPY, {"pSource", d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("XCOPY", &C::XCOPY, {"pSource"});
  c.method("CLONE", &C::CLONE, {"pSource"});
  c.method("CHANGEHSV", &C::CHANGEHSV,
           {opt("pHFactor", 1.0), opt("pHOffset", 0.0), opt("pSFactor", 1.0), opt("pSOffset", 0.0),
            opt("pVFactor", 1.0), opt("pVOffset", 0.0), d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("TURNRIGHT", &C::TURNRIGHT);
  c.method("TURNLEFT", &C::TURNLEFT);
  c.method("TURN", &C::TURN);
  c.method("FLIPX", &C::FLIPX);
  c.method("FLIPY", &C::FLIPY);
  c.method("SAMPLE", &C::SAMPLE, {"pOther"});
  c.method("RESAMPLE", &C::RESAMPLE, {"pNewWidth", "pNewHeight", opt("pUseAntiAlias", true)});
  c.method("GAMMA", &C::GAMMA, {"aR", "aG", "aB", d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("GAMMACURVE", &C::GAMMACURVE, {"pGamma", d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("GAMMACURVERGB", &C::GAMMACURVERGB,
           {"pGammaR", "pGammaG", "pGammaB", d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("BRIGHTNESS", &C::BRIGHTNESS, {"pBright", d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("BRIGHTNESSRGB", &C::BRIGHTNESSRGB, {"pR", "pG", "pB", d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("CONTRAST", &C::CONTRAST, {"pCont", d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("CONTRASTRGB", &C::CONTRASTRGB, {"pR", "pG", "pB", d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("INTENSITY", &C::INTENSITY, {"pIntensity", d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("INTENSITYRGB", &C::INTENSITYRGB, {"pR", "pG", "pB", d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("INVERT", &C::INVERT, {d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("INVERTRGB", &C::INVERTRGB, {"pR", "pG", "pB", d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("STEPS", &C::STEPS, {"pSteps", d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("STEPSRGB", &C::STEPSRGB, {"pR", "pG", "pB", d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("TEXTURE", &C::TEXTURE,
           {"pSource", "pX1", "pY1", "pX2", "pY2", "pX3", "pY3", "pX4", "pY4", opt("pVisibleFront", true),
            opt("pVisibleBack", true), d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("GETHSV", &C::GETHSV, {"pcHMin", "pcHMax", "pcSMin", "pcSMax", "pcVMin", "pcVMax"});
  c.method("MASK", &C::MASK,
           {"pMaskFrom", "pSteps", "pCurStep", "pColor1", "pColor2", d("pDrawMode"), d("pTransColor"),
            d("pTransparency")});
  c.method("CHANNELCOPY", &C::CHANNELCOPY, {"pFrom", "pTo"});
  c.method("CHANNELSWAP", &C::CHANNELSWAP, {"pC1", "pC2"});
  c.method("CHANNELCOPYEXT", &C::CHANNELCOPYEXT, {"pFromResource", "pFromChannel", "pToChannel"});
  c.method("CHANNELSWAPEXT", &C::CHANNELSWAPEXT, {"pOtherResource", "pOtherChannel", "pMyChannel"});
  c.method("POLY", &C::POLY,
           {"pX1", "pY1", "pX2", "pY2", "pX3", "pY3", d("pColor"), d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("EFFECT", &C::EFFECT, {"pField", opt("pWeight", 0)});
  c.method("ADDIMAGE", &C::ADDIMAGE, {"pMyOffset", "pMyFactor", "pOther", "pOtherOffset", "pOtherFactor", "pWeight"});
  c.method("TRANSLATE", &C::TRANSLATE, {"pROff", "pRFactor", "pGOff", "pGFactor", "pBOff", "pBFactor", "pWeight"});
  c.method("MOSAIC", &C::MOSAIC, {"pX", "pY"});
  c.method("ASSIGN", &C::ASSIGN, {"pSource", opt("pBackColor", 0), opt("pFill", true), opt("pUseAntiAlias", true)});
  c.method("SCALEBYSIZE", &C::SCALEBYSIZE, {"pMaxWidth", "pMaxHeight", opt("pUseAntiAlias", true)});
  c.get("COUNT", &C::COUNT);
  c.method("POLY4", &C::POLY4,
           {"pX1", "pY1", "pX2", "pY2", "pX3", "pY3", "pX4", "pY4", d("pColor"), d("pDrawMode"), d("pTransColor"),
            d("pTransparency")});
  c.method("POLYCLIP", &C::POLYCLIP,
           {"pX1", "pY1", "pX2", "pY2", "pX3", "pY3", "pClipX1", "pClipY1", "pClipX2", "pClipY2", d("pColor"),
            d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("POLYCLIP4", &C::POLYCLIP4,
           {"pX1", "pY1", "pX2", "pY2", "pX3", "pY3", "pClipX1", "pClipY1", "pClipX2", "pClipY2", "pX4", "pY4",
            d("pColor"), d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("GRADIENT", &C::GRADIENT,
           {"pX1", "pY1", "pX2", "pY2", "pAngle", "pColor1", "pColor2", d("pDrawMode"), d("pTransColor"),
            d("pTransparency")});
  // A left-out draw mode or transparency arrives here as 0, not as the -1 that d gives in the
  // other methods.
  c.method("TEXT", &C::TEXT,
           {"pText", "pColor", "pX", "pY", opt("pAlign", 1), opt("pZoom", 100.0), opt("pAngle", 0.0),
            opt("pBorder", false), opt("pBorderSize", 2), opt("pBorderColor", 0), opt("pShadow", false),
            opt("pShadowOffset", 2), opt("pShadowColor", 0), opt("pDrawMode", 0), opt("pTransparency", 0)});
  c.method("TEXTCLEAR", &C::TEXTCLEAR);
  c.method("TEXTREPEAT", &C::TEXTREPEAT);
  c.method("TEXTFORMATCOPY", &C::TEXTFORMATCOPY, {"pOther"});
  c.method("TEXTFORMAT", &C::TEXTFORMAT, {"pFont"});
  c.method("TEXTFORMATDIRECT", &C::TEXTFORMATDIRECT, {"pFontName", "pFontSize", opt("pFormat", "")});
  c.method("FONTPRINT", &C::FONTPRINT, {"pFont", "pX", "pY", "pText", opt("pZoom", 100), d("pTransparency")});
  c.method("FONTGETCHAR", &C::FONTGETCHAR, {"pFont", "pX", "pY", "pText", "pHitX", "pHitY", opt("pZoom", 100)});
  c.method("FONTGETPOSX", &C::FONTGETPOSX, {"pFont", "pX", "pY", "pText", "pCharToEmit", opt("pZoom", 100)});
  c.method("FONTGETPOSY", &C::FONTGETPOSY, {"pFont", "pX", "pY", "pText", "pCharToEmit", opt("pZoom", 100)});
  c.method("FONTSET", &C::FONTSET, {"pSpacingX", "pSpacingY", "pProportional"});
  c.method("FONTSETSIMPLE", &C::FONTSETSIMPLE, {"pSpacing", "pProportional"});
  c.method("FONTPRINTSIMPLE", &C::FONTPRINTSIMPLE, {"pX", "pY", "pText", "pColor", "pSize"});
  c.method("FONTWIDTH", &C::FONTWIDTH, {"pFont", "pText", opt("pZoom", 100)});
  c.method("FONTHEIGHT", &C::FONTHEIGHT, {"pFont", "pText", opt("pZoom", 100)});
  c.method("ALPHA", &C::ALPHA, {"pX", "pY"});
  c.method("BORDERDOTTED", &C::BORDERDOTTED,
           {"pX1", "pY1", "pX2", "pY2", d("pColor"), d("pColor2"), d("pDrawMode"), d("pTransColor"), d("pTransparency")});
  c.method("STAMPSR", &C::STAMPSR,
           {"pX", "pY", "pAngle", "pScale", "pSource", d("pDrawMode"), d("pTransColor"), d("pTransparency"),
            opt("pAntiAlias", false)});
  c.method("SAVEJPEG", &C::SAVEJPEG, {"pFile", "pQuality"});
  c.method("LOADJPEG", &C::LOADJPEG, {"pFile"});
  c.method("STOREJPEG", &C::STOREJPEG, {"pQuality"});
  c.method("READJPEG", &C::READJPEG, {"pBuffer"});
  c.method("TXOUT", &C::TXOUT, {"pX", "pY", "pText"});
  c.method("TEXTOUT", &C::TEXTOUT,
           {"pX", "pY", "pText", "pColor", "pFont", "pFontSize", opt("pAlign", 1), opt("pItalic", false),
            opt("pBold", false), opt("pOutline", 0), opt("pOutlineColor", 0), opt("pAngle", 0)});
  c.method("TEXTOUTADV", &C::TEXTOUTADV,
           {"pX", "pY", "pText", "pColor", "pFont", "pFontSize", opt("pAlign", 1), opt("pItalic", false),
            opt("pBold", false), opt("pOutline", 0), opt("pOutlineColor", 0), opt("pAngle", 0), opt("pAntiAlias", 2)});
  c.method("LINESAA", &C::LINESAA, {"pX1", "pY1", "pX2", "pY2", d("pColor"), d("pTransparency")});
  c.method("DC", &C::DC);
}

namespace {

// The engine's 1 (done) as ID_RetCode_OK, its 0 as ID_RetCode_Fail.
int32_t returnCode(int32_t engine) { return engine != 0 ? ID_RetCode_OK : ID_RetCode_Fail; }

}  // namespace

int32_t roundEven(double v) {
  // The comparison is written as a negation so that NaN, which fails each comparison, raises as
  // well. The bound keeps the cast in range: 2147483647.4 still rounds to 2147483647, while
  // 2147483647.5 would round up to 2147483648.
  if (!(std::fabs(v) < 2147483647.5)) raise(err::Overflow);
  return static_cast<int32_t>(std::nearbyint(v));
}

// Lets methods take another resource without a check of their own: an empty reference raises
// before the bridge is called. An object after DESTROY passes, and its handle is 0.
int32_t handleOf(const Ref<cls_GERes>& pRes) {
  if (!pRes) raise(err::ObjectNotSet);
  return pRes->ID;
}

// A new object owns a 10 x 10 bitmap from the start, so the methods that re-create or draw have a
// handle to work on at once.
cls_GERes::cls_GERes() : ID(GE_Resource_Create(ID_ResType_Bitmap, "", 10, 10, 0)) {}

cls_GERes::~cls_GERes() {
  // A wrapped handle belongs to somebody else, and 0 means that DESTROY has already run.
  if (VIRTUAL || ID == 0) return;
  // An exception that leaves a destructor ends the program, so an error of the bridge has to stop
  // here.
  try {
    GE_Resource_Delete(ID);
  } catch (const Error&) {  // nothing to reach from a release
  }
}

Ref<cls_GERes> cls_GERes::wrapper(int32_t handle) {
  auto res = make<cls_GERes>();
  // Deletes the bitmap that the constructor has just made. This has to come before VIRTUAL is set,
  // because DESTROY deletes nothing for a virtual object and the 10 x 10 bitmap would stay behind
  // in the engine.
  res->DESTROY();
  res->VIRTUAL = true;
  res->ID = handle;
  return res;
}

// Width and height are asked from the bridge at each call and not stored, so they follow a CREATE
// or SIZE without any update here.
int32_t cls_GERes::x() { return GE_Resource_GetX(ID); }
int32_t cls_GERes::y() { return GE_Resource_GetY(ID); }
int32_t cls_GERes::COUNT() { return GE_Resource_GetCount(ID); }

// For a wrapper this only drops the handle. Setting ID to 0 keeps a second DESTROY and the
// destructor from deleting the same resource again.
void cls_GERes::DESTROY() {
  if (!VIRTUAL && ID != 0) GE_Resource_Delete(ID);
  ID = 0;
}

void cls_GERes::CREATE(int32_t pType, const std::string& pName, int32_t pFlag1, int32_t pFlag2, int32_t pFlag3) {
  // The resource is made anew under the handle it has: ID is passed and not assigned. SIZE, by
  // contrast, gives the old handle up and takes a new one.
  GE_Resource_ReCreate(ID, pType, pName.c_str(), pFlag1, pFlag2, pFlag3);
}

void cls_GERes::CLEAR() { GE_Resource_Clear(ID); }
void cls_GERes::RENAME(const std::string& pName) { GE_Resource_Rename(ID, pName.c_str()); }
void cls_GERes::RESIZE(int32_t pSize) { GE_Resource_Resize(ID, pSize); }

void cls_GERes::SIZE(int32_t pX, int32_t pY) {
  // An own image is deleted here, while a wrapped one is only let go and lives on. ID is then 0
  // until the next line succeeds, so a failed creation leaves an empty object and not a stale
  // handle.
  if (ID != 0) DESTROY();
  ID = GE_Resource_Create(ID_ResType_Bitmap, "", pX, pY, 0);
  // The new image is this object's own, also when it stood for another node before.
  VIRTUAL = false;
}

void cls_GERes::SAVE(const Variant& pFileOrObject) {
  if (pFileOrObject.isString()) GE_Resource_SaveFile(ID, pFileOrObject.toString().c_str());
}

void cls_GERes::LOAD(const Variant& pFileOrObject) {
  if (pFileOrObject.isString()) GE_Resource_LoadFile(ID, pFileOrObject.toString().c_str());
}

int32_t cls_GERes::FIND(const std::string& pName) { return GE_Resource_Find(ID, pName.c_str()); }
bool cls_GERes::EXISTS(const std::string& pName) { return GE_Resource_Exists(ID, pName.c_str()) != 0; }

void cls_GERes::ADD(const Ref<cls_GERes>& pOther, const std::string& pNewName) {
  // Fetched first because this also checks pOther, which the rename below dereferences.
  int32_t source = handleOf(pOther);
  // The new name is given to pOther itself before it is added, so pOther keeps that name after the
  // call. An empty pNewName leaves the name as it is.
  if (!pNewName.empty()) pOther->RENAME(pNewName);
  GE_Resource_Add(ID, source);
}

Ref<cls_GERes> cls_GERes::ITEM(const Variant& pNameOrIndex) {
  // The type of the value chooses the search, not its content: the text "3" looks for a node of
  // that name, the number 3 for an index. The result is a wrapper, so releasing it leaves the node
  // in place.
  if (pNameOrIndex.isString()) return wrapper(GE_Resource_GetName(ID, pNameOrIndex.toString().c_str()));
  return wrapper(GE_Resource_GetIndex(ID, pNameOrIndex.toLong()));
}

Ref<cls_GERes> cls_GERes::ITEMREL(const std::string& pName, int32_t pOffset) {
  return wrapper(GE_Resource_GetOffset(ID, pName.c_str(), pOffset));
}

int32_t cls_GERes::REMOVE(const Variant& pNameOrIndex) {
  // Text or number is told apart as in ITEM, so the same argument addresses the same kind of key
  // in both methods.
  if (pNameOrIndex.isString()) return returnCode(GE_Resource_RemoveName(ID, pNameOrIndex.toString().c_str()));
  return returnCode(GE_Resource_RemoveIndex(ID, pNameOrIndex.toLong()));
}

int32_t cls_GERes::DC() { return GE_Resource_DC(ID); }

// ---- files and buffers -------------------------------------------------------------------------

int32_t cls_GERes::IMPORT(const std::string& pFile, const std::string& pFileAlpha) {
  // The ending is compared in upper case, so "bmp" and "Bmp" count too. A file with another ending
  // goes to importPicture, which does not get pFileAlpha; the alpha file plays a part for BMP
  // files only.
  if (upper(stavik::mdl_Global::hString()->URL()->POSTFIX(pFile)) != "BMP") return importPicture(pFile);
  if (!pFileAlpha.empty()) return returnCode(GE_Resource_ImportAlpha(ID, pFile.c_str(), pFileAlpha.c_str()));
  return returnCode(GE_Resource_Import(ID, pFile.c_str()));
}

int32_t cls_GERes::EXPORT(const std::string& pFile) { return returnCode(GE_Resource_Export(ID, pFile.c_str())); }

int32_t cls_GERes::COMBINE(const Ref<cls_GERes>& pBit, const Ref<cls_GERes>& pAlpha) {
  // Both references are checked before the bridge is called, so one empty argument raises and
  // leaves the image as it was.
  return returnCode(GE_Resource_Combine(ID, handleOf(pBit), handleOf(pAlpha)));
}

void cls_GERes::SAVEJPEG(const std::string& pFile, int32_t pQuality) { GE_Resource_SaveJPEG(ID, pFile.c_str(), pQuality); }
void cls_GERes::LOADJPEG(const std::string& pFile) { GE_Resource_LoadJPEG(ID, pFile.c_str()); }

std::string cls_GERes::STOREJPEG(int32_t pQuality) {
  // Room for 4 bytes per pixel and 1024 more, counted in 64 bits: an image of 100 x 50 gets 21024
  // bytes. For 30000 x 30000 the sum is 3600001024, which is above the 32-bit limit and raises.
  int64_t room = int64_t{x()} * y() * 4 + 1024;
  if (room > std::numeric_limits<int32_t>::max()) raise(err::Overflow);
  std::string buffer(static_cast<size_t>(room), ' ');
  int32_t n = GE_Resource_StoreJPEG(ID, buffer.data(), pQuality);
  // Cuts the buffer to the count the bridge returned. The clamp turns a negative count into an
  // empty string and keeps a count above the room from lengthening it.
  buffer.resize(static_cast<size_t>(std::clamp<int64_t>(n, 0, room)));
  return buffer;
}

void cls_GERes::READJPEG(const std::string& pBuffer) {
  // The length goes along with the data because JPEG bytes may contain zeros, so a terminator
  // could not mark the end.
  GE_Resource_ReadJPEG(ID, pBuffer.data(), static_cast<int32_t>(pBuffer.size()));
}

// ---- pixels and drawing ------------------------------------------------------------------------

void cls_GERes::PIXEL(int32_t pX, int32_t pY, int32_t pColor, int32_t pDrawMode, int32_t pTransColor,
                      int32_t pTransparency) {
  // The order matters here and in the drawing calls below: colorOr and keyOr see the argument
  // first and convertColor works on their outcome. Converting first would turn -1 into 0x00FFFFFF,
  // and an argument left out could no longer be told from white. A colour put in for it must
  // therefore be a Windows colour too.
  GE_Resource_Pixel(ID, pX, pY, convertColor(colorOr(pColor)), modeOr(pDrawMode), convertColor(keyOr(pTransColor)),
                    transOr(pTransparency));
}

// The way back from engine to Windows layout: an engine pixel 0xFF102030 is returned as
// 0x00302010. The conversion drops the top byte, which is why ALPHA asks the bridge separately.
int32_t cls_GERes::POINT(int32_t pX, int32_t pY) { return convertColor(GE_Resource_Point(ID, pX, pY)); }
int32_t cls_GERes::ALPHA(int32_t pX, int32_t pY) { return GE_Resource_Alpha(ID, pX, pY); }

void cls_GERes::FILL(int32_t pColor, int32_t pDrawMode, int32_t pTransColor, int32_t pTransparency) {
  GE_Resource_Fill(ID, convertColor(colorOr(pColor)), modeOr(pDrawMode), convertColor(keyOr(pTransColor)),
                   transOr(pTransparency));
}

void cls_GERes::LINES(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pColor, int32_t pDrawMode,
                      int32_t pTransColor, int32_t pTransparency) {
  GE_Resource_Line(ID, pX1, pY1, pX2, pY2, convertColor(colorOr(pColor)), modeOr(pDrawMode),
                   convertColor(keyOr(pTransColor)), transOr(pTransparency));
}

void cls_GERes::LINESAA(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pColor, int32_t pTransparency) {
  // A left-out transparency is 128 here and does not go through transOr, so this method needs its
  // own test for -1.
  GE_Resource_LineAA(ID, pX1, pY1, pX2, pY2, convertColor(colorOr(pColor)), pTransparency == -1 ? 128 : pTransparency);
}

void cls_GERes::LINEX(int32_t pX1, int32_t pX2, int32_t pY, int32_t pColor, bool pCheck, int32_t pDrawMode,
                      int32_t pTransColor, int32_t pTransparency) {
  // The engine takes its first coordinate as the row: the arguments go in the order given.
  GE_Resource_LineX(ID, pX1, pX2, pY, convertColor(colorOr(pColor)), pCheck ? -1 : 0, modeOr(pDrawMode),
                    convertColor(keyOr(pTransColor)), transOr(pTransparency));
}

void cls_GERes::BOX(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pColor, bool pFilled,
                    int32_t pDrawMode, int32_t pTransColor, int32_t pTransparency) {
  // The flag goes to the bridge as -1 for true and 0 for false, as do the flags of LINEX, CIRCLES,
  // INVERTRGB and STAMPSR.
  GE_Resource_Box(ID, pX1, pY1, pX2, pY2, convertColor(colorOr(pColor)), pFilled ? -1 : 0, modeOr(pDrawMode),
                  convertColor(keyOr(pTransColor)), transOr(pTransparency));
}

void cls_GERes::BORDERDOTTED(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pColor, int32_t pColor2,
                             int32_t pDrawMode, int32_t pTransColor, int32_t pTransparency) {
  // Kept in Windows layout because it may also serve as the second colour; both uses are converted
  // only once, in the call below.
  int32_t key = keyOr(pTransColor);
  // Without a second colour the key colour takes its place.
  int32_t second = pColor2 == -1 ? key : pColor2;
  // A left-out mode takes only the lowest bit of DRAWMODE: 3 gives 1 and 2 gives 0. A mode given
  // by the caller goes through whole.
  int32_t mode = pDrawMode == -1 ? (DRAWMODE & 1) : pDrawMode;
  GE_Resource_BorderDotted(ID, pX1, pY1, pX2, pY2, convertColor(colorOr(pColor)), convertColor(second), mode,
                           convertColor(key), transOr(pTransparency));
}

void cls_GERes::CIRCLES(int32_t pX, int32_t pY, int32_t pR, int32_t pColor, bool pFilled, int32_t pDrawMode,
                        int32_t pTransColor, int32_t pTransparency) {
  GE_Resource_Circle(ID, pX, pY, pR, convertColor(colorOr(pColor)), pFilled ? -1 : 0, modeOr(pDrawMode),
                     convertColor(keyOr(pTransColor)), transOr(pTransparency));
}

void cls_GERes::POLY(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pX3, int32_t pY3, int32_t pColor,
                     int32_t pDrawMode, int32_t pTransColor, int32_t pTransparency) {
  GE_Resource_Poly(ID, pX1, pY1, pX2, pY2, pX3, pY3, convertColor(colorOr(pColor)), modeOr(pDrawMode),
                   convertColor(keyOr(pTransColor)), transOr(pTransparency));
}

void cls_GERes::POLY4(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pX3, int32_t pY3, int32_t pX4,
                      int32_t pY4, int32_t pColor, int32_t pDrawMode, int32_t pTransColor, int32_t pTransparency) {
  GE_Resource_Poly4(ID, pX1, pY1, pX2, pY2, pX3, pY3, pX4, pY4, convertColor(colorOr(pColor)), modeOr(pDrawMode),
                    convertColor(keyOr(pTransColor)), transOr(pTransparency));
}

void cls_GERes::POLYCLIP(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pX3, int32_t pY3,
                         int32_t pClipX1, int32_t pClipY1, int32_t pClipX2, int32_t pClipY2, int32_t pColor,
                         int32_t pDrawMode, int32_t pTransColor, int32_t pTransparency) {
  // The bridge wants the colour between the corners and the clip rectangle, while this method
  // receives it after the rectangle. Keep this in mind when adding or moving a parameter, since
  // the compiler cannot notice two swapped integers.
  GE_Resource_PolyClip(ID, pX1, pY1, pX2, pY2, pX3, pY3, convertColor(colorOr(pColor)), pClipX1, pClipY1, pClipX2,
                       pClipY2, modeOr(pDrawMode), convertColor(keyOr(pTransColor)), transOr(pTransparency));
}

void cls_GERes::POLYCLIP4(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, int32_t pX3, int32_t pY3,
                          int32_t pClipX1, int32_t pClipY1, int32_t pClipX2, int32_t pClipY2, int32_t pX4, int32_t pY4,
                          int32_t pColor, int32_t pDrawMode, int32_t pTransColor, int32_t pTransparency) {
  // The fourth corner stands behind the clip rectangle in the parameter list and has to move up to
  // the other three corners here.
  GE_Resource_PolyClip4(ID, pX1, pY1, pX2, pY2, pX3, pY3, pX4, pY4, convertColor(colorOr(pColor)), pClipX1, pClipY1,
                        pClipX2, pClipY2, modeOr(pDrawMode), convertColor(keyOr(pTransColor)), transOr(pTransparency));
}

void cls_GERes::GRADIENT(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, double pAngle, int32_t pColor1,
                         int32_t pColor2, int32_t pDrawMode, int32_t pTransColor, int32_t pTransparency) {
  // The key colour goes to the engine as it is.
  GE_Resource_Gradient(ID, pX1, pY1, pX2, pY2, pAngle, convertColor(pColor1), convertColor(pColor2), modeOr(pDrawMode),
                       keyOr(pTransColor), transOr(pTransparency));
}

void cls_GERes::MASK(const Ref<cls_GERes>& pMaskFrom, int32_t pSteps, int32_t pCurStep, int32_t pColor1,
                     int32_t pColor2, int32_t pDrawMode, int32_t pTransColor, int32_t pTransparency) {
  GE_Resource_Mask(ID, handleOf(pMaskFrom), pSteps, pCurStep, convertColor(pColor1), convertColor(pColor2),
                   modeOr(pDrawMode), convertColor(keyOr(pTransColor)), transOr(pTransparency));
}

void cls_GERes::TEXTURE(const Ref<cls_GERes>& pSource, int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2,
                        int32_t pX3, int32_t pY3, int32_t pX4, int32_t pY4, bool /*pVisibleFront*/,
                        bool /*pVisibleBack*/, int32_t pDrawMode, int32_t pTransColor, int32_t pTransparency) {
  // Texel offsets 0, 0: passing the two flags there would shift every texel by a column and a row.
  GE_Resource_Texture(ID, handleOf(pSource), pX1, pY1, pX2, pY2, pX3, pY3, pX4, pY4, 0, 0, modeOr(pDrawMode),
                      convertColor(keyOr(pTransColor)), transOr(pTransparency));
}

void cls_GERes::CLIP(int32_t pDX1, int32_t pDY1, int32_t pDX2, int32_t pDY2, const Ref<cls_GERes>& pSource,
                     int32_t pSX1, int32_t pSY1, int32_t pSX2, int32_t pSY2, int32_t pDrawMode, int32_t pTransColor,
                     int32_t pTransparency) {
  // Both rectangles are given by corner pixels that belong to them. RESAMPLE therefore passes 0 to
  // width - 1 for a whole image, and a full 200-pixel row runs from 0 to 199.
  GE_Resource_Clip(ID, pDX1, pDY1, pDX2, pDY2, handleOf(pSource), pSX1, pSY1, pSX2, pSY2, modeOr(pDrawMode),
                   convertColor(keyOr(pTransColor)), transOr(pTransparency));
}

void cls_GERes::STAMP(int32_t pDX1, int32_t pDY1, const Ref<cls_GERes>& pSource, int32_t pDrawMode,
                      int32_t pTransColor, int32_t pTransparency) {
  GE_Resource_Clip6(ID, pDX1, pDY1, handleOf(pSource), modeOr(pDrawMode), convertColor(keyOr(pTransColor)),
                    transOr(pTransparency));
}

void cls_GERes::STAMPSR(int32_t pX, int32_t pY, double pAngle, double pScale, const Ref<cls_GERes>& pSource,
                        int32_t pDrawMode, int32_t pTransColor, int32_t pTransparency, bool pAntiAlias) {
  // The key colour is passed on unconverted, as in GRADIENT, while CLIP and STAMP swap its red and
  // blue bytes.
  GE_Resource_Stamp(ID, pX, pY, pAngle, pScale, handleOf(pSource), modeOr(pDrawMode), keyOr(pTransColor),
                    transOr(pTransparency), pAntiAlias ? -1 : 0);
}

// ---- filters -----------------------------------------------------------------------------------

void cls_GERes::CHANGEHSV(double pHFactor, double pHOffset, double pSFactor, double pSOffset, double pVFactor,
                          double pVOffset, int32_t pDrawMode, int32_t pTransColor, int32_t pTransparency) {
  GE_Resource_ChangeHSV(ID, pHFactor, pHOffset, pSFactor, pSOffset, pVFactor, pVOffset, modeOr(pDrawMode),
                        convertColor(keyOr(pTransColor)), transOr(pTransparency));
}

namespace {

// One tone table of GAMMA: entry k is a(k) for k = 1 ... 255, entry 0 a(0) where the array has it.
std::string toneTable(const Variant& a) {
  if (!a.isArray()) raise(err::Subscript);
  const Array& arr = a.array();
  // The array must have one dimension and reach from 1 or lower up to 255 or higher. Elements
  // outside 0 to 255 are allowed but not read.
  if (arr.dimensions() != 1 || arr.lbound() > 1 || arr.ubound() < 255) raise(err::Subscript);
  std::string table(256, '\0');
  // With a lower bound of 1 the loop starts at 1 and entry 0 keeps the zero from the fill; with a
  // bound of 0 or below, a(0) is read as well.
  for (int32_t k = arr.lbound() > 0 ? 1 : 0; k <= 255; ++k) {
    int32_t v = arr.get(k).toLong();
    // Tested before the cast to one byte, which would otherwise turn 256 into 0 without an error.
    if (v < 0 || v > 255) raise(err::InvalidCall);
    table[static_cast<size_t>(k)] = static_cast<char>(v);
  }
  return table;
}

}  // namespace

void cls_GERes::GAMMA(Variant& aR, Variant& aG, Variant& aB, int32_t pDrawMode, int32_t pTransColor,
                      int32_t pTransparency) {
  // All three tables are built before the bridge is called, so a bad array raises while the image
  // is still unchanged. Each table is exactly 256 bytes long and may contain zeros, so its length
  // is fixed and not marked by a terminator.
  std::string r = toneTable(aR), g = toneTable(aG), b = toneTable(aB);
  GE_Resource_Gamma(ID, r.data(), g.data(), b.data(), modeOr(pDrawMode), convertColor(keyOr(pTransColor)),
                    transOr(pTransparency));
}

// Writes the body of a filter with one strength value for the whole image. The bridge function
// must take the handle, the strength, then mode, key colour and transparency in this order.
#define ZRV_TONE_FILTER(Member, Bridge, Arg)                                                                   \
  void cls_GERes::Member(double Arg, int32_t pDrawMode, int32_t pTransColor, int32_t pTransparency) {         \
    Bridge(ID, Arg, modeOr(pDrawMode), convertColor(keyOr(pTransColor)), transOr(pTransparency));              \
  }
// The same for filters with a separate strength for red, green and blue.
#define ZRV_TONE_FILTER_RGB(Member, Bridge, R, G, B)                                                           \
  void cls_GERes::Member(double R, double G, double B, int32_t pDrawMode, int32_t pTransColor,                \
                         int32_t pTransparency) {                                                              \
    Bridge(ID, R, G, B, modeOr(pDrawMode), convertColor(keyOr(pTransColor)), transOr(pTransparency));          \
  }
// This line, for example, becomes cls_GERes::GAMMACURVE(double pGamma, ...), which calls
// GE_Resource_GammaCurve. A further filter needs its declaration in the class, its registration
// above and one line here.
ZRV_TONE_FILTER(GAMMACURVE, GE_Resource_GammaCurve, pGamma)
ZRV_TONE_FILTER(BRIGHTNESS, GE_Resource_Brightness, pBright)
ZRV_TONE_FILTER(CONTRAST, GE_Resource_Contrast, pCont)
ZRV_TONE_FILTER(INTENSITY, GE_Resource_Intensity, pIntensity)
ZRV_TONE_FILTER_RGB(GAMMACURVERGB, GE_Resource_GammaCurveRGB, pGammaR, pGammaG, pGammaB)
ZRV_TONE_FILTER_RGB(BRIGHTNESSRGB, GE_Resource_BrightnessRGB, pR, pG, pB)
ZRV_TONE_FILTER_RGB(CONTRASTRGB, GE_Resource_ContrastRGB, pR, pG, pB)
ZRV_TONE_FILTER_RGB(INTENSITYRGB, GE_Resource_IntensityRGB, pR, pG, pB)
#undef ZRV_TONE_FILTER
#undef ZRV_TONE_FILTER_RGB

void cls_GERes::INVERT(int32_t pDrawMode, int32_t pTransColor, int32_t pTransparency) {
  GE_Resource_Invert(ID, modeOr(pDrawMode), convertColor(keyOr(pTransColor)), transOr(pTransparency));
}

void cls_GERes::INVERTRGB(bool pR, bool pG, bool pB, int32_t pDrawMode, int32_t pTransColor, int32_t pTransparency) {
  GE_Resource_InvertRGB(ID, pR ? -1 : 0, pG ? -1 : 0, pB ? -1 : 0, modeOr(pDrawMode), convertColor(keyOr(pTransColor)),
                        transOr(pTransparency));
}

void cls_GERes::STEPS(int32_t pSteps, int32_t pDrawMode, int32_t pTransColor, int32_t pTransparency) {
  GE_Resource_Steps(ID, pSteps, modeOr(pDrawMode), convertColor(keyOr(pTransColor)), transOr(pTransparency));
}

void cls_GERes::STEPSRGB(int32_t pR, int32_t pG, int32_t pB, int32_t pDrawMode, int32_t pTransColor,
                         int32_t pTransparency) {
  GE_Resource_StepsRGB(ID, pR, pG, pB, modeOr(pDrawMode), convertColor(keyOr(pTransColor)), transOr(pTransparency));
}

void cls_GERes::GETHSV(double& pcHMin, double& pcHMax, double& pcSMin, double& pcSMax, double& pcVMin,
                       double& pcVMax) {
  // The six references are handed over as pointers, so the bridge writes its results straight into
  // the caller's variables.
  GE_Resource_GetHSV(ID, &pcHMin, &pcHMax, &pcSMin, &pcSMax, &pcVMin, &pcVMax);
}

void cls_GERes::CHANNELCOPY(int32_t pFrom, int32_t pTo) { GE_Resource_ChannelCopy(ID, pFrom, pTo); }
void cls_GERes::CHANNELSWAP(int32_t pC1, int32_t pC2) { GE_Resource_ChannelSwap(ID, pC1, pC2); }
void cls_GERes::CHANNELCOPYEXT(const Ref<cls_GERes>& pFromResource, int32_t pFromChannel, int32_t pToChannel) {
  // The source comes first in this bridge call and this image second: the other resource's channel
  // is read and the own channel is written.
  GE_Resource_ChannelCopyExt(handleOf(pFromResource), pFromChannel, ID, pToChannel);
}
void cls_GERes::CHANNELSWAPEXT(const Ref<cls_GERes>& pOtherResource, int32_t pOtherChannel, int32_t pMyChannel) {
  // Here the own image and channel come first, the reverse of CHANNELCOPYEXT and of this method's
  // parameter order.
  GE_Resource_ChannelSwapExt(ID, pMyChannel, handleOf(pOtherResource), pOtherChannel);
}

void cls_GERes::EFFECT(Variant& pField, int32_t pWeight) {
  if (!pField.isArray()) raise(err::Subscript);
  const Array& field = pField.array();
  if (field.dimensions() != 2) raise(err::Subscript);
  // The first dimension is the width of the kernel, the second its height. Counting starts at 1,
  // so elements with an index of 0 are not read.
  int32_t w = field.ubound(1), h = field.ubound(2);
  std::string kernel;
  int64_t sum = 0;
  for (int32_t i = 1; i <= h; ++i)
    for (int32_t j = 1; j <= w; ++j) {
      // The column index comes first although the loops go row by row. A 3 x 3 field is read as
      // (1,1), (2,1), (3,1), (1,2) and so on.
      const int32_t index[] = {j, i};
      int32_t v = field.get(index).toLong();
      // From this value on, v + 128 would no longer fit into 32 bits: 2147483520 + 128 is
      // 2147483648. It gets the overflow error; other values outside one byte get the next one.
      if (v >= 2147483520) raise(err::Overflow);
      if (v < -128 || v > 127) raise(err::InvalidCall);
      // The shift by 128 moves -128 ... 127 to 0 ... 255, one byte for each element: -1 is stored
      // as 127, 0 as 128 and 8 as 136.
      kernel += static_cast<char>(v + 128);
      sum += v;
    }
  // A weight of 0 stands for the sum of the elements. A 3 x 3 field of ones gets 9; a field with 8
  // in the middle and eight times -1 sums to 0 and gets 1, so the bridge does not receive 0.
  if (pWeight == 0) pWeight = sum == 0 ? 1 : static_cast<int32_t>(sum);
  GE_Resource_Effect(ID, kernel.c_str(), w, h, pWeight);
}

void cls_GERes::ADDIMAGE(int32_t pMyOffset, int32_t pMyFactor, const Ref<cls_GERes>& pOther, int32_t pOtherOffset,
                         int32_t pOtherFactor, int32_t pWeight) {
  GE_Resource_AddImage(ID, pMyOffset, pMyFactor, handleOf(pOther), pOtherOffset, pOtherFactor, pWeight);
}

void cls_GERes::TRANSLATE(int32_t pROff, int32_t pRFactor, int32_t pGOff, int32_t pGFactor, int32_t pBOff,
                          int32_t pBFactor, int32_t pWeight) {
  GE_Resource_Translate(ID, pROff, pRFactor, pGOff, pGFactor, pBOff, pBFactor, pWeight);
}

void cls_GERes::MOSAIC(int32_t pX, int32_t pY) { GE_Resource_Mosaic(ID, pX, pY); }

// ---- copies and geometry -----------------------------------------------------------------------

void cls_GERes::COPY(const Ref<cls_GERes>& pSource, int32_t pDrawMode, int32_t pTransColor, int32_t pTransparency) {
  // Checked first, so an empty pSource raises before this image is re-created.
  int32_t source = handleOf(pSource);
  int32_t mode = modeOr(pDrawMode), key = keyOr(pTransColor), trans = transOr(pTransparency);
  int32_t sw = GE_Resource_GetX(source), sh = GE_Resource_GetY(source);
  // Only a different size makes a new bitmap. With equal sizes the old pixels stay, and a copy
  // with a key colour or partial transparency is drawn over them.
  if (sw != x() || sh != y()) CREATE(ID_ResType_Bitmap, "", sw, sh, 0);
  GE_Resource_Clip7(ID, source, mode, convertColor(key), trans);
}

void cls_GERes::XCOPY(const Ref<cls_GERes>& pSource) { GE_Resource_Clip8(ID, handleOf(pSource)); }
// The source handle goes first here and the target second, the reverse of XCOPY and SAMPLE.
void cls_GERes::CLONE(const Ref<cls_GERes>& pSource) { GE_Resource_Copy(handleOf(pSource), ID); }
// Takes no size: the other image is scaled to the size this one has now. RESAMPLE relies on that
// and sets the new size first.
void cls_GERes::SAMPLE(const Ref<cls_GERes>& pOther) { GE_Resource_Scale(ID, handleOf(pOther)); }

// Common frame of the turns and flips: the callable gets the target handle first and the source
// second, and writes the changed image into temp. The result then comes back into this object, so
// ID stays the same for others who hold it.
template <class Turn>
void cls_GERes::turned(Turn turn) {
  auto temp = make<cls_GERes>();
  turn(temp->ID, ID);
  // Only now may the own pixels go, since the turn above has read them.
  CLEAR();
  // Takes over the size that the turn left in temp: if a 40 x 30 image came out as 30 x 40, this
  // one becomes 30 x 40.
  CREATE(ID_ResType_Bitmap, "", temp->x(), temp->y(), 0);
  // Mode 0 and transparency 255 are given outright, so that this object's own DRAWMODE and
  // TRANSPARENCY settings do not alter the result. The sizes already match, so COPY does not
  // create the bitmap again.
  COPY(temp, 0, -1, 255);
}

void cls_GERes::TURNRIGHT() { turned([](int32_t t, int32_t s) { GE_Resource_TurnRight(t, s); }); }
void cls_GERes::TURNLEFT() { turned([](int32_t t, int32_t s) { GE_Resource_TurnLeft(t, s); }); }
void cls_GERes::TURN() { turned([](int32_t t, int32_t s) { GE_Resource_Turn(t, s); }); }
void cls_GERes::FLIPX() { turned([](int32_t t, int32_t s) { GE_Resource_FlipX(t, s); }); }
void cls_GERes::FLIPY() { turned([](int32_t t, int32_t s) { GE_Resource_FlipY(t, s); }); }

void cls_GERes::RESAMPLE(int32_t pNewWidth, int32_t pNewHeight, bool pUseAntiAlias) {
  // A target without pixels is ignored and the image stays as it is. ASSIGN and SCALEBYSIZE count
  // on this when their computed size is 0.
  if (pNewWidth < 1 || pNewHeight < 1) return;
  auto temp = make<cls_GERes>();
  // COPY takes a reference-counted pointer, not this. The object must therefore be held by a Ref;
  // shared_from_this throws for one that is not.
  auto self = std::static_pointer_cast<cls_GERes>(shared_from_this());
  // The old pixels have to be saved before the next line, which replaces this image by one of the
  // new size.
  temp->COPY(self, 0, -1, -1);
  CREATE(ID_ResType_Bitmap, "", pNewWidth, pNewHeight, 0);
  if (pUseAntiAlias)
    SAMPLE(temp);
  else
    CLIP(0, 0, pNewWidth - 1, pNewHeight - 1, temp, 0, 0, temp->x() - 1, temp->y() - 1, 0, -1, -1);
  temp->CLEAR();
}

// Fits pSource into this image with its proportions kept and centres it. A 400 x 100 source in a
// 200 x 100 target has factors of 50 and 100 percent; the smaller one gives 200 x 50 at offset 0,
// 25, so it is drawn from (0,25) to (199,74).
void cls_GERes::ASSIGN(const Ref<cls_GERes>& pSource, int32_t pBackColor, bool pFill, bool pUseAntiAlias) {
  // Every step runs with errors ignored: a step that fails leaves its result 0 and the next runs.
  const auto step = [](auto&& f) {
    try {
      f();
    } catch (const Error&) {
    }
  };
  // The zeros are the results of steps that fail. With an empty pSource, sw and sh stay 0, both
  // factors stay 0 and so does the new size, yet the fill with the background colour still runs.
  int32_t sw = 0, sh = 0, tw = 0, th = 0, nw = 0, nh = 0, ox = 0, oy = 0;
  double fx = 0, fy = 0, f = 0;
  step([&] { sw = GE_Resource_GetX(handleOf(pSource)); });
  step([&] { sh = GE_Resource_GetY(handleOf(pSource)); });
  step([&] { tw = x(); });
  step([&] { th = y(); });
  step([&] {
    // Raised by hand because a floating-point division by 0 gives infinity or NaN and no error;
    // this way fx stays 0.
    if (sw == 0) raise(err::DivisionByZero);
    fx = tw * 100.0 / sw;
  });
  step([&] {
    if (sh == 0) raise(err::DivisionByZero);
    fy = th * 100.0 / sh;
  });
  // The smaller factor makes both sides fit; the larger one would push one side over the edge.
  f = fx < fy ? fx : fy;
  step([&] { nw = roundEven(sw * f / 100); });
  step([&] { nh = roundEven(sh * f / 100); });
  // An odd remainder cannot be split evenly, and the half goes to the even number: 5 spare pixels
  // give an offset of 2, 7 give 4.
  step([&] { ox = roundEven((tw - nw) / 2.0); });
  step([&] { oy = roundEven((th - nh) / 2.0); });
  // Has to come before the image is drawn, so that only the margins beside it keep the background
  // colour.
  if (pFill) step([&] { FILL(pBackColor, 0, -1, -1); });
  if (!pUseAntiAlias) {
    step([&] { CLIP(ox, oy, ox + nw - 1, oy + nh - 1, pSource, 0, 0, sw - 1, sh - 1, 0, -1, -1); });
  } else {
    // RESAMPLE changes the object it is called on, so it works on a copy and pSource keeps its
    // size and pixels.
    auto temp = make<cls_GERes>();
    step([&] { temp->COPY(pSource, -1, -1, -1); });
    step([&] { temp->RESAMPLE(nw, nh, true); });
    step([&] { CLIP(ox, oy, ox + nw - 1, oy + nh - 1, temp, 0, 0, nw - 1, nh - 1, 0, -1, -1); });
    step([&] { temp->CLEAR(); });
  }
}

// Scales this image to the largest size that fits the given limits with its proportions kept. 400
// x 300 under limits of 200 x 200 has factors of 50 and about 66.7 percent and becomes 200 x 150.
// Smaller images grow: 50 x 50 under 200 x 100 becomes 100 x 100.
void cls_GERes::SCALEBYSIZE(int32_t pMaxWidth, int32_t pMaxHeight, bool pUseAntiAlias) {
  // As in ASSIGN, a step that raises an Error leaves its result at 0 and the next one runs; other
  // exceptions pass through.
  const auto step = [](auto&& f) {
    try {
      f();
    } catch (const Error&) {
    }
  };
  int32_t w = 0, h = 0, nw = 0, nh = 0;
  double fw = 0, fh = 0;
  step([&] { w = x(); });
  step([&] { h = y(); });
  step([&] {
    if (w == 0) raise(err::DivisionByZero);
    fw = pMaxWidth * 100.0 / w;
  });
  step([&] {
    if (h == 0) raise(err::DivisionByZero);
    fh = pMaxHeight * 100.0 / h;
  });
  double f = fw < fh ? fw : fh;
  step([&] { nw = roundEven(w * f / 100); });
  step([&] { nh = roundEven(h * f / 100); });
  // If the width or height was 0 or could not be read, the factor is 0 and so is the new size, and
  // RESAMPLE returns without touching the image.
  step([&] { RESAMPLE(nw, nh, pUseAntiAlias); });
}

}  // namespace zrv::lomast
