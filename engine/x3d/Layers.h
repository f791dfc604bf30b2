#pragma once

// Checked views of the word arrays the 3D renderer works on: the interleaved frame buffer, the
// layers of a layered target and textures. Nodes the renderer does not recognise yield empty views,
// so every routine can bail out before touching memory it does not own.

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/data/Resource.h"

namespace zrv::nerrix::x3d {

// Words the node's block really holds (its fields may claim more).
inline int64_t blockWords(const RESOURCE& node) {
  if (!node.longData || node.dataSize <= 0) return 0;
  return node.dataSize / 4;
}

// The interleaved buffer: two words per pixel of width x height. Null when the node cannot be one.
inline uint32_t* interleavedWords(const RESOURCE& node) {
  if (node.width < 1 || node.height < 1) return nullptr;
  if (static_cast<int64_t>(node.width) * node.height * 2 > blockWords(node)) return nullptr;
  return node.longData;
}

// A layer of a layered target: its words, and how many of them exist.
struct Layer {
  uint32_t* words = nullptr;
  int64_t count = 0;
  int32_t width = 0;
};

inline Layer layerOf(const RESOURCE& node) {
  Layer l;
  l.words = node.longData;
  l.count = blockWords(node);
  if (node.pixelCount >= 0 && node.pixelCount < l.count) l.count = node.pixelCount;
  l.width = node.width;
  if (!l.words || l.count <= 0) l = Layer{};
  return l;
}

inline const RESOURCE* childAt(const RESOURCE& node, int32_t index) {
  if (!node.children || index < 0 || index >= node.childCount) return nullptr;
  return node.children[index];
}

// Truncation toward zero that never leaves the range given (NaN becomes 0).
inline int64_t truncClamp(double v, int64_t limit) {
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(limit)) return limit;
  if (v <= -static_cast<double>(limit)) return -limit;
  return static_cast<int64_t>(v);
}

inline bool finite3(double a, double b, double c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

}  // namespace zrv::nerrix::x3d
