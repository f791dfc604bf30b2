/*
 * Turns 3D drawing requests into bridge calls that take plain numbers: image objects become
 * handles, point arrays become coordinates and truth values become -1 or 0. A textured draw first
 * replaces the -1 arguments with the buffer image's own settings, then collects handles, points
 * and key colour, and calls the bridge last, so an argument that fails its check raises before
 * anything is drawn. Between calls the object keeps the buffer image and the last terrain
 * position. Because every member asks for the buffer image again, a program may exchange it
 * between two calls.
 */
#include "engineclasses/cls_GEX3D.h"

#include <array>

#include "engineclasses/Library.h"
#include "engineclasses/cls_GEColors.h"
#include "engineclasses/mdl_Vessik.h"
#include "platform/Error.h"

namespace zrv::lomast {

using namespace mdl_Vessik;

namespace {

constexpr int32_t kX3DWhite = 0xFFFFFF;

// Checks the reference before reading the ID, so a missing image raises ObjectNotSet here and the
// bridge is not called.
int32_t x3dHandle(const Ref<cls_GERes>& pRes) {
  if (!pRes) raise(err::ObjectNotSet);
  return pRes->ID;
}

// Elements 1 ... N of a point array, each a vector (a missing index raises 9).
template <size_t N>
std::array<cls_GEVector*, N> x3dPoints(const Variant& pPoints) {
  // Anything but an array is refused as a type mismatch; wrong elements inside an array get their
  // own error below.
  if (!pPoints.isArray()) raise(err::TypeMismatch);
  const Array& a = pPoints.array();
  // These plain pointers hold no reference. They rely on the caller's array keeping its vectors
  // alive, so they are used within the drawing call and not stored.
  std::array<cls_GEVector*, N> out{};
  for (size_t i = 0; i < N; ++i) {
    // Elements count from 1 while out counts from 0: with N = 3, elements 1, 2, 3 land in out[0],
    // out[1], out[2]. Further elements of a longer array are ignored.
    const Variant e = a.get(static_cast<int32_t>(i + 1));
    // A plain value, an empty object reference and an object of another class all end as a null
    // pointer here, so one test covers the three cases.
    auto* v = e.isObject() ? dynamic_cast<cls_GEVector*>(e.objectRef().get()) : nullptr;
    if (!v) raise(err::ObjectNotSet);
    out[i] = v;
  }
  return out;
}

// True becomes -1 (all bits set), the Basic convention, and not the 1 that C++ would give.
int32_t x3dTruth(bool b) { return b ? -1 : 0; }

}  // namespace

ZRV_CLASS(cls_GEX3D, kLibrary, ClassKind::Creatable, "") {
  using C = cls_GEX3D;
  // Gives a parameter the default -1, which stands for "not given". An omitted argument and an
  // explicit -1 therefore look the same to the member.
  const auto d = [](const char* name) { return opt(name, -1); };
  c.field("RESOURCE", &C::RESOURCE);
  c.get("x", &C::x);
  c.get("y", &C::y);
  c.method("CREATE", &C::CREATE, {"pWidth", "pHeight"});
  c.method("CLEAR", &C::CLEAR, {d("pLightColor"), opt("pZMax", 3000)});
  c.method("CLEARZ", &C::CLEARZ);
  // The defaults listed here serve calls made by member name, those in the class declaration serve
  // C++ callers. A default changed in one place has to be changed in the other too.
  c.method("RENDER", &C::RENDER,
           {"pTargetResource", opt("pRenderMode", 0), opt("pFadeDivide", 0), opt("pFadeOffset", 0), opt("pFadeColor", 0)});
  c.method("PROCEED", &C::PROCEED);
  c.method("TEXTURE3SKIN", &C::TEXTURE3SKIN,
           {"pTexture", "pPoint", "pTPoint", opt("pVisibleFront", true), opt("pVisibleBack", true), d("pDrawMode"),
            d("pTransculentColor"), d("pTransparency"), opt("pSplit", 0)});
  c.method("TEXTURE4SKIN", &C::TEXTURE4SKIN,
           {"pTexture", "pPoint", "pTPoint", opt("pVisibleFront", true), opt("pVisibleBack", true), d("pDrawMode"),
            d("pTransculentColor"), d("pTransparency"), opt("pSplit", 0)});
  c.method("TEXTURE4", &C::TEXTURE4,
           {"pTexture", "pPoint", opt("pVisibleFront", true), opt("pVisibleBack", true), d("pDrawMode"),
            d("pTransculentColor"), d("pTransparency"), opt("pSplit", 0)});
  c.method("TEXTUREFAT4", &C::TEXTUREFAT4,
           {"pTexture", "pPoint", opt("pMirror", false), d("pDrawMode"), d("pTransculentColor"), d("pTransparency")});
  c.method("TEXTUREFAT3", &C::TEXTUREFAT3,
           {"pTexture", "pPoint", opt("pMirror", false), d("pDrawMode"), d("pTransculentColor"), d("pTransparency")});
  c.method("LIGHT", &C::LIGHT, {"pPos", "pRadius", "pLightColor"});
  c.method("FLASHLIGHT", &C::FLASHLIGHT, {"pPos", "pRadius", "pLightColor"});
  c.method("TERRAIN", &C::TERRAIN,
           {"pPos",        "pView",        "pViewCon",    "pMapGeo1",   "pMapTexture1", "pMapRotate1",
            "pMapGeo2",    "pMapTexture2", "pMapRotate2", "pMapGeo3",   "pMapTexture3", "pMapRotate3",
            "pMapGeoT",    "pMapTextureT", "pMapRotateT", "pMapView",   "pTextures",    "pTileX",
            "pTileY",      "pTileZ",       "pTileOversize", "pViewDistance", "pViewAngle", "pViewStand"});
}

// CREATE finds RESOURCE empty and has buffer() make the image object, so a new object has a buffer
// to draw into straight away.
cls_GEX3D::cls_GEX3D() { CREATE(640, 480); }

cls_GEX3D::~cls_GEX3D() {
  // A bridge that cannot be reached any more has nothing left to free.
  try {
    // Tests RESOURCE directly instead of calling buffer(), which would make a new image only to
    // empty it. The catch is needed because an exception that leaves a destructor ends the
    // program.
    if (RESOURCE) RESOURCE->CLEAR();
  } catch (const Error&) {
  }
}

// RESOURCE is a public field that a program can empty or replace, so members reach the image
// through here. An image made here has not been set up as a 3D buffer; CREATE does that.
cls_GERes& cls_GEX3D::buffer() {
  if (!RESOURCE) RESOURCE = make<cls_GERes>();
  return *RESOURCE;
}

int32_t cls_GEX3D::x() { return buffer().x(); }
int32_t cls_GEX3D::y() { return buffer().y(); }

// Works on the image RESOURCE holds now, so a second call sets up the buffer anew under the same
// image object and other holders of that object see the change.
void cls_GEX3D::CREATE(int32_t pWidth, int32_t pHeight) { GE_Resource_X3DCreate(buffer().ID, pWidth, pHeight); }

void cls_GEX3D::CLEAR(int32_t pLightColor, int32_t pZMax) {
  // The test for -1 has to come before the conversion, because -1 is a marker and not a colour. A
  // given colour and the white put in its place then take the same path through convertColor.
  const int32_t light = convertColor(pLightColor == -1 ? kX3DWhite : pLightColor);
  GE_Resource_X3DClear(buffer().ID, 0, light, pZMax);
}

void cls_GEX3D::CLEARZ() { GE_Resource_X3DClearZ(buffer().ID); }

void cls_GEX3D::RENDER(const Ref<cls_GERes>& pTargetResource, int32_t pRenderMode, int32_t pFadeDivide,
                       int32_t pFadeOffset, int32_t pFadeColor) {
  // The own handle is read first, so when the target is missing the error is raised with RESOURCE
  // already made.
  const int32_t handle = buffer().ID;
  GE_Resource_X3DRender(handle, x3dHandle(pTargetResource), pRenderMode, pFadeDivide, pFadeOffset, pFadeColor);
}

void cls_GEX3D::PROCEED() { GE_Resource_X3DNext(buffer().ID); }

// Replaces the arguments in place, each on its own: with draw mode -1 and transparency 128, the
// mode comes from the image's DRAWMODE and 128 stays. The key colour leaves here unconverted, and
// the callers pass it through convertColor afterwards, so a given colour and one from TRANSCOLOR
// are treated alike.
void cls_GEX3D::defaults(int32_t& pDrawMode, int32_t& pKeyColour, int32_t& pTransparency) {
  cls_GERes& b = buffer();
  if (pDrawMode == -1) pDrawMode = b.DRAWMODE;
  if (pKeyColour == -1) pKeyColour = b.TRANSCOLOR;
  if (pTransparency == -1) pTransparency = b.TRANSPARENCY;
}

// pPoint gives the corners in space and pTPoint the matching places in the texture. Both need
// three vectors, but of the texture points just x and y are used.
void cls_GEX3D::TEXTURE3SKIN(const Ref<cls_GERes>& pTexture, const Variant& pPoint, const Variant& pTPoint,
                             bool pVisibleFront, bool pVisibleBack, int32_t pDrawMode, int32_t pTransculentColor,
                             int32_t pTransparency, const Variant& pSplit) {
  // Has to run before convertColor below; otherwise the -1 marker would be converted like a colour
  // and the image's own key colour would not be taken.
  defaults(pDrawMode, pTransculentColor, pTransparency);
  const int32_t handle = buffer().ID;
  const int32_t texture = x3dHandle(pTexture);
  const auto p = x3dPoints<3>(pPoint);
  const auto t = x3dPoints<3>(pTPoint);
  const int32_t key = convertColor(pTransculentColor);
  // Converted ahead of the bridge call, so an error from the conversion comes before anything is
  // drawn.
  const int32_t split = pSplit.toLong();
  // The coordinates go by position: nine for the corners, then six for the texture. They are all
  // doubles, so the compiler would not notice two that were exchanged.
  GE_Resource_X3DTexture3Skin(handle, texture, p[0]->x, p[0]->y, p[0]->Z, p[1]->x, p[1]->y, p[1]->Z, p[2]->x, p[2]->y,
                              p[2]->Z, t[0]->x, t[0]->y, t[1]->x, t[1]->y, t[2]->x, t[2]->y, x3dTruth(pVisibleFront),
                              x3dTruth(pVisibleBack), pDrawMode, key, pTransparency, split);
}

// The four-corner form of TEXTURE3SKIN, with the same steps in the same order. An array with just
// three elements raises here, since element 4 is read as well.
void cls_GEX3D::TEXTURE4SKIN(const Ref<cls_GERes>& pTexture, const Variant& pPoint, const Variant& pTPoint,
                             bool pVisibleFront, bool pVisibleBack, int32_t pDrawMode, int32_t pTransculentColor,
                             int32_t pTransparency, const Variant& pSplit) {
  defaults(pDrawMode, pTransculentColor, pTransparency);
  const int32_t handle = buffer().ID;
  const int32_t texture = x3dHandle(pTexture);
  const auto p = x3dPoints<4>(pPoint);
  const auto t = x3dPoints<4>(pTPoint);
  const int32_t key = convertColor(pTransculentColor);
  const int32_t split = pSplit.toLong();
  // Twelve corner coordinates come first, then eight texture coordinates, with point n of one
  // array belonging to point n of the other.
  GE_Resource_X3DTexture4Skin(handle, texture, p[0]->x, p[0]->y, p[0]->Z, p[1]->x, p[1]->y, p[1]->Z, p[2]->x, p[2]->y,
                              p[2]->Z, p[3]->x, p[3]->y, p[3]->Z, t[0]->x, t[0]->y, t[1]->x, t[1]->y, t[2]->x, t[2]->y,
                              t[3]->x, t[3]->y, x3dTruth(pVisibleFront), x3dTruth(pVisibleBack), pDrawMode, key,
                              pTransparency, split);
}

// Takes no texture points, so the bridge gets the twelve corner coordinates alone and the caller
// has no say over which part of the texture is used.
void cls_GEX3D::TEXTURE4(const Ref<cls_GERes>& pTexture, const Variant& pPoint, bool pVisibleFront, bool pVisibleBack,
                         int32_t pDrawMode, int32_t pTransculentColor, int32_t pTransparency, const Variant& pSplit) {
  defaults(pDrawMode, pTransculentColor, pTransparency);
  const int32_t handle = buffer().ID;
  const int32_t texture = x3dHandle(pTexture);
  const auto p = x3dPoints<4>(pPoint);
  const int32_t key = convertColor(pTransculentColor);
  const int32_t split = pSplit.toLong();
  GE_Resource_X3DTexture4(handle, texture, p[0]->x, p[0]->y, p[0]->Z, p[1]->x, p[1]->y, p[1]->Z, p[2]->x, p[2]->y,
                          p[2]->Z, p[3]->x, p[3]->y, p[3]->Z, x3dTruth(pVisibleFront), x3dTruth(pVisibleBack), pDrawMode, key,
                          pTransparency, split);
}

// Has a mirror flag where TEXTURE4 has the two visibility flags and the split; defaults, handles,
// points and key colour are handled in the same way.
void cls_GEX3D::TEXTUREFAT4(const Ref<cls_GERes>& pTexture, const Variant& pPoint, bool pMirror, int32_t pDrawMode,
                            int32_t pTransculentColor, int32_t pTransparency) {
  defaults(pDrawMode, pTransculentColor, pTransparency);
  const int32_t handle = buffer().ID;
  const int32_t texture = x3dHandle(pTexture);
  const auto p = x3dPoints<4>(pPoint);
  const int32_t key = convertColor(pTransculentColor);
  GE_Resource_X3DTextureFat4(handle, texture, p[0]->x, p[0]->y, p[0]->Z, p[1]->x, p[1]->y, p[1]->Z, p[2]->x, p[2]->y,
                             p[2]->Z, p[3]->x, p[3]->y, p[3]->Z, x3dTruth(pMirror), pDrawMode, key, pTransparency);
}

// Differs from TEXTUREFAT4 in reading three corners, so a fourth element in the array is ignored.
void cls_GEX3D::TEXTUREFAT3(const Ref<cls_GERes>& pTexture, const Variant& pPoint, bool pMirror, int32_t pDrawMode,
                            int32_t pTransculentColor, int32_t pTransparency) {
  defaults(pDrawMode, pTransculentColor, pTransparency);
  const int32_t handle = buffer().ID;
  const int32_t texture = x3dHandle(pTexture);
  const auto p = x3dPoints<3>(pPoint);
  const int32_t key = convertColor(pTransculentColor);
  GE_Resource_X3DTextureFat3(handle, texture, p[0]->x, p[0]->y, p[0]->Z, p[1]->x, p[1]->y, p[1]->Z, p[2]->x, p[2]->y,
                             p[2]->Z, x3dTruth(pMirror), pDrawMode, key, pTransparency);
}

void cls_GEX3D::LIGHT(const Ref<cls_GEVector>& pPos, double pRadius, int32_t pLightColor) {
  const int32_t handle = buffer().ID;
  // The coordinates are read through pPos in the call below, so an empty reference has to be
  // stopped here.
  if (!pPos) raise(err::ObjectNotSet);
  GE_Resource_X3DLight(handle, pPos->x, pPos->y, pPos->Z, pRadius, pLightColor);
}

// Same check and same argument order as LIGHT; the two differ in the bridge function they call.
void cls_GEX3D::FLASHLIGHT(const Ref<cls_GEVector>& pPos, double pRadius, int32_t pLightColor) {
  const int32_t handle = buffer().ID;
  if (!pPos) raise(err::ObjectNotSet);
  GE_Resource_X3DFlashlight(handle, pPos->x, pPos->y, pPos->Z, pRadius, pLightColor);
}

void cls_GEX3D::TERRAIN(const Ref<cls_GEVector>& pPos, const Ref<cls_GEMatrix>& pView,
                        const Ref<cls_GEMatrix>& pViewCon, const Ref<cls_GERes>& pMapGeo1,
                        const Ref<cls_GERes>& pMapTexture1, const Ref<cls_GERes>& pMapRotate1,
                        const Ref<cls_GERes>& pMapGeo2, const Ref<cls_GERes>& pMapTexture2,
                        const Ref<cls_GERes>& pMapRotate2, const Ref<cls_GERes>& pMapGeo3,
                        const Ref<cls_GERes>& pMapTexture3, const Ref<cls_GERes>& pMapRotate3,
                        const Ref<cls_GERes>& pMapGeoT, const Ref<cls_GERes>& pMapTextureT,
                        const Ref<cls_GERes>& pMapRotateT, const Ref<cls_GERes>& pMapView,
                        const Ref<cls_GERes>& pTextures, int32_t pTileX, int32_t pTileY, int32_t pTileZ,
                        int32_t pTileOversize, int32_t pViewDistance, int32_t pViewAngle, int32_t pViewStand) {
  // Checked before vPos is touched, so a missing position or matrix leaves the object as it was.
  if (!pPos || !pView || !pViewCon) raise(err::ObjectNotSet);
  // The bridge gets the addresses of these three numbers and can change them, so it works on a
  // copy; pPos itself does not change until the call has returned.
  vPos[0] = pPos->x;
  vPos[1] = pPos->y;
  vPos[2] = pPos->Z;
  const int32_t handle = buffer().ID;
  const cls_GEMatrix& v = *pView;
  const cls_GEMatrix& w = *pViewCon;
  // Each of the fourteen images is required, since x3dHandle raises for an empty one. The order is
  // geometry, texture, rotation for the layers 1, 2, 3 and T (maps[0] to maps[11]), then the view
  // map in maps[12] and the textures in maps[13].
  const int32_t maps[14] = {x3dHandle(pMapGeo1), x3dHandle(pMapTexture1), x3dHandle(pMapRotate1), x3dHandle(pMapGeo2),
                            x3dHandle(pMapTexture2), x3dHandle(pMapRotate2), x3dHandle(pMapGeo3), x3dHandle(pMapTexture3),
                            x3dHandle(pMapRotate3), x3dHandle(pMapGeoT), x3dHandle(pMapTextureT), x3dHandle(pMapRotateT),
                            x3dHandle(pMapView), x3dHandle(pTextures)};
  // Both matrices go over whole, row by row: element(0) is A1, element(4) is B1 and element(15) is
  // D4.
  GE_Resource_X3DTerrain(handle, &vPos[0], &vPos[1], &vPos[2], v.element(0), v.element(1), v.element(2), v.element(3),
                         v.element(4), v.element(5), v.element(6), v.element(7), v.element(8), v.element(9),
                         v.element(10), v.element(11), v.element(12), v.element(13), v.element(14), v.element(15),
                         w.element(0), w.element(1), w.element(2), w.element(3), w.element(4), w.element(5),
                         w.element(6), w.element(7), w.element(8), w.element(9), w.element(10), w.element(11),
                         w.element(12), w.element(13), w.element(14), w.element(15), maps[0], maps[1], maps[2], maps[3],
                         maps[4], maps[5], maps[6], maps[7], maps[8], maps[9], maps[10], maps[11], maps[12], maps[13],
                         pTileX, pTileY, pTileZ, pTileOversize, pViewDistance, pViewAngle, pViewStand);
  // Reached only when the bridge call returns normally; after an error pPos still has its old
  // coordinates.
  pPos->FILL(vPos[0], vPos[1], vPos[2]);
}

}  // namespace zrv::lomast
