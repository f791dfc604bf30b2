// The shared event queue; see cls_SharedEvents.h.
#include "classlib/system/cls_SharedEvents.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/system/frm_SharedEvents.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {

ZRV_CLASS(cls_SharedEvents, kLibrary, ClassKind::NotCreatable, "") {
  c.field("REPEAT", &cls_SharedEvents::REPEAT);
  c.method("FREEINDEX", &cls_SharedEvents::FREEINDEX);
  c.get("count", &cls_SharedEvents::count);
  c.get("ISEMPTY", &cls_SharedEvents::ISEMPTY);
  c.method("add", &cls_SharedEvents::add,
           {"pCallBackObject", opt("pCaller"), opt("pTopic", std::string()), opt("pData1", Variant(int16_t{0})),
            opt("pData2", Variant(int16_t{0})), opt("pDataObject")});
  c.method("REMOVE", &cls_SharedEvents::REMOVE, {"pIndex"});
  c.method("PROCESS", &cls_SharedEvents::PROCESS);
  c.method("ADDTIME", &cls_SharedEvents::ADDTIME,
           {"pCallBackObject", opt("pCaller"), opt("pTopic", std::string()), opt("pData1", Variant(int16_t{0})),
            opt("pData2", Variant(int16_t{0})), opt("pDataObject"), opt("pInterval", 0.0), opt("pTimeTarget", 0.0)});
  c.method("REMOVEITEM", &cls_SharedEvents::REMOVEITEM, {"pCallBackObject", opt("pTopic", std::string())});
}

ZRV_SERVICE("SHAREDEVENTS", cls_SharedEvents);

namespace mdl_Global {
Ref<cls_SharedEvents> hSharedEvents() { return Services::get<cls_SharedEvents>("SHAREDEVENTS"); }
}  // namespace mdl_Global

namespace {

// The object behind a callback interface: identity for "Is".
const void* identityOf(const Ref<tmp_Callback>& callback) noexcept {
  return callback ? dynamic_cast<const void*>(callback.get()) : nullptr;
}

uintptr_t keyOf(const void* identity) noexcept { return reinterpret_cast<uintptr_t>(identity); }

// The lowest slot on top.
constexpr std::greater<size_t> kLowestFirst;

}  // namespace

double cls_SharedEvents::queueClock() {
  static const bool timeService = Services::available("TIME") && !Services::isStandIn("TIME");
  if (timeService) return dispatch::get(Services::get("TIME"), "PASSED").toDouble();
  // The time service's measure: seconds since midnight of the day of the first reading.
  thread_local double firstDay = std::numeric_limits<double>::quiet_NaN();
  const double serial = clock::now().serial;
  if (std::isnan(firstDay)) firstDay = std::floor(serial);
  return (serial - firstDay) * 86400.0;
}

cls_SharedEvents::cls_SharedEvents() : slots_(kGrowth + 1) {
  for (size_t i = 1; i < slots_.size(); ++i) freeSlots_.push_back(i);  // ascending: already a heap
  // The form belongs to this queue and goes with it, taking its timer along, so the tick may
  // call back through a plain pointer.
  form_ = make<frm_SharedEvents>([this] { PROCESS(); });
}

cls_SharedEvents::~cls_SharedEvents() = default;

int32_t cls_SharedEvents::FREEINDEX() {
  while (!freeSlots_.empty() && slots_[freeSlots_.front()].inUse) {
    std::pop_heap(freeSlots_.begin(), freeSlots_.end(), kLowestFirst);
    freeSlots_.pop_back();
  }
  if (!freeSlots_.empty()) return static_cast<int32_t>(freeSlots_.front());
  const size_t first = slots_.size();
  slots_.resize(slots_.size() + kGrowth);
  for (size_t i = first; i < slots_.size(); ++i) freeSlots_.push_back(i);  // the heap was empty
  return slots();
}

int32_t cls_SharedEvents::count() const { return static_cast<int32_t>(entries_.size()); }

bool cls_SharedEvents::ISEMPTY() const { return entries_.empty(); }

bool cls_SharedEvents::slotInUse(int32_t index) const noexcept {
  return index >= 0 && static_cast<size_t>(index) < slots_.size() && slots_[static_cast<size_t>(index)].inUse;
}

bool cls_SharedEvents::timerEnabled() const { return form_->timerEnabled(); }

void cls_SharedEvents::add(const Ref<tmp_Callback>& pCallBackObject, const ObjectRef& pCaller,
                           const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                           const ObjectRef& pDataObject) {
  post(pCallBackObject, pCaller, pTopic, pData1, pData2, pDataObject, 0, 0);
}

void cls_SharedEvents::ADDTIME(const Ref<tmp_Callback>& pCallBackObject, const ObjectRef& pCaller,
                               const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                               const ObjectRef& pDataObject, double pInterval, double pTimeTarget) {
  post(pCallBackObject, pCaller, pTopic, pData1, pData2, pDataObject, pInterval, pTimeTarget);
}

void cls_SharedEvents::post(const Ref<tmp_Callback>& callback, const ObjectRef& caller, const std::string& topic,
                            const Variant& data1, const Variant& data2, const ObjectRef& dataObject,
                            double interval, double timeTarget) {
  const void* identity = identityOf(callback);
  const auto [entry, isNew] = entries_.try_emplace(EntryKey{keyOf(identity), topic}, 0);
  if (!isNew) return;  // queued already: times stay
  size_t index = 0;
  try {
    index = static_cast<size_t>(FREEINDEX());  // grows the table when it is full
  } catch (...) {
    entries_.erase(entry);
    throw;
  }
  if (freeSlots_.front() == index) {
    std::pop_heap(freeSlots_.begin(), freeSlots_.end(), kLowestFirst);
    freeSlots_.pop_back();
  }
  entry->second = index;
  Slot& s = slots_[index];
  s.inUse = true;
  s.entry = entry;
  s.serial = nextSerial_++;
  s.callback = callback;
  s.identity = identity;
  s.caller = caller;
  s.topic = topic;
  s.data1 = data1.value();
  s.data2 = data2.value();
  s.dataObject = dataObject;
  s.timeTarget = timeTarget;
  s.interval = interval;
  if (!form_->timerEnabled()) form_->setTimerEnabled(true);
}

void cls_SharedEvents::free(size_t index) {
  // The references go at once, so a freed entry keeps none of its objects alive. They go after the
  // slot is clear: an object released may post or remove, and so change the table.
  Slot gone = std::exchange(slots_[index], Slot{});
  if (gone.inUse) {
    entries_.erase(gone.entry);
    freeSlots_.push_back(index);
    std::push_heap(freeSlots_.begin(), freeSlots_.end(), kLowestFirst);
  }
}

void cls_SharedEvents::switchOffWhenEmpty() {
  if (ISEMPTY() && form_->timerEnabled()) form_->setTimerEnabled(false);
}

void cls_SharedEvents::REMOVE(int32_t pIndex) {
  if (pIndex < 0 || static_cast<size_t>(pIndex) >= slots_.size()) raise(err::Subscript);
  free(static_cast<size_t>(pIndex));
  switchOffWhenEmpty();
}

void cls_SharedEvents::REMOVEITEM(const Ref<tmp_Callback>& pCallBackObject, const std::string& pTopic) {
  const uintptr_t identity = keyOf(identityOf(pCallBackObject));
  std::vector<size_t> doomed;
  if (pTopic.empty()) {
    // Every topic of the object: its entries sit together in the index, from the empty topic on.
    for (auto it = entries_.lower_bound(EntryKey{identity, std::string()});
         it != entries_.end() && it->first.first == identity; ++it)
      doomed.push_back(it->second);
    std::sort(doomed.begin(), doomed.end());  // freed in slot order, as a scan would
  } else if (auto it = entries_.find(EntryKey{identity, pTopic}); it != entries_.end()) {
    doomed.push_back(it->second);
  }
  // Freeing drops references, and the objects that go may post or remove in turn: each slot is
  // checked again before it is freed.
  for (size_t i : doomed) {
    const Slot& s = slots_[i];
    if (s.inUse && keyOf(s.identity) == identity && (pTopic.empty() || s.topic == pTopic)) free(i);
  }
  switchOffWhenEmpty();
}

void cls_SharedEvents::PROCESS() {
  if (busy_) return;
  busy_ = true;
  ++passes_;
  const ObjectRef keepAlive = weak_from_this().lock();  // a callback may drop the last reference
  struct Done {
    bool& busy;
    ~Done() { busy = false; }
  } done{busy_};

  // Slots added beyond this during the pass wait for the next one.
  const size_t last = slots_.size() - 1;
  for (size_t i = 1; i <= last; ++i) {
    if (!slots_[i].inUse) continue;
    REPEAT = false;
    bool due = false;
    try {
      Slot& s = slots_[i];
      if (s.timeTarget == 0 && s.interval == 0) {
        due = true;
      } else if (s.interval > 0) {
        REPEAT = true;
        const double now = queueClock();
        if (now >= s.timeTarget && s.timeTarget > 0) {
          due = true;
          s.timeTarget = now + s.interval;
        } else if (s.timeTarget == 0) {
          s.timeTarget = now + s.interval;  // the first call comes one interval from now
        }
      } else {
        const double now = queueClock();
        due = now >= s.timeTarget && s.timeTarget > 0;
      }
    } catch (...) {
      // A clock that cannot be read makes nothing due.
    }
    if (!due) continue;

    // The call works on copies: the callback may post (growing the table) or free this slot.
    const Slot& s = slots_[i];
    const uint64_t serial = s.serial;
    const Ref<tmp_Callback> callback = s.callback;
    const ObjectRef caller = s.caller;
    const std::string topic = s.topic;
    const Variant data1 = s.data1;
    const Variant data2 = s.data2;
    const ObjectRef dataObject = s.dataObject;
    try {
      if (callback) callback->CALLBACK(caller, topic, data1, data2, dataObject);
    } catch (...) {
      // Errors of a callback are its own; the queue goes on with the entry as REPEAT says.
    }
    // Only the entry that was called is freed: if the callback removed it and a new entry took the
    // slot meanwhile, that one stays.
    if (!REPEAT && slots_[i].inUse && slots_[i].serial == serial) free(i);
  }
}

}  // namespace zrv::stavik
