// Window subclassing, hot keys and atoms; see cls_APIHandler.h.
#include "classlib/system/cls_APIHandler.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "classlib/Library.h"
#include "classlib/collections/cls_CollectionValue.h"
#include "classlib/collections/cls_CollectionValues.h"
#include "classlib/collections/cls_CollectionVariant.h"
#include "platform/Error.h"
#include "platform/HandleTable.h"
#include "platform/Text.h"
#include "platform/window/User.h"

namespace zrv::stavik {

ZRV_CLASS(cls_APIHandler, kLibrary, ClassKind::Creatable, "") {
  c.prop("MODE", &cls_APIHandler::MODE, &cls_APIHandler::letMODE);
  c.method("PROCESS", &cls_APIHandler::PROCESS, {"pHWND", "pMessage", "pWParam", "pLParam"});
  c.method("add", &cls_APIHandler::add, {"hwnd", "pMessage"});
  c.method("REMOVE", &cls_APIHandler::REMOVE, {"hwnd", "pMessage"});
  c.method("ADDHOTKEY", &cls_APIHandler::ADDHOTKEY,
           {"pHWND", "pAtomID", "pModifiers", "pKey", opt("pAutoCreateHandler", true)});
  c.method("REMOVEHOTKEY", &cls_APIHandler::REMOVEHOTKEY, {"pHotKeyID"});
  c.method("ADDATOM", &cls_APIHandler::ADDATOM, {"pString"});
  c.method("REMOVEATOM", &cls_APIHandler::REMOVEATOM, {"pStringOrAtom"});
  c.method("ADDMESSAGE", &cls_APIHandler::ADDMESSAGE, {"pHWND", "pMessage"});
  c.method("REMOVEMESSAGE", &cls_APIHandler::REMOVEMESSAGE, {"pHWND", "pMessage"});
  c.method("CLEAR", &cls_APIHandler::CLEAR);
  c.method("CALLOLDPROC", &cls_APIHandler::CALLOLDPROC, {opt("pMsg", -1), opt("pWParam", -1), opt("pLParam", -1)});
  c.method("SETOLDPROC", &cls_APIHandler::SETOLDPROC, {"lpPrevWndFunc", "hwnd", "Msg", "wParam", "lParam"});
  c.event("PROCESS", &cls_APIHandler::Processing, {"pcResult", "pHWND", "pMessage", "pWParam", "pLParam"});
}

namespace {

std::string chainWindowCountName(int32_t hwnd) { return "C" + std::to_string(hwnd); }
std::string chainPreviousProcName(int32_t hwnd) { return std::to_string(hwnd); }
std::string chainMessageCountName(int32_t hwnd, int32_t msg) {
  return std::to_string(hwnd) + "#" + std::to_string(msg) + "C";
}
std::string chainMessageEntryName(int32_t hwnd, int32_t msg, int32_t i) {
  return std::to_string(hwnd) + "#" + std::to_string(msg) + "#" + std::to_string(i);
}

int32_t chainGetProp(int32_t hwnd, const std::string& name) { return user::GetPropA(hwnd, name.c_str()); }
void chainSetProp(int32_t hwnd, const std::string& name, int32_t value) { user::SetPropA(hwnd, name.c_str(), value); }
void chainRemoveProp(int32_t hwnd, const std::string& name) { user::RemovePropA(hwnd, name.c_str()); }

int32_t chainCallPrevious(int32_t prev, int32_t hwnd, uint32_t msg, uint32_t w, int32_t l) {
  return user::CallWindowProcA(prev, hwnd, msg, w, l);
}

}  // namespace

cls_APIHandler::~cls_APIHandler() {
  try {
    CLEAR();
  } catch (...) {
    // A window destroyed meanwhile must not keep the handler from going.
  }
  if (handle_ != 0) HandleTable::instance().release(handle_);
}

int32_t cls_APIHandler::handle() {
  if (handle_ == 0)
    handle_ = HandleTable::instance().addWeak<cls_APIHandler>(std::static_pointer_cast<cls_APIHandler>(self()));
  return handle_;
}

Variant cls_APIHandler::PROCESS(int32_t pHWND, int32_t pMessage, int32_t pWParam, int32_t pLParam) {
  int32_t result = 0;
  Processing.raise(result, pHWND, pMessage, pWParam, pLParam);
  return Variant(result);
}

bool cls_APIHandler::isOwnProcessWindow(int32_t hwnd) {
  user::DWORD pid = 0;
  user::GetWindowThreadProcessId(hwnd, &pid);
  return pid == static_cast<user::DWORD>(::getpid());
}

void cls_APIHandler::add(int32_t hwnd, int32_t pMessage) {
  if (!user::IsWindow(hwnd))
    raise(err::Framework, "ADD", "Message type cannot be added because Handle is not a valid window!");
  if (!isOwnProcessWindow(hwnd)) raise(err::Framework, "ADD", "Window cannot be added.");
  const int32_t me = handle();
  int32_t windowCount = chainGetProp(hwnd, chainWindowCountName(hwnd));
  if (windowCount != 0) {
    ++windowCount;
  } else {
    const int32_t previous = user::SetWindowLongA(hwnd, user::GWL_WNDPROC, sharedWindowProc());
    if (previous == 0) raise(err::Framework, "ADD", "Handle cannot be added");
    chainSetProp(hwnd, chainPreviousProcName(hwnd), previous);
    windowCount = 1;
  }
  chainSetProp(hwnd, chainWindowCountName(hwnd), windowCount);
  registrations_.push_back(Registration{hwnd, pMessage});
  const int32_t n = chainGetProp(hwnd, chainMessageCountName(hwnd, pMessage));
  chainSetProp(hwnd, chainMessageCountName(hwnd, pMessage), n + 1);
  chainSetProp(hwnd, chainMessageEntryName(hwnd, pMessage, n + 1), me);
}

void cls_APIHandler::REMOVE(int32_t hwnd, int32_t pMessage) {
  size_t at = 0;
  while (at < registrations_.size() &&
         !(registrations_[at].hwnd == hwnd && registrations_[at].message == pMessage))
    ++at;
  if (at == registrations_.size()) return;
  registrations_[at] = registrations_.back();
  registrations_.pop_back();

  const int32_t windowCount = chainGetProp(hwnd, chainWindowCountName(hwnd));
  if (windowCount == 1) {
    user::SetWindowLongA(hwnd, user::GWL_WNDPROC, chainGetProp(hwnd, chainPreviousProcName(hwnd)));
    chainRemoveProp(hwnd, chainPreviousProcName(hwnd));
    chainRemoveProp(hwnd, chainWindowCountName(hwnd));
  } else {
    chainSetProp(hwnd, chainWindowCountName(hwnd), windowCount - 1);
  }

  const int32_t n = chainGetProp(hwnd, chainMessageCountName(hwnd, pMessage));
  if (n <= 0) return;
  int32_t found = 0;
  for (int32_t i = 1; i <= n && found == 0; ++i)
    if (handle_ != 0 && chainGetProp(hwnd, chainMessageEntryName(hwnd, pMessage, i)) == handle_) found = i;
  if (found == 0) return;
  for (int32_t i = found; i < n; ++i)
    chainSetProp(hwnd, chainMessageEntryName(hwnd, pMessage, i), chainGetProp(hwnd, chainMessageEntryName(hwnd, pMessage, i + 1)));
  chainRemoveProp(hwnd, chainMessageEntryName(hwnd, pMessage, n));
  chainSetProp(hwnd, chainMessageCountName(hwnd, pMessage), n - 1);
}

Variant cls_APIHandler::ADDHOTKEY(int32_t pHWND, int32_t pAtomID, int32_t pModifiers, int32_t pKey,
                                  bool pAutoCreateHandler) {
  const int32_t result = user::RegisterHotKey(pHWND, pAtomID, static_cast<uint32_t>(pModifiers),
                                              static_cast<uint32_t>(pKey));
  hotKeys_.push_back(HotKey{pHWND, result, pAtomID, pModifiers, pKey});
  if (pAutoCreateHandler) add(pHWND, static_cast<int32_t>(user::WM_HOTKEY));
  return Variant();
}

Variant cls_APIHandler::REMOVEHOTKEY(int32_t pHotKeyID) {
  for (size_t i = 0; i < hotKeys_.size(); ++i) {
    if (hotKeys_[i].id != pHotKeyID) continue;
    user::UnregisterHotKey(hotKeys_[i].hwnd, hotKeys_[i].id);
    hotKeys_[i] = hotKeys_.back();
    hotKeys_.pop_back();
    break;
  }
  return Variant();
}

int32_t cls_APIHandler::ADDATOM(const std::string& pString) {
  const int32_t atom = static_cast<int16_t>(user::GlobalAddAtomA(pString.c_str()));
  if (!atoms_) atoms_ = make<cls_CollectionValues>();
  Variant value(atom);
  atoms_->CREATE(pString, ParamArray(&value, 1));
  return atom;
}

int32_t cls_APIHandler::atomAt(int32_t position) const {
  const Ref<cls_CollectionValue> entry = atoms_->ITEM(position);
  if (!entry) return 0;
  try {
    return entry->VALUES()->ITEM(1).toLong();
  } catch (const Error&) {
    return 0;
  }
}

void cls_APIHandler::deleteAtomAt(int32_t position) {
  user::GlobalDeleteAtom(static_cast<user::ATOM>(static_cast<uint32_t>(atomAt(position)) & 0xFFFFu));
  atoms_->REMOVE(position);
}

bool cls_APIHandler::REMOVEATOM(const Variant& pStringOrAtom) {
  if (!atoms_) return false;
  if (pStringOrAtom.isString()) {
    const std::string name = pStringOrAtom.toString();
    for (int32_t i = 1; i <= atoms_->count(); ++i) {
      if (equalsNoCase(atoms_->ITEM(i)->nameText(), name)) {
        deleteAtomAt(i);
        return true;
      }
    }
  }
  double number = 0;
  try {
    number = pStringOrAtom.toDouble();
  } catch (const Error&) {
    return false;
  }
  for (int32_t i = 1; i <= atoms_->count(); ++i) {
    if (static_cast<double>(atomAt(i)) == number) {
      deleteAtomAt(i);
      return true;
    }
  }
  return false;
}

void cls_APIHandler::CLEAR() {
  while (!hotKeys_.empty()) REMOVEHOTKEY(hotKeys_.front().id);
  while (atoms_ && atoms_->count() > 0) deleteAtomAt(1);
  while (!registrations_.empty()) {
    const Registration first = registrations_.front();
    REMOVE(first.hwnd, first.message);
  }
}

int32_t cls_APIHandler::CALLOLDPROC(int32_t pMsg, int32_t pWParam, int32_t pLParam) {
  return chainCallPrevious(prevProc_, curHwnd_, static_cast<uint32_t>(pMsg == -1 ? curMsg_ : pMsg),
                      static_cast<uint32_t>(pWParam == -1 ? curWParam_ : pWParam),
                      pLParam == -1 ? curLParam_ : pLParam);
}

void cls_APIHandler::SETOLDPROC(int32_t lpPrevWndFunc, int32_t hwnd, int32_t Msg, int32_t wParam, int32_t lParam) {
  prevProc_ = lpPrevWndFunc;
  curHwnd_ = hwnd;
  curMsg_ = Msg;
  curWParam_ = wParam;
  curLParam_ = lParam;
}

int32_t cls_APIHandler::sharedWindowProc() {
  static const int32_t proc = user::makeWindowProc(
      [](user::HWND h, user::UINT m, user::WPARAM w, user::LPARAM l) { return dispatchChain(h, m, w, l); });
  return proc;
}

int32_t cls_APIHandler::dispatchChain(int32_t hwnd, uint32_t msg, uint32_t wParam, int32_t lParam) {
  const int32_t message = static_cast<int32_t>(msg);
  const int32_t previous = chainGetProp(hwnd, chainPreviousProcName(hwnd));
  const int32_t n = chainGetProp(hwnd, chainMessageCountName(hwnd, message));
  if (n <= 0) return chainCallPrevious(previous, hwnd, msg, wParam, lParam);
  bool passedOn = false;
  int32_t result = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t entry = chainGetProp(hwnd, chainMessageEntryName(hwnd, message, i));
    const Ref<cls_APIHandler> handler = entry != 0 ? HandleTable::instance().get<cls_APIHandler>(entry) : nullptr;
    if (!handler) {
      result = chainCallPrevious(previous, hwnd, msg, wParam, lParam);
      continue;
    }
    const int32_t w = static_cast<int32_t>(wParam);
    handler->SETOLDPROC(previous, hwnd, message, w, lParam);
    if (i == 1 && handler->MODE() == ID_MsgHandler_Pre && !passedOn) {
      chainCallPrevious(previous, hwnd, msg, wParam, lParam);
      passedOn = true;
    }
    try {
      result = handler->PROCESS(hwnd, message, w, lParam).toLong();
    } catch (const Error& e) {
      std::fprintf(stderr, "cls_APIHandler: error %d in PROCESS for message %d: %s\n", e.number(), message,
                   toUtf8(e.description()).c_str());
      result = 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "cls_APIHandler: failure in PROCESS for message %d: %s\n", message, e.what());
      result = 0;
    }
    if (i == n && handler->MODE() == ID_MsgHandler_Post && !passedOn) {
      result = chainCallPrevious(previous, hwnd, msg, wParam, lParam);
      passedOn = true;
    }
  }
  return result;
}

}  // namespace zrv::stavik
