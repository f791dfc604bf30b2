// The list controls: ListBox and ComboBox, and the file, folder and drive list boxes built on them
// (FileListBox, DirListBox, DriveListBox). Their windows run a ListEngine or ComboEngine; this
// file gives them the platform's members and events.
//
// List members shared by all of them: AddItem (at a position, or sorted), RemoveItem, Clear,
// List(i) (an index outside the list reads ""), ListCount, ListIndex (-1 none; setting it raises
// Click, also to the value it has), ItemData(i), NewIndex, TopIndex (setting it raises Scroll when
// the list moves), Sorted (design time). ListBox adds MultiSelect 0/1/2 with Selected(i) and
// SelCount, Style 1 (check boxes: Selected(i) is the check, ItemCheck reports a toggle), Columns
// and IntegralHeight; ComboBox adds Style 0/1/2, Text with SelStart/SelLength/SelText, Change
// (typing, or Text set by code) and DropDown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/ComboEngine.h"
#include "platform/forms/Control.h"
#include "platform/forms/FileLists.h"
#include "platform/forms/ListEngine.h"

namespace zrv::forms {

// What ListBox and ComboBox share: the entries and their members.
class ListControl : public Control {
 public:
  ~ListControl() override;
  void AddItem(const std::string& Item, const Variant& Index);
  void RemoveItem(int16_t Index);
  void Clear();
  virtual std::string List(int16_t Index) const;
  void setList(int16_t Index, const std::string& value);
  virtual int16_t ListCount() const;
  virtual int16_t ListIndex() const;
  virtual void setListIndex(int16_t value);
  int32_t ItemData(int16_t Index) const;
  void setItemData(int16_t Index, int32_t value);
  int16_t NewIndex() const;
  int16_t TopIndex() const;
  void setTopIndex(int16_t value);
  bool Sorted() const;
  void setSorted(bool value);

  Event<> Scroll;

  // The entries' engine (the combo box's list).
  virtual ListEngine& listEngine() = 0;
  const ListEngine& listEngine() const { return const_cast<ListControl*>(this)->listEngine(); }
  bool clicksOnRelease() const override { return false; }
  // A description's List (a list of texts) and ItemData (a list of numbers, one per entry) are
  // the design-time entries, added after the other properties but before Text and ListIndex,
  // which may name an entry.
  void readProperties(const FormNode& node) override;
  // The entries as List and ItemData (left out when every number is 0) for a description.
  void describeEntries(FormNode& node) const;
  FormNode describe() override;
  void setFont(const FontDesc& font) override;
  void setBackColor(int32_t value) override;
  void setForeColor(int32_t value) override;

 protected:
  ListControl();
  // Makes `index` the current entry for ListIndex (the combo box also takes its text).
  virtual void selectForListIndex(int32_t index);
  // The font object of the control's font, made once per font.
  gdi::HFONT fontObject();
  void applyLook();
  void raiseScroll() { Scroll.raise(); }

 private:
  gdi::HFONT font_ = 0;
};

enum ListBoxStyle : int16_t { vbListBoxStandard = 0, vbListBoxCheckbox = 1 };

class ListBox : public ListControl {
  ZRV_OBJECT(ListBox)
 public:
  ListBox();
  // MultiSelect: 0 none, 1 simple, 2 extended (design time).
  int16_t MultiSelect() const;
  void setMultiSelect(int16_t value);
  bool Selected(int16_t Index) const;
  void setSelected(int16_t Index, bool value);
  int16_t SelCount() const;
  int16_t Style() const;
  void setStyle(int16_t value);
  int16_t Columns() const;
  void setColumns(int16_t value);
  bool IntegralHeight() const { return integralHeight_; }
  void setIntegralHeight(bool value);
  // The current entry's text; setting it selects the entry of that text when there is one.
  std::string Text() const;
  void setText(const std::string& value);

  Event<int16_t> ItemCheck;  // Item

  ListEngine& listEngine() override { return *engine_; }
  const char* windowClassName() const override { return "ZrvListBox"; }

 protected:
  explicit ListBox(std::unique_ptr<ListEngine> engine);
  LRESULT classMessage(UINT msg, WPARAM w, LPARAM l) override;
  uint32_t windowStyle() const override { return user::WS_TABSTOP; }
  void windowCreated() override;
  void geometryChanged() override;
  void wire();
  std::unique_ptr<ListEngine> engine_;

 private:
  void snapHeight();
  bool integralHeight_ = true;
  bool snapping_ = false;
};

enum ComboBoxStyle : int16_t { vbComboDropdown = 0, vbComboSimple = 1, vbComboDropdownList = 2 };

class ComboBox : public ListControl {
  ZRV_OBJECT(ComboBox)
 public:
  ComboBox();
  int16_t Style() const;
  void setStyle(int16_t value);
  std::string Text() const;
  // Style 2 takes only the text of an entry (383 otherwise).
  void setText(const std::string& value);
  int32_t SelStart() const;
  void setSelStart(int32_t value);
  int32_t SelLength() const;
  void setSelLength(int32_t value);
  std::string SelText() const;
  void setSelText(const std::string& value);
  bool Locked() const { return locked_; }
  void setLocked(bool value) { locked_ = value; }

  Event<> DropDown;

  ListEngine& listEngine() override { return engine_->list(); }
  ComboEngine& comboEngine() { return *engine_; }
  const char* windowClassName() const override { return "ZrvComboBox"; }

 protected:
  explicit ComboBox(std::unique_ptr<ComboEngine> engine);
  LRESULT classMessage(UINT msg, WPARAM w, LPARAM l) override;
  uint32_t windowStyle() const override { return user::WS_TABSTOP; }
  void windowCreated() override;
  void selectForListIndex(int32_t index) override;
  std::unique_ptr<ComboEngine> engine_;
  int16_t style_ = vbComboDropdown;

 private:
  bool locked_ = false;
};

// The files of a folder that match a pattern and attribute filters.
class FileListBox : public ListBox {
  ZRV_OBJECT(FileListBox)
 public:
  FileListBox();
  std::string Path() const;
  void setPath(const std::string& value);
  std::string Pattern() const;
  void setPattern(const std::string& value);
  // The chosen file's name; setting a name with a folder part sets Path (and with wildcards
  // Pattern), a plain name selects that file.
  std::string FileName() const;
  void setFileName(const std::string& value);
  bool Archive() const { return filter_.archive; }
  void setArchive(bool value);
  bool Hidden() const { return filter_.hidden; }
  void setHidden(bool value);
  bool Normal() const { return filter_.normal; }
  void setNormal(bool value);
  bool ReadOnly() const { return filter_.readOnly; }
  void setReadOnly(bool value);
  bool System() const { return filter_.system; }
  void setSystem(bool value);
  // Reads the folder again.
  void Refresh() override;

  Event<> PathChange;
  Event<> PatternChange;

 protected:
  void windowCreated() override;

 private:
  void reload();
  std::string path_;
  std::string pattern_ = "*.*";
  files::AttributeFilter filter_;
};

// The current folder, its parents above it and its sub-folders below, indented by level.
// List(-1) is the current folder, List(-2) its parent and so on; List(0 ...) the sub-folders as
// full paths. ListIndex -1 is the current folder; a double click on an entry makes it the Path
// (Change). Enter is the form's (its default button), as on the platform.
class DirListBox : public ListBox {
  ZRV_OBJECT(DirListBox)
 public:
  DirListBox();
  std::string Path() const;
  void setPath(const std::string& value);
  std::string List(int16_t Index) const override;
  int16_t ListCount() const override;
  int16_t ListIndex() const override;
  void setListIndex(int16_t value) override;
  void Refresh() override;

  class Engine;

 protected:
  void windowCreated() override;

 private:
  friend class Engine;
  void reload();
  int32_t levelCount() const { return static_cast<int32_t>(levels_.size()); }
  std::string path_;
  std::vector<std::string> levels_;
};

// The mapped drives as a drop-down list ("c: [LABEL]"). Drive reads the chosen entry's text;
// setting it takes the letter of the text (68 for a drive that is not mapped) and raises Change.
class DriveListBox : public ComboBox {
  ZRV_OBJECT(DriveListBox)
 public:
  DriveListBox();
  std::string Drive() const;
  void setDrive(const std::string& value);
  void Refresh() override;

 protected:
  void windowCreated() override;

 private:
  void reload();
  char letter_ = 'C';
};

}  // namespace zrv::forms
