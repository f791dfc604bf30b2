// The platform's modal message box. Who shows it is replaceable: the forms layer puts its own
// message box there once a form loads, tests put a recorder; until then the box is written to
// standard error as "[caption] text" and answered with its default button (MB_DEFBUTTON1-3, the
// first when the set has no such button), as a user who presses Enter would. A presenter that
// answers 0 showed nothing and leaves the box to that form (the forms layer does so where nobody
// could answer: headless, with no test driver waiting). While a presenter runs, messageBoxOwner()
// is the owner window MessageBoxA was given, which a box is modal to and centred on.
#pragma once

#include <functional>
#include <string>

#include "platform/draw/Gdi.h"

namespace zrv::user {

inline constexpr gdi::UINT MB_OK = 0x0;
inline constexpr gdi::UINT MB_OKCANCEL = 0x1;
inline constexpr gdi::UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr gdi::UINT MB_YESNOCANCEL = 0x3;
inline constexpr gdi::UINT MB_YESNO = 0x4;
inline constexpr gdi::UINT MB_RETRYCANCEL = 0x5;
inline constexpr gdi::UINT MB_CANCELTRYCONTINUE = 0x6;
inline constexpr gdi::UINT MB_TYPEMASK = 0xF;
inline constexpr gdi::UINT MB_ICONHAND = 0x10;
inline constexpr gdi::UINT MB_ICONQUESTION = 0x20;
inline constexpr gdi::UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr gdi::UINT MB_ICONASTERISK = 0x40;
inline constexpr gdi::UINT MB_ICONMASK = 0xF0;
inline constexpr gdi::UINT MB_DEFBUTTON1 = 0x000;
inline constexpr gdi::UINT MB_DEFBUTTON2 = 0x100;
inline constexpr gdi::UINT MB_DEFBUTTON3 = 0x200;
inline constexpr gdi::UINT MB_DEFBUTTON4 = 0x300;
inline constexpr gdi::UINT MB_DEFMASK = 0xF00;
inline constexpr gdi::UINT MB_APPLMODAL = 0x0000;
inline constexpr gdi::UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr gdi::UINT MB_TASKMODAL = 0x2000;
inline constexpr gdi::UINT MB_HELP = 0x4000;
inline constexpr gdi::UINT MB_NOFOCUS = 0x8000;
inline constexpr gdi::UINT MB_SETFOREGROUND = 0x10000;
inline constexpr gdi::UINT MB_DEFAULT_DESKTOP_ONLY = 0x20000;
inline constexpr gdi::UINT MB_TOPMOST = 0x40000;
inline constexpr gdi::UINT MB_RIGHT = 0x80000;
inline constexpr gdi::UINT MB_RTLREADING = 0x100000;
inline constexpr gdi::UINT MB_SERVICE_NOTIFICATION = 0x200000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDTRYAGAIN = 10;
// What a box's Help button sends its owner.
inline constexpr gdi::UINT WM_HELP = 0x0053;
inline constexpr int IDCONTINUE = 11;

// Shows the box and answers the button pressed (IDOK ...).
int MessageBoxA(gdi::HWND owner, const char* text, const char* caption, gdi::UINT type);

// Who shows message boxes from now on (text, caption, type -> answer); an empty function puts
// the standard-error presenter back.
using MessageBoxPresenter = std::function<int(const std::string& text, const std::string& caption, gdi::UINT type)>;
void setMessageBoxPresenter(MessageBoxPresenter presenter);
// Installs the presenter only when none is (the standard-error one is in use); true when it did.
bool setMessageBoxPresenterIfNone(MessageBoxPresenter presenter);
// The owner of the box a presenter is showing on this thread (0 for none, and outside
// MessageBoxA).
gdi::HWND messageBoxOwner();

}  // namespace zrv::user
