/*
 * Holds equally sized pictures for other controls to draw, reachable by position or key. The
 * pictures exist in parallel in images_, at positions from 1, and in the native image list list_,
 * at indexes from 0, so add, remove and clear must keep both in the same order. byKey_ maps each
 * non-empty key to a raw pointer into images_ and has to change along with it. The native list is
 * created only when the first picture is added, since its image size must be known by then.
 * ListImage and ListImages reach the list through weak links.
 */
#include "platform/forms/ImageList.h"

#include <algorithm>
#include <utility>

#include "platform/draw/PictureObject.h"
#include "platform/draw/Surface.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/DescribedPicture.h"
#include "platform/forms/KeyedElements.h"

namespace zrv::forms {

ZRV_CLASS(ListImage, "MSComctlLib", ClassKind::NotCreatable, "") {
  c.get("Index", &ListImage::Index);
  c.prop("Key", &ListImage::Key, &ListImage::setKey);
  c.prop("Tag", &ListImage::Tag, &ListImage::setTag);
  c.get("Picture", &ListImage::Picture);
  c.method("Draw", &ListImage::Draw, {"hDC", opt("x"), opt("y"), opt("Style")});
  c.method("ExtractIcon", &ListImage::ExtractIcon);
  c.defaultMember("Picture");
}

ZRV_CLASS(ListImages, "MSComctlLib", ClassKind::NotCreatable, "") {
  c.get("Count", &ListImages::Count);
  c.get("Item", &ListImages::Item, {"Index"});
  c.method("Add", &ListImages::Add, {opt("Index"), opt("Key"), opt("Picture")});
  c.method("Remove", &ListImages::Remove, {"Index"});
  c.method("Clear", &ListImages::Clear);
  c.defaultMember("Item");
}

ZRV_CLASS(ImageList, "MSComctlLib", ClassKind::NotCreatable, "") {
  c.get("Name", asMember<ImageList>(&Control::Name));
  c.get("Index", asMember<ImageList>(&Control::Index));
  c.get("Parent", asMember<ImageList>(&Control::Parent));
  c.prop("Left", asMember<ImageList>(&Control::Left), asMember<ImageList>(&Control::setLeft));
  c.prop("Top", asMember<ImageList>(&Control::Top), asMember<ImageList>(&Control::setTop));
  c.prop("Tag", asMember<ImageList>(&Control::Tag), asMember<ImageList>(&Control::setTag));
  c.prop("ImageWidth", &ImageList::ImageWidth, &ImageList::setImageWidth);
  c.prop("ImageHeight", &ImageList::ImageHeight, &ImageList::setImageHeight);
  c.prop("MaskColor", &ImageList::MaskColor, &ImageList::setMaskColor);
  c.prop("UseMaskColor", &ImageList::UseMaskColor, &ImageList::setUseMaskColor);
  c.prop("BackColor", asMember<ImageList>(&Control::BackColor), asMember<ImageList>(&Control::setBackColor));
  c.get("ListImages", &ImageList::ListImagesObject);
  c.get("hImageList", &ImageList::hImageList);
}

namespace {

[[maybe_unused]] const bool kImageListRegistered = registerControlClass(
    "MSComctlLib.ImageList", [] { return std::static_pointer_cast<Control>(make<ImageList>()); });

gdi::COLORREF imageListColour(uint32_t ole) {
  gdi::COLORREF out = 0;
  // OleTranslateColor resolves system colour values and returns 0 on success; for a value it
  // rejects, the low 24 bits serve as the colour.
  if (gdi::OleTranslateColor(ole, 0, &out) != 0) return ole & 0xFFFFFF;
  return out;
}

}  // namespace

// ---- ListImage ---------------------------------------------------------------------------------

Ref<ImageList> ListImage::owner() const { return keyed::liveOwner(owner_, err::ElementNotFound); }

int32_t ListImage::Index() const {
  Ref<ImageList> list = owner_.get();
  return list ? keyed::positionOfElement(list->images_, this) : 0;
}

void ListImage::setKey(const std::string& value) {
  if (value == key_) return;
  Ref<ImageList> list = owner_.get();
  // The clash is checked before anything changes, so a refused key leaves both the entry and
  // byKey_ as they were. An empty key is never entered in the map, so any number of images may
  // have none.
  if (list && !value.empty() && list->byKey_.count(value) > 0) raise(err::KeyNotUnique);
  if (list) {
    if (!key_.empty()) list->byKey_.erase(key_);
    if (!value.empty()) list->byKey_[value] = this;
  }
  key_ = value;
}

void ListImage::Draw(int32_t hDC, const Variant& x, const Variant& y, const Variant& Style) {
  Ref<ImageList> list = owner();
  // Without a Style the picture is drawn as imlNormal, and missing coordinates count as 0. A Style
  // outside imlNormal to imlShadow raises before any drawing.
  const int16_t style = Style.isMissing() ? imlNormal : Style.toInteger();
  if (style < imlNormal || style > imlShadow) raise(err::InvalidPropertyValue);
  const int px = x.isMissing() ? 0 : x.toLong();
  const int py = y.isMissing() ? 0 : y.toLong();
  if (!list->drawImage(Index(), hDC, px, py, style)) raise(err::InvalidCall);
}

ObjectRef ListImage::ExtractIcon() {
  Ref<ImageList> list = owner();
  // ImageList_GetIcon creates a new icon that the caller must destroy, hence the DestroyIcon once
  // the picture has been made from it.
  const gdi::HICON icon = gdi::ImageList_GetIcon(list->list_, Index() - 1, gdi::ILD_TRANSPARENT);
  if (icon == 0) raise(err::ElementNotFound);
  draw::Picture picture = draw::Picture::fromIconHandle(icon);
  gdi::DestroyIcon(icon);
  return make<draw::StdPicture>(std::move(picture));
}

// ---- ListImages --------------------------------------------------------------------------------

Ref<ImageList> ListImages::owner() const { return keyed::liveOwner(owner_, err::ObjectNotSet); }

int32_t ListImages::Count() const { return owner()->count(); }

ObjectRef ListImages::Item(const Variant& Index) const { return owner()->image(Index); }

ObjectRef ListImages::Add(const Variant& Index, const Variant& Key, const Variant& Picture) {
  // Picture comes after two optional arguments and is declared optional too, so its absence has to
  // be caught here.
  if (Picture.isMissing()) raise(err::ArgumentNotOptional, "Picture");
  return owner()->add(Index, Key, Picture.toObject());
}

void ListImages::Remove(const Variant& Index) { owner()->remove(Index); }

void ListImages::Clear() { owner()->clear(); }

// ---- ImageList ---------------------------------------------------------------------------------

ImageList::ImageList() {
  setBackColor(static_cast<int32_t>(0x80000005u));  // the window colour
}

ImageList::~ImageList() {
  // Entries a script still holds lose their link first, so none of them can lead back to the
  // native list destroyed next.
  forgetImages();
  if (list_ != 0) gdi::ImageList_Destroy(list_);
}

void ImageList::forgetImages() {
  // The links are cleared while images_ still holds the entries. byKey_ must be emptied as well,
  // since its raw pointers are good only as long as the entries live.
  for (const Ref<ListImage>& i : images_) i->owner_.reset();
  images_.clear();
  byKey_.clear();
}

void ImageList::setImageWidth(int16_t value) { setSize(value, height_); }
void ImageList::setImageHeight(int16_t value) { setSize(width_, value); }

void ImageList::setSize(int16_t width, int16_t height) {
  if (width < 0 || height < 0) raise(err::InvalidPropertyValue);
  // Setting the present size again is accepted even with images in the list; a real change raises
  // unless the list is empty.
  if (width == width_ && height == height_) return;
  if (!images_.empty()) raise(kImageListNotEmpty);
  width_ = width;
  height_ = height;
  // A native image list has its image size fixed when it is created, so the old one is dropped and
  // ensureList makes another at the next add.
  if (list_ != 0) {
    gdi::ImageList_Destroy(list_);
    list_ = 0;
  }
}

void ImageList::ensureList() {
  // Does nothing until both dimensions are known. The list starts with room for 4 images and grows
  // by 4 at a time.
  if (list_ == 0 && width_ > 0 && height_ > 0)
    list_ = gdi::ImageList_Create(width_, height_, gdi::ILC_COLOR32 | gdi::ILC_MASK, 4, 4);
}

ObjectRef ImageList::ListImagesObject() {
  if (!collection_) {
    collection_ = make<ListImages>();
    collection_->owner_ = selfAs<ImageList>();
  }
  return collection_;
}

int32_t ImageList::positionOfKey(const std::string& key) const {
  // The empty string is no key and is never looked up, so it gives 0 like an unknown key.
  const auto it = key.empty() ? byKey_.end() : byKey_.find(key);
  return it == byKey_.end() ? 0 : keyed::positionOfElement(images_, it->second);
}

int32_t ImageList::positionOf(const Variant& index) const {
  if (index.isString()) {
    const int32_t p = positionOfKey(index.toString());
    if (p == 0) raise(err::ElementNotFound);
    return p;
  }
  return keyed::positionOf(images_, index);
}

Ref<ListImage> ImageList::image(const Variant& index) const {
  if (index.isString()) {
    if (Ref<ListImage> i = find(index.toString())) return i;
    raise(err::ElementNotFound);
  }
  return images_[static_cast<size_t>(positionOf(index) - 1)];
}

// Answers null for an unknown key instead of raising, which lets ImageCombo::drawPicture skip a
// missing picture; image() turns the same null into ElementNotFound.
Ref<ListImage> ImageList::find(const std::string& key) const {
  const auto it = key.empty() ? byKey_.end() : byKey_.find(key);
  return it == byKey_.end() ? nullptr : it->second->selfAs<ListImage>();
}

draw::Image ImageList::imageOf(const draw::Picture& picture) const {
  draw::Image img;
  if (picture.empty()) return img;
  // A dimension not set yet, still 0, falls back to the picture's own size.
  const int wantW = width_ > 0 ? width_ : picture.pixelWidth();
  const int wantH = height_ > 0 ? height_ : picture.pixelHeight();
  if (picture.type() == draw::PictureType::Icon) {
    const auto sizes = picture.images();
    // An icon may hold several sizes; the one that best fits the wanted size is taken, which keeps
    // scaling for the cases where none matches.
    const int32_t best = draw::bestImageIndex(sizes, wantW, wantH);
    if (best < 0) return img;
    img = sizes[static_cast<size_t>(best)];
  } else {
    img = picture.image();
  }
  if (img.empty()) return img;
  // Pixels of a picture without transparency get full alpha, and the image is then marked as
  // masked so that the mask colour below can cut holes in it.
  const bool opaque = img.transparency == draw::Transparency::None;
  for (uint32_t& p : img.pixels)
    if (opaque) p |= 0xFF000000u;
  img.transparency = opaque ? draw::Transparency::Mask : img.transparency;
  if (useMaskColor_) {
    // Only fully opaque pixels are compared. With magenta as the mask colour 0xFFFF00FF becomes 0,
    // fully transparent, while a half transparent 0x80FF00FF stays. This runs before scaling, so
    // the picture's original colours are what is matched.
    const draw::Pixel key = draw::pixelFromColor(imageListColour(maskColor_));
    for (uint32_t& p : img.pixels)
      if ((p >> 24) == 0xFF && (p & 0xFFFFFF) == key) p = 0;
  }
  if (img.width != wantW || img.height != wantH) img = draw::scaleImage(img, wantW, wantH);
  return img;
}

Ref<ListImage> ImageList::add(const Variant& index, const Variant& key, const ObjectRef& picture) {
  const std::string k = key.isMissing() || key.isEmpty() ? std::string() : key.toString();
  if (!k.empty() && byKey_.count(k) > 0) raise(err::KeyNotUnique);
  int32_t at = count() + 1;
  if (!index.isMissing() && !index.isEmpty()) {
    at = index.toLong();
    if (at < 1 || at > count() + 1) raise(err::ElementNotFound);
  }
  auto pic = std::dynamic_pointer_cast<draw::StdPicture>(picture);
  if (!pic) raise(picture ? err::InvalidPicture : err::ObjectNotSet);
  if (pic->picture().empty()) raise(err::InvalidPicture);
  // The first picture sets whichever dimension is still 0: with width 0 and height 16, a 32 by 32
  // picture gives 32 by 16 and is scaled to that. The cap at 32767 keeps the value within int16_t.
  if (width_ == 0 || height_ == 0) {
    if (width_ == 0) width_ = static_cast<int16_t>(std::min(pic->picture().pixelWidth(), 32767));
    if (height_ == 0) height_ = static_cast<int16_t>(std::min(pic->picture().pixelHeight(), 32767));
  }
  ensureList();
  const draw::Image img = imageOf(pic->picture());
  const int placed = draw::imageListAdd(list_, img);
  if (placed < 0) raise(err::InvalidPicture);
  // The native list appends, so an image meant for the middle is moved there. Adding at position 2
  // to 5 images places it at index 5 and moves it to index 1, matching the insert into images_
  // below.
  if (at - 1 != placed) draw::imageListMove(list_, placed, at - 1);
  auto entry = make<ListImage>();
  entry->owner_ = selfAs<ImageList>();
  entry->key_ = k;
  entry->picture_ = picture;
  images_.insert(images_.begin() + (at - 1), entry);
  if (!k.empty()) byKey_[k] = entry.get();
  return entry;
}

void ImageList::remove(const Variant& index) {
  const int32_t p = positionOf(index);
  // Native images after the removed one move down by one, as the elements of images_ do below, so
  // positions still agree.
  gdi::ImageList_Remove(list_, p - 1);
  ListImage& gone = *images_[static_cast<size_t>(p - 1)];
  // The key leaves the map while the entry is still held by images_; the erase below may free it
  // and would leave a dangling pointer in byKey_.
  if (!gone.key_.empty()) byKey_.erase(gone.key_);
  gone.owner_.reset();
  images_.erase(images_.begin() + (p - 1));
}

void ImageList::clear() {
  forgetImages();
  // Empties the native list but keeps it and its image size, so later pictures are scaled to the
  // same size until setSize changes it.
  if (list_ != 0) gdi::ImageList_RemoveAll(list_);
}

draw::Image ImageList::pixels(int32_t position) const { return draw::imageListImage(list_, position - 1); }

bool ImageList::drawImage(int32_t position, HDC dc, int x, int y, int16_t style, int width, int height) {
  // Position 0, which a removed entry or an unknown key yields, ends here with false, as does a
  // list that has no native list yet.
  if (position < 1 || position > count() || list_ == 0) return false;
  const int i = position - 1;
  if (style == imlDisabled || style == imlShadow) {
    // The disabled and shadow looks are drawn by DrawStateA, which works on an icon, so the image
    // is extracted for the call and the icon destroyed afterwards. The shadow brush is a system
    // brush and must not be deleted.
    const gdi::HICON icon = gdi::ImageList_GetIcon(list_, i, gdi::ILD_TRANSPARENT);
    if (icon == 0) return false;
    const gdi::HBRUSH brush = style == imlShadow ? gdi::GetSysColorBrush(gdi::COLOR_BTNSHADOW) : 0;
    const gdi::UINT how = gdi::DST_ICON | (style == imlShadow ? gdi::DSS_MONO : gdi::DSS_DISABLED);
    const gdi::BOOL ok = gdi::DrawStateA(dc, brush, nullptr, icon, 0, x, y, width, height, how);
    gdi::DestroyIcon(icon);
    return ok != 0;
  }
  gdi::UINT how = gdi::ILD_NORMAL;
  gdi::COLORREF back = gdi::CLR_NONE;
  switch (style) {
    // Only this style passes a background colour, so the image's transparent parts are filled with
    // BackColor; the others leave what lies beneath visible.
    case imlNormal: back = imageListColour(static_cast<uint32_t>(BackColor())); break;
    case imlTransparent: how = gdi::ILD_TRANSPARENT; break;
    case imlSelected: how = gdi::ILD_TRANSPARENT | gdi::ILD_SELECTED; break;
    case imlFocus: how = gdi::ILD_TRANSPARENT | gdi::ILD_FOCUS; break;
    default: return false;
  }
  return gdi::ImageList_DrawEx(list_, i, dc, x, y, width, height, back, gdi::CLR_DEFAULT, how) != 0;
}

void ImageList::readProperties(const FormNode& node) {
  Control::readProperties(node);
  for (const FormNode& child : node.children) {
    if (!equalsNoCase(child.className, "ListImage")) continue;
    try {
      // Declared inside the loop, so a block without a Key or Tag does not inherit one from the
      // block before.
      Variant key, tag;
      ObjectRef picture;
      if (const auto* k = child.find("Key"))
        if (const auto* s = std::get_if<std::string>(k)) key = Variant(*s);
      if (const auto* t = child.find("Tag")) {
        if (const auto* s = std::get_if<std::string>(t))
          tag = Variant(*s);
        else if (const auto* d = std::get_if<double>(t))
          tag = Variant(*d);
        else if (const auto* b = std::get_if<bool>(t))
          tag = Variant(*b);
      }
      // A block without a usable Picture leaves the reference null; add then raises ObjectNotSet
      // and the block is noted as a load problem.
      if (const auto* p = child.find("Picture"))
        if (const auto* ref = std::get_if<PictureRef>(p)) picture = loadDescribedPicture(ref->source);
      // Each image goes to the end, so a block that fails takes up no position: if the second of
      // three fails, the third becomes image 2.
      Ref<ListImage> added = add(Variant::missing(), key, picture);
      added->tag_ = tag;
    } catch (const Error& e) {
      // A design-time image that cannot be loaded is left out; the list loads without it.
      noteLoadProblem("ListImage " + child.name, e.description());
    }
  }
}

}  // namespace zrv::forms
