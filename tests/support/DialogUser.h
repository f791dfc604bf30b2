// The user of the dialog library's message and input forms in headless tests: it answers the
// forms the dialog front shows as a user would (a click on the message button with the wanted
// code, text typed into the field and the sidebar's OK, Abort or Help pressed by its access
// letter) and keeps every form it saw with its parameter block, in order.
//
// It stands in for the user through the dialog bridge's headless user (mdl_Dialog::hSetHeadlessUser),
// which each form offers itself to once per modal showing, before any test driver step, and a
// window shown without waiting once it shows (kept, nothing answered). A form with no action
// queued keeps its unanswered close: a message box answers its first button (or the standing
// answer of answerMessages), an input form closes with choice 0.
//
// The class library's test programs install it for their main thread (DialogUser.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Declare.h"

namespace zrv::forms {
class Form;
}
namespace zrv::stavik {
class cls_Connect;
}

namespace zrv::test::DialogUser {

using Action = std::function<void(forms::Form& pForm, stavik::cls_Connect& pBlock)>;

// The forms seen, by name, with the block each was given and the form itself.
struct Shown {
  std::string name;
  Ref<stavik::cls_Connect> block;
  ObjectRef form;
};

// Installs the user for the calling thread (again after reset, nothing else).
void install();
// What the user does on the next form shown (queued, in order, whatever the form).
void answer(Action pAction);
// The code every later message box answers when no action is queued and it has a button of that
// code (else, as with 0, its first button).
void answerMessages(int32_t pCode);
// Every form shown modally since the last reset, in order; the block of the last one of that name.
const std::vector<Shown>& shown();
Ref<stavik::cls_Connect> last(const std::string& pFormName);
// The windows shown without waiting (the progress window), in order; the last one of that name
// (kept after it unloaded), Nothing when none.
const std::vector<Shown>& windows();
ObjectRef lastWindow(const std::string& pFormName);
// Called with every form shown modally, before its answer (empty removes it).
void watch(std::function<void(forms::Form& pForm)> pWatcher);
// Forgets the forms seen, the queued actions, the standing answer and the watcher.
void reset();

// ---- actions ----------------------------------------------------------------------------------
// The message box: clicks the visible button whose code is pCode (a failure when there is none).
void chooseMessage(forms::Form& pForm, int32_t pCode);
// The input forms: the field's text replaced by pText (the first field of the two-field form),
// typed, or pasted when it has several lines; then OK.
void enterText(forms::Form& pForm, const std::string& pText);
// Presses OK ("O"), Abort ("A") or Help ("H") of an input form's sidebar by its access key
// (Alt and the letter).
void pressSidebar(forms::Form& pForm, char pLetter);

// The progress window: the sidebar's abort command, by its access key.
void pressAbort(forms::Form& pForm);

// ---- the file window ------------------------------------------------------------------------
// What the user does on the next file window ("frm_DialogFile") shown: a queue of its own, apart
// from the actions above, which the file window never takes. A file window with nothing queued
// here closes unanswered (no file chosen).
void answerFile(Action pAction);
// Types the name (a full name, or one the window reads against its folder) into the name box and
// presses OK by its access key; the window takes it and closes.
void pickFile(forms::Form& pForm, const std::string& pFile);
// Presses Abort by its access key.
void abortFile(forms::Form& pForm);
// The same as queued answers: an empty name aborts.
void chooseFile(const std::string& pFile);

// The same as queued answers.
void choose(int32_t pCode);
void enter(const std::string& pText);
void press(char pLetter);

}  // namespace zrv::test::DialogUser
