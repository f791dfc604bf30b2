/*
 * Shows the editors for a set of controls on one form, with a tab button for each. open loads the
 * form, places and initialises the pages, grows the form to the largest, hands over the selection
 * and shows the first page. An edit comes back through setChanged, which has the host enable or
 * disable Apply, and apply then calls the pages that are marked changed. The host keeps no list of
 * its pages: they are found by their names, "page0" upwards, so names and pageCount_ must agree.
 */
#include "platform/forms/PropertyPage.h"

#include <algorithm>

#include "platform/forms/StdControls.h"
#include "platform/forms/UserControl.h"

namespace zrv::forms {

namespace {

// The button names are looked up again in connectControl, growToPages and changesNoted, so a
// renamed button loses its work there.
constexpr const char* kPageHostDesign = R"(ZRVFORM 1
Begin Form PropertyPageHost
  Caption = "Properties"
  BorderStyle = 3
  Width = 6300
  Height = 5400
  Begin CommandButton cmdOK
    Caption = "OK"
    Left = 2280
    Top = 4440
    Width = 1215
    Height = 375
    TabIndex = 0
  End
  Begin CommandButton cmdCancel
    Caption = "Cancel"
    Cancel = True
    Left = 3600
    Top = 4440
    Width = 1215
    Height = 375
    TabIndex = 1
  End
  Begin CommandButton cmdApply
    Caption = "&Apply"
    Enabled = False
    Left = 4920
    Top = 4440
    Width = 1215
    Height = 375
    TabIndex = 2
  End
End
)";

// In twips. Five tabs of 1215 fill the standard page width of 6075, and a standard page ends at
// 450 + 3870 = 4320, just above the buttons at 4440.
constexpr double kTabTop = 60, kTabHeight = 345, kTabWidth = 1215;
constexpr double kPageLeft = 60, kPageTop = 450, kPageWidth = 6075, kPageHeight = 3870;

}  // namespace

// ---- pages -------------------------------------------------------------------------------------

void PropertyPage::setChanged(bool value) {
  // Before open has placed the page there is no host, and just the flag is kept.
  changed_ = value;
  if (host_ != nullptr) host_->changesNoted();
}

ObjectRef PropertyPage::SelectedControls(int32_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= selected_.size()) raise(err::Subscript);
  return selected_[static_cast<size_t>(Index)];
}

Control& PropertyPage::addPageControl(std::string_view progId, std::string_view name, Control* pContainer) {
  // The page must already sit on a form; PropertyPage_Initialize is the first call where the host
  // ensures that.
  if (form() == nullptr) raise(err::InvalidCall);
  Control& c = form()->addControl(progId, name, pContainer != nullptr ? pContainer : this);
  c.setVisible(true);
  return c;
}

// ---- the host ----------------------------------------------------------------------------------

PropertyPageHost::PropertyPageHost() : Form(kPageHostDesign) {}

PropertyPage& PropertyPageHost::page(int32_t index) const {
  // pageCount() is 0 while the host is not loaded, so each index raises then.
  if (index < 0 || index >= pageCount()) raise(err::Subscript);
  return *pages()[static_cast<size_t>(index)];
}

// The pages while the host is loaded (they go with its controls when it unloads).
std::vector<PropertyPage*> PropertyPageHost::pages() const {
  std::vector<PropertyPage*> out;
  if (!loaded()) return out;
  auto* me = const_cast<PropertyPageHost*>(this);
  // Collected in number order, so that position i is page i, which page() and selectPage rely on.
  for (int32_t i = 0; i < pageCount_; ++i)
    if (auto* p = dynamic_cast<PropertyPage*>(me->findControl("page" + std::to_string(i)))) out.push_back(p);
  return out;
}

void PropertyPageHost::open(const std::vector<ObjectRef>& controls, const std::vector<std::string>& pageProgIds) {
  loadForm();
  // pageCount_ is not set back on unloading, so a host that has had pages refuses a second open.
  if (pageCount_ > 0) raise(err::InvalidCall);  // a host shows one selection
  std::vector<std::string> ids = pageProgIds;
  // Page names given by the caller win. Otherwise the first control alone decides, and if it is no
  // UserControl the host opens without pages.
  if (ids.empty() && !controls.empty())
    if (auto* u = dynamic_cast<UserControl*>(controls.front().get())) ids = u->propertyPages();
  for (size_t i = 0; i < ids.size(); ++i) {
    const std::string suffix = std::to_string(i);
    Control& placed = addControl(ids[i], "page" + suffix, this);
    auto* p = dynamic_cast<PropertyPage*>(&placed);
    if (p == nullptr) {
      // The control was placed before its type could be tested, so it is taken off again before
      // the error.
      removeControl("page" + suffix);
      raise(err::TypeMismatch, ids[i]);
    }
    // The host link and the count are set before PropertyPage_Initialize, so a Changed set in
    // there already reaches the host.
    p->host_ = this;
    p->setTwipRect(kPageLeft, kPageTop, kPageWidth, kPageHeight);
    ++pageCount_;
    p->PropertyPage_Initialize();
    auto& tab = dynamic_cast<CommandButton&>(addControl("CommandButton", "tabPage" + suffix, this));
    // Read after PropertyPage_Initialize, where a page can still set its caption.
    tab.setCaption(p->Caption().empty() ? p->typeName() : p->Caption());
    tab.setTwipRect(kPageLeft + static_cast<double>(i) * kTabWidth, kTabTop, kTabWidth, kTabHeight);
    tab.setVisible(true);
  }
  // Waits until each page is initialised, since a page may set its size there.
  growToPages();
  for (PropertyPage* p : pages()) {
    p->selected_ = controls;
    p->PropertyPage_SelectionChanged();
    // Filling its fields from the selection may have made the page set Changed; that is no edit by
    // the user.
    p->changed_ = false;
  }
  changesNoted();
  selectPage(pageCount_ == 0 ? -1 : 0);
}

// A page size of 0 loses to the standard. A page of 7000 x 3000 gives 7000 x 3870: each page takes
// that size, and the buttons move and the form widens by 925.
void PropertyPageHost::growToPages() {
  double width = kPageWidth, height = kPageHeight;
  for (PropertyPage* p : pages()) {
    width = std::max(width, p->pageWidth());
    height = std::max(height, p->pageHeight());
  }
  if (width == kPageWidth && height == kPageHeight) return;
  for (PropertyPage* p : pages()) p->setTwipRect(kPageLeft, kPageTop, width, height);
  const double dx = width - kPageWidth, dy = height - kPageHeight;
  for (const char* name : {"cmdOK", "cmdCancel", "cmdApply"})
    if (Control* b = findControl(name)) {
      b->setLeft(b->Left() + static_cast<float>(dx));
      b->setTop(b->Top() + static_cast<float>(dy));
    }
  setWidth(Width() + static_cast<float>(dx));
  setHeight(Height() + static_cast<float>(dy));
}

// -1 hides all pages and is the current page of a host without any.
void PropertyPageHost::selectPage(int32_t index) {
  if (index < -1 || index >= pageCount()) raise(err::Subscript);
  current_ = index;
  const std::vector<PropertyPage*> all = pages();
  for (size_t i = 0; i < all.size(); ++i) all[i]->setVisible(static_cast<int32_t>(i) == index);
}

void PropertyPageHost::apply() {
  // Holds the host alive in case a page's handler lets go of the last other reference.
  Ref<Object> keep = self();
  for (PropertyPage* p : pages()) {
    if (!p->changed_) continue;
    p->PropertyPage_ApplyChanges();
    // Cleared after the call, so a page whose ApplyChanges raises stays marked, as do the changed
    // ones after it.
    p->changed_ = false;
  }
  changesNoted();
}

void PropertyPageHost::editProperty(const std::string& propertyName) {
  if (current_ < 0 || current_ >= pageCount()) return;
  page(current_).PropertyPage_EditProperty(propertyName);
}

void PropertyPageHost::changesNoted() {
  // Without a loaded form there are neither pages nor an Apply button to look up.
  if (!loaded()) return;
  bool any = false;
  for (PropertyPage* p : pages()) any = any || p->changed_;
  if (Control* a = findControl("cmdApply")) a->setEnabled(any);
}

void PropertyPageHost::connectControl(Control& c) {
  const std::string name = c.Name();
  if (equalsNoCase(name, "cmdOK")) {
    // Apply comes first because unloading takes the pages away; if it raises, the form stays open.
    handle(c.Click, [this] {
      apply();
      unloadForm();
    });
  } else if (equalsNoCase(name, "cmdCancel")) {
    handle(c.Click, [this] { unloadForm(); });
  } else if (equalsNoCase(name, "cmdApply")) {
    handle(c.Click, [this] { apply(); });
  } else if (name.rfind("tabPage", 0) == 0) {
    // The digits after the seven letters of "tabPage" are the page's index: "tabPage2" selects
    // page 2.
    const int32_t index = std::stoi(name.substr(7));
    handle(c.Click, [this, index] { selectPage(index); });
  }
}

ZRV_CLASS(PropertyPageHost, "VB", ClassKind::NotCreatable, "") { declareFormMembers(c); }

Ref<PropertyPageHost> showPropertyPages(const std::vector<ObjectRef>& controls, bool modal) {
  auto host = make<PropertyPageHost>();
  host->open(controls);
  host->show(modal);
  return host;
}

}  // namespace zrv::forms
