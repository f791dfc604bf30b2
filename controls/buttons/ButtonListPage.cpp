/*
 * Runs a page on which the user edits a list of command bar buttons. placeListInputs creates the
 * controls and connects their events to the handlers; a handler changes the working list and then
 * calls listEdited, which rebuilds the view and marks the page changed. The working list is the
 * master and the list view only a picture of it: each row carries its 1-based list position in its
 * Tag, and selectedEntry reads that back. The controls must therefore be placed before any handler
 * or hFillList runs.
 */
#include "controls/buttons/ButtonListPage.h"

#include <utility>

#include "classlib/resources/cls_Resource.h"
#include "controls/foundation/PageTools.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListView.h"

namespace zrv::kavrin {

ButtonListPage::ButtonListPage(const char* pListName, const char* pImagesName, const char* pNoSelection)
    : listName_(pListName), imagesName_(pImagesName), noSelection_(pNoSelection) {}

// Made on first use, so callers need no null check.
Ref<stavik::cls_CmdBarButtons> ButtonListPage::workingList() {
  if (!list_) list_ = make<stavik::cls_CmdBarButtons>();
  return list_;
}

// The cast is to a reference and throws if the named control is not a list view.
forms::ListView& ButtonListPage::listView() { return dynamic_cast<forms::ListView&>(input(listName_)); }

void ButtonListPage::placeListInputs(const ButtonListLayout& l) {
  auto& lv = dynamic_cast<forms::ListView&>(place("MSComctlLib.ListView", listName_, l.listLeft, l.listTop,
                                                   l.listWidth, l.listHeight));
  guardedStep([&] {
    lv.setView(3);
    // The column order matters: a row's own text fills the first column, and hFillList writes the
    // ID as sub-item 1, the second.
    dispatch::invoke(lv.ColumnHeadersObject(), "Add", Variant::missing(), Variant::missing(), std::string("Text"));
    dispatch::invoke(lv.ColumnHeadersObject(), "Add", Variant::missing(), Variant::missing(), std::string("ID"));
  });
  place("MSComctlLib.ImageList", imagesName_, 0, 0, 0, 0);
  // The captions hold umlauts as single Windows-1252 bytes. A hex escape takes in every hex digit
  // that follows, so a caption where a letter from a to f comes next needs a split literal.
  const struct {
    const char* name;
    const char* caption;
    float left, top, width, height;
    void (ButtonListPage::*action)();
  } buttons[] = {
      {"but_Add", "&Hinzu", 300, l.addTop, 735, 315, &ButtonListPage::addClicked},
      {"but_Edit", "&\xC4ndern", 300, l.editTop, 735, 315, &ButtonListPage::editClicked},
      {"but_Delete", "&L\xF6schen", 300, l.deleteTop, 735, 315, &ButtonListPage::deleteClicked},
      {"but_Up", "5", 5700, l.upTop, 315, 315, &ButtonListPage::upClicked},
      {"but_Sep", "-", 5700, l.sepTop, 315, 255, &ButtonListPage::separatorClicked},
      {"but_Down", "6", 5700, l.downTop, 315, 315, &ButtonListPage::downClicked},
  };
  for (const auto& b : buttons) {
    forms::Control& c = place("VB.CommandButton", b.name, b.left, b.top, b.width, b.height);
    dispatch::let(c.self(), "Caption", Variant(b.caption));
    // Copied because the handler outlives the local table that b refers to.
    const auto action = b.action;
    own_.emplace_back(c.Click.connect([this, action] { (this->*action)(); }));
  }
  guardedStep([&] {
    // In the Marlett font the captions "5" and "6" are drawn as an up and a down arrow.
    for (const char* arrow : {"but_Up", "but_Down"}) {
      input(arrow).setFontName("Marlett");
      input(arrow).setFontSize(11.25f);
    }
    input("but_Sep").setFontName("Tahoma");
    input("but_Sep").setFontSize(12);
    input("but_Sep").setFontBold(true);
  });
  own_.emplace_back(lv.DblClick.connect([this] { editClicked(); }));
}

// Rebuilds all rows from the working list, then selects the row pOffset away from the one selected
// before. The old position has to be read before the rows are cleared.
void ButtonListPage::hFillList(int32_t pOffset) {
  forms::ListView& lv = listView();
  int32_t noted = 0;
  guardedStep([&] {
    if (ObjectRef sel = lv.SelectedItem()) noted = dynamic_cast<forms::ListItem&>(*sel).Index();
  });
  auto& images = dynamic_cast<forms::ImageList&>(input(imagesName_));
  guardedStep([&] { lv.ListItemsObject()->Clear(); });
  // The common controls refuse to clear an image list that is still bound to a control, so the
  // view lets go of it first.
  guardedStep([&] {
    lv.setIcons(nullptr);
    lv.setSmallIcons(nullptr);
  });
  guardedStep([&] { dispatch::invoke(images.ListImagesObject(), "Clear"); });
  const Ref<stavik::cls_CmdBarButtons> list = workingList();
  int32_t count = 0;
  guardedStep([&] { count = list->count(); });
  for (int32_t i = 1; i <= count; ++i)
    guardedStep([&] {
      const auto entry = list->ITEM(Variant(i), true);
      const auto item = lv.ListItemsObject()->Add(Variant::missing(), Variant::missing(), Variant(entry->TEXT),
                                                  Variant::missing(), Variant::missing());
      guardedStep([&] { item->setSubItems(1, entry->ID()); });
      item->setTag(Variant(std::to_string(i)));
      // Leaves only this entry's step; the row stays, without an icon.
      if (entry->ICON.empty()) return;
      guardedStep([&] {
        const Variant picture = mdl_GlobalExtern::hResource()->ITEM(entry->ICON, 4, true, true);
        const ObjectRef listImages = images.ListImagesObject();
        dispatch::invoke(listImages, "Add", Variant::missing(), Variant::missing(), picture);
        // The view is bound only once the image list holds a picture; when no entry has an icon it
        // stays unbound.
        if (!lv.Icons()) lv.setIcons(images.self());
        if (!lv.SmallIcons()) lv.setSmallIcons(images.self());
        // The picture just added is the last one, so the count is its index. It can differ from
        // the row: if only entries 1 and 3 have icons, row 3 uses picture 2.
        const Variant last = dispatch::get(listImages, "Count");
        item->setIcon(last);
        item->setSmallIcon(last);
      });
    });
  guardedStep([&] {
    const int32_t target = noted + pOffset;
    // With nothing selected before and offset 0 the target is 0, and after deleting the last of 4
    // rows it is 4 of 3; in both cases no selection is set.
    if (target < 1 || target > lv.ListItemsObject()->Count()) return;
    const auto item = lv.ListItemsObject()->Item(Variant(target));
    lv.setSelectedItem(item);
    item->setSelected(true);
  });
  guardedStep([&] { lv.Refresh(); });
  // Waiting events are handled here, before listEdited goes on to mark the page changed.
  guardedStep([&] { EventLoop::current().yield(); });
}

// Gives the 1-based list position of the selected row, or 0 after telling the user that nothing is
// selected; callers just stop on 0.
int32_t ButtonListPage::selectedEntry() {
  int32_t k = 0;
  guardedStep([&] {
    if (ObjectRef sel = listView().SelectedItem())
      k = static_cast<int32_t>(dynamic_cast<forms::ListItem&>(*sel).Tag().toLong());
  });
  if (k == 0) mdl_Tools::hShowError(noSelection_);
  return k;
}

// Shows the editor form for pEntry and returns true only if its vOK is true afterwards; a failure
// on the way leaves false. The answer is read directly after Show, so Show must not return before
// the user has finished.
bool ButtonListPage::edit(const Ref<stavik::cls_CmdBarButton>& pEntry) {
  bool ok = false;
  guardedStep([&] {
    const std::string name = editorName();
    const ObjectRef editor =
        equalsNoCase(name, libraryEditorName()) ? libraryEditor() : ClassRegistry::instance().create(name);
    // Clears an answer that a form shown before could still hold.
    guardedStep([&] { dispatch::let(editor, "vOK", Variant(false)); });
    dispatch::set(editor, "vButton", ObjectRef(pEntry));
    dispatch::invoke(editor, "Show", Variant(int16_t{1}));
    ok = dispatch::get(editor, "vOK").toBool();
  });
  return ok;
}

// The offset follows the entry that moved: -1 after up, 1 after down, 0 otherwise.
void ButtonListPage::listEdited(int32_t offset) {
  hFillList(offset);
  // The host applies changed pages only: a list edit must reach the bars too.
  setChanged(true);
}

void ButtonListPage::addClicked() {
  auto entry = make<stavik::cls_CmdBarButton>();
  entry->VISIBLE = true;
  entry->ENABLED = true;
  // The entry joins the list only after confirmation.
  if (!edit(entry)) return;
  guardedStep([&] { workingList()->add(entry); });
  listEdited(0);
}

void ButtonListPage::editClicked() {
  const int32_t k = selectedEntry();
  if (k == 0) return;
  Ref<stavik::cls_CmdBarButton> entry;
  guardedStep([&] { entry = workingList()->ITEM(Variant(k), true); });
  // The editor works on the list's own entry, so nothing is written back here.
  if (!entry || !edit(entry)) return;
  listEdited(0);
}

void ButtonListPage::deleteClicked() {
  const int32_t k = selectedEntry();
  if (k == 0) return;
  guardedStep([&] { workingList()->REMOVE(Variant(k), true); });
  listEdited(0);
}

// Adds a separator without opening the editor; the selection has no influence on where it goes.
void ButtonListPage::separatorClicked() {
  auto entry = make<stavik::cls_CmdBarButton>();
  entry->TEXT = "-";
  entry->ENABLED = false;
  guardedStep([&] { workingList()->add(entry); });
  listEdited(0);
}

// Exchanges the contents of two entries while the objects keep their places, so a reference held
// to one of them shows the other's data afterwards. The first must be saved in temp before it is
// overwritten.
void ButtonListPage::swap(int32_t a, int32_t b) {
  guardedStep([&] {
    const auto list = workingList();
    auto temp = make<stavik::cls_CmdBarButton>();
    const auto ea = list->ITEM(Variant(a), true);
    const auto eb = list->ITEM(Variant(b), true);
    temp->DATA()->COPY(ea);
    ea->DATA()->COPY(eb);
    eb->DATA()->COPY(temp);
  });
}

void ButtonListPage::upClicked() {
  const int32_t k = selectedEntry();
  // Covers both no selection (0) and the first row. For row 3, entries 3 and 2 are exchanged and
  // row 2 is selected.
  if (k <= 1) return;
  swap(k, k - 1);
  listEdited(-1);
}

void ButtonListPage::downClicked() {
  const int32_t k = selectedEntry();
  if (k == 0) return;
  int32_t count = 0;
  guardedStep([&] { count = workingList()->count(); });
  // Stops at the last row, and also when the count could not be read and is still 0.
  if (k >= count) return;
  swap(k, k + 1);
  listEdited(1);
}

}  // namespace zrv::kavrin
