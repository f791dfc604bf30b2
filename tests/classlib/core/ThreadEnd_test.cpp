// Ending a thread or the process after every service was touched: the thread's objects (services,
// their hidden forms, objects that ask services as they go) are released before the tables they
// use, whatever the order in which those tables were first used.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "classlib/app/cls_Time.h"
#include "classlib/core/Services.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/ThreadExit.h"

namespace zrv::stavik {
namespace {

// Held for the whole thread and made before any service: as it goes it asks the time service,
// as a network client does when it closes.
class AsksTheTimeOnRelease : public Object {
  ZRV_OBJECT(AsksTheTimeOnRelease)
 public:
  ~AsksTheTimeOnRelease() override {
    try {
      (void)mdl_Global::hTime();
    } catch (const Error&) {
    }
  }
};
ZRV_CLASS(AsksTheTimeOnRelease, "ZRV_ThreadEndTests", ClassKind::NotCreatable, "") { (void)c; }

// Touches every registered service, the media service's MIDI player (its own hidden form) and
// the global entry object, after storing an object that asks a service when it is released.
void touchEverything() {
  thread_local ThreadObject<Ref<AsksTheTimeOnRelease>> early;
  *early = make<AsksTheTimeOnRelease>();
  for (const std::string& name : Services::names()) {
    try {
      (void)Services::get(name);
    } catch (const Error&) {
      // a service that cannot be made here still counts as touched
    }
  }
  ObjectRef media = Services::get("MEDIA");
  (void)dispatch::get(media, "MIDI");
  ObjectRef global = ClassRegistry::instance().create("ZRV_Stavik.sys_Global");
  (void)dispatch::get(global, "TIME");
}

TEST(ThreadEnd, AThreadThatTouchedEveryServiceEndsCleanly) {
  for (int round = 0; round < 2; ++round) {
    std::thread t(touchEverything);
    t.join();
  }
}

TEST(ThreadEnd, AProcessThatTouchedEveryServiceExitsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        touchEverything();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zrv::stavik
