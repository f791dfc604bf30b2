// The in-memory icons of the resource lookup and the conversion that turns a loaded picture into
// the icon an image list hands out.
//
// The lookup keeps icons it has been asked for in one list per icon size (16, 20 and 32 pixels),
// keyed by the name asked for (trimmed, upper case), so that a later request is answered without
// touching a file. A picture becomes such an icon the way an image list with the mask colour
// magenta takes it in and gives it out again: a bitmap's magenta pixels turn transparent, the
// rest stays opaque; an icon keeps its own mask and alpha, in the one size it shows.
//
// The lists live behind this small interface so that the common-controls image list can take
// their place without the lookup changing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/draw/Picture.h"

namespace zrv::stavik {

// The mask colour of the conversion list and of the overlay background, as a COLORREF (R, G, B
// = 255, 0, 255) and as a surface pixel (0x00RRGGBB).
inline constexpr uint32_t kResourceMaskColorRef = 0x00FF00FFu;
inline constexpr uint32_t kResourceMaskPixel = 0x00FF00FFu;

// The image list's extract-icon of a picture added with the mask colour magenta. The empty
// picture for an empty one.
draw::Picture resourceIconOf(const draw::Picture& picture);

class ResourceIconList {
 public:
  // The icon kept under the key (already trimmed and upper case), or null.
  const draw::Picture* find(std::string_view key) const;
  // Keeps the icon under the key; a key held already keeps its first icon.
  void add(const std::string& key, draw::Picture icon);
  int32_t count() const { return static_cast<int32_t>(icons_.size()); }
  void clear() { icons_.clear(); }

 private:
  std::unordered_map<std::string, draw::Picture> icons_;
};

}  // namespace zrv::stavik
