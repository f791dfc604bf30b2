/*
 * Runs a drop-down combo box whose rows carry a picture and an indentation, and declares its
 * scripting classes. Each entry lives twice: as a ComboItem in items_, at positions from 1, and as
 * a text row in the engine's list, counted from 0; add, remove and clear change both. Entry
 * setters that affect the look follow the entry's weak link to the combo, whose itemChanged brings
 * the row up to date. ComboItems holds no entries and passes its calls to the combo. Drawing and
 * sizing reach the pictures through ImageListObject, which resolves a list named in a form
 * description when first needed.
 */
#include "platform/forms/ImageCombo.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "platform/Text.h"
#include "platform/draw/FontGdi.h"
#include "platform/forms/ComboEngine.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/KeyedElements.h"
#include "platform/forms/Form.h"

namespace zrv::forms {

ZRV_CLASS(ComboItem, "MSComctlLib", ClassKind::NotCreatable, "") {
  c.get("Index", &ComboItem::Index);
  c.prop("Key", &ComboItem::Key, &ComboItem::setKey);
  c.prop("Text", &ComboItem::Text, &ComboItem::setText);
  c.prop("Image", &ComboItem::Image, &ComboItem::setImage);
  c.prop("SelImage", &ComboItem::SelImage, &ComboItem::setSelImage);
  c.prop("Indentation", &ComboItem::Indentation, &ComboItem::setIndentation);
  c.prop("Tag", &ComboItem::Tag, &ComboItem::setTag);
  c.prop("Selected", &ComboItem::Selected, &ComboItem::setSelected);
  c.defaultMember("Text");
}

ZRV_CLASS(ComboItems, "MSComctlLib", ClassKind::NotCreatable, "") {
  c.get("Count", &ComboItems::Count);
  c.get("Item", &ComboItems::Item, {"Index"});
  // Arguments a script leaves out arrive as missing Variants, so ComboItems::Add and
  // ImageCombo::add test for that before they convert one.
  c.method("Add", &ComboItems::Add,
           {opt("Index"), opt("Key"), opt("Text"), opt("Image"), opt("SelImage"), opt("Indentation")});
  c.method("Remove", &ComboItems::Remove, {"Index"});
  c.method("Clear", &ComboItems::Clear);
  c.defaultMember("Item");
}

ZRV_CLASS(ImageCombo, "MSComctlLib", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  declareFocusMembers(c);
  declareFontMembers(c);
  declarePointerMembers(c);
  c.get("ComboItems", &ImageCombo::ComboItemsObject);
  c.propSet("ImageList", &ImageCombo::ImageListObject, &ImageCombo::setImageListObject);
  c.propSet("SelectedItem", &ImageCombo::SelectedItem, &ImageCombo::setSelectedItem);
  c.prop("Text", asMember<ImageCombo>(&ComboBox::Text), asMember<ImageCombo>(&ComboBox::setText));
  c.prop("Locked", asMember<ImageCombo>(&ComboBox::Locked), asMember<ImageCombo>(&ComboBox::setLocked));
  c.prop("Indentation", &ImageCombo::Indentation, &ImageCombo::setIndentation);
  c.defaultMember("Text");
  declareInputEvents(c);
  c.event("Change", asEvent<ImageCombo>(&Control::Change));
  c.event("Dropdown", asEvent<ImageCombo>(&ComboBox::DropDown));
}

namespace {

// Under its short name too: a control array's new element is made by the type name.
[[maybe_unused]] const bool kImageComboRegistered = [] {
  auto maker = [] { return std::static_pointer_cast<Control>(make<ImageCombo>()); };
  registerControlClass("ImageCombo", maker);
  registerControlClass("MSComctlLib.ImageCombo", maker);
  return true;
}();

constexpr int kIndentStep = 10;  // pixels per step of indentation
constexpr int kPictureGap = 3;   // between a picture and its text

// The drop-down list's entries: indentation, the picture (the selected picture for the highlighted
// entry), then the text.
class ImageComboListEngine : public ListEngine {
 public:
  // The engine is built as an argument for the ComboBox base, before the ImageCombo part exists.
  // The pointer may only be stored here; a call through it would reach members not yet
  // constructed.
  explicit ImageComboListEngine(const ImageCombo* owner) : owner_(owner) {}

 protected:
  void drawItem(gdi::HDC dc, int32_t index, const RECT& rect, bool selected) override {
    const ComboItem* item = owner_->itemAt(index);
    // A row can briefly lack its entry: add puts the row into the list before the entry goes into
    // items_, and remove and clear drop the entry before the row. Such a row is drawn as a plain
    // list row.
    if (item == nullptr) {
      ListEngine::drawItem(dc, index, rect, selected);
      return;
    }
    const int width = owner_->pictureWidth();
    // With rect.left 0, an indentation of 2 and pictures 16 wide, the picture starts at 0 + 2 + 20
    // = 22 and the text area at 22 + 16 + 3 = 41.
    const int left = rect.left + 2 + item->Indentation() * kIndentStep;
    if (width > 0) {
      const Variant& picture = selected && !item->SelImage().isEmpty() ? item->SelImage() : item->Image();
      int height = 0;
      if (auto* list = dynamic_cast<ImageList*>(owner_->ImageListObject().get())) height = list->ImageHeight();
      // Centres the picture in the row: a row 20 high and a picture 16 high give an offset of 2.
      // The max keeps a picture taller than the row at the row's top instead of above it.
      owner_->drawPicture(dc, picture, left, rect.top + std::max(0, static_cast<int>(rect.bottom - rect.top) - height) / 2,
                          selected);
    }
    // The picture's room is kept whenever there is an image list, even for an entry without a
    // picture, so texts of equal indentation line up.
    RECT text{left + (width > 0 ? width + kPictureGap : 0), rect.top, rect.right, rect.bottom};
    const std::string& s = items.at(index).text;
    gdi::SIZE extent{};
    gdi::GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &extent);
    const bool enabled = user::IsWindowEnabled(hwnd()) != 0;
    if (selected && enabled) {
      // The highlight covers the text only, not the whole row. The 4 extra pixels leave 2 on
      // either side, as the text itself is drawn 2 pixels in; a long text is cut at the row's
      // right edge.
      const RECT fill{text.left, text.top + 1, std::min(static_cast<int>(text.right), text.left + extent.cx + 4), text.bottom - 1};
      gdi::FillRect(dc, &fill, gdi::GetSysColorBrush(gdi::COLOR_HIGHLIGHT));
      gdi::SetTextColor(dc, gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT));
    } else {
      gdi::SetTextColor(dc, enabled ? fore_ : gdi::GetSysColor(gdi::COLOR_GRAYTEXT));
    }
    text.left += 2;
    gdi::DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &text,
                   gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
  }

 private:
  // Not owned: the combo's base owns the engine, which owns this list, so a counted reference back
  // would form a cycle.
  const ImageCombo* owner_;
};


}  // namespace

// ---- ComboItem ---------------------------------------------------------------------------------

Ref<ImageCombo> ComboItem::owner() const { return keyed::liveOwner(owner_, err::ElementNotFound); }

// Worked out from items_ on each call and not stored, so inserting or removing other entries needs
// no renumbering.
int32_t ComboItem::Index() const {
  Ref<ImageCombo> combo = owner_.get();
  return combo ? keyed::positionOfElement(combo->items_, this) : 0;
}

void ComboItem::setKey(const std::string& value) {
  // Letting an entry its own key again must return before checkNewKey, which looks through the
  // combo's entries and this one is among them.
  if (value == key_) return;
  if (Ref<ImageCombo> combo = owner_.get()) keyed::checkNewKey(combo->items_, value);
  key_ = value;
}

// On an entry that has left its combo the new text is just stored, with no row to update and no
// error. Image, SelImage and Indentation behave the same way.
void ComboItem::setText(const std::string& value) {
  text_ = value;
  if (Ref<ImageCombo> combo = owner_.get()) combo->itemChanged(*this);
}

void ComboItem::setImage(const Variant& value) {
  image_ = keyed::pictureReference(value);
  if (Ref<ImageCombo> combo = owner_.get()) combo->itemChanged(*this);
}

void ComboItem::setSelImage(const Variant& value) {
  selImage_ = keyed::pictureReference(value);
  if (Ref<ImageCombo> combo = owner_.get()) combo->itemChanged(*this);
}

void ComboItem::setIndentation(int16_t value) {
  if (value < 0) raise(err::InvalidPropertyValue);
  indentation_ = value;
  if (Ref<ImageCombo> combo = owner_.get()) combo->itemChanged(*this);
}

bool ComboItem::Selected() const {
  Ref<ImageCombo> combo = owner_.get();
  // Position 0 less 1 is -1, the index choose passes on for "no entry". The Index() > 0 test keeps
  // an entry without a position from counting as chosen when nothing is.
  return combo && combo->comboEngine().list().items.current() == Index() - 1 && Index() > 0;
}

void ComboItem::setSelected(bool value) {
  // Unlike the other setters this one needs a live combo and raises ElementNotFound without one.
  // False on an entry that is not the chosen one leaves the current choice alone.
  Ref<ImageCombo> combo = owner();
  if (value)
    combo->choose(Index());
  else if (Selected())
    combo->choose(0);
}

// ---- ComboItems --------------------------------------------------------------------------------

Ref<ImageCombo> ComboItems::owner() const { return keyed::liveOwner(owner_, err::ObjectNotSet); }

// The collection has only a weak link to the combo; owner() turns it into a reference for the
// length of the call and raises ObjectNotSet once the combo is gone.
int32_t ComboItems::Count() const { return owner()->count(); }

ObjectRef ComboItems::Item(const Variant& Index) const { return owner()->item(Index); }

ObjectRef ComboItems::Add(const Variant& Index, const Variant& Key, const Variant& Text, const Variant& Image,
                          const Variant& SelImage, const Variant& Indentation) {
  const std::string text = Text.isMissing() || Text.isEmpty() ? std::string() : Text.toString();
  return owner()->add(Index, Key, text, Image, SelImage, Indentation);
}

void ComboItems::Remove(const Variant& Index) { owner()->remove(Index); }

void ComboItems::Clear() { owner()->clear(); }

// ---- ImageCombo --------------------------------------------------------------------------------

ImageCombo::ImageCombo() : ComboBox(std::make_unique<ComboEngine>(std::make_unique<ImageComboListEngine>(this))) {
  // Paints the picture in the field. SelImage is preferred and Image stands in when it is Empty;
  // with no entry chosen nothing is drawn. The last argument is false because the field shows the
  // picture without the highlight tint that list rows get.
  engine_->drawField = [this](gdi::HDC dc, const RECT& area) {
    const int32_t current = engine_->list().items.current();
    const ComboItem* chosen = itemAt(current);
    if (chosen == nullptr) return;
    const Variant& picture = chosen->SelImage().isEmpty() ? chosen->Image() : chosen->SelImage();
    int height = 0;
    if (auto* list = dynamic_cast<ImageList*>(ImageListObject().get())) height = list->ImageHeight();
    drawPicture(dc, picture, area.left + 1, area.top + std::max(0, static_cast<int>(area.bottom - area.top) - height) / 2,
                false);
  };
}

ImageCombo::~ImageCombo() {
  // Scripts may still hold entries after the combo is gone. With the link cleared their Index is 0
  // and their setters no longer reach for the combo.
  for (const Ref<ComboItem>& i : items_) i->owner_.reset();
}

void ImageCombo::windowCreated() {
  ComboBox::windowCreated();
  // Has to follow the base call: fitToList sets the row height only when there is a window, so an
  // image list assigned earlier takes its effect on the rows here.
  updateField();
}

ObjectRef ImageCombo::ComboItemsObject() {
  // Made on first use and then kept, so repeated calls return the same object. The combo holds the
  // collection strongly and the collection links back weakly, which avoids a cycle that would keep
  // both alive.
  if (!collection_) {
    collection_ = make<ComboItems>();
    collection_->owner_ = selfAs<ImageCombo>();
  }
  return collection_;
}

ObjectRef ImageCombo::ImageListObject() const {
  // While the combo has no form, or the form has no image list of that name yet, the name stays
  // pending and the next call tries again.
  if (!imageListName_.empty() && form() != nullptr) {
    if (Control* c = form()->findControl(imageListName_); dynamic_cast<ImageList*>(c) != nullptr) {
      imageList_ = c->self();
      // The name must be cleared before fitToList, which calls back into this method through
      // pictureWidth; with the name still set the two would call each other without end.
      imageListName_.clear();
      const_cast<ImageCombo*>(this)->fitToList();
    }
  }
  return imageList_;
}

LRESULT ImageCombo::classMessage(UINT msg, WPARAM w, LPARAM l) {
  if (msg == user::WM_PAINT) ImageListObject();  // a described list that came after the combo
  return ComboBox::classMessage(msg, w, l);
}

void ImageCombo::setImageListObject(const ObjectRef& value) {
  // Nothing is accepted and takes the pictures away; an object that is no ImageList raises before
  // any state changes.
  if (value && !std::dynamic_pointer_cast<ImageList>(value)) raise(err::TypeMismatch);
  imageList_ = value;
  // Drops a described name still waiting, which would otherwise replace the list just set at the
  // next lookup.
  imageListName_.clear();
  updateField();
}

void ImageCombo::readProperties(const FormNode& node) {
  // The entries are ComboItem blocks, not a list box's List.
  FormNode own = node;
  // Works on a copy, so the base class never sees these two properties while the caller's node
  // stays whole for the ComboItem blocks below.
  std::erase_if(own.properties, [](const FormProperty& p) {
    return equalsNoCase(p.name, "List") || equalsNoCase(p.name, "ItemData");
  });
  ComboBox::readProperties(own);
  if (const PropertyValue* v = node.find("ImageList"))
    if (const auto* name = std::get_if<std::string>(v)) imageListName_ = *name;
  // A property that is absent or of another kind counts as missing, so add applies the same
  // defaults as for a script's omitted argument.
  auto valueOf = [](const FormNode& block, const char* property) {
    const PropertyValue* v = block.find(property);
    if (v == nullptr) return Variant::missing();
    if (const auto* s = std::get_if<std::string>(v)) return Variant(*s);
    if (const auto* d = std::get_if<double>(v)) return Variant(*d);
    if (const auto* b = std::get_if<bool>(v)) return Variant(*b);
    return Variant::missing();
  };
  for (const FormNode& block : node.children) {
    if (!equalsNoCase(block.className, "ComboItem")) continue;
    try {
      const Variant text = valueOf(block, "Text");
      Ref<ComboItem> entry = add(Variant::missing(), valueOf(block, "Key"), text.isMissing() ? std::string() : text.toString(),
                                 valueOf(block, "Image"), valueOf(block, "SelImage"), valueOf(block, "Indentation"));
      if (const Variant tag = valueOf(block, "Tag"); !tag.isMissing()) entry->tag_ = tag;
      // Blocks are handled in order, so if several are marked Selected the last one ends up
      // chosen.
      if (const Variant chosen = valueOf(block, "Selected"); !chosen.isMissing() && chosen.toBool()) choose(entry->Index());
    } catch (const Error& e) {
      // A bad entry is left out; the form lists it and loads.
      noteLoadProblem("ComboItem " + block.name, e.description());
    }
  }
}

FormNode ImageCombo::describe() {
  FormNode n = Control::describe();
  std::erase_if(n.properties, [](const FormProperty& p) { return equalsNoCase(p.name, "Text"); });
  // Asking through ImageListObject resolves a pending name first, so a combo that was never
  // painted still writes its list.
  if (Control* list = dynamic_cast<Control*>(ImageListObject().get())) n.properties.push_back({"ImageList", list->Name()});
  describeItems(n);
  return n;
}

void ImageCombo::describeItems(FormNode& node) const {
  // Keeps the two ways of naming a picture apart: a key is written as a string and a position as a
  // number, and readProperties hands each back to add in that form. No picture writes no property.
  auto pictureValue = [](const Variant& v) -> std::optional<PropertyValue> {
    if (v.isEmpty() || v.isMissing()) return std::nullopt;
    if (v.isString()) return PropertyValue(v.toString());
    return PropertyValue(v.toDouble());
  };
  // Block names are numbered from 1 and carry the index of a control array element: element 2 of
  // cboDir gives cboDir_2_Item1, a combo outside an array cboDir_Item1.
  const std::string base = Name() + (Index() >= 0 ? "_" + std::to_string(Index()) : std::string()) + "_Item";
  for (size_t i = 0; i < items_.size(); ++i) {
    const ComboItem& item = *items_[i];
    FormNode block;
    block.className = "ComboItem";
    block.name = base + std::to_string(i + 1);
    auto add = [&block](const char* name, PropertyValue v) { block.properties.push_back(FormProperty{name, std::move(v)}); };
    if (!item.key_.empty()) add("Key", item.key_);
    add("Text", item.text_);
    if (auto p = pictureValue(item.image_)) add("Image", *p);
    if (auto p = pictureValue(item.selImage_)) add("SelImage", *p);
    add("Indentation", static_cast<double>(item.indentation_));
    if (item.tag_.isString()) add("Tag", item.tag_.toString());
    if (item.Selected()) add("Selected", true);
    node.children.push_back(std::move(block));
  }
}

ObjectRef ImageCombo::SelectedItem() const {
  const ComboItem* chosen = itemAt(engine_->list().items.current());
  if (chosen == nullptr) return ObjectRef();
  return items_[static_cast<size_t>(engine_->list().items.current())];
}

void ImageCombo::setSelectedItem(const ObjectRef& value) {
  if (!value) {
    choose(0);
    return;
  }
  auto item = std::dynamic_pointer_cast<ComboItem>(value);
  if (!item) raise(err::TypeMismatch);
  // An entry of another combo, or one already removed, has an owner other than this combo and so
  // gets position 0, which raises.
  const int32_t position = item->owner_.get().get() == this ? item->Index() : 0;
  if (position == 0) raise(err::ElementNotFound);
  choose(position);
}

void ImageCombo::setIndentation(int16_t value) {
  if (value < 0) raise(err::InvalidPropertyValue);
  indentation_ = value;
}

int32_t ImageCombo::positionOfKey(const std::string& key) const { return keyed::positionOfKey(items_, key); }

int32_t ImageCombo::positionOf(const Variant& index) const { return keyed::positionOf(items_, index); }

// Relies on positionOf to raise for a key or position that is not there; a result of 0 would index
// before the first element.
Ref<ComboItem> ImageCombo::item(const Variant& index) const { return items_[static_cast<size_t>(positionOf(index) - 1)]; }

const ComboItem* ImageCombo::itemAt(int32_t index) const {
  if (index < 0 || index >= count()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

Ref<ComboItem> ImageCombo::add(const Variant& index, const Variant& key, const std::string& text, const Variant& image,
                               const Variant& selImage, const Variant& indentation) {
  // Key, index, indentation and pictures are all checked or converted before the list and items_
  // are touched, so an error in one of them leaves the combo as it was.
  const std::string k = key.isMissing() || key.isEmpty() ? std::string() : key.toString();
  if (positionOfKey(k) > 0) raise(err::KeyNotUnique);
  int32_t at = count() + 1;
  if (!index.isMissing() && !index.isEmpty()) {
    // One past the end is allowed and appends: with 3 entries, 4 is valid and 5 raises.
    at = index.toLong();
    if (at < 1 || at > count() + 1) raise(err::ElementNotFound);
  }
  const int16_t indent = indentation.isMissing() || indentation.isEmpty() ? indentation_ : indentation.toInteger();
  if (indent < 0) raise(err::InvalidPropertyValue);
  auto entry = make<ComboItem>();
  entry->key_ = k;
  entry->text_ = text;
  entry->image_ = keyed::pictureReference(image);
  entry->selImage_ = keyed::pictureReference(selImage);
  entry->indentation_ = indent;
  entry->owner_ = selfAs<ImageCombo>();
  engine_->list().add(text, at - 1);  // the chosen entry moves with its place
  items_.insert(items_.begin() + (at - 1), entry);
  return entry;
}

void ImageCombo::remove(const Variant& index) {
  const int32_t p = positionOf(index);
  // Must be read before the row goes, because removing it can change what current() answers.
  const bool wasChosen = engine_->list().items.current() == p - 1;
  items_[static_cast<size_t>(p - 1)]->owner_.reset();
  items_.erase(items_.begin() + (p - 1));
  engine_->list().remove(p - 1);
  if (wasChosen) engine_->choose(-1);
  updateField();
}

void ImageCombo::clear() {
  for (const Ref<ComboItem>& i : items_) i->owner_.reset();
  items_.clear();
  engine_->list().clear();
  engine_->choose(-1);
  updateField();
}

void ImageCombo::choose(int32_t position) {
  // Turns a position from 1 into the engine's index from 0; 0 and positions out of range become
  // -1, which leaves no entry chosen.
  engine_->choose(position >= 1 && position <= count() ? position - 1 : -1);
  updateField();
}

void ImageCombo::itemChanged(const ComboItem& item) {
  const int32_t i = item.Index() - 1;
  if (i < 0) return;
  ListEngine& list = engine_->list();
  // Only a changed text is written to the list and, for the chosen entry, chosen again. A new
  // picture or indentation just repaints.
  if (list.items.at(i).text != item.Text()) {
    list.setText(i, item.Text());
    if (list.items.current() == i) engine_->choose(i);
  }
  list.invalidateItem(i);
  updateField();
}

int ImageCombo::pictureWidth() const {
  auto* list = dynamic_cast<ImageList*>(ImageListObject().get());
  return list != nullptr ? list->ImageWidth() : 0;
}

bool ImageCombo::drawPicture(gdi::HDC dc, const Variant& image, int x, int y, bool selected) const {
  auto* list = dynamic_cast<ImageList*>(ImageListObject().get());
  if (list == nullptr || image.isEmpty()) return false;
  // A key the image list does not hold leaves position at 0, which ImageList::drawImage refuses,
  // so an unknown key draws nothing and raises no error.
  int32_t position = 0;
  if (image.isString()) {
    if (Ref<ListImage> found = list->find(image.toString())) position = found->Index();
  } else {
    position = image.toLong();
  }
  return list->drawImage(position, dc, x, y, selected ? imlSelected : imlTransparent);
}

void ImageCombo::fitToList() {
  const int width = pictureWidth();
  // Pictures 16 wide reserve 19 pixels before the field's text. Rows only ever grow here: pictures
  // 32 high ask for 34, and rows already 40 high stay at 40.
  engine_->fieldIndent = width > 0 ? width + kPictureGap : 0;
  if (auto* list = dynamic_cast<ImageList*>(ImageListObject().get()); list != nullptr && window() != 0)
    engine_->list().setItemHeight(std::max(engine_->list().itemHeight(), list->ImageHeight() + 2));
}

void ImageCombo::updateField() {
  fitToList();
  if (window() != 0) user::InvalidateRect(window(), nullptr, 1);
}

}  // namespace zrv::forms
