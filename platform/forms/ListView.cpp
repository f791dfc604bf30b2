/*
 * Implements a list view that draws itself and does its own hit testing in icon, small-icon, list
 * and report views. Entry, sub-item, column and collection objects are thin fronts: they change
 * their own data or forward to the ListView through an owner pointer, which turns null once they
 * are detached or the control is gone. Changes set flags and ask for a repaint; a due sort runs in
 * ensureSorted, which has to come before code relies on an entry's position. Geometry is worked
 * out afresh by layout(), and rectAt, itemAtPixel, scrolling and paint share it, so they must
 * change together. Input enters through classMessage and reaches userSelect or moveCurrent; events
 * run user code, so entries are held by a shared reference and their owner is checked again
 * afterwards.
 */
#include "platform/forms/ListView.h"

#include <algorithm>
#include <cmath>

#include "platform/Text.h"
#include "platform/draw/FontGdi.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/StylePainter.h"

namespace zrv::forms {

using namespace user;

namespace {

// The high bit marks a system colour, with its index in the low byte; these are turned into real
// colours while painting, so they follow the user's colour scheme.
constexpr uint32_t kViewBackColour = 0x80000005u;  // window
constexpr uint32_t kViewTextColour = 0x80000008u;  // window text
constexpr int kViewCheckSize = 13;
constexpr int kViewIconCellWidth = 76;
constexpr int kViewLargeIcon = 32;

// As a double, so that dividing twips by it keeps the fraction until the caller rounds. At 96 dpi
// a pixel is 15 twips (1440 / 96).
double listViewTwipsPerPixel() { return static_cast<double>(twipsPerPixel()); }

// A key given to Add or a Key let: Missing, Empty and "" mean none.
std::string keyOf(const Variant& v) { return v.isMissing() || v.isEmpty() || v.isNull() ? std::string() : v.toString(); }
// The same rule as keyOf, for texts and tool tips: an argument left out, Empty or Null gives an
// empty string and does not reach toString.
std::string textOf(const Variant& v) { return v.isMissing() || v.isEmpty() || v.isNull() ? std::string() : v.toString(); }

}  // namespace

ZRV_CLASS(ListSubItem, "MSComctlLib", ClassKind::NotCreatable, "") {
  c.prop("Text", &ListSubItem::Text, &ListSubItem::setText);
  c.prop("Key", &ListSubItem::Key, &ListSubItem::setKey);
  c.prop("Tag", &ListSubItem::Tag, &ListSubItem::setTag);
  c.prop("Bold", &ListSubItem::Bold, &ListSubItem::setBold);
  c.prop("ForeColor", &ListSubItem::ForeColor, &ListSubItem::setForeColor);
  c.prop("ToolTipText", &ListSubItem::ToolTipText, &ListSubItem::setToolTipText);
  c.prop("ReportIcon", &ListSubItem::ReportIcon, &ListSubItem::setReportIcon);
  c.get("Index", &ListSubItem::Index);
  c.defaultMember("Text");
}

ZRV_CLASS(ListSubItems, "MSComctlLib", ClassKind::NotCreatable, "") {
  c.get("Count", &ListSubItems::Count);
  c.get("Item", &ListSubItems::Item, {"Index"});
  // The names stand in the order of the C++ parameters. Arguments marked opt may be left out, and
  // Add tests for that with isMissing.
  c.method("Add", &ListSubItems::Add, {opt("Index"), opt("Key"), opt("Text"), opt("ReportIcon"), opt("ToolTipText")});
  c.method("Remove", &ListSubItems::Remove, {"Index"});
  c.method("Clear", &ListSubItems::Clear);
  c.defaultMember("Item");
}

ZRV_CLASS(ListItem, "MSComctlLib", ClassKind::NotCreatable, "") {
  c.prop("Text", &ListItem::Text, &ListItem::setText);
  c.prop("Key", &ListItem::Key, &ListItem::setKey);
  c.prop("Tag", &ListItem::Tag, &ListItem::setTag);
  c.get("Index", &ListItem::Index);
  c.prop("Bold", &ListItem::Bold, &ListItem::setBold);
  c.prop("ForeColor", &ListItem::ForeColor, &ListItem::setForeColor);
  c.prop("ToolTipText", &ListItem::ToolTipText, &ListItem::setToolTipText);
  c.prop("Icon", &ListItem::Icon, &ListItem::setIcon);
  c.prop("SmallIcon", &ListItem::SmallIcon, &ListItem::setSmallIcon);
  c.prop("Ghosted", &ListItem::Ghosted, &ListItem::setGhosted);
  c.prop("Checked", &ListItem::Checked, &ListItem::setChecked);
  c.prop("Selected", &ListItem::Selected, &ListItem::setSelected);
  c.method("EnsureVisible", &ListItem::EnsureVisible);
  // SubItems takes an index on reading and on writing, so the getter and the setter both have
  // Index as their first parameter.
  c.prop("SubItems", &ListItem::SubItems, &ListItem::setSubItems, {"Index"});
  c.get("ListSubItems", &ListItem::ListSubItemsObject);
  c.get("Left", &ListItem::Left);
  c.get("Top", &ListItem::Top);
  c.get("Width", &ListItem::Width);
  c.get("Height", &ListItem::Height);
  c.defaultMember("Text");
}

ZRV_CLASS(ListViewItems, "MSComctlLib", ClassKind::NotCreatable, "") {
  c.method("Add", &ListViewItems::Add, {opt("Index"), opt("Key"), opt("Text"), opt("Icon"), opt("SmallIcon")});
  c.get("Count", &ListViewItems::Count);
  c.get("Item", &ListViewItems::Item, {"Index"});
  c.method("Remove", &ListViewItems::Remove, {"Index"});
  c.method("Clear", &ListViewItems::Clear);
  c.defaultMember("Item");
}

ZRV_CLASS(ColumnHeader, "MSComctlLib", ClassKind::NotCreatable, "") {
  c.prop("Text", &ColumnHeader::Text, &ColumnHeader::setText);
  c.prop("Key", &ColumnHeader::Key, &ColumnHeader::setKey);
  c.prop("Tag", &ColumnHeader::Tag, &ColumnHeader::setTag);
  c.prop("ToolTipText", &ColumnHeader::ToolTipText, &ColumnHeader::setToolTipText);
  c.prop("Width", &ColumnHeader::Width, &ColumnHeader::setWidth);
  c.get("Left", &ColumnHeader::Left);
  c.prop("Alignment", &ColumnHeader::Alignment, &ColumnHeader::setAlignment);
  c.get("Index", &ColumnHeader::Index);
  c.prop("SubItemIndex", &ColumnHeader::SubItemIndex, &ColumnHeader::setSubItemIndex);
  c.defaultMember("Text");
}

ZRV_CLASS(ColumnHeaders, "MSComctlLib", ClassKind::NotCreatable, "") {
  c.method("Add", &ColumnHeaders::Add, {opt("Index"), opt("Key"), opt("Text"), opt("Width"), opt("Alignment"), opt("Icon")});
  c.get("Count", &ColumnHeaders::Count);
  c.get("Item", &ColumnHeaders::Item, {"Index"});
  c.method("Remove", &ColumnHeaders::Remove, {"Index"});
  c.method("Clear", &ColumnHeaders::Clear);
  c.defaultMember("Item");
}

ZRV_CLASS(ListView, "MSComctlLib", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  declareFocusMembers(c);
  declareFontMembers(c);
  declarePointerMembers(c);
  c.prop("View", &ListView::View, &ListView::setView);
  c.get("ColumnHeaders", &ListView::ColumnHeadersObject);
  c.get("ListItems", &ListView::ListItemsObject);
  // Takes an object reference, hence propSet; setting it to Nothing clears the selection and the
  // current entry.
  c.propSet("SelectedItem", &ListView::SelectedItem, &ListView::setSelectedItem);
  c.prop("MultiSelect", &ListView::MultiSelect, &ListView::setMultiSelect);
  c.prop("Checkboxes", &ListView::Checkboxes, &ListView::setCheckboxes);
  c.prop("FullRowSelect", &ListView::FullRowSelect, &ListView::setFullRowSelect);
  c.prop("GridLines", &ListView::GridLines, &ListView::setGridLines);
  c.prop("HideSelection", &ListView::HideSelection, &ListView::setHideSelection);
  c.prop("HideColumnHeaders", &ListView::HideColumnHeaders, &ListView::setHideColumnHeaders);
  c.prop("LabelEdit", &ListView::LabelEdit, &ListView::setLabelEdit);
  c.prop("BorderStyle", &ListView::BorderStyle, &ListView::setBorderStyle);
  c.prop("Sorted", &ListView::Sorted, &ListView::setSorted);
  c.prop("SortKey", &ListView::SortKey, &ListView::setSortKey);
  c.prop("SortOrder", &ListView::SortOrder, &ListView::setSortOrder);
  c.propSet("Icons", &ListView::Icons, &ListView::setIcons);
  c.propSet("SmallIcons", &ListView::SmallIcons, &ListView::setSmallIcons);
  c.propSet("ColumnHeaderIcons", &ListView::ColumnHeaderIcons, &ListView::setColumnHeaderIcons);
  c.method("HitTest", &ListView::HitTest, {"x", "y"});
  c.method("GetFirstVisible", &ListView::GetFirstVisible);
  c.method("FindItem", &ListView::FindItem, {"sz", opt("Where"), opt("Index"), opt("fPartial")});
  c.method("StartLabelEdit", &ListView::StartLabelEdit);
  declareDragDropMembers(c);
  declareInputEvents(c);
  c.event("ItemClick", &ListView::ItemClick, {"Item"});
  c.event("ItemCheck", &ListView::ItemCheck, {"Item"});
  c.event("ColumnClick", &ListView::ColumnClick, {"ColumnHeader"});
  // Cancel is passed to the handler and read back after the event: a value other than 0 keeps the
  // editor from opening.
  c.event("BeforeLabelEdit", &ListView::BeforeLabelEdit, {"Cancel"});
  // Both arguments are read back after the event, so a handler can refuse the new text or replace
  // it.
  c.event("AfterLabelEdit", &ListView::AfterLabelEdit, {"Cancel", "NewString"});
}

namespace {
// Runs during static initialisation and enters the same maker under the short and the qualified
// class name. The constant exists for this side effect, hence maybe_unused.
[[maybe_unused]] const bool kListViewRegistered = [] {
  auto maker = [] { return std::static_pointer_cast<Control>(make<ListView>()); };
  registerControlClass("ListView", maker);
  registerControlClass("MSComctlLib.ListView", maker);
  return true;
}();
}  // namespace

// Draws the picture that `which` names, by key if it is a string and by position otherwise.
// Answers false, drawing nothing, when the reference is null or not an ImageList, when the value
// is missing, Empty, Null or an object, or when the key is not found.
bool drawListImage(const ObjectRef& imageList, const Variant& which, HDC dc, int x, int y, bool selected) {
  auto* list = dynamic_cast<ImageList*>(imageList.get());
  if (list == nullptr || which.isMissing() || which.isEmpty() || which.isNull() || which.isObject()) return false;
  int32_t position = 0;
  if (which.isString()) {
    Ref<ListImage> found = list->find(which.toString());
    if (!found) return false;
    // drawImage works by position, so a key is first turned into one.
    position = found->Index();
  } else {
    position = which.toLong();
  }
  return list->drawImage(position, dc, x, y, selected ? imlSelected : imlTransparent);
}

// Answers 0 for a null reference or another kind of object. Callers take 0 to mean that no room is
// needed for icons.
int imageListSize(const ObjectRef& imageList) {
  auto* list = dynamic_cast<ImageList*>(imageList.get());
  return list != nullptr ? list->ImageWidth() : 0;
}

// ---- sub-items -----------------------------------------------------------------------------------

ListCell& ListSubItem::cell() const {
  // A sub-item object holds its entry and a 1-based place, not the cell itself, so the place is
  // checked at each access: the entry's cells may have become fewer since the object was made. The
  // reference answered must not be kept across a change to subs_, which may move the cells.
  if (index_ < 1 || index_ > static_cast<int32_t>(item_->subs_.size())) raise(err::ElementNotFound);
  return item_->subs_[static_cast<size_t>(index_ - 1)];
}

void ListSubItem::setText(const std::string& value) {
  cell().text = value;
  // The text may belong to the column the list is sorted by, so the order is reported as changed
  // too.
  item_->changed(true);
}

// Keys are unique among the sub-items of one entry; empty keys may repeat. The cell itself is left
// out of the comparison, so setting the key it already has is no error, and the check comes before
// the write, so a refused key leaves the old one in place.
void ListSubItem::setKey(const std::string& value) {
  ListCell& mine = cell();
  if (!value.empty())
    for (const ListCell& other : item_->subs_)
      if (&other != &mine && other.key == value) raise(err::KeyNotUnique);
  mine.key = value;
}

void ListSubItem::setBold(bool value) {
  cell().bold = value;
  item_->changed();
}

int32_t ListSubItem::ForeColor() const {
  // -1 means no colour of its own: the cell then takes the entry's colour, which in turn falls
  // back to the control's.
  const int32_t own = cell().foreColor;
  if (own != -1) return own;
  return item_->ForeColor();
}

void ListSubItem::setForeColor(int32_t value) {
  cell().foreColor = value;
  item_->changed();
}

void ListSubItem::setReportIcon(const Variant& value) {
  cell().icon = value;
  item_->changed();
}

int32_t ListSubItems::Count() const { return static_cast<int32_t>(item_->subs_.size()); }

// A string is taken as a key and anything else as a 1-based number, so the string "2" looks for
// the key 2 and not the second cell. Each call makes a new object, so two calls for one cell
// answer different objects.
Ref<ListSubItem> ListSubItems::Item(const Variant& Index) const {
  const auto& subs = item_->subs_;
  if (Index.isString()) {
    const std::string key = Index.toString();
    // The empty key is skipped, since cells without a key hold "" and would otherwise match it.
    for (size_t i = 0; i < subs.size(); ++i)
      if (!key.empty() && subs[i].key == key) return make<ListSubItem>(item_, static_cast<int32_t>(i + 1));
    raise(err::ElementNotFound);
  }
  const int32_t i = Index.toLong();
  if (i < 1 || i > Count()) raise(err::ElementNotFound);
  return make<ListSubItem>(item_, i);
}

// Inserts before the given place, which may be 1 to Count + 1, or appends when no place is given.
// With three cells, 4 appends, while 2 moves the second and third to places 3 and 4. Place and key
// are checked before anything is inserted, so a failed call leaves the entry unchanged.
Ref<ListSubItem> ListSubItems::Add(const Variant& Index, const Variant& Key, const Variant& Text,
                                   const Variant& ReportIcon, const Variant& ToolTipText) {
  auto& subs = item_->subs_;
  int32_t at = Count() + 1;
  if (!Index.isMissing()) {
    at = Index.toLong();
    if (at < 1 || at > Count() + 1) raise(err::ElementNotFound);
  }
  ListCell cell;
  cell.key = keyOf(Key);
  if (!cell.key.empty())
    for (const ListCell& other : subs)
      if (other.key == cell.key) raise(err::KeyNotUnique);
  cell.text = textOf(Text);
  if (!ReportIcon.isMissing()) cell.icon = ReportIcon;
  cell.toolTip = textOf(ToolTipText);
  subs.insert(subs.begin() + (at - 1), std::move(cell));
  item_->changed(true);
  return make<ListSubItem>(item_, at);
}

void ListSubItems::Remove(const Variant& Index) {
  // Item resolves a key or a number and raises when there is no such cell, so the erase below gets
  // a valid place.
  const int32_t i = Item(Index)->Index();
  item_->subs_.erase(item_->subs_.begin() + (i - 1));
  item_->changed(true);
}

void ListSubItems::Clear() {
  item_->subs_.clear();
  item_->changed(true);
}

// ---- entries -------------------------------------------------------------------------------------

void ListItem::changed(bool order) const {
  // An entry that was removed from its list has no owner; it keeps its data and there is nobody to
  // tell.
  if (owner_ != nullptr) owner_->itemChanged(order);
}

void ListItem::setText(const std::string& value) {
  cell_.text = value;
  changed(true);
}

void ListItem::setKey(const std::string& value) {
  // Needed for more than speed: rekey would find this entry's own key in the owner's key table and
  // raise KeyNotUnique.
  if (value == cell_.key) return;
  if (owner_ != nullptr) {
    // The owner looks entries up through a key table, so an entry in a list changes its key there,
    // keeping table and cell in step.
    owner_->rekey(*this, value);
  } else {
    cell_.key = value;
  }
}

int32_t ListItem::Index() const {
  if (owner_ == nullptr) raise(err::ElementNotFound);
  // position_ is right only once a due sort has been done. It counts from 0, while scripts count
  // from 1.
  owner_->ensureSorted();
  return position_ + 1;
}

void ListItem::setBold(bool value) {
  cell_.bold = value;
  changed();
}

int32_t ListItem::ForeColor() const {
  // -1 means no colour of its own. An entry without an owner falls back to the window text colour.
  if (cell_.foreColor != -1) return cell_.foreColor;
  return owner_ != nullptr ? owner_->ForeColor() : static_cast<int32_t>(kViewTextColour);
}

void ListItem::setForeColor(int32_t value) {
  cell_.foreColor = value;
  changed();
}

void ListItem::setIcon(const Variant& value) {
  cell_.icon = value;
  changed();
}

void ListItem::setSmallIcon(const Variant& value) {
  smallIcon_ = value;
  changed();
}

void ListItem::setGhosted(bool value) {
  ghosted_ = value;
  changed();
}

void ListItem::setChecked(bool value) {
  checked_ = value;
  changed();
}

// Goes through the owner so that the flag and the owner's set of selected entries agree, and so
// that a single-select list drops its former selection. A detached entry has just the flag.
void ListItem::setSelected(bool value) {
  if (owner_ != nullptr) {
    owner_->select(this, value);
  } else {
    selected_ = value;
  }
}

bool ListItem::EnsureVisible() {
  if (owner_ != nullptr) owner_->ensureVisible(*this);
  return true;
}

// Index 0 is the entry's own text and n is its n-th sub-item. Reading past the cells the row has
// answers "" and creates none.
std::string ListItem::SubItems(int16_t Index) const {
  if (Index < 0) raise(err::InvalidPropertyValue);
  if (Index == 0) return cell_.text;
  return Index <= static_cast<int16_t>(subs_.size()) ? subs_[static_cast<size_t>(Index - 1)].text : std::string();
}

// Writing past the last cell lengthens the row, unlike reading. On an entry with one sub-item,
// setting index 3 creates cells 2 and 3 and leaves cell 2 blank.
void ListItem::setSubItems(int16_t Index, const std::string& value) {
  if (Index < 0) raise(err::InvalidPropertyValue);
  if (Index == 0) {
    setText(value);
    return;
  }
  if (static_cast<size_t>(Index) > subs_.size()) {
    // Rows are mostly filled column by column: room for a few at once.
    if (subs_.capacity() < static_cast<size_t>(Index)) subs_.reserve(std::max<size_t>(static_cast<size_t>(Index), 4));
    // resize gives the cells between the old end and Index their default values, so the element
    // written below exists.
    subs_.resize(static_cast<size_t>(Index));
  }
  subs_[static_cast<size_t>(Index - 1)].text = value;
  changed(true);
}

Ref<ListSubItems> ListItem::ListSubItemsObject() {
  // A fresh wrapper around the shared entry at each call; the cells stay in the entry, so all such
  // wrappers show the same data.
  return make<ListSubItems>(std::static_pointer_cast<ListItem>(shared_from_this()));
}

// The text by which the list is sorted: column 0 is the entry's own, n the n-th sub-item's. It is
// answered by reference, as a sort calls this for both sides of each comparison, and kNone is
// static so that the reference for a missing cell stays valid.
const std::string& ListItem::columnText(int32_t column) const {
  static const std::string kNone;
  if (column <= 0) return cell_.text;
  return column <= static_cast<int32_t>(subs_.size()) ? subs_[static_cast<size_t>(column - 1)].text : kNone;
}

namespace {
// An entry's place in twips or the container's units.
float itemPlace(const ListItem& item, int side) {
  // `side` chooses the measure: 0 left, 1 top, 2 width, 3 height.
  ListView* v = item.owner();
  if (v == nullptr) return 0;
  // An entry scrolled out of the lines shown has an all-zero rectangle here, so all four measures
  // are then 0.
  const RECT r = v->itemRect(item);
  const int px = side == 0 ? r.left : side == 1 ? r.top : side == 2 ? r.right - r.left : r.bottom - r.top;
  Control* container = v->containerControl();
  if (container == nullptr) return static_cast<float>(px * listViewTwipsPerPixel());
  // Left and width use the container's horizontal scale, top and height its vertical one, as the
  // two may differ.
  return static_cast<float>(side == 0 || side == 2 ? container->sizeFromPixelsX(px) : container->sizeFromPixelsY(px));
}
}  // namespace

float ListItem::Left() const { return itemPlace(*this, 0); }
float ListItem::Top() const { return itemPlace(*this, 1); }
float ListItem::Width() const { return itemPlace(*this, 2); }
float ListItem::Height() const { return itemPlace(*this, 3); }

// ---- the entries' collection ---------------------------------------------------------------------

namespace {
// A script can keep ListItems or ColumnHeaders longer than the control. The control's destructor
// clears their owner, and this turns later use into an error instead of a call through a dangling
// pointer.
ListView& ownerOf(ListView* owner) {
  if (owner == nullptr) raise(err::ObjectUnloaded);
  return *owner;
}
}  // namespace

Ref<ListItem> ListViewItems::Add(const Variant& Index, const Variant& Key, const Variant& Text, const Variant& Icon,
                                 const Variant& SmallIcon) {
  return ownerOf(owner_).addItem(Index, Key, Text, Icon, SmallIcon);
}

int32_t ListViewItems::Count() const { return ownerOf(owner_).count(); }

Ref<ListItem> ListViewItems::Item(const Variant& Index) const {
  // Answers a shared reference to the stored entry itself, so the caller's object stays usable,
  // though detached, after the entry is removed.
  return std::static_pointer_cast<ListItem>(ownerOf(owner_).itemByIndex(Index).shared_from_this());
}

void ListViewItems::Remove(const Variant& Index) {
  ListView& v = ownerOf(owner_);
  // The key, number or object is resolved first; when it names no entry, itemByIndex raises and
  // nothing is removed.
  v.removeItem(v.itemByIndex(Index));
}

void ListViewItems::Clear() { ownerOf(owner_).clearItems(); }

// ---- columns -------------------------------------------------------------------------------------

void ColumnHeader::changed() const {
  // A repaint is enough: the sort key is the number of a sub-item, not of a column, so no change
  // to a column can alter the order.
  if (owner_ != nullptr) owner_->repaint();
}

void ColumnHeader::setText(const std::string& value) {
  text_ = value;
  changed();
}

// Keys are unique among the control's columns, with empty ones exempt. A column without an owner
// has nothing to compare with and takes any key.
void ColumnHeader::setKey(const std::string& value) {
  if (owner_ != nullptr && !value.empty())
    for (const auto& c : owner_->columns())
      if (c.get() != this && c->key_ == value) raise(err::KeyNotUnique);
  key_ = value;
}

// The width is kept in whole pixels, so what is read may differ slightly from what was set: at 15
// twips a pixel, 1000 becomes 67 pixels and reads back as 1005.
float ColumnHeader::Width() const { return static_cast<float>(widthPx_ * listViewTwipsPerPixel()); }

void ColumnHeader::setWidth(float value) {
  if (value < 0) raise(err::InvalidPropertyValue);
  widthPx_ = static_cast<int>(std::lround(value / listViewTwipsPerPixel()));
  changed();
}

// The sum of the widths of the columns before this one. It does not take the horizontal scroll
// offset into account, so it stays the same while the report scrolls.
float ColumnHeader::Left() const {
  if (owner_ == nullptr) return 0;
  int px = 0;
  for (const auto& c : owner_->columns()) {
    if (c.get() == this) break;
    px += c->widthPx_;
  }
  return static_cast<float>(px * listViewTwipsPerPixel());
}

void ColumnHeader::setAlignment(int16_t value) {
  // 0 is left, 1 right and 2 centred, as paint reads them.
  if (value < 0 || value > 2) raise(err::InvalidPropertyValue);
  alignment_ = value;
  changed();
}

int32_t ColumnHeader::Index() const {
  if (owner_ == nullptr) raise(err::ElementNotFound);
  return owner_->columnIndex(*this);
}

// The number of the sub-item shown in this column. With 0, paint and toolTipAt use the column's
// own place instead.
void ColumnHeader::setSubItemIndex(int32_t value) {
  if (value < 0) raise(err::InvalidPropertyValue);
  subItemIndex_ = value;
  changed();
}

Ref<ColumnHeader> ColumnHeaders::Add(const Variant& Index, const Variant& Key, const Variant& Text, const Variant& Width,
                                     const Variant& Alignment, const Variant& /*Icon*/) {
  return ownerOf(owner_).addColumn(Index, Key, Text, Width, Alignment);
}

int32_t ColumnHeaders::Count() const { return static_cast<int32_t>(ownerOf(owner_).columns().size()); }

Ref<ColumnHeader> ColumnHeaders::Item(const Variant& Index) const {
  return std::static_pointer_cast<ColumnHeader>(ownerOf(owner_).columnByIndex(Index).shared_from_this());
}

void ColumnHeaders::Remove(const Variant& Index) {
  ListView& v = ownerOf(owner_);
  v.removeColumn(v.columnByIndex(Index));
}

void ColumnHeaders::Clear() { ownerOf(owner_).clearColumns(); }

// ---- the control ---------------------------------------------------------------------------------

ListView::ListView()
    : itemsObject_(make<ListViewItems>(this)), columnsObject_(make<ColumnHeaders>(this)) {
  // In twips: at 15 to the pixel this is 200 by 133 pixels.
  setTwipRect(0, 0, 3000, 2000);
  setBackColor(static_cast<int32_t>(kViewBackColour));
  setForeColor(static_cast<int32_t>(kViewTextColour));
}

ListView::~ListView() {
  // Scripts may still hold the collections, entries and columns. Without an owner they raise an
  // error or act on their own data alone.
  itemsObject_->owner_ = nullptr;
  columnsObject_->owner_ = nullptr;
  for (const auto& i : items_) i->owner_ = nullptr;
  for (const auto& c : columns_) c->owner_ = nullptr;
}

void ListView::windowCreated() {
  // A request left over from an earlier window would make repaint() return early, and the new
  // window would not be invalidated.
  repaintPending_ = false;
  drag::registerDropTarget(window(), this);
}

void ListView::leavingForm() {
  // The editor is dropped rather than ended with a result, and the window stops being a drop
  // target, undoing what windowCreated registered.
  editing_ = nullptr;
  editor_.abandon();
  drag::unregisterDropTarget(window());
}

void ListView::setView(int16_t value) {
  if (value < lvwIcon || value > lvwReport) raise(err::InvalidPropertyValue);
  // The edit box lies over a label whose place belongs to the old view, so the edit is ended
  // first.
  editor_.end(true);
  view_ = value;
  // top_ counts lines, and a line is a row, a column of rows or a row of cells depending on the
  // view, so the old value would mean another place.
  top_ = 0;
  xOffset_ = 0;
  repaint();
}

void ListView::setMultiSelect(bool value) {
  multiSelect_ = value;
  if (!value) {
    // When multiple selection is turned off at most one entry may stay selected: the current one,
    // if it was selected at all. The answer is taken before clearSelection resets the flag.
    const bool keep = current_ != nullptr && current_->selected_;
    clearSelection();
    if (keep) setItemSelected(*current_, true);
  }
  repaint();
}

void ListView::setCheckboxes(bool value) {
  checkboxes_ = value;
  repaint();
}

void ListView::setFullRowSelect(bool value) {
  fullRowSelect_ = value;
  repaint();
}

void ListView::setGridLines(bool value) {
  gridLines_ = value;
  repaint();
}

void ListView::setHideSelection(bool value) {
  hideSelection_ = value;
  repaint();
}

void ListView::setHideColumnHeaders(bool value) {
  hideColumnHeaders_ = value;
  repaint();
}

void ListView::setLabelEdit(int16_t value) {
  // 0 lets a click on the selected current entry start an edit; with 1 an edit starts through
  // StartLabelEdit alone.
  if (value < 0 || value > 1) raise(err::InvalidPropertyValue);
  labelEdit_ = value;
}

void ListView::setBorderStyle(int16_t value) {
  if (value < 0 || value > 1) raise(err::InvalidPropertyValue);
  borderStyle_ = value;
  repaint();
}

void ListView::setSorted(bool value) {
  // Turning sorting off does not bring back the order the entries had before it was turned on.
  sorted_ = value;
  if (value) itemChanged(true);
}

void ListView::setSortKey(int16_t value) {
  // 0 sorts by the entry's text and n by its n-th sub-item. Entries without that sub-item count as
  // blank.
  if (value < 0) raise(err::InvalidPropertyValue);
  sortKey_ = value;
  if (sorted_) itemChanged(true);
}

void ListView::setSortOrder(int16_t value) {
  if (value < 0 || value > 1) raise(err::InvalidPropertyValue);
  sortOrder_ = value;
  if (sorted_) itemChanged(true);
}

void ListView::setIcons(const ObjectRef& value) {
  icons_ = value;
  repaint();
}

void ListView::setSmallIcons(const ObjectRef& value) {
  smallIcons_ = value;
  // The icon size is part of the row height, so 0 makes rowHeight measure again.
  rowH_ = 0;
  repaint();
}

ObjectRef ListView::SelectedItem() const {
  // Answers the current entry, which need not be selected: a click on empty space in a
  // single-select list clears the selection and keeps it.
  if (current_ == nullptr) return nullptr;
  return current_->shared_from_this();
}

void ListView::setSelectedItem(const ObjectRef& value) {
  // Nothing takes away the selection, the current entry and the anchor of range selections
  // together.
  if (!value) {
    clearSelection();
    current_ = nullptr;
    anchor_ = nullptr;
    repaint();
    return;
  }
  auto item = std::dynamic_pointer_cast<ListItem>(value);
  // An entry of another list, or one already removed from this list, is refused before the
  // selection is touched.
  if (!item || item->owner_ != this) raise(err::InvalidPropertyValue);
  if (!multiSelect_) clearSelection();
  setItemSelected(*item, true);
  current_ = item.get();
  anchor_ = current_;
  repaint();
}

// Selecting makes the entry current and the anchor for ranges; deselecting leaves both where they
// were. In a single-select list the former selection goes first.
void ListView::select(ListItem* item, bool value) {
  if (value && !multiSelect_) clearSelection();
  setItemSelected(*item, value);
  if (value) {
    current_ = item;
    anchor_ = item;
  }
  repaint();
}

// Many changes in a row (a list being filled) ask the window layer once: the window stays invalid
// until it paints.
void ListView::repaint() {
  // Without a window the flag stays false, so the first call after the window exists gets through.
  // paint clears it again.
  if (repaintPending_ && window() != 0) return;
  repaintPending_ = window() != 0;
  invalidate();
}

// The flag serves paint and the set serves clearSelection, so both are changed together here. The
// current entry, the anchor and the repaint are left to the caller.
void ListView::setItemSelected(ListItem& item, bool value) {
  item.selected_ = value;
  if (value) {
    selection_.insert(&item);
  } else {
    selection_.erase(&item);
  }
}

void ListView::clearSelection() {
  // Walks just the selected entries, so clearing a small selection in a long list costs little.
  for (ListItem* i : selection_) i->selected_ = false;
  selection_.clear();
}

void ListView::itemChanged(bool order) {
  // Only notes that a sort is due. Several texts changed in a row thus cost one sort, done when a
  // position is next needed.
  if (order && sorted_) sortDue_ = true;
  repaint();
}

// position_ spares Index and the layout code a search, but it must be set again from the first
// moved entry after an insertion, a removal or a sort.
void ListView::renumber(size_t from) const {
  for (size_t i = from; i < items_.size(); ++i) items_[i]->position_ = static_cast<int32_t>(i);
}

// Const because plain queries need it too. It reorders the shared references in items_, not the
// entries themselves, so pointers such as current_ and anchor_ stay valid.
void ListView::ensureSorted() const {
  if (!sortDue_) return;
  sortDue_ = false;
  const int32_t column = sortKey_;
  if (sortOrder_ == lvwAscending) {
    // A stable sort keeps entries with equal texts in the order they had, so sorting by one column
    // and then by another leaves the first as the order within ties.
    std::stable_sort(items_.begin(), items_.end(), [column](const Ref<ListItem>& a, const Ref<ListItem>& b) {
      return compareNoCase(a->columnText(column), b->columnText(column)) < 0;
    });
  } else {
    // Descending swaps the operands rather than negating the result: equal texts must still
    // compare as not less, or the comparison would be no valid ordering, and ties still keep their
    // order.
    std::stable_sort(items_.begin(), items_.end(), [column](const Ref<ListItem>& a, const Ref<ListItem>& b) {
      return compareNoCase(b->columnText(column), a->columnText(column)) < 0;
    });
  }
  renumber(0);
}

ListItem& ListView::itemAt(int32_t position) {
  ensureSorted();
  return *items_.at(static_cast<size_t>(position));
}

Ref<ListItem> ListView::addItem(const Variant& Index, const Variant& Key, const Variant& Text, const Variant& Icon,
                                const Variant& SmallIcon) {
  // Index refers to the order the user sees, so a due sort is done before the place is worked out.
  ensureSorted();
  size_t at = items_.size();
  if (!Index.isMissing()) {
    const int32_t i = Index.toLong();
    // count() + 1 is allowed and appends. Place and key are both checked before the entry is made,
    // so a refused call changes nothing.
    if (i < 1 || i > count() + 1) raise(err::ElementNotFound);
    at = static_cast<size_t>(i - 1);
  }
  std::string key = keyOf(Key);
  if (!key.empty() && keys_.count(key) != 0) raise(err::KeyNotUnique);
  auto item = make<ListItem>();
  item->owner_ = this;
  item->cell_.key = std::move(key);
  item->cell_.text = textOf(Text);
  if (!Icon.isMissing()) item->cell_.icon = Icon;
  if (!SmallIcon.isMissing()) item->smallIcon_ = SmallIcon;
  // The table holds a plain pointer, so removeItem, rekey and clearItems must take it out before
  // the entry can go.
  if (!item->cell_.key.empty()) keys_.emplace(item->cell_.key, item.get());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), item);
  // An appended entry moves no other, so only its own position is set; renumbering for each append
  // would make filling a list quadratic.
  if (at + 1 == items_.size()) {
    item->position_ = static_cast<int32_t>(at);
  } else {
    renumber(at);
  }
  // In a sorted list the place asked for decides only among equal texts, since the next sort puts
  // the entry where its text belongs.
  itemChanged(true);
  return item;
}

ListItem* ListView::findKey(const std::string& key) const {
  auto it = keys_.find(key);
  return it == keys_.end() ? nullptr : it->second;
}

// Finds an entry by key, by the entry object itself or by its 1-based number. Strings are treated
// as keys even when they hold digits.
ListItem& ListView::itemByIndex(const Variant& index) {
  if (index.isString()) {
    ListItem* found = findKey(index.toString());
    if (found == nullptr) raise(err::ElementNotFound);
    return *found;
  }
  if (index.isObject()) {
    auto item = std::dynamic_pointer_cast<ListItem>(index.toObject());
    // An object counts only if it is an entry that still belongs to this list.
    if (item && item->owner_ == this) return *item;
    raise(err::ElementNotFound);
  }
  const int32_t i = index.toLong();
  if (i < 1 || i > count()) raise(err::ElementNotFound);
  return itemAt(i - 1);
}

void ListView::removeItem(ListItem& item) {
  // The erase goes by position_, which has to match the order of items_.
  ensureSorted();
  // items_ may hold the last reference; without this one the entry could be destroyed by the erase
  // while the lines below still use it.
  Ref<ListItem> keep = std::static_pointer_cast<ListItem>(item.shared_from_this());
  const auto at = static_cast<size_t>(item.position_);
  if (!item.cell_.key.empty()) keys_.erase(item.cell_.key);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
  renumber(at);
  item.owner_ = nullptr;
  selection_.erase(&item);
  if (editing_ == &item) {
    editing_ = nullptr;
    // The entry has no owner by now, so labelEditEnded returns for it before raising
    // AfterLabelEdit.
    editor_.end(false);
  }
  // These are plain pointers. Any new member that points at an entry must be cleared here and in
  // clearItems as well.
  if (current_ == &item) current_ = nullptr;
  if (anchor_ == &item) anchor_ = nullptr;
  if (deferredSingle_ == &item) deferredSingle_ = nullptr;
  if (dropHighlight_ == &item) dropHighlight_ = nullptr;
  // Just a rough limit, since top_ counts lines and not entries; paint clamps it to the real
  // number of lines.
  top_ = std::min(top_, std::max(0, count() - 1));
  repaint();
}


void ListView::clearItems() {
  editing_ = nullptr;
  editor_.end(false);
  // Entries that scripts still hold are detached before the list lets go of them.
  for (const auto& i : items_) i->owner_ = nullptr;
  selection_.clear();
  items_.clear();
  keys_.clear();
  current_ = anchor_ = dropHighlight_ = deferredSingle_ = nullptr;
  top_ = 0;
  xOffset_ = 0;
  sortDue_ = false;
  repaint();
}

void ListView::rekey(ListItem& item, const std::string& key) {
  // Checked first, so that a refused key leaves both the table and the entry as they were.
  if (!key.empty() && keys_.count(key) != 0) raise(err::KeyNotUnique);
  // The old key has to leave the table before the cell is overwritten, as it is the only way to
  // find its place there.
  if (!item.cell_.key.empty()) keys_.erase(item.cell_.key);
  item.cell_.key = key;
  if (!key.empty()) keys_.emplace(key, &item);
}

Ref<ColumnHeader> ListView::addColumn(const Variant& Index, const Variant& Key, const Variant& Text,
                                      const Variant& Width, const Variant& Alignment) {
  // Appends when no Index is given; otherwise the place may be 1 to the number of columns + 1.
  size_t at = columns_.size();
  if (!Index.isMissing()) {
    const int32_t i = Index.toLong();
    if (i < 1 || i > static_cast<int32_t>(columns_.size()) + 1) raise(err::ElementNotFound);
    at = static_cast<size_t>(i - 1);
  }
  const std::string key = keyOf(Key);
  if (!key.empty())
    for (const auto& c : columns_)
      if (c->key_ == key) raise(err::KeyNotUnique);
  auto c = make<ColumnHeader>();
  c->owner_ = this;
  c->key_ = key;
  c->text_ = textOf(Text);
  // The setters check the range and may raise. The column joins columns_ only after them, so a bad
  // width or alignment adds nothing.
  if (!Width.isMissing()) c->setWidth(Width.toSingle());
  if (!Alignment.isMissing()) c->setAlignment(Alignment.toInteger());
  // The columns after the first show the sub-items in the order they were added.
  c->subItemIndex_ = static_cast<int32_t>(columns_.size());
  // The sub-item number was taken from the count before this insertion: a third column inserted at
  // place 2 gets number 2 and shows the second sub-item, though it stands before the column of the
  // first.
  columns_.insert(columns_.begin() + static_cast<std::ptrdiff_t>(at), c);
  repaint();
  return c;
}

// A string is a key and anything else a 1-based number; the empty string matches no column.
ColumnHeader& ListView::columnByIndex(const Variant& index) const {
  if (index.isString()) {
    const std::string key = index.toString();
    for (const auto& c : columns_)
      if (!key.empty() && c->key_ == key) return *c;
    raise(err::ElementNotFound);
  }
  const int32_t i = index.toLong();
  if (i < 1 || i > static_cast<int32_t>(columns_.size())) raise(err::ElementNotFound);
  return *columns_[static_cast<size_t>(i - 1)];
}

void ListView::removeColumn(ColumnHeader& c) {
  // Looks for the object itself, not its key, because columns may have no key.
  auto it = std::find_if(columns_.begin(), columns_.end(), [&](const Ref<ColumnHeader>& x) { return x.get() == &c; });
  if (it == columns_.end()) raise(err::ElementNotFound);
  (*it)->owner_ = nullptr;
  columns_.erase(it);
  repaint();
}

void ListView::clearColumns() {
  for (const auto& c : columns_) c->owner_ = nullptr;
  columns_.clear();
  repaint();
}

int32_t ListView::columnIndex(const ColumnHeader& c) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].get() == &c) return static_cast<int32_t>(i + 1);
  raise(err::ElementNotFound);
}

// A design-time list view lists its columns as nested blocks:
//   Begin ColumnHeader colName
//     Text = "Name"
//     Width = 2400
//   End
void ListView::readProperties(const FormNode& node) {
  // The base class reads the control's own properties first; the nested blocks then add the
  // columns in the order in which they are written.
  Control::readProperties(node);
  for (const FormNode& child : node.children) {
    if (!equalsNoCase(child.className, "ColumnHeader")) continue;
    Ref<ColumnHeader> c = addColumn(Variant::missing(), Variant::missing(), Variant::missing(), Variant::missing(),
                                    Variant::missing());
    for (const FormProperty& p : child.properties) {
      // Each value is taken only as the kind it was written as: a text given for Width, say, is
      // passed over and leaves the default.
      const std::string* text = std::get_if<std::string>(&p.value);
      const double* number = std::get_if<double>(&p.value);
      // The guard is around one property, so a value the setter refuses, such as a negative width,
      // loses that property and not the column or those after it.
      try {
        if (equalsNoCase(p.name, "Text") && text != nullptr) c->setText(*text);
        else if (equalsNoCase(p.name, "Key") && text != nullptr) c->setKey(*text);
        else if (equalsNoCase(p.name, "ToolTipText") && text != nullptr) c->setToolTipText(*text);
        else if (equalsNoCase(p.name, "Width") && number != nullptr) c->setWidth(static_cast<float>(*number));
        else if (equalsNoCase(p.name, "Alignment") && number != nullptr) c->setAlignment(static_cast<int16_t>(*number));
      } catch (const Error&) {
        // read leniently, as the rest of the description
      }
    }
  }
}

// A clone of a design-time template takes its columns (the members copied the rest).
void ListView::loadedFrom(Control& model) {
  auto* m = dynamic_cast<ListView*>(&model);
  if (m == nullptr) return;
  for (const auto& c : m->columns_) {
    // Columns are rebuilt through addColumn, so each copy belongs to this control; the model's
    // entries are not copied.
    Ref<ColumnHeader> copy = addColumn(Variant::missing(), Variant(c->key_), Variant(c->text_), Variant::missing(),
                                       Variant(c->alignment_));
    // Copied in pixels, which avoids a round trip through twips.
    copy->widthPx_ = c->widthPx_;
    copy->toolTip_ = c->toolTip_;
    copy->tag_ = c->tag_;
  }
  setOLEDragMode(m->OLEDragMode());
  setOLEDropMode(m->OLEDropMode());
}

// ---- layout --------------------------------------------------------------------------------------

namespace {
constexpr int kViewBar = 16;     // a scroll bar's thickness
constexpr int kViewListCell = 150;
constexpr int kViewHScrollStep = 16;
// Must differ from ScrollPart::kRepeatTimer, as both arrive in the same WM_TIMER case.
constexpr UINT kViewEditTimer = 0x5C11;
}  // namespace

// The geometry of one moment, in client pixels. An entry's position is line * perLine + slot: a
// line is a row in the report, a column of rows in the list view and a row of cells in the icon
// views.
struct ListView::Layout {
  RECT inner{};       // inside the border
  RECT view{};        // where entries show: inner less the header and the scroll bars
  int header = 0;     // the report's header height
  int rowH = 17;      // a line
  int cellW = 100;    // a cell of the icon, small-icon and list views
  int cellH = 17;
  int perLine = 1;    // cells a line holds (rows a column holds in the list view)
  int visible = 1;    // whole lines shown (columns in the list view)
  int32_t lines = 0;  // lines in all (columns in the list view)
  int extent = 0;     // the report's columns side by side
  bool vbar = false;
  bool hbar = false;
};

int ListView::rowHeight() const {
  // 0 means not measured yet; setFont and setSmallIcons set it back to that. The sample text has a
  // tall letter and one that reaches below the base line, to cover the font's height.
  if (rowH_ == 0) {
    const RECT r = style::textBounds("Ag", font(), RECT{0, 0, 100, 100}, gdi::DT_SINGLELINE);
    // The tallest of a minimum, the text with 3 pixels of air and the small icon with 1: a text 16
    // high with 16-pixel icons gives max(17, 19, 17) = 19.
    rowH_ = std::max({17, static_cast<int>(r.bottom - r.top) + 3, imageListSize(smallIcons_) + 1});
  }
  return rowH_;
}

int ListView::headerHeight() const { return rowHeight() + 4; }

// Works out the areas, the cells and the scroll bars for the present size and view. It is not
// cached, so it is right after any change, and code that has run user events must call it again.
ListView::Layout ListView::layout() const {
  Layout l;
  RECT client{};
  if (window() != 0) {
    GetClientRect(window(), &client);
  } else {
    // Without a window the size set in twips stands in, so positions can be asked for before the
    // control is shown.
    client = RECT{0, 0, static_cast<int>(widthTwips() / listViewTwipsPerPixel()),
                  static_cast<int>(heightTwips() / listViewTwipsPerPixel())};
  }
  l.inner = client;
  if (borderStyle_ != 0) gdi::InflateRect(&l.inner, -2, -2);
  l.rowH = rowHeight();
  // At least 1, so a control smaller than its border still gives usable numbers.
  const int width = std::max(1, static_cast<int>(l.inner.right - l.inner.left));
  const int height = std::max(1, static_cast<int>(l.inner.bottom - l.inner.top));
  // 64 bits, so that entries times row height cannot overflow with a very long list.
  const int64_t n = count();
  // Rounds up: 10 entries at 4 a line need (10 + 3) / 4 = 3 lines.
  auto linesFor = [n](int per) { return static_cast<int32_t>((n + per - 1) / per); };
  int w = width;
  int h = height;
  switch (view_) {
    case lvwReport: {
      l.header = hideColumnHeaders_ ? 0 : headerHeight();
      l.cellH = l.rowH;
      for (const auto& c : columns_) l.extent += c->widthPx_;
      l.lines = static_cast<int32_t>(n);
      h = std::max(0, height - l.header);
      // Each bar takes room from the other, so the vertical one is tested again after the
      // horizontal one appears. With 200 by 100 pixels inside the border, rows of 17 and a header
      // of 21, four rows (68) fit in 79; columns 250 wide bring the horizontal bar, 63 pixels are
      // left, and the vertical bar is needed after all.
      l.vbar = n * l.rowH > h;
      if (l.vbar) w -= kViewBar;
      l.hbar = !columns_.empty() && l.extent > w;
      if (l.hbar) {
        h -= kViewBar;
        if (!l.vbar && n * l.rowH > h) {
          l.vbar = true;
          w -= kViewBar;
        }
      }
      l.visible = std::max(1, h / l.rowH);
      break;
    }
    case lvwList:
      l.cellW = kViewListCell;
      l.cellH = l.rowH;
      // The list view fills columns from top to bottom, so its lines are columns and it scrolls
      // sideways.
      l.perLine = std::max(1, h / l.rowH);
      l.lines = linesFor(l.perLine);
      // The bar takes height, which may leave fewer rows to a column and so more columns. In 300
      // by 100 pixels with rows of 17, 12 entries make 3 columns of 5; these need 450 pixels, and
      // with the bar the height of 84 holds 4 rows.
      if (static_cast<int64_t>(l.lines) * l.cellW > w) {
        l.hbar = true;
        h -= kViewBar;
        l.perLine = std::max(1, h / l.rowH);
        l.lines = linesFor(l.perLine);
      }
      l.visible = std::max(1, w / l.cellW);
      break;
    default:
      l.cellW = view_ == lvwIcon ? kViewIconCellWidth : kViewListCell;
      // An icon cell has the picture, 6 pixels of margin and two lines of text: 32 + 6 + 2 * 14 =
      // 66 with rows of 17.
      l.cellH = view_ == lvwIcon ? kViewLargeIcon + 6 + 2 * (l.rowH - 3) : l.rowH;
      l.perLine = std::max(1, w / l.cellW);
      l.lines = linesFor(l.perLine);
      if (static_cast<int64_t>(l.lines) * l.cellH > h) {
        // The vertical bar takes width, so fewer cells may fit beside each other and the lines are
        // counted again.
        l.vbar = true;
        w -= kViewBar;
        l.perLine = std::max(1, w / l.cellW);
        l.lines = linesFor(l.perLine);
      }
      l.visible = std::max(1, h / l.cellH);
      break;
  }
  // The maxima keep the rectangle from turning inside out when header and bars leave no room.
  l.view = RECT{l.inner.left, l.inner.top + l.header, l.inner.left + std::max(0, w),
                l.inner.top + l.header + std::max(0, h)};
  return l;
}

int32_t ListView::visibleRows() const { return layout().visible; }

// Brings both bars in line with a layout before they are drawn, pressed or handed out. A hidden
// bar gets no thickness. The vertical one starts at the top of the inner area, beside the header.
void ListView::syncBars(const Layout& l) {
  vbar_.setRect(RECT{l.view.right, l.inner.top, l.view.right + (l.vbar ? kViewBar : 0), l.view.bottom}, true);
  hbar_.setRect(RECT{l.inner.left, l.view.bottom, l.view.right, l.view.bottom + (l.hbar ? kViewBar : 0)}, false);
  // The last place is the one where the last page just fills the view: 20 lines with 6 visible
  // scroll from 0 to 14.
  vbar_.setRange(std::max(0, l.lines - l.visible), l.visible);
  vbar_.setPos(top_);
  // The report scrolls sideways in pixels through xOffset_; in the other views the horizontal bar
  // counts lines, which matters for the list view alone.
  if (view_ == lvwReport) {
    const int page = l.view.right - l.view.left;
    hbar_.setRange(std::max(0, l.extent - page), page);
    hbar_.setPos(xOffset_);
  } else {
    hbar_.setRange(std::max(0, l.lines - l.visible), l.visible);
    hbar_.setPos(top_);
  }
}

const ScrollPart* ListView::verticalBar() {
  const Layout l = layout();
  // The bar is brought up to date first, so the caller does not see the place of an earlier
  // layout.
  syncBars(l);
  return l.vbar ? &vbar_ : nullptr;
}

const ScrollPart* ListView::horizontalBar() {
  const Layout l = layout();
  syncBars(l);
  return l.hbar ? &hbar_ : nullptr;
}

RECT ListView::rectAt(int32_t position, const Layout& l) const {
  const int line = position / l.perLine;
  const int slot = position % l.perLine;
  // The whole lines shown and the one partly shown after them.
  if (line < top_ || line > top_ + l.visible) return RECT{0, 0, 0, 0};
  RECT r{};
  switch (view_) {
    case lvwReport:
      // A report row is as wide as all columns together and moves with the horizontal scroll
      // offset; without columns it fills the view.
      r.left = l.view.left - xOffset_;
      r.right = columns_.empty() ? l.view.right : r.left + l.extent;
      r.top = l.view.top + (line - top_) * l.rowH;
      r.bottom = r.top + l.rowH;
      break;
    case lvwList:
      // Here the line runs across and the slot down, the reverse of the icon views below.
      r.left = l.view.left + (line - top_) * l.cellW;
      r.top = l.view.top + slot * l.rowH;
      r.right = r.left + l.cellW;
      r.bottom = r.top + l.rowH;
      break;
    default:
      r.left = l.view.left + slot * l.cellW;
      r.top = l.view.top + (line - top_) * l.cellH;
      r.right = r.left + l.cellW;
      r.bottom = r.top + l.cellH;
      break;
  }
  return r;
}

RECT ListView::itemRect(const ListItem& item) {
  // Sorting may change position_, so it comes before the position is read. A detached entry
  // answers an all-zero rectangle.
  ensureSorted();
  if (item.owner_ != this) return RECT{0, 0, 0, 0};
  return rectAt(item.position_, layout());
}

RECT ListView::checkRect(const ListItem& item) {
  const RECT r = itemRect(item);
  // Equal left and right edges are the sign for an entry that is not shown; the zero rectangle is
  // passed on rather than given a check box near the corner.
  if (r.right == r.left) return r;
  if (view_ == lvwIcon) return RECT{r.left + 2, r.top + 2, r.left + 2 + kViewCheckSize, r.top + 2 + kViewCheckSize};
  // Centred in the row and 2 pixels in, exactly where paint draws the mark; the two have to be
  // changed together, or clicks miss the box.
  const int y = r.top + (r.bottom - r.top - kViewCheckSize) / 2;
  return RECT{r.left + 2, y, r.left + 2 + kViewCheckSize, y + kViewCheckSize};
}

// The reverse of rectAt: turns a pixel into line and slot and then into a position. Answers null
// over the header, the bars and empty space.
ListItem* ListView::itemAtPixel(int x, int y, bool* onCheck) {
  ensureSorted();
  if (onCheck != nullptr) *onCheck = false;
  const Layout l = layout();
  const POINT p{x, y};
  if (!gdi::PtInRect(&l.view, p)) return nullptr;
  int64_t position = -1;
  switch (view_) {
    case lvwReport:
      // With the view starting at 21 and rows of 17, y = 60 gives 39 / 17 = 2, the third row
      // shown.
      position = top_ + (y - l.view.top) / l.rowH;
      break;
    case lvwList: {
      const int row = (y - l.view.top) / l.rowH;
      // Under the last whole row of a column there may be a strip too low for another row; without
      // this test it would count as the first entry of the next column.
      if (row >= l.perLine) return nullptr;
      position = static_cast<int64_t>(top_ + (x - l.view.left) / l.cellW) * l.perLine + row;
      break;
    }
    default: {
      const int col = (x - l.view.left) / l.cellW;
      // Likewise the strip to the right of the last whole cell, which would otherwise reach the
      // first entry of the next line.
      if (col >= l.perLine) return nullptr;
      position = static_cast<int64_t>(top_ + (y - l.view.top) / l.cellH) * l.perLine + col;
      break;
    }
  }
  if (position < 0 || position >= count()) return nullptr;
  ListItem* item = items_[static_cast<size_t>(position)].get();
  // The arithmetic above knows nothing of the columns' width, so the real rectangle decides; in a
  // report this rules out clicks to the right of the last column.
  const RECT r = rectAt(item->position_, l);
  if (!gdi::PtInRect(&r, p)) return nullptr;
  if (onCheck != nullptr && checkboxes_) {
    const RECT c = checkRect(*item);
    *onCheck = gdi::PtInRect(&c, p) != 0;
  }
  return item;
}

ColumnHeader* ListView::columnAtPixel(int x, int y) {
  const Layout l = layout();
  // Headers exist only in the report view and have no height when they are hidden.
  if (view_ != lvwReport || l.header == 0 || y < l.inner.top || y >= l.inner.top + l.header) return nullptr;
  if (x >= l.view.right) return nullptr;
  // Starts from the same scrolled left edge as the header in paint, so the column found is the one
  // seen under the pointer.
  int left = l.inner.left - xOffset_;
  for (const auto& c : columns_) {
    if (x >= left && x < left + c->widthPx_) return c.get();
    left += c->widthPx_;
  }
  return nullptr;
}

ObjectRef ListView::HitTest(float x, float y) {
  Control* container = containerControl();
  // The point comes in the container's units, or in twips when there is no container.
  const double px = container != nullptr ? container->sizeToPixelsX(x) : x / listViewTwipsPerPixel();
  const double py = container != nullptr ? container->sizeToPixelsY(y) : y / listViewTwipsPerPixel();
  ListItem* item = itemAtPixel(static_cast<int>(px), static_cast<int>(py));
  if (item == nullptr) return nullptr;
  return item->shared_from_this();
}

ObjectRef ListView::GetFirstVisible() {
  ensureSorted();
  const Layout l = layout();
  const int64_t p = static_cast<int64_t>(top_) * l.perLine;
  if (p < 0 || p >= count()) return nullptr;
  return items_[static_cast<size_t>(p)]->shared_from_this();
}

// Searches from the given entry, itself included, to the end and does not wrap round; answers
// Nothing when no entry matches. Case does not count.
ObjectRef ListView::FindItem(const std::string& sz, const Variant& Where, const Variant& Index,
                             const Variant& fPartial) {
  ensureSorted();
  const int32_t where = Where.isMissing() ? 0 : Where.toLong();  // 0 text, 1 sub-items, 2 tags
  // With 1 the text needs only to begin with what is sought; otherwise the whole text must match.
  const bool partial = !fPartial.isMissing() && fPartial.toLong() == 1;
  int32_t from = 0;
  if (!Index.isMissing()) from = itemByIndex(Index).position_;
  auto matches = [&](const std::string& text) {
    if (partial) return text.size() >= sz.size() && equalsNoCase(std::string_view(text).substr(0, sz.size()), sz);
    return equalsNoCase(text, sz);
  };
  for (int32_t i = from; i < count(); ++i) {
    const ListItem& item = *items_[static_cast<size_t>(i)];
    bool hit = false;
    if (where == 0) hit = matches(item.cell_.text);
    if (where == 1)
      hit = std::any_of(item.subs_.begin(), item.subs_.end(), [&](const ListCell& c) { return matches(c.text); });
    // A tag that holds an object has no text to compare and counts as no match.
    if (where == 2) hit = !item.cell_.tag.isObject() && matches(item.cell_.tag.toString());
    if (hit) return items_[static_cast<size_t>(i)]->shared_from_this();
  }
  return nullptr;
}

// ---- scrolling -----------------------------------------------------------------------------------

void ListView::scrollTo(int32_t top) {
  const Layout l = layout();
  // The last place still shows a full page, so the list does not scroll past its end.
  top = std::clamp(top, 0, std::max(0, l.lines - l.visible));
  if (top == top_) return;
  // The edit box does not move with the entries, so the edit is ended before the label scrolls
  // away from under it.
  editor_.end(true);
  top_ = top;
  repaint();
}

void ListView::scrollRequest(bool vertical, uint32_t code, int32_t pos) {
  const Layout l = layout();
  if (!vertical && view_ == lvwReport) {
    // The report's columns scroll by pixels.
    const int page = l.view.right - l.view.left;
    const auto to = scrollTarget(code, xOffset_, kViewHScrollStep, page, pos, l.extent);
    // An empty result means that the code asks for no movement.
    if (!to) return;
    const int x = std::clamp(*to, 0, std::max(0, l.extent - page));
    if (x == xOffset_) return;
    editor_.end(true);
    xOffset_ = x;
    repaint();
    return;
  }
  // Lines: rows and icon lines go up and down, the list view's columns left and right.
  if (vertical == (view_ == lvwList)) return;
  // One step is a line and a page is the whole lines shown. scrollTo clamps the target and does
  // nothing if it is the present place.
  if (const auto top = scrollTarget(code, top_, 1, l.visible, pos, l.lines)) scrollTo(*top);
}

void ListView::ensureVisible(ListItem& item) {
  ensureSorted();
  if (item.owner_ != this) return;
  const Layout l = layout();
  const int32_t line = item.position_ / l.perLine;
  if (line < top_) {
    scrollTo(line);
  } else if (line >= top_ + l.visible) {
    scrollTo(line - l.visible + 1);
  }
}

// ---- input ---------------------------------------------------------------------------------------

void ListView::toggleCheck(ListItem& item) {
  item.checked_ = !item.checked_;
  repaint();
  // Raised for the user's clicks and the space bar; Checked set from code goes through setChecked,
  // which raises no event.
  ItemCheck.raise(std::static_pointer_cast<ListItem>(item.shared_from_this()));
}

// Applies a click or key move to the selection: Ctrl flips one entry, Shift takes the range from
// the anchor, and without either the entry is selected alone. The positions must be in sorted
// order, which callers see to by way of itemAtPixel or ensureSorted.
void ListView::userSelect(ListItem& item, WPARAM keys) {
  if (multiSelect_ && (keys & MK_CONTROL) != 0) {
    setItemSelected(item, !item.selected_);
    current_ = &item;
    anchor_ = &item;
  } else if (multiSelect_ && (keys & MK_SHIFT) != 0 && anchor_ != nullptr && anchor_->owner_ == this) {
    // The anchor stays where it is, so further Shift clicks turn about the same entry: with the
    // anchor at 3, a click on 7 selects 3 to 7 and a following one on 1 selects 1 to 3.
    const int32_t a = std::min(anchor_->position_, item.position_);
    const int32_t b = std::max(anchor_->position_, item.position_);
    clearSelection();
    for (int32_t i = a; i <= b; ++i) setItemSelected(*items_[static_cast<size_t>(i)], true);
    current_ = &item;
  } else {
    clearSelection();
    setItemSelected(item, true);
    current_ = &item;
    anchor_ = &item;
  }
  ensureVisible(item);
  repaint();
}

void ListView::moveCurrent(int32_t position, WPARAM keys) {
  if (count() == 0) return;
  // Moves past either end stop at the first or last entry, so callers can add or subtract a step
  // without checking.
  position = std::clamp(position, 0, count() - 1);
  ListItem& item = *items_[static_cast<size_t>(position)];
  if (&item == current_ && item.selected_ && selection_.size() == 1) {
    ensureVisible(item);
    return;  // already there: no second ItemClick
  }
  userSelect(item, keys);
  ItemClick.raise(std::static_pointer_cast<ListItem>(item.shared_from_this()));
}

// ---- label editing -------------------------------------------------------------------------------

void ListView::StartLabelEdit() {
  // Works whatever LabelEdit is set to, but needs a current entry and a window to put the edit box
  // in.
  if (current_ == nullptr || current_->owner_ != this || window() == 0) return;
  beginLabelEdit(*current_);
}

void ListView::beginLabelEdit(ListItem& item) {
  // There is one editor, so an edit still open is finished before another begins.
  editor_.end(true);
  // BeforeLabelEdit runs user code that may remove the entry; this keeps it alive for the test
  // after the event.
  Ref<ListItem> keep = std::static_pointer_cast<ListItem>(item.shared_from_this());
  int16_t cancel = 0;
  BeforeLabelEdit.raise(cancel);
  if (cancel != 0 || item.owner_ != this || window() == 0) return;
  ensureVisible(item);
  ensureSorted();
  // Taken after the event and the scrolling, since both can change which line is on top and where
  // the entry lies.
  const Layout l = layout();
  RECT r = rectAt(item.position_, l);
  if (r.right == r.left) return;
  // Over the label: in the icon view below the icon, elsewhere after the check box and small icon.
  RECT label = r;
  if (view_ == lvwIcon) {
    label.top = r.top + kViewLargeIcon + 4;
    label.bottom = std::min(static_cast<int>(r.bottom), static_cast<int>(label.top) + l.rowH + 2);
  } else {
    label.left += 2;
    if (checkboxes_) label.left += kViewCheckSize + 3;
    if (const int iconW = imageListSize(smallIcons_); iconW > 0) label.left += iconW + 2;
    // In a report the label ends with the first column, not with the row.
    if (view_ == lvwReport) label.right = r.left + (columns_.empty() ? r.right - r.left : columns_[0]->widthPx_);
  }
  editing_ = &item;
  // The callback holds the shared reference, so the entry outlives the edit even if it is removed
  // meanwhile; labelEditEnded sees that by its owner.
  editor_.open(window(), label, l.view.right, item.cell_.text, fontFor(item.cell_.bold),
               [this, keep](bool accepted, const std::string& text) { labelEditEnded(keep.get(), accepted, text); });
  repaint();
}

// AfterLabelEdit comes after a cancelled edit too, with an empty string. The text is taken over
// only if the edit was accepted, the handler did not cancel and the entry still belongs to this
// list.
void ListView::labelEditEnded(ListItem* item, bool accepted, const std::string& text) {
  editing_ = nullptr;
  repaint();
  if (item == nullptr || item->owner_ != this) return;
  int16_t cancel = 0;
  std::string newString = accepted ? text : std::string();
  AfterLabelEdit.raise(cancel, newString);
  if (!accepted || cancel != 0 || item->owner_ != this) return;
  // Uses the string as the handler left it. setText also marks a sorted list to be sorted again.
  item->setText(newString);
}

ToolTipArea ListView::toolTipAt(int x, int y) {
  // An entry's own tip over the entry; in a report a sub-item's over its cell.
  if (ListItem* item = itemAtPixel(x, y)) {
    const RECT r = itemRect(*item);
    // A number for the area the tip belongs to: the 1-based place of the entry above the low 8
    // bits, the column in them. The fifth entry's column 2 gives 5 * 256 + 2 = 1282, so
    // neighbouring cells with equal tips still differ.
    const auto part = static_cast<int64_t>(item->position_ + 1) << 8;
    if (view_ == lvwReport && !columns_.empty()) {
      int left = r.left;
      for (size_t ci = 0; ci < columns_.size(); ++ci) {
        const ColumnHeader& c = *columns_[ci];
        const RECT cellRect{left, r.top, left + c.widthPx_, r.bottom};
        left += c.widthPx_;
        if (x < cellRect.left || x >= cellRect.right) continue;
        // The same rule by which paint picks a cell's sub-item, so the tip belongs to the text
        // that is seen. The first column is the entry itself.
        const int32_t sub = ci == 0 ? 0 : (c.subItemIndex_ > 0 ? c.subItemIndex_ : static_cast<int32_t>(ci));
        if (sub > 0 && sub <= static_cast<int32_t>(item->subs_.size()) &&
            !item->subs_[static_cast<size_t>(sub - 1)].toolTip.empty())
          return ToolTipArea{item->subs_[static_cast<size_t>(sub - 1)].toolTip, cellRect, part | static_cast<int64_t>(ci & 0xFF)};
        // A cell without a tip of its own falls through to the entry's tip below.
        break;
      }
    }
    if (!item->cell_.toolTip.empty()) return ToolTipArea{item->cell_.toolTip, r, part};
  }
  return Control::toolTipAt(x, y);
}

// ---- messages ------------------------------------------------------------------------------------

LRESULT ListView::classMessage(UINT msg, WPARAM w, LPARAM l) {
  // Makes the callback through which a scroll bar reports its requests, so mouse, timer and scroll
  // messages all end in scrollRequest.
  auto barRequest = [this](bool vertical) {
    return [this, vertical](uint32_t code, int32_t pos) { scrollRequest(vertical, code, pos); };
  };
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
      // Asked before the focus moves and the edit is ended, as afterwards it would no longer show.
      // A click that closes an edit must not start the next.
      const bool wasEditing = editor_.active();
      if (GetFocus() != window()) user::SetFocus(window());
      const int x = GET_X_LPARAM(l);
      const int y = GET_Y_LPARAM(l);
      const bool second = msg == WM_LBUTTONDBLCLK;
      // Windows sends the second press of a double click as a message of its own in place of a
      // button-down. It is handled as a press, and `second` holds back what should happen once.
      if (second) msg = WM_LBUTTONDOWN;
      // A new press stops an automatic edit still waiting for its delay, so a double click opens
      // no edit box.
      KillTimer(window(), kViewEditTimer);
      editor_.end(true);
      editOnRelease_ = false;
      if (msg == WM_LBUTTONDOWN) {
        const Layout lay = layout();
        // The bars must lie where the present layout puts them before the press is tested against
        // them.
        syncBars(lay);
        const POINT pt{x, y};
        if ((lay.vbar && vbar_.mouseDown(window(), pt, barRequest(true))) ||
            (lay.hbar && hbar_.mouseDown(window(), pt, barRequest(false)))) {
          clickPending_ = false;
          return 0;
        }
      }
      // A header click is the column's alone: no Click follows it.
      clickPending_ = msg == WM_LBUTTONDOWN && !second;
      if (msg == WM_LBUTTONDOWN) {
        if (ColumnHeader* c = columnAtPixel(x, y)) {
          clickPending_ = false;
          if (!second) ColumnClick.raise(std::static_pointer_cast<ColumnHeader>(c->shared_from_this()));
          return 0;
        }
      }
      bool onCheck = false;
      ListItem* item = itemAtPixel(x, y, &onCheck);
      if (item == nullptr) {
        if (msg == WM_LBUTTONDOWN && !multiSelect_) {
          // A click on empty space takes the selection away but keeps the current entry.
          clearSelection();
          repaint();
        }
        return 0;
      }
      // Handlers called below may remove the entry; the reference keeps it valid for the checks
      // that follow.
      Ref<ListItem> keep = std::static_pointer_cast<ListItem>(item->shared_from_this());
      // A press on the check box toggles it and leaves the selection and current entry alone.
      if (onCheck && msg == WM_LBUTTONDOWN) {
        toggleCheck(*item);
        return 0;
      }
      // A right press on a selected entry keeps the whole selection and raises no ItemClick.
      if (msg == WM_RBUTTONDOWN && item->selected_) return 0;
      // A plain click on the current entry, already selected, may start an automatic edit of its
      // label once the double-click time has passed without a second click.
      editOnRelease_ = labelEdit_ == 0 && !second && !wasEditing && msg == WM_LBUTTONDOWN && item == current_ &&
                       item->selected_ && (w & (MK_SHIFT | MK_CONTROL)) == 0;
      // A press on an entry of a multiple selection keeps the selection, which may be dragged;
      // a release without a drag then leaves that entry alone selected.
      const bool keepSelection =
          multiSelect_ && item->selected_ && (w & (MK_SHIFT | MK_CONTROL)) == 0 && msg == WM_LBUTTONDOWN;
      deferredSingle_ = keepSelection ? item : nullptr;
      if (keepSelection) {
        current_ = item;
        repaint();
      } else {
        userSelect(*item, w);
      }
      if (msg == WM_LBUTTONDOWN) {
        // With the capture the release arrives here even if the pointer has left the control.
        SetCapture(window());
        notePress(x, y);
      }
      // The second press of a double click selects without another ItemClick (DblClick follows).
      if (item->owner_ == this && !second) ItemClick.raise(keep);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      if (vbar_.tracking()) return vbar_.mouseMove(window(), pt, barRequest(true)), 0;
      if (hbar_.tracking()) return hbar_.mouseMove(window(), pt, barRequest(false)), 0;
      // Once the move counts as a drag, the release must neither raise Click, reduce the selection
      // nor start an edit, so all three are called off.
      if (moveMayDrag(pt.x, pt.y, w)) {
        clickPending_ = false;
        deferredSingle_ = nullptr;
        editOnRelease_ = false;
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      if (vbar_.tracking()) return vbar_.mouseUp(window(), pt, barRequest(true)), 0;
      if (hbar_.tracking()) return hbar_.mouseUp(window(), pt, barRequest(false)), 0;
      forgetPress();
      if (GetCapture() == window()) ReleaseCapture();
      // No drag came of the press, so the selection is now reduced to that entry; key state 0
      // makes it a plain click.
      if (ListItem* single = deferredSingle_; single != nullptr && single->owner_ == this) userSelect(*single, 0);
      deferredSingle_ = nullptr;
      // Copied and reset before raiseClick, so that user code run by Click does not meet a press
      // still pending.
      const bool click = clickPending_;
      clickPending_ = false;
      // The wait begins with the release; the next press stops the timer before it fires.
      if (editOnRelease_) SetTimer(window(), kViewEditTimer, kLabelEditDelayMs, 0);
      editOnRelease_ = false;
      if (click) raiseClick();
      return 0;
    }
    case WM_CAPTURECHANGED:
      // The capture may be taken away in the middle of a drag of a bar, and no button-up follows
      // then, so tracking ends here.
      vbar_.cancel(window());
      hbar_.cancel(window());
      break;
    case WM_TIMER:
      if (w == ScrollPart::kRepeatTimer) {
        if (vbar_.tracking()) vbar_.repeat(window(), barRequest(true));
        if (hbar_.tracking()) hbar_.repeat(window(), barRequest(false));
        return 0;
      }
      if (w == kViewEditTimer) {
        // A Windows timer goes on firing until it is stopped, and this one is wanted once.
        KillTimer(window(), kViewEditTimer);
        // The delay leaves time for the entry to go, the setting to change or the focus to move,
        // so all is tested again.
        if (labelEdit_ == 0 && current_ != nullptr && current_->owner_ == this && GetFocus() == window())
          beginLabelEdit(*current_);
        return 0;
      }
      break;
    case WM_MOUSEWHEEL: {
      // A notch (120) is three lines; the list view's columns go one a notch.
      wheelRest_ += static_cast<int16_t>(HIWORD(w));
      const int unit = view_ == lvwList ? 120 : 40;
      // The rest is carried over for wheels that report less than a notch: four turns of 30 with a
      // unit of 40 give 0, 1, 1 and 1 steps, the same three lines as one notch. Division rounds
      // towards zero, so it works in both directions.
      const int steps = wheelRest_ / unit;
      wheelRest_ -= steps * unit;
      // A positive turn is away from the user and moves towards the start.
      if (steps != 0) scrollTo(top_ - steps);
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      scrollRequest(msg == WM_VSCROLL, LOWORD(w), static_cast<int16_t>(HIWORD(w)));
      return 0;
    case WM_KEYDOWN: {
      if (count() == 0) return 0;
      ensureSorted();
      const Layout lay = layout();
      // -1 stands for no current entry; the arrow and page keys then go to the first one.
      const int32_t at = current_ != nullptr && current_->owner_ == this ? current_->position_ : -1;
      // Only Shift is passed on, so arrows with Ctrl held move the selection as they do without
      // it.
      const WPARAM keys = multiSelect_ && GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0;
      // Up and Down go by lines of cells in the icon views, by entries elsewhere.
      const int32_t step = view_ == lvwIcon || view_ == lvwSmallIcon ? lay.perLine : 1;
      // Page keys: to the last (first) whole line shown, or a page on from there.
      auto pageTarget = [&](bool down) {
        if (at < 0) return 0;
        const int32_t line = at / lay.perLine;
        const int32_t edge = down ? top_ + lay.visible - 1 : top_;
        int32_t target = down ? (line < edge ? edge : line + lay.visible - 1)
                              : (line > edge ? edge : line - (lay.visible - 1));
        target = std::clamp(target, 0, std::max(0, lay.lines - 1));
        // Moves by whole lines and so keeps the slot in the line; a short last line ends at the
        // last entry.
        return std::min(count() - 1, at + (target - line) * lay.perLine);
      };
      switch (w) {
        case VK_DOWN: moveCurrent(at < 0 ? 0 : at + step, keys); return 0;
        case VK_UP: moveCurrent(at < 0 ? 0 : at - step, keys); return 0;
        case VK_RIGHT:
        case VK_LEFT:
          // A report has no entries side by side, so Left and Right scroll its columns instead of
          // moving the current entry.
          if (view_ == lvwReport) {
            scrollRequest(false, w == VK_RIGHT ? SB_LINERIGHT : SB_LINELEFT, 0);
          } else {
            // In the list view the neighbour to the side is a whole column of entries away.
            const int32_t across = view_ == lvwList ? lay.perLine : 1;
            moveCurrent(at < 0 ? 0 : at + (w == VK_RIGHT ? across : -across), keys);
          }
          return 0;
        case VK_HOME: moveCurrent(0, keys); return 0;
        case VK_END: moveCurrent(count() - 1, keys); return 0;
        case VK_NEXT: moveCurrent(pageTarget(true), keys); return 0;
        case VK_PRIOR: moveCurrent(pageTarget(false), keys); return 0;
        case VK_SPACE:
          if (checkboxes_ && current_ != nullptr && current_->owner_ == this) toggleCheck(*current_);
          return 0;
        default: break;
      }
      break;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The focus mark, and with HideSelection the selection as well, depend on the focus.
      repaint();
      break;
    default: break;
  }
  return Control::classMessage(msg, w, l);
}

void ListView::dragEnded() {
  if (dropHighlight_ != nullptr) {
    dropHighlight_ = nullptr;
    repaint();
  }
}

// ---- painting ------------------------------------------------------------------------------------

gdi::HFONT ListView::fontFor(bool bold) { return fonts_.get(font(), bold); }

void ListView::setFont(const FontDesc& f) {
  Control::setFont(f);
  // The cached fonts and the row height come from the old font and have to be made anew.
  fonts_.reset();
  rowH_ = 0;
  repaint();
}

void ListView::paint(HDC dc, const RECT& client) {
  // Cleared at the start, so that a change made while painting can ask for another paint.
  repaintPending_ = false;
  // Comes before the layout and the loop, which reads items_ by position.
  ensureSorted();
  using namespace gdi;
  style::fill(dc, client, static_cast<uint32_t>(BackColor()));
  if (borderStyle_ != 0) style::sunkenFrame(dc, client);
  Layout l = layout();
  // A list that shrank, or a control that grew, may leave the scroll places beyond their ends.
  top_ = std::clamp(top_, 0, std::max(0, l.lines - l.visible));
  if (view_ == lvwReport) xOffset_ = std::clamp(xOffset_, 0, std::max(0, l.extent - static_cast<int>(l.view.right - l.view.left)));
  syncBars(l);
  // The label editor has a window of its own; while it has the focus the list still counts as
  // focused, so the selection does not vanish during an edit.
  const bool focused = window() != 0 && (GetFocus() == window() || (editor_.active() && GetFocus() == editor_.window()));
  const bool showSelection = focused || !hideSelection_;
  // Undone at the end by RestoreDC, which brings back the clip region, colours and font; the
  // scroll bars lie outside the clip and are painted after it.
  const int saved = SaveDC(dc);
  SetBkMode(dc, TRANSPARENT);

  if (view_ == lvwReport && l.header > 0) {
    const int headerSaved = SaveDC(dc);
    // Columns scrolled partly out to the left must not draw over the border.
    IntersectClipRect(dc, l.inner.left, l.inner.top, l.view.right, l.inner.top + l.header);
    int left = l.inner.left - xOffset_;
    SelectObject(dc, fontFor(false));
    for (const auto& c : columns_) {
      RECT h{left, l.inner.top, left + c->widthPx_, l.inner.top + l.header};
      style::fill(dc, h, 0x8000000Fu);
      style::buttonFrame(dc, h, false, false);
      RECT t = h;
      InflateRect(&t, -6, 0);
      // The first column's heading ignores right alignment, as its entries' texts are drawn to the
      // left.
      const UINT align = c->alignment_ == 1 && c != columns_.front() ? DT_RIGHT : c->alignment_ == 2 ? DT_CENTER : DT_LEFT;
      SetTextColor(dc, style::rgbOf(0x80000012u));
      DrawTextA(dc, c->text_.c_str(), static_cast<int>(c->text_.size()), &t,
                align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
      left += c->widthPx_;
    }
    // Fills the header to the right of the last column, so the strip looks unbroken.
    if (left < l.view.right) {
      RECT rest{left, l.inner.top, l.view.right, l.inner.top + l.header};
      style::fill(dc, rest, 0x8000000Fu);
      style::buttonFrame(dc, rest, false, false);
    }
    RestoreDC(dc, headerSaved);
  }

  IntersectClipRect(dc, l.view.left, l.view.top, l.view.right, l.view.bottom);
  // Only the lines shown: the whole ones and the one partly shown after them.
  const int64_t first = static_cast<int64_t>(top_) * l.perLine;
  const int64_t last = std::min<int64_t>(count(), static_cast<int64_t>(top_ + l.visible + 1) * l.perLine);
  for (int64_t p = first; p < last; ++p) {
    ListItem& item = *items_[static_cast<size_t>(p)];
    const RECT r = rectAt(static_cast<int32_t>(p), l);
    if (r.right == r.left) continue;
    int x = r.left + 2;
    if (checkboxes_ && view_ != lvwIcon) {
      style::checkMark(dc, x, r.top + (r.bottom - r.top - kViewCheckSize) / 2, item.checked_ ? 1 : 0, enabledOnForm());
      x += kViewCheckSize + 3;
    }
    // The entry under a drag is drawn like a selected one, even when HideSelection hides the real
    // selection.
    const bool highlighted = (item.selected_ && showSelection) || &item == dropHighlight_;
    const uint32_t fore = static_cast<uint32_t>(item.ForeColor());
    SelectObject(dc, fontFor(item.cell_.bold));
    if (view_ == lvwIcon) {
      const int iconW = imageListSize(icons_);
      drawListImage(icons_, item.cell_.icon, dc, r.left + (r.right - r.left - iconW) / 2, r.top + 3,
                    highlighted);
      if (checkboxes_) style::checkMark(dc, r.left + 2, r.top + 2, item.checked_ ? 1 : 0, enabledOnForm());
      RECT t{r.left + 2, r.top + kViewLargeIcon + 6, r.right - 2, r.bottom};
      RECT need = t;
      // With DT_CALCRECT nothing is drawn; `need` takes the size of the wrapped text, while `t`
      // keeps the full room for the drawing below.
      DrawTextA(dc, item.cell_.text.c_str(), static_cast<int>(item.cell_.text.size()), &need,
                DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
      const int w = std::min(static_cast<int>(t.right - t.left), static_cast<int>(need.right - need.left));
      // The highlight fits the text, centred with a pixel to spare on each side: a text 40 wide in
      // a cell of 76 is backed from 17 to 59.
      RECT back{r.left + (r.right - r.left - w) / 2 - 1, t.top, r.left + (r.right - r.left + w) / 2 + 1,
                std::min(t.bottom, need.bottom)};
      if (highlighted) FillRect(dc, &back, GetSysColorBrush(COLOR_HIGHLIGHT));
      // The highlight wins over ghosting, and ghosting over the entry's own colour.
      SetTextColor(dc, highlighted ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                   : (item.ghosted_ ? GetSysColor(COLOR_GRAYTEXT) : style::rgbOf(fore)));
      DrawTextA(dc, item.cell_.text.c_str(), static_cast<int>(item.cell_.text.size()), &t,
                DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
      continue;
    }
    if (const int iconW = imageListSize(smallIcons_); iconW > 0) {
      drawListImage(smallIcons_, item.smallIcon_, dc, x, r.top + (r.bottom - r.top - iconW) / 2, highlighted);
      // The room is kept even when an entry has no picture, so labels line up; beginLabelEdit
      // counts the same distance.
      x += iconW + 2;
    }
    const int firstWidth = view_ == lvwReport ? (columns_.empty() ? r.right - r.left : columns_[0]->widthPx_) : r.right - r.left;
    RECT label{x, r.top, r.left + firstWidth - 2, r.bottom};
    // Outside the report the highlight ends just after the text: 2 pixels make up for the indent
    // of the text below and 2 are margin.
    if (view_ != lvwReport) {
      RECT need = label;
      DrawTextA(dc, item.cell_.text.c_str(), static_cast<int>(item.cell_.text.size()), &need,
                DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
      label.right = std::min(label.right, need.right + 4);
    }
    RECT back = label;
    // Widening `back` alone lets the highlight and focus mark span the row while the text stays in
    // the first column.
    if (view_ == lvwReport && fullRowSelect_) back.right = r.right;
    if (highlighted) FillRect(dc, &back, GetSysColorBrush(COLOR_HIGHLIGHT));
    if (focused && &item == current_) style::focusMark(dc, back);
    SetTextColor(dc, highlighted ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                 : (item.ghosted_ ? GetSysColor(COLOR_GRAYTEXT) : style::rgbOf(fore)));
    RECT t = label;
    t.left += 2;
    DrawTextA(dc, item.cell_.text.c_str(), static_cast<int>(item.cell_.text.size()), &t,
              DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (view_ != lvwReport) continue;
    int left = r.left + firstWidth;
    // Starts with the second column, as the first shows the entry's own text drawn above.
    for (size_t ci = 1; ci < columns_.size(); ++ci) {
      const ColumnHeader& c = *columns_[ci];
      const int32_t sub = c.subItemIndex_ > 0 ? c.subItemIndex_ : static_cast<int32_t>(ci);
      RECT cellRect{left + 6, r.top, left + c.widthPx_ - 6, r.bottom};
      left += c.widthPx_;
      // Rows may have fewer cells than there are columns; the rest stay blank.
      if (sub > static_cast<int32_t>(item.subs_.size())) continue;
      const ListCell& cell = item.subs_[static_cast<size_t>(sub - 1)];
      if (const int iconW = imageListSize(smallIcons_); iconW > 0 && !cell.icon.isEmpty()) {
        drawListImage(smallIcons_, cell.icon, dc, cellRect.left - 4, r.top + (r.bottom - r.top - iconW) / 2, false);
        // The icon begins 4 pixels left of the text area, so moving the text by its width less 2
        // leaves a gap of 2. Unlike the first column, cells without an icon keep no room for one.
        cellRect.left += iconW - 2;
      }
      // Without FullRowSelect the highlight covers the first column only, so the other cells keep
      // their normal text colour.
      const bool rowLit = highlighted && fullRowSelect_;
      SelectObject(dc, fontFor(cell.bold));
      SetTextColor(dc, rowLit ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                              : style::rgbOf(static_cast<uint32_t>(cell.foreColor != -1 ? cell.foreColor : item.ForeColor())));
      const UINT align = c.alignment_ == 1 ? DT_RIGHT : c.alignment_ == 2 ? DT_CENTER : DT_LEFT;
      DrawTextA(dc, cell.text.c_str(), static_cast<int>(cell.text.size()), &cellRect,
                align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (gridLines_) {
      HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
      HGDIOBJ old = SelectObject(dc, pen);
      MoveToEx(dc, r.left, r.bottom - 1, nullptr);
      LineTo(dc, r.right, r.bottom - 1);
      // The pen must be out of the device context before DeleteObject, which does not free a
      // selected one.
      SelectObject(dc, old);
      DeleteObject(pen);
    }
  }
  RestoreDC(dc, saved);
  const bool enabled = enabledOnForm();
  if (l.vbar) vbar_.paint(dc, enabled);
  if (l.hbar) hbar_.paint(dc, enabled);
  // Where both bars show, neither covers the square between their ends, so it is filled here.
  if (l.vbar && l.hbar) {
    const RECT corner{l.view.right, l.view.bottom, l.view.right + kViewBar, l.view.bottom + kViewBar};
    style::fill(dc, corner, 0x8000000Fu);
  }
}

}  // namespace zrv::forms
