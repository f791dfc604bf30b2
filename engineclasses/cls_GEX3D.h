// The 3D class: one frame buffer of the engine (an image resource the engine makes a buffer of
// colour, depth and light words) into which textured triangles, quadrangles, terrain and lights
// are drawn, and which is rendered into an ordinary image. Every member fills in its defaults,
// converts the colours it converts and makes one bridge call; the buffer is named by the ID of
// RESOURCE, read anew at each call, and RESOURCE is made (a new, empty image object) whenever a
// member finds it empty.
//
// Point arrays are arrays of vectors whose elements 1, 2, 3 (and 4) are read: an array without
// those indexes raises 9, an element that is no vector 91, before the bridge is called.
#pragma once

#include <cstdint>

#include "engineclasses/cls_GERes.h"
#include "engineclasses/cls_GEVector.h"
#include "platform/Declare.h"

namespace zrv::lomast {

enum enm_RenderMode : int32_t {
  ID_RenderMode_Normal = 0,
  ID_RenderMode_FadeToBlack = 1,
  ID_RenderMode_FadeToWhite = 2,
  ID_RenderMode_ZBuffer = 3,
};

class cls_GEX3D : public Object {
  ZRV_OBJECT(cls_GEX3D)
 public:
  // A 640 x 480 buffer.
  cls_GEX3D();
  // Empties the buffer's image; the image object lives on with its other holders.
  ~cls_GEX3D() override;

  Ref<cls_GERes> RESOURCE;

  int32_t x();
  int32_t y();
  void CREATE(int32_t pWidth, int32_t pHeight);
  // -1 is white; the light colour is converted, the buffer colour is 0.
  void CLEAR(int32_t pLightColor = -1, int32_t pZMax = 3000);
  void CLEARZ();
  void RENDER(const Ref<cls_GERes>& pTargetResource, int32_t pRenderMode = ID_RenderMode_Normal, int32_t pFadeDivide = 0,
              int32_t pFadeOffset = 0, int32_t pFadeColor = 0);
  void PROCEED();
  void TEXTURE3SKIN(const Ref<cls_GERes>& pTexture, const Variant& pPoint, const Variant& pTPoint,
                    bool pVisibleFront = true, bool pVisibleBack = true, int32_t pDrawMode = -1,
                    int32_t pTransculentColor = -1, int32_t pTransparency = -1, const Variant& pSplit = Variant(0));
  void TEXTURE4SKIN(const Ref<cls_GERes>& pTexture, const Variant& pPoint, const Variant& pTPoint,
                    bool pVisibleFront = true, bool pVisibleBack = true, int32_t pDrawMode = -1,
                    int32_t pTransculentColor = -1, int32_t pTransparency = -1, const Variant& pSplit = Variant(0));
  void TEXTURE4(const Ref<cls_GERes>& pTexture, const Variant& pPoint, bool pVisibleFront = true,
                bool pVisibleBack = true, int32_t pDrawMode = -1, int32_t pTransculentColor = -1,
                int32_t pTransparency = -1, const Variant& pSplit = Variant(0));
  void TEXTUREFAT4(const Ref<cls_GERes>& pTexture, const Variant& pPoint, bool pMirror = false, int32_t pDrawMode = -1,
                   int32_t pTransculentColor = -1, int32_t pTransparency = -1);
  void TEXTUREFAT3(const Ref<cls_GERes>& pTexture, const Variant& pPoint, bool pMirror = false, int32_t pDrawMode = -1,
                   int32_t pTransculentColor = -1, int32_t pTransparency = -1);
  // Colours go to the engine as they are (engine colours).
  void LIGHT(const Ref<cls_GEVector>& pPos, double pRadius, int32_t pLightColor);
  void FLASHLIGHT(const Ref<cls_GEVector>& pPos, double pRadius, int32_t pLightColor);
  // The position the engine leaves is written back into pPos (the same object).
  void TERRAIN(const Ref<cls_GEVector>& pPos, const Ref<cls_GEMatrix>& pView, const Ref<cls_GEMatrix>& pViewCon,
               const Ref<cls_GERes>& pMapGeo1, const Ref<cls_GERes>& pMapTexture1, const Ref<cls_GERes>& pMapRotate1,
               const Ref<cls_GERes>& pMapGeo2, const Ref<cls_GERes>& pMapTexture2, const Ref<cls_GERes>& pMapRotate2,
               const Ref<cls_GERes>& pMapGeo3, const Ref<cls_GERes>& pMapTexture3, const Ref<cls_GERes>& pMapRotate3,
               const Ref<cls_GERes>& pMapGeoT, const Ref<cls_GERes>& pMapTextureT, const Ref<cls_GERes>& pMapRotateT,
               const Ref<cls_GERes>& pMapView, const Ref<cls_GERes>& pTextures, int32_t pTileX, int32_t pTileY,
               int32_t pTileZ, int32_t pTileOversize, int32_t pViewDistance, int32_t pViewAngle, int32_t pViewStand);

 private:
  cls_GERes& buffer();
  // The draw defaults of the buffer's own image for the -1 arguments, the key colour converted.
  void defaults(int32_t& pDrawMode, int32_t& pKeyColour, int32_t& pTransparency);
  double vPos[3] = {0, 0, 0};
};

}  // namespace zrv::lomast
