#include "classlib/resources/ResourceIcons.h"

#include <utility>
#include <vector>

namespace zrv::stavik {

draw::Picture resourceIconOf(const draw::Picture& picture) {
  if (picture.empty()) return draw::Picture();
  draw::Image image = picture.image();
  if (picture.type() == draw::PictureType::Icon) return draw::Picture::fromIcon({std::move(image)});
  image.mask.assign(image.pixels.size(), 0);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    if ((image.pixels[i] & 0x00FFFFFFu) == kResourceMaskPixel) {
      image.pixels[i] = 0;
      image.mask[i] = 1;
    } else {
      image.pixels[i] |= 0xFF000000u;
    }
  }
  image.transparency = draw::Transparency::Mask;
  image.bitsPerPixel = 32;
  return draw::Picture::fromIcon({std::move(image)});
}

const draw::Picture* ResourceIconList::find(std::string_view key) const {
  auto it = icons_.find(std::string(key));
  return it == icons_.end() ? nullptr : &it->second;
}

void ResourceIconList::add(const std::string& key, draw::Picture icon) { icons_.try_emplace(key, std::move(icon)); }

}  // namespace zrv::stavik
