// A command queue with retries, placed once per form ("ZRV_Kavrin.ctl_ReEvent"). The form adds
// command texts; a 50 ms timer offers the oldest to the form (EXECUTE with a done flag) until the
// form reports it done, waiting TryDelay ticks between attempts. Forms use it to run a command after
// the current event has finished, or as soon as a condition holds.
//
// One tick: an empty queue stops the timer; a running countdown is decreased and the tick ends;
// otherwise the oldest command is offered, and while the handler reports done it is removed and
// the next one offered in the same tick (the flag is set False once per tick, so a handler sets it
// either way). A command left undone is offered again TryDelay + 1 ticks later. An error raised by
// the form's handler ends the tick as an undone command would: the command stays at the head.
//
// ADD, REMOVE and CLEAR take effect at once, also from inside the handler. Only TryDelay is
// stored (as a 16-bit "TryDelay"); commands left when the form closes are dropped. The control
// keeps its icon's size and is hidden while the form runs; it has no identity or type text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/forms/UserControl.h"

namespace zrv::kavrin {

class ctl_ReEvent : public forms::UserControl {
  ZRV_OBJECT(ctl_ReEvent)
 public:
  static constexpr int kTickMs = 50;

  ctl_ReEvent();

  int32_t TryDelay() const { return tryDelay_; }
  void letTryDelay(int32_t pValue);
  int32_t COUNT() const { return static_cast<int32_t>(queue_.size()); }
  // "" outside 1 to COUNT.
  std::string ITEM(int32_t pIndex) const;
  // Does nothing outside 1 to COUNT.
  void letITEM(int32_t pIndex, const std::string& pValue);
  // Empties the queue; timer and countdown stay until the next tick.
  void CLEAR() { queue_.clear(); }
  // Appends a non-empty command (starting the countdown when none runs); then the timer runs
  // exactly while commands are queued, so an empty command can start or stop it.
  void ADD(const std::string& pNewValue);
  void REMOVE(int32_t pIndex);
  // Let only, the same as ADD; reading it raises 394.
  std::string COMMAND() const;
  void letCOMMAND(const std::string& pValue) { ADD(pValue); }

  // rDone, pCommand.
  Event<bool&, std::string&> EXECUTE;

  // One timer tick (the timer calls it; tests drive it).
  void tick();
  bool timerEnabled() const { return timer_.enabled(); }
  int32_t countdown() const { return countdown_; }

  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Resize() override;

 private:
  void stop();

  std::vector<std::string> queue_;
  int32_t tryDelay_ = 0;
  int32_t countdown_ = 0;
  Timer timer_;
};

}  // namespace zrv::kavrin
