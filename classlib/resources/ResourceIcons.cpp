/*
 * Turns pictures into masked icons through a reused per-thread image list, and stores finished
 * icons in an image list with a hash map beside it. Both lists start from the same helper and so
 * share one mask colour, while lookups read the map alone.
 */
#include "classlib/resources/ResourceIcons.h"

#include <algorithm>
#include <utility>

#include "platform/ThreadExit.h"
#include "platform/Variant.h"

namespace zrv::stavik {
namespace {

Ref<forms::ImageList> resMaskedList() {
  auto list = make<forms::ImageList>();
  list->setMaskColor(static_cast<int32_t>(kResourceMaskColorRef));
  list->setUseMaskColor(true);
  return list;
}

}  // namespace

draw::Picture resourceIconOf(const draw::Picture& picture) {
  if (picture.empty()) return draw::Picture();
  thread_local ThreadObject<Ref<forms::ImageList>> held;
  if (!*held) *held = resMaskedList();
  const Ref<forms::ImageList>& conversion = *held;
  // One picture at a time, each at its own size; a list of that size already is kept as it is.
  conversion->clear();
  // The list takes 16-bit sizes, so larger pictures are clamped before the cast: a width of 40000
  // becomes 32767 instead of wrapping to -25536.
  conversion->setImageWidth(static_cast<int16_t>(std::min(picture.pixelWidth(), 32767)));
  conversion->setImageHeight(static_cast<int16_t>(std::min(picture.pixelHeight(), 32767)));
  const Ref<forms::ListImage> image = conversion->add(Variant::missing(), Variant::missing(),
                                                      make<draw::StdPicture>(picture));
  const auto icon = std::dynamic_pointer_cast<draw::StdPicture>(image->ExtractIcon());
  conversion->clear();
  return icon ? icon->picture() : draw::Picture();
}

ResourceIconList::ResourceIconList() : list_(resMaskedList()) {}

Ref<draw::StdPicture> ResourceIconList::find(const std::string& key) const {
  auto it = byKey_.find(key);
  return it == byKey_.end() ? nullptr : it->second;
}

void ResourceIconList::add(const std::string& key, const draw::Picture& icon) {
  // Checking the map first keeps it in step with the list, since a repeated key never reaches
  // list_->add.
  if (byKey_.contains(key) || icon.empty()) return;
  const Ref<forms::ListImage> image = list_->add(Variant::missing(), Variant(key), make<draw::StdPicture>(icon));
  byKey_.emplace(key, std::dynamic_pointer_cast<draw::StdPicture>(image->Picture()));
}

}  // namespace zrv::stavik
