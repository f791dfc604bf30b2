// Drag and drop between controls of this process: the data object a drag carries, the one drag
// service that runs a drag, and the members and events controls that take part declare.
//
// A drag starts on a source control (OLEDrag, or by itself with OLEDragMode 1 when the mouse moves
// a few pixels with the left button down on one of its entries). The source's OLEStartDrag fills
// the data and the allowed effects (none 0, copy 1, move 2); with none allowed nothing happens.
// The service then runs a modal loop of the thread's event loop with the mouse captured by a
// hidden window of its own, so windows underneath get no mouse messages meanwhile. Each move
// finds the drop target under the pointer (a registered window, or its nearest registered
// ancestor) whose OLEDropMode is 1 and raises its OLEDragOver: State 0 on entering, 2 while
// moving over it, 1 on leaving, with the proposed effect, the buttons, Shift/Ctrl/Alt and the
// position in the target's units; what the handler leaves in Effect (limited to the allowed
// effects) is the current effect. Releasing the button over a target raises its OLEDragDrop with
// that effect; releasing elsewhere, the right button or Esc ends the drag with none. Last the
// source's OLECompleteDrag reports the effect.
//
// The data never leaves the process: the file-list format (15) carries keys of entries, which are
// not offered to other programs as file names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/Clipboard.h"
#include "platform/forms/Control.h"

namespace zrv::forms {

enum OLEDropEffectConstants : int32_t { vbDropEffectNone = 0, vbDropEffectCopy = 1, vbDropEffectMove = 2 };
enum DragOverConstants : int16_t { vbEnter = 0, vbLeave = 1, vbOver = 2 };

// The entries of the file-list format, from 1.
class DataObjectFiles : public Object {
  ZRV_OBJECT(DataObjectFiles)
 public:
  int32_t Count() const { return static_cast<int32_t>(names_.size()); }
  std::string Item(int32_t Index) const;
  void Add(const std::string& Filename, const Variant& Index);
  void Remove(int32_t Index);
  void Clear() { names_.clear(); }
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

class DataObject : public Object {
  ZRV_OBJECT(DataObject)
 public:
  DataObject();
  // Removes every format (and the file entries).
  void Clear();
  // Text (1) or the file entries joined by line breaks (15); 461 for a format it does not hold.
  Variant GetData(int16_t Format) const;
  bool GetFormat(int16_t Format) const;
  // SetData value, 1: text. SetData , 15: the file entries are offered (Files holds them).
  // Other formats raise 460.
  void SetData(const Variant& Value, const Variant& Format);
  Ref<DataObjectFiles> Files() const { return files_; }

 private:
  std::string text_;
  bool hasText_ = false;
  bool hasFiles_ = false;
  Ref<DataObjectFiles> files_;
};

// A control that takes part in drags: the members and events, and the hooks the service calls.
// A class derives from it beside Control, declares declareDragDropMembers(c) in its table and
// registers its window as a target once it exists (registerDropTarget).
class DragDropParticipant {
 public:
  virtual ~DragDropParticipant();
  // 0 none, 1 the control starts drags by itself from its entries.
  int16_t OLEDragMode() const { return dragMode_; }
  void setOLEDragMode(int16_t value);
  // 0 none, 1 the control takes drops and raises OLEDragOver and OLEDragDrop.
  int16_t OLEDropMode() const { return dropMode_; }
  void setOLEDropMode(int16_t value);
  // Starts a drag from this control now (for a manual OLEDragMode).
  void OLEDrag();

  Event<Ref<DataObject>, int32_t&> OLEStartDrag;  // Data, AllowedEffects
  Event<Ref<DataObject>, int32_t&, int16_t, int16_t, float, float, int16_t> OLEDragOver;
  Event<Ref<DataObject>, int32_t&, int16_t, int16_t, float, float> OLEDragDrop;
  Event<int32_t&> OLECompleteDrag;  // Effect

  virtual Control& dragControl() = 0;

  // ---- for the service --------------------------------------------------------------------------
  // Raised by the service with the position in the control's client pixels.
  void raiseDragOver(DataObject& data, int32_t& effect, int16_t button, int16_t shift, int px, int py, int16_t state);
  void raiseDragDrop(DataObject& data, int32_t& effect, int16_t button, int16_t shift, int px, int py);
  // Called when a drag leaves or ends over the control (a control highlighting a drop place).
  virtual void dragEnded() {}

 protected:
  // For controls with OLEDragMode 1: call on a left button press at client pixels (px, py) over
  // an entry, and on every mouse move; answers true when the move started (and ran) a drag.
  void notePress(int px, int py);
  bool moveMayDrag(int px, int py, user::WPARAM keys);
  void forgetPress() { pressed_ = false; }

 private:
  void eventPosition(int px, int py, float& x, float& y);
  int16_t dragMode_ = 0;
  int16_t dropMode_ = 0;
  bool pressed_ = false;
  int pressX_ = 0;
  int pressY_ = 0;
};

template <class C>
void declareDragDropMembers(ClassBuilder<C>& c) {
  using P = DragDropParticipant;
  c.prop("OLEDragMode", asMember<C>(&P::OLEDragMode), asMember<C>(&P::setOLEDragMode));
  c.prop("OLEDropMode", asMember<C>(&P::OLEDropMode), asMember<C>(&P::setOLEDropMode));
  c.method("OLEDrag", asMember<C>(&P::OLEDrag));
  c.event("OLEStartDrag", asEvent<C>(&P::OLEStartDrag), {"Data", "AllowedEffects"});
  c.event("OLEDragOver", asEvent<C>(&P::OLEDragOver), {"Data", "Effect", "Button", "Shift", "X", "Y", "State"});
  c.event("OLEDragDrop", asEvent<C>(&P::OLEDragDrop), {"Data", "Effect", "Button", "Shift", "X", "Y"});
  c.event("OLECompleteDrag", asEvent<C>(&P::OLECompleteDrag), {"Effect"});
}

namespace drag {

// Registers the window as the participant's drop area (again after the window was made anew);
// unregister before the window or the participant goes.
void registerDropTarget(user::HWND hwnd, DragDropParticipant* target);
void unregisterDropTarget(user::HWND hwnd);
// Runs a drag from the source with the data and allowed effects; answers the final effect
// (after OLECompleteDrag was raised on the source). A drag while one runs answers none.
int32_t run(DragDropParticipant& source, const Ref<DataObject>& data, int32_t allowed);
bool active();
// The effect a drag proposes for the allowed effects and the keys held: Ctrl copy, Shift move,
// otherwise move when allowed, else copy.
int32_t proposedEffect(int32_t allowed, int16_t shift);

}  // namespace drag

}  // namespace zrv::forms
