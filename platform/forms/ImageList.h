// The image list control of the common controls ("MSComctlLib.ImageList"): pictures of one size
// under text keys, for menus, list views, tree views and image combos to draw from. Invisible at
// run time, like a timer.
//
// The images live in a list of the drawing layer (platform/draw/ImageList.h, hImageList), so
// code that draws through the native functions and code that uses the members see the same
// images. A picture added is turned into an image of the list's size: an icon's size nearest to
// it is taken, a picture of another size is scaled, and with UseMaskColor the pixels of MaskColor
// become transparent (of icons as well as bitmaps: callers pass icons with a magenta ground
// through a magenta list to get them transparent). The first picture added to a list whose
// ImageWidth or ImageHeight is 0 sets it; a list that holds images keeps its size, so setting
// another one then raises 35611.
//
// ListImages is the collection: positions from 1, keys compared exactly (case included; an empty
// key is no key). A key the list does not hold, or a position outside 1 to Count, raises 35601;
// adding or setting a key that another image has raises 35602 and leaves the list as it was.
//
// Draw styles (ListImage.Draw, at a position in pixels of the DC): 0 normal (on the list's
// BackColor), 1 transparent (through the mask), 2 selected and 3 focus (tinted with the
// highlight colour by a half and a quarter), and two of this list's own for menus and toolbars:
// 4 disabled (the embossed shape in the 3-D highlight and shadow colours) and 5 shadow (the shape
// in one colour, the button shadow colour).
//
// Design-time images: child blocks "Begin ListImage <name>" of the control's description with
// Key, Tag and Picture, added in order when the form loads; one that cannot be added is left out.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/draw/ImageList.h"
#include "platform/draw/Picture.h"
#include "platform/forms/Control.h"

namespace zrv::forms {

class ImageList;

// Raised by setting ImageWidth or ImageHeight of a list that holds images.
inline constexpr int32_t kImageListNotEmpty = 35611;

enum ImageDrawConstants : int16_t {
  imlNormal = 0,
  imlTransparent = 1,
  imlSelected = 2,
  imlFocus = 3,
  imlDisabled = 4,
  imlShadow = 5,
};

// One image of a list. Once it is removed from its list (Remove, Clear, or the list gone) it keeps
// its key, tag and picture; Index reads 0 and Draw and ExtractIcon raise 35601.
class ListImage : public Object {
  ZRV_OBJECT(ListImage)
 public:
  ListImage() = default;
  // The position in the list, from 1.
  int32_t Index() const;
  std::string Key() const { return key_; }
  // Another image's key raises 35602; "" removes the key.
  void setKey(const std::string& value);
  Variant Tag() const { return tag_; }
  void setTag(const Variant& value) { tag_ = value; }
  // The picture as it was added.
  ObjectRef Picture() const { return picture_; }
  // Draws the image with its top left corner at (x, y), pixels of the DC (missing: 0), in one of
  // the styles above; a style outside 0-5 raises 380, a handle that is no DC 5.
  void Draw(int32_t hDC, const Variant& x, const Variant& y, const Variant& Style);
  // The image as an icon picture of the list's size, transparent where the image is.
  ObjectRef ExtractIcon();

 private:
  friend class ImageList;
  Ref<ImageList> owner() const;
  WeakLink<ImageList> owner_;
  std::string key_;
  Variant tag_;
  ObjectRef picture_;
};

// The collection of a list's images (ListImages).
class ListImages : public Object {
  ZRV_OBJECT(ListImages)
 public:
  ListImages() = default;
  int32_t Count() const;
  // By position (a number) or key (a text).
  ObjectRef Item(const Variant& Index) const;
  // Add [Index], [Key], Picture: inserts at Index (1 to Count + 1; missing: at the end).
  ObjectRef Add(const Variant& Index, const Variant& Key, const Variant& Picture);
  void Remove(const Variant& Index);
  void Clear();

 private:
  friend class ImageList;
  Ref<ImageList> owner() const;
  WeakLink<ImageList> owner_;
};

class ImageList : public Control {
  ZRV_OBJECT(ImageList)
 public:
  ImageList();
  ~ImageList() override;

  // Pixels; 0 until set or settled by the first picture. Outside 0-32767 raises 380.
  int16_t ImageWidth() const { return width_; }
  void setImageWidth(int16_t value);
  int16_t ImageHeight() const { return height_; }
  void setImageHeight(int16_t value);
  // OLE colours; MaskColor is light grey until set.
  int32_t MaskColor() const { return static_cast<int32_t>(maskColor_); }
  void setMaskColor(int32_t value) { maskColor_ = static_cast<uint32_t>(value); }
  bool UseMaskColor() const { return useMaskColor_; }
  void setUseMaskColor(bool value) { useMaskColor_ = value; }
  ObjectRef ListImagesObject();
  // The drawing layer's list (0 while the list has no size yet).
  int32_t hImageList() const { return list_; }

  // ---- for C++ callers and the controls that draw from the list ----------------------------------
  int32_t count() const { return static_cast<int32_t>(images_.size()); }
  // By position (from 1) or key; raises 35601 when there is none.
  Ref<ListImage> image(const Variant& index) const;
  // The image under a key, or null (no error).
  Ref<ListImage> find(const std::string& key) const;
  Ref<ListImage> add(const Variant& index, const Variant& key, const ObjectRef& picture);
  void remove(const Variant& index);
  void clear();
  // Draws image position (from 1) in a style; false when there is no such image or DC.
  bool drawImage(int32_t position, HDC dc, int x, int y, int16_t style, int width = 0, int height = 0);
  // The image's pixels at the list's size with alpha (empty when there is none).
  draw::Image pixels(int32_t position) const;
  // The image a picture becomes in this list (the list's size, the mask colour applied).
  draw::Image imageOf(const draw::Picture& picture) const;

  bool canFocus() const override { return false; }
  void paint(HDC, const RECT&) override {}
  void readProperties(const FormNode& node) override;

 private:
  friend class ListImage;
  int32_t positionOf(const Variant& index) const;
  int32_t positionOfKey(const std::string& key) const;
  void ensureList();
  void setSize(int16_t width, int16_t height);
  void forgetImages();

  gdi::HIMAGELIST list_ = 0;
  int16_t width_ = 0;
  int16_t height_ = 0;
  uint32_t maskColor_ = 0x00C0C0C0u;
  bool useMaskColor_ = true;
  std::vector<Ref<ListImage>> images_;
  // The images by key (exact), so that filling a list of thousands keeps each add and lookup
  // constant; positions still come from images_.
  std::unordered_map<std::string, ListImage*> byKey_;
  Ref<ListImages> collection_;
};

}  // namespace zrv::forms
