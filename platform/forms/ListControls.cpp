/*
 * Implements the list, combo, file, folder and drive boxes on top of ListEngine and ComboEngine,
 * which hold the entries and the selection. The members check their arguments, raise run-time
 * errors, change the engine and raise events; the engine's notify callbacks turn what happens
 * inside it into events as well. Key, character and other window messages go to the engine first
 * and to Control only when it leaves them. Properties work on the engine before a window exists,
 * and windowCreated attaches the window and hands over font and colours. The file, folder and
 * drive boxes fill themselves in reload(), which runs again when their window is created and when
 * the path, pattern, filter or drive is set.
 */
#include "platform/forms/ListControls.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <optional>

#include "platform/AppInfo.h"
#include "platform/Text.h"
#include "platform/draw/FontGdi.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/Form.h"
#include "platform/forms/StylePainter.h"

namespace zrv::forms {

using namespace user;

namespace {

// The high bit marks a system colour index instead of an RGB value; style::rgbOf resolves it when
// the look is applied.
constexpr uint32_t kListBackColour = 0x80000005u;
constexpr uint32_t kListTextColour = 0x80000008u;
// Pixels of border at the top and at the bottom; snapHeight takes it off twice.
constexpr int kListBorder = 2;

// asMember<C> binds the members of ListControl to the concrete class being declared, so one list
// of names serves each box. Parameters wrapped in opt may be left out by the caller, which AddItem
// sees as a missing Variant.
template <class C>
void declareListMembers(ClassBuilder<C>& c) {
  c.method("AddItem", asMember<C>(&ListControl::AddItem), {"Item", opt("Index")});
  c.method("RemoveItem", asMember<C>(&ListControl::RemoveItem), {"Index"});
  c.method("Clear", asMember<C>(&ListControl::Clear));
  c.prop("List", asMember<C>(&ListControl::List), asMember<C>(&ListControl::setList), {"Index"});
  c.get("ListCount", asMember<C>(&ListControl::ListCount));
  c.prop("ListIndex", asMember<C>(&ListControl::ListIndex), asMember<C>(&ListControl::setListIndex));
  c.prop("ItemData", asMember<C>(&ListControl::ItemData), asMember<C>(&ListControl::setItemData), {"Index"});
  c.get("NewIndex", asMember<C>(&ListControl::NewIndex));
  c.prop("TopIndex", asMember<C>(&ListControl::TopIndex), asMember<C>(&ListControl::setTopIndex));
  c.prop("Sorted", asMember<C>(&ListControl::Sorted), asMember<C>(&ListControl::setSorted));
  c.event("Scroll", asEvent<C>(&ListControl::Scroll));
}

template <class C>
void declareListBoxMembers(ClassBuilder<C>& c) {
  declareControlMembers(c);
  declareFocusMembers(c);
  declareFontMembers(c);
  declareListMembers(c);
  c.prop("MultiSelect", asMember<C>(&ListBox::MultiSelect), asMember<C>(&ListBox::setMultiSelect));
  c.prop("Selected", asMember<C>(&ListBox::Selected), asMember<C>(&ListBox::setSelected), {"Index"});
  c.get("SelCount", asMember<C>(&ListBox::SelCount));
  c.prop("Style", asMember<C>(&ListBox::Style), asMember<C>(&ListBox::setStyle));
  c.prop("Columns", asMember<C>(&ListBox::Columns), asMember<C>(&ListBox::setColumns));
  c.prop("IntegralHeight", asMember<C>(&ListBox::IntegralHeight), asMember<C>(&ListBox::setIntegralHeight));
  c.prop("Text", asMember<C>(&ListBox::Text), asMember<C>(&ListBox::setText));
  declareInputEvents(c);
  c.event("ItemCheck", asEvent<C>(&ListBox::ItemCheck), {"Item"});
}

// Shared by the combo box and the drive box. Change is declared here, whereas the list box members
// leave it out and the folder box adds it for itself.
template <class C>
void declareComboMembers(ClassBuilder<C>& c) {
  declareControlMembers(c);
  declareFocusMembers(c);
  declareFontMembers(c);
  declareListMembers(c);
  c.prop("Style", asMember<C>(&ComboBox::Style), asMember<C>(&ComboBox::setStyle));
  c.prop("Text", asMember<C>(&ComboBox::Text), asMember<C>(&ComboBox::setText));
  c.prop("SelStart", asMember<C>(&ComboBox::SelStart), asMember<C>(&ComboBox::setSelStart));
  c.prop("SelLength", asMember<C>(&ComboBox::SelLength), asMember<C>(&ComboBox::setSelLength));
  c.prop("SelText", asMember<C>(&ComboBox::SelText), asMember<C>(&ComboBox::setSelText));
  c.prop("Locked", asMember<C>(&ComboBox::Locked), asMember<C>(&ComboBox::setLocked));
  declareInputEvents(c);
  c.event("Change", asEvent<C>(&Control::Change));
  c.event("DropDown", asEvent<C>(&ComboBox::DropDown));
}

}  // namespace

ZRV_CLASS(ListBox, "VB", ClassKind::NotCreatable, "") {
  declareListBoxMembers(c);
  c.defaultMember("Text");
}

ZRV_CLASS(ComboBox, "VB", ClassKind::NotCreatable, "") {
  declareComboMembers(c);
  c.defaultMember("Text");
}

// Takes over all list box members and adds the folder, the pattern and the attribute filters. The
// default member is FileName, where a plain list box has Text.
ZRV_CLASS(FileListBox, "VB", ClassKind::NotCreatable, "") {
  declareListBoxMembers(c);
  c.prop("Path", &FileListBox::Path, &FileListBox::setPath);
  c.prop("Pattern", &FileListBox::Pattern, &FileListBox::setPattern);
  c.prop("FileName", &FileListBox::FileName, &FileListBox::setFileName);
  c.prop("Archive", &FileListBox::Archive, &FileListBox::setArchive);
  c.prop("Hidden", &FileListBox::Hidden, &FileListBox::setHidden);
  c.prop("Normal", &FileListBox::Normal, &FileListBox::setNormal);
  c.prop("ReadOnly", &FileListBox::ReadOnly, &FileListBox::setReadOnly);
  c.prop("System", &FileListBox::System, &FileListBox::setSystem);
  c.event("PathChange", &FileListBox::PathChange);
  c.event("PatternChange", &FileListBox::PatternChange);
  c.defaultMember("FileName");
}

ZRV_CLASS(DirListBox, "VB", ClassKind::NotCreatable, "") {
  declareListBoxMembers(c);
  c.prop("Path", &DirListBox::Path, &DirListBox::setPath);
  c.event("Change", asEvent<DirListBox>(&Control::Change));
  c.defaultMember("Path");
}

ZRV_CLASS(DriveListBox, "VB", ClassKind::NotCreatable, "") {
  declareComboMembers(c);
  c.prop("Drive", &DriveListBox::Drive, &DriveListBox::setDrive);
  c.defaultMember("Drive");
}

namespace {
// Initialising this constant runs the registrations when the program starts; the value itself is
// not used. Each factory returns the box as a Control, so a form can create it from its class name
// alone.
[[maybe_unused]] const bool kListControlsRegistered = [] {
  registerControlClass("ListBox", [] { return std::static_pointer_cast<Control>(make<ListBox>()); });
  registerControlClass("ComboBox", [] { return std::static_pointer_cast<Control>(make<ComboBox>()); });
  registerControlClass("FileListBox", [] { return std::static_pointer_cast<Control>(make<FileListBox>()); });
  registerControlClass("DirListBox", [] { return std::static_pointer_cast<Control>(make<DirListBox>()); });
  registerControlClass("DriveListBox", [] { return std::static_pointer_cast<Control>(make<DriveListBox>()); });
  return true;
}();
}  // namespace

namespace {

// The process's current folder in Windows form, where the file, folder and drive boxes start;
// the root of C: when it lies on no drive.
std::string currentFolder() {
  // With the error code, a current folder that cannot be read yields ec instead of an exception,
  // and the root below is returned.
  std::error_code ec;
  const std::string here = path::toWindows(std::filesystem::current_path(ec).string());
  try {
    // resolveFolder raises Error for a folder it cannot accept; that is swallowed so that a box
    // can still be constructed.
    if (!ec && !here.empty()) return files::resolveFolder(here, "C:\\");
  } catch (const Error&) {
  }
  return "C:\\";
}

}  // namespace

// ---- ListControl -------------------------------------------------------------------------------

ListControl::ListControl() {
  // Both setters end in applyLook, which returns while there is no window and so does not ask for
  // an engine that the derived class has yet to build.
  setBackColor(static_cast<int32_t>(kListBackColour));
  setForeColor(static_cast<int32_t>(kListTextColour));
}

ListControl::~ListControl() {
  // The font object belongs to this control from fontObject() until here or until setFont replaces
  // it.
  if (font_ != 0) gdi::DeleteObject(font_);
}

gdi::HFONT ListControl::fontObject() {
  // Created on first use and kept, so the window and later calls share one handle.
  if (font_ == 0) font_ = style::createFont(font());
  return font_;
}

void ListControl::setFont(const FontDesc& f) {
  Control::setFont(f);
  if (font_ != 0) {
    // The order matters: with font_ cleared, applyLook makes the new font and gives it to the
    // window, and only then is the old one deleted. Deleting first would leave the window holding
    // a dead handle. If no font was made yet, the next fontObject() call picks up the new
    // description anyway.
    const gdi::HFONT old = font_;
    font_ = 0;
    applyLook();
    gdi::DeleteObject(old);
  }
}

void ListControl::setBackColor(int32_t value) {
  Control::setBackColor(value);
  applyLook();
}

void ListControl::setForeColor(int32_t value) {
  Control::setForeColor(value);
  applyLook();
}

void ListControl::applyLook() {
  // Before the window exists nothing is applied; windowCreated passes the current font and colours
  // on.
  if (window() == 0) return;
  const gdi::HFONT f = fontObject();
  SendMessageA(window(), WM_SETFONT, static_cast<WPARAM>(f), 1);
  listEngine().setColours(style::rgbOf(static_cast<uint32_t>(BackColor())),
                          style::rgbOf(static_cast<uint32_t>(ForeColor())));
}

void ListControl::readProperties(const FormNode& node) {
  // Reads the description in three steps: everything but the entries, then List with ItemData,
  // then Text and ListIndex. The last two choose an entry, so they must wait: ListIndex 2 would be
  // out of range while the list is still empty.
  FormNode first = node, after;
  first.children.clear();
  // The test has a side effect: it copies Text and ListIndex into `after` while they are removed
  // from `first`.
  std::erase_if(first.properties, [&after](const FormProperty& p) {
    const bool late = equalsNoCase(p.name, "Text") || equalsNoCase(p.name, "ListIndex");
    if (late) after.properties.push_back(p);
    return late || equalsNoCase(p.name, "List") || equalsNoCase(p.name, "ItemData");
  });
  Control::readProperties(first);
  const ListValue* texts = nullptr;
  const ListValue* numbers = nullptr;
  if (const PropertyValue* v = node.find("List")) {
    // A value of another type gives null; the problem is noted and the rest of the control still
    // loads.
    texts = std::get_if<ListValue>(v);
    if (texts == nullptr) noteLoadProblem("List", "a list of texts expected");
  }
  if (const PropertyValue* v = node.find("ItemData")) {
    numbers = std::get_if<ListValue>(v);
    if (numbers == nullptr) noteLoadProblem("ItemData", "a list of numbers expected");
  }
  if (texts != nullptr) {
    if (numbers != nullptr && numbers->items.size() > texts->items.size())
      noteLoadProblem("ItemData", "more numbers than entries");
    for (size_t i = 0; i < texts->items.size(); ++i) {
      const auto* text = std::get_if<std::string>(&texts->items[i]);
      if (text == nullptr) {
        noteLoadProblem("List", "entry " + std::to_string(i) + " is no text");
        // The entry is skipped together with its number, because numbers are matched by place in
        // the description. With a bad second entry and the numbers 1, 2, 3, the third text still
        // gets 3.
        continue;
      }
      try {
        AddItem(*text, Variant::missing());
      } catch (const Error& e) {
        noteLoadProblem("List", e.description());
        // Called without an Index, AddItem itself refuses only a full list, so the entries after
        // this one would fail too.
        break;
      }
      if (numbers == nullptr || i >= numbers->items.size()) continue;
      // Sorted lists place the entry by its text: the number goes with the entry.
      const auto* number = std::get_if<double>(&numbers->items[i]);
      // Numbers arrive as double, and a Long needs a whole value within 32 bits: 1.5 is noted and
      // the entry stays without its number. NaN is caught as well, since it is unequal to itself.
      if (number == nullptr || *number != std::trunc(*number) || *number < INT32_MIN || *number > INT32_MAX)
        noteLoadProblem("ItemData", "entry " + std::to_string(i) + " is no Long");
      else
        setItemData(NewIndex(), static_cast<int32_t>(*number));
    }
  } else if (numbers != nullptr) {
    noteLoadProblem("ItemData", "numbers without entries");
  }
  // The entries are in place now, so Text and ListIndex have something to choose from.
  Control::readProperties(after);
}

FormNode ListControl::describe() {
  FormNode n = Control::describe();
  // The entries go before Text and ListIndex are read back; readProperties sees to the order.
  describeEntries(n);
  return n;
}

// Writes the entries in the form readProperties takes. ItemData is left out when each number is 0;
// otherwise all are written, zeros included, so that they line up with the texts: 0, 7, 0 gives
// three numbers. An empty list writes neither property.
void ListControl::describeEntries(FormNode& node) const {
  const ListItems& items = listEngine().items;
  ListValue texts, numbers;
  bool anyNumber = false;
  for (int32_t i = 0; i < items.count(); ++i) {
    texts.items.emplace_back(items.at(i).text);
    // A double holds any 32-bit integer exactly, so nothing is lost on the way back.
    numbers.items.emplace_back(static_cast<double>(items.at(i).data));
    anyNumber = anyNumber || items.at(i).data != 0;
  }
  if (texts.items.empty()) return;
  node.properties.push_back(FormProperty{"List", std::move(texts)});
  if (anyNumber) node.properties.push_back(FormProperty{"ItemData", std::move(numbers)});
}

void ListControl::AddItem(const std::string& Item, const Variant& Index) {
  touch();
  // -1 leaves the place to the engine, which in a sorted list goes by the text.
  int32_t at = -1;
  if (!Index.isMissing()) {
    at = Index.toLong();
    // Index may equal the count, which appends: with 3 entries, 0 to 3 are accepted.
    if (at < 0 || at > listEngine().items.count()) raise(err::InvalidCall);
  }
  // Positions and counts are handed out as int16_t, so a list that has 32767 entries takes no more
  // through AddItem.
  if (listEngine().items.count() >= INT16_MAX) raise(err::OutOfMemory);
  listEngine().add(Item, at);
}

void ListControl::RemoveItem(int16_t Index) {
  touch();
  if (!listEngine().items.valid(Index)) raise(err::InvalidCall);
  listEngine().remove(Index);
}

void ListControl::Clear() {
  touch();
  listEngine().clear();
}

std::string ListControl::List(int16_t Index) const {
  touch();
  const ListItems& items = listEngine().items;
  // Reading outside the list gives an empty text without an error, unlike setList, which raises
  // one.
  return items.valid(Index) ? items.at(Index).text : std::string();
}

void ListControl::setList(int16_t Index, const std::string& value) {
  touch();
  ListEngine& e = listEngine();
  // Setting the entry just past the last one appends it; further out is an error.
  if (Index == e.items.count()) {
    e.add(value, Index);
    return;
  }
  if (!e.items.valid(Index)) raise(err::InvalidPropertyIndex);
  e.setText(Index, value);
}

int16_t ListControl::ListCount() const {
  touch();
  return static_cast<int16_t>(listEngine().items.count());
}

int16_t ListControl::ListIndex() const {
  touch();
  return static_cast<int16_t>(listEngine().items.current());
}

// In a multi-select list the chosen entry is also marked. An index of -1 marks nothing and is
// passed to select as no entry.
void ListControl::selectForListIndex(int32_t index) {
  ListEngine& e = listEngine();
  if (e.multiSelect() != 0 && e.items.valid(index)) e.setMarked(index, true);
  e.select(index);
}

void ListControl::setListIndex(int16_t value) {
  touch();
  // -1 is a legal value and means that no entry is current.
  if (value < -1 || value >= listEngine().items.count()) raise(err::InvalidPropertyValue);
  selectForListIndex(value);
  // Click comes with each assignment, even when the index was already the current one; handlers
  // that set ListIndex themselves must allow for that.
  raiseClick();
}

int32_t ListControl::ItemData(int16_t Index) const {
  touch();
  return listEngine().items.at(Index).data;
}

void ListControl::setItemData(int16_t Index, int32_t value) {
  touch();
  listEngine().items.at(Index).data = value;
}

int16_t ListControl::NewIndex() const {
  touch();
  return static_cast<int16_t>(listEngine().items.newIndex());
}

int16_t ListControl::TopIndex() const {
  touch();
  return static_cast<int16_t>(listEngine().items.top());
}

void ListControl::setTopIndex(int16_t value) {
  touch();
  ListEngine& e = listEngine();
  // 0 is accepted even for an empty list, where it would otherwise fail the range test.
  if (value < 0 || (value >= e.items.count() && value != 0)) raise(err::InvalidPropertyValue);
  const int32_t before = e.items.top();
  e.setTop(value);
  // The engine is asked again instead of comparing with the argument, because it may settle on
  // another top entry than the one asked for. No movement, no Scroll event.
  if (e.items.top() != before) raiseScroll();
}

bool ListControl::Sorted() const {
  touch();
  return listEngine().items.sorted();
}

void ListControl::setSorted(bool value) {
  designOnly();
  listEngine().items.setSorted(value);
}

// ---- ListBox -----------------------------------------------------------------------------------

ListBox::ListBox() : ListBox(std::make_unique<ListEngine>()) {}

// The engine may be null here: the folder box needs a finished base object to build its own, and
// then sets the border and calls wire() itself.
ListBox::ListBox(std::unique_ptr<ListEngine> engine) : engine_(std::move(engine)) {
  setTwipRect(0, 0, 1215, 1425);
  if (engine_ != nullptr) {
    engine_->setBorder(true);
    wire();
  }
}

// The callbacks capture this, which holds because the box owns the engine. It has to be called
// once for every engine put into engine_, or selections, scrolling and ticks raise no events.
void ListBox::wire() {
  engine_->notify.selectionChanged = [this] { raiseClick(); };
  engine_->notify.scrolled = [this] { raiseScroll(); };
  engine_->notify.itemChecked = [this](int32_t i) { ItemCheck.raise(static_cast<int16_t>(i)); };
}

void ListBox::windowCreated() {
  // Attaching comes first, then the look, then the height, since snapHeight needs the entry height
  // that belongs to the final font.
  engine_->attach(window());
  applyLook();
  snapHeight();
}

// The resize done inside snapHeight can come back here; snapping_ stops that second round.
void ListBox::geometryChanged() { snapHeight(); }

// With IntegralHeight the box shows whole entries only: its height shrinks to a multiple of the
// entry height (plus the border), as the platform's does.
void ListBox::snapHeight() {
  // The window test must stay ahead of engine_: the constructor sets a size at a time when the
  // engine may still be null. Lists with several columns keep the height they are given.
  if (!integralHeight_ || snapping_ || window() == 0 || engine_->columns() > 0) return;
  const RECT r = pixelRect();
  const int inner = r.bottom - r.top - 2 * kListBorder;
  const int ih = engine_->itemHeight();
  // With entries 13 pixels high, a box of 100 has 96 inside, which holds 7 entries, so it becomes
  // 91 + 4 = 95. A box too low for one entry grows to fit one.
  const int wanted = std::max(1, inner / ih) * ih + 2 * kListBorder;
  if (wanted == r.bottom - r.top) return;
  snapping_ = true;
  // The twips are scaled by the pixel ratio: 1500 twips for 100 pixels become 1500 * 95 / 100 =
  // 1425.
  setTwipRect(leftTwips(), topTwips(), widthTwips(), heightTwips() * wanted / std::max(1, static_cast<int>(r.bottom - r.top)));
  snapping_ = false;
}

int16_t ListBox::MultiSelect() const {
  touch();
  return static_cast<int16_t>(engine_->multiSelect());
}

void ListBox::setMultiSelect(int16_t value) {
  designOnly();
  if (value < 0 || value > 2) raise(err::InvalidPropertyValue);
  engine_->setMultiSelect(value);
}

bool ListBox::Selected(int16_t Index) const {
  touch();
  const ListItems& items = engine_->items;
  if (!items.valid(Index)) raise(err::InvalidPropertyIndex);
  // In a plain single-select list the current entry is the selection; with multi-select or check
  // boxes the mark of the entry counts.
  if (engine_->multiSelect() == 0 && !engine_->checkBoxes()) return items.current() == Index;
  return items.at(Index).marked;
}

void ListBox::setSelected(int16_t Index, bool value) {
  touch();
  ListItems& items = engine_->items;
  if (!items.valid(Index)) raise(err::InvalidPropertyIndex);
  // For single selection, False clears the selection only if this entry is the current one; for
  // another entry it changes nothing.
  if (engine_->multiSelect() == 0 && !engine_->checkBoxes()) {
    if (value) {
      engine_->select(Index);
    } else if (items.current() == Index) {
      engine_->select(-1);
    }
  } else {
    engine_->setMarked(Index, value);
    // With check boxes alone the current entry stays where it is, so ticking by code does not move
    // it.
    if (engine_->multiSelect() != 0) engine_->setCurrent(Index);
  }
  // Raised for every valid assignment, including one that changes nothing.
  raiseClick();
}

int16_t ListBox::SelCount() const {
  touch();
  if (engine_->multiSelect() == 0) return engine_->items.current() >= 0 ? 1 : 0;
  return static_cast<int16_t>(engine_->items.markedCount());
}

int16_t ListBox::Style() const {
  touch();
  return engine_->checkBoxes() ? vbListBoxCheckbox : vbListBoxStandard;
}

void ListBox::setStyle(int16_t value) {
  designOnly();
  if (value < 0 || value > 1) raise(err::InvalidPropertyValue);
  engine_->setCheckBoxes(value == vbListBoxCheckbox);
}

int16_t ListBox::Columns() const {
  touch();
  return static_cast<int16_t>(engine_->columns());
}

void ListBox::setColumns(int16_t value) {
  touch();
  if (value < 0) raise(err::InvalidPropertyValue);
  // Between one column and several only at design time, as the platform's window style is fixed.
  if (!designing() && (value == 0) != (engine_->columns() == 0)) raise(err::InvalidPropertyValue);
  engine_->setColumns(value);
}

void ListBox::setIntegralHeight(bool value) {
  designOnly();
  // Only stored: the height is adjusted when the window is created or the size next changes.
  integralHeight_ = value;
}

std::string ListBox::Text() const {
  touch();
  const int32_t i = engine_->items.current();
  return engine_->items.valid(i) ? engine_->items.at(i).text : std::string();
}

void ListBox::setText(const std::string& value) {
  touch();
  const int32_t found = engine_->items.find(value, -1, true);
  // A match goes through setListIndex and so raises Click; a text that is not in the list leaves
  // the selection alone, without an error.
  if (found >= 0) setListIndex(static_cast<int16_t>(found));
}

// Keys and characters have entry points of their own in the engine, all else goes through
// handle(). Whatever the engine does not use continues to Control.
LRESULT ListBox::classMessage(UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_KEYDOWN) {
    if (engine_->key(w)) return 0;
  } else if (msg == WM_CHAR) {
    if (engine_->character(static_cast<unsigned char>(w & 0xFF))) return 0;
  } else {
    bool handled = false;
    // The separate flag is needed because 0 is also a valid result of a handled message.
    const LRESULT r = engine_->handle(msg, w, l, handled);
    if (handled) return r;
  }
  return Control::classMessage(msg, w, l);
}

// ---- ComboBox ----------------------------------------------------------------------------------

ComboBox::ComboBox() : ComboBox(std::make_unique<ComboEngine>()) {}

// Unlike the list box constructor, this one needs a real engine: the callbacks are set without a
// null test. A derived class may replace them afterwards, as the drive box does with
// selectionChanged.
ComboBox::ComboBox(std::unique_ptr<ComboEngine> engine) : engine_(std::move(engine)) {
  setTwipRect(0, 0, 1215, 315);
  engine_->notify.selectionChanged = [this] { raiseClick(); };
  engine_->notify.textChanged = [this] { raiseChange(); };
  engine_->notify.droppedDown = [this] { DropDown.raise(); };
  engine_->notify.doubleClicked = [this] { DblClick.raise(); };
  engine_->notify.scrolled = [this] { raiseScroll(); };
}

void ComboBox::windowCreated() {
  // style_ is read at this point and cast directly, so the values 0 to 2 that setStyle accepts
  // must match the engine's enumeration.
  engine_->attach(window(), static_cast<ComboEngine::Style>(style_));
  if (window() != 0) {
    SendMessageA(window(), WM_SETFONT, static_cast<WPARAM>(fontObject()), 1);
    // The colours go to the combo engine itself, whereas applyLook gives them to listEngine().
    engine_->setColours(style::rgbOf(static_cast<uint32_t>(BackColor())),
                        style::rgbOf(static_cast<uint32_t>(ForeColor())));
  }
}

int16_t ComboBox::Style() const {
  touch();
  return style_;
}

void ComboBox::setStyle(int16_t value) {
  designOnly();
  if (value < 0 || value > 2) raise(err::InvalidPropertyValue);
  style_ = value;
}

std::string ComboBox::Text() const {
  touch();
  return engine_->text();
}

void ComboBox::setText(const std::string& value) {
  touch();
  // A dropdown list has no free text, so assigning Text can only choose an existing entry; an
  // unknown text is an error, and the entry already current raises no Click.
  if (style_ == vbComboDropdownList) {
    const int32_t found = engine_->list().items.find(value, -1, true);
    if (found < 0) raise(err::PropertyReadOnly);
    if (found != engine_->list().items.current()) {
      engine_->choose(found);
      raiseClick();
    }
    return;
  }
  // Compared before the engine takes the new text, since afterwards both would be equal.
  const bool changed = value != engine_->text();
  engine_->setText(value);
  if (changed) raiseChange();
}

// Goes through the combo engine instead of the list's own select, the same way setText chooses an
// entry.
void ComboBox::selectForListIndex(int32_t index) { engine_->choose(index); }

int32_t ComboBox::SelStart() const {
  touch();
  return engine_->selStart();
}

void ComboBox::setSelStart(int32_t value) {
  touch();
  if (value < 0) raise(err::InvalidPropertyValue);
  // Moving the start drops the selection: its length becomes 0. To select a range, set SelStart
  // before SelLength.
  engine_->setSelection(value, 0);
}

int32_t ComboBox::SelLength() const {
  touch();
  return engine_->selLength();
}

void ComboBox::setSelLength(int32_t value) {
  touch();
  if (value < 0) raise(err::InvalidPropertyValue);
  engine_->setSelection(engine_->selStart(), value);
}

std::string ComboBox::SelText() const {
  touch();
  // substr throws when the start lies past the end, so the engine has to keep selStart within its
  // text.
  return engine_->text().substr(static_cast<size_t>(engine_->selStart()), static_cast<size_t>(engine_->selLength()));
}

void ComboBox::setSelText(const std::string& value) {
  touch();
  if (style_ == vbComboDropdownList) raise(err::PropertyReadOnly);
  engine_->replaceSelection(value);
  // Change is raised even if the inserted text equals the one it replaces.
  raiseChange();
}

LRESULT ComboBox::classMessage(UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_KEYDOWN) {
    // VK_F1 + 3 is F4, the one key a locked combo still passes to its engine; other keys end here,
    // before Control sees them.
    if (locked_ && w != VK_F1 + 3) return 0;
    if (engine_->key(w)) return 0;
  } else if (msg == WM_CHAR) {
    if (locked_) return 0;
    const auto ch = static_cast<unsigned char>(w & 0xFF);
    if (ch == 8 && style_ != vbComboDropdownList) {
      engine_->key(VK_BACK);
      return 0;
    }
    if (engine_->character(ch)) return 0;
  } else {
    bool handled = false;
    const LRESULT r = engine_->handle(msg, w, l, handled);
    if (handled) return r;
  }
  return Control::classMessage(msg, w, l);
}

// ---- FileListBox -------------------------------------------------------------------------------

FileListBox::FileListBox() : path_(currentFolder()) {}

// The constructor only sets the path, so the first listing is made here unless a property asked
// for it earlier.
void FileListBox::windowCreated() {
  ListBox::windowCreated();
  reload();
}

void FileListBox::reload() {
  ListEngine& e = *engine_;
  // Read before the list is cleared, so that an error while listing leaves the old entries in
  // place.
  const std::vector<std::string> names = files::listFiles(path_, pattern_, filter_);
  // Drawing is off while the entries are swapped; otherwise the window could repaint for each
  // change.
  if (window() != 0) SendMessageA(window(), WM_SETREDRAW, 0, 0);
  e.clear();
  // Keeps the names in the order listFiles returned them.
  e.items.setSorted(false);
  for (const std::string& n : names) e.items.insert(n);
  if (window() != 0) {
    SendMessageA(window(), WM_SETREDRAW, 1, 0);
  } else {
    // The names went straight into items, past the engine's add, so without a window the layout is
    // asked for here.
    e.relayout();
  }
}

void FileListBox::Refresh() {
  touch();
  reload();
  Control::Refresh();
}

std::string FileListBox::Path() const {
  touch();
  return path_;
}

void FileListBox::setPath(const std::string& value) {
  touch();
  // A relative value is taken from the present folder. If it cannot be resolved the error leaves
  // before path_ or the list has changed.
  const std::string resolved = files::resolveFolder(value, path_);
  const bool changed = resolved != path_;
  path_ = resolved;
  reload();
  // Raised after reload(), so a handler already finds the new files. Setting the same folder again
  // re-reads it silently.
  if (changed) PathChange.raise();
}

std::string FileListBox::Pattern() const {
  touch();
  return pattern_;
}

void FileListBox::setPattern(const std::string& value) {
  touch();
  // An exact comparison: going from "*.txt" to "*.TXT" counts as a change.
  const bool changed = value != pattern_;
  pattern_ = value;
  reload();
  if (changed) PatternChange.raise();
}

std::string FileListBox::FileName() const {
  touch();
  return Text();
}

void FileListBox::setFileName(const std::string& value) {
  touch();
  // One value can carry folder, pattern or name: "C:\DATA\*.txt" sets the path to "C:\DATA\" and
  // the pattern to "*.txt".
  const size_t cut = value.find_last_of("\\/:");
  std::string name = value;
  if (cut != std::string::npos) {
    // The separator stays with the folder, so "C:\a.txt" yields the root "C:\" and not just "C:".
    const std::string folder = value.substr(0, cut + 1);
    name = value.substr(cut + 1);
    setPath(folder);
  }
  if (name.find_first_of("*?") != std::string::npos) {
    setPattern(name);
  } else if (!name.empty()) {
    // Looked up after the path was set, so the search runs in the new folder's files. A name not
    // listed there changes no selection and raises no error.
    const int32_t found = engine_->items.find(name, -1, true);
    if (found >= 0) setListIndex(static_cast<int16_t>(found));
  }
}

// Each of these attribute setters lists the folder again at once, so setting several of them reads
// the disk several times.
void FileListBox::setArchive(bool value) {
  filter_.archive = value;
  reload();
}
void FileListBox::setHidden(bool value) {
  filter_.hidden = value;
  reload();
}
void FileListBox::setNormal(bool value) {
  filter_.normal = value;
  reload();
}
void FileListBox::setReadOnly(bool value) {
  filter_.readOnly = value;
  reload();
}
void FileListBox::setSystem(bool value) {
  filter_.system = value;
  reload();
}

// ---- DirListBox --------------------------------------------------------------------------------

// Entries of the folder box: the levels from the root to the current folder (open folders, each
// one step further in), then the sub-folders (closed folders, one step further still).
class DirListBox::Engine : public ListEngine {
 public:
  // The box is kept by reference because the number of levels changes with every reload and is
  // asked for at each drawing.
  explicit Engine(DirListBox& box) : box_(box) {}

 protected:
  void drawItem(gdi::HDC dc, int32_t index, const RECT& rect, bool selected) override {
    const int32_t levels = box_.levelCount();
    // With the levels C:\, C:\A and C:\A\B, rows 0 to 2 have depth 0 to 2, and every sub-folder
    // from row 3 on has depth 3.
    const int depth = index < levels ? index : levels;
    const bool open = index < levels;
    RECT r = rect;
    r.left += 2 + depth * kIndent;
    // A folder glyph: a tab and a body, filled when open.
    const int h = rect.bottom - rect.top;
    // Centres the glyph, which is 10 pixels high, but keeps it at least one pixel below the top of
    // the row.
    const int top = rect.top + std::max(1, (h - 10) / 2);
    const RECT tab{r.left, top, r.left + 6, top + 2};
    const RECT body{r.left, top + 2, r.left + 14, top + 10};
    gdi::FillRect(dc, &tab, gdi::GetSysColorBrush(gdi::COLOR_BTNSHADOW));
    gdi::FillRect(dc, &body, gdi::GetSysColorBrush(open ? gdi::COLOR_3DFACE : gdi::COLOR_INFOBK));
    gdi::FrameRect(dc, &body, gdi::GetSysColorBrush(gdi::COLOR_BTNSHADOW));
    r.left += 18;
    // The root shows as its drive ("q:\\"), every other entry as its last name.
    const std::string& full = items.at(index).text;
    std::string label;
    // Entries must not be empty, since substr(1) would throw on an empty text.
    if (full.size() <= 3) {
      label = static_cast<char>(lowerChar(static_cast<unsigned char>(full[0]))) + full.substr(1);
    } else {
      label = full.substr(full.find_last_of('\\') + 1);
    }
    RECT text = r;
    gdi::SIZE size{};
    gdi::GetTextExtentPoint32A(dc, label.c_str(), static_cast<int>(label.size()), &size);
    // Cut to the width of the name, so the highlight covers the label and not the whole row; the 4
    // pixels leave 2 on each side.
    text.right = std::min(static_cast<int>(rect.right), static_cast<int>(r.left + size.cx + 4));
    // A disabled box shows its current entry without the highlight.
    if (selected && IsWindowEnabled(hwnd())) {
      gdi::FillRect(dc, &text, gdi::GetSysColorBrush(gdi::COLOR_HIGHLIGHT));
      gdi::SetTextColor(dc, gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT));
    } else {
      gdi::SetTextColor(dc, fore_);
    }
    RECT t{text.left + 2, text.top, text.right, text.bottom};
    // DT_NOPREFIX shows an ampersand in a folder name as it is, instead of underlining the next
    // letter.
    gdi::DrawTextA(dc, label.c_str(), static_cast<int>(label.size()), &t,
                   gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
  }

 private:
  static constexpr int kIndent = 8;
  DirListBox& box_;
};

// The base gets no engine because Engine needs a reference to this box. Border and callbacks,
// which the base skipped for that reason, are set up here before the first reload.
DirListBox::DirListBox() : ListBox(std::unique_ptr<ListEngine>()) {
  engine_ = std::make_unique<Engine>(*this);
  engine_->setBorder(true);
  wire();
  // Only a double click opens a folder; a single click just selects it. The row's text is a full
  // path, so it can be passed on directly.
  engine_->notify.doubleClicked = [this](int32_t row) { setPath(engine_->items.at(row).text); };
  path_ = currentFolder();
  reload();
}

void DirListBox::windowCreated() {
  ListBox::windowCreated();
  reload();
}

// Entry texts are full paths; the box shows the last element of each.
void DirListBox::reload() {
  ListEngine& e = *engine_;
  // Set together with the entries: drawing and all index arithmetic of this box depend on
  // levelCount() matching the rows.
  levels_ = files::folderLevels(path_);
  const std::vector<std::string> subs = files::listFolders(path_);
  if (window() != 0) SendMessageA(window(), WM_SETREDRAW, 0, 0);
  e.clear();
  e.items.setSorted(false);
  for (const std::string& level : levels_) e.items.insert(level);
  for (const std::string& s : subs) e.items.insert(files::joinFolder(path_, s));
  // The last level is the current folder: with 3 levels, row 2 is selected.
  e.select(levelCount() - 1);
  if (window() != 0) SendMessageA(window(), WM_SETREDRAW, 1, 0);
}

void DirListBox::Refresh() {
  touch();
  reload();
  Control::Refresh();
}

std::string DirListBox::Path() const {
  touch();
  return path_;
}

void DirListBox::setPath(const std::string& value) {
  touch();
  // value may be the text of an entry, as after a double click, and reload() destroys the entries;
  // it must not be read after this line.
  const std::string resolved = files::resolveFolder(value, path_);
  const bool changed = resolved != path_;
  path_ = resolved;
  reload();
  if (changed) raiseChange();
}

std::string DirListBox::List(int16_t Index) const {
  touch();
  // Index counts from the first sub-folder: 0 is that one, -1 the current folder, -2 its parent.
  // With 3 levels, -1 is row 2.
  const int32_t row = Index + levelCount();
  const ListItems& items = engine_->items;
  if (Index < 0 && row < 0) return std::string();
  return items.valid(row) ? items.at(row).text : std::string();
}

int16_t DirListBox::ListCount() const {
  touch();
  // Counts the sub-folders only; the levels above them are reached with negative indexes.
  return static_cast<int16_t>(engine_->items.count() - levelCount());
}

int16_t DirListBox::ListIndex() const {
  touch();
  // Right after a reload this is -1, the current folder, and not the sign of an empty selection.
  return static_cast<int16_t>(engine_->items.current() - levelCount());
}

void DirListBox::setListIndex(int16_t value) {
  touch();
  const int32_t row = value + levelCount();
  // Negative values are valid down to the root: with 3 levels, -3 is row 0 and -4 raises the
  // error.
  if (!engine_->items.valid(row)) raise(err::InvalidPropertyValue);
  // Selects without opening: the path stays, and so do the entries.
  engine_->select(row);
  raiseClick();
}

// ---- DriveListBox ------------------------------------------------------------------------------

namespace {

// Entries of the drive box: a small picture of the drive's kind before its text.
class DriveListEngine : public ListEngine {
 protected:
  void drawItem(gdi::HDC dc, int32_t index, const RECT& rect, bool selected) override {
    const std::string& text = items.at(index).text;
    // The kind is looked up from the first letter at each drawing; an empty text or a drive that
    // is gone is drawn as a fixed disk.
    const auto drive = text.empty() ? std::nullopt : path::drive(text[0]);
    const int kind = drive ? drive->kind : path::kFixed;
    const int top = rect.top + std::max(0, static_cast<int>(rect.bottom - rect.top) - 10) / 2;
    const RECT body{rect.left + 3, top + 2, rect.left + 17, top + 9};
    const gdi::HBRUSH frame = gdi::GetSysColorBrush(gdi::COLOR_WINDOWTEXT);
    switch (kind) {
      case path::kCdRom: {
        const gdi::HGDIOBJ oldBrush = gdi::SelectObject(dc, gdi::GetSysColorBrush(gdi::COLOR_3DLIGHT));
        gdi::Ellipse(dc, rect.left + 5, top, rect.left + 15, top + 10);
        // The old brush goes back before the DC is used further, so later shapes are not filled
        // with this one.
        gdi::SelectObject(dc, oldBrush);
        break;
      }
      case path::kRemote: {
        gdi::FillRect(dc, &body, gdi::GetSysColorBrush(gdi::COLOR_3DFACE));
        gdi::FrameRect(dc, &body, frame);
        const RECT cable{rect.left + 9, top + 9, rect.left + 11, top + 11};
        gdi::FillRect(dc, &cable, frame);
        break;
      }
      case path::kRemovable: {
        gdi::FillRect(dc, &body, gdi::GetSysColorBrush(gdi::COLOR_3DFACE));
        gdi::FrameRect(dc, &body, frame);
        const RECT slot{rect.left + 6, top + 4, rect.left + 14, top + 5};
        gdi::FillRect(dc, &slot, frame);
        break;
      }
      case path::kRamDisk: {
        gdi::FillRect(dc, &body, frame);
        // In a row starting at 0 the body runs from 3 to 17, which gives legs at 4, 7, 10, 13 and
        // 16.
        for (int x = body.left + 1; x < body.right; x += 3) {
          const RECT leg{x, body.bottom, x + 1, body.bottom + 2};
          gdi::FillRect(dc, &leg, frame);
        }
        break;
      }
      default: {
        gdi::FillRect(dc, &body, gdi::GetSysColorBrush(gdi::COLOR_3DFACE));
        gdi::FrameRect(dc, &body, frame);
        const RECT light{body.right - 4, body.bottom - 3, body.right - 2, body.bottom - 2};
        gdi::FillRect(dc, &light, gdi::GetSysColorBrush(gdi::COLOR_HIGHLIGHT));
        break;
      }
    }
    RECT textRect = rect;
    // The highlight starts behind the picture and runs to the right edge; the text is set in by
    // another 2 pixels below.
    textRect.left += 20;
    if (selected && IsWindowEnabled(hwnd())) {
      gdi::FillRect(dc, &textRect, gdi::GetSysColorBrush(gdi::COLOR_HIGHLIGHT));
      gdi::SetTextColor(dc, gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT));
    } else {
      gdi::SetTextColor(dc, fore_);
    }
    textRect.left += 2;
    gdi::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                   gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
  }
};

}  // namespace

DriveListBox::DriveListBox() : ComboBox(std::make_unique<ComboEngine>(std::make_unique<DriveListEngine>())) {
  // Fixed to the style without free text, so only listed drives can be chosen.
  style_ = vbComboDropdownList;
  letter_ = currentFolder()[0];
  // A drive chosen in the list is the new Drive.
  engine_->notify.selectionChanged = [this] {
    raiseClick();
    const std::string& text = engine_->text();
    if (text.empty()) return;
    // This relies on each entry's text starting with its drive letter; upper case matches how
    // setDrive stores it.
    const char letter = static_cast<char>(upperChar(static_cast<unsigned char>(text[0])));
    // Choosing the same drive again raises Click but no Change.
    if (letter == letter_) return;
    // Stored before Change is raised, so that a handler calling Refresh keeps the new drive.
    letter_ = letter;
    raiseChange();
  };
  reload();
}

void DriveListBox::windowCreated() {
  ComboBox::windowCreated();
  reload();
}

void DriveListBox::reload() {
  ListEngine& e = engine_->list();
  e.clear();
  int32_t chosen = -1;
  for (const path::Drive& d : path::drives()) {
    const int32_t at = e.items.insert(files::driveText(d));
    if (d.letter == letter_) chosen = at;
  }
  // The drive is no longer there: the first one takes its place, and no Change is raised for it.
  // Without any drives chosen stays -1.
  if (chosen < 0 && e.items.count() > 0) {
    chosen = 0;
    letter_ = path::drives().front().letter;
  }
  engine_->choose(chosen);
}

void DriveListBox::Refresh() {
  touch();
  reload();
  Control::Refresh();
}

std::string DriveListBox::Drive() const {
  touch();
  // Gives the entry's whole text, not just the letter.
  return engine_->text();
}

void DriveListBox::setDrive(const std::string& value) {
  touch();
  if (value.empty()) raise(err::InvalidPropertyValue);
  // Only the first character counts, in either case: "d:\data" chooses drive D.
  const char letter = static_cast<char>(upperChar(static_cast<unsigned char>(value[0])));
  // Checked before letter_ changes, so after the error the box still shows the previous drive.
  if (!path::drive(letter)) raise(68, app::name(), "Device unavailable");
  const bool changed = letter != letter_;
  letter_ = letter;
  reload();
  if (changed) raiseChange();
}

}  // namespace zrv::forms
