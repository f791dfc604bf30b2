// Small images for the drawing tests: made from a list of pixel words, read back as one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/Resource.h"
#include "engine/raster/Combiner.h"
#include "platform/draw/PngWriter.h"
#include "platform/draw/Surface.h"

namespace zrv::enginetest {

inline nerrix::RESOURCE image(int32_t w, int32_t h, uint32_t fill = 0) {
  nerrix::RESOURCE r(w, h, "img");
  for (int32_t i = 0; i < r.pixelCount; ++i) r.longData[i] = fill;
  return r;
}

inline nerrix::RESOURCE image(int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
  nerrix::RESOURCE r(w, h, "img");
  for (int32_t i = 0; i < r.pixelCount; ++i) r.longData[i] = pixels.at(static_cast<size_t>(i));
  return r;
}

// Pixel (x, y) holds the value y * w + x + base: every pixel tells where it came from.
inline nerrix::RESOURCE numbered(int32_t w, int32_t h, uint32_t base = 0) {
  nerrix::RESOURCE r(w, h, "img");
  for (int32_t i = 0; i < r.pixelCount; ++i) r.longData[i] = base + static_cast<uint32_t>(i);
  return r;
}

inline std::vector<uint32_t> pixels(const nerrix::RESOURCE& r) {
  return {r.longData, r.longData + r.pixelCount};
}

using Spot = std::pair<int32_t, int32_t>;

// The positions of every pixel that differs from `background`.
inline std::set<Spot> drawn(const nerrix::RESOURCE& r, uint32_t background = 0) {
  std::set<Spot> s;
  for (int32_t y = 0; y < r.height; ++y)
    for (int32_t x = 0; x < r.width; ++x)
      if (r.longData[y * r.width + x] != background) s.insert({x, y});
  return s;
}

// Writes an image as a PNG file for a look (the raster layer's writer over the node's words), into
// ZRV_SCREENSHOT_DIR when it is set, else the test's temporary folder; the path goes to standard error.
inline void writePicture(const nerrix::RESOURCE& r, const char* name) {
  std::string folder = ::testing::TempDir();
  if (const char* dir = std::getenv("ZRV_SCREENSHOT_DIR")) folder = std::string(dir) + "/";
  const std::string path = folder + name;
  const auto surface = draw::Surface::wrap(r.longData, r.width, r.height, int64_t{r.width} * 4, false);
  EXPECT_TRUE(surface && draw::writePng(*surface, path)) << path;
  std::cerr << "picture: " << path << "\n";
}

// Runs check with the rows built for wide vectors (where the processor has them), then with the
// plain build of the same rows.
template <typename Check>
void withEachVectorWidth(Check check) {
  struct Restore {
    bool offered = nerrix::useWideVectors;
    ~Restore() { nerrix::useWideVectors = offered; }
  } restore;
  for (const bool wide : {restore.offered, false}) {
    nerrix::useWideVectors = wide;
    SCOPED_TRACE(wide ? "wide vectors" : "plain vectors");
    check();
  }
}

}  // namespace zrv::enginetest
