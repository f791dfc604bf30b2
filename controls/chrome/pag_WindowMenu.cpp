/*
 * Edits a window menu control's captions and icons in a list view and writes them back.
 * PropertyPage_Initialize must run first, since the other methods look the controls up by name; a
 * selection change then fills the icon list, the picture list and the offered captions from the
 * first selected control. The list items are the working state: the actions add, change or remove
 * them, and PropertyPage_ApplyChanges rebuilds the table of each selected window menu from them.
 * Icon edits raise lock_, and a timer that switches itself off lowers it afterwards.
 */
#include "controls/chrome/pag_WindowMenu.h"

#include <chrono>
#include <vector>

#include "classlib/resources/cls_Resource.h"
#include "classlib/ui/cls_ControlTools.h"
#include "classlib/ui/cls_ControlToolsListview.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/Library.h"
#include "controls/chrome/ctl_WindowMenu.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/ListItems.h"
#include "platform/forms/MessageBox.h"

namespace zrv::kavrin {

ZRV_CLASS(pag_WindowMenu, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }

namespace {

constexpr int16_t kReportView = 3;

// Strips spaces only, not tabs. For "  Datei " first is 2 and the last non-space is at 6, so 5
// characters are kept; a text of spaces alone gives "".
std::string trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

ctl_WindowMenu* windowMenuOf(const ObjectRef& control) { return dynamic_cast<ctl_WindowMenu*>(control.get()); }

// The text before the first "#" (the whole text without one), and after it ("" without one).
std::string beforeHash(const std::string& s) { return s.substr(0, s.find('#')); }
// Only the first "#" splits: "a.ico#b.ico" gives "a.ico" and "b.ico", while "a#b#c" gives "a" and
// "b#c".
std::string afterHash(const std::string& s) {
  const size_t at = s.find('#');
  return at == std::string::npos ? std::string() : s.substr(at + 1);
}

}  // namespace

pag_WindowMenu::pag_WindowMenu()
    : img_(make<forms::ImageList>()),
      release_(std::chrono::milliseconds(kReleaseMs), [this] { releaseTick(); }, false) {
  setCaption("Men\xFCsymbole");
  setPageSize(6675, 4815);
  chooseIcon = [](const std::string& start, const std::string& title) {
    return mdl_GlobalExtern::hDialog()->ICON(start, title, 16);
  };
}

forms::ListControl& pag_WindowMenu::offered() { return dynamic_cast<forms::ListControl&>(menuItems()); }

forms::ListView& pag_WindowMenu::icons() { return dynamic_cast<forms::ListView&>(input("lst_Icons")); }

void pag_WindowMenu::PropertyPage_Initialize() {
  label("Label7", "Men\xFCsymbole:", 120, 1380, true);
  forms::Control& list = place("MSComctlLib.ListView", "lst_Icons", 120, 1680, 3975, 2775);
  guardedStep([&] {
    auto& lv = dynamic_cast<forms::ListView&>(list);
    lv.setView(kReportView);
    // The literal is split because a hex escape takes in every hex digit that follows: in one
    // piece, \xFC and the e of "eintrag" would be read as a single number too large for a char.
    lv.ColumnHeadersObject()->Add(Variant::missing(), Variant::missing(), Variant("Men\xFC" "eintrag"),
                                  Variant::missing(), Variant::missing(), Variant::missing());
  });
  label("Label1", "Eintrag hinzuf\xFCgen:", 4200, 1680);
  combo("lst_MenuItems", nullptr, 4200, 1920, 2190, true);
  auto button = [&](const char* name, const char* caption, float left, float top, float width) {
    forms::Control& b = place("VB.CommandButton", name, left, top, width, 375);
    dispatch::let(b.self(), "Caption", Variant(caption));
    return &b;
  };
  forms::Control* addAllButton = button("but_AddAll", "Alle hinzuf\xFCgen", 4200, 2340, 1275);
  forms::Control* addOwnButton = button("but_AddOwn", "&Eigene", 5520, 2340, 855);
  forms::Control* editButton = button("but_Edit", "&\xC4ndern", 4200, 2760, 1275);
  forms::Control* manualButton = button("but_EditManual", "&Manuell...", 4200, 3180, 1275);
  forms::Control* overlayButton = button("but_Overlay", "&Overlay...", 4200, 3600, 1275);
  forms::Control* deleteButton = button("but_Delete", "&L\xF6schen", 4200, 4020, 1275);
  // reading_ is up while PropertyPage_SelectionChanged refills the combo, so a Click raised by the
  // refill does not open the icon chooser.
  own_.emplace_back(menuItems().Click.connect([this] {
    if (!reading_) menuItemChosen();
  }));
  own_.emplace_back(addAllButton->Click.connect([this] { addAll(); }));
  own_.emplace_back(addOwnButton->Click.connect([this] { addOwn(); }));
  own_.emplace_back(editButton->Click.connect([this] { editIcon(); }));
  own_.emplace_back(list.DblClick.connect([this] { editIcon(); }));
  own_.emplace_back(manualButton->Click.connect([this] { editManual(); }));
  own_.emplace_back(overlayButton->Click.connect([this] { overlay(); }));
  own_.emplace_back(deleteButton->Click.connect([this] { deleteItem(); }));
  setChanged(false);
}

// ---- pictures and items -------------------------------------------------------------------------

void pag_WindowMenu::loadPicture(const std::string& pPath) {
  guardedStep([&] {
    // The upper-cased path is the picture's key, so two spellings of one path share a picture and
    // a second load is skipped. When the resource library gives no object nothing is added, and a
    // later find for the key fails.
    const std::string key = upper(pPath);
    if (img_->find(key)) return;
    const Variant picture = mdl_GlobalExtern::hResource()->ITEM(pPath, 0, true, true);
    if (picture.isObject() && picture.toObject()) img_->add(Variant::missing(), Variant(key), picture.toObject());
  });
}

Ref<forms::ListItem> pag_WindowMenu::addItem(const std::string& pText, const std::string& pIcon) {
  Ref<forms::ListItem> item;
  guardedStep([&] {
    // Without an icon the argument is passed as missing, not as an empty key. Callers that have an
    // icon run loadPicture first, so that the key can be in img_ when the item refers to it.
    const Variant icon = pIcon.empty() ? Variant::missing() : Variant(upper(pIcon));
    item = icons().ListItemsObject()->Add(Variant::missing(), Variant::missing(), Variant(pText), icon, icon);
  });
  return item;
}

void pag_WindowMenu::setIcon(forms::ListItem& pItem, const std::string& pIcon) {
  guardedStep([&] {
    pItem.setIcon(Variant(upper(pIcon)));
    pItem.setSmallIcon(Variant(upper(pIcon)));
  });
}

Ref<forms::ListItem> pag_WindowMenu::selectedItem() {
  Ref<forms::ListItem> item;
  guardedStep([&] {
    const ObjectRef o = icons().SelectedItem();
    if (auto* i = dynamic_cast<forms::ListItem*>(o.get())) item = Ref<forms::ListItem>(o, i);
  });
  return item;
}

void pag_WindowMenu::offer(const std::string& pCaption) {
  // Sorted in as the list's own sorting places an entry (after equal ones).
  forms::ListControl& box = offered();
  const int16_t n = box.ListCount();
  // Starts behind the last entry, for a caption that sorts before none. With "Datei" and "Hilfe"
  // listed, "Extras" first compares lower at i = 1 and goes between them. Duplicates are not
  // looked for here.
  int16_t at = n;
  for (int16_t i = 0; i < n; ++i) {
    if (forms::compareListText(pCaption, box.List(i)) < 0) {
      at = i;
      break;
    }
  }
  box.AddItem(pCaption, Variant(at));
}

// ---- the host's events --------------------------------------------------------------------------

void pag_WindowMenu::PropertyPage_SelectionChanged() {
  // A rebuild during an edit would clear the items, among them the one being edited, so lock_ ends
  // the call here.
  if (lock_ || SelectedCount() == 0) return;
  const ObjectRef selected = SelectedControls(0);
  ctl_WindowMenu* c = windowMenuOf(selected);
  if (c == nullptr) return;
  forms::ListView& lv = icons();
  const Ref<stavik::cls_CollectionValues> table = c->ICONS();
  guardedStep([&] { lv.ListItemsObject()->Clear(); });
  // The picture list is unhooked from the view before it is emptied and hooked up again once the
  // first pass has filled it, so the view is not bound to it while its pictures are removed.
  guardedStep([&] {
    lv.setIcons(nullptr);
    lv.setSmallIcons(nullptr);
  });
  guardedStep([&] { img_->clear(); });
  auto iconOf = [&](int32_t i) {
    std::string icon;
    guardedStep([&] { icon = table->ITEM(i)->VALUES()->ITEM(1).toString(); });
    return icon;
  };
  // Two passes over the table, counted from 1: the pictures are loaded first, since the second
  // pass asks img_ which entries can be shown.
  for (int32_t i = 1; i <= table->count(); ++i) {
    const std::string icon = iconOf(i);
    if (!icon.empty()) loadPicture(icon);
  }
  guardedStep([&] {
    lv.setIcons(img_);
    lv.setSmallIcons(img_);
  });
  for (int32_t i = 1; i <= table->count(); ++i) {
    const std::string icon = iconOf(i);
    // An entry whose picture the list does not hold (none, or one that did not load) is left out.
    if (icon.empty() || !img_->find(upper(icon))) continue;
    addItem(table->ITEM(i)->NAME(), icon);
  }

  reading_ = true;
  guardedStep([&] { offered().Clear(); });
  guardedStep([&] {
    forms::Form* f = c->form();
    if (f == nullptr) return;
    for (const Ref<forms::Control>& k : f->controls()) {
      guardedStep([&] {
        if (k->typeName() != "Menu") return;
        const std::string raw = dispatch::get(k->self(), "Caption").toString();
        if (raw == "-") return;
        const std::string caption = cleanMenuCaption(raw);
        // The cleaned caption is what counts: it is tested against the control's table, then
        // against the captions offered so far, and only a new one goes in. The returns leave just
        // this control's step, so the loop goes on.
        if (table->EXISTS(caption)) return;
        forms::ListControl& box = offered();
        for (int16_t i = 0; i < box.ListCount(); ++i)
          if (box.List(i) == caption) return;
        offer(caption);
      });
    }
  });
  reading_ = false;
  guardedStep([&] {
    Variant percent("100");
    mdl_GlobalExtern::hCTools()->LISTVIEW()->HEADERARRANGE(lv.self(), ParamArray(&percent, 1));
  });
  setChanged(false);
}

void pag_WindowMenu::PropertyPage_ApplyChanges() {
  for (int32_t s = 0; s < SelectedCount(); ++s) {
    ctl_WindowMenu* c = windowMenuOf(SelectedControls(s));
    if (c == nullptr) continue;
    // The table is emptied first; otherwise captions deleted from the list would stay in the
    // control. Every selected window menu gets the same list, though only the first one was shown.
    guardedStep([&] { c->ICONS()->CLEAR(); });
    forms::ListView& lv = icons();
    const int32_t n = lv.ListItemsObject()->Count();
    for (int32_t i = 1; i <= n; ++i) {
      guardedStep([&] {
        const Ref<forms::ListItem> item = lv.ListItemsObject()->Item(Variant(i));
        const Variant icon = item->Icon();
        if (icon.isEmpty() || icon.isMissing() || icon.toString().empty()) return;
        c->ICONSET(item->Text(), icon.toString());
      });
    }
  }
}

// ---- the user's actions -------------------------------------------------------------------------

void pag_WindowMenu::menuItemChosen() {
  const std::string caption = textOf("lst_MenuItems");
  if (caption.empty()) {
    forms::MsgBox("W\xE4hlen Sie erst oben aus der Liste einen Men\xFC" "eintrag aus, den Sie hinzuf\xFCgen wollen!",
                  forms::vbOKOnly);
    return;
  }
  std::string answer;
  guardedStep([&] { answer = chooseIcon(lastIcon_, "Symbol f\xFCr Men\xFC" "eintrag"); });
  if (answer.empty()) return;
  lastIcon_ = answer;
  loadPicture(answer);
  addItem(caption, answer);
  // The caption has moved to the icon list, so it is no longer offered. A negative ListIndex means
  // no entry is selected, and then nothing is removed.
  guardedStep([&] {
    forms::ListControl& box = offered();
    if (box.ListIndex() >= 0) box.RemoveItem(box.ListIndex());
  });
  setChanged(true);
}

void pag_WindowMenu::addAll() {
  forms::ListControl& box = offered();
  // These items get no icon, and PropertyPage_ApplyChanges passes over such items, so there is
  // nothing to write yet and the page is not marked changed.
  for (int16_t i = 0; i < box.ListCount(); ++i) addItem(box.List(i), std::string());
  guardedStep([&] { box.Clear(); });
}

void pag_WindowMenu::addOwn() {
  const std::string answer = forms::InputBox(
      "Geben Sie ein oder mehrere Men\xFCpunkte an, die Sie hinzuf\xFCgen m\xF6" "chten. ',' ist Trennzeichen",
      Variant("Eigene Men\xFCpunkte hinzuf\xFCgen"));
  if (answer.empty()) return;
  std::vector<std::string> pieces;
  size_t start = 0;
  // The loop allows start to equal the size, so a trailing comma yields one last empty piece,
  // which is dropped. "Datei, ,datei,Hilfe" gives "Datei" and "Hilfe": the blank is empty after
  // trimming, and "datei" differs only in case.
  while (start <= answer.size()) {
    const size_t comma = answer.find(',', start);
    const std::string piece = trimmed(answer.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    bool repeated = piece.empty();
    for (const std::string& p : pieces) repeated = repeated || equalsNoCase(p, piece);
    if (!repeated) pieces.push_back(piece);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  for (const std::string& p : pieces) addItem(p, std::string());
}

void pag_WindowMenu::deleteItem() {
  const Ref<forms::ListItem> item = selectedItem();
  if (!item) return;
  // The text is read before the item is removed; the caption returns to the combo and can be
  // chosen again.
  guardedStep([&] { offer(item->Text()); });
  guardedStep([&] { icons().ListItemsObject()->Remove(Variant(item->Index())); });
  setChanged(true);
}

void pag_WindowMenu::startRelease() { release_.setEnabled(true); }

void pag_WindowMenu::releaseTick() {
  lock_ = false;
  release_.setEnabled(false);
}

void pag_WindowMenu::editIcon() {
  const Ref<forms::ListItem> item = selectedItem();
  if (!item) return;
  lock_ = true;
  std::string start = item->Icon().isEmpty() || item->Icon().isMissing() ? std::string() : item->Icon().toString();
  if (start.empty()) start = lastIcon_;
  std::string answer;
  guardedStep([&] { answer = chooseIcon(start, "Symbol \xE4ndern"); });
  if (answer.empty()) {
    // Cancelled: nothing was written, so the lock falls at once without the timer.
    lock_ = false;
    return;
  }
  lastIcon_ = answer;
  loadPicture(answer);
  setIcon(*item, answer);
  setChanged(true);
  // Applied while lock_ is still up; the timer starts only afterwards, so selection changes set
  // off by the writing find the page locked.
  PropertyPage_ApplyChanges();
  startRelease();
}

void pag_WindowMenu::editManual() {
  const Ref<forms::ListItem> item = selectedItem();
  if (!item) return;
  lock_ = true;
  std::string start = item->Icon().isEmpty() || item->Icon().isMissing() ? std::string() : item->Icon().toString();
  // An item without an icon starts from the icon chosen last.
  if (start.empty()) start = lastIcon_;
  const std::string answer =
      forms::InputBox("Geben Sie das Symbol ein, das verwendet werden soll:", Variant("Symbol"), start);
  if (answer.empty()) {
    startRelease();
    return;
  }
  lastIcon_ = answer;
  loadPicture(answer);
  setIcon(*item, answer);
  setChanged(true);
  PropertyPage_ApplyChanges();
  startRelease();
}

void pag_WindowMenu::overlay() {
  const Ref<forms::ListItem> item = selectedItem();
  if (!item) return;
  const std::string icon = item->Icon().isEmpty() || item->Icon().isMissing() ? std::string() : item->Icon().toString();
  const std::string base = beforeHash(icon);
  // Tested before lock_ is raised, so this way out needs no release.
  if (base.empty()) {
    forms::MsgBox("Erst normales Symbol festlegen, dann Overlay...", forms::vbOKOnly);
    return;
  }
  lock_ = true;
  std::string start = afterHash(icon);
  if (start.empty()) start = "Ico\\16\\Overlay\\Ok.ico";
  std::string answer;
  guardedStep([&] { answer = chooseIcon(start, "Overlay \xE4ndern"); });
  if (answer.empty()) {
    startRelease();
    return;
  }
  // With the icon "A.ICO#B.ICO" and the answer "c.ico" this gives "A.ICO#c.ico", which setIcon
  // upper-cases. lastIcon_ is left alone, so an overlay path does not become the starting point
  // for other items.
  const std::string combined = base + "#" + answer;
  loadPicture(combined);
  setIcon(*item, combined);
  setChanged(true);
  PropertyPage_ApplyChanges();
  startRelease();
}

}  // namespace zrv::kavrin
