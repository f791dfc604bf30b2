// The list view: entries with an icon, a text and sub-items in columns, shown as large icons (View
// 0), small icons (1), a list flowing in columns (2) or a report with column headers (3).
//
// Entries (ListItem) and their sub-items (ListSubItem) are objects late-bound code holds and
// changes; the control keeps them in display order with a map of their keys. Keys compare exactly,
// case included; a duplicate key (on Add or on a Key let) raises 35602, a key or position that is
// not there 35601. With Sorted the entries are kept ordered by the text of column SortKey (0 the
// entry's own text, k its sub-item k) without regard to case, ascending or descending (SortOrder);
// a sort is stable and done once before the order is next looked at, so a long run of adds sorts
// once. Column widths are whole pixels: a width set in twips reads back as the pixels it became.
//
// Users' actions raise the events (ItemClick, ItemCheck, ColumnClick, the input events); members
// set by code do not (setting SelectedItem raises no click). A click on an entry's check box ticks
// or clears it and then raises ItemCheck, whose handler may set Checked back.
//
// Scroll bars show when the entries pass the client area (a vertical one in the icon, small-icon
// and report views, a horizontal one in the list view and for a report wider than the control);
// the wheel, the bars and the keys (arrows, Page Up/Down, Home, End) scroll, and moving the
// current entry by keys keeps it in sight. Painting and hit tests touch only the entries shown,
// so a long list scrolls as fast as a short one.
//
// Label editing: with LabelEdit automatic (0) a click on the current entry's label, when the
// double-click time has passed without a second click, starts the edit; StartLabelEdit starts it in
// either mode. BeforeLabelEdit(Cancel) comes first; AfterLabelEdit(Cancel, NewString) when Enter
// or the focus leaving ends the edit (NewString may be changed; Cancel keeps the old text). Esc
// ends it with an empty NewString and keeps the old text whatever the handler does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/DragDrop.h"
#include "platform/forms/LabelEditor.h"
#include "platform/forms/ScrollPart.h"
#include "platform/forms/StylePainter.h"

namespace zrv::forms {

class ListView;
class ListItem;

// Draws the image of an image list (a ListImage's key, or its position from 1) at x, y of the
// DC; false when the list, the image or the value is not there. imageListSize answers the list's
// image width (0 without a list), for room beside texts.
bool drawListImage(const ObjectRef& imageList, const Variant& which, HDC dc, int x, int y, bool selected);
int imageListSize(const ObjectRef& imageList);

enum ListViewConstants : int16_t { lvwIcon = 0, lvwSmallIcon = 1, lvwList = 2, lvwReport = 3 };
enum ListSortOrderConstants : int16_t { lvwAscending = 0, lvwDescending = 1 };

// What sub-items and entries share: text and look.
struct ListCell {
  std::string text;
  std::string key;
  std::string toolTip;
  Variant tag;
  Variant icon;       // an entry's large icon, a sub-item's report icon
  int32_t foreColor = -1;  // -1: the control's
  bool bold = false;
};

class ListSubItem : public Object {
  ZRV_OBJECT(ListSubItem)
 public:
  ListSubItem(Ref<ListItem> item, int32_t index) : item_(std::move(item)), index_(index) {}
  std::string Text() const { return cell().text; }
  void setText(const std::string& value);
  std::string Key() const { return cell().key; }
  void setKey(const std::string& value);
  Variant Tag() const { return cell().tag; }
  void setTag(const Variant& value) { cell().tag = value; }
  bool Bold() const { return cell().bold; }
  void setBold(bool value);
  int32_t ForeColor() const;
  void setForeColor(int32_t value);
  std::string ToolTipText() const { return cell().toolTip; }
  void setToolTipText(const std::string& value) { cell().toolTip = value; }
  Variant ReportIcon() const { return cell().icon; }
  void setReportIcon(const Variant& value);
  int32_t Index() const { return index_; }

 private:
  ListCell& cell() const;
  Ref<ListItem> item_;
  int32_t index_;
};

// The sub-items of an entry, from 1 (the first column after the entry's own text).
class ListSubItems : public Object {
  ZRV_OBJECT(ListSubItems)
 public:
  explicit ListSubItems(Ref<ListItem> item) : item_(std::move(item)) {}
  int32_t Count() const;
  Ref<ListSubItem> Item(const Variant& Index) const;
  // A new sub-item at Index (the end when missing); every argument may be left out.
  Ref<ListSubItem> Add(const Variant& Index, const Variant& Key, const Variant& Text, const Variant& ReportIcon,
                       const Variant& ToolTipText);
  void Remove(const Variant& Index);
  void Clear();

 private:
  Ref<ListItem> item_;
};

class ListItem : public Object {
  ZRV_OBJECT(ListItem)
 public:
  std::string Text() const { return cell_.text; }
  void setText(const std::string& value);
  std::string Key() const { return cell_.key; }
  void setKey(const std::string& value);
  Variant Tag() const { return cell_.tag; }
  void setTag(const Variant& value) { cell_.tag = value; }
  // The position from 1 in the list's current order.
  int32_t Index() const;
  bool Bold() const { return cell_.bold; }
  void setBold(bool value);
  int32_t ForeColor() const;
  void setForeColor(int32_t value);
  std::string ToolTipText() const { return cell_.toolTip; }
  void setToolTipText(const std::string& value) { cell_.toolTip = value; }
  Variant Icon() const { return cell_.icon; }
  void setIcon(const Variant& value);
  Variant SmallIcon() const { return smallIcon_; }
  void setSmallIcon(const Variant& value);
  bool Ghosted() const { return ghosted_; }
  void setGhosted(bool value);
  bool Checked() const { return checked_; }
  void setChecked(bool value);
  bool Selected() const { return selected_; }
  void setSelected(bool value);
  // Scrolls the list so the entry is shown; answers True.
  bool EnsureVisible();
  // The text of sub-item Index (1 ...); reading one that is not there gives "", setting one adds
  // empty sub-items up to it. Index 0 or below raises 380.
  std::string SubItems(int16_t Index) const;
  void setSubItems(int16_t Index, const std::string& value);
  Ref<ListSubItems> ListSubItemsObject();
  // The entry's place in the control, in the container's units.
  float Left() const;
  float Top() const;
  float Width() const;
  float Height() const;

  // ---- for the control ----------------------------------------------------------------------
  ListView* owner() const { return owner_; }
  const ListCell& cell() const { return cell_; }
  const std::vector<ListCell>& subItems() const { return subs_; }
  // The text shown in column `column` (0 the entry's own).
  const std::string& columnText(int32_t column) const;

 private:
  friend class ListView;
  friend class ListViewItems;
  friend class ListSubItem;
  friend class ListSubItems;
  void changed(bool order = false) const;
  ListView* owner_ = nullptr;
  int32_t position_ = 0;  // from 0, kept by the control
  ListCell cell_;
  Variant smallIcon_;
  std::vector<ListCell> subs_;
  bool ghosted_ = false;
  bool checked_ = false;
  bool selected_ = false;
};

// ListItems: the entries by position (from 1) or key.
class ListViewItems : public Object {
  ZRV_OBJECT(ListViewItems)
 public:
  explicit ListViewItems(ListView* owner = nullptr) : owner_(owner) {}
  Ref<ListItem> Add(const Variant& Index, const Variant& Key, const Variant& Text, const Variant& Icon,
                    const Variant& SmallIcon);
  int32_t Count() const;
  Ref<ListItem> Item(const Variant& Index) const;
  void Remove(const Variant& Index);
  void Clear();

 private:
  friend class ListView;
  ListView* owner_;
};

class ColumnHeader : public Object {
  ZRV_OBJECT(ColumnHeader)
 public:
  std::string Text() const { return text_; }
  void setText(const std::string& value);
  std::string Key() const { return key_; }
  void setKey(const std::string& value);
  Variant Tag() const { return tag_; }
  void setTag(const Variant& value) { tag_ = value; }
  std::string ToolTipText() const { return toolTip_; }
  void setToolTipText(const std::string& value) { toolTip_ = value; }
  // In twips; kept in whole pixels.
  float Width() const;
  void setWidth(float value);
  float Left() const;
  // 0 left, 1 right, 2 centre (the first column is always left).
  int16_t Alignment() const { return alignment_; }
  void setAlignment(int16_t value);
  int32_t Index() const;
  // The sub-item the column shows (0 the entry's text).
  int32_t SubItemIndex() const { return subItemIndex_; }
  void setSubItemIndex(int32_t value);

  int widthPixels() const { return widthPx_; }

 private:
  friend class ColumnHeaders;
  friend class ListView;
  void changed() const;
  ListView* owner_ = nullptr;
  std::string text_;
  std::string key_;
  std::string toolTip_;
  Variant tag_;
  int widthPx_ = 96;
  int16_t alignment_ = 0;
  int32_t subItemIndex_ = 0;
};

class ColumnHeaders : public Object {
  ZRV_OBJECT(ColumnHeaders)
 public:
  explicit ColumnHeaders(ListView* owner = nullptr) : owner_(owner) {}
  Ref<ColumnHeader> Add(const Variant& Index, const Variant& Key, const Variant& Text, const Variant& Width,
                        const Variant& Alignment, const Variant& Icon);
  int32_t Count() const;
  Ref<ColumnHeader> Item(const Variant& Index) const;
  void Remove(const Variant& Index);
  void Clear();

 private:
  friend class ListView;
  ListView* owner_;
};

class ListView : public Control, public DragDropParticipant {
  ZRV_OBJECT(ListView)
 public:
  ListView();
  ~ListView() override;

  int16_t View() const { return view_; }
  void setView(int16_t value);
  Ref<ColumnHeaders> ColumnHeadersObject() const { return columnsObject_; }
  Ref<ListViewItems> ListItemsObject() const { return itemsObject_; }
  ObjectRef SelectedItem() const;
  // Makes the entry the current and (in a single-selection list) the only selected one, without
  // raising ItemClick or Click; Nothing clears the selection.
  void setSelectedItem(const ObjectRef& value);
  bool MultiSelect() const { return multiSelect_; }
  void setMultiSelect(bool value);
  bool Checkboxes() const { return checkboxes_; }
  void setCheckboxes(bool value);
  bool FullRowSelect() const { return fullRowSelect_; }
  void setFullRowSelect(bool value);
  bool GridLines() const { return gridLines_; }
  void setGridLines(bool value);
  bool HideSelection() const { return hideSelection_; }
  void setHideSelection(bool value);
  bool HideColumnHeaders() const { return hideColumnHeaders_; }
  void setHideColumnHeaders(bool value);
  int16_t LabelEdit() const { return labelEdit_; }
  void setLabelEdit(int16_t value);
  int16_t BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int16_t value);
  bool Sorted() const { return sorted_; }
  void setSorted(bool value);
  int16_t SortKey() const { return sortKey_; }
  void setSortKey(int16_t value);
  int16_t SortOrder() const { return sortOrder_; }
  void setSortOrder(int16_t value);
  ObjectRef Icons() const { return icons_; }
  void setIcons(const ObjectRef& value);
  ObjectRef SmallIcons() const { return smallIcons_; }
  void setSmallIcons(const ObjectRef& value);
  ObjectRef ColumnHeaderIcons() const { return headerIcons_; }
  void setColumnHeaderIcons(const ObjectRef& value) { headerIcons_ = value; }
  // The entry at x, y (the units of the mouse events, from the control's top left); Nothing
  // when none is there.
  ObjectRef HitTest(float x, float y);
  // The entry shown first (at the top of a report or list); Nothing for an empty list.
  ObjectRef GetFirstVisible();
  // The first entry whose text (or, with a sub-item search, a sub-item's text) starts with or
  // equals the text, without regard to case; Nothing when none.
  ObjectRef FindItem(const std::string& sz, const Variant& Where, const Variant& Index, const Variant& fPartial);
  // Starts editing the current entry's label (nothing without one).
  void StartLabelEdit();

  Event<Ref<ListItem>> ItemClick;
  Event<int16_t&> BeforeLabelEdit;                // Cancel
  Event<int16_t&, std::string&> AfterLabelEdit;   // Cancel, NewString
  Event<Ref<ListItem>> ItemCheck;
  Event<Ref<ColumnHeader>> ColumnClick;

  // ---- for the forms layer, the tests and the driver ------------------------------------------
  const char* windowClassName() const override { return "ZrvListView"; }
  bool clicksOnRelease() const override { return false; }
  void readProperties(const FormNode& node) override;
  void loadedFrom(Control& model) override;
  void leavingForm() override;
  void paint(HDC dc, const RECT& client) override;
  void setFont(const FontDesc& font) override;
  Control& dragControl() override { return *this; }
  void dragEnded() override;
  ToolTipArea toolTipAt(int x, int y) override;

  // Entries in display order.
  int32_t count() const { return static_cast<int32_t>(items_.size()); }
  ListItem& itemAt(int32_t position);
  const std::vector<Ref<ColumnHeader>>& columns() const { return columns_; }
  // The entry's rectangle in client pixels (its label and icon; in a report the whole row), empty
  // when it is scrolled out of sight.
  RECT itemRect(const ListItem& item);
  // The check box of an entry, in client pixels.
  RECT checkRect(const ListItem& item);
  int32_t topIndex() const { return top_; }
  // The report's columns scrolled out at the left, in pixels.
  int scrollX() const { return xOffset_; }
  // The scroll bars while they show (nullptr when not).
  const ScrollPart* verticalBar();
  const ScrollPart* horizontalBar();
  // The label edit going on (nullptr when none) and the entry it renames.
  LabelEditor* labelEditor() { return editor_.active() ? &editor_ : nullptr; }
  // The platform's scroll requests (SB_LINEUP ...), as WM_VSCROLL and WM_HSCROLL carry them.
  void scrollRequest(bool vertical, uint32_t code, int32_t pos);

  // For the entries and collections.
  Ref<ListItem> addItem(const Variant& Index, const Variant& Key, const Variant& Text, const Variant& Icon,
                        const Variant& SmallIcon);
  ListItem* findKey(const std::string& key) const;
  ListItem& itemByIndex(const Variant& index);
  void removeItem(ListItem& item);
  void clearItems();
  void rekey(ListItem& item, const std::string& key);
  void select(ListItem* item, bool value);
  void itemChanged(bool order);
  void repaint();
  void ensureVisible(ListItem& item);
  void ensureSorted() const;
  Ref<ColumnHeader> addColumn(const Variant& Index, const Variant& Key, const Variant& Text, const Variant& Width,
                              const Variant& Alignment);
  ColumnHeader& columnByIndex(const Variant& index) const;
  void removeColumn(ColumnHeader& c);
  void clearColumns();
  int32_t columnIndex(const ColumnHeader& c) const;

 protected:
  LRESULT classMessage(UINT msg, WPARAM w, LPARAM l) override;
  uint32_t windowStyle() const override { return user::WS_TABSTOP; }
  void windowCreated() override;

 private:
  struct Layout;
  Layout layout() const;
  int rowHeight() const;
  int headerHeight() const;
  RECT rectAt(int32_t position, const Layout& l) const;
  void syncBars(const Layout& l);
  void setItemSelected(ListItem& item, bool value);
  void clearSelection();
  void beginLabelEdit(ListItem& item);
  void labelEditEnded(ListItem* item, bool accepted, const std::string& text);
  // The entry at client pixels, and whether the point is on its check box.
  ListItem* itemAtPixel(int x, int y, bool* onCheck = nullptr);
  ColumnHeader* columnAtPixel(int x, int y);
  void renumber(size_t from) const;
  void scrollTo(int32_t top);
  int32_t visibleRows() const;
  void moveCurrent(int32_t position, WPARAM keys);
  void userSelect(ListItem& item, WPARAM keys);
  void toggleCheck(ListItem& item);
  gdi::HFONT fontFor(bool bold);

  int16_t view_ = lvwIcon;
  bool multiSelect_ = false;
  bool checkboxes_ = false;
  bool fullRowSelect_ = false;
  bool gridLines_ = false;
  bool hideSelection_ = true;
  bool hideColumnHeaders_ = false;
  int16_t labelEdit_ = 0;
  int16_t borderStyle_ = 1;
  bool sorted_ = false;
  int16_t sortKey_ = 0;
  int16_t sortOrder_ = lvwAscending;
  mutable bool sortDue_ = false;
  ObjectRef icons_;
  ObjectRef smallIcons_;
  ObjectRef headerIcons_;
  Ref<ListViewItems> itemsObject_;
  Ref<ColumnHeaders> columnsObject_;
  mutable std::vector<Ref<ListItem>> items_;
  std::unordered_map<std::string, ListItem*> keys_;
  std::vector<Ref<ColumnHeader>> columns_;
  ListItem* current_ = nullptr;  // the focused entry (SelectedItem)
  ListItem* anchor_ = nullptr;   // where a Shift range starts
  ListItem* dropHighlight_ = nullptr;
  ListItem* deferredSingle_ = nullptr;  // pressed inside a multiple selection, not yet dragged
  int32_t top_ = 0;              // first shown row (report, small icons) or column (list)
  int xOffset_ = 0;              // the report scrolled to the left, in pixels
  int wheelRest_ = 0;            // wheel turns not yet a whole line
  bool clickPending_ = false;    // a press in the entries' area, for Click on its release
  bool repaintPending_ = false;  // the window was invalidated and has not painted since
  bool editOnRelease_ = false;   // a press on the current entry's label: an edit may follow
  mutable int rowH_ = 0;         // the measured line height (0: measure again)
  std::unordered_set<ListItem*> selection_;  // the entries selected, so clearing costs what is selected
  ScrollPart vbar_;
  ScrollPart hbar_;
  LabelEditor editor_;
  ListItem* editing_ = nullptr;
  style::FontPair fonts_;
};

}  // namespace zrv::forms
