// The shared event queue: delivery order, one-shot, timed and repeating topics under an injected
// clock while the thread's message loop runs, slot reuse and growth, and re-entrance from
// callbacks.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "classlib/core/Interfaces.h"
#include "classlib/system/cls_SharedEvents.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"

namespace zrv::stavik {

// A callback object that writes every call into a shared log and may act from inside the call.
class cls_SysTestReceiver : public Object, public tmp_Callback {
  ZRV_OBJECT(cls_SysTestReceiver)
 public:
  struct Call {
    std::string who;
    std::string topic;
    Variant data1;
    Variant data2;
    ObjectRef caller;
    ObjectRef dataObject;
    uint64_t pass;
  };
  cls_SysTestReceiver(std::string name, std::vector<Call>& log, const cls_SharedEvents* queue)
      : name_(std::move(name)), log_(log), queue_(queue) {}
  ~cls_SysTestReceiver() override {
    if (onRelease) onRelease();
  }

  std::function<void(const std::string& topic)> onCall;
  std::function<void()> onRelease;  // runs as the object goes

  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override {
    log_.push_back(Call{name_, pTopic, pData1, pData2, pCaller, pDataObjet, queue_ ? queue_->passes() : 0});
    if (onCall) onCall(pTopic);
    return Variant();
  }

 private:
  std::string name_;
  std::vector<Call>& log_;
  const cls_SharedEvents* queue_;
};
ZRV_CLASS(cls_SysTestReceiver, "ZRV_Test", ClassKind::NotCreatable, "") { c.implements("tmp_Callback"); }

namespace {

using namespace std::chrono_literals;

// The runtime clock, standing still until a test moves it.
double gSeconds = 0;
constexpr double kDay = 45000;  // a serial date; the queue clock counts from its midnight

class SharedEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    gSeconds = 8 * 3600;
    clock::setSource({[] { return Date{kDay + gSeconds / 86400.0}; }, {}});
    queue = make<cls_SharedEvents>();
  }
  void TearDown() override {
    queue.reset();
    clock::resetSource();
  }

  Ref<cls_SysTestReceiver> receiver(const std::string& name) {
    return make<cls_SysTestReceiver>(name, log, queue.get());
  }
  // Runs the thread's message loop until the queue's timer has made n more passes.
  void pump(int n = 1) {
    const uint64_t target = queue->passes() + static_cast<uint64_t>(n);
    ASSERT_TRUE(EventLoop::current().waitForTrue([&] { return queue->passes() >= target; }, 10s))
        << "the queue's timer did not run";
  }
  std::vector<std::string> topics() const {
    std::vector<std::string> t;
    for (const auto& c : log) t.push_back(c.who + ":" + c.topic);
    return t;
  }

  std::vector<cls_SysTestReceiver::Call> log;
  Ref<cls_SharedEvents> queue;
};

TEST_F(SharedEvents, ANewQueueIsEmptyWithItsTimerOff) {
  EXPECT_EQ(queue->count(), 0);
  EXPECT_TRUE(queue->ISEMPTY());
  EXPECT_EQ(queue->slots(), 20);
  EXPECT_FALSE(queue->timerEnabled());

  auto mine = mdl_Global::hSharedEvents();
  EXPECT_TRUE(same(mine, mdl_Global::hSharedEvents()));
  ObjectRef other;
  std::thread([&] { other = mdl_Global::hSharedEvents(); }).join();
  EXPECT_FALSE(same(other, mine));
}

TEST_F(SharedEvents, ImmediateTopicsArriveInSlotOrderWithTheirValues) {
  auto a = receiver("a");
  auto b = receiver("b");
  auto caller = receiver("caller");
  queue->add(a, caller, "DRAWALL", Variant(int32_t{1}), Variant("two"), b);
  queue->add(b, nullptr, "D");
  queue->add(a, nullptr, "MOUSEOVER");
  EXPECT_EQ(queue->count(), 3);
  EXPECT_TRUE(queue->timerEnabled());
  pump();
  EXPECT_EQ(topics(), (std::vector<std::string>{"a:DRAWALL", "b:D", "a:MOUSEOVER"}));
  EXPECT_TRUE(same(log[0].caller, caller));
  EXPECT_TRUE(log[0].data1.sameAs(Variant(int32_t{1})));
  EXPECT_EQ(log[0].data2.toString(), "two");
  EXPECT_TRUE(same(log[0].dataObject, b));
  EXPECT_TRUE(log[1].data1.sameAs(Variant(int16_t{0})));  // the default: the integer 0
  EXPECT_FALSE(log[1].caller);
  // One-shot entries are freed; the timer keeps ticking until a removal finds the queue empty.
  EXPECT_TRUE(queue->ISEMPTY());
  EXPECT_TRUE(queue->timerEnabled());
  pump();
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(SharedEvents, ACallbackAndTopicArePostedOnce) {
  auto a = receiver("a");
  queue->add(a, nullptr, "T", Variant(int32_t{1}));
  queue->add(a, nullptr, "T", Variant(int32_t{2}));
  queue->ADDTIME(a, nullptr, "T", Variant(int32_t{3}), Variant(), nullptr, 0.5);
  EXPECT_EQ(queue->count(), 1);
  queue->add(a, nullptr, "t");  // topics compare exactly
  queue->add(receiver("other"), nullptr, "T");
  EXPECT_EQ(queue->count(), 3);
  pump();
  ASSERT_EQ(topics(), (std::vector<std::string>{"a:T", "a:t", "other:T"}));
  EXPECT_TRUE(log[0].data1.sameAs(Variant(int32_t{1})));  // the first post's data, not a timed one
}

TEST_F(SharedEvents, RepostingFromTheCallbackIsIgnoredButRepeatKeepsTheEntry) {
  auto a = receiver("a");
  int calls = 0;
  a->onCall = [&](const std::string& topic) {
    ++calls;
    queue->add(a, nullptr, topic);  // the entry is still in use: ignored
    if (calls < 3) queue->REPEAT = true;
  };
  queue->add(a, nullptr, "AGAIN");
  pump();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(queue->count(), 1);  // kept by REPEAT
  pump(3);
  EXPECT_EQ(calls, 3);  // called at every pass until REPEAT stayed False
  EXPECT_TRUE(queue->ISEMPTY());
}

TEST_F(SharedEvents, ARepeatingTopicComesEveryIntervalAfterItsFirstPass) {
  auto caret = receiver("caret");
  queue->ADDTIME(caret, nullptr, "BLINK", Variant(), Variant(), nullptr, 0.5);
  pump();  // the first pass that sees it only sets its time
  EXPECT_TRUE(log.empty());
  gSeconds += 0.49;
  pump();
  EXPECT_TRUE(log.empty());
  gSeconds += 0.02;
  pump();
  EXPECT_EQ(log.size(), 1u);
  gSeconds += 0.3;
  pump();
  EXPECT_EQ(log.size(), 1u);
  gSeconds += 0.25;
  pump();
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(queue->count(), 1);
  queue->REMOVEITEM(caret, "BLINK");
  EXPECT_TRUE(queue->ISEMPTY());
  EXPECT_FALSE(queue->timerEnabled());
}

TEST_F(SharedEvents, ARepeatingTopicEndsWhenItsCallbackClearsRepeat) {
  auto r = receiver("r");
  r->onCall = [&](const std::string&) { queue->REPEAT = log.size() < 2; };
  queue->ADDTIME(r, nullptr, "TICK", Variant(), Variant(), nullptr, 1.0);
  for (int i = 0; i < 4; ++i) {
    pump();
    gSeconds += 1.01;
  }
  pump();
  EXPECT_EQ(log.size(), 2u);
  EXPECT_TRUE(queue->ISEMPTY());
}

TEST_F(SharedEvents, ATimedTopicComesOnceWhenItsTimeIsReached) {
  auto r = receiver("r");
  queue->ADDTIME(r, nullptr, "LATER", Variant(), Variant(), nullptr, 0, cls_SharedEvents::queueClock() + 2);
  queue->add(r, nullptr, "NOW");
  pump();
  EXPECT_EQ(topics(), (std::vector<std::string>{"r:NOW"}));
  gSeconds += 1.9;
  pump();
  EXPECT_EQ(log.size(), 1u);
  gSeconds += 0.11;
  pump(2);
  EXPECT_EQ(topics(), (std::vector<std::string>{"r:NOW", "r:LATER"}));
  EXPECT_TRUE(queue->ISEMPTY());
  EXPECT_TRUE(queue->timerEnabled());
}

TEST_F(SharedEvents, TheQueueClockGoesOnPastMidnight) {
  gSeconds = 86400 - 0.2;
  const double before = cls_SharedEvents::queueClock();
  auto r = receiver("r");
  queue->ADDTIME(r, nullptr, "TICK", Variant(), Variant(), nullptr, 0.5);
  pump();
  gSeconds = 86400 + 0.35;  // the next day
  EXPECT_NEAR(cls_SharedEvents::queueClock() - before, 0.55, 1e-3);
  pump();
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(SharedEvents, NegativeTimesAreNeverDue) {
  auto r = receiver("r");
  queue->ADDTIME(r, nullptr, "PAST", Variant(), Variant(), nullptr, 0, -1);
  queue->ADDTIME(r, nullptr, "BACKWARDS", Variant(), Variant(), nullptr, -1);
  gSeconds += 1000;
  pump(3);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(queue->count(), 2);
}

TEST_F(SharedEvents, FreedSlotsAreReusedAndAFullTableGrowsByTwenty) {
  auto r = receiver("r");
  for (int i = 1; i <= 20; ++i) queue->add(r, nullptr, "T" + std::to_string(i));
  EXPECT_EQ(queue->slots(), 20);
  queue->add(r, nullptr, "T21");
  EXPECT_EQ(queue->slots(), 40);
  EXPECT_TRUE(queue->slotInUse(40));
  EXPECT_FALSE(queue->slotInUse(21));
  queue->add(r, nullptr, "T22");
  EXPECT_TRUE(queue->slotInUse(21));
  EXPECT_EQ(queue->FREEINDEX(), 22);
  pump();
  EXPECT_EQ(log.size(), 22u);
  EXPECT_EQ(log[20].topic, "T22");  // slot 21 before slot 40
  EXPECT_EQ(log[21].topic, "T21");
  EXPECT_EQ(queue->slots(), 40);  // the table never shrinks

  // A post into the slot a repeating entry held is an immediate one-shot entry.
  log.clear();
  queue->ADDTIME(r, nullptr, "REPEATING", Variant(), Variant(), nullptr, 0.5);
  EXPECT_TRUE(queue->slotInUse(1));
  queue->REMOVEITEM(r, "REPEATING");
  queue->add(r, nullptr, "ONCE");
  EXPECT_TRUE(queue->slotInUse(1));
  pump(2);
  EXPECT_EQ(topics(), (std::vector<std::string>{"r:ONCE"}));
  EXPECT_TRUE(queue->ISEMPTY());
}

TEST_F(SharedEvents, RemovingByCallbackAndTopicOrBySlot) {
  auto a = receiver("a");
  auto b = receiver("b");
  queue->add(a, nullptr, "X");
  queue->add(a, nullptr, "Y");
  queue->add(b, nullptr, "X");
  queue->REMOVEITEM(a, "x");  // a different case removes nothing
  EXPECT_EQ(queue->count(), 3);
  queue->REMOVEITEM(a);  // every entry of a
  EXPECT_EQ(queue->count(), 1);
  EXPECT_TRUE(queue->timerEnabled());  // b's entry is left
  queue->REMOVE(0);                    // slot 0 exists, holds nothing
  EXPECT_EQ(queue->count(), 1);
  EXPECT_TRUE(queue->slotInUse(3));
  queue->REMOVE(3);
  EXPECT_TRUE(queue->ISEMPTY());
  EXPECT_FALSE(queue->timerEnabled());
  for (int32_t bad : {-1, 21}) {
    try {
      queue->REMOVE(bad);
      ADD_FAILURE() << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::Subscript);
    }
  }
}

TEST_F(SharedEvents, APostFromACallbackIntoAFullTableWaitsForTheNextPass) {
  auto r = receiver("r");
  r->onCall = [&](const std::string& topic) {
    if (topic == "FIRST") queue->add(r, nullptr, "NEW");
  };
  queue->add(r, nullptr, "FIRST");
  const double far = cls_SharedEvents::queueClock() + 1000;
  for (int i = 2; i <= 20; ++i)
    queue->ADDTIME(r, nullptr, "LATER" + std::to_string(i), Variant(), Variant(), nullptr, 0, far);
  pump();
  EXPECT_EQ(queue->slots(), 40);
  ASSERT_EQ(topics(), (std::vector<std::string>{"r:FIRST"}));
  pump();
  ASSERT_EQ(topics(), (std::vector<std::string>{"r:FIRST", "r:NEW"}));
  EXPECT_GT(log[1].pass, log[0].pass);
  EXPECT_EQ(queue->count(), 19);
}

TEST_F(SharedEvents, AnEntryTakingTheSlotOfOneBeingCalledIsKept) {
  auto r = receiver("r");
  r->onCall = [&](const std::string& topic) {
    if (topic != "A") return;
    queue->REMOVEITEM(r, "A");  // frees slot 1 while it is being called ...
    queue->add(r, nullptr, "B");  // ... and B takes it
  };
  queue->add(r, nullptr, "A");
  pump();
  EXPECT_TRUE(queue->slotInUse(1));
  pump();
  EXPECT_EQ(topics(), (std::vector<std::string>{"r:A", "r:B"}));
}

TEST_F(SharedEvents, ErrorsOfCallbacksAreIgnored) {
  auto bad = receiver("bad");
  bad->onCall = [](const std::string&) { raise(err::Framework, "TEST.FAIL", "failing on purpose"); };
  auto good = receiver("good");
  queue->add(bad, nullptr, "1");
  queue->add(good, nullptr, "2");
  pump();
  EXPECT_EQ(topics(), (std::vector<std::string>{"bad:1", "good:2"}));
  EXPECT_TRUE(queue->ISEMPTY());
}

// Freeing an entry releases its objects, and an object going may post: the new entry must arrive
// whole, whichever way the old one was removed.
TEST_F(SharedEvents, AnObjectReleasedWithItsEntryMayPostAgain) {
  auto keeper = receiver("keeper");
  for (const bool bySlot : {true, false}) {
    SCOPED_TRACE(bySlot ? "REMOVE" : "REMOVEITEM");
    log.clear();
    {
      auto leaving = receiver("leaving");  // held by the entry alone once posted
      leaving->onRelease = [this, keeper] { queue->add(keeper, nullptr, "FAREWELL", Variant(int32_t{7})); };
      queue->add(keeper, leaving, "GOING");
    }
    ASSERT_TRUE(queue->slotInUse(1));
    if (bySlot)
      queue->REMOVE(1);
    else
      queue->REMOVEITEM(keeper, "GOING");
    ASSERT_EQ(queue->count(), 1);
    pump();
    ASSERT_EQ(topics(), (std::vector<std::string>{"keeper:FAREWELL"}));
    EXPECT_EQ(log[0].data1.toLong(), 7);
    EXPECT_TRUE(queue->ISEMPTY()) << "the entry left the index with its slot";
    queue->add(keeper, nullptr, "FAREWELL");
    EXPECT_EQ(queue->count(), 1) << "the topic can be posted again";
    queue->REMOVEITEM(keeper);
  }
}

TEST_F(SharedEvents, APassNeverRunsInsideAnother) {
  auto r = receiver("r");
  r->onCall = [&](const std::string&) {
    const uint64_t before = queue->passes();
    queue->PROCESS();                  // nested: returns at once
    EventLoop::current().waitFor(30ms);  // the loop runs, the queue's timer does not re-enter
    EXPECT_EQ(queue->passes(), before);
  };
  queue->add(r, nullptr, "ONCE");
  pump();
  EXPECT_EQ(log.size(), 1u);
}

// The queue keeps indexes beside its slot table; a long mixed run of posts, removals and passes
// must leave exactly the slots a plain scan of the table would (lowest free slot first, growth by
// 20 when full, one entry per callback and topic).
TEST_F(SharedEvents, SlotsMatchASlotByScanModelOverAMixedRun) {
  struct Entry {
    int who;
    std::string topic;
    bool timed;
  };
  std::vector<std::optional<Entry>> model(21);
  auto lowestFree = [&]() -> std::optional<size_t> {
    for (size_t i = 1; i < model.size(); ++i)
      if (!model[i]) return i;
    return std::nullopt;
  };
  // Enough objects that the entries of different ones share runs of the index.
  std::vector<Ref<cls_SysTestReceiver>> receivers;
  for (char name = 'a'; name <= 'l'; ++name) receivers.push_back(receiver(std::string(1, name)));
  const double far = cls_SharedEvents::queueClock() + 1000;
  std::mt19937 random(20240611);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

  for (int step = 0; step < 3000; ++step) {
    const int op = pick(100);
    const int who = pick(static_cast<int>(receivers.size()));
    const std::string topic = "T" + std::to_string(pick(40));
    if (op < 55) {
      const bool timed = pick(2) == 0;
      if (timed)
        queue->ADDTIME(receivers[who], nullptr, topic, Variant(), Variant(), nullptr, 0, far);
      else
        queue->add(receivers[who], nullptr, topic);
      bool queued = false;
      for (const auto& e : model) queued = queued || (e && e->who == who && e->topic == topic);
      if (!queued) {
        std::optional<size_t> slot = lowestFree();
        if (!slot) {
          model.resize(model.size() + 20);
          slot = model.size() - 1;
        }
        model[*slot] = Entry{who, topic, timed};
      }
    } else if (op < 75) {
      queue->REMOVEITEM(receivers[who], topic);
      for (auto& e : model)
        if (e && e->who == who && e->topic == topic) e.reset();
    } else if (op < 80) {
      queue->REMOVEITEM(receivers[who]);
      for (auto& e : model)
        if (e && e->who == who) e.reset();
    } else if (op < 92) {
      const auto index = static_cast<size_t>(pick(static_cast<int>(model.size())));
      queue->REMOVE(static_cast<int32_t>(index));
      model[index].reset();
    } else {
      queue->PROCESS();  // the immediate entries are called and freed; the timed ones are not due
      for (auto& e : model)
        if (e && !e->timed) e.reset();
    }

    ASSERT_EQ(queue->slots(), static_cast<int32_t>(model.size()) - 1) << "step " << step;
    int32_t used = 0;
    for (size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(queue->slotInUse(static_cast<int32_t>(i)), model[i].has_value()) << "step " << step << " slot " << i;
      used += model[i] ? 1 : 0;
    }
    ASSERT_EQ(queue->count(), used) << "step " << step;
    ASSERT_EQ(queue->ISEMPTY(), used == 0) << "step " << step;
    if (auto slot = lowestFree()) ASSERT_EQ(queue->FREEINDEX(), static_cast<int32_t>(*slot)) << "step " << step;
  }
  EXPECT_GT(model.size(), 21u);  // the run did grow the table
}

TEST_F(SharedEvents, LateBoundCallersUseEitherSpelling) {
  auto r = receiver("r");
  dispatch::invoke(queue, "ADD", Variant(ObjectRef(r)), Variant::nothing(), "LB");
  EXPECT_EQ(dispatch::get(queue, "COUNT").toLong(), 1);
  EXPECT_FALSE(dispatch::get(queue, "ISEMPTY").toBool());
  dispatch::let(queue, "REPEAT", Variant(true));
  EXPECT_TRUE(queue->REPEAT);
  dispatch::invoke(queue, "REMOVEITEM", Variant(ObjectRef(r)));
  EXPECT_EQ(dispatch::get(queue, "count").toLong(), 0);
}

}  // namespace
}  // namespace zrv::stavik
