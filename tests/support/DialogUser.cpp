/*
 * Plays the user for forms shown in headless tests. The dialog bridge calls seen() with a form,
 * which is recorded and, if modal and carrying a parameter block, handed to the next queued
 * action. File windows draw from one queue and other modal forms from another, so a test must
 * queue its answers before the form shows. choose, enter, press and chooseFile only queue; the
 * functions that take a form act on it at once through the test driver.
 */
#include "tests/support/DialogUser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <memory>

#include "classlib/tools/mdl_Dialog.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"

namespace zrv::test::DialogUser {

namespace {

struct State {
  std::deque<Action> actions;
  std::deque<Action> fileActions;
  int32_t messageAnswer = 0;
  std::vector<Shown> shown;
  std::vector<Shown> windows;
  std::function<void(forms::Form&)> watcher;
};

State& state() {
  // One state per thread: an action queued on one thread is never taken by a form shown on
  // another.
  thread_local State s;
  return s;
}

// The code is matched as decimal text against the button's Tag, so 6 finds a visible but_Sel
// tagged "6".
bool hasButton(forms::Form& pForm, int32_t pCode) {
  for (int16_t i = 0; i < 3; ++i) {
    const forms::Control* b = pForm.findControl("but_Sel", i);
    if (b != nullptr && b->Visible() && b->Tag() == std::to_string(pCode)) return true;
  }
  return false;
}

void seen(const ObjectRef& pForm) {
  auto* form = dynamic_cast<forms::Form*>(pForm.get());
  if (form == nullptr) return;
  Ref<stavik::cls_Connect> block;
  try {
    // If the property can't be read or holds another type, block stays null; the form is still
    // recorded.
    block = std::dynamic_pointer_cast<stavik::cls_Connect>(dispatch::get(pForm, "CONNECT").toObject());
  } catch (const std::exception&) {
  }
  State& s = state();
  if (!form->shownModally()) {
    s.windows.push_back({form->Name(), block, pForm});
    return;
  }
  s.shown.push_back({form->Name(), block, pForm});
  if (s.watcher) s.watcher(*form);
  // Returns before either queue is touched, so a form without a block uses up no answer.
  if (!block) return;
  if (form->Name() == "frm_DialogFile") {
    if (s.fileActions.empty()) return;
    // Taken off the queue before it runs: an action may show another form, which re-enters seen()
    // and must find the next action, not this one.
    Action action = std::move(s.fileActions.front());
    s.fileActions.pop_front();
    action(*form, *block);
    return;
  }
  // A queued action goes before the standing answer, which is not used up. hasButton is asked
  // first because chooseMessage reports a test failure when no button matches.
  if (!s.actions.empty()) {
    Action action = std::move(s.actions.front());
    s.actions.pop_front();
    action(*form, *block);
  } else if (form->Name() == "frm_DialogMessage" && s.messageAnswer != 0 && hasButton(*form, s.messageAnswer)) {
    chooseMessage(*form, s.messageAnswer);
  }
}

// Installed for the main thread of every program that links this file.
class DialogUserEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { install(); }
};
// Registered during static initialisation, before the tests run; googletest owns and deletes the
// environment.
[[maybe_unused]] ::testing::Environment* const dialogUserEnvironment =
    ::testing::AddGlobalTestEnvironment(new DialogUserEnvironment);

}  // namespace

void install() { stavik::mdl_Dialog::hSetHeadlessUser(&seen); }
void answer(Action pAction) { state().actions.push_back(std::move(pAction)); }
void answerMessages(int32_t pCode) { state().messageAnswer = pCode; }
void watch(std::function<void(forms::Form&)> pWatcher) { state().watcher = std::move(pWatcher); }
const std::vector<Shown>& shown() { return state().shown; }

// Searches from the newest entry back. Null means either no such form or one recorded without a
// block.
Ref<stavik::cls_Connect> last(const std::string& pFormName) {
  const auto& all = state().shown;
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->name == pFormName) return it->block;
  return nullptr;
}

const std::vector<Shown>& windows() { return state().windows; }

ObjectRef lastWindow(const std::string& pFormName) {
  const auto& all = state().windows;
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->name == pFormName) return it->form;
  return nullptr;
}

void reset() {
  // Also drops the held forms and blocks, so references to entries of shown() or windows() end
  // here.
  state() = State();
  install();
}

void chooseMessage(forms::Form& pForm, int32_t pCode) {
  for (int16_t i = 0; i < 3; ++i) {
    forms::Control* b = pForm.findControl("but_Sel", i);
    if (b == nullptr || !b->Visible() || b->Tag() != std::to_string(pCode)) continue;
    forms::TestDriver::click(pForm.Name() + ".but_Sel(" + std::to_string(i) + ")");
    return;
  }
  ADD_FAILURE() << "the message box has no button answering " << pCode;
}

void enterText(forms::Form& pForm, const std::string& pText) {
  forms::Control* field = pForm.findControl("txt_Input");
  // The two-field form has no txt_Input, so its first field is tried next.
  if (field == nullptr) field = pForm.findControl("txt_InputA");
  auto* box = dynamic_cast<forms::TextBox*>(field);
  if (box == nullptr) {
    ADD_FAILURE() << pForm.Name() << " has no input field";
    return;
  }
  box->SetFocus();
  // Emptied first, since typing would otherwise add to the text already there.
  box->setText("");
  // Several lines come in as pasted; a line is typed.
  if (pText.find_first_of("\r\n") != std::string::npos) box->setText(pText);
  else forms::TestDriver::type(pForm.Name() + "." + box->Name(), pText);
  pressSidebar(pForm, 'O');
}

void pressSidebar(forms::Form& pForm, char pLetter) {
  forms::Control* bar = pForm.findControl("ctl_Sidebar");
  if (bar == nullptr) {
    ADD_FAILURE() << pForm.Name() << " has no sidebar";
    return;
  }
  // Alt with the letter, the way access keys reach the bar.
  forms::TestDriver::keys("%" + std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(pLetter)))));
}

void pressAbort(forms::Form& pForm) {
  pForm.SetFocus();
  forms::TestDriver::keys("%a");
  // Gives the abort up to five rounds of event handling, fewer once yield() returns false.
  for (int i = 0; i < 5 && EventLoop::current().yield(); ++i) {
  }
}

void answerFile(Action pAction) { state().fileActions.push_back(std::move(pAction)); }

namespace {
// Sends the letter as given, unlike pressSidebar, so callers pass it in lower case.
void pressBar(forms::Form& pForm, char pLetter) {
  if (pForm.findControl("bar_Buttons") == nullptr) {
    ADD_FAILURE() << pForm.Name() << " has no command bar";
    return;
  }
  forms::TestDriver::keys("%" + std::string(1, pLetter));
}
}  // namespace

void pickFile(forms::Form& pForm, const std::string& pFile) {
  auto* box = dynamic_cast<forms::ComboBox*>(pForm.findControl("txt_Filename"));
  if (box == nullptr) {
    ADD_FAILURE() << pForm.Name() << " has no name box";
    return;
  }
  box->SetFocus();
  box->setText("");
  forms::TestDriver::type(pForm.Name() + ".txt_Filename", pFile);
  pressBar(pForm, 'o');
}

void abortFile(forms::Form& pForm) {
  pForm.SetFocus();
  pressBar(pForm, 'a');
}

void chooseFile(const std::string& pFile) {
  // The name is captured by value because the action runs after chooseFile has returned.
  answerFile([pFile](forms::Form& f, stavik::cls_Connect&) {
    if (pFile.empty()) abortFile(f);
    else pickFile(f, pFile);
  });
}

void choose(int32_t pCode) {
  answer([pCode](forms::Form& f, stavik::cls_Connect&) { chooseMessage(f, pCode); });
}
void enter(const std::string& pText) {
  answer([pText](forms::Form& f, stavik::cls_Connect&) { enterText(f, pText); });
}
void press(char pLetter) {
  answer([pLetter](forms::Form& f, stavik::cls_Connect&) { pressSidebar(f, pLetter); });
}

}  // namespace zrv::test::DialogUser
