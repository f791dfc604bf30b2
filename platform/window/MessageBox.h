// The platform's modal message box. Who shows it is replaceable: the forms layer puts its own
// message box there once a form loads, tests put a recorder; until then the box is written to
// standard error as "[caption] text" and answered with its first button, as a user who presses
// Enter would. A presenter that answers 0 showed nothing and leaves the box to that form (the
// forms layer does so where nobody could answer: headless, with no test driver waiting).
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
inline constexpr gdi::UINT MB_TYPEMASK = 0xF;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows the box and answers the button pressed (IDOK ...).
int MessageBoxA(gdi::HWND owner, const char* text, const char* caption, gdi::UINT type);

// Who shows message boxes from now on (text, caption, type -> answer); an empty function puts
// the standard-error presenter back.
using MessageBoxPresenter = std::function<int(const std::string& text, const std::string& caption, gdi::UINT type)>;
void setMessageBoxPresenter(MessageBoxPresenter presenter);
// Installs the presenter only when none is (the standard-error one is in use); true when it did.
bool setMessageBoxPresenterIfNone(MessageBoxPresenter presenter);

}  // namespace zrv::user
