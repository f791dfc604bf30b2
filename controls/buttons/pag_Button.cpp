/*
 * Supplies two property pages for buttons. The first only hands layout positions to its base
 * class; the second builds its own text, drop-down and special fields, fills them from the first
 * selected control and writes them to all selected ones. Two click handlers keep its drop-down
 * boxes consistent while the user edits, and stand aside while reading_ is set.
 */
#include "controls/buttons/pag_Button.h"

#include <utility>

#include "controls/Library.h"
#include "controls/foundation/PageTools.h"
#include "controls/foundation/StepGuard.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"

namespace zrv::kavrin {

ZRV_CLASS(pag_Button, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }
ZRV_CLASS(pag_Button2, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }

namespace {

Variant btnPageGet(const ObjectRef& control, const char* member) { return dispatch::get(control, member); }

}  // namespace

// ---- pag_Button -------------------------------------------------------------------------------

pag_Button::pag_Button()
    : PicturePageBase({.pressed = false,
                       .styleTop = 2700,
                       .fillTop = 3120,
                       .patternTop = 3480,
                       .backPicTop = 3780,
                       .backBoxTop = 4140,
                       .iconPicLeft = 2880}) {}

// ---- pag_Button2 ------------------------------------------------------------------------------

pag_Button2::pag_Button2() {
  // A single & in a caption marks an access key; doubled, it shows as one.
  setCaption("Text && Spezial");
  setPageSize(6630, 4770);
}

void pag_Button2::PropertyPage_Initialize() {
  label("lbl_Text", "Text:", 120, 1440, true);
  check("opt_TextBorder", "Rahmen", 1140, 1800);
  combo("txt_Text", "Text", 1140, 2100, 1650, false);
  combo("lst_TextAlign", "Ausricht.", 1140, 2460, 1650, true);
  label("lbl_Drop", "Drop-Down:", 2940, 1440, true);
  // The literal is split because a hex escape takes in all hex digits that follow: unsplit, the c
  // of "che" would become part of \xE4.
  forms::Control& dropButton = check("opt_DropButton", "Dropfl\xE4" "che", 4020, 1800);
  forms::Control& dropSeperate = check("opt_DropSeperate", "Geteilt", 4020, 2100);
  label("lbl_Special", "Spezial:", 3000, 2880, true);
  check("opt_RamSensitive", "Ramsens", 4020, 3240);
  combo("txt_Script", "Script", 4020, 3540, 1965, false);

  // The drop area must be on for a split button.
  own_.emplace_back(dropButton.Click.connect([this] {
    // During a fill the boxes must show the control's settings as they are, so the coupling waits.
    if (reading_ || ticked("opt_DropButton")) return;
    // If this assignment raises the other box's Click, its handler finds the box unticked and
    // returns, so the two can't call each other endlessly. The same holds the other way round.
    dispatch::let(input("opt_DropSeperate").self(), "Value", Variant(int16_t{0}));
  }));
  own_.emplace_back(dropSeperate.Click.connect([this] {
    if (reading_ || !ticked("opt_DropSeperate")) return;
    dispatch::let(input("opt_DropButton").self(), "Value", Variant(int16_t{1}));
  }));

  mdl_Tools::hFillTextAlign(input("lst_TextAlign").self());
  mdl_Tools::hFillButtonTexts(input("txt_Text").self());
  mdl_Tools::hFillButtonScripts(input("txt_Script").self());
  setChanged(false);
}

void pag_Button2::PropertyPage_SelectionChanged() {
  if (SelectedCount() == 0) return;
  const ObjectRef c = SelectedControls(0);
  // Set before the first box is touched: otherwise loading one drop-down setting could alter the
  // other.
  reading_ = true;
  showSwitch(c, "TEXTBORDER", "opt_TextBorder");
  guardedStep([&] { setTextOf("txt_Text", btnPageGet(c, "TEXT").toString()); });
  guardedStep([&] { mdl_Tools::hListSelect(input("lst_TextAlign").self(), btnPageGet(c, "TEXTALIGN").toLong()); });
  showSwitch(c, "DropButton", "opt_DropButton");
  showSwitch(c, "DropSeperate", "opt_DropSeperate");
  showSwitch(c, "RamSensitive", "opt_RamSensitive");
  guardedStep([&] { setTextOf("txt_Script", btnPageGet(c, "SCRIPT").toString()); });
  reading_ = false;
  setChanged(false);
}

void pag_Button2::PropertyPage_ApplyChanges() {
  for (int32_t i = 0; i < SelectedCount(); ++i) {
    const ObjectRef c = SelectedControls(i);
    // Each write has its own guard, so a control that refuses SCRIPT, for example, still gets the
    // other members.
    auto let = [&](const char* member, const Variant& v) { guardedStep([&] { dispatch::let(c, member, v); }); };
    let("TEXTBORDER", ticked("opt_TextBorder"));
    let("TEXT", textOf("txt_Text"));
    let("TEXTALIGN", mdl_Tools::hListValue(input("lst_TextAlign").self()));
    let("DropButton", ticked("opt_DropButton"));
    let("DropSeperate", ticked("opt_DropSeperate"));
    let("RamSensitive", ticked("opt_RamSensitive"));
    let("SCRIPT", textOf("txt_Script"));
  }
}

}  // namespace zrv::kavrin
