#include "controls/buttons/pag_CmdBar.h"

#include <utility>

#include "classlib/resources/cls_Resource.h"
#include "controls/Library.h"
#include "controls/foundation/PageTools.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListView.h"

namespace zrv::kavrin {

ZRV_CLASS(pag_CmdBar, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }

namespace {

constexpr const char* kBarNoSelection = "Sie m\xFCssen erst einen Button aus der Liste ausw\xE4hlen!";
constexpr const char* kBarSwitches[] = {"butOk", "butAbort", "butHelp", "butNext", "butPrev"};

std::string barBoxName(int i) { return "opt_Button(" + std::to_string(i) + ")"; }

}  // namespace

std::string& pag_CmdBar::editorClass() {
  static std::string name = "ZRV_Kavrin.frm_ControlsButton";
  return name;
}

pag_CmdBar::pag_CmdBar() {
  setCaption("Image");
  setPageSize(6630, 4125);
}

Ref<stavik::cls_CmdBarButtons> pag_CmdBar::workingList() {
  if (!list_) list_ = make<stavik::cls_CmdBarButtons>();
  return list_;
}

forms::ListView& pag_CmdBar::listView() { return dynamic_cast<forms::ListView&>(input("lst_Buttons")); }

void pag_CmdBar::PropertyPage_Initialize() {
  label("Label7", "General", 120, 1380, true);
  label("Label9", "Style", 360, 1740);
  forms::Control& style = combo("lst_Style", nullptr, 1080, 1680, 1965, true);
  for (const char* e : {"1 - Statuszeile", "2 - Bodenleiste", "3 - Seitenleiste"})
    dispatch::invoke(style.self(), "AddItem", std::string(e));
  label("Label13", "Text", 300, 2100);
  forms::Control& text = combo("txt_Text", nullptr, 1080, 2040, 1950, false);
  for (const char* e : {"&OK", "&Abbruch", "&Hilfe", "&Vor", "&Zur\xFC" "ck", "&Ende"})
    dispatch::invoke(text.self(), "AddItem", std::string(e));
  label("Label16", "Standard Buttons:", 3480, 1380, true);
  guardedStep([&] { input("Label16").setWidth(2400); });
  const struct {
    const char* caption;
    float left, top;
  } boxes[] = {{"OK", 4440, 1680}, {"Abbruch", 4440, 1920}, {"Hilfe", 4440, 2160}, {"Weiter", 5760, 1680},
               {"Zur\xFC" "ck", 5760, 1920}};
  for (int i = 0; i < 5; ++i) check(barBoxName(i).c_str(), boxes[i].caption, boxes[i].left, boxes[i].top);
  // Shown only: the page neither reads nor writes it, and ticking it changes nothing.
  label("Label6", "Navigator", 5040, 2160);
  place("VB.CheckBox", "opt_ButtonNav", 5760, 2160, 255, 255);
  label("Label5", "Buttons:", 120, 2460, true);
  auto& lv = dynamic_cast<forms::ListView&>(place("MSComctlLib.ListView", "lst_Buttons", 1080, 2700, 4575, 1095));
  guardedStep([&] {
    lv.setView(3);
    dispatch::invoke(lv.ColumnHeadersObject(), "Add", Variant::missing(), Variant::missing(), std::string("Text"));
    dispatch::invoke(lv.ColumnHeadersObject(), "Add", Variant::missing(), Variant::missing(), std::string("ID"));
  });
  place("MSComctlLib.ImageList", "img_Buttons", 0, 0, 0, 0);
  const struct {
    const char* name;
    const char* caption;
    float left, top, width, height;
    void (pag_CmdBar::*action)();
  } buttons[] = {
      {"but_Add", "&Hinzu", 300, 2760, 735, 315, &pag_CmdBar::addClicked},
      {"but_Edit", "&\xC4ndern", 300, 3120, 735, 315, &pag_CmdBar::editClicked},
      {"but_Delete", "&L\xF6schen", 300, 3480, 735, 315, &pag_CmdBar::deleteClicked},
      {"but_Up", "5", 5700, 2700, 315, 315, &pag_CmdBar::upClicked},
      {"but_Sep", "-", 5700, 3120, 315, 255, &pag_CmdBar::separatorClicked},
      {"but_Down", "6", 5700, 3480, 315, 315, &pag_CmdBar::downClicked},
  };
  for (const auto& b : buttons) {
    forms::Control& c = place("VB.CommandButton", b.name, b.left, b.top, b.width, b.height);
    dispatch::let(c.self(), "Caption", Variant(b.caption));
    const auto action = b.action;
    own_.emplace_back(c.Click.connect([this, action] { (this->*action)(); }));
  }
  guardedStep([&] {
    for (const char* arrow : {"but_Up", "but_Down"}) {
      input(arrow).setFontName("Marlett");
      input(arrow).setFontSize(11.25f);
    }
    input("but_Sep").setFontName("Tahoma");
    input("but_Sep").setFontSize(12);
    input("but_Sep").setFontBold(true);
  });
  own_.emplace_back(lv.DblClick.connect([this] { editClicked(); }));
  setChanged(false);
}

void pag_CmdBar::PropertyPage_SelectionChanged() {
  if (SelectedCount() == 0) return;
  const ObjectRef bar = SelectedControls(0);
  reading_ = true;
  guardedStep([&] {
    dispatch::let(input("lst_Style").self(), "ListIndex", Variant(dispatch::get(bar, "Style").toLong() - 1));
  });
  guardedStep([&] { setTextOf("txt_Text", dispatch::get(bar, "TEXT").toString()); });
  for (int i = 0; i < 5; ++i)
    guardedStep([&] {
      const bool on = dispatch::get(bar, kBarSwitches[i]).toBool();
      dispatch::let(input(barBoxName(i)).self(), "Value", Variant(int16_t{on ? int16_t{1} : int16_t{0}}));
    });
  guardedStep([&] {
    const ObjectRef theirs = dispatch::get(bar, "BUTTONS").toObject();
    workingList()->DATA()->COPY(Ref<stavik::tmp_Data>(theirs, dynamic_cast<stavik::tmp_Data*>(theirs.get())));
  });
  guardedStep([&] { hFillList(0); });
  reading_ = false;
  setChanged(false);
}

void pag_CmdBar::PropertyPage_ApplyChanges() {
  const Ref<stavik::cls_CmdBarButtons> mine = workingList();
  for (int32_t i = 0; i < SelectedCount(); ++i) {
    const ObjectRef bar = SelectedControls(i);
    guardedStep([&] {
      dispatch::let(bar, "Style", Variant(dispatch::get(input("lst_Style").self(), "ListIndex").toLong() + 1));
    });
    for (int k = 0; k < 5; ++k) guardedStep([&] { dispatch::let(bar, kBarSwitches[k], Variant(ticked(barBoxName(k).c_str()))); });
    guardedStep([&] { dispatch::let(bar, "TEXT", Variant(textOf("txt_Text"))); });
    guardedStep([&] {
      const ObjectRef theirs = dispatch::get(bar, "BUTTONS").toObject();
      dynamic_cast<stavik::cls_CmdBarButtons&>(*theirs).DATA()->COPY(mine);
    });
    guardedStep([&] { dispatch::invoke(bar, "ButtonsChanged"); });
  }
}

void pag_CmdBar::hFillList(int32_t pOffset) {
  forms::ListView& lv = listView();
  int32_t noted = 0;
  guardedStep([&] {
    if (ObjectRef sel = lv.SelectedItem()) noted = dynamic_cast<forms::ListItem&>(*sel).Index();
  });
  auto& images = dynamic_cast<forms::ImageList&>(input("img_Buttons"));
  guardedStep([&] { lv.ListItemsObject()->Clear(); });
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
      if (entry->ICON.empty()) return;
      guardedStep([&] {
        const Variant picture = mdl_GlobalExtern::hResource()->ITEM(entry->ICON, 4, true, true);
        const ObjectRef listImages = images.ListImagesObject();
        dispatch::invoke(listImages, "Add", Variant::missing(), Variant::missing(), picture);
        if (!lv.Icons()) lv.setIcons(images.self());
        if (!lv.SmallIcons()) lv.setSmallIcons(images.self());
        const Variant last = dispatch::get(listImages, "Count");
        item->setIcon(last);
        item->setSmallIcon(last);
      });
    });
  guardedStep([&] {
    const int32_t target = noted + pOffset;
    if (target < 1 || target > lv.ListItemsObject()->Count()) return;
    const auto item = lv.ListItemsObject()->Item(Variant(target));
    lv.setSelectedItem(item);
    item->setSelected(true);
  });
  guardedStep([&] { lv.Refresh(); });
  guardedStep([&] { EventLoop::current().yield(); });
}

int32_t pag_CmdBar::selectedEntry() {
  int32_t k = 0;
  guardedStep([&] {
    if (ObjectRef sel = listView().SelectedItem())
      k = static_cast<int32_t>(dynamic_cast<forms::ListItem&>(*sel).Tag().toLong());
  });
  if (k == 0) mdl_Tools::hShowError(kBarNoSelection);
  return k;
}

bool pag_CmdBar::edit(const Ref<stavik::cls_CmdBarButton>& pEntry) {
  bool ok = false;
  guardedStep([&] {
    const ObjectRef editor = ClassRegistry::instance().create(editorClass());
    dispatch::set(editor, "vButton", ObjectRef(pEntry));
    dispatch::invoke(editor, "Show", Variant(int16_t{1}));
    ok = dispatch::get(editor, "vOK").toBool();
  });
  return ok;
}

void pag_CmdBar::listEdited(int32_t offset) {
  hFillList(offset);
  // The host applies changed pages only: a list edit must reach the bars too.
  setChanged(true);
}

void pag_CmdBar::addClicked() {
  auto entry = make<stavik::cls_CmdBarButton>();
  entry->VISIBLE = true;
  entry->ENABLED = true;
  if (!edit(entry)) return;
  guardedStep([&] { workingList()->add(entry); });
  listEdited(0);
}

void pag_CmdBar::editClicked() {
  const int32_t k = selectedEntry();
  if (k == 0) return;
  Ref<stavik::cls_CmdBarButton> entry;
  guardedStep([&] { entry = workingList()->ITEM(Variant(k), true); });
  if (!entry || !edit(entry)) return;
  listEdited(0);
}

void pag_CmdBar::deleteClicked() {
  const int32_t k = selectedEntry();
  if (k == 0) return;
  guardedStep([&] { workingList()->REMOVE(Variant(k), true); });
  listEdited(0);
}

void pag_CmdBar::separatorClicked() {
  auto entry = make<stavik::cls_CmdBarButton>();
  entry->TEXT = "-";
  entry->ENABLED = false;
  guardedStep([&] { workingList()->add(entry); });
  listEdited(0);
}

void pag_CmdBar::swap(int32_t a, int32_t b) {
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

void pag_CmdBar::upClicked() {
  const int32_t k = selectedEntry();
  if (k <= 1) return;
  swap(k, k - 1);
  listEdited(-1);
}

void pag_CmdBar::downClicked() {
  const int32_t k = selectedEntry();
  if (k == 0) return;
  int32_t count = 0;
  guardedStep([&] { count = workingList()->count(); });
  if (k >= count) return;
  swap(k, k + 1);
  listEdited(1);
}

}  // namespace zrv::kavrin
