/*
 * Shows dialog forms and keeps a headless modal one from waiting for ever. SHOW posts a watch to
 * the event loop before the modal show blocks; the watch offers the form to the headless user,
 * then posts itself again until the form is closed or nothing is left to answer it. The remaining
 * functions are small helpers for the handlers of derived forms.
 */
#include "dialogs/common/DialogForm.h"

#include <cstdio>
#include <exception>

#include "classlib/collections/cls_CollectionValues.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/tools/mdl_Tools.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "dialogs/common/mdl_Tools.h"
#include "platform/EventLoop.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/Backend.h"

namespace zrv::gorvan {

ZRV_CLASS(DialogForm, "ZRV_Gorvan", ClassKind::NotCreatable, "") { declareDialogFormMembers(c); }

DialogForm::DialogForm(std::string_view designText) : Form(designText) {}

Ref<stavik::cls_Connect> DialogForm::CONNECT() {
  // After setCONNECT with null, the next read makes a fresh block.
  if (!connect_) connect_ = make<stavik::cls_Connect>();
  return connect_;
}

void DialogForm::SHOW(const Variant& Modal, const Variant& OwnerForm) {
  const bool modal = !Modal.isMissing() && !Modal.isEmpty() && Modal.toLong() != 0;
  beforeShow(modal);
  if (modal && user::backend().name() == "headless") {
    // Cleared for each modal show, so a form shown a second time is offered again.
    offeredToUser_ = false;
    watchUnanswered();
  }
  Show(Modal, OwnerForm);
  // Headless, the user is told of a window shown without waiting too; it answers nothing there.
  if (!modal && user::backend().name() == "headless") {
    if (const auto& user = stavik::mdl_Dialog::headlessUser()) user(self());
  }
}

void DialogForm::watchUnanswered() {
  // The weak link keeps a pending watch from holding the form alive; once the form is gone,
  // unloaded or no longer modal, the watch ends.
  WeakLink<DialogForm> me(selfAs<DialogForm>());
  EventLoop::current().post([me] {
    const Ref<DialogForm> form = me.get();
    if (!form || !form->loaded() || !form->shownModally()) return;
    if (const auto& user = stavik::mdl_Dialog::headlessUser(); user && !form->offeredToUser_) {
      form->offeredToUser_ = true;
      user(form);
      // With the flag now set, the next turn skips the offer and goes on to the checks below.
      if (form->loaded() && form->shownModally()) form->watchUnanswered();
      return;
    }
    // A form its own handler opened (a question, an error) is up over it: that one is being
    // answered, and closing this one under it would lose what the handler goes on with.
    if (forms::modalForm() != form.get()) return form->watchUnanswered();
    if (forms::TestDriver::waiting()) return form->watchUnanswered();
    std::fprintf(stderr, "dialog %s: nothing to answer it here, closed unanswered\n", form->Name().c_str());
    try {
      form->cancelUnanswered();
    } catch (const std::exception&) {
    }
    // Fallback for a cancelUnanswered that threw or left the form open: without it the modal show
    // would not return.
    if (form->loaded() && form->shownModally()) form->unloadForm(forms::vbFormCode);
  });
}

void DialogForm::cancelUnanswered() { unloadForm(forms::vbFormCode); }

void DialogForm::steps(std::initializer_list<std::function<void()>> pSteps) {
  for (const auto& step : pSteps) {
    try {
      step();
    } catch (const std::exception&) {
      // The step stays undone; the handler goes on with the next one.
    }
  }
}

void DialogForm::sidebarButtons(kavrin::ctl_CmdBar& pBar) {
  // All the settings form a single step, so one that throws also skips those after it, and the
  // caller sees no exception.
  steps({[&] {
    pBar.letbutOk(true);
    pBar.letbutAbort(true);
    pBar.letbutHelp(true);
    pBar.letbutPrev(false);
    pBar.letbutNext(false);
    pBar.letStyle(kavrin::ID_CmdBar_Sidebar);
    pBar.letFixedSize(true);
  }});
}

// Only pGiven is upper-cased; a pUpperName such as "Ok" would never match.
bool DialogForm::isCommand(std::string_view pGiven, std::string_view pUpperName) { return upper(pGiven) == pUpperName; }

std::string DialogForm::localText(std::string_view pGerman, std::string_view pEnglish) {
  return stavik::mdl_Tools::hLocalText(pGerman, pEnglish);
}

void DialogForm::localizeForm() { mdl_Tools::hLocalizeForm(self(), localTexts()); }

const Ref<stavik::cls_CollectionValues>& DialogForm::localTexts() {
  if (!localTexts_) localTexts_ = make<stavik::cls_CollectionValues>();
  return localTexts_;
}

float DialogForm::pixelsX(double pPixels) {
  // At 15 twips to the pixel, 8 pixels give 120.
  return static_cast<float>(pPixels * forms::screenObject()->TwipsPerPixelX());
}

float DialogForm::pixelsY(double pPixels) {
  return static_cast<float>(pPixels * forms::screenObject()->TwipsPerPixelY());
}

}  // namespace zrv::gorvan
