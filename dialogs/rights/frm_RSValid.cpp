/*
 * Shows the validity periods of a rights entry in a list and lets the user add, edit, delete,
 * activate and deactivate them, with a second window for one period's start and end. The list
 * window's buttons work directly on the shared period object vValid_, and the list is then rebuilt
 * from it. For an edit, editPeriod fills the public fields of the edit window, shows it and writes
 * the fields back into the period. Only the last period can be open, that is, run without an end.
 * Both windows take their OK and abort from the command bar and report the result in vOK.
 */
#include "dialogs/rights/frm_RSValid.h"

#include <string>

#include "classlib/rights/cls_RSUserLogon.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/Clock.h"
#include "platform/ThreadExit.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/ListView.h"
#include "platform/forms/SimpleControls.h"
#include "platform/window/User.h"

namespace zrv::gorvan {

namespace {

// The five buttons stand on the command bar (twips) and the list in the panel (pixels, the panel's
// scale).
constexpr const char* kValidDesign =
    "ZRVFORM 1\n"
    "Begin Form frm_RSValid\n"
    "  Caption = \"G\xFCltigkeit festlegen\"\n"
    "  BorderStyle = 3\n"
    "  MinButton = False\n"
    "  MaxButton = False\n"
    "  ShowInTaskbar = False\n"
    "  StartUpPosition = 2\n"
    "  Width = 6030\n"
    "  Height = 4845\n"
    "  Font = font(\"Tahoma\", 8.25, 400, False, False, False, 0)\n"
    "  Begin ZRV_Kavrin.ctl_CmdBar bar_Status\n"
    "    Align = 2\n"
    "    Height = 375\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons\n"
    "    Align = 4\n"
    "    Width = 1755\n"
    "    Begin ZRV_Kavrin.ctl_Button but_Add\n"
    "      Left = 180\n"
    "      Top = 1680\n"
    "      Width = 1455\n"
    "      Height = 375\n"
    "    End\n"
    "    Begin ZRV_Kavrin.ctl_Button but_Edit\n"
    "      Left = 180\n"
    "      Top = 2100\n"
    "      Width = 1455\n"
    "      Height = 375\n"
    "    End\n"
    "    Begin ZRV_Kavrin.ctl_Button but_Delete\n"
    "      Left = 180\n"
    "      Top = 2520\n"
    "      Width = 1455\n"
    "      Height = 375\n"
    "    End\n"
    "    Begin ZRV_Kavrin.ctl_Button but_Activate\n"
    "      Left = 180\n"
    "      Top = 3180\n"
    "      Width = 1455\n"
    "      Height = 375\n"
    "    End\n"
    "    Begin ZRV_Kavrin.ctl_Button but_Deactivate\n"
    "      Left = 180\n"
    "      Top = 3600\n"
    "      Width = 1455\n"
    "      Height = 375\n"
    "    End\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_Pannel ctl_Pannel1\n"
    "    Left = 120\n"
    "    Top = 120\n"
    "    Width = 4035\n"
    "    Height = 3855\n"
    "    Begin MSComctlLib.ListView list_Valid\n"
    "      Left = 8\n"
    "      Top = 8\n"
    "      Width = 253\n"
    "      Height = 237\n"
    "      View = 3\n"
    "      FullRowSelect = True\n"
    "      HideSelection = False\n"
    "      Begin ColumnHeader col_From\n"
    "        Text = \"Von\"\n"
    "      End\n"
    "      Begin ColumnHeader col_To\n"
    "        Text = \"Bis\"\n"
    "      End\n"
    "    End\n"
    "  End\n"
    "End\n";

// The check box has no caption of its own: it sits between the label "Bis:" and the end picker,
// ending at 540 + 210 = 750, just before the picker at 780. Both pickers show seconds, so a period
// is edited to the second.
constexpr const char* kValidEditDesign =
    "ZRVFORM 1\n"
    "Begin Form frm_RSValidEdit\n"
    "  Caption = \"G\xFCltigkeitsbereich \xE4ndern\"\n"
    "  BorderStyle = 3\n"
    "  ControlBox = False\n"
    "  MinButton = False\n"
    "  MaxButton = False\n"
    "  ShowInTaskbar = False\n"
    "  StartUpPosition = 2\n"
    "  Width = 5340\n"
    "  Height = 1500\n"
    "  Font = font(\"Tahoma\", 8.25, 400, False, False, False, 0)\n"
    "  Begin ZRV_Kavrin.ctl_CmdBar bar_Status\n"
    "    Align = 2\n"
    "    Height = 120\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons\n"
    "    Align = 4\n"
    "    Width = 1455\n"
    "  End\n"
    "  Begin Label lab_Caption(5)\n"
    "    Left = 120\n"
    "    Top = 165\n"
    "    Width = 615\n"
    "    Height = 255\n"
    "    BackStyle = 0\n"
    "    Caption = \"Von:\"\n"
    "  End\n"
    "  Begin MSComCtl2.DTPicker dat_From\n"
    "    Left = 780\n"
    "    Top = 120\n"
    "    Width = 2955\n"
    "    Height = 315\n"
    "    Format = 3\n"
    "    CustomFormat = \"yyyy-MM-dd, dddd  HH:mm:ss\"\n"
    "  End\n"
    "  Begin Label lab_Caption(4)\n"
    "    Left = 120\n"
    "    Top = 585\n"
    "    Width = 375\n"
    "    Height = 255\n"
    "    BackStyle = 0\n"
    "    Caption = \"Bis:\"\n"
    "  End\n"
    "  Begin CheckBox opt_Quitted\n"
    "    Left = 540\n"
    "    Top = 570\n"
    "    Width = 210\n"
    "    Height = 255\n"
    "    Caption = \"\"\n"
    "  End\n"
    "  Begin MSComCtl2.DTPicker dat_To\n"
    "    Left = 780\n"
    "    Top = 540\n"
    "    Width = 2955\n"
    "    Height = 315\n"
    "    Format = 3\n"
    "    CustomFormat = \"yyyy-MM-dd, dddd  HH:mm:ss\"\n"
    "  End\n"
    "End\n";

// The constant exists only for its initialiser, which enters the list window's factory under its
// name at program start. The edit window is not entered here; validEditWindow makes it.
[[maybe_unused]] const bool kValidRegistered =
    registerForm("frm_RSValid", [] { return ObjectRef(make<frm_RSValid>()); });

constexpr int32_t kRoundBorder = 70;  // ID_BS_Round
constexpr int32_t kFadeX = 2;         // ID_BorderFill_FadeX

// The command bar's button identifiers, upper-cased: "OK" or "ABORT" (anything else does nothing).
void runButton(RightsForm& pForm, const std::string& pButton) {
  // okCommand is virtual, so this one helper serves both windows and each runs its own OK.
  if (DialogForm::isCommand(pButton, "OK")) pForm.okCommand();
  else if (DialogForm::isCommand(pButton, "ABORT")) pForm.abortCommand();
}

}  // namespace

// ---- the edit window

ZRV_CLASS(frm_RSValidEdit, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  using C = frm_RSValidEdit;
  declareDialogFormMembers(c);
  // These fields are the whole exchange with editPeriod. vFrom, vTo and vClosed go in and, after
  // OK, come out changed; vCanOpen only goes in.
  c.field("vFrom", &C::vFrom);
  c.field("vTo", &C::vTo);
  c.field("vClosed", &C::vClosed);
  c.field("vCanOpen", &C::vCanOpen);
  c.field("vOK", &C::vOK);
}

const char* frm_RSValidEdit::design() { return kValidEditDesign; }

frm_RSValidEdit::frm_RSValidEdit() : RightsForm(kValidEditDesign) {}

// Hands out one edit window per thread and keeps it for the next call, so its fields still hold
// the values of the last edit and the caller has to set them anew. A window that was loaded but
// whose handle no longer exists is dropped and replaced; one not yet loaded is kept.
Ref<frm_RSValidEdit> validEditWindow() {
  thread_local ThreadObject<Ref<frm_RSValidEdit>> held;
  Ref<frm_RSValidEdit>& form = *held;
  if (form && form->loaded() && user::IsWindow(form->hWnd()) == 0) form.reset();
  if (!form) form = make<frm_RSValidEdit>();
  return form;
}

// Carries the fields into the controls. The order matters for the end picker: it first gets vTo,
// and for an open period the present time then replaces it.
void frm_RSValidEdit::rightsLoad() {
  auto& from = control<forms::DTPicker>("dat_From");
  auto& to = control<forms::DTPicker>("dat_To");
  auto& quitted = control<forms::CheckBox>("opt_Quitted");
  steps({[&] {
           sidebarButtons(control<kavrin::ctl_CmdBar>("bar_Buttons"));
           control<kavrin::ctl_CmdBar>("bar_Buttons").letbutHelp(false);
         },
         [&] {
           auto& status = control<kavrin::ctl_CmdBar>("bar_Status");
           status.letStyle(kavrin::ID_CmdBar_Status);
           status.letTEXT("");
         },
         [&] { from.setValue(Variant(vFrom)); }, [&] { to.setValue(Variant(vTo)); },
         [&] {
           // The tick means "has an end". A period that may not be open is ticked whatever vClosed
           // says; otherwise vClosed decides. With vCanOpen true and vClosed false the box is
           // empty and the end picker disabled.
           quitted.setValue(vCanOpen ? (vClosed ? 1 : 0) : 1);
           quittedRule();
         },
         [&] {
           // For an open period editPeriod leaves vTo unset, so the picker would show the end of
           // an earlier edit. The present time is offered instead, ready for when the user ticks
           // the box.
           if (!vClosed) to.setValue(Variant(clock::now()));
         },
         [&] { quitted.setEnabled(vCanOpen); }});
}

// The end can be typed only while the box is ticked. Called at load and on each click of the box,
// so picker and box stay in step.
void frm_RSValidEdit::quittedRule() {
  control<forms::DTPicker>("dat_To").setEnabled(control<forms::CheckBox>("opt_Quitted").Value() == 1);
}

void frm_RSValidEdit::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "bar_Buttons") {
    if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl))
      handle(bar->ClickButton, [this](std::string& pButton) { runButton(*this, pButton); });
  } else if (name == "opt_Quitted") {
    handle(pControl.Click, [this] { quittedRule(); });
  }
}

// This is the only place where the window's input reaches the fields, so after an abort they still
// hold what the caller put in. vTo is taken even when the picker is disabled; it counts only if
// vClosed is true.
void frm_RSValidEdit::okCommand() {
  vFrom = control<forms::DTPicker>("dat_From").Value().toDate();
  vTo = control<forms::DTPicker>("dat_To").Value().toDate();
  vClosed = control<forms::CheckBox>("opt_Quitted").Value() == 1;
  vOK = true;
  finish();
}

void frm_RSValidEdit::abortResult() { vOK = false; }

// ---- the list window

ZRV_CLASS(frm_RSValid, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  using C = frm_RSValid;
  declareDialogFormMembers(c);
  c.field("vOK", &C::vOK);
  c.propSet("vValid", &C::vValidObject, &C::setvValid);
}

const char* frm_RSValid::design() { return kValidDesign; }

frm_RSValid::frm_RSValid() : RightsForm(kValidDesign) {}

ObjectRef frm_RSValid::vValidObject() { return vValid_; }
// Has to be called before the window loads if the caller's periods are to be shown, because
// rightsLoad makes its own object when none is set.
void frm_RSValid::setvValid(const ObjectRef& pValue) {
  setMemberObject(vValid_, pValue, "vValid");
}

forms::ListView& frm_RSValid::list_Valid() { return control<forms::ListView>("list_Valid"); }

// Everything after the first line relies on vValid_ being set: hFillList and the button methods
// use it without a check.
void frm_RSValid::rightsLoad() {
  // Without periods of its caller the window works on its own.
  if (!vValid_) vValid_ = make<stavik::cls_RSUserValid>();
  struct Button {
    const char* name;
    const char* text;
    const char* icon;
  };
  // The design gives these buttons only their places; text and icon come from here. The names have
  // to match both the design and connectControl. The first three icons join two paths with "#",
  // the calendar and an overlay that tells the actions apart.
  static constexpr Button kButtons[] = {
      {"but_Add", "&Neu", "Ico\\20\\Abstract\\Time\\Calendar.ico#ico\\20\\overlay\\add.ico"},
      {"but_Edit", "&\xC4" "ndern", "Ico\\20\\Abstract\\Time\\Calendar.ico#ico\\20\\overlay\\edit.ico"},
      {"but_Delete", "&L\xF6schen", "Ico\\20\\Abstract\\Time\\Calendar.ico#ico\\20\\overlay\\remove.ico"},
      {"but_Activate", "&Aktivieren", "Ico\\20\\Abstract\\Security\\Lock - Open.ico"},
      {"but_Deactivate", "&Deaktivieren", "Ico\\20\\Abstract\\Security\\Lock - Closed.ico"},
  };
  steps({[&] {
           // Wider than the other bars: it holds the five buttons too.
           auto& bar = control<kavrin::ctl_CmdBar>("bar_Buttons");
           sidebarButtons(bar);
           bar.letFixedSize(false);
           // Leaves room for the buttons, which reach to 180 + 1455 = 1635.
           bar.setWidth(1755);
         },
         [&] {
           auto& status = control<kavrin::ctl_CmdBar>("bar_Status");
           status.letStyle(kavrin::ID_CmdBar_Status);
           status.letTEXT("Legen Sie hier fest, f\xFCr welchen Zeitraum der Eintrag g\xFCltig ist");
         },
         [&] {
           for (const Button& b : kButtons) {
             auto& button = control<kavrin::ctl_Button>(b.name);
             button.letTEXT(b.text);
             button.letPICTUREICON(b.icon);
             button.letBORDERSTYLE(kRoundBorder);
             button.letBorderFill(kFadeX);
           }
         },
         [&] {
           forms::ListView& list = list_Valid();
           auto columns = list.ColumnHeadersObject();
           const int32_t n = columns->Count();
           const float twipsPerPixel = forms::screenObject()->TwipsPerPixelX();
           for (int32_t i = 1; i <= n; ++i)
             columns->Item(Variant(i))->setWidth((list.Width() - 26 * twipsPerPixel) / static_cast<float>(n));
         }});
  vOK = false;
  hFillList();
}

// Rebuilds the list from nothing, so the selection is not carried over. Periods count from 1, and
// with none the list stays empty.
void frm_RSValid::hFillList() {
  forms::ListView& list = list_Valid();
  list.clearItems();
  const int32_t n = vValid_->count();
  for (int32_t i = 1; i <= n; ++i) {
    auto row = list.addItem(Variant::missing(), Variant::missing(), Variant(Variant(vValid_->ITEMFROM(i)).toString()),
                            Variant::missing(), Variant::missing());
    // With three periods and the last one running, row 3 shows "Heute" as its end while rows 1 and
    // 2 show their stored ends. If the last one is not running, row 3 shows its stored end too.
    const bool open = i >= n && vValid_->ACTIVATED();
    row->setSubItems(1, open ? std::string("Heute") : Variant(vValid_->ITEMTO(i)).toString());
    // The tag is the period's number, which selectedPeriod reads back. It is a position, so a list
    // not rebuilt after a removal could point at the wrong period.
    row->setTag(Variant(std::to_string(i)));
  }
}

// Returns the number of the selected period, 1 to count(), or 0 after telling the user to choose
// one. No selection, a tag that is not a number and a number out of range all end in that same
// message, so callers just stop on 0.
int32_t frm_RSValid::selectedPeriod() {
  auto row = std::dynamic_pointer_cast<forms::ListItem>(list_Valid().SelectedItem());
  int32_t i = 0;
  if (row) {
    try {
      i = std::stoi(row->Tag().toString());
    } catch (const std::exception&) {
      i = 0;
    }
  }
  if (i < 1 || i > vValid_->count()) {
    mdl_CoreDevWrapper::hDialog()->ERRMSG("Sie m\xFCssen erst einen G\xFCltigkeitsbereich ausw\xE4hlen!", "");
    return 0;
  }
  return i;
}

// ACTIVATE has to come last, as the other order would end the new period at once. Unlike
// activatePeriod, this ends a running period before starting one.
void frm_RSValid::addPeriod() {
  vValid_->DEACTIVATE(Date());
  vValid_->ACTIVATE(Date());
  hFillList();
}

void frm_RSValid::activatePeriod() {
  vValid_->ACTIVATE(Date());
  hFillList();
}

void frm_RSValid::deactivatePeriod() {
  vValid_->DEACTIVATE(Date());
  hFillList();
}

void frm_RSValid::deletePeriod() {
  const int32_t i = selectedPeriod();
  if (i == 0) return;
  vValid_->REMOVE(i);
  hFillList();
}

// Also reached by a double click on the list. The period's state is worked out before the window
// is shown, by the same rule as in hFillList.
void frm_RSValid::editPeriod() {
  const int32_t i = selectedPeriod();
  if (i == 0) return;
  const int32_t n = vValid_->count();
  const bool open = i >= n && vValid_->ACTIVATED();
  Ref<frm_RSValidEdit> edit = validEditWindow();
  edit->vFrom = vValid_->ITEMFROM(i);
  if (open) {
    edit->vClosed = false;
  } else {
    edit->vTo = vValid_->ITEMTO(i);
    edit->vClosed = true;
  }
  // With three periods, number 3 may be left open or closed, while number 2 comes up with the box
  // ticked and locked.
  edit->vCanOpen = i == n;
  edit->vOK = false;
  // The lines below read the window's answer, so they count on this call returning only when the
  // dialog is finished.
  edit->SHOW(Variant(int16_t{1}), Variant::missing());
  // Runs after an abort too, but the fields are then unchanged and the same values are written
  // back. Only the rebuild of the list depends on vOK.
  vValid_->letITEMFROM(i, edit->vFrom);
  // Ticking the box on a running last period brings vClosed back as true, and the chosen end is
  // stored. Clearing it on an ended last period leads to REACTIVATE; a period already running
  // needs nothing.
  if (edit->vClosed) {
    vValid_->letITEMTO(i, edit->vTo);
  } else if (i == vValid_->count() && !vValid_->ACTIVATED()) {
    // Only the last period can be open again; an earlier one keeps its end.
    vValid_->REACTIVATE();
  }
  if (edit->vOK) hFillList();
}

// Binds each control by its design name. The cast to the expected type guards the access to the
// button events, so a control of another type is left unbound.
void frm_RSValid::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "bar_Buttons") {
    if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl))
      handle(bar->ClickButton, [this](std::string& pButton) { runButton(*this, pButton); });
  } else if (name == "list_Valid") {
    handle(pControl.DblClick, [this] { editPeriod(); });
  } else if (auto* b = dynamic_cast<kavrin::ctl_Button*>(&pControl)) {
    if (name == "but_Add") handle(b->Clicked, [this] { addPeriod(); });
    else if (name == "but_Edit") handle(b->Clicked, [this] { editPeriod(); });
    else if (name == "but_Delete") handle(b->Clicked, [this] { deletePeriod(); });
    else if (name == "but_Activate") handle(b->Clicked, [this] { activatePeriod(); });
    else if (name == "but_Deactivate") handle(b->Clicked, [this] { deactivatePeriod(); });
  }
}

void frm_RSValid::okCommand() {
  // Set before finish, so that whoever goes on after the window closes already finds the result.
  vOK = true;
  finish();
}

void frm_RSValid::abortResult() { vOK = false; }

}  // namespace zrv::gorvan
