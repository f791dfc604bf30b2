/*
 * Hands a message box to a replaceable function, or writes it to standard error and works out the
 * answer when none is set or it returns 0. One mutex guards that function for all threads; the
 * owner window is kept per thread.
 */
#include "platform/window/MessageBox.h"

#include <cstdio>
#include <iterator>
#include <mutex>

#include "platform/Text.h"

namespace zrv::user {
namespace {

std::mutex& presenterMutex() {
  static std::mutex m;
  return m;
}

MessageBoxPresenter& presenter() {
  static MessageBoxPresenter p;
  return p;
}

thread_local gdi::HWND tOwner = 0;

// The answer of Enter: the default button of the set, the first when it has no such button.
int defaultAnswer(gdi::UINT type) {
  static constexpr int kSets[][3] = {{IDOK, 0, 0},          {IDOK, IDCANCEL, 0},      {IDABORT, IDRETRY, IDIGNORE},
                                     {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, 0},       {IDRETRY, IDCANCEL, 0},
                                     {IDCANCEL, IDTRYAGAIN, IDCONTINUE}};
  const gdi::UINT set = type & MB_TYPEMASK;
  const int* answers = kSets[set < std::size(kSets) ? set : 0];
  // MB_YESNO | MB_DEFBUTTON2 (0x104) gives set 4 and n 1, so IDNO; MB_DEFBUTTON4 gives n 3, past
  // the row, so the first answer.
  const gdi::UINT n = (type & MB_DEFMASK) >> 8;
  return n < 3 && answers[n] != 0 ? answers[n] : answers[0];
}

}  // namespace

gdi::HWND messageBoxOwner() { return tOwner; }

int MessageBoxA(gdi::HWND owner, const char* text, const char* caption, gdi::UINT type) {
  const std::string t = text ? text : "";
  const std::string c = caption ? caption : "";
  MessageBoxPresenter show;
  {
    // Copied so that the presenter runs unlocked and may itself open a box or replace the
    // presenter.
    std::lock_guard lock(presenterMutex());
    show = presenter();
  }
  if (show) {
    const gdi::HWND outer = tOwner;
    tOwner = owner;
    // Also runs on an exception; after a nested box the outer one has its owner back.
    struct Restore {
      gdi::HWND outer;
      ~Restore() { tOwner = outer; }
    } restore{outer};
    if (const int answer = show(t, c, type); answer != 0) return answer;
  }
  std::fprintf(stderr, "[%s] %s\n", toUtf8(c).c_str(), toUtf8(t).c_str());
  return defaultAnswer(type);
}

void setMessageBoxPresenter(MessageBoxPresenter p) {
  std::lock_guard lock(presenterMutex());
  presenter() = std::move(p);
}

bool setMessageBoxPresenterIfNone(MessageBoxPresenter p) {
  // Test and store share one lock, so of two racing callers only one installs.
  std::lock_guard lock(presenterMutex());
  if (presenter()) return false;
  presenter() = std::move(p);
  return true;
}

}  // namespace zrv::user
