// The serial port against a pseudo-terminal pair made by socat: the test writes and reads the far
// end ("peer") with plain descriptors.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "classlib/pim/cls_Port.h"
#include "platform/EventLoop.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/devices/SerialLine.h"
#include "platform/devices/SerialPort.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

class SerialPair : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string a = dir.file("a");
    const std::string b = dir.file("b");
    socat = Process::startHost("/usr/bin/socat",
                               {"/usr/bin/socat", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(std::filesystem::exists(a) && std::filesystem::exists(b)) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(a) && std::filesystem::exists(b)) << "socat made no pair";
    reg::HKey key = 0;
    ASSERT_EQ(reg::createKey(reg::LocalMachine, devices::kSerialKey, key), reg::Success);
    reg::setString(key, "COM1", a);
    reg::setString(key, "COM2", b);
    reg::setString(key, "COM3", "");  // no real devices are probed here
    reg::setString(key, "COM4", "");
    reg::closeKey(key);
    peer = ::open(b.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(peer, 0);
  }
  void TearDown() override {
    if (peer >= 0) ::close(peer);
    socat.kill(SIGTERM);
    socat.wait();
  }

  void peerWrite(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(peer, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else {
        pollfd p{peer, POLLOUT, 0};
        ::poll(&p, 1, 100);
      }
    }
  }
  // Reads what reaches the peer until `count` bytes came or a second passed without any.
  std::string peerRead(size_t count) {
    std::string out;
    char buffer[4096];
    while (out.size() < count) {
      pollfd p{peer, POLLIN, 0};
      if (::poll(&p, 1, 1000) <= 0) break;
      const ssize_t n = ::read(peer, buffer, sizeof buffer);
      if (n > 0) out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }
  // Lets the bytes written by the peer cross socat and reach the port's buffer.
  void settle(const Ref<cls_Port>& port, int32_t expected) {
    EventLoop::current().waitForTrue([&] { return port->INCOUNT() >= expected; }, std::chrono::seconds(5));
  }

  test::ScratchRegistry registry;
  test::TempFolder dir;
  Process socat;
  int peer = -1;
};

TEST_F(SerialPair, ConnectsWithTheDefaultLineAndRefusesAHeldPort) {
  auto port = make<cls_Port>();
  ASSERT_TRUE(port->CONNECT(ID_Port_COM1));
  auto control = std::dynamic_pointer_cast<devices::MSComm>(port->DIRECT());
  ASSERT_TRUE(control);
  EXPECT_EQ(control->Settings(), "1200,N,8,2");
  EXPECT_TRUE(control->RTSEnable());
  EXPECT_TRUE(control->DTREnable());

  auto other = make<cls_Port>();
  EXPECT_FALSE(other->CONNECT(ID_Port_COM1));  // held by the first object
  EXPECT_FALSE(other->OUT("x"));               // not open
  EXPECT_EQ(other->Inp(), "");
  port->DISCONNECT();
  EXPECT_TRUE(other->CONNECT(ID_Port_COM1, "9600,e,7,1.5"));
  EXPECT_EQ(std::dynamic_pointer_cast<devices::MSComm>(other->DIRECT())->Settings(), "9600,E,7,1.5");
  EXPECT_FALSE(make<cls_Port>()->CONNECT(9));  // no such port
}

TEST_F(SerialPair, SendsAndReadsBytesAsCharacters) {
  auto port = make<cls_Port>();
  ASSERT_TRUE(port->CONNECT(ID_Port_COM1));
  EXPECT_TRUE(port->OUT(std::string("hi\xC8", 3), false));
  EXPECT_EQ(peerRead(3), std::string("hi\xC8", 3));
  EXPECT_TRUE(port->OUT("waited"));
  EXPECT_EQ(peerRead(6), "waited");

  peerWrite(std::string("\xC8", 1));
  settle(port, 1);
  EXPECT_EQ(port->Inp(), std::string("\xC8", 1));  // byte 200 is the character 200
  EXPECT_EQ(port->Inp(), "");                      // nothing waits: at once

  std::string big(5000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  peerWrite(big);
  EXPECT_EQ(port->Inp(5000, 5.0), big);
}

TEST_F(SerialPair, TimeOutsLeaveOrDropWhatWaits) {
  auto port = make<cls_Port>();
  ASSERT_TRUE(port->CONNECT(ID_Port_COM1));
  peerWrite("abc");
  settle(port, 3);
  EXPECT_EQ(port->Inp(5, 0.2), "");  // too few: they stay
  EXPECT_EQ(port->INCOUNT(), 3);

  // With pClear the old bytes do not count; five new ones arriving during the wait do.
  TimerId later = EventLoop::current().addTimer(std::chrono::milliseconds(50), [&] { peerWrite("12345"); });
  const std::string fresh = port->Inp(5, 5.0, true);
  EventLoop::current().removeTimer(later);
  EXPECT_EQ(fresh, "12345");

  port->CLEAR();
  peerWrite("xy");
  settle(port, 2);
  EXPECT_EQ(port->BIN(5, 0.2, false).array().bytes(), "");
  EXPECT_EQ(port->INCOUNT(), 2);  // kept
  EXPECT_EQ(port->BIN(5, 0.2, true).array().bytes(), "");
  EXPECT_EQ(port->INCOUNT(), 0);  // dropped
}

TEST_F(SerialPair, ReadsToAnEndTextOrALine) {
  auto port = make<cls_Port>();
  ASSERT_TRUE(port->CONNECT(ID_Port_COM1));
  peerWrite("ab;cd");
  settle(port, 5);
  EXPECT_EQ(port->INPUTTILL(";"), "ab;");
  EXPECT_EQ(port->INCOUNT(), 2);
  EXPECT_EQ(port->INPUTTILL(""), "c");  // an empty end text ends after the first byte
  port->CLEAR();

  peerWrite("line\r\n");
  settle(port, 6);
  EXPECT_EQ(port->INPUTLINE(), "line\r");
  EXPECT_EQ(port->INPUTLINE(), "\n");

  // Bytes gathered before a time-out are put back, not lost.
  peerWrite("partial");
  settle(port, 7);
  EXPECT_EQ(port->INPUTTILL(";", 0.3), "");
  EXPECT_EQ(port->Inp(), "partial");
  EXPECT_EQ(port->INPUTLINE(0.2), "");  // nothing came at all
}

TEST_F(SerialPair, AWaitedSendGivesUpAndDropsTheRest) {
  auto port = make<cls_Port>();
  ASSERT_TRUE(port->CONNECT(ID_Port_COM1));
  // Nobody reads the far end: the buffers between fill up and the rest cannot leave.
  const std::string flood(4 << 20, 'z');
  EXPECT_FALSE(port->OUT(flood, true, 0.3));
  auto control = std::dynamic_pointer_cast<devices::MSComm>(port->DIRECT());
  EXPECT_EQ(control->OutBufferCount(), 0);
}

TEST_F(SerialPair, CheckTestsEveryPortOncePerThread) {
  bool held = true, free = false, beyond = true, later = false;
  std::thread t([&] {
    auto holder = make<cls_Port>();
    ASSERT_TRUE(holder->CONNECT(ID_Port_COM1));
    auto port = make<cls_Port>();
    held = port->CHECK(ID_Port_COM1);  // opened before the first CHECK: absent for good
    free = port->CHECK(ID_Port_COM2);
    beyond = port->CHECK(33);
    holder->DISCONNECT();
    later = port->CHECK(ID_Port_COM1);
  });
  t.join();
  EXPECT_FALSE(held);
  EXPECT_TRUE(free);
  EXPECT_FALSE(beyond);
  EXPECT_FALSE(later);
}

TEST(SerialLineSettings, ReadsTheFourParts) {
  struct Case {
    const char* text;
    const char* normal;  // nullptr: refused
  };
  const Case cases[] = {{"1200,N,8,2", "1200,N,8,2"}, {" 9600 , o , 7 , 1 ", "9600,O,7,1"}, {"300,M,5,1.5", "300,M,5,1.5"},
                        {"19200,S,6,1", "19200,S,6,1"}, {"1200,N,9,1", nullptr}, {"1200,X,8,1", nullptr},
                        {"1200,N,8,3", nullptr}, {"1200,N,8", nullptr}, {"-5,N,8,1", nullptr}, {"", nullptr},
                        {"1200,N,8,1,1", nullptr}, {"12x0,N,8,1", nullptr}};
  for (const Case& c : cases) {
    const auto parsed = devices::parseLineSettings(c.text);
    if (c.normal) {
      ASSERT_TRUE(parsed) << c.text;
      EXPECT_EQ(devices::formatLineSettings(*parsed), c.normal);
    } else {
      EXPECT_FALSE(parsed) << c.text;
    }
  }
}

}  // namespace
}  // namespace zrv::stavik
