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

// The first cell of a callback object's run in an index of mask + 1 cells.
size_t homeOf(const void* identity, size_t mask) noexcept {
  uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(identity)) * 0x9E3779B97F4A7C15ull;
  h ^= h >> 32;
  return static_cast<size_t>(h) & mask;
}

constexpr size_t kFirstCells = 64;  // a power of two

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

cls_SharedEvents::cls_SharedEvents() : slots_(kGrowth + 1), cells_(kFirstCells, 0) {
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

int32_t cls_SharedEvents::count() const { return static_cast<int32_t>(entries_); }

bool cls_SharedEvents::ISEMPTY() const { return entries_ == 0; }

size_t cls_SharedEvents::findCell(const void* identity, const std::string& topic) const {
  const size_t mask = cells_.size() - 1;
  for (size_t c = homeOf(identity, mask);; c = (c + 1) & mask) {
    const size_t index = cells_[c];
    if (index == 0) return cells_.size();
    const Slot& s = slots_[index];
    if (s.identity == identity && s.topic == topic) return c;
  }
}

void cls_SharedEvents::reserveCell() {
  if ((entries_ + 1) * 2 <= cells_.size()) return;
  std::vector<size_t> old(cells_.size() * 2, 0);
  old.swap(cells_);
  const size_t mask = cells_.size() - 1;
  for (const size_t index : old) {
    if (index == 0) continue;
    size_t c = homeOf(slots_[index].identity, mask);
    while (cells_[c] != 0) c = (c + 1) & mask;
    cells_[c] = index;
  }
}

void cls_SharedEvents::indexSlot(size_t index) {
  const size_t mask = cells_.size() - 1;
  size_t c = homeOf(slots_[index].identity, mask);
  while (cells_[c] != 0) c = (c + 1) & mask;
  cells_[c] = index;
  ++entries_;
}

void cls_SharedEvents::unindexSlot(size_t index) {
  const size_t mask = cells_.size() - 1;
  size_t hole = homeOf(slots_[index].identity, mask);
  while (cells_[hole] != index) hole = (hole + 1) & mask;
  cells_[hole] = 0;
  --entries_;
  // Cells after the hole whose run starts at or before it move back, so that no run is broken.
  for (size_t c = (hole + 1) & mask; cells_[c] != 0; c = (c + 1) & mask) {
    const size_t home = homeOf(slots_[cells_[c]].identity, mask);
    const bool staysPut = hole < c ? (home > hole && home <= c) : (home > hole || home <= c);
    if (staysPut) continue;
    cells_[hole] = cells_[c];
    cells_[c] = 0;
    hole = c;
  }
}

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
  if (findCell(identity, topic) != cells_.size()) return;  // queued already: times stay
  reserveCell();
  const auto index = static_cast<size_t>(FREEINDEX());
  if (freeSlots_.front() == index) {
    std::pop_heap(freeSlots_.begin(), freeSlots_.end(), kLowestFirst);
    freeSlots_.pop_back();
  }
  Slot& s = slots_[index];
  s.inUse = true;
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
  indexSlot(index);
  if (!form_->timerEnabled()) form_->setTimerEnabled(true);
}

void cls_SharedEvents::free(size_t index) {
  // The references go at once, so a freed entry keeps none of its objects alive. They go after the
  // slot is clear: an object released may post or remove, and so change the table.
  if (slots_[index].inUse) {
    unindexSlot(index);
    freeSlots_.push_back(index);
    std::push_heap(freeSlots_.begin(), freeSlots_.end(), kLowestFirst);
  }
  const Slot gone = std::exchange(slots_[index], Slot{});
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
  const void* identity = identityOf(pCallBackObject);
  std::vector<size_t> doomed;
  if (pTopic.empty()) {
    // Every topic of the object: its entries lie on the run of cells from its hash on.
    const size_t mask = cells_.size() - 1;
    for (size_t c = homeOf(identity, mask); cells_[c] != 0; c = (c + 1) & mask)
      if (slots_[cells_[c]].identity == identity) doomed.push_back(cells_[c]);
    std::sort(doomed.begin(), doomed.end());  // freed in slot order, as a scan would
  } else if (const size_t c = findCell(identity, pTopic); c != cells_.size()) {
    doomed.push_back(cells_[c]);
  }
  // Freeing drops references, and the objects that go may post or remove in turn: each slot is
  // checked again before it is freed.
  for (size_t i : doomed) {
    const Slot& s = slots_[i];
    if (s.inUse && s.identity == identity && (pTopic.empty() || s.topic == pTopic)) free(i);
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
