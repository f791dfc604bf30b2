// The shared event queue: objects post work to themselves for later. A callback object, a topic,
// a caller, two values and a data object are queued, and the 10 ms timer of the queue's hidden
// form (frm_SharedEvents) later calls the callback's tmp_Callback.CALLBACK with them: once, as soon
// as possible (add); once at a given time, or repeatedly at an interval (ADDTIME). Controls defer
// their redraws, poll the mouse and blink their carets this way.
//
// Each thread has one queue (mdl_Global::hSharedEvents), made on first use; the class cannot be
// created by clients. A callback object and a topic identify an entry: posting them again while
// the entry is queued changes nothing. Entries live in a table of slots that starts with 20, grows
// by 20 only when every slot is in use and never shrinks; a freed slot is reused by the next post.
//
// One pass (PROCESS, run by the timer) visits the slots in ascending order: an immediate entry is
// called and freed; a timed one-shot entry is called and freed once the queue clock has reached
// its time; a repeating entry is called each time its interval has passed (the first call one
// interval after the first pass that saw it). Before each call REPEAT is set (True for repeating
// entries); the callback may change it, and True keeps the entry for later passes. Errors raised
// by a callback are ignored. A callback may post, remove and yield to the message loop; a pass
// never runs inside another one, and entries posted during a pass into slots beyond the table the
// pass started with wait for the next pass. A post from a callback while every slot is in use
// grows the table as any other post does, so no topic is lost.
//
// The timer is switched on by every post and off only by REMOVE and REMOVEITEM when they leave
// the queue empty, as the queue's users expect (a pass that empties the queue leaves it on).
//
// Queue clock: the time service's PASSED (sys_Global.TIME) when the library has one, else the same
// measure taken here: seconds since midnight of the day of the thread's first reading, going on
// past midnight, read from the runtime clock (platform/Clock.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "classlib/core/Interfaces.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class frm_SharedEvents;

class cls_SharedEvents : public Object {
  ZRV_OBJECT(cls_SharedEvents)
 public:
  static constexpr int32_t kGrowth = 20;

  cls_SharedEvents();
  ~cls_SharedEvents() override;

  // Set before each callback; True after the call keeps the entry.
  bool REPEAT = false;

  // The lowest free slot; when none is free the table grows by 20 and the new highest slot is
  // returned.
  int32_t FREEINDEX();
  // Topics still waiting, timed and repeating ones included (the timer keeps running until REMOVE
  // finds the table empty, so 0 does not mean the timer has stopped).
  int32_t count() const;
  bool ISEMPTY() const;
  // Queues an immediate one-shot entry unless the callback object and topic (compared exactly)
  // are queued already; switches the timer on.
  void add(const Ref<tmp_Callback>& pCallBackObject, const ObjectRef& pCaller = nullptr,
           const std::string& pTopic = std::string(), const Variant& pData1 = Variant(int16_t{0}),
           const Variant& pData2 = Variant(int16_t{0}), const ObjectRef& pDataObject = nullptr);
  // Frees slot pIndex; 9 outside 0 to the table size. Switches the timer off when the queue is
  // then empty.
  void REMOVE(int32_t pIndex);
  // One pass over the queue (see above); does nothing when called during a pass.
  void PROCESS();
  // As add, with a time target (queue clock seconds, 0 = none) and an interval (seconds, more than
  // 0 = repeat). A negative time target, or a negative interval without one, is never due.
  void ADDTIME(const Ref<tmp_Callback>& pCallBackObject, const ObjectRef& pCaller = nullptr,
               const std::string& pTopic = std::string(), const Variant& pData1 = Variant(int16_t{0}),
               const Variant& pData2 = Variant(int16_t{0}), const ObjectRef& pDataObject = nullptr,
               double pInterval = 0, double pTimeTarget = 0);
  // Frees every entry of the callback object with the topic (exactly), or every entry of the
  // object when pTopic is empty; switches the timer off when the queue is then empty.
  void REMOVEITEM(const Ref<tmp_Callback>& pCallBackObject, const std::string& pTopic = std::string());

  // For C++ callers and tests.
  // The clock the time targets refer to.
  static double queueClock();
  // The size of the slot table (its highest index).
  int32_t slots() const noexcept { return static_cast<int32_t>(slots_.size()) - 1; }
  bool slotInUse(int32_t index) const noexcept;
  bool timerEnabled() const;
  // Number of passes that ran (nested calls that returned at once not counted).
  uint64_t passes() const noexcept { return passes_; }

 private:
  struct Slot {
    double timeTarget = 0;
    double interval = 0;
    bool inUse = false;
    uint64_t serial = 0;  // tells a refilled slot from the entry a pass is calling
    Ref<tmp_Callback> callback;
    const void* identity = nullptr;  // the callback's object, for "Is"
    ObjectRef caller;
    std::string topic;
    Variant data1;
    Variant data2;
    ObjectRef dataObject;
  };

  void post(const Ref<tmp_Callback>& callback, const ObjectRef& caller, const std::string& topic,
            const Variant& data1, const Variant& data2, const ObjectRef& dataObject, double interval,
            double timeTarget);
  void free(size_t index);
  // The index of entries (see cells_): the cell holding the entry of the callback object and the
  // topic, or cells_.size() when none does; room for one more entry; adding and dropping a slot.
  size_t findCell(const void* identity, const std::string& topic) const;
  void reserveCell();
  void indexSlot(size_t index);
  void unindexSlot(size_t index);
  void switchOffWhenEmpty();

  std::vector<Slot> slots_;  // index 0 never used
  // Kept beside the table so that a post, a removal by topic and the choice of a slot cost a
  // lookup rather than a scan of every slot. cells_ is an open-addressed hash table of the slots in
  // use (0 marks an empty cell), at most half full, hashed by callback object alone: the entries
  // of one object lie on the run of cells from its hash to the next empty one, and a post or a
  // removal costs no allocation. freeSlots_ is a min-heap of free slots (it may also hold slots
  // taken since they went in; those are dropped when they surface).
  std::vector<size_t> cells_;
  size_t entries_ = 0;
  std::vector<size_t> freeSlots_;
  bool busy_ = false;
  uint64_t nextSerial_ = 1;
  uint64_t passes_ = 0;
  Ref<frm_SharedEvents> form_;
};

namespace mdl_Global {
// The calling thread's event queue.
Ref<cls_SharedEvents> hSharedEvents();
}  // namespace mdl_Global

}  // namespace zrv::stavik
