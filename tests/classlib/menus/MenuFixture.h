// What the menu tests share: small pictures drawn here and a menu built from a caption list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/menus/cls_Menu.h"
#include "platform/draw/Image.h"
#include "platform/draw/Picture.h"
#include "platform/draw/PictureObject.h"

namespace zrv::stavik::menutest {

// A size x size icon of one colour with a darker frame, as a picture object.
inline Ref<draw::StdPicture> iconPicture(int size, uint32_t rgb) {
  draw::Image image;
  image.width = image.height = size;
  image.pixels.assign(static_cast<size_t>(size * size), rgb | 0xFF000000u);
  for (int i = 0; i < size; ++i) {
    image.pixel(i, 0) = image.pixel(i, size - 1) = image.pixel(0, i) = image.pixel(size - 1, i) = 0xFF202020u;
  }
  image.mask.assign(image.pixels.size(), 0);
  image.transparency = draw::Transparency::Mask;
  return make<draw::StdPicture>(draw::Picture::fromIcon({image}));
}

// A bitmap picture of one colour.
inline Ref<draw::StdPicture> bitmapPicture(int width, int height, uint32_t rgb) {
  draw::Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width * height), rgb | 0xFF000000u);
  return make<draw::StdPicture>(draw::Picture::fromBitmap(image));
}

// A menu with one entry per caption (identifier = caption in upper case, "" for "-").
inline Ref<cls_Menu> menuOf(const std::vector<std::string>& captions) {
  auto m = make<cls_Menu>();
  for (const std::string& c : captions) {
    std::string id;
    if (c != "-")
      for (char ch : c) id.push_back(static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch));
    m->CREATE(c, id);
  }
  return m;
}

}  // namespace zrv::stavik::menutest
