/*
 * Holds command texts in a queue and offers its head through EXECUTE from a repeating timer. ADD
 * starts the timer and, when none runs, the countdown; tick() counts down, offers, drops what was
 * done and then stops or starts the countdown again. REMOVE and CLEAR touch only the queue, so
 * tick() must cope with one that has emptied in the meantime.
 */
#include "controls/foundation/ctl_ReEvent.h"

#include <chrono>
#include <exception>

#include "controls/Library.h"
#include "controls/foundation/InvisibleControls.h"
#include "platform/Error.h"

namespace zrv::kavrin {

ZRV_CLASS(ctl_ReEvent, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.prop("TryDelay", &ctl_ReEvent::TryDelay, &ctl_ReEvent::letTryDelay);
  c.method("COUNT", &ctl_ReEvent::COUNT);
  c.prop("ITEM", &ctl_ReEvent::ITEM, &ctl_ReEvent::letITEM, {"pIndex"});
  c.method("CLEAR", &ctl_ReEvent::CLEAR);
  c.method("ADD", &ctl_ReEvent::ADD, {"pNewValue"});
  c.method("REMOVE", &ctl_ReEvent::REMOVE, {"pIndex"});
  c.prop("COMMAND", &ctl_ReEvent::COMMAND, &ctl_ReEvent::letCOMMAND);
  c.event("EXECUTE", &ctl_ReEvent::EXECUTE, {"rDone", "pCommand"});
}

// The callback holds this. As the last member declared, timer_ is destroyed first, before the
// queue that tick() uses.
ctl_ReEvent::ctl_ReEvent() : timer_(std::chrono::milliseconds(kTickMs), [this] { tick(); }, false) {}

void ctl_ReEvent::letTryDelay(int32_t pValue) {
  // A countdown already running keeps its old length.
  tryDelay_ = pValue;
  PropertyChanged("TryDelay");
}

std::string ctl_ReEvent::ITEM(int32_t pIndex) const {
  if (pIndex < 1 || pIndex > COUNT()) return std::string();
  return queue_[static_cast<size_t>(pIndex - 1)];
}

void ctl_ReEvent::letITEM(int32_t pIndex, const std::string& pValue) {
  if (pIndex < 1 || pIndex > COUNT()) return;
  queue_[static_cast<size_t>(pIndex - 1)] = pValue;
}

void ctl_ReEvent::ADD(const std::string& pNewValue) {
  if (!pNewValue.empty()) {
    queue_.push_back(pNewValue);
    // A command added during a countdown does not lengthen it. With TryDelay 2 and none running,
    // two ticks count down to 0 and the third offers the command.
    if (countdown_ == 0) countdown_ = tryDelay_;
  }
  timer_.setEnabled(!queue_.empty());
}

std::string ctl_ReEvent::COMMAND() const { raise(err::PropertyWriteOnly); }

void ctl_ReEvent::REMOVE(int32_t pIndex) {
  if (pIndex < 1 || pIndex > COUNT()) return;
  queue_.erase(queue_.begin() + (pIndex - 1));
}

void ctl_ReEvent::stop() {
  countdown_ = 0;
  timer_.setEnabled(false);
}

void ctl_ReEvent::tick() {
  if (queue_.empty()) {
    stop();
    return;
  }
  if (countdown_ > 0) {
    --countdown_;
    return;
  }
  bool done = false;
  try {
    do {
      // The handler gets a copy, since adding or clearing commands while it runs would invalidate
      // a reference into the vector.
      std::string command = queue_.front();
      EXECUTE.raise(done, command);
      // The handler may have emptied the queue itself, and erasing from an empty vector is
      // undefined.
      if (done && !queue_.empty()) queue_.erase(queue_.begin());
    } while (!queue_.empty() && done);
  } catch (const std::exception&) {
    // The form's handler failed: the command stays at the head and waits as an undone one.
  }
  if (queue_.empty())
    stop();
  else
    countdown_ = tryDelay_;
}

void ctl_ReEvent::UserControl_Initialize() {
  queue_.clear();
  timer_.setEnabled(false);
  setBackColor(0x00000080);
  keepIconSize(*this);
}

void ctl_ReEvent::UserControl_InitProperties() {
  keepIconSize(*this);
  hideAtRunTime(*this);
}

void ctl_ReEvent::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  // A value that fails to convert leaves the delay as it was.
  try {
    tryDelay_ = PropBag.ReadProperty("TryDelay", int16_t{0}).toLong();
  } catch (const std::exception&) {
  }
  keepIconSize(*this);
  hideAtRunTime(*this);
}

void ctl_ReEvent::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) {
  try {
    PropBag.WriteProperty("TryDelay", Variant(Variant(tryDelay_).toInteger()), int16_t{0});
  } catch (const std::exception&) {
  }
}

void ctl_ReEvent::UserControl_Resize() { keepIconSize(*this); }

}  // namespace zrv::kavrin
