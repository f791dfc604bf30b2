// The engine classes' data objects beside the plain work they wrap: filling a vector collection
// by ADD beside the same SPAWN and COPY calls kept in a plain array; SAVE and LOAD beside the
// record file storing and reading the same items in a loop; ITEM by identifier, FREEID and
// TIMEINDEX per call; the 3D class's TEXTURE4 beside the bridge function alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/data/cls_File.h"
#include "engineclasses/cls_GETexture.h"
#include "engineclasses/cls_GEVectors.h"
#include "engineclasses/cls_GEX3D.h"
#include "engineclasses/mdl_Vessik.h"

namespace {

using namespace zrv;
using namespace zrv::lomast;

// Measures collection, file and drawing calls on inputs made by sample and filled, which number
// the vectors 1 to n without gaps so that later lookups can count through them. Filling is timed
// with the collection created inside the loop, while the lookups work on one built beforehand. The
// two file benchmarks write and read back in the same iteration, each with a scratch file of its
// own that is removed after the loop. Both TEXTURE4 benchmarks start from a new Scene and so draw
// the same quadrilateral.
const int32_t kVectors = benchSize(20000, 64);

Ref<cls_GEVector> sample(int32_t i) {
  auto v = make<cls_GEVector>();
  // Gives every vector its own coordinates: i = 4 becomes (4, 2, -4).
  v->FILL(i, i * 0.5, -i);
  v->TAG = i;
  v->letID(i);
  return v;
}

Ref<cls_GEVectors> filled(int32_t n) {
  auto c = make<cls_GEVectors>();
  // Starts at 1 because the benchmarks that call ITEM ask for 1 to n.
  for (int32_t i = 1; i <= n; ++i) c->ADD(sample(i));
  return c;
}

// The name is fixed apart from the suffix, so callers need different suffixes to keep their files
// apart, and they remove the file themselves.
std::string scratchFile(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("zrv-bench-enginedata-") + name)).string();
}

void BM_VectorsAdd(benchmark::State& state) {
  // One vector is added over and over, which keeps the cost of making vectors out of the
  // measurement; the peer below does the same.
  auto v = sample(1);
  for (auto _ : state) {
    // Both the collection and the peer's array go out of scope at the end of the iteration, so
    // releasing the entries is timed on both sides.
    auto c = make<cls_GEVectors>();
    for (int32_t i = 0; i < kVectors; ++i) c->ADD(v);
    benchmark::DoNotOptimize(c);
  }
  state.SetItemsProcessed(state.iterations() * kVectors);
}
BENCHMARK(BM_VectorsAdd)->Unit(benchmark::kMillisecond);

// The peer: what ADD does for each entry (the companion's SPAWN and COPY), into a plain array.
void BM_PlainArraySpawnCopy(benchmark::State& state) {
  auto v = sample(1);
  for (auto _ : state) {
    std::vector<Ref<stavik::tmp_Data>> items;
    for (int32_t i = 0; i < kVectors; ++i) {
      Ref<stavik::tmp_Data> copy = v->DATA()->SPAWN();
      // SPAWN supplies the new object and COPY then fills it from v, so the order cannot be
      // swapped.
      copy->DATA()->COPY(v);
      // Moving hands over the reference instead of taking and dropping another one.
      items.push_back(std::move(copy));
    }
    benchmark::DoNotOptimize(items);
  }
  state.SetItemsProcessed(state.iterations() * kVectors);
}
BENCHMARK(BM_PlainArraySpawnCopy)->Unit(benchmark::kMillisecond);

void BM_VectorsSaveLoad(benchmark::State& state) {
  auto c = filled(kVectors);
  const std::string file = scratchFile("vectors.dat");
  for (auto _ : state) {
    c->SAVE(file);
    auto back = make<cls_GEVectors>();
    benchmark::DoNotOptimize(back->LOAD(file));
  }
  std::filesystem::remove(file);
  // A vector counts once per iteration although it is both written and read.
  state.SetItemsProcessed(state.iterations() * kVectors);
}
BENCHMARK(BM_VectorsSaveLoad)->Unit(benchmark::kMillisecond);

// The peer: the record file storing and reading the same items (version, count, each vector's six
// items) in a loop, into plain vectors.
void BM_RecordFileLoop(benchmark::State& state) {
  auto c = filled(kVectors);
  const std::string file = scratchFile("loop.dat");
  for (auto _ : state) {
    auto out = make<stavik::cls_File>();
    // Mode 2 is used for storing and mode 1, further down, for reading.
    out->OPENURL(file, 2);
    // The empty Variant holds the place of the collection's identifier. The READ of the header
    // below must name its three items in this order.
    Variant head[] = {Variant("1.0"), Variant(), Variant(kVectors)};
    out->STORE(head);
    for (int32_t i = 1; i <= kVectors; ++i) {
      auto v = c->ITEM(Variant(i));
      Variant items[] = {Variant("1.1"), v->DATA()->ID(), Variant(v->x), Variant(v->y), Variant(v->Z), Variant(v->TAG)};
      out->STORE(items);
    }
    // The file is closed before the second cls_File opens the same path for reading.
    out->CLOSEURL();
    auto in = make<stavik::cls_File>();
    in->OPENURL(file, 1);
    std::string version;
    Variant id;
    int32_t n = 0;
    // Variant::ref ties each item to a local variable, so READ delivers its results there; the
    // variables must outlive the call.
    Variant h[] = {Variant::ref(version), Variant::ref(id), Variant::ref(n)};
    in->READ(h);
    std::vector<Ref<cls_GEVector>> back;
    back.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      auto v = make<cls_GEVector>();
      std::string ver;
      int32_t vid = 0;
      // The order must match the six items stored above. Coordinates and TAG are read straight
      // into the new vector, while the identifier goes through vid because letID sets it.
      Variant items[] = {Variant::ref(ver), Variant::ref(vid), Variant::ref(v->x), Variant::ref(v->y), Variant::ref(v->Z),
                         Variant::ref(v->TAG)};
      in->READ(items);
      v->letID(vid);
      back.push_back(std::move(v));
    }
    in->CLOSEURL();
    benchmark::DoNotOptimize(back);
  }
  std::filesystem::remove(file);
  state.SetItemsProcessed(state.iterations() * kVectors);
}
BENCHMARK(BM_RecordFileLoop)->Unit(benchmark::kMillisecond);

void BM_VectorsItemById(benchmark::State& state) {
  const int32_t n = benchSize(1000, 64);
  auto c = filled(n);
  int32_t i = 0;
  for (auto _ : state) {
    // Cycles through the identifiers: with n = 1000, i = 999 asks for 1000 and i = 1000 for 1
    // again.
    benchmark::DoNotOptimize(c->ITEM(Variant(1 + (i++ % n)), false));
  }
}
BENCHMARK(BM_VectorsItemById);

void BM_VectorsFreeId(benchmark::State& state) {
  const int32_t n = benchSize(1000, 64);
  auto c = filled(n);
  for (auto _ : state) benchmark::DoNotOptimize(c->FREEID());
}
BENCHMARK(BM_VectorsFreeId);

void BM_FramesTimeIndex(benchmark::State& state) {
  const int32_t n = benchSize(1000, 64);
  auto frames = make<cls_GETextureFrames>();
  for (int32_t i = 0; i < n; ++i) {
    auto f = make<cls_GETextureFrame>();
    // Durations run from 10 to 16 and repeat every seven frames (91 in total), so a frame cannot
    // be found by dividing the time by one fixed length.
    f->DURATION = 10 + i % 7;
    frames->ADD(f);
  }
  int32_t t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(frames->TIMEINDEX(t));
    t += 97;
  }
}
BENCHMARK(BM_FramesTimeIndex);

// Everything a TEXTURE4 call needs, prepared outside the timed loop: the 3D object with its
// picture, a 16 x 16 grey texture and four corner vectors in one Variant.
struct Scene {
  Ref<cls_GEX3D> x3d = make<cls_GEX3D>();
  Ref<cls_GERes> texture = make<cls_GERes>();
  Variant quad;
  Scene() {
    x3d->CREATE(160, 120);
    x3d->RESOURCE->TRANSPARENCY = 255;
    x3d->CLEAR();
    texture->CREATE(ID_ResType_Bitmap, "", 16, 16);
    texture->FILL(0x808080);
    // The array's bounds are 1 to 4, hence the i + 1 when the corners are set.
    Array a(VarType::Object, 1, 4);
    const double corners[4][2] = {{-20, -15}, {20, -15}, {-20, 15}, {20, 15}};
    for (int32_t i = 0; i < 4; ++i) {
      auto v = make<cls_GEVector>();
      v->FILL(corners[i][0], corners[i][1], 50);
      a.set(i + 1, Variant(ObjectRef(v)));
    }
    quad = Variant(std::move(a));
  }
};

void BM_X3DTexture4(benchmark::State& state) {
  Scene s;
  for (auto _ : state) s.x3d->TEXTURE4(s.texture, s.quad);
}
BENCHMARK(BM_X3DTexture4);

void BM_BridgeX3DTexture4(benchmark::State& state) {
  Scene s;
  // Read once before the loop, so looking up the target's handle is not part of the timed call.
  const int32_t handle = s.x3d->RESOURCE->ID;
  // Passes the corners of Scene::quad as plain numbers in the same order, each with depth 50, so
  // no vector objects are unpacked here.
  for (auto _ : state)
    mdl_Vessik::GE_Resource_X3DTexture4(handle, s.texture->ID, -20, -15, 50, 20, -15, 50, -20, 15, 50, 20, 15, 50, -1, -1,
                                        0, 0, 255, 0);
}
BENCHMARK(BM_BridgeX3DTexture4);

}  // namespace
