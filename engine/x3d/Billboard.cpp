// Perspective-exact textured billboards on a layered target: the node's own image takes the
// colour, child 0 gives the projection size, child 2 holds a 32-bit depth per pixel and child 3 a
// run layer that lets later spans skip what nearer billboards already cover.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/data/Resource.h"
#include "engine/data/Vector.h"
#include "engine/x3d/Layers.h"

namespace zrv::nerrix {

namespace {

// Draws billboards whose texels and depth come from the plane of a reference triangle, while a
// separate outline decides which pixels are walked. X3DFAT and X3DFAT4 collect views of the target
// and texture, fatClip cuts the outline at kFatNear, fatTriangle projects it and walks its rows,
// and fatLine fills a row from sampleAt. Because the plane stays uncut, clipped corners need no
// texture coordinates. The depth and run layers carry over from call to call, and a pixel is drawn
// only where its stored depth is larger than the new one.
constexpr double kFatNear = 50;
constexpr double kFatScreenLimit = static_cast<double>(int64_t{1} << 30);

struct FatTarget {
  uint32_t* colour = nullptr;
  int64_t colourCount = 0;
  x3d::Layer depth;
  x3d::Layer run;
  int64_t W = 0, H = 0;    // the node's own size, for spans
  int64_t W0 = 0, H0 = 0;  // child 0's size, for projection
};

bool fatTarget(const RESOURCE& node, FatTarget& t) {
  const RESOURCE* size = x3d::childAt(node, 0);
  const RESOURCE* depth = x3d::childAt(node, 2);
  const RESOURCE* run = x3d::childAt(node, 3);
  if (!size || !depth || !run) return false;
  x3d::Layer own = x3d::layerOf(node);
  t.colour = own.words;
  t.colourCount = own.count;
  t.depth = x3d::layerOf(*depth);
  t.run = x3d::layerOf(*run);
  t.W = node.width;
  t.H = node.height;
  t.W0 = size->width;
  t.H0 = size->height;
  return t.colour && t.depth.words && t.run.words && t.W > 0 && t.H > 0 && t.W0 > 0 && t.H0 > 0;
}

struct FatTexture {
  const uint32_t* texels = nullptr;
  int64_t count = 0;
  int shift = 1, shiftH = 1;
  int64_t maxU = 0, maxV = 0;  // highest column and row that stay inside the texture
  double u0 = 0, v0 = 0, du = 0, dv = 0;
};

// Gives the exponent of a power-of-two side from 2 to 2048, so 64 gives 6; any other side gives 1,
// and maxU or maxV then shrinks to 1 or 0.
int log2Of(int32_t side) {
  for (int s = 1; s <= 11; ++s) {
    if (side == (1 << s)) return s;
  }
  return 1;
}

bool fatTexture(const RESOURCE& texture, bool mirror, FatTexture& t) {
  const int32_t w = texture.width, h = texture.height;
  t.count = x3d::blockWords(texture);
  if (w < 1 || h < 1 || t.count < 1) return false;
  t.texels = texture.longData;
  t.shift = log2Of(w);
  t.shiftH = log2Of(h);
  t.maxU = std::min<int64_t>((int64_t{1} << t.shift) - 1, w - 1);
  t.maxV = std::min<int64_t>((int64_t{1} << t.shiftH) - 1, h - 1);
  if (!mirror) {
    t.u0 = 0;
    t.v0 = 0;
    t.du = w;  // from column 0 to w - 1, inclusive
    t.dv = h;
  } else {
    t.u0 = w - 1;
    t.v0 = h - 1;
    t.du = 0 - (w - 1) + 1;
    t.dv = 0 - (h - 1) + 1;
  }
  return true;
}

// The plane of the reference triangle, as three linear forms over a screen offset (dx, dy):
// a/c runs along R0->R2 and b/c along R0->R1.
struct Plane {
  VECTOR A, B, C;
  double z0 = 0, z1 = 0, z2 = 0;
};

// Dividing z by 256, the projection scale, makes (dx, dy, 1) the eye ray through a pixel offset.
// The three cross products then solve for where that ray meets the plane, as shares of the two
// edges. z0 to z2 keep the undivided depth, which sampleAt blends by those shares.
Plane planeOf(const VECTOR* R) {
  VECTOR S[3];
  for (int i = 0; i < 3; ++i) {
    double z = R[i].z / 256;
    if (z == 0) z = 1;
    S[i] = VECTOR(R[i].x, R[i].y, z);
  }
  const VECTOR e1 = S[1] - S[0], e2 = S[0] - S[2];
  Plane p;
  p.A = S[0] % e1;
  p.B = S[0] % e2;
  p.C = e2 % e1;
  p.z0 = R[0].z;
  p.z1 = R[1].z;
  p.z2 = R[2].z;
  return p;
}

struct Sample {
  double u, v, depth;
};

Sample sampleAt(const Plane& p, const FatTexture& tex, double dx, double dy, double zMin, double zMax) {
  const VECTOR d(dx, dy, 1);
  const double a = p.A * d, b = p.B * d;
  double c = p.C * d;
  // c is 0 when the ray runs parallel to the plane; 1 avoids the division by zero and the clamps
  // below bound the result.
  if (c == 0) c = 1;
  const double alongR2 = a / c, alongR1 = b / c;
  // Columns run toward the second point and rows toward the third, as the texture corners say.
  Sample s;
  s.u = std::clamp(tex.u0 + tex.du * alongR1, 0.0, static_cast<double>(tex.maxU));
  s.v = std::clamp(tex.v0 + tex.dv * alongR2, 0.0, static_cast<double>(tex.maxV));
  double depth = p.z0 + alongR1 * (p.z1 - p.z0) + alongR2 * (p.z2 - p.z0);
  // NaN passes through std::clamp unchanged, so depth is replaced before its clamp and u and v
  // after theirs.
  if (!(depth == depth)) depth = zMax;
  s.depth = std::clamp(depth, zMin, zMax);
  if (!(s.u == s.u)) s.u = 0;
  if (!(s.v == s.v)) s.v = 0;
  return s;
}

// One billboard span: exact texel and depth every 8 pixels, linear in between; hidden pixels
// covered by a recorded run let the walk jump to the run's end.
void fatLine(FatTarget& t, const Plane& plane, const FatTexture& tex, int64_t xStart, int64_t xEnd, int64_t row,
             double zMin, double zMax) {
  xEnd += 2;
  xStart = std::max<int64_t>(xStart, 0);
  xEnd = std::min<int64_t>(xEnd, t.W - 1);
  if (row < 0 || row > t.H - 1) return;
  const double dy = static_cast<double>(row - t.H / 2);
  const int64_t rowBase = row * t.W;
  auto dxOf = [&](int64_t col) { return static_cast<double>(col - t.W / 2); };
  int64_t col = xStart;
  Sample cur = sampleAt(plane, tex, dxOf(col), dy, zMin, zMax);
  bool firstSegment = true;
  while (col <= xEnd) {
    const Sample end = sampleAt(plane, tex, dxOf(col + 8), dy, zMin, zMax);
    const double su = (end.u - cur.u) / 8, sv = (end.v - cur.v) / 8, sz = (end.depth - cur.depth) / 8;
    // The first 8 pixels of a span record 0, which means no run; later ones record its last
    // column. For columns 10 to 60, pixels 18 to 60 that pass the depth test hold 60.
    const uint32_t runValue = firstSegment ? 0 : static_cast<uint32_t>(xEnd);
    bool jumped = false;
    for (int k = 0; k < 8 && col <= xEnd; ++k, ++col) {
      cur.u += su;
      cur.v += sv;
      cur.depth += sz;
      const int64_t i = rowBase + col;
      if (i >= t.depth.count || i >= t.run.count || i >= t.colourCount) continue;
      const double depth = std::clamp(cur.depth, 0.0, 4294967295.0);
      const uint32_t newDepth = static_cast<uint32_t>(depth);
      // Equal depth keeps the pixel drawn first.
      if (t.depth.words[i] > newDepth) {
        t.depth.words[i] = newDepth;
        const int64_t tu = std::clamp<int64_t>(static_cast<int64_t>(cur.u), 0, tex.maxU);
        const int64_t tv = std::clamp<int64_t>(static_cast<int64_t>(cur.v), 0, tex.maxV);
        const int64_t index = (tv << tex.shift) + tu;
        if (index < tex.count) t.colour[i] = tex.texels[index];
        t.run.words[i] = runValue;
      } else {
        const int64_t r = t.run.words[i];
        // A jump costs a fresh sampleAt, so it must gain at least 6 columns. At column 20 a run
        // value of 60 moves the walk to 60, or ends it when this span stops before 60.
        if (r != 0 && r > col + 5) {
          if (r > xEnd) return;
          col = r;
          cur = sampleAt(plane, tex, dxOf(col), dy, zMin, zMax);
          jumped = true;
          break;
        }
      }
    }
    firstSegment = false;
    // The exact sample drops the rounding gathered over 8 additions; after a jump cur already
    // belongs to the new column.
    if (!jumped) cur = end;
  }
}

void fatTriangle(FatTarget& t, const VECTOR* P, const VECTOR* R, const FatTexture& tex, uint32_t depthShift) {
  double zMin = std::min({P[0].z, P[1].z, P[2].z});
  const double zMax = std::max({P[0].z, P[1].z, P[2].z});
  if (!(zMax > 0)) return;
  if (zMin <= 0) zMin = 1;
  // Drops a triangle whose nearest corner lies beyond 2^depthShift, 4096 for a shift of 12.
  if (depthShift < 63 && zMin > std::ldexp(1.0, static_cast<int>(depthShift))) return;
  for (int i = 0; i < 3; ++i) {
    if (R[i].z == 0 || P[i].z <= 0) return;  // a point at or behind the eye cannot be projected
  }
  const Plane plane = planeOf(R);
  double SX[3], SY[3];
  for (int i = 0; i < 3; ++i) {
    SX[i] = std::clamp(static_cast<double>(t.W0 / 2) + P[i].x / P[i].z * 256, -kFatScreenLimit, kFatScreenLimit);
    SY[i] = std::clamp(static_cast<double>(t.H0 / 2) + P[i].y / P[i].z * 256, -kFatScreenLimit, kFatScreenLimit);
  }
  const double w0 = static_cast<double>(t.W0), h0 = static_cast<double>(t.H0);
  if (SX[0] < 0 && SX[1] < 0 && SX[2] < 0) return;
  if (SX[0] >= w0 && SX[1] >= w0 && SX[2] >= w0) return;
  int order[3] = {0, 1, 2};
  std::stable_sort(order, order + 3, [&](int l, int r) { return SY[l] < SY[r]; });
  const int top = order[0], mid = order[1], bottom = order[2];
  if (SY[top] > h0 || SY[bottom] < 0) return;
  // Dividing by dy + 1 spreads the move over the rows counted inclusively. From y 10 to 19 with dx
  // 50 that is 5 per row, and as runRows steps before it draws, row 19 lands on the full 50.
  auto slope = [](double dx, double dy) { return dy + 1 == 0 ? 0.0 : dx / (dy + 1); };
  const double slopeLong = slope(SX[bottom] - SX[top], SY[bottom] - SY[top]);
  auto runRows = [&](int64_t first, int64_t last, double& xShort, double& xLong, double slopeShort) {
    if (first < 0) {
      xShort += slopeShort * static_cast<double>(-first);
      xLong += slopeLong * static_cast<double>(-first);
      first = 0;
    }
    last = std::min<int64_t>(last, t.H0 - 1);
    for (int64_t row = first; row <= last; ++row) {
      xShort += slopeShort;
      xLong += slopeLong;
      const double lo = std::clamp(std::min(xShort, xLong), -kFatScreenLimit, kFatScreenLimit);
      const double hi = std::clamp(std::max(xShort, xLong), -kFatScreenLimit, kFatScreenLimit);
      fatLine(t, plane, tex, static_cast<int64_t>(lo), static_cast<int64_t>(hi), row, zMin, zMax);
    }
  };
  double xShort = SX[top], xLong = SX[top];
  runRows(static_cast<int64_t>(SY[top]), static_cast<int64_t>(SY[mid]), xShort, xLong,
          slope(SX[mid] - SX[top], SY[mid] - SY[top]));
  xShort = SX[mid];
  // The upper pass has already stepped xLong past this point. With the top at 10 and the middle at
  // 14 it took 5 steps; restarting at 4 lets the first step below bring row 14 to the same column.
  xLong = SX[top] + (SY[mid] - SY[top]) * slopeLong;
  runRows(static_cast<int64_t>(SY[mid]), static_cast<int64_t>(SY[bottom]), xShort, xLong,
          slope(SX[bottom] - SX[mid], SY[bottom] - SY[mid]));
}

// from and to must lie on different sides of the near plane, which keeps the divisor from being 0.
// From z 150 to z -50 the factor is 100 / 200, giving the midpoint at z 50.
inline VECTOR atNear(const VECTOR& from, const VECTOR& to) {
  return from + (to - from) * ((from.z - kFatNear) / (from.z - to.z));
}

void fatClip(FatTarget& t, const VECTOR* P, const VECTOR* R, const FatTexture& tex, uint32_t depthShift) {
  for (int i = 0; i < 3; ++i) {
    if (!x3d::finite3(P[i].x, P[i].y, P[i].z) || !x3d::finite3(R[i].x, R[i].y, R[i].z)) return;
  }
  bool visible[3];
  int hidden = 0;
  for (int i = 0; i < 3; ++i) {
    visible[i] = P[i].z > kFatNear;
    hidden += visible[i] ? 0 : 1;
  }
  if (hidden == 3) return;
  if (hidden == 0) {
    fatTriangle(t, P, R, tex, depthShift);
    return;
  }
  if (hidden == 1) {
    const int h = !visible[0] ? 0 : (!visible[1] ? 1 : 2);
    const int a = h == 0 ? 1 : 0, b = h == 2 ? 1 : 2;
    const VECTOR CA = atNear(P[a], P[h]), CB = atNear(P[b], P[h]);
    VECTOR first[3], second[3];
    // With one corner hidden a four-sided shape remains, drawn as a, b, CB and then a, CB, CA;
    // both take the uncut R as their plane, so the texture runs on across the seam.
    first[a] = P[a];
    first[b] = P[b];
    first[h] = CB;
    second[a] = P[a];
    second[b] = CB;
    second[h] = CA;
    fatTriangle(t, first, R, tex, depthShift);
    fatTriangle(t, second, R, tex, depthShift);
    return;
  }
  const int a = visible[0] ? 0 : (visible[1] ? 1 : 2);
  VECTOR cut[3] = {P[0], P[1], P[2]};
  for (int i = 0; i < 3; ++i) {
    if (i != a) cut[i] = atNear(P[a], P[i]);
  }
  fatTriangle(t, cut, R, tex, depthShift);
}

}  // namespace

void RESOURCE::X3DFAT(const VECTOR* point, RESOURCE& texture, bool mirror) {
  FatTarget t;
  FatTexture tex;
  if (!point || !fatTarget(*this, t) || !fatTexture(texture, mirror, tex)) return;
  fatClip(t, point, point, tex, param1);
}

// The second triangle is drawn on the plane of the first, where a/c and b/c add up to more than 1.
// Point 3 therefore has to lie in that plane opposite point 0 for the last texture corner to meet
// it.
void RESOURCE::X3DFAT4(const VECTOR* point, RESOURCE& texture, bool mirror) {
  FatTarget t;
  FatTexture tex;
  if (!point || !fatTarget(*this, t) || !fatTexture(texture, mirror, tex)) return;
  const VECTOR first[3] = {point[0], point[1], point[2]};
  const VECTOR second[3] = {point[1], point[2], point[3]};
  fatClip(t, first, first, tex, param1);
  fatClip(t, second, first, tex, param1);
}

}  // namespace zrv::nerrix
