// The tiled height-field terrain: up to four layers of cells, each cell two textured triangles,
// drawn where the viewer's view cone reaches; the viewer is kept standing on the ground.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/data/Resource.h"
#include "engine/data/Vector.h"
#include "engine/x3d/Layers.h"

namespace zrv::nerrix {

namespace {

constexpr int64_t kWorldLimit = int64_t{1} << 40;

// The whole word of an image pixel; 0 outside the image.
uint32_t pixelOf(const RESOURCE& map, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= map.width || y >= map.height) return 0;
  const int64_t i = y * map.width + x;
  if (i >= x3d::blockWords(map)) return 0;
  return map.longData[i];
}

inline int64_t red(uint32_t c) { return (c >> 16) & 255; }
inline int64_t green(uint32_t c) { return (c >> 8) & 255; }
inline int64_t blue(uint32_t c) { return c & 255; }

// Map coordinates handed to the shape routines; far beyond any map they only need to stay far.
inline int32_t mapCoord(int64_t m) {
  return static_cast<int32_t>(std::clamp<int64_t>(m, -(int64_t{1} << 30), int64_t{1} << 30));
}

// Corner shift of a geometry channel: 128 keeps the corner, the range spans half a block each way.
inline int64_t offsetOf(int64_t channel, int64_t span) { return (channel * span) / 256 - span / 2; }

struct TerrainLayer {
  const RESOURCE& geo;
  const RESOURCE& texture;
  const RESOURCE& rotate;
  bool backFirst;       // the layer seen from below shows the other sides
  bool transparent;
};

struct Grid {
  int64_t tileX, tileY, tileZ, k;
  int64_t W1, H1;
  int64_t mapX(double x) const { return x3d::truncClamp(x, kWorldLimit) / tileX + W1 / 2; }
  int64_t mapZ(double z) const { return x3d::truncClamp(z, kWorldLimit) / tileZ + H1 / 2; }
  int64_t blockOf(int64_t m) const { return (m / k) * k; }
};

// Ground height of a layer under the viewer, or -100 where the layer has no tile.
int64_t groundOf(const Grid& g, const RESOURCE& geo, const RESOURCE& texture, int64_t gx, int64_t gz) {
  if (pixelOf(texture, g.blockOf(gx), g.blockOf(gz)) == 0) return -100;
  return green(pixelOf(geo, gx, gz)) * g.tileY;
}

// Texel corners of a cell for the block's rotation code.
void texelCorners(int64_t code, double w, double h, double uLeft, double uRight, double vTop, double vBottom,
                  VECTOR* T) {
  const bool mirrorU = code == 2 || code == 7 || code == 5;
  const bool mirrorV = code == 2 || code == 7 || code == 6;
  if (mirrorU) {
    uLeft = w - 1 - uLeft;
    uRight = w - 1 - uRight;
  }
  if (mirrorV) {
    vTop = h - 1 - vTop;
    vBottom = h - 1 - vBottom;
  }
  if (code == 1) {
    T[0] = {uRight, vTop, 0};
    T[1] = {uRight, vBottom, 0};
    T[2] = {uLeft, vTop, 0};
    T[3] = {uLeft, vBottom, 0};
  } else if (code == 3) {
    T[0] = {uLeft, vBottom, 0};
    T[1] = {uLeft, vTop, 0};
    T[2] = {uRight, vBottom, 0};
    T[3] = {uRight, vTop, 0};
  } else {
    T[0] = {uLeft, vTop, 0};
    T[1] = {uRight, vTop, 0};
    T[2] = {uLeft, vBottom, 0};
    T[3] = {uRight, vBottom, 0};
  }
}

}  // namespace

void RESOURCE::X3DTERRAIN(VECTOR& pos, MATRIX& view, MATRIX& viewCon, RESOURCE& mapGeo1, RESOURCE& mapTexture1,
                          RESOURCE& mapRotate1, RESOURCE& mapGeo2, RESOURCE& mapTexture2, RESOURCE& mapRotate2,
                          RESOURCE& mapGeo3, RESOURCE& mapTexture3, RESOURCE& mapRotate3, RESOURCE& mapGeoT,
                          RESOURCE& mapTextureT, RESOURCE& mapRotateT, RESOURCE& mapView, RESOURCE& textures,
                          int32_t tileX, int32_t tileY, int32_t tileZ, int32_t tileOversize, int32_t viewDistance,
                          int32_t viewAngle, int32_t viewStand) {
  // Cells and blocks are counted by these sizes; without them there is no grid to stand on.
  if (tileX < 1 || tileZ < 1 || tileOversize < 1) return;
  if (!x3d::finite3(pos.x, pos.y, pos.z)) return;
  Grid g{tileX, tileY, tileZ, tileOversize, int64_t{mapGeo1.width} - 1, int64_t{mapGeo1.height} - 1};
  const int64_t lastX = std::max<int64_t>(g.W1, 0), lastZ = std::max<int64_t>(g.H1, 0);

  // Where the viewer stands: the nearest cell of the map.
  const int64_t gx = std::clamp<int64_t>(g.mapX(pos.x), 0, lastX);
  const int64_t gz = std::clamp<int64_t>(g.mapZ(pos.z), 0, lastZ);
  const int64_t L1 = groundOf(g, mapGeo1, mapTexture1, gx, gz);
  const int64_t L3 = groundOf(g, mapGeo3, mapTexture3, gx, gz);
  const int64_t LT = groundOf(g, mapGeoT, mapTextureT, gx, gz);
  int64_t h = x3d::truncClamp(pos.y - viewStand, kWorldLimit);
  if (L3 > 0 && L1 < 0) h = L3;
  if (L3 < 0 && L1 > 0) h = L1;
  if (L1 > 0 && L3 > 0) {
    // Between two grounds the viewer keeps to the one nearer its height.
    const int64_t m = (L1 + L3) / 2;
    h = h < m ? std::min(L1, L3) : std::max(L1, L3);
  }
  if (LT > 0 && h < LT) h = LT;
  pos.y = static_cast<double>(h + viewStand);

  // The view map: the cone of rays from the viewer's cell, and a disc around it, in white; the
  // rays also bound the cells worth visiting.
  mapView.FILL(0, 0, 0, 0);
  int64_t boxX0 = x3d::truncClamp(pos.x, kWorldLimit), boxX1 = boxX0;
  int64_t boxZ0 = x3d::truncClamp(pos.z, kWorldLimit), boxZ1 = boxZ0;
  int32_t prevX = mapCoord(gx), prevZ = mapCoord(gz);
  // Past ten full turns the rays only repeat; the cap keeps the ray count bounded.
  const int64_t angle = std::min<int64_t>(viewAngle, 3600);
  for (int64_t a = -angle / 2; a <= angle / 2; a += 10) {
    MATRIX turn;
    turn.SET_ROTATE_Y(static_cast<double>(a) * 3.14159 / 180);
    turn = turn % view;
    const VECTOR d = turn % VECTOR(0, 0, -static_cast<double>(viewDistance));
    const VECTOR p = pos + d;
    const int64_t px = x3d::truncClamp(p.x, kWorldLimit), pz = x3d::truncClamp(p.z, kWorldLimit);
    boxX0 = std::min(boxX0, px);
    boxX1 = std::max(boxX1, px);
    boxZ0 = std::min(boxZ0, pz);
    boxZ1 = std::max(boxZ1, pz);
    const int32_t nextX = mapCoord(g.mapX(p.x)), nextZ = mapCoord(g.mapZ(p.z));
    mapView.POLY(prevX, prevZ, nextX, nextZ, mapCoord(gx), mapCoord(gz), 0xFFFFFF, 0, 0, 0);
    prevX = nextX;
    prevZ = nextZ;
  }
  mapView.CIRCLE(mapCoord(gx), mapCoord(gz), 5, 0xFFFFFF, true, 0, 0, 0);
  const int64_t cellX0 = std::clamp<int64_t>(g.mapX(static_cast<double>(boxX0)) - 1, 0, lastX);
  const int64_t cellX1 = std::clamp<int64_t>(g.mapX(static_cast<double>(boxX1)) + 1, 0, lastX);
  const int64_t cellZ0 = std::clamp<int64_t>(g.mapZ(static_cast<double>(boxZ0)) - 1, 0, lastZ);
  const int64_t cellZ1 = std::clamp<int64_t>(g.mapZ(static_cast<double>(boxZ1)) + 1, 0, lastZ);
  if (g.W1 < 0 || g.H1 < 0) return;

  const TerrainLayer layers[4] = {{mapGeo1, mapTexture1, mapRotate1, false, false},
                                  {mapGeo2, mapTexture2, mapRotate2, true, false},
                                  {mapGeo3, mapTexture3, mapRotate3, false, false},
                                  {mapGeoT, mapTextureT, mapRotateT, false, true}};
  const int64_t spanX = g.tileX * g.k, spanZ = g.tileZ * g.k;
  for (const TerrainLayer& layer : layers) {
    for (int64_t mx = cellX0; mx <= cellX1; ++mx) {
      for (int64_t mz = cellZ0; mz <= cellZ1; ++mz) {
        if (red(pixelOf(mapView, mx, mz)) == 0) continue;
        const int64_t bx = g.blockOf(mx), bz = g.blockOf(mz);
        const auto n = static_cast<int32_t>(pixelOf(layer.texture, bx, bz));
        if (n <= 0 || n >= textures.childCount) continue;

        // Corners in camera space.
        VECTOR C[4];
        int64_t sum = 0;
        for (int c = 0; c < 4; ++c) {
          const int64_t cx = mx + (c & 1), cz = mz + (c >> 1);
          const bool beyond = ((c & 1) && mx >= g.W1) || ((c >> 1) && mz >= g.H1);
          const uint32_t px = beyond ? pixelOf(layer.geo, mx, mz) : pixelOf(layer.geo, cx, cz);
          const VECTOR world(static_cast<double>((cx - g.W1 / 2) * g.tileX + offsetOf(red(px), spanX)),
                             static_cast<double>(green(px) * g.tileY),
                             static_cast<double>((cz - g.H1 / 2) * g.tileZ + offsetOf(blue(px), spanZ)));
          C[c] = viewCon % (world - pos);
          C[c].y = -C[c].y;
          C[c].z = -C[c].z;
          sum = x3d::truncClamp(static_cast<double>(sum) + C[c].z, kWorldLimit);
        }
        const int64_t avgZ = std::max<int64_t>(sum / 4, 1);
        const int64_t lod = ((g.tileX * 512) / avgZ) * g.k;

        // Texture by distance: the first prepared size narrower than lod, else the smallest.
        const RESOURCE* set = textures.children[n];
        const RESOURCE* tex = set;
        if (set->childCount > 0) {
          tex = set->children[set->childCount - 1];
          for (int32_t i = 0; i < set->childCount; ++i) {
            if (set->children[i]->width < lod) {
              tex = set->children[i];
              break;
            }
          }
        }
        const int64_t w = tex->width, hgt = tex->height;
        const int64_t i = mx % g.k, j = mz % g.k;
        const double uLeft = static_cast<double>((w / g.k) * i), uRight = static_cast<double>((w / g.k) * (i + 1) - 1);
        const double vTop = static_cast<double>((hgt / g.k) * j);
        const double vBottom = static_cast<double>((hgt / g.k) * (j + 1) - 1);
        VECTOR T[4];
        const auto code = static_cast<int32_t>(pixelOf(layer.rotate, bx, bz));
        texelCorners(code, static_cast<double>(w), static_cast<double>(hgt), uLeft, uRight, vTop, vBottom, T);

        const int32_t mode = layer.transparent ? 2 : 0;
        const uint32_t key = layer.transparent ? 0u : 0xFF00FFu;
        const unsigned char transparency = layer.transparent ? 192 : 255;
        RESOURCE& texture = *const_cast<RESOURCE*>(tex);
        VECTOR first[3] = {C[0], C[1], C[2]}, firstT[3] = {T[0], T[1], T[2]};
        X3DTEXTURE3SKIN(texture, first, firstT, !layer.backFirst, layer.backFirst, mode, key, transparency, nullptr,
                        -100, -100, 0);
        VECTOR second[3] = {C[3], C[1], C[2]}, secondT[3] = {T[3], T[1], T[2]};
        X3DTEXTURE3SKIN(texture, second, secondT, layer.backFirst, !layer.backFirst, mode, key, transparency, nullptr,
                        -100, -100, 0);
      }
    }
  }
}

}  // namespace zrv::nerrix
