/*
 * Carries a drag from the press to its completion on one thread. moveMayDrag turns a held press
 * into OLEDrag, which lets the source's handler fill the data and the allowed effects and hands
 * both to drag::run. That call blocks in a modal loop while trackerProc passes mouse messages to
 * track, drop or cancel. These work on the one DragState on run's stack, reached through tDrag.
 * Targets come from a per-thread table, so a window must be registered on the thread that runs the
 * drag.
 */
#include "platform/forms/DragDrop.h"

#include <cstdlib>
#include <map>
#include <memory>

#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "platform/ThreadExit.h"

namespace zrv::forms {

using namespace user;

ZRV_CLASS(DataObjectFiles, "VB", ClassKind::NotCreatable, "") {
  c.get("Count", &DataObjectFiles::Count);
  c.get("Item", &DataObjectFiles::Item, {"Index"});
  c.method("Add", &DataObjectFiles::Add, {"Filename", opt("Index")});
  c.method("Remove", &DataObjectFiles::Remove, {"Index"});
  c.method("Clear", &DataObjectFiles::Clear);
  c.defaultMember("Item");
}

ZRV_CLASS(DataObject, "VB", ClassKind::NotCreatable, "") {
  c.method("Clear", &DataObject::Clear);
  c.method("GetData", &DataObject::GetData, {"Format"});
  c.method("GetFormat", &DataObject::GetFormat, {"Format"});
  c.method("SetData", &DataObject::SetData, {opt("Value"), opt("Format")});
  c.get("Files", &DataObject::Files);
}

// ---- data ----------------------------------------------------------------------------------------

std::string DataObjectFiles::Item(int32_t Index) const {
  if (Index < 1 || Index > Count()) raise(err::InvalidPropertyIndex);
  return names_[static_cast<size_t>(Index - 1)];
}

void DataObjectFiles::Add(const std::string& Filename, const Variant& Index) {
  if (Index.isMissing()) {
    names_.push_back(Filename);
    return;
  }
  const int32_t at = Index.toLong();
  // One past the end is accepted and appends: with 3 names, 1 inserts in front, 4 at the end, and
  // 5 raises.
  if (at < 1 || at > Count() + 1) raise(err::InvalidPropertyIndex);
  names_.insert(names_.begin() + (at - 1), Filename);
}

void DataObjectFiles::Remove(int32_t Index) {
  if (Index < 1 || Index > Count()) raise(err::InvalidPropertyIndex);
  names_.erase(names_.begin() + (Index - 1));
}

DataObject::DataObject() : files_(make<DataObjectFiles>()) {}

void DataObject::Clear() {
  text_.clear();
  hasText_ = false;
  hasFiles_ = false;
  // The list is emptied rather than replaced, so a reference taken from Files earlier stays
  // connected to this object.
  files_->Clear();
}

bool DataObject::GetFormat(int16_t Format) const {
  if (Format == vbCFText) return hasText_;
  // Entries added through Files are enough to offer the format; SetData with 15 also offers it
  // while the list is still empty.
  if (Format == vbCFFiles) return hasFiles_ || files_->Count() > 0;
  return false;
}

Variant DataObject::GetData(int16_t Format) const {
  if (!GetFormat(Format)) raise(err::ClipboardFormatMismatch);
  if (Format == vbCFText) return Variant(text_);
  std::string joined;
  for (const std::string& n : files_->names()) {
    if (!joined.empty()) joined += "\r\n";
    joined += n;
  }
  return Variant(joined);
}

void DataObject::SetData(const Variant& Value, const Variant& Format) {
  // A value without a format means text. With both missing the format becomes 0, which ends in the
  // error of the last branch. Format 1 without a value stores an empty text that still counts as
  // held.
  const int16_t format = Format.isMissing() ? (Value.isMissing() ? int16_t{0} : vbCFText) : Format.toInteger();
  if (format == vbCFText) {
    text_ = Value.isMissing() ? std::string() : Value.toString();
    hasText_ = true;
  } else if (format == vbCFFiles) {
    if (!Value.isMissing()) raise(err::InvalidClipboardFormat);
    hasFiles_ = true;
  } else {
    raise(err::InvalidClipboardFormat);
  }
}

// ---- the service -------------------------------------------------------------------------------

namespace drag {

namespace {

// The state of one running drag. The participant pointers do not own. While over is set, that
// target has been entered and is still owed a leave or a drop.
struct DragState {
  DragDropParticipant* source = nullptr;
  Ref<DataObject> data;
  int32_t allowed = 0;
  DragDropParticipant* over = nullptr;  // the target the pointer is over
  HWND overWindow = 0;
  int32_t effect = 0;
  bool done = false;
};

// A window's participant, with its control held weakly: a window handle may outlive its control
// in the table only until the handle is looked at.
struct TargetEntry {
  DragDropParticipant* target;
  std::weak_ptr<Object> alive;
};
thread_local ThreadTable<std::map<HWND, TargetEntry>> tTargets;
// Set while run's loop is going: it leads the window procedure to the state and marks a drag as
// active.
thread_local DragState* tDrag = nullptr;

int16_t keysNow() {
  int16_t shift = 0;
  if ((GetKeyState(VK_SHIFT) & 0x8000) != 0) shift |= vbShiftMask;
  if ((GetKeyState(VK_CONTROL) & 0x8000) != 0) shift |= vbCtrlMask;
  if ((GetKeyState(VK_MENU) & 0x8000) != 0) shift |= vbAltMask;
  return shift;
}

int16_t buttonsOf(WPARAM keys) {
  int16_t b = 0;
  if ((keys & MK_LBUTTON) != 0) b |= vbLeftButton;
  if ((keys & MK_RBUTTON) != 0) b |= vbRightButton;
  if ((keys & MK_MBUTTON) != 0) b |= vbMiddleButton;
  return b;
}

// The registered target at a screen point (the window there or its nearest registered
// ancestor), with the window; nullptr when none takes drops.
DragDropParticipant* targetAt(POINT screen, HWND& hwnd) {
  // The nearest registered window decides. One with drop mode 0 ends the search, so a registered
  // ancestor behind it gets nothing. Entries whose control has died are removed on the way and the
  // walk goes on to the parent.
  for (HWND h = WindowFromPoint(screen); h != 0; h = GetParent(h)) {
    auto it = tTargets.find(h);
    if (it == tTargets.end()) continue;
    if (it->second.alive.expired()) {
      tTargets.erase(it);
      continue;
    }
    DragDropParticipant* target = it->second.target;
    if (target->OLEDropMode() == 0) return nullptr;
    hwnd = h;
    return target;
  }
  return nullptr;
}

POINT clientPoint(HWND h, POINT screen) {
  ScreenToClient(h, &screen);
  return screen;
}

void leaveTarget(DragState& s, int16_t buttons, POINT screen) {
  if (s.over == nullptr) return;
  DragDropParticipant* old = s.over;
  // Cleared before the event, so a handler that lets messages run cannot cause a second leave for
  // the same target.
  s.over = nullptr;
  const POINT p = clientPoint(s.overWindow, screen);
  int32_t effect = vbDropEffectNone;
  old->raiseDragOver(*s.data, effect, buttons, keysNow(), p.x, p.y, vbLeave);
  old->dragEnded();
  s.effect = vbDropEffectNone;
}

void track(DragState& s, WPARAM keys) {
  POINT screen{};
  GetCursorPos(&screen);
  HWND h = 0;
  DragDropParticipant* target = targetAt(screen, h);
  const int16_t buttons = buttonsOf(keys);
  // The old target hears its leave before the new one its enter. leaveTarget clears over, which is
  // what makes the state below vbEnter; the next move over the same target then reports vbOver.
  if (target != s.over) leaveTarget(s, buttons, screen);
  if (target == nullptr) return;
  const int16_t state = s.over == nullptr ? vbEnter : vbOver;
  s.over = target;
  s.overWindow = h;
  const POINT p = clientPoint(h, screen);
  const int16_t shift = keysNow();
  // The proposal is computed anew for every move, so a refusal by the handler holds until the next
  // move only.
  int32_t effect = proposedEffect(s.allowed, shift);
  target->raiseDragOver(*s.data, effect, buttons, shift, p.x, p.y, state);
  // With only copy (1) allowed, a handler's answer of 2 becomes 0, and a release there drops
  // nothing.
  s.effect = effect & s.allowed;
}

void drop(DragState& s, int16_t button) {
  POINT screen{};
  GetCursorPos(&screen);
  HWND h = 0;
  DragDropParticipant* target = targetAt(screen, h);
  // The pointer has moved to another target since the last tracked move. That one was never
  // entered, so it gets no drop and the old one gets a leave.
  if (target != s.over) {
    leaveTarget(s, button, screen);
    s.done = true;
    return;
  }
  if (target == nullptr || s.effect == vbDropEffectNone) {
    leaveTarget(s, button, screen);
    s.done = true;
    return;
  }
  const POINT p = clientPoint(h, screen);
  int32_t effect = s.effect;
  // Cleared first, so a cancel arriving while the drop handler runs raises no leave. The effect is
  // stored after the handler returns and thus overrides what such a cancel wrote.
  s.over = nullptr;
  target->raiseDragDrop(*s.data, effect, button, keysNow(), p.x, p.y);
  target->dragEnded();
  s.effect = effect & s.allowed;
  s.done = true;
}

void cancel(DragState& s) {
  POINT screen{};
  GetCursorPos(&screen);
  leaveTarget(s, 0, screen);
  // leaveTarget returns early when no target is current, so the effect is reset here too.
  s.effect = vbDropEffectNone;
  s.done = true;
}

LRESULT trackerProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  DragState* s = tDrag;
  // Once the drag is over, messages get default handling, among them the WM_CAPTURECHANGED that
  // run's own ReleaseCapture causes.
  if (s == nullptr || s->done) return DefWindowProcA(h, msg, w, l);
  switch (msg) {
    case WM_MOUSEMOVE:
      // Esc is read from the key state when a mouse move arrives; no key message is handled here.
      if ((GetKeyState(VK_ESCAPE) & 0x8000) != 0) {
        cancel(*s);
      } else {
        track(*s, w);
      }
      return 0;
    case WM_LBUTTONUP:
      drop(*s, vbLeftButton);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      cancel(*s);
      return 0;
    default:
      return DefWindowProcA(h, msg, w, l);
  }
}

HWND makeTracker() {
  static const char* const kClass = "ZrvDragTracker";
  thread_local bool registered = false;
  if (!registered) {
    static const WNDPROC proc = makeWindowProc(&trackerProc);
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = kClass;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    RegisterClassA(&wc);
    registered = true;
  }
  return CreateWindowExA(WS_EX_TOOLWINDOW, kClass, "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, 0);
}

}  // namespace

void registerDropTarget(HWND hwnd, DragDropParticipant* target) {
  // Register once a shared pointer owns the control. Before that weak_from_this is empty, and
  // targetAt would discard the entry as expired.
  if (hwnd != 0) tTargets[hwnd] = TargetEntry{target, target->dragControl().weak_from_this()};
}

void unregisterDropTarget(HWND hwnd) {
  tTargets.erase(hwnd);
  // A window that goes during a drag is forgotten without a leave event, so the loop does not call
  // into it again.
  if (tDrag != nullptr && tDrag->overWindow == hwnd) {
    tDrag->over = nullptr;
    tDrag->overWindow = 0;
  }
}

bool active() { return tDrag != nullptr; }

int32_t proposedEffect(int32_t allowed, int16_t shift) {
  // Ctrl is tested first, so it wins over Shift. A key whose effect is not allowed is ignored:
  // Ctrl with only move (2) allowed still proposes 2.
  if ((shift & vbCtrlMask) != 0 && (allowed & vbDropEffectCopy) != 0) return vbDropEffectCopy;
  if ((shift & vbShiftMask) != 0 && (allowed & vbDropEffectMove) != 0) return vbDropEffectMove;
  if ((allowed & vbDropEffectMove) != 0) return vbDropEffectMove;
  if ((allowed & vbDropEffectCopy) != 0) return vbDropEffectCopy;
  return vbDropEffectNone;
}

int32_t run(DragDropParticipant& source, const Ref<DataObject>& data, int32_t allowed) {
  // A nested call returns here without raising OLECompleteDrag.
  if (tDrag != nullptr) return vbDropEffectNone;
  allowed &= vbDropEffectCopy | vbDropEffectMove;
  DragState state;
  state.source = &source;
  state.data = data;
  state.allowed = allowed;
  int32_t effect = vbDropEffectNone;
  // With nothing allowed the loop is skipped, but the source still hears OLECompleteDrag with 0.
  if (allowed != vbDropEffectNone) {
    // The control that saw the press lets go of the mouse; the tracker takes it.
    const HWND tracker = makeTracker();
    tDrag = &state;
    SetCapture(tracker);
    // Tracks once at the start, so a target already under the pointer is entered without waiting
    // for a mouse move.
    track(state, MK_LBUTTON);
    ModalLoop::runUntil([&state] { return state.done || GetCapture() == 0; });
    // The loop also ends when the capture is gone; cancelling then gives the current target its
    // leave.
    if (!state.done) cancel(state);
    // The state lives on this stack frame, so the pointer is cleared before returning. As it also
    // precedes OLECompleteDrag, that handler can start another drag.
    tDrag = nullptr;
    if (GetCapture() == tracker) ReleaseCapture();
    DestroyWindow(tracker);
    effect = state.effect;
  }
  source.OLECompleteDrag.raise(effect);
  return effect;
}

}  // namespace drag

// ---- participants ------------------------------------------------------------------------------

DragDropParticipant::~DragDropParticipant() = default;

void DragDropParticipant::setOLEDragMode(int16_t value) {
  if (value < 0 || value > 1) raise(err::InvalidPropertyValue);
  dragMode_ = value;
}

void DragDropParticipant::setOLEDropMode(int16_t value) {
  if (value < 0 || value > 1) raise(err::InvalidPropertyValue);
  dropMode_ = value;
}

void DragDropParticipant::OLEDrag() {
  pressed_ = false;
  Control& c = dragControl();
  // Handlers may drop the last reference to the control; this one keeps it alive until
  // OLECompleteDrag has been raised on it.
  std::shared_ptr<Object> keep = c.shared_from_this();
  auto data = make<DataObject>();
  int32_t allowed = vbDropEffectCopy | vbDropEffectMove;
  OLEStartDrag.raise(data, allowed);
  if (c.window() != 0 && GetCapture() == c.window()) ReleaseCapture();
  drag::run(*this, data, allowed);
}

void DragDropParticipant::notePress(int px, int py) {
  pressed_ = true;
  pressX_ = px;
  pressY_ = py;
}

bool DragDropParticipant::moveMayDrag(int px, int py, WPARAM keys) {
  if (!pressed_ || dragMode_ != 1 || (keys & MK_LBUTTON) == 0 || drag::active()) {
    // A move without the left button means the release went unseen, so the press is forgotten. The
    // other refusals keep it.
    if ((keys & MK_LBUTTON) == 0) pressed_ = false;
    return false;
  }
  // The platform's drag distance: a few pixels either way before a press becomes a drag.
  constexpr int kDragDistance = 4;
  // Either axis is enough: from a press at (10, 10), a move to (13, 13) does nothing, while (14,
  // 10) starts the drag.
  if (std::abs(px - pressX_) < kDragDistance && std::abs(py - pressY_) < kDragDistance) return false;
  OLEDrag();
  return true;
}

// As the mouse events report it: a control with a scale of its own (a user control) in that
// scale, others in their container's units.
void DragDropParticipant::eventPosition(int px, int py, float& x, float& y) {
  Control& c = dragControl();
  Control* container = c.containerControl();
  if (c.scaleSpace() != nullptr) {
    x = static_cast<float>(c.unitsFromPixelsX(px));
    y = static_cast<float>(c.unitsFromPixelsY(py));
  } else if (container != nullptr) {
    x = static_cast<float>(container->sizeFromPixelsX(px));
    y = static_cast<float>(container->sizeFromPixelsY(py));
  } else {
    x = static_cast<float>(px * twipsPerPixel());
    y = static_cast<float>(py * twipsPerPixel());
  }
}

void DragDropParticipant::raiseDragOver(DataObject& data, int32_t& effect, int16_t button, int16_t shift, int px,
                                        int py, int16_t state) {
  float x = 0, y = 0;
  eventPosition(px, py, x, y);
  // The event carries a shared reference, recovered here from the plain one, so a handler may keep
  // the data after the drag. The effect goes by reference, which brings the handler's choice back
  // to track.
  OLEDragOver.raise(std::static_pointer_cast<DataObject>(data.shared_from_this()), effect, button, shift, x, y, state);
}

void DragDropParticipant::raiseDragDrop(DataObject& data, int32_t& effect, int16_t button, int16_t shift, int px,
                                        int py) {
  float x = 0, y = 0;
  eventPosition(px, py, x, y);
  OLEDragDrop.raise(std::static_pointer_cast<DataObject>(data.shared_from_this()), effect, button, shift, x, y);
}

}  // namespace zrv::forms
