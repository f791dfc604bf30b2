/*
 * Builds two property pages and carries values between their fields and the selected controls. On
 * each page the fields are created first, a change of selection fills them from the first control,
 * and an apply writes them to all selected controls. Members are reached by name at run time, so
 * the pages need no knowledge of the control's class. reading_ is raised while fields are being
 * filled, so that filling isn't taken for an edit.
 */
#include "controls/buttons/pag_Bars.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "classlib/ui/cls_Dialog.h"
#include "controls/Library.h"
#include "controls/foundation/PageTools.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/mdl_Colors.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"

namespace zrv::kavrin {

ZRV_CLASS(pag_Fadebar, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }
ZRV_CLASS(pag_Percent, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }

namespace {

// Meant to be called inside a guardedStep, as every call here is, so that a failed read costs one
// field and not the whole fill.
Variant pageGet(const ObjectRef& control, const char* member) { return dispatch::get(control, member); }

// Position times 10 is the style number: entry 5 is style 50. Both directions of pag_Percent rely
// on this, so an entry can't be inserted or moved without changing them.
constexpr const char* kPageBorderStyles[] = {
    "0 - Kein Rahmen", "10 - Linie",      "20 - 3D Linie",       "30 - 3D Linie doppelt", "40 - Rahmen",
    "50 - Versenkt",   "60 - Eckiger Knopf", "70 - Runder Knopf", "80 - Gruppenrahmen",
};
constexpr int32_t kPageBorderStyleCount = static_cast<int32_t>(sizeof(kPageBorderStyles) / sizeof(kPageBorderStyles[0]));

}  // namespace

// ---- pag_Fadebar ------------------------------------------------------------------------------

pag_Fadebar::pag_Fadebar() { setCaption("Fadebar"); }

void pag_Fadebar::PropertyPage_Initialize() {
  label("lbl_Look", "Aussehen", 120, 1440, true);
  combo("lst_Style", "Grafikstil", 1140, 1740, 1650, true).setToolTipText("Grafikstil f\xFCr Fadebar ausw\xE4hlen");
  check("opt_Animated", "Animiert", 1140, 2160).setToolTipText("Fadebar animieren");
  combo("txt_Speed", "Speed", 1140, 2520, 1650, false);
  mdl_Tools::hFillDesigns(input("lst_Style").self());
  mdl_Tools::hFillSpeeds(input("txt_Speed").self());
  setChanged(false);
}

void pag_Fadebar::PropertyPage_SelectionChanged() {
  // Without a selection the fields keep what they last showed.
  if (SelectedCount() == 0) return;
  const ObjectRef c = SelectedControls(0);
  reading_ = true;
  guardedStep([&] { setTextOf("txt_Speed", std::to_string(pageGet(c, "Speed").toLong())); });
  showSwitch(c, "Animated", "opt_Animated");
  guardedStep([&] { mdl_Tools::hListSelect(input("lst_Style").self(), pageGet(c, "Style").toLong()); });
  reading_ = false;
  setChanged(false);
}

void pag_Fadebar::PropertyPage_ApplyChanges() {
  // The fields are read once, before the loop, so that all selected controls get the same values.
  // A field that can't be read leaves its starting value, 0 or false, and that is what gets
  // written.
  int32_t speed = 0;
  guardedStep([&] { speed = mdl_Colors::detail::roundEven(mdl_Tools::hLeadingNumber(textOf("txt_Speed"))); });
  bool animated = false;
  guardedStep([&] { animated = ticked("opt_Animated"); });
  int32_t style = 0;
  guardedStep([&] { style = mdl_Tools::hListValue(input("lst_Style").self()); });
  for (int32_t i = 0; i < SelectedCount(); ++i) {
    const ObjectRef c = SelectedControls(i);
    guardedStep([&] { dispatch::let(c, "Speed", Variant(speed)); });
    guardedStep([&] { dispatch::let(c, "Animated", Variant(animated)); });
    guardedStep([&] { dispatch::let(c, "Style", Variant(style)); });
  }
}

// ---- pag_Percent ------------------------------------------------------------------------------

pag_Percent::pag_Percent() { setCaption("Image"); }

forms::Control& pag_Percent::textField(const char* name, const char* caption, float left, float top) {
  // The label starts 1020 to the left of its box; for boxes at 4500 that is 3480, in line with the
  // "Value" heading.
  label((std::string("lbl") + name).c_str(), caption, left - 1020, top);
  forms::Control& t = place("VB.TextBox", name, left, top, 1545, 315);
  own_.emplace_back(t.Change.connect([this] {
    // Filling the box from a control also fires Change; without this test, selecting a control
    // would count as an edit.
    if (!reading_) setChanged(true);
  }));
  return t;
}

void pag_Percent::PropertyPage_Initialize() {
  label("lbl_Border", "Rahmen", 120, 1440, true);
  check("opt_BorderShadow", "Schatten", 1140, 1680);
  combo("lst_BorderStyle", "Style", 1140, 2040, 1650, true);
  check("opt_Outer", "Umrandet", 1140, 2400);
  label("lbl_Bitmaps", "Bitmaps", 120, 2760, true);
  combo("txt_PictureBack", "Muster", 1140, 3000, 1545, false);
  glyphButton("but_BackClear", "r", 2655, 3030, 255, 250, "Kein Muster");
  glyphButton("but_BackSel", "3", 2910, 3030, 255, 250, "Muster aus Quorvel Resource Library ausw\xE4hlen");
  check("opt_RamSensitive", "Ramsens", 1140, 3420);
  label("lbl_Value", "Value", 3480, 1440, true);
  textField("txt_ValueMin", "Min", 4500, 1680);
  textField("txt_ValueMax", "Max", 4500, 2040);
  textField("txt_ValueCur", "Current", 4500, 2400);
  const ObjectRef styles = input("lst_BorderStyle").self();
  for (const char* e : kPageBorderStyles) dispatch::invoke(styles, "AddItem", std::string(e));
  own_.emplace_back(input("but_BackSel").Click.connect([this] { backSelClicked(); }));
  own_.emplace_back(input("but_BackClear").Click.connect([this] { setTextOf("txt_PictureBack", ""); }));
  // Comes last, so that creating and filling the fields doesn't leave a fresh page marked as
  // changed.
  setChanged(false);
}

void pag_Percent::backSelClicked() {
  guardedStep([&] {
    const std::string chosen = mdl_GlobalExtern::hDialog()->FILERESOURCE("", "", "All|*.*", 1);
    if (!chosen.empty()) setTextOf("txt_PictureBack", chosen);
  });
}

void pag_Percent::PropertyPage_SelectionChanged() {
  if (SelectedCount() == 0) return;
  const ObjectRef c = SelectedControls(0);
  reading_ = true;
  showSwitch(c, "BorderShadow", "opt_BorderShadow");
  guardedStep([&] {
    const ObjectRef styles = input("lst_BorderStyle").self();
    dispatch::let(styles, "ListIndex", Variant(int32_t{0}));
    // Style 80 gives entry 8. A number between two entries goes to the nearest: 42 gives 4.2 and
    // so entry 4. What falls outside the list keeps the first entry, selected just above.
    const int32_t index = mdl_Colors::detail::roundEven(pageGet(c, "BORDERSTYLE").toDouble() / 10);
    if (index >= 0 && index < kPageBorderStyleCount) dispatch::let(styles, "ListIndex", Variant(index));
  });
  showSwitch(c, "BorderOuter", "opt_Outer");
  guardedStep([&] { setTextOf("txt_PictureBack", pageGet(c, "PictureBack").toString()); });
  showSwitch(c, "RamSensitive", "opt_RamSensitive");
  // Going through a double shows the value as a number in the same format that the apply step
  // converts back from text.
  guardedStep([&] { setTextOf("txt_ValueMin", Variant(pageGet(c, "ValueMin").toDouble()).toString()); });
  guardedStep([&] { setTextOf("txt_ValueMax", Variant(pageGet(c, "ValueMax").toDouble()).toString()); });
  guardedStep([&] { setTextOf("txt_ValueCur", Variant(pageGet(c, "ValueCur").toDouble()).toString()); });
  reading_ = false;
  setChanged(false);
}

void pag_Percent::PropertyPage_ApplyChanges() {
  for (int32_t i = 0; i < SelectedCount(); ++i) {
    const ObjectRef c = SelectedControls(i);
    // value is a function so that the field is read and converted inside the guard. Text such as
    // "abc" in one box then skips that member, and the others are still written.
    auto let = [&](const char* member, auto&& value) { guardedStep([&] { dispatch::let(c, member, Variant(value())); }); };
    let("BorderShadow", [&] { return ticked("opt_BorderShadow"); });
    let("BORDERSTYLE", [&] { return dispatch::get(input("lst_BorderStyle").self(), "ListIndex").toLong() * 10; });
    let("BorderOuter", [&] { return ticked("opt_Outer"); });
    let("PictureBack", [&] { return textOf("txt_PictureBack"); });
    let("RamSensitive", [&] { return ticked("opt_RamSensitive"); });
    // The limits go before the current value because a control may hold ValueCur within its range,
    // as ctl_Slider does. Moving from 0 to 100 to a range of 0 to 500 with 300 as the value would
    // otherwise end at 100.
    let("ValueMin", [&] { return Variant(textOf("txt_ValueMin")).toDouble(); });
    let("ValueMax", [&] { return Variant(textOf("txt_ValueMax")).toDouble(); });
    let("ValueCur", [&] { return Variant(textOf("txt_ValueCur")).toDouble(); });
  }
}

}  // namespace zrv::kavrin
