// The notification-area icon; see cls_Trayicon.h.
#include "classlib/system/cls_Trayicon.h"

#include <algorithm>
#include <cstring>

#include "classlib/Library.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/window/User.h"

namespace zrv::stavik {

// Shows one icon in the notification area and turns the shell's mouse messages about it into
// events. The constructor makes a hidden window and routes its messages to onNotify. CREATE fills
// the record data_ and adds the icon, and the later setters alter that same record and send it
// again with NIM_MODIFY. The flag created_ gates all of this: until CREATE succeeds, and again
// after REMOVE, changes are ignored and messages get default handling.
ZRV_CLASS(cls_Trayicon, kLibrary, ClassKind::Creatable, "") {
  c.method("CREATE", &cls_Trayicon::CREATE, {"pPicture", "pText"});
  c.method("CHANGE", &cls_Trayicon::CHANGE, {"pPicture", "pText"});
  c.prop("TEXT", &cls_Trayicon::TEXT, &cls_Trayicon::setTEXT);
  c.propSet("PICTURE", &cls_Trayicon::PICTURE, &cls_Trayicon::setPICTURE);
  c.method("REMOVE", &cls_Trayicon::REMOVE);
  c.event("MouseDown", &cls_Trayicon::MouseDown, {"Button"});
  c.event("MouseUp", &cls_Trayicon::MouseUp, {"Button"});
  c.event("DblClick", &cls_Trayicon::DblClick, {});
  c.event("Click", &cls_Trayicon::Click, {});
}

namespace {
constexpr int kAttempts = 200;
constexpr const char* kHolderClass = "frm_TrayIcon";

bool registerHolderClass() {
  // The static runs the registration once per process and keeps its result, since registering the
  // same class name a second time would fail.
  static const bool registered = [] {
    user::WNDCLASSA wc{};
    wc.lpszClassName = kHolderClass;
    wc.lpfnWndProc = user::defWindowProc();
    return user::RegisterClassA(&wc) != 0;
  }();
  return registered;
}
}  // namespace

cls_Trayicon::cls_Trayicon() {
  registerHolderClass();
  holder_ = user::CreateWindowExA(0, kHolderClass, "MyIcon", user::WS_POPUP, 0, 0, 32, 32, 0, 0, 0, 0);
  // The procedure reaches the object only while it lives: the window goes with it.
  proc_ = user::makeWindowProc([this, previous = user::defWindowProc()](user::HWND h, user::UINT m, user::WPARAM w,
                                                                      user::LPARAM l) -> user::LRESULT {
    if (m == user::WM_MOUSEMOVE && h == holder_ && created_) {
      onNotify(static_cast<uint32_t>(l));
      return 0;
    }
    return user::CallWindowProcA(previous, h, m, w, l);
  });
  // Installed only after holder_ is set, so messages sent during window creation go to the class's
  // default procedure.
  if (holder_ != 0) user::SetWindowLongA(holder_, user::GWL_WNDPROC, proc_);
}

cls_Trayicon::~cls_Trayicon() {
  // The order matters: the icon is deleted while its window still exists, and the window goes
  // before the procedure is released, because destroying it still sends messages through proc_.
  REMOVE();
  if (holder_ != 0 && user::IsWindow(holder_)) user::DestroyWindow(holder_);
  if (proc_ != 0) user::releaseProc(proc_);
}

void cls_Trayicon::setTip(const std::string& text) {
  std::memset(data_.szTip, 0, sizeof data_.szTip);
  // Copies at most one byte less than the buffer, so the zero fill leaves a terminator; a text
  // exactly as long as the buffer loses its last byte.
  std::memcpy(data_.szTip, text.data(), std::min<size_t>(text.size(), sizeof data_.szTip - 1));
}

void cls_Trayicon::setIconFrom(const ObjectRef& picture) {
  picture_ = picture;
  // The handle stays 0 when there is no picture or reading its Handle raises an Error.
  data_.hIcon = 0;
  if (picture) {
    try {
      data_.hIcon = dispatch::get(picture, "Handle").toLong();
    } catch (const Error&) {
    }
  }
}

void cls_Trayicon::CREATE(const ObjectRef& pPicture, const std::string& pText) {
  setIconFrom(pPicture);
  data_.cbSize = sizeof(user::NOTIFYICONDATAA);
  data_.hWnd = holder_;
  data_.uID = 0;
  data_.uFlags = user::NIF_MESSAGE | user::NIF_ICON | user::NIF_TIP;
  data_.uCallbackMessage = user::WM_MOUSEMOVE;
  setTip(pText);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Counted up before each try, so the identifiers run from 1 to 200. The accepted one stays in
    // data_, where NIM_MODIFY and NIM_DELETE need it to find the icon.
    ++data_.uID;
    if (user::Shell_NotifyIconA(user::NIM_ADD, &data_)) {
      text_ = pText;
      created_ = true;
      return;
    }
  }
  raise(err::Framework, "CREATE", "Given picture seems to be invalid!");
}

void cls_Trayicon::CHANGE(const ObjectRef& pPicture, const std::string& pText) {
  if (!created_) return;
  setIconFrom(pPicture);
  setTip(pText);
  user::Shell_NotifyIconA(user::NIM_MODIFY, &data_);
  text_ = pText;
}

void cls_Trayicon::setTEXT(const std::string& pValue) {
  if (!created_) return;
  // uFlags still holds NIF_ICON from CREATE, so a text change sends the icon too; its handle is
  // read afresh from the kept picture.
  setIconFrom(picture_);
  setTip(pValue);
  user::Shell_NotifyIconA(user::NIM_MODIFY, &data_);
  text_ = pValue;
}

void cls_Trayicon::setPICTURE(const ObjectRef& pValue) {
  if (!created_) return;
  setIconFrom(pValue);
  user::Shell_NotifyIconA(user::NIM_MODIFY, &data_);
}

void cls_Trayicon::REMOVE() {
  if (!created_) return;
  // Cleared before the shell call, so a notification arriving during the removal raises no event.
  created_ = false;
  text_.clear();
  user::Shell_NotifyIconA(user::NIM_DELETE, &data_);
}

void cls_Trayicon::onNotify(uint32_t mouseMessage) {
  switch (mouseMessage) {
    case user::WM_LBUTTONDOWN: MouseDown.raise(int16_t{1}); break;
    case user::WM_LBUTTONUP:
      // Click comes before MouseUp, and every left release raises both, including one that follows
      // a double-click.
      Click.raise();
      MouseUp.raise(int16_t{1});
      break;
    case user::WM_LBUTTONDBLCLK:
    // Both buttons share this event, which carries no button number; the press reported this way
    // raises no MouseDown.
    case user::WM_RBUTTONDBLCLK: DblClick.raise(); break;
    case user::WM_RBUTTONDOWN: MouseDown.raise(int16_t{2}); break;
    case user::WM_RBUTTONUP: MouseUp.raise(int16_t{2}); break;
    default: break;
  }
}

}  // namespace zrv::stavik
