// Window subclassing, hot keys and atoms; see cls_APIHandler.h.
#include "classlib/system/cls_APIHandler.h"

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

// Puts an object into the message path of a window and takes it out again, keeping the chain
// itself in window properties so that several handlers can share it. add installs the shared
// procedure with a window's first registration and appends the handler to the message's list;
// REMOVE undoes both and closes the gap. An arriving message reaches handlerProcess, which raises
// the event, while SETOLDPROC holds the values CALLOLDPROC needs to pass the message on. The
// object also lists its own registrations, hot keys and atoms, and CLEAR works those lists down to
// nothing.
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

using mdl_APIMessage::hPropertyCount;
using mdl_APIMessage::hPropertyEntry;
using mdl_APIMessage::hPropertyPrevious;
using mdl_APIMessage::hPropertyWindowCount;

int32_t chainGetProp(int32_t hwnd, const std::string& name) { return user::GetPropA(hwnd, name.c_str()); }
void chainSetProp(int32_t hwnd, const std::string& name, int32_t value) { user::SetPropA(hwnd, name.c_str(), value); }
void chainRemoveProp(int32_t hwnd, const std::string& name) { user::RemovePropA(hwnd, name.c_str()); }

}  // namespace

// CLEAR has to run before the handle is released, because REMOVE finds this object's chain entries
// by comparing them with handle_. Errors stop here, since one leaving a destructor would end the
// program.
cls_APIHandler::~cls_APIHandler() {
  try {
    CLEAR();
  } catch (...) {
    // A window destroyed meanwhile must not keep the handler from going.
  }
  if (handle_ != 0) HandleTable::instance().release(handle_);
}

// The handle is made on first use, so an object that never calls add takes no table entry. REMOVE
// reads the field directly instead, so that taking something away never creates a handle.
int32_t cls_APIHandler::handle() {
  if (handle_ == 0) handle_ = mdl_APIMessage::hHandlerEntry(self());
  return handle_;
}

Variant cls_APIHandler::PROCESS(int32_t pHWND, int32_t pMessage, int32_t pWParam, int32_t pLParam) {
  return Variant(handlerProcess(pHWND, pMessage, pWParam, pLParam));
}

// The result goes to the event by reference and starts at 0, so 0 is also the answer when nobody
// listens or no listener sets it.
int32_t cls_APIHandler::handlerProcess(int32_t hwnd, int32_t msg, int32_t wParam, int32_t lParam) {
  int32_t result = 0;
  Processing.raise(result, hwnd, msg, wParam, lParam);
  return result;
}

void cls_APIHandler::add(int32_t hwnd, int32_t pMessage) {
  // Both checks come before the first change, so a refused window keeps its procedure and
  // properties untouched.
  if (!user::IsWindow(hwnd))
    raise(err::Framework, "ADD", "Message type cannot be added because Handle is not a valid window!");
  if (!mdl_APIMessage::hIsOwnProcessWindow(hwnd)) raise(err::Framework, "ADD", "Window cannot be added.");
  const int32_t me = handle();
  const uint32_t msg = static_cast<uint32_t>(pMessage);
  int32_t windowCount = chainGetProp(hwnd, hPropertyWindowCount(hwnd));
  // A count above zero means the shared procedure is already in place. Installing it again would
  // record it as its own predecessor, and passing a message on would then never reach the real
  // procedure.
  if (windowCount != 0) {
    ++windowCount;
  } else {
    const int32_t previous = user::SetWindowLongA(hwnd, user::GWL_WNDPROC, mdl_APIMessage::hSharedWindowProc());
    // Zero means the exchange failed; raising here leaves no property behind that would make the
    // window look subclassed.
    if (previous == 0) raise(err::Framework, "ADD", "Handle cannot be added");
    chainSetProp(hwnd, hPropertyPrevious(hwnd), previous);
    windowCount = 1;
  }
  chainSetProp(hwnd, hPropertyWindowCount(hwnd), windowCount);
  registrations_.push_back(Registration{hwnd, pMessage});
  // A missing count reads as 0, so the first handler becomes entry 1. For window 500 and message
  // 16 with two handlers, n is 2: "500#16C" becomes 3 and "500#16#3" receives this handle.
  const int32_t n = chainGetProp(hwnd, hPropertyCount(hwnd, msg));
  chainSetProp(hwnd, hPropertyCount(hwnd, msg), n + 1);
  chainSetProp(hwnd, hPropertyEntry(hwnd, msg, n + 1), me);
}

void cls_APIHandler::REMOVE(int32_t hwnd, int32_t pMessage) {
  // The object's own list decides first: a pair it never registered returns here, so the shared
  // window count cannot be lowered on behalf of another handler.
  size_t at = 0;
  while (at < registrations_.size() &&
         !(registrations_[at].hwnd == hwnd && registrations_[at].message == pMessage))
    ++at;
  if (at == registrations_.size()) return;
  // The last element fills the hole, as the order of this list carries no meaning; the call order
  // lives in the window properties.
  registrations_[at] = registrations_.back();
  registrations_.pop_back();

  const int32_t windowCount = chainGetProp(hwnd, hPropertyWindowCount(hwnd));
  // The last registration of any handler on the window restores the old procedure, which must be
  // read before its property is removed. The message's own list below is updated in either case.
  if (windowCount == 1) {
    user::SetWindowLongA(hwnd, user::GWL_WNDPROC, chainGetProp(hwnd, hPropertyPrevious(hwnd)));
    chainRemoveProp(hwnd, hPropertyPrevious(hwnd));
    chainRemoveProp(hwnd, hPropertyWindowCount(hwnd));
  } else {
    chainSetProp(hwnd, hPropertyWindowCount(hwnd), windowCount - 1);
  }

  const uint32_t msg = static_cast<uint32_t>(pMessage);
  const int32_t n = chainGetProp(hwnd, hPropertyCount(hwnd, msg));
  if (n <= 0) return;
  int32_t found = 0;
  // The search ends at the first match, so a handler registered twice loses only its earlier
  // entry.
  for (int32_t i = 1; i <= n && found == 0; ++i)
    if (handle_ != 0 && chainGetProp(hwnd, hPropertyEntry(hwnd, msg, i)) == handle_) found = i;
  if (found == 0) return;
  // Later entries move down one place, which keeps the call order and leaves no gap. With entries
  // A, B, C and found 1, B moves to 1, C to 2, entry 3 is removed and the count becomes 2.
  for (int32_t i = found; i < n; ++i)
    chainSetProp(hwnd, hPropertyEntry(hwnd, msg, i), chainGetProp(hwnd, hPropertyEntry(hwnd, msg, i + 1)));
  chainRemoveProp(hwnd, hPropertyEntry(hwnd, msg, n));
  chainSetProp(hwnd, hPropertyCount(hwnd, msg), n - 1);
}

Variant cls_APIHandler::ADDHOTKEY(int32_t pHWND, int32_t pAtomID, int32_t pModifiers, int32_t pKey,
                                  bool pAutoCreateHandler) {
  const int32_t result = user::RegisterHotKey(pHWND, pAtomID, static_cast<uint32_t>(pModifiers),
                                              static_cast<uint32_t>(pKey));
  hotKeys_.push_back(HotKey{pHWND, result, pAtomID, pModifiers, pKey});
  // One registration is appended per call, through the same path as any other message, so add's
  // window checks apply here too. It is separate from the hot key entry and is taken away by
  // REMOVE or CLEAR.
  if (pAutoCreateHandler) add(pHWND, static_cast<int32_t>(user::WM_HOTKEY));
  return Variant();
}

// Takes away the first entry with this id; an unknown id changes nothing. The loop must stop after
// the removal, because the last entry has moved into the freed place.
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
  // The 16-bit number is read as signed: atom 49153 (0xC001) becomes 49153 - 65536 = -16383.
  const int32_t atom = static_cast<int16_t>(user::GlobalAddAtomA(pString.c_str()));
  if (!atoms_) atoms_ = make<cls_CollectionValues>();
  Variant value(atom);
  atoms_->CREATE(pString, ParamArray(&value, 1));
  return atom;
}

// Reads back the number ADDATOM stored as the entry's first value. Positions start at 1 and atoms_
// must exist; a missing entry or an unreadable value gives 0.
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
  // The mask undoes the signed reading, turning -16383 back into 0xC001. The atom is deleted first
  // because its number is read from the entry that the next line removes.
  user::GlobalDeleteAtom(static_cast<user::ATOM>(static_cast<uint32_t>(atomAt(position)) & 0xFFFFu));
  atoms_->REMOVE(position);
}

// A text is compared with the stored names first, ignoring case, and if none matches it is tried
// as a number. Only one entry goes per call, and both loops return at once because a removal
// shifts the positions behind it.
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
  // Comparing as doubles avoids rounding the argument, so 1.5 matches no atom instead of hitting a
  // neighbouring one.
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
  // REMOVE searches from the front, so it always finds the pair just read and the list shrinks by
  // one each time round.
  while (!registrations_.empty()) {
    const Registration first = registrations_.front();
    REMOVE(first.hwnd, first.message);
  }
}

// Each argument is replaced on its own: CALLOLDPROC(-1, 5) sends the current message and lParam
// with wParam 5. SETOLDPROC must have run before, as the procedure and window have no other
// source.
int32_t cls_APIHandler::CALLOLDPROC(int32_t pMsg, int32_t pWParam, int32_t pLParam) {
  return user::CallWindowProcA(prevProc_, curHwnd_, static_cast<uint32_t>(pMsg == -1 ? curMsg_ : pMsg),
                      static_cast<uint32_t>(pWParam == -1 ? curWParam_ : pWParam),
                      pLParam == -1 ? curLParam_ : pLParam);
}

// The five fields describe one message and are replaced together, so CALLOLDPROC speaks for the
// latest call only.
void cls_APIHandler::SETOLDPROC(int32_t lpPrevWndFunc, int32_t hwnd, int32_t Msg, int32_t wParam, int32_t lParam) {
  prevProc_ = lpPrevWndFunc;
  curHwnd_ = hwnd;
  curMsg_ = Msg;
  curWParam_ = wParam;
  curLParam_ = lParam;
}

}  // namespace zrv::stavik
