// How values cross the bridge: handles to nodes, 32-bit slots to the engine's narrower types.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "engine/bridge/Handles.h"

namespace zrv::vessik {

// Truth values arrive in 32-bit slots of which the engine reads the lowest byte.
inline bool truthArg(int32_t v) { return (v & 0xFF) != 0; }
inline uint8_t truthResult(bool v) { return v ? 1 : 0; }
// Transparency: the lowest byte of its slot.
inline unsigned char alphaArg(int32_t v) { return static_cast<unsigned char>(v & 0xFF); }
inline uint32_t colourArg(int32_t v) { return static_cast<uint32_t>(v); }
inline int32_t colourResult(uint32_t v) { return static_cast<int32_t>(v); }
// A caller's text; a null pointer reads as the empty text.
inline const char* textArg(const char* p) { return p ? p : ""; }

// Runs f on the node under h; nothing when h reaches none.
template <class F>
void onNode(int32_t h, F&& f) {
  if (auto n = nodeOf(h)) std::forward<F>(f)(*n);
}
// The same with a result, `none` when h reaches nothing.
template <class R, class F>
R onNode(int32_t h, R none, F&& f) {
  if (auto n = nodeOf(h)) return std::forward<F>(f)(*n);
  return none;
}
// Two nodes, both live, or nothing.
template <class F>
void onNodes(int32_t a, int32_t b, F&& f) {
  auto na = nodeOf(a);
  if (!na) return;
  auto nb = nodeOf(b);
  if (!nb) return;
  std::forward<F>(f)(*na, *nb);
}

}  // namespace zrv::vessik
