// Helpers of the bridge tests: patterned images made the same way on both sides of the bridge, and
// a picture of a whole tree to compare them by.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/bridge/Handles.h"
#include "engine/bridge/Vessik.h"
#include "engine/data/Resource.h"

namespace bridgetest {

using zrv::nerrix::RESOURCE;

// Every pixel different, every channel used, alpha included.
inline void paint(RESOURCE& n, uint32_t seed) {
  for (int32_t i = 0; i < n.pixelCount; ++i) {
    uint32_t v = (static_cast<uint32_t>(i) + 1u) * 2654435761u ^ seed;
    n.longData[i] = v;
  }
}

// The node's type, name, size, data bytes and children, as one comparable text.
inline std::string snapshot(const RESOURCE& n) {
  std::string s = std::to_string(n.type) + "|" + std::string(n.name.buffer ? n.name.buffer : "") + "|" +
                  std::to_string(n.width) + "x" + std::to_string(n.height) + "|" + std::to_string(n.dataSize) + "|";
  if (n.charData && n.dataSize > 0) s.append(n.charData, static_cast<size_t>(n.dataSize));
  s += "|" + std::to_string(n.childCount) + "{";
  for (int32_t i = 0; i < n.childCount; ++i) s += snapshot(*n.children[i]) + ",";
  return s + "}";
}

inline RESOURCE& nodeOf(int32_t h) { return *zrv::vessik::nodeOf(h); }

// A node made through the bridge, deleted with the test.
class Node {
 public:
  Node(int32_t type, const char* name, int32_t a, int32_t b, int32_t c = 0)
      : h_(GE_Resource_Create(type, name, a, b, c)) {}
  ~Node() { GE_Resource_Delete(h_); }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  int32_t h() const { return h_; }
  RESOURCE& node() const { return nodeOf(h_); }

 private:
  int32_t h_;
};

// An engine string made through the bridge.
class Str {
 public:
  explicit Str(const std::string& bytes = {}) : h_(GE_String_Create()) {
    GE_String_Store(h_, bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  ~Str() { GE_String_Delete(h_); }
  Str(const Str&) = delete;
  Str& operator=(const Str&) = delete;
  int32_t h() const { return h_; }
  std::string bytes() const {
    std::string s(static_cast<size_t>(GE_String_Len(h_)), '\0');
    GE_String_Read(h_, s.data());
    return s;
  }

 private:
  int32_t h_;
};

}  // namespace bridgetest
