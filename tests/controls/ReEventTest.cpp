// The retry queue, its ticks driven one by one: offers, retries after the delay, several done
// commands in one tick, the timer following the queue, indexes out of range, a failing handler,
// and the delay stored with the form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/foundation/ctl_ReEvent.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::kavrin::test {
namespace {

// The queue stands without a form, and tick() is called by hand, so each attempt falls on a known
// tick. Each offer is logged as "tick:command", which lets one list show both order and time.
class ReEvent : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    q = make<ctl_ReEvent>();
    conn = q->EXECUTE.connect([this](bool& done, std::string& command) {
      // Logged before the answer is given, so an offer whose handler then fails is still in the
      // list.
      offers.push_back(std::to_string(ticks) + ":" + command);
      if (answer == Answer::Fail) raise(4000, "TEST", "handler failed");
      // Leave does not touch the flag, which shows the value the queue itself passes in.
      if (answer != Answer::Leave) done = answer == Answer::Done;
    });
  }
  void run(int n) {
    for (int i = 0; i < n; ++i) {
      // Counted before the tick, so the first tick carries the number 1.
      ++ticks;
      q->tick();
    }
  }

  enum class Answer { Done, NotDone, Leave, Fail };
  Answer answer = Answer::Done;
  Ref<ctl_ReEvent> q;
  // Declared after q and therefore released before it.
  ScopedConnection conn;
  std::vector<std::string> offers;
  int ticks = 0;
};

TEST_F(ReEvent, TheHeadIsOfferedEveryDelayPlusOneTicksUntilDone) {
  // A delay of 4 means four ticks pass and the fifth makes the attempt: 5, 10, 15.
  q->letTryDelay(4);
  answer = Answer::Leave;  // never sets the flag: it stays False
  q->ADD("first");
  q->ADD("second");
  run(15);
  EXPECT_EQ(offers, (std::vector<std::string>{"5:first", "10:first", "15:first"}));
  EXPECT_EQ(q->TryDelay(), 4);
  answer = Answer::Done;
  // Tick 20 is the next attempt: "first" is done and leaves, and "second" is offered and done in
  // the same tick, which empties the queue.
  run(5);
  EXPECT_EQ(offers.back(), "20:second") << "the rest waits for the next attempt";
  EXPECT_EQ(q->COUNT(), 0);
  EXPECT_FALSE(q->timerEnabled());
}

TEST_F(ReEvent, DoneCommandsLeaveInOneTickInOrderAndTheTimerStops) {
  for (const char* c : {"a", "b", "c"}) q->ADD(c);
  EXPECT_TRUE(q->timerEnabled());
  // No delay is set in this test, and the first attempt already comes at tick 1.
  run(1);
  EXPECT_EQ(offers, (std::vector<std::string>{"1:a", "1:b", "1:c"}));
  EXPECT_EQ(q->COUNT(), 0);
  EXPECT_FALSE(q->timerEnabled());
}

TEST_F(ReEvent, AnUndoneCommandStopsTheTickAndCommandsAddedMeanwhileWait) {
  q->ADD("a");
  q->ADD("b");
  // Assigning takes the place of the fixture's handler. Were both connected, each offer would be
  // logged twice.
  conn = q->EXECUTE.connect([this](bool& done, std::string& command) {
    offers.push_back(std::to_string(ticks) + ":" + command);
    done = command == "a";
    if (command == "a") q->ADD("c");
  });
  // In tick 1 "a" is done and "c" goes to the end, but the undone "b" stops the tick. In tick 2
  // "b" is offered again and stops it once more, so "c" is not reached.
  run(2);
  EXPECT_EQ(offers, (std::vector<std::string>{"1:a", "1:b", "2:b"}));
  EXPECT_EQ(q->COUNT(), 2);
  EXPECT_EQ(q->ITEM(2), "c");
}

TEST_F(ReEvent, IndexesOutOfRangeChangeNothing) {
  q->ADD("only");
  // Indexes start at 1, so with one entry 0, 2 and -1 are all outside. Reading gives an empty
  // string, and writing and removing do nothing, without an error.
  for (const int32_t i : {0, 2, -1}) {
    EXPECT_EQ(q->ITEM(i), "") << i;
    q->letITEM(i, "x");
    q->REMOVE(i);
  }
  EXPECT_EQ(q->COUNT(), 1);
  EXPECT_EQ(q->ITEM(1), "only");
  q->letITEM(1, "changed");
  Variant first[] = {Variant(1)};
  EXPECT_EQ(dispatch::get(q, "ITEM", first).toString(), "changed");
  q->REMOVE(1);
  EXPECT_EQ(q->COUNT(), 0);
  EXPECT_TRUE(q->timerEnabled()) << "until the next tick";
  // REMOVE leaves the timer alone. The tick finds the queue empty, raises no event and switches
  // the timer off.
  run(1);
  EXPECT_FALSE(q->timerEnabled());
  EXPECT_TRUE(offers.empty());
}

TEST_F(ReEvent, AnEmptyCommandAddsNothingButSetsTheTimerByTheQueue) {
  q->ADD("");
  EXPECT_EQ(q->COUNT(), 0);
  EXPECT_FALSE(q->timerEnabled());
  // Assigning COMMAND adds to the queue just as ADD does.
  dispatch::let(q, "COMMAND", Variant("a"));
  EXPECT_EQ(q->COUNT(), 1);
  q->ADD("");
  EXPECT_EQ(q->COUNT(), 1);
  EXPECT_TRUE(q->timerEnabled());
  q->CLEAR();
  q->ADD("");
  EXPECT_FALSE(q->timerEnabled());
  try {
    dispatch::get(q, "COMMAND");
    ADD_FAILURE() << "COMMAND can only be assigned";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::PropertyWriteOnly);
  }
}

TEST_F(ReEvent, AFailingHandlerLeavesTheCommandAtTheHeadForTheNextAttempt) {
  q->letTryDelay(1);
  q->ADD("a");
  answer = Answer::Fail;
  // With a delay of 1 the attempts fall on ticks 2 and 4. The handler's error does not come out of
  // tick(), or it would end this test here.
  run(2);
  EXPECT_EQ(offers, std::vector<std::string>{"2:a"});
  EXPECT_EQ(q->COUNT(), 1);
  EXPECT_TRUE(q->timerEnabled());
  answer = Answer::Done;
  run(2);
  EXPECT_EQ(offers.back(), "4:a");
  EXPECT_EQ(q->COUNT(), 0);
}

TEST_F(ReEvent, TheDelayIsStoredWithTheForm) {
  auto f = make<forms::Form>(design({{"ZRV_Kavrin.ctl_ReEvent", "reRetry", bag({{"TryDelay", Variant(int16_t{3})}})}}));
  f->show();
  auto& r = f->control<ctl_ReEvent>("reRetry");
  EXPECT_EQ(dispatch::get(r.self(), "TryDelay").toLong(), 3);
  EXPECT_FALSE(r.Visible()) << "invisible while the form runs";
  EXPECT_DOUBLE_EQ(r.widthTwips(), 420);
  r.letTryDelay(9);
  // Only the assignment at run time counts as a change; the value 3 from the design was loaded,
  // not changed.
  EXPECT_EQ(r.changedProperties(), std::vector<std::string>{"TryDelay"});
  // A description with an empty bag serves as the frame. Its only child is then replaced by what
  // the changed control says of itself, so the 9 found below has gone through the written text.
  forms::FormDescription d = forms::readFormDescription(design({{"ZRV_Kavrin.ctl_ReEvent", "reRetry", bag({})}}));
  d.root.children[0] = r.describe();
  auto again = make<forms::Form>(forms::writeFormDescription(d));
  again->loadForm();
  EXPECT_EQ(again->control<ctl_ReEvent>("reRetry").TryDelay(), 9);
  EXPECT_EQ(again->control<ctl_ReEvent>("reRetry").COUNT(), 0);
}

}  // namespace
}  // namespace zrv::kavrin::test
