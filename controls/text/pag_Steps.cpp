/*
 * Moves category lists between the selected bars and the page's working list, reaching the bars
 * late bound by member name. A selection change reads from the first bar and refills the list
 * view. An apply writes to each bar in turn, then invokes its update.
 */
#include "controls/text/pag_Steps.h"

#include "controls/Library.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/frm_ControlsEditors.h"
#include "platform/Dispatch.h"

namespace zrv::kavrin {

ZRV_CLASS(pag_Steps, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }

namespace {

// The umlauts are single-byte escapes. A hex escape swallows every hex digit after it, so a
// following letter from a to f would need a split literal.
constexpr const char* kStepsNoSelection = "Sie m\xFCssen erst einen Kategorie aus der Liste ausw\xE4hlen!";

}  // namespace

std::string& pag_Steps::editorClass() {
  static std::string name = kLibraryEditor;
  return name;
}

pag_Steps::pag_Steps() : ButtonListPage("lst_Categories", "img_Categories", kStepsNoSelection) {
  setCaption("Image");
  setPageSize(6630, 4125);
}

void pag_Steps::PropertyPage_Initialize() {
  label("Label5", "Categories:", 120, 1440, true);
  placeListInputs({1080, 1800, 4575, 1995, 1800, 2160, 2520, 1800, 2640, 3480});
  // The thin bar between the two arrows.
  place("VB.Frame", "Frame2", 5820, 1920, 75, 1635);
  setChanged(false);
}

void pag_Steps::PropertyPage_SelectionChanged() {
  if (SelectedCount() == 0) return;
  const ObjectRef bar = SelectedControls(0);
  reading_ = true;
  guardedStep([&] {
    const ObjectRef theirs = dispatch::get(bar, "Categories").toObject();
    workingList()->DATA()->COPY(Ref<stavik::tmp_Data>(theirs, dynamic_cast<stavik::tmp_Data*>(theirs.get())));
  });
  guardedStep([&] { hFillList(0); });
  reading_ = false;
  // Comes last, so whatever the filling marked as changed is cleared again.
  setChanged(false);
}

void pag_Steps::PropertyPage_ApplyChanges() {
  const Ref<stavik::cls_CmdBarButtons> mine = workingList();
  for (int32_t i = 0; i < SelectedCount(); ++i) {
    const ObjectRef bar = SelectedControls(i);
    guardedStep([&] {
      const ObjectRef theirs = dispatch::get(bar, "Categories").toObject();
      // The reference cast throws std::bad_cast for a list of another class; the pointer cast in
      // PropertyPage_SelectionChanged gives null instead.
      dynamic_cast<stavik::cls_CmdBarButtons&>(*theirs).DATA()->COPY(mine);
    });
    guardedStep([&] { dispatch::invoke(bar, "CatUpdate"); });
  }
}

ObjectRef pag_Steps::libraryEditor() const { return frm_ControlsCat::current(); }

}  // namespace zrv::kavrin
