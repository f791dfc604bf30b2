/*
 * Checks the port tool's helpers, reached through mdl_Global::hPort(): conversion between numbers
 * and binary digits, time-outs, and raw port access. No hardware or real time is involved: the
 * clock reads a variable of the test, port accesses end in a recording driver, and the permission
 * to use them comes from a scratch registry. The clock source and the driver outlive a single
 * test, so each is put back when its test ends.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "classlib/pim/cls_PortTool.h"
#include "classlib/pim/cls_PortToolConv.h"
#include "classlib/pim/cls_PortToolTime.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/Registry.h"
#include "tests/support/ScratchRegistry.h"

namespace zrv::stavik {
namespace {

TEST(PortToolConv, BinaryDigitsBothWays) {
  auto conv = mdl_Global::hPort()->CONV();
  // Each character doubles the sum and adds its digit value: 21 gives 2 * 2 + 1 = 5, and a
  // character that is no digit counts as 0, so 1x1 is 4 + 0 + 1 = 5.
  const std::vector<std::pair<std::string, int32_t>> toNumber = {
      {"101", 5}, {"0011", 3}, {"21", 5}, {"1x1", 5}, {"", 0}, {"1", 1}, {"10", 2},
      {"1111111111111111111111111111111", 2147483647}};
  for (const auto& [text, number] : toNumber) EXPECT_EQ(conv->BIN2LNG(text), number) << text;
  // Digits are remainders of division by 2, which keep the sign: -5 leaves -1, then -2 leaves 0,
  // then -1 leaves -1, read backwards as -10-1.
  const std::vector<std::pair<int32_t, std::string>> toText = {
      {0, "0"}, {1, "1"}, {255, "11111111"}, {8, "1000"}, {5, "101"}, {-5, "-10-1"}};
  for (const auto& [number, text] : toText) EXPECT_EQ(conv->LNG2BIN(number), text) << number;
  try {
    conv->BIN2LNG("11111111111111111111111111111111");  // 32 ones: beyond a Long
    FAIL() << "no overflow";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::Overflow);
  }
}

TEST(PortToolTime, TimeOutsSurviveMidnight) {
  Date now = *datetime::fromParts({2024, 3, 1, 23, 59, 59, 900});
  // The source captures `now` by reference, so assigning to it moves the clock.
  clock::setSource(clock::Source{[&] { return now; }, {}});
  auto timing = mdl_Global::hPort()->TIMING();
  double start = timing->START();
  double duration = 0.25;
  EXPECT_FALSE(timing->OUT(start, duration));
  now = *datetime::fromParts({2024, 3, 2, 0, 0, 0, 100});  // 0.2 s later, past midnight
  EXPECT_FALSE(timing->OUT(start, duration));
  // START counts seconds since midnight. Once the clock reads less than the start, OUT takes a day
  // off the start: 86399.9 becomes -0.1. At 0.1 the elapsed time is 0.2, below 0.25; at 0.2 it is
  // 0.3 and the time is out.
  EXPECT_NEAR(start, 86399.9 - 86400.0, 1e-6);  // the caller's start was lowered
  now = *datetime::fromParts({2024, 3, 2, 0, 0, 0, 200});
  EXPECT_TRUE(timing->OUT(start, duration));
  double zero = 0;
  double fresh = timing->START();
  EXPECT_TRUE(timing->OUT(fresh, zero));
  clock::resetSource();
}

class PortDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    // Accesses are recorded even when `refusal` makes them fail. The callbacks hold `this`, so
    // TearDown must remove them before the fixture goes.
    cls_PortTool::setDriver({[this](int32_t a, int32_t v) {
                               writes.emplace_back(a, v);
                               return refusal;
                             },
                             [this](int32_t a, int32_t* v) {
                               reads.push_back(a);
                               *v = 0x5A;
                               return refusal;
                             }});
  }
  void TearDown() override { cls_PortTool::setDriver({}); }
  void allow(const char* addresses = nullptr) {
    reg::HKey key = 0;
    ASSERT_EQ(reg::createKey(reg::LocalMachine, kPortKey, key), reg::Success);
    reg::setDword(key, "RawPortIO", 1);
    if (addresses) reg::setString(key, "RawPortAddresses", addresses);
    reg::closeKey(key);
  }
  static int32_t errorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const Error& e) {
      return e.number();
    }
    return 0;
  }

  test::ScratchRegistry registry;
  std::vector<std::pair<int32_t, int32_t>> writes;
  std::vector<int32_t> reads;
  int32_t refusal = 0;
};

TEST_F(PortDriver, WritesAndReadsOnlyWhenTheMachineAllowsIt) {
  auto port = mdl_Global::hPort();
  EXPECT_EQ(errorOf([&] { port->OUT(ID_PortIO_COM3, 65); }), err::FileNotFound);  // off by default
  EXPECT_TRUE(writes.empty());

  allow();
  port->OUT(ID_PortIO_COM3, 65);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], std::make_pair(746, 65));
  EXPECT_EQ(port->Inp(ID_PortIO_COM1), 0x5A);
  EXPECT_EQ(reads, std::vector<int32_t>{760});

  // A refusal by the driver reaches the caller as the same error as a missing permission.
  refusal = EPERM;  // the kernel says no
  EXPECT_EQ(errorOf([&] { port->OUT(ID_PortIO_COM2, 1); }), err::FileNotFound);
  EXPECT_EQ(errorOf([&] { port->Inp(ID_PortIO_COM2); }), err::FileNotFound);
}

TEST_F(PortDriver, AnAddressListLimitsTheAddresses) {
  allow("760, 1016");
  auto port = mdl_Global::hPort();
  port->OUT(ID_PortIO_COM2, 3);
  // COM3 is address 746, which is not listed, so the write is refused before it reaches the
  // driver.
  EXPECT_EQ(errorOf([&] { port->OUT(ID_PortIO_COM3, 3); }), err::FileNotFound);
  EXPECT_EQ(writes.size(), 1u);
}

}  // namespace
}  // namespace zrv::stavik
