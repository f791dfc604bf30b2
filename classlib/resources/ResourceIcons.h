// The in-memory icons of the resource lookup and the conversion that turns a loaded picture into
// the icon an image list hands out.
//
// The lookup keeps icons it has been asked for in one image list per icon size (16, 20 and 32
// pixels), keyed by the name asked for (trimmed, upper case), so that a later request is answered
// without touching a file; beside each list an index by key finds an image without walking the
// list. A picture becomes such an icon by passing the conversion list: an image list with the
// mask colour magenta that holds one picture at a time, whose pixels of that colour turn
// transparent (a bitmap's and an icon's alike), and gives it back as an icon of the picture's
// size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/draw/Picture.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/ImageList.h"

namespace zrv::stavik {

// The mask colour of the image lists and of the overlay background, as a COLORREF (R, G, B = 255,
// 0, 255) and as a surface pixel (0x00RRGGBB).
inline constexpr uint32_t kResourceMaskColorRef = 0x00FF00FFu;
inline constexpr uint32_t kResourceMaskPixel = 0x00FF00FFu;

// The conversion list's extract-icon of a picture (the calling thread's list, emptied after each
// use). The empty picture for an empty one.
draw::Picture resourceIconOf(const draw::Picture& picture);

class ResourceIconList {
 public:
  ResourceIconList();
  // The icon kept under the key (already trimmed and upper case), or null.
  Ref<draw::StdPicture> find(const std::string& key) const;
  // Keeps the icon under the key; a key held already keeps its first icon.
  void add(const std::string& key, const draw::Picture& icon);
  int32_t count() const { return list_->count(); }

 private:
  Ref<forms::ImageList> list_;
  std::unordered_map<std::string, Ref<draw::StdPicture>> byKey_;
};

}  // namespace zrv::stavik
