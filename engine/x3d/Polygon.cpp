// Textured triangles and quads with a depth test on the interleaved frame buffer, and
// perspective-exact billboards on a layered target.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/data/Resource.h"
#include "engine/data/Vector.h"
#include "engine/x3d/Layers.h"

namespace zrv::nerrix {

namespace {

// Screen and fixed-point values are held far inside 64 bits so that no step or sum can overflow
// whatever points a caller hands in; a point this far off screen is clipped anyway.
constexpr int64_t kScreenLimit = int64_t{1} << 30;
// fixed() holds its results to this. Two such values differ by at most 2^41, and the factor 256 in
// Edge::start takes that to 2^49, well inside 64 bits.
constexpr int64_t kFixedLimit = int64_t{1} << 40;

// Clearing the lowest bit of each channel first keeps it from sliding into the channel below;
// 0xFF80FF becomes 0x7F407F. The mask also drops the depth byte.
inline uint32_t half(uint32_t c) { return (c & 0xFEFEFEu) >> 1; }

enum Band { kOpaque, kQuarter, kHalf, kThreeQuarter };

template <Band B>
inline uint32_t blend(uint32_t texel, uint32_t old) {
  if constexpr (B == kOpaque) {
    return texel & 0xFFFFFFu;
  } else if constexpr (B == kQuarter) {
    // One quarter texel, three quarters old colour: 200 over 100 gives half(100 + 50) + 50 = 125.
    // Halving before each addition keeps a channel from carrying into the next.
    return half(half(texel) + half(old)) + half(old);
  } else if constexpr (B == kHalf) {
    return half(texel) + half(old);
  } else {
    return half(texel) + half(half(old) + half(texel));
  }
}

// Texel access of a texture: power-of-two widths address by shifts; one or two texels wide
// means one flat colour. Rows are kept inside the texture so reads never leave its pixels.
struct TexelSource {
  const uint32_t* texels = nullptr;
  int shift = 0;
  uint32_t columnMask = 0;
  int64_t lastRow = 0;
  bool flat = false;
};

// Fails for widths other than 1, 2 and the powers of two from 4 to 256, and then nothing is drawn.
bool texelSource(const RESOURCE& texture, TexelSource& src) {
  const int64_t words = x3d::blockWords(texture);
  const int32_t w = texture.width;
  if (w == 1 || w == 2) {
    if (words < 1) return false;
    src.texels = texture.longData;
    src.flat = true;
    return true;
  }
  int shift = 0;
  switch (w) {
    case 4: shift = 2; break;
    case 8: shift = 3; break;
    case 16: shift = 4; break;
    case 32: shift = 5; break;
    case 64: shift = 6; break;
    case 128: shift = 7; break;
    case 256: shift = 8; break;
    default: return false;
  }
  // The block may hold fewer rows than height says: 1000 words at width 32 make 31 whole rows, so
  // lastRow is 30.
  const int64_t rows = std::min<int64_t>(texture.height, words / w);
  if (rows < 1) return false;
  src.texels = texture.longData;
  src.shift = shift;
  src.columnMask = static_cast<uint32_t>(w - 1);
  src.lastRow = rows - 1;
  return true;
}

// A pixel is written only if it is nearer than the stored depth byte, so equal depth keeps the
// earlier one. Translucent bands store their depth as well, so anything farther has to be drawn
// before them to show through.
template <Band B, bool Flat>
void spanLoop(uint32_t* words, int64_t first, int64_t last, const TexelSource& src, int64_t u, int64_t v, int64_t z,
              int64_t du, int64_t dv, int64_t dz) {
  const uint32_t flatTexel = Flat ? src.texels[0] : 0;
  for (int64_t x = first; x <= last; ++x) {
    const uint32_t b = static_cast<uint32_t>(z >> 8) & 255;
    uint32_t& cell = words[2 * x];
    if (b < (cell >> 24)) {
      uint32_t texel;
      if constexpr (Flat) {
        texel = flatTexel;
      } else {
        // Rows past either end repeat the edge row, while columns wrap round through the mask.
        const int64_t tv = std::clamp<int64_t>(v >> 8, 0, src.lastRow);
        const uint32_t tu = static_cast<uint32_t>(u >> 8) & src.columnMask;
        texel = src.texels[(tv << src.shift) + tu];
      }
      cell = blend<B>(texel, cell) | (b << 24);
    }
    u += du;
    v += dv;
    z += dz;
  }
}

template <Band B>
void spanBand(uint32_t* words, int64_t first, int64_t last, const TexelSource& src, int64_t u, int64_t v, int64_t z,
              int64_t du, int64_t dv, int64_t dz) {
  if (src.flat) {
    spanLoop<B, true>(words, first, last, src, u, v, z, du, dv, dz);
  } else {
    spanLoop<B, false>(words, first, last, src, u, v, z, du, dv, dz);
  }
}

// One horizontal span with texel coordinates and depth in 8.8 fixed point.
void textureSpan(RESOURCE& buffer, const RESOURCE& texture, int64_t y, int64_t xStart, int64_t xEnd, int64_t uStart,
                 int64_t vStart, int64_t uEnd, int64_t vEnd, int64_t zStart, int64_t zEnd, int32_t drawMode,
                 unsigned char transparency) {
  // The ends are swapped together with their texel and depth values, so callers may pass either
  // edge first.
  if (xStart > xEnd) {
    std::swap(xStart, xEnd);
    std::swap(uStart, uEnd);
    std::swap(vStart, vEnd);
    std::swap(zStart, zEnd);
  }
  const int64_t W = buffer.width, H = buffer.height;
  if (xEnd < 0 || xStart >= W || y < 0 || y >= H) return;
  uint32_t* words = x3d::interleavedWords(buffer);
  if (!words) return;
  Band band;
  if (drawMode == 0) {
    band = kOpaque;
  } else if (drawMode == 2) {
    // transparency is the weight of the texel, not of the background: under 32 draws nothing, 128
    // mixes evenly and 225 upward is opaque.
    if (transparency < 32) return;
    if (transparency <= 96) {
      band = kQuarter;
    } else if (transparency <= 160) {
      band = kHalf;
    } else if (transparency <= 224) {
      band = kThreeQuarter;
    } else {
      band = kOpaque;
    }
  } else {
    return;  // the key-colour and other 2D modes have no meaning in 3D
  }
  TexelSource src;
  if (!texelSource(texture, src)) return;
  // Brings depth into the byte range chosen by X3DCLEAR: depth 1600 is 409600 in 8.8, and with
  // param1 at 4 it becomes 25600, byte 100. The cap of 62 keeps the shift defined for a 64-bit
  // value.
  const uint32_t shift = std::min<uint32_t>(buffer.param1, 62);
  zStart >>= shift;
  zEnd >>= shift;
  if (zStart == 0) zStart = 1;
  if (zEnd == 0) zEnd = 1;
  // Steps are worked out over the full length before cropping, so the texture does not slide when
  // a span crosses the frame edge. Dividing by n, not n - 1, stops short of the end: 64 texels on
  // 64 pixels finish at column 63, where reaching 64 would wrap to column 0.
  const int64_t n = xEnd - xStart + 1;
  const int64_t du = (uEnd - uStart) / n, dv = (vEnd - vStart) / n, dz = (zEnd - zStart) / n;
  int64_t u = uStart, v = vStart, z = zStart;
  xEnd = std::min(xEnd, W - 1);
  if (xStart < 0) {
    u += du * -xStart;
    v += dv * -xStart;
    z += dz * -xStart;
    xStart = 0;
  }
  uint32_t* row = words + 2 * y * W;
  switch (band) {
    case kOpaque: spanBand<kOpaque>(row, xStart, xEnd, src, u, v, z, du, dv, dz); break;
    case kQuarter: spanBand<kQuarter>(row, xStart, xEnd, src, u, v, z, du, dv, dz); break;
    case kHalf: spanBand<kHalf>(row, xStart, xEnd, src, u, v, z, du, dv, dz); break;
    case kThreeQuarter: spanBand<kThreeQuarter>(row, xStart, xEnd, src, u, v, z, du, dv, dz); break;
  }
}

inline double clampScreen(double v) {
  return std::clamp(v, -static_cast<double>(kScreenLimit), static_cast<double>(kScreenLimit));
}

inline int64_t fixed(double v) { return x3d::truncClamp(v * 256, kFixedLimit); }

// A vertex of the raster stage: screen position and values in 8.8 fixed point.
struct Fixed {
  int64_t x, y, z, u, v;
};

struct Edge {
  int64_t x, z, u, v;
  int64_t sx, sz, su, sv;
  // to must not lie above from. From y 10 to 19 with x moving 100 pixels, the step is 25600 * 256
  // / 2560, or 10 pixels a row, so the last row stands at 90. The row itself is not stored, so the
  // caller has to keep track of it.
  void start(const Fixed& from, const Fixed& to) {
    x = from.x;
    z = from.z;
    u = from.u;
    v = from.v;
    const int64_t div = to.y - from.y + 256;  // keeps the divisor positive and the edge short of its end
    sx = ((to.x - from.x) * 256) / div;
    sz = ((to.z - from.z) * 256) / div;
    su = ((to.u - from.u) * 256) / div;
    sv = ((to.v - from.v) * 256) / div;
  }
  void advance(int64_t rows) {
    x += sx * rows;
    z += sz * rows;
    u += su * rows;
    v += sv * rows;
  }
};

void rasterRows(RESOURCE& buffer, const RESOURCE& texture, int64_t first, int64_t endExclusive, Edge& shortEdge,
                Edge& longEdge, int32_t drawMode, unsigned char transparency) {
  for (int64_t row = first; row < endExclusive; ++row) {
    textureSpan(buffer, texture, row, shortEdge.x >> 8, (longEdge.x >> 8) + 1, shortEdge.u, shortEdge.v, longEdge.u,
                longEdge.v, shortEdge.z, longEdge.z, drawMode, transparency);
    shortEdge.advance(1);
    longEdge.advance(1);
  }
}

inline bool finitePoint(const VECTOR& p) { return x3d::finite3(p.x, p.y, p.z); }

inline VECTOR cut(const VECTOR& from, const VECTOR& to, double t) { return from + (to - from) * t; }

}  // namespace

// u, v and z arrive already in 8.8, so column 3 is 768, while y, xStart and xEnd are plain pixels.
void RESOURCE::X3DTEXTURELINE(RESOURCE& texture, int32_t y, int32_t xStart, int32_t xEnd, int32_t uStart,
                              int32_t vStart, int32_t uEnd, int32_t vEnd, int32_t zStart, int32_t zEnd,
                              int32_t drawMode, uint32_t /*keyColour*/, unsigned char transparency) {
  textureSpan(*this, texture, y, xStart, xEnd, uStart, vStart, uEnd, vEnd, zStart, zEnd, drawMode, transparency);
}

// Works by recursion on split: level 0 clips at the near plane, levels below 4 may cut the
// triangle in four, and level 4 is drawn as it is. Pieces are passed on as visible from both
// sides, because the facing test was made on the whole triangle. Clipping writes into point and
// tPoint, so a caller that needs its corners again must pass copies.
void RESOURCE::X3DTEXTURE3SKIN(RESOURCE& texture, VECTOR* point, VECTOR* tPoint, bool visibleFront, bool visibleBack,
                               int32_t drawMode, uint32_t keyColour, unsigned char transparency, VECTOR* normal,
                               double facing, double tilt, int32_t split) {
  ++param2;
  if (!point || !tPoint) return;
  VECTOR* P = point;
  VECTOR* T = tPoint;
  for (int i = 0; i < 3; ++i) {
    if (!finitePoint(P[i]) || !finitePoint(T[i])) return;
  }
  // A triangle without area has no face to show.
  const VECTOR cross = (P[1] - P[0]) % (P[2] - P[0]);
  if (cross.LEN() == 0) return;

  VECTOR N;
  VECTOR* faceNormal = normal;
  if (split < 4 || !visibleFront || !visibleBack) {
    // A null normal, or -100 in facing or tilt, asks for all three to be worked out here.
    // Recursive calls hand the results on, so the pieces keep the tilt of the whole triangle.
    if (!normal || facing == -100 || tilt == -100) {
      N = cross % 1.0;
      facing = (N * P[0]) / P[0].LEN();
      tilt = N * VECTOR(0, 0, 1);
      faceNormal = &N;
    }
  }
  if (!visibleFront || !visibleBack) {
    const bool back = facing <= 0;
    if (!((!back && visibleFront) || (back && visibleBack))) return;
  }

  if (split == 0) {
    constexpr double kNear = 8;
    int nearCount = 0;
    for (int i = 0; i < 3; ++i) nearCount += P[i].z <= kNear ? 1 : 0;
    if (nearCount == 3) return;
    if (nearCount == 2) {
      const int f = P[0].z > kNear ? 0 : (P[1].z > kNear ? 1 : 2);
      const VECTOR F = P[f], TF = T[f];
      for (int i = 0; i < 3; ++i) {
        if (i == f) continue;
        // The far corner F stays and the other two move to the near plane: from z 40 to z -24, t
        // is 32 / 64, the midpoint at z 8.
        const double t = (F.z - kNear) / (F.z - P[i].z);
        T[i] = cut(TF, T[i], t);
        P[i] = cut(F, P[i], t);
      }
    } else if (nearCount == 1) {
      const int n = P[0].z <= kNear ? 0 : (P[1].z <= kNear ? 1 : 2);
      static constexpr int kOthers[3][2] = {{1, 2}, {0, 2}, {1, 0}};
      const int a = kOthers[n][0], b = kOthers[n][1];
      const VECTOR PN = P[n], PA = P[a], PB = P[b], TN = T[n], TA = T[a], TB = T[b];
      const double ta = (PN.z - kNear) / (PN.z - PA.z), tb = (PN.z - kNear) / (PN.z - PB.z);
      const VECTOR CA = cut(PN, PA, ta), CB = cut(PN, PB, tb), TCA = cut(TN, TA, ta), TCB = cut(TN, TB, tb);
      // One corner behind the plane leaves four sides, which are split round the midpoint M into
      // three triangles.
      const VECTOR M = PB + (PA - PB) / 2, TM = TB + (TA - TB) / 2;
      const VECTOR pieces[3][3] = {{CA, PA, M}, {CB, CA, M}, {CB, M, PB}};
      const VECTOR texels[3][3] = {{TCA, TA, TM}, {TCB, TCA, TM}, {TCB, TM, TB}};
      for (int k = 0; k < 3; ++k) {
        P[n] = pieces[k][0];
        P[a] = pieces[k][1];
        P[b] = pieces[k][2];
        T[n] = texels[k][0];
        T[a] = texels[k][1];
        T[b] = texels[k][2];
        // Starting at split 1 skips the near test, as the pieces are already cut.
        X3DTEXTURE3SKIN(texture, P, T, true, true, drawMode, keyColour, transparency, faceNormal, facing, tilt, 1);
      }
      return;
    }
  } else {
    // Without near clipping a point at or behind the eye cannot be projected.
    for (int i = 0; i < 3; ++i) {
      if (P[i].z <= 0) return;
    }
  }
  // Clipping huge points can overflow to infinities; such a triangle has no place on screen.
  for (int i = 0; i < 3; ++i) {
    if (!finitePoint(P[i]) || !finitePoint(T[i])) return;
  }

  const int64_t W = width, H = height;
  double SX[3], SY[3];
  for (int i = 0; i < 3; ++i) {
    SX[i] = clampScreen(static_cast<double>(W / 2) + P[i].x * 256 / P[i].z);
    SY[i] = clampScreen(static_cast<double>(H / 2) + P[i].y * 256 / P[i].z);
    if (SX[i] != SX[i] || SY[i] != SY[i]) return;
  }

  if (split < 4) {
    auto spread = [](double d) {
      const auto i = static_cast<int64_t>(d);
      return i < 0 ? -i : i;
    };
    // Texels are stepped linearly across the screen, so large slanted triangles are cut up to
    // limit the distortion. m is the longest screen extent in units of 64 pixels, and a tilt of 1
    // or -1 cancels it. An extent of 640 at tilt 0.5 gives 10 - 5 = 5, above split 0, so it is
    // cut; pieces of extent 320 give 5 - 2 = 3 at split 1 and are cut again; at 160, 2 - 1 = 1 is
    // not above 2 and they are drawn.
    int64_t m = std::max({int64_t{1}, spread(SX[0] - SX[1]), spread(SX[0] - SX[2]), spread(SX[2] - SX[1]),
                          spread(SY[0] - SY[1]), spread(SY[0] - SY[2]), spread(SY[2] - SY[1])}) /
                64;
    const int64_t turned = x3d::truncClamp(static_cast<double>(m) * tilt, kFixedLimit);
    const int64_t oblique = m - (turned < 0 ? -turned : turned);
    if (split < oblique) {
      // Midpoints are taken in space, not on screen, so each one keeps its exact texel after
      // projection, and neighbouring pieces share them.
      const VECTOR M01 = P[0] + (P[1] - P[0]) / 2, M12 = P[1] + (P[2] - P[1]) / 2, M20 = P[2] + (P[0] - P[2]) / 2;
      const VECTOR U01 = T[0] + (T[1] - T[0]) / 2, U12 = T[1] + (T[2] - T[1]) / 2, U20 = T[2] + (T[0] - T[2]) / 2;
      VECTOR parts[4][3] = {{P[0], M01, M20}, {M01, P[1], M12}, {M20, M12, P[2]}, {M01, M12, M20}};
      VECTOR texels[4][3] = {{T[0], U01, U20}, {U01, T[1], U12}, {U20, U12, T[2]}, {U01, U12, U20}};
      for (int k = 0; k < 4; ++k) {
        X3DTEXTURE3SKIN(texture, parts[k], texels[k], true, true, drawMode, keyColour, transparency, faceNormal,
                        facing, tilt, split + 1);
      }
      return;
    }
  }

  int order[3] = {0, 1, 2};
  std::stable_sort(order, order + 3, [&](int l, int r) { return SY[l] < SY[r]; });
  const int top = order[0], mid = order[1], bottom = order[2];
  if (SY[top] >= static_cast<double>(H) || SY[bottom] < 0) return;
  if (SX[0] < 0 && SX[1] < 0 && SX[2] < 0) return;
  const double wd = static_cast<double>(W);
  if (SX[0] >= wd && SX[1] >= wd && SX[2] >= wd) return;

  Fixed v[3];
  for (int i = 0; i < 3; ++i) {
    v[i] = {fixed(SX[i]), fixed(SY[i]), fixed(P[i].z), fixed(T[i].x), fixed(T[i].y)};
  }
  const Fixed &vt = v[top], &vm = v[mid], &vb = v[bottom];
  Edge longEdge, shortEdge;
  longEdge.start(vt, vb);
  shortEdge.start(vt, vm);

  // Upper part: from the top row down to the middle vertex's row (not included).
  int64_t first = vt.y >> 8;
  int64_t end = vm.y >> 8;
  if (first < 0) {
    // Only worth walking down when the upper part reaches the frame; that also keeps the walk
    // within the edges' own length.
    if (end > 0) {
      longEdge.advance(-first);
      shortEdge.advance(-first);
    }
    first = 0;
  }
  // A middle vertex below the frame still leaves the upper part its last row.
  if (end > H) end = H;
  rasterRows(*this, texture, first, end, shortEdge, longEdge, drawMode, transparency);

  // Lower part: the short edge runs from the middle vertex to the bottom one.
  shortEdge.start(vm, vb);
  first = vm.y >> 8;
  int64_t last = std::min<int64_t>(vb.y >> 8, H - 1);
  // The long edge is started afresh because the upper part may have stopped at the frame's edge or
  // been skipped. Its advance counts rows from the top vertex: with the top at row -20 and the
  // middle at -5, it moves 20 rows and the short edge 5, and both stand at row 0.
  longEdge.start(vt, vb);
  if (first < 0) {
    shortEdge.advance(-first);
    longEdge.advance(-(vt.y >> 8));
    first = 0;
  } else {
    longEdge.advance(first - (vt.y >> 8));
  }
  // last + 1 includes the bottom row. The middle row is drawn only here, so translucent texels are
  // not mixed into it twice.
  rasterRows(*this, texture, first, last + 1, shortEdge, longEdge, drawMode, transparency);
}

// Four triangles meet at the midpoint of the diagonal from point 0 to point 3, so the corners must
// come in rows: 0 and 1, then 2 and 3.
void RESOURCE::X3DTEXTURE4SKIN(RESOURCE& texture, const VECTOR* point, const VECTOR* tPoint, bool visibleFront,
                               bool visibleBack, int32_t drawMode, uint32_t keyColour, unsigned char transparency,
                               VECTOR* normal, double facing, double tilt, int32_t split) {
  if (!point || !tPoint) return;
  const VECTOR* P = point;
  const VECTOR* T = tPoint;
  const VECTOR C = P[0] + (P[3] - P[0]) / 2;
  const VECTOR TC = T[0] + (T[3] - T[0]) / 2;
  static constexpr int kCorners[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
  for (const auto& corner : kCorners) {
    VECTOR tri[3] = {P[corner[0]], P[corner[1]], C};
    VECTOR tex[3] = {T[corner[0]], T[corner[1]], TC};
    X3DTEXTURE3SKIN(texture, tri, tex, visibleFront, visibleBack, drawMode, keyColour, transparency, normal, facing,
                    tilt, split);
  }
}

void RESOURCE::X3DTEXTURE4(RESOURCE& texture, const VECTOR* point, bool visibleFront, bool visibleBack,
                           int32_t drawMode, uint32_t keyColour, unsigned char transparency, VECTOR* normal,
                           double facing, double tilt, int32_t split) {
  const double w = texture.width, h = texture.height;
  // Point 1 lies along the texture's width from point 0, point 2 along its height, and point 3
  // opposite.
  const VECTOR T[4] = {{0, 0, 0}, {w, 0, 0}, {0, h, 0}, {w, h, 0}};
  X3DTEXTURE4SKIN(texture, point, T, visibleFront, visibleBack, drawMode, keyColour, transparency, normal, facing,
                  tilt, split);
}

}  // namespace zrv::nerrix
