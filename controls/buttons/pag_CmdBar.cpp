/*
 * Builds the page's inputs by name, fills them from the first selected bar and writes them back to
 * the selected bars. The input names are the only link between the three page methods, so a name
 * changed in PropertyPage_Initialize must change in the other two as well. The button list takes
 * its own path: selecting copies the bar's entries into the working list, and applying copies that
 * list into the bars. Bar members are reached late bound through dispatch, except for the list
 * copies, which need the concrete list types.
 */
#include "controls/buttons/pag_CmdBar.h"

#include <string>

#include "controls/Library.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/frm_ControlsEditors.h"
#include "platform/Dispatch.h"

namespace zrv::kavrin {

ZRV_CLASS(pag_CmdBar, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }

namespace {

constexpr const char* kBarNoSelection = "Sie m\xFCssen erst einen Button aus der Liste ausw\xE4hlen!";
// The order must match the captions in PropertyPage_Initialize, because the index alone ties box i
// to switch i: box 3, "Weiter", stands for butNext.
constexpr const char* kBarSwitches[] = {"butOk", "butAbort", "butHelp", "butNext", "butPrev"};

std::string barBoxName(int i) { return "opt_Button(" + std::to_string(i) + ")"; }

}  // namespace

// Returns a reference to one string for the whole process, so an assignment through it holds for
// pages created later, too.
std::string& pag_CmdBar::editorClass() {
  static std::string name = kLibraryEditor;
  return name;
}

pag_CmdBar::pag_CmdBar() : ButtonListPage("lst_Buttons", "img_Buttons", kBarNoSelection) {
  setCaption("Image");
  setPageSize(6630, 4125);
}

void pag_CmdBar::PropertyPage_Initialize() {
  label("Label7", "General", 120, 1380, true);
  label("Label9", "Style", 360, 1740);
  forms::Control& style = combo("lst_Style", nullptr, 1080, 1680, 1965, true);
  for (const char* e : {"1 - Statuszeile", "2 - Bodenleiste", "3 - Seitenleiste"})
    dispatch::invoke(style.self(), "AddItem", std::string(e));
  label("Label13", "Text", 300, 2100);
  forms::Control& text = combo("txt_Text", nullptr, 1080, 2040, 1950, false);
  // The literal is split after \xFC because the following c is a hex digit and would otherwise be
  // read as part of the escape.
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
  placeListInputs({1080, 2700, 4575, 1095, 2760, 3120, 3480, 2700, 3120, 3480});
  setChanged(false);
}

void pag_CmdBar::PropertyPage_SelectionChanged() {
  if (SelectedCount() == 0) return;
  const ObjectRef bar = SelectedControls(0);
  // reading_ stays up while the page fills its own inputs and comes down before the changed mark
  // is cleared.
  reading_ = true;
  guardedStep([&] {
    // ListIndex counts from 0 and the bar's Style from 1, so style 2 selects index 1, "2 -
    // Bodenleiste". The apply adds the 1 again.
    dispatch::let(input("lst_Style").self(), "ListIndex", Variant(dispatch::get(bar, "Style").toLong() - 1));
  });
  guardedStep([&] { setTextOf("txt_Text", dispatch::get(bar, "TEXT").toString()); });
  for (int i = 0; i < 5; ++i)
    guardedStep([&] {
      const bool on = dispatch::get(bar, kBarSwitches[i]).toBool();
      // A VB check box takes 0 or 1 as its Value, not a Boolean, whose True is -1.
      dispatch::let(input(barBoxName(i)).self(), "Value", Variant(int16_t{on ? int16_t{1} : int16_t{0}}));
    });
  guardedStep([&] {
    const ObjectRef theirs = dispatch::get(bar, "BUTTONS").toObject();
    workingList()->DATA()->COPY(Ref<stavik::tmp_Data>(theirs, dynamic_cast<stavik::tmp_Data*>(theirs.get())));
  });
  // Must follow the copy above, so that the list is filled from the new entries.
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
    // Comes last for each bar, when the switches, the text and the list have been written.
    guardedStep([&] { dispatch::invoke(bar, "ButtonsChanged"); });
  }
}

ObjectRef pag_CmdBar::libraryEditor() const { return frm_ControlsButton::current(); }

}  // namespace zrv::kavrin
