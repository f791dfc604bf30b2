// Property pages: the editors of a control's design, shown by a page host form that has a tab per
// page and OK, Cancel and Apply.
//
// A page is a control class deriving from PropertyPage, registered with the class registry under
// its library (ClassKind::Creatable), named by its control's propertyPages(). The host places each
// page on itself, raises PropertyPage_Initialize (where the page builds its own controls with
// addPageControl), hands it the selected controls and raises SelectionChanged; the page reads the
// controls' properties then. An edit sets Changed, which enables Apply; Apply (and OK) raises
// ApplyChanges on every changed page, where the page writes the properties back, and clears
// Changed. EditProperty brings the page forward for one property.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/Form.h"

namespace zrv::forms {

class PropertyPageHost;

class PropertyPage : public Control {
 public:
  virtual void PropertyPage_Initialize() {}
  virtual void PropertyPage_SelectionChanged() {}
  virtual void PropertyPage_ApplyChanges() {}
  virtual void PropertyPage_EditProperty(const std::string& /*PropertyName*/) {}

  std::string Caption() const { return caption_; }
  void setCaption(const std::string& value) { caption_ = value; }
  bool Changed() const { return changed_; }
  void setChanged(bool value);
  // The controls being edited: Item(Index) from 0, and their number.
  ObjectRef SelectedControls(int32_t Index) const;
  int32_t SelectedCount() const { return static_cast<int32_t>(selected_.size()); }
  const std::vector<ObjectRef>& selectedControls() const { return selected_; }

  // The page's size in twips (0: the host's standard 6075 x 3870). A host grows to its largest page.
  double pageWidth() const { return pageWidth_; }
  double pageHeight() const { return pageHeight_; }
  void setPageSize(double width, double height) {
    pageWidth_ = width;
    pageHeight_ = height;
  }

  // A control of the page, made visible inside it, or inside pContainer (a control of the page)
  // when given (Left/Top in twips of its container).
  Control& addPageControl(std::string_view progId, std::string_view name, Control* pContainer = nullptr);

  const char* windowClassName() const override { return "ZrvPropertyPage"; }
  bool isContainer() const override { return true; }
  bool canFocus() const override { return false; }

 protected:
  PropertyPage() = default;

 private:
  friend class PropertyPageHost;
  std::string caption_;
  double pageWidth_ = 0;
  double pageHeight_ = 0;
  bool changed_ = false;
  std::vector<ObjectRef> selected_;
  PropertyPageHost* host_ = nullptr;
};

template <class C>
void declarePropertyPageMembers(ClassBuilder<C>& c) {
  declareControlMembers(c);
  c.prop("Caption", asMember<C>(&PropertyPage::Caption), asMember<C>(&PropertyPage::setCaption));
  c.prop("Changed", asMember<C>(&PropertyPage::Changed), asMember<C>(&PropertyPage::setChanged));
  c.get("SelectedControls", asMember<C>(&PropertyPage::SelectedControls), {"Index"});
  c.get("SelectedCount", asMember<C>(&PropertyPage::SelectedCount));
}

// The form that shows pages: tab buttons "tabPage0", "tabPage1" ... across the top, the current
// page below them, then cmdOK, cmdCancel and cmdApply (enabled while a page has changes).
class PropertyPageHost : public Form {
  ZRV_OBJECT(PropertyPageHost)
 public:
  PropertyPageHost();
  // Loads the host with the pages of the first control's class (a UserControl's propertyPages),
  // or with the pages named, for the selected controls. Pages larger than the standard size make
  // the host grow to the largest, with its buttons below.
  void open(const std::vector<ObjectRef>& controls, const std::vector<std::string>& pageProgIds = {});
  int32_t pageCount() const { return loaded() ? pageCount_ : 0; }
  PropertyPage& page(int32_t index) const;
  int32_t currentPage() const { return current_; }
  void selectPage(int32_t index);
  // ApplyChanges on each changed page; Changed cleared.
  void apply();
  // Raises EditProperty on the current page.
  void editProperty(const std::string& propertyName);

  void connectControl(Control& c) override;

 private:
  friend class PropertyPage;
  void changesNoted();
  void growToPages();
  std::vector<PropertyPage*> pages() const;
  int32_t pageCount_ = 0;
  int32_t current_ = -1;
};

// Opens a page host for the controls (modeless unless asked) and answers it.
Ref<PropertyPageHost> showPropertyPages(const std::vector<ObjectRef>& controls, bool modal = false);

}  // namespace zrv::forms
