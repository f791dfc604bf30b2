// Shared fixture of the socket control tests: the local address pinned to 127.0.0.1, a clean forms
// layer, waits on the thread's loop, and a log of every event a control raises.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/net/Winsock.h"
#include "tests/support/Helpers.h"

namespace zrv::net::testing {

// Every event of one control, in order, as short texts ("Connect", "Error 10061", "Progress"...).
struct EventLog {
  std::vector<std::string> events;
  std::string received;  // what DataArrival handlers took with GetData
  int32_t lastProgressRemaining = -1;
  std::vector<ScopedConnection> keep;

  // Takes the data in each DataArrival (as the framework's callers do) unless told not to.
  explicit EventLog(Winsock& s, bool takeData = true) {
    keep.emplace_back(s.ConnectEvent.connect([this] { events.emplace_back("Connect"); }));
    keep.emplace_back(s.CloseEvent.connect([this] { events.emplace_back("Close"); }));
    keep.emplace_back(s.ConnectionRequest.connect([this](int32_t) { events.emplace_back("Request"); }));
    keep.emplace_back(s.DataArrival.connect([this, &s, takeData](int32_t total) {
      events.emplace_back("Data");
      if (takeData) received += s.takeText(total);
    }));
    keep.emplace_back(s.SendProgress.connect([this](int32_t, int32_t remaining) {
      events.emplace_back("Progress");
      lastProgressRemaining = remaining;
    }));
    keep.emplace_back(s.SendComplete.connect([this] { events.emplace_back("Complete"); }));
    keep.emplace_back(
        s.Error.connect([this](int16_t n, std::string&, int32_t, const std::string&, const std::string&, int32_t,
                               bool&) { events.emplace_back("Error " + std::to_string(n)); }));
  }
  size_t count(const std::string& e) const {
    size_t n = 0;
    for (const auto& x : events) n += (x == e);
    return n;
  }
  bool has(const std::string& e) const { return count(e) > 0; }
};

class NetTest : public ::testing::Test {
 protected:
  void SetUp() override { forms::resetFormsForTests(); }
  void TearDown() override {
    forms::resetFormsForTests();
    drain();
  }

  // Runs the loop until the condition holds; false after the time limit (generous: a loaded
  // machine must not fail the suite).
  static bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return EventLoop::current().waitForTrue(done, limit);
  }
  // Runs what the loop has queued and what arrives within a short while.
  static void drain(std::chrono::milliseconds d = std::chrono::milliseconds(50)) {
    const auto until = EventLoop::Clock::now() + d;
    while (EventLoop::Clock::now() < until) EventLoop::current().waitUntil(until);
  }

  static Ref<Winsock> udp() {
    auto s = make<Winsock>();
    s->setProtocol(sckUDPProtocol);
    return s;
  }

  // A port that nothing listens on: bound by the system, then given up.
  static int32_t freePort(int type = SOCK_STREAM) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
  }

  test::EnvScope localIP_{"ZRV_LOCAL_IP", "127.0.0.1"};
};

}  // namespace zrv::net::testing
