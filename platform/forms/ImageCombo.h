// The image combo of the common controls ("MSComctlLib.ImageCombo"): a combo box whose entries
// carry a picture of an image list and an indentation, for folder paths and symbol choosers.
//
// It is a drop-down combo box (ComboBox.h's engine): the field shows the chosen entry's selected
// picture before its text, the list shows each entry's picture, both moved right by the entry's
// indentation (one step is 10 pixels). Entries are ComboItems: positions from 1, keys compared
// exactly (case included; "" is no key), a missing key or position raising 35601 and a key in use
// (on Add and on a Key let) 35602 with nothing changed. Texts may be empty. A picture is named by
// its position or key in the image list (ImageList); one the list does not hold is not drawn.
//
// Events: Click when the user chooses an entry (mouse or keys in the list), Change when the text
// is typed, KeyDown/KeyPress/KeyUp, focus, Dropdown. Setting SelectedItem (or an item's Selected)
// by code chooses the entry without Click, as the platform's control does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/ImageList.h"
#include "platform/forms/ListControls.h"

namespace zrv::forms {

class ImageCombo;

class ComboItem : public Object {
  ZRV_OBJECT(ComboItem)
 public:
  ComboItem() = default;
  // The position, from 1 (0 once removed).
  int32_t Index() const;
  std::string Key() const { return key_; }
  void setKey(const std::string& value);
  std::string Text() const { return text_; }
  void setText(const std::string& value);
  // The picture's position or key in the combo's image list (Empty for none).
  Variant Image() const { return image_; }
  void setImage(const Variant& value);
  Variant SelImage() const { return selImage_; }
  void setSelImage(const Variant& value);
  // Steps of 10 pixels; negative raises 380.
  int16_t Indentation() const { return indentation_; }
  void setIndentation(int16_t value);
  Variant Tag() const { return tag_; }
  void setTag(const Variant& value) { tag_ = value; }
  // Whether it is the chosen entry; True chooses it (no Click), False leaves none chosen.
  bool Selected() const;
  void setSelected(bool value);

 private:
  friend class ImageCombo;
  Ref<ImageCombo> owner() const;
  WeakLink<ImageCombo> owner_;
  std::string key_;
  std::string text_;
  Variant image_;
  Variant selImage_;
  int16_t indentation_ = 0;
  Variant tag_;
};

class ComboItems : public Object {
  ZRV_OBJECT(ComboItems)
 public:
  ComboItems() = default;
  int32_t Count() const;
  ObjectRef Item(const Variant& Index) const;
  // Add [Index], [Key], [Text], [Image], [SelImage], [Indentation]: inserts at Index (1 to
  // Count + 1; missing: at the end). A missing SelImage shows Image when chosen; a missing
  // Indentation takes the combo's Indentation.
  ObjectRef Add(const Variant& Index, const Variant& Key, const Variant& Text, const Variant& Image,
                const Variant& SelImage, const Variant& Indentation);
  void Remove(const Variant& Index);
  void Clear();

 private:
  friend class ImageCombo;
  Ref<ImageCombo> owner() const;
  WeakLink<ImageCombo> owner_;
};

class ImageCombo : public ComboBox {
  ZRV_OBJECT(ImageCombo)
 public:
  ImageCombo();
  ~ImageCombo() override;

  ObjectRef ComboItemsObject();
  // The image list the pictures come from (an ImageList control or Nothing; 13 for other objects).
  // A description names it ("ImageList = "imgFolders""): the form's control of that name, found
  // when it is first needed, so it may stand before or after the combo.
  ObjectRef ImageListObject() const;
  void setImageListObject(const ObjectRef& value);
  // The chosen entry, or Nothing. Setting one of this combo's entries (or Nothing) raises no Click;
  // an entry of another combo raises 35601.
  ObjectRef SelectedItem() const;
  void setSelectedItem(const ObjectRef& value);
  // The indentation new entries take when Add leaves it out.
  int16_t Indentation() const { return indentation_; }
  void setIndentation(int16_t value);

  // ---- C++ side --------------------------------------------------------------------------------
  int32_t count() const { return static_cast<int32_t>(items_.size()); }
  Ref<ComboItem> item(const Variant& index) const;
  Ref<ComboItem> add(const Variant& index, const Variant& key, const std::string& text, const Variant& image,
                     const Variant& selImage, const Variant& indentation);
  void remove(const Variant& index);
  void clear();
  // Chooses an entry by position from 1 (0: none), without Click.
  void choose(int32_t position);
  // The entry the list shows at a 0-based engine index.
  const ComboItem* itemAt(int32_t index) const;
  // Draws the picture named by image (a position or key of the image list) at (x, y); answers
  // whether one was drawn.
  bool drawPicture(gdi::HDC dc, const Variant& image, int x, int y, bool selected) const;
  // The width the pictures take (the image list's image width, 0 without one).
  int pictureWidth() const;
  // The entries as "ComboItem" blocks (Key, Text, Image, SelImage, Indentation, Tag, Selected) of
  // a description; readProperties reads them back.
  void describeItems(FormNode& node) const;
  FormNode describe() override;

 protected:
  void windowCreated() override;
  void readProperties(const FormNode& node) override;
  LRESULT classMessage(UINT msg, WPARAM w, LPARAM l) override;

 private:
  friend class ComboItem;
  int32_t positionOf(const Variant& index) const;
  int32_t positionOfKey(const std::string& key) const;
  void itemChanged(const ComboItem& item);
  // The field's room and the rows' height for the list's pictures; updateField repaints as well.
  void fitToList();
  void updateField();

  std::vector<Ref<ComboItem>> items_;
  Ref<ComboItems> collection_;
  mutable ObjectRef imageList_;
  mutable std::string imageListName_;  // a described list not looked up yet
  int16_t indentation_ = 0;
};

}  // namespace zrv::forms
