// The toolbar of the common controls ("MSComctlLib.Toolbar"): a row of buttons with pictures of an
// image list, over editors and lists.
//
// Buttons are kept in `Buttons` (positions from 1, keys compared exactly, case included; "" is no
// key; a missing key or position raises 35601 and a key in use, on Add and on a Key let, 35602 with
// nothing changed). Styles: default (a push button), check (pressed and released by turns), button
// group (one pressed in a run of neighbouring group buttons), separator (an 8-pixel gap), place
// holder (an empty gap of its Width, over which the program places a control of the toolbar such as
// a combo box) and drop-down (a button with an arrow part at its right).
//
// All buttons have one size: the image list's picture plus 7 pixels across and 6 down (16 x 15
// without a list), wider for captions, which stand below the picture. Buttons run from the left in
// rows; with Wrappable a button that does not fit the width starts a new row, and the toolbar's
// height follows its rows. Each button's Left, Top, Width and Height are twips within the toolbar,
// so a control of the toolbar is placed over a place holder with them.
//
// Events: ButtonClick (a press and release on the same enabled button, or on a drop-down's main
// part) and ButtonDropDown (a press on a drop-down's arrow), each with the button; a check or group
// button changes its Value before its ButtonClick. Setting Value by code raises nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/Control.h"

namespace zrv::forms {

class Toolbar;

enum ButtonStyleConstants : int16_t {
  tbrDefault = 0,
  tbrCheck = 1,
  tbrButtonGroup = 2,
  tbrSeparator = 3,
  tbrPlaceholder = 4,
  tbrDropdown = 5,
};
enum ValueConstants : int16_t { tbrUnpressed = 0, tbrPressed = 1 };

class Button : public Object {
  ZRV_OBJECT(Button)
 public:
  Button() = default;
  // The position, from 1 (0 once removed).
  int32_t Index() const;
  std::string Key() const { return key_; }
  void setKey(const std::string& value);
  std::string Caption() const { return caption_; }
  void setCaption(const std::string& value);
  std::string ToolTipText() const { return toolTip_; }
  void setToolTipText(const std::string& value) { toolTip_ = value; }
  Variant Tag() const { return tag_; }
  void setTag(const Variant& value) { tag_ = value; }
  // The picture's position or key in the toolbar's image list (Empty for none).
  Variant Image() const { return image_; }
  void setImage(const Variant& value);
  // ButtonStyleConstants; others raise 380.
  int16_t Style() const { return style_; }
  void setStyle(int16_t value);
  // ValueConstants: pressed or not (check and group buttons keep it).
  int16_t Value() const { return value_; }
  void setValue(int16_t value);
  bool Enabled() const { return enabled_; }
  void setEnabled(bool value);
  bool Visible() const { return visible_; }
  void setVisible(bool value);
  // Twips within the toolbar. A place holder's or separator's Width may be set (negative raises
  // 380); the others follow the toolbar's button size.
  float Left() const;
  float Top() const;
  float Width() const;
  void setWidth(float value);
  float Height() const;

 private:
  friend class Toolbar;
  friend class Buttons;
  Ref<Toolbar> owner() const;
  WeakLink<Toolbar> owner_;
  std::string key_;
  std::string caption_;
  std::string toolTip_;
  Variant tag_;
  Variant image_;
  int16_t style_ = tbrDefault;
  int16_t value_ = tbrUnpressed;
  bool enabled_ = true;
  bool visible_ = true;
  int widthPx_ = -1;  // a place holder's or separator's own width; -1 for the usual one
};

class Buttons : public Object {
  ZRV_OBJECT(Buttons)
 public:
  Buttons() = default;
  int32_t Count() const;
  ObjectRef Item(const Variant& Index) const;
  // Add [Index], [Key], [Caption], [Style], [Image]: inserts at Index (1 to Count + 1; missing:
  // at the end).
  ObjectRef Add(const Variant& Index, const Variant& Key, const Variant& Caption, const Variant& Style,
                const Variant& Image);
  void Remove(const Variant& Index);
  void Clear();

 private:
  friend class Toolbar;
  Ref<Toolbar> owner() const;
  WeakLink<Toolbar> owner_;
};

class Toolbar : public Control {
  ZRV_OBJECT(Toolbar)
 public:
  Toolbar();
  ~Toolbar() override;

  ObjectRef ButtonsObject();
  // The image list the pictures come from (an ImageList control or Nothing; 13 for other objects).
  // A description names it ("ImageList = "imgTools""), found on the form when first needed.
  ObjectRef ImageListObject() const;
  void setImageListObject(const ObjectRef& value);
  bool Wrappable() const { return wrappable_; }
  void setWrappable(bool value);
  // Whether the buttons show their ToolTipText as tool tips (the toolbar's own shows regardless).
  bool ShowTips() const { return showTips_; }
  void setShowTips(bool value) { showTips_ = value; }
  // 0 none, 1-4 docked to the top, bottom, left or right of its container; others raise 380.
  int16_t Align() const { return align_; }
  void setAlign(int16_t value);
  // The size every button has, in twips.
  float ButtonWidth() const;
  float ButtonHeight() const;

  Event<Ref<Button>> ButtonClick;
  Event<Ref<Button>> ButtonDropDown;

  // ---- C++ side --------------------------------------------------------------------------------
  const char* windowClassName() const override { return "ZrvToolbar"; }
  bool isContainer() const override { return true; }
  int16_t dockSide() const override { return align_; }
  bool canFocus() const override { return false; }
  bool clicksOnRelease() const override { return false; }
  bool ownsDescribedBlock(const FormNode& block) const override;
  void readProperties(const FormNode& node) override;
  void loadedFrom(Control& model) override;
  void paint(HDC dc, const RECT& client) override;
  ToolTipArea toolTipAt(int x, int y) override;

  int32_t count() const { return static_cast<int32_t>(buttons_.size()); }
  Ref<Button> button(const Variant& index) const;
  Ref<Button> add(const Variant& index, const Variant& key, const std::string& caption, int16_t style,
                  const Variant& image);
  void remove(const Variant& index);
  void clear();
  // A button's rectangle in client pixels (empty for a hidden one); the arrow part of a drop-down
  // is its right kArrowWidth pixels.
  RECT buttonRect(const Button& b) const;
  static constexpr int kArrowWidth = 14;

 protected:
  LRESULT classMessage(UINT msg, WPARAM w, LPARAM l) override;
  void windowCreated() override;
  void geometryChanged() override;

 private:
  friend class Button;
  int32_t positionOf(const Variant& index) const;
  int32_t positionOfKey(const std::string& key) const;
  // The button size in pixels.
  int buttonWidthPx() const;
  int buttonHeightPx() const;
  int widthOf(const Button& b) const;
  // Places the buttons in rows and makes the toolbar as high as its rows.
  void relayout();
  Button* buttonAt(int x, int y) const;
  void press(Button& b);
  void drawButton(HDC dc, const Button& b, const RECT& r) const;

  std::vector<Ref<Button>> buttons_;
  std::vector<RECT> rects_;  // per button, from relayout
  int16_t align_ = 0;
  Ref<Buttons> collection_;
  mutable ObjectRef imageList_;
  mutable std::string imageListName_;
  bool wrappable_ = true;
  bool showTips_ = true;
  bool laying_ = false;
  Button* held_ = nullptr;  // pressed with the mouse, not yet released
  bool heldInside_ = false;
};

}  // namespace zrv::forms
