// The platform's message box and input box: small modal forms of our own, shown in a nested loop
// until they are answered.
//
// MsgBox shows a prompt (lines broken at CR LF or LF, long lines wrapped) with an icon and one of
// six button sets and answers which button closed it. Enter clicks the default button, Esc and the
// close box answer Cancel where the set has one (OK for the OK-only box); the sets without
// (Yes/No, Abort/Retry/Ignore) ignore both, as the platform's do. InputBox asks for one line of
// text and answers it, or "" when cancelled.
//
// The title defaults to the Title of the calling module's application object, so a library's box
// carries the library's title and a program's the program's.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Variant.h"

namespace zrv::forms {

enum MsgBoxStyle : int32_t {
  vbOKOnly = 0,
  vbOKCancel = 1,
  vbAbortRetryIgnore = 2,
  vbYesNoCancel = 3,
  vbYesNo = 4,
  vbRetryCancel = 5,
  vbCritical = 16,
  vbQuestion = 32,
  vbExclamation = 48,
  vbInformation = 64,
  vbDefaultButton1 = 0,
  vbDefaultButton2 = 256,
  vbDefaultButton3 = 512,
  vbDefaultButton4 = 768,
  vbApplicationModal = 0,
  vbSystemModal = 4096,
  vbMsgBoxHelpButton = 16384,
  vbMsgBoxSetForeground = 65536,
  vbMsgBoxRight = 524288,
  vbMsgBoxRtlReading = 1048576,
};

enum MsgBoxResult : int16_t { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// The form names the test driver looks for.
inline constexpr const char* kMessageBoxFormName = "MessageBoxForm";
inline constexpr const char* kInputBoxFormName = "InputBoxForm";

// Buttons: the sum of a button set (0-5), an icon (16, 32, 48, 64), a default button (0, 256, 512,
// 768) and the modality and alignment flags. A button set above 5, an icon other than those four
// or a default button past the set's last raises 5. Title: Missing (or Empty) for the application's
// title.
int16_t MsgBox(const std::string& prompt, int32_t buttons = vbOKOnly, const Variant& title = Variant::missing());

// Puts MsgBox behind the window layer's MessageBoxA, unless a presenter is installed there already
// (Form loading calls it, so a process that never loads a form keeps the standard-error box). In
// a headless run the box is shown only while a test driver on the thread has steps queued, and
// is closed unanswered (the standard-error box then answers) once none has: nothing waits for a
// user who is not there.
void installMessageBoxPresenter();

// XPos, YPos: the box's top left corner on the screen in twips; Missing centres it horizontally
// and puts it a third of the way down.
std::string InputBox(const std::string& prompt, const Variant& title = Variant::missing(),
                     const std::string& defaultText = std::string(), const Variant& xPos = Variant::missing(),
                     const Variant& yPos = Variant::missing());

}  // namespace zrv::forms
