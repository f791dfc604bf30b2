// The engine's software 3D renderer per frame at 640 x 480 and 1024 x 768: a textured cube (24
// triangles) and a 128 x 128-cell terrain, each with X3DCLEAR and X3DRENDER, beside a plain
// software rasteriser written here (affine textured triangles with a 32-bit depth test, the same
// camera-space triangles and texture, the same clear and modulate passes). X3DCLEAR and X3DRENDER
// alone run beside plain loops over the same words. With SDL2, SDL_RenderGeometry of the same
// triangles into a software renderer (no depth test) is reported beside them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/BenchSize.h"
#include "engine/data/Resource.h"
#include "engine/data/Vector.h"

#if ZRV_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

using namespace zrv::nerrix;

// Draws the same scenes through the engine, through PlainFrame and, where SDL2 is built in,
// through SDL. The cube's triangle list goes to all of them. The terrain is drawn by the engine
// straight from its maps, and the others get triangles rebuilt from the cells that one engine
// frame marked in the view map. A frame in the engine and in PlainFrame is a clear, the triangles
// and then the pass that multiplies colour by light. Textures, buffers and triangle lists are made
// before the timed loops.
constexpr int32_t kTex = 64;
const int32_t kCells = zrv::benchSize(128, 16);

// A checkerboard of 8 x 8 texel squares, stored row by row: texel (0, 0) gives an even sum and
// 0xE0A020, texel (8, 0) an odd one and 0x2060C0.
RESOURCE makeTexture() {
  RESOURCE t(kTex, kTex, "texture");
  for (int32_t y = 0; y < kTex; ++y)
    for (int32_t x = 0; x < kTex; ++x) t.longData[y * kTex + x] = ((x / 8 + y / 8) % 2) ? 0x2060C0 : 0xE0A020;
  return t;
}

// Corners in camera space, with z growing away from the viewer, and for each corner its texture
// position in texels, of which only x and y are read here.
struct Tri {
  VECTOR p[3];
  VECTOR t[3];
};

// The cube's faces as camera-space triangles, split around each face's centre as the quad routine does.
std::vector<Tri> cubeTriangles() {
  MATRIX a, b;
  a.SET_ROTATE_Y(0.6);
  b.SET_ROTATE_X(0.42);
  const MATRIX m = a % b;
  // Bits 0, 1 and 2 of the index choose the sign of x, y and z, so corner 5 is (120, -120, 120)
  // before turning. The shift by 420 keeps the whole cube in front of the viewer: a corner is
  // about 208 from the centre, so z stays above 200 and the near test rejects nothing.
  auto corner = [&](int i) {
    VECTOR q = m % VECTOR((i & 1) ? 120 : -120, (i & 2) ? 120 : -120, (i & 4) ? 120 : -120);
    q.z += 420;
    return q;
  };
  // Each face lists its corners row by row, matching the texture corners in T, so entries 0 and 3
  // are opposite each other.
  static constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 6, 2},
                                       {1, 5, 3, 7}, {4, 5, 0, 1}, {2, 3, 6, 7}};
  const double w = kTex;
  std::vector<Tri> out;
  for (const auto& f : kFaces) {
    const VECTOR P[4] = {corner(f[0]), corner(f[1]), corner(f[2]), corner(f[3])};
    const VECTOR T[4] = {{0, 0, 0}, {w, 0, 0}, {0, w, 0}, {w, w, 0}};
    // The middle of the diagonal is the face's centre; in the texture that is (32, 32).
    const VECTOR C = P[0] + (P[3] - P[0]) / 2, TC = T[0] + (T[3] - T[0]) / 2;
    // The pairs walk around the edge of the face, 0-1-3-2-0, and each edge forms a triangle with
    // the centre: 4 for each of 6 faces gives 24.
    static constexpr int kPairs[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    for (const auto& e : kPairs) out.push_back({{P[e[0]], P[e[1]], C}, {T[e[0]], T[e[1]], TC}});
  }
  return out;
}

// ---- The plain rasteriser: colour, 32-bit depth and light arrays, edge functions per pixel. ----

struct PlainFrame {
  // Declared before the arrays because members are initialised in this order and the array sizes
  // are computed from w and h.
  int w, h;
  std::vector<uint32_t> colour, depth, light, out;
  PlainFrame(int width, int height)
      : w(width), h(height), colour(size_t(w) * h), depth(size_t(w) * h), light(size_t(w) * h), out(size_t(w) * h) {}
  // Depth starts at the largest value, so the first triangle to reach a pixel passes the depth
  // test.
  void clear(uint32_t c, uint32_t l) {
    std::fill(colour.begin(), colour.end(), c);
    std::fill(depth.begin(), depth.end(), 0xFFFFFFFFu);
    std::fill(light.begin(), light.end(), l);
  }
  // Multiplies each 8-bit channel by its light and drops the low 8 bits. Full light therefore
  // darkens slightly: 255 * 255 >> 8 is 254.
  void modulate() {
    for (size_t i = 0; i < out.size(); ++i) {
      const uint32_t c = colour[i], l = light[i];
      out[i] = ((((c >> 16) & 255) * ((l >> 16) & 255)) >> 8) << 16 |
               ((((c >> 8) & 255) * ((l >> 8) & 255)) >> 8) << 8 | (((c & 255) * (l & 255)) >> 8);
    }
  }
  // Projects the corners, then tests each pixel of the bounding box against the three edges. Depth
  // and texture position are blended with the same weights, linearly on the screen and without
  // perspective correction.
  void triangle(const Tri& t, const uint32_t* tex) {
    double sx[3], sy[3];
    for (int i = 0; i < 3; ++i) {
      // One corner this close drops the whole triangle; there is no clipping, and the test also
      // keeps the divisions below away from zero and negative depths.
      if (t.p[i].z <= 8) return;
      // At width 640 a point with x = 120 and z = 300 lands at 320 + 102.4 = 422.4.
      sx[i] = w / 2 + t.p[i].x * 256 / t.p[i].z;
      sy[i] = h / 2 + t.p[i].y * 256 / t.p[i].z;
    }
    const double area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    // A triangle seen edge-on covers no area and would make the division below fail.
    if (area == 0) return;
    // The box is cut to the screen, which keeps the array indices in range; for a triangle wholly
    // outside, a lower bound passes its upper one and the loops do not run.
    const int x0 = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]}))));
    const int x1 = std::min(w - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
    const int y0 = std::max(0, int(std::floor(std::min({sy[0], sy[1], sy[2]}))));
    const int y1 = std::min(h - 1, int(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
    // The area is signed, so scaling by it makes the weights positive inside for either winding,
    // and back faces are drawn too.
    const double inv = 1 / area;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        // The weight of corner 0 is the area spanned by the pixel centre and the other two
        // corners, as a share of the whole: 1 at corner 0 and 0 on the opposite edge.
        const double b0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) * inv;
        const double b1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) * inv;
        const double b2 = 1 - b0 - b1;
        // Pixels exactly on an edge count as inside, so triangles sharing that edge leave no gap.
        if (b0 < 0 || b1 < 0 || b2 < 0) continue;
        const auto z = uint32_t(b0 * t.p[0].z + b1 * t.p[1].z + b2 * t.p[2].z);
        const size_t i = size_t(y) * w + x;
        // At equal depth the pixel drawn first stays.
        if (z >= depth[i]) continue;
        // Texture corners reach 64, one past the last texel, so the clamp brings them back to 63.
        const int u = std::clamp(int(b0 * t.t[0].x + b1 * t.t[1].x + b2 * t.t[2].x), 0, kTex - 1);
        const int v = std::clamp(int(b0 * t.t[0].y + b1 * t.t[1].y + b2 * t.t[2].y), 0, kTex - 1);
        depth[i] = z;
        colour[i] = tex[v * kTex + u];
      }
    }
  }
};

void drawEngine(RESOURCE& buffer, RESOURCE& texture, const std::vector<Tri>& tris) {
  for (const Tri& t : tris) {
    // The corners are copied for each call, so the shared list is the same for every frame.
    VECTOR p[3] = {t.p[0], t.p[1], t.p[2]}, q[3] = {t.t[0], t.t[1], t.t[2]};
    buffer.X3DTEXTURE3SKIN(texture, p, q, true, false, 0, 0, 255, nullptr, -100, -100, 0);
  }
}

// The buffer is created once; each iteration then times a complete frame, and reading a pixel of
// the output keeps the work from being optimised away.
void BM_EngineCube(benchmark::State& state) {
  const auto w = int32_t(state.range(0)), h = int32_t(state.range(1));
  RESOURCE texture = makeTexture(), buffer, out(w, h, "out");
  buffer.X3DCREATE(w, h);
  const auto tris = cubeTriangles();
  for (auto _ : state) {
    buffer.X3DCLEAR(0, 0xE0E0FF, 1023);
    drawEngine(buffer, texture, tris);
    buffer.X3DRENDER(out, 0, 0, 0, 0);
    benchmark::DoNotOptimize(out.longData[w * h / 2]);
  }
}

void BM_PlainCube(benchmark::State& state) {
  PlainFrame f(int(state.range(0)), int(state.range(1)));
  RESOURCE texture = makeTexture();
  const auto tris = cubeTriangles();
  for (auto _ : state) {
    f.clear(0, 0xE0E0FF);
    for (const Tri& t : tris) f.triangle(t, texture.longData);
    f.modulate();
    benchmark::DoNotOptimize(f.out[f.out.size() / 2]);
  }
}

// ---- Terrain: one layer of 128 x 128 cells with rolling heights, the viewer inside. ----

struct Terrain {
  RESOURCE geo, tex, rot, none, view, textures;
  MATRIX look, toCamera;
  Terrain()
      : geo(kCells, kCells, "geo"),
        tex(kCells, kCells, "tex"),
        rot(kCells, kCells, "rot"),
        none(kCells, kCells, "none"),
        view(kCells, kCells, "view") {
    for (int32_t z = 0; z < kCells; ++z)
      for (int32_t x = 0; x < kCells; ++x) {
        // The wave runs from 10 to 70 and is stored in bits 8 to 15. At x = 0 the sine is 0, so
        // the value is 40 and the word 0x802880.
        const auto g = uint32_t(40 + 30 * std::sin(x / 5.0) * std::cos(z / 7.0));
        geo.longData[z * kCells + x] = 0x800080 | g << 8;
        tex.longData[z * kCells + x] = 1;
      }
    textures.ADD(RESOURCE(4, 4, "none"));
    textures.ADD(makeTexture());
    // The two rotations undo each other and must change together, or the plain triangles would no
    // longer show the engine's view.
    look.SET_ROTATE_Y(0.3);
    toCamera.SET_ROTATE_Y(-0.3);
  }
  // One frame's terrain; returns the viewer's position with its height on the ground.
  VECTOR draw(RESOURCE& buffer) {
    VECTOR pos(0, 0, 0);
    buffer.X3DTERRAIN(pos, look, toCamera, geo, tex, rot, none, none, none, none, none, none, none, none, none, view,
                      textures, 100, 4, 100, 1, 5000, 80, 60);
    return pos;
  }
  // The same cells' triangles in camera space, for the plain rasteriser: the cells the view map
  // holds after one engine frame.
  std::vector<Tri> triangles(RESOURCE& buffer) {
    // This frame must be drawn first: it fills the view map read below and gives the eye position
    // that the corners are measured from.
    const VECTOR eye = draw(buffer);
    std::vector<Tri> out;
    const int64_t half = (kCells - 1) / 2;
    // Gives corner (cx, cz) of cell (mx, mz) in camera space. The height comes from the cell at
    // that position; past the last row or column there is none, so the cell's own height is used
    // and the border stays flat.
    auto cornerOf = [&](int64_t cx, int64_t cz, int64_t mx, int64_t mz) {
      const bool beyond = cx > mx ? mx >= kCells - 1 : (cz > mz && mz >= kCells - 1);
      const uint32_t px = beyond || cx >= kCells || cz >= kCells ? geo.longData[mz * kCells + mx]
                                                                 : geo.longData[cz * kCells + cx];
      // With 128 cells half is 63, so cell 64 starts at 100; a stored height of 40 becomes 160.
      const VECTOR world(double((cx - half) * 100), double(((px >> 8) & 255) * 4), double((cz - half) * 100));
      VECTOR c = toCamera % (world - eye);
      // PlainFrame projects with y pointing down the screen and z growing ahead, hence both signs
      // are turned.
      c.y = -c.y;
      c.z = -c.z;
      return c;
    };
    const double w = kTex;
    for (int64_t mx = 0; mx < kCells; ++mx)
      for (int64_t mz = 0; mz < kCells; ++mz) {
        // A zero in bits 16 to 23 marks a cell to leave out.
        if (((view.longData[mz * kCells + mx] >> 16) & 255) == 0) continue;
        const VECTOR C0 = cornerOf(mx, mz, mx, mz), C1 = cornerOf(mx + 1, mz, mx, mz),
                     C2 = cornerOf(mx, mz + 1, mx, mz), C3 = cornerOf(mx + 1, mz + 1, mx, mz);
        // The two triangles of a cell share the diagonal from C1 to C2, and the texture runs from
        // 0 to 63 across it.
        out.push_back({{C0, C1, C2}, {{0, 0, 0}, {w - 1, 0, 0}, {0, w - 1, 0}}});
        out.push_back({{C3, C1, C2}, {{w - 1, w - 1, 0}, {w - 1, 0, 0}, {0, w - 1, 0}}});
      }
    return out;
  }
};

void BM_EngineTerrain(benchmark::State& state) {
  const auto w = int32_t(state.range(0)), h = int32_t(state.range(1));
  RESOURCE buffer, out(w, h, "out");
  buffer.X3DCREATE(w, h);
  Terrain t;
  for (auto _ : state) {
    buffer.X3DCLEAR(0x80B0E0, 0xFFFFFF, 8191);
    t.draw(buffer);
    buffer.X3DRENDER(out, 0, 0, 0, 0);
    benchmark::DoNotOptimize(out.longData[w * h / 2]);
  }
}

// The engine buffer serves only to find the visible cells; the triangles are collected once,
// before the timing.
void BM_PlainTerrain(benchmark::State& state) {
  PlainFrame f(int(state.range(0)), int(state.range(1)));
  RESOURCE buffer;
  buffer.X3DCREATE(int32_t(state.range(0)), int32_t(state.range(1)));
  Terrain t;
  const auto tris = t.triangles(buffer);
  RESOURCE texture = makeTexture();
  for (auto _ : state) {
    f.clear(0x80B0E0, 0xFFFFFF);
    for (const Tri& tri : tris) f.triangle(tri, texture.longData);
    f.modulate();
    benchmark::DoNotOptimize(f.out[f.out.size() / 2]);
  }
  state.counters["triangles"] = double(tris.size());
}

// ---- Clear and render alone. ----

void BM_EngineClear(benchmark::State& state) {
  RESOURCE buffer;
  buffer.X3DCREATE(int32_t(state.range(0)), int32_t(state.range(1)));
  for (auto _ : state) {
    buffer.X3DCLEAR(0x123456, 0xFFFFFF, 1000);
    benchmark::DoNotOptimize(buffer.longData[3]);
  }
}

void BM_PlainClear(benchmark::State& state) {
  // Two words for each pixel, colour and light side by side, so 640 x 480 needs 614400 words.
  std::vector<uint32_t> words(size_t(state.range(0) * state.range(1) * 2));
  for (auto _ : state) {
    for (size_t i = 0; i < words.size(); i += 2) {
      words[i] = 0xFF123456;
      words[i + 1] = 0xFFFFFF;
    }
    benchmark::DoNotOptimize(words[3]);
  }
}

void BM_EngineRender(benchmark::State& state) {
  const auto w = int32_t(state.range(0)), h = int32_t(state.range(1));
  RESOURCE buffer, out(w, h, "out");
  buffer.X3DCREATE(w, h);
  // Filled once, so the loop times X3DRENDER alone.
  buffer.X3DCLEAR(0x123456, 0xC0D0E0, 1000);
  for (auto _ : state) {
    buffer.X3DRENDER(out, 0, 0, 0, 0);
    benchmark::DoNotOptimize(out.longData[3]);
  }
}

void BM_PlainRender(benchmark::State& state) {
  const size_t n = size_t(state.range(0) * state.range(1));
  std::vector<uint32_t> words(n * 2), out(n);
  for (size_t i = 0; i < n; ++i) {
    words[2 * i] = 0xFF123456;
    words[2 * i + 1] = 0xC0D0E0;
  }
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) {
      const uint32_t c = words[2 * i], l = words[2 * i + 1];
      // The same sum as in PlainFrame::modulate, here on interleaved words: 0x123456 under
      // 0xC0D0E0 gives 0x0D2A4B, and the top byte is dropped.
      out[i] = ((((c >> 16) & 255) * ((l >> 16) & 255)) >> 8) << 16 |
               ((((c >> 8) & 255) * ((l >> 8) & 255)) >> 8) << 8 | (((c & 255) * (l & 255)) >> 8);
    }
    benchmark::DoNotOptimize(out[3]);
  }
}

#if ZRV_HAVE_SDL2
// The same triangles through SDL's software renderer: projected on the CPU, no depth test.
void sdlGeometry(benchmark::State& state, const std::vector<Tri>& tris) {
  // Projection happens before the loop, so the timing covers SDL's clearing and filling but not
  // the transformation of the corners.
  const int w = int(state.range(0)), h = int(state.range(1));
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  RESOURCE texture = makeTexture();
  SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kTex, kTex);
  SDL_UpdateTexture(tex, nullptr, texture.longData, kTex * 4);
  std::vector<SDL_Vertex> vertices;
  for (const Tri& t : tris) {
    bool near = false;
    // The same near limit as in PlainFrame::triangle, so both draw the same set of triangles.
    for (const VECTOR& p : t.p) near |= p.z <= 8;
    if (near) continue;
    for (int i = 0; i < 3; ++i) {
      SDL_Vertex v{};
      v.position.x = float(w / 2 + t.p[i].x * 256 / t.p[i].z);
      v.position.y = float(h / 2 + t.p[i].y * 256 / t.p[i].z);
      v.color = SDL_Color{255, 255, 255, 255};
      // SDL wants texture positions as shares of the texture, so 64 becomes 1.
      v.tex_coord.x = float(t.t[i].x / kTex);
      v.tex_coord.y = float(t.t[i].y / kTex);
      vertices.push_back(v);
    }
  }
  for (auto _ : state) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // Without an index list, every three vertices in a row form a triangle.
    SDL_RenderGeometry(renderer, tex, vertices.data(), int(vertices.size()), nullptr, 0);
    // SDL may queue drawing commands; the flush makes them run within the iteration that issued
    // them.
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(static_cast<uint32_t*>(target->pixels)[w * h / 2]);
  }
  // The texture belongs to the renderer and the renderer draws into the surface, so they are
  // released in that order.
  SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

void BM_SdlCube(benchmark::State& state) { sdlGeometry(state, cubeTriangles()); }

// The engine draws one frame here just to mark the visible cells.
void BM_SdlTerrain(benchmark::State& state) {
  RESOURCE buffer;
  buffer.X3DCREATE(int32_t(state.range(0)), int32_t(state.range(1)));
  Terrain t;
  sdlGeometry(state, t.triangles(buffer));
}
#endif

// Gives width as range 0 and height as range 1. All benchmarks below use it, so their results
// compare at equal sizes.
void sizes(benchmark::internal::Benchmark* b) {
  b->Args({zrv::benchSize<int64_t>(640, 64), zrv::benchSize<int64_t>(480, 48)});
  b->Args({zrv::benchSize<int64_t>(1024, 64), zrv::benchSize<int64_t>(768, 48)});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_EngineCube)->Apply(sizes);
BENCHMARK(BM_PlainCube)->Apply(sizes);
BENCHMARK(BM_EngineTerrain)->Apply(sizes);
BENCHMARK(BM_PlainTerrain)->Apply(sizes);
BENCHMARK(BM_EngineClear)->Apply(sizes);
BENCHMARK(BM_PlainClear)->Apply(sizes);
BENCHMARK(BM_EngineRender)->Apply(sizes);
BENCHMARK(BM_PlainRender)->Apply(sizes);
#if ZRV_HAVE_SDL2
BENCHMARK(BM_SdlCube)->Apply(sizes);
BENCHMARK(BM_SdlTerrain)->Apply(sizes);
#endif

}  // namespace
