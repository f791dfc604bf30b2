#include "platform/window/MessageBox.h"

#include <cstdio>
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

int firstButton(gdi::UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

}  // namespace

int MessageBoxA(gdi::HWND /*owner*/, const char* text, const char* caption, gdi::UINT type) {
  const std::string t = text ? text : "";
  const std::string c = caption ? caption : "";
  MessageBoxPresenter show;
  {
    std::lock_guard lock(presenterMutex());
    show = presenter();
  }
  if (show) {
    if (const int answer = show(t, c, type); answer != 0) return answer;
  }
  std::fprintf(stderr, "[%s] %s\n", toUtf8(c).c_str(), toUtf8(t).c_str());
  return firstButton(type);
}

void setMessageBoxPresenter(MessageBoxPresenter p) {
  std::lock_guard lock(presenterMutex());
  presenter() = std::move(p);
}

bool setMessageBoxPresenterIfNone(MessageBoxPresenter p) {
  std::lock_guard lock(presenterMutex());
  if (presenter()) return false;
  presenter() = std::move(p);
  return true;
}

}  // namespace zrv::user
