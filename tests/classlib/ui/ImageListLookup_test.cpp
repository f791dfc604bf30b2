// The image-list lookup on the platform's image list control: the key first through the list's own
// exact lookup, then the tag by position, exact or upper-cased; Nothing for every failure.
#include <gtest/gtest.h>

#include <string>

#include "classlib/core/sys_Global.h"
#include "classlib/ui/cls_ControltoolsImageList.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/ImageList.h"

namespace zrv::stavik {
namespace {

ObjectRef smallPicture() {
  draw::Image img;
  img.width = 4;
  img.height = 4;
  img.pixels.assign(16, 0xFF0000FFu);
  return make<draw::StdPicture>(draw::Picture::fromBitmap(img));
}

// Images in order: key "open" with tag "Icon", key "close" with tag "ICON", key "Save " (a blank
// at the end) with tag "save", no key with tag "icon", key "n" with a numeric tag 5.
Ref<forms::ImageList> sampleList() {
  auto list = make<forms::ImageList>();
  const ObjectRef images = list->ListImagesObject();
  struct Entry {
    Variant key;
    Variant tag;
  };
  const Entry entries[] = {{Variant("open"), Variant("Icon")},
                           {Variant("close"), Variant("ICON")},
                           {Variant("Save "), Variant("save")},
                           {Variant::missing(), Variant("icon")},
                           {Variant("n"), Variant(5)}};
  for (const Entry& e : entries) {
    const ObjectRef image = dispatch::invoke(images, "Add", Variant::missing(), e.key, smallPicture()).toObject();
    dispatch::let(image, "Tag", e.tag);
  }
  return list;
}

TEST(ImageListLookup, KeyFirstThenTagByPosition) {
  auto lookup = make<cls_ControltoolsImageList>();
  auto list = sampleList();
  struct Case {
    const char* key;
    const char* tag;
    bool caseSensitive;
    int32_t index;  // 0: Nothing
  };
  const Case cases[] = {
      {"", "", false, 0},
      {"close", "Icon", false, 2},  // the key wins over an earlier matching tag
      {"close", "", false, 2},
      {"missing", "save", false, 3},  // an unknown key passes on to the tag
      {"missing", "", false, 0},
      {"OPEN", "", false, 0},  // keys are exact
      {"Save", "", false, 0},  // blanks count in keys
      {"Save ", "", false, 3},
      {"", "ICON", false, 1},  // without case: the first of Icon, ICON, icon
      {"", "icon", true, 4},   // with case: exactly that one
      {"", "ICON", true, 2},
      {"", "Icon ", false, 0},  // blanks count in tags
      {"", "5", false, 5},      // a number tag read as text
      {"", "5", true, 0},       // but never equal to a text exactly
      {"", "nothing", false, 0},
  };
  for (const Case& c : cases) {
    const ObjectRef found = lookup->FIND(list, c.key, c.tag, c.caseSensitive);
    const std::string label = std::string("key '") + c.key + "' tag '" + c.tag + "'" + (c.caseSensitive ? " exact" : "");
    if (c.index == 0) {
      EXPECT_EQ(found, nullptr) << label;
    } else {
      ASSERT_NE(found, nullptr) << label;
      EXPECT_EQ(dispatch::get(found, "Index").toLong(), c.index) << label;
    }
    EXPECT_EQ(lookup->EXISTS(list, c.key, c.tag, c.caseSensitive), c.index != 0) << label;
  }
}

TEST(ImageListLookup, WhatIsNoImageListGivesNothing) {
  auto lookup = make<cls_ControltoolsImageList>();
  const ObjectRef noLists[] = {nullptr, make<forms::ImageList>(), make<cls_ControltoolsImageList>()};
  for (const ObjectRef& list : noLists) {
    EXPECT_EQ(lookup->FIND(list, "open", "Icon"), nullptr);
    EXPECT_FALSE(lookup->EXISTS(list, "open", "Icon"));
  }
  // Late-bound through the control tools, with the optional arguments left out.
  const ObjectRef shared = dispatch::get(ClassRegistry::instance().create("ZRV_Stavik.sys_Global"), "CONTROLTOOLS").toObject();
  const ObjectRef viaTools = dispatch::get(shared, "IMAGELIST").toObject();
  ASSERT_NE(viaTools, nullptr);
  EXPECT_TRUE(same(viaTools, dispatch::get(shared, "IMAGELIST").toObject()));
  auto list = sampleList();
  EXPECT_EQ(dispatch::get(dispatch::invoke(viaTools, "FIND", ObjectRef(list), "close").toObject(), "Index").toLong(), 2);
  EXPECT_FALSE(dispatch::invoke(viaTools, "EXISTS", ObjectRef(list)).toBool());
}

}  // namespace
}  // namespace zrv::stavik
