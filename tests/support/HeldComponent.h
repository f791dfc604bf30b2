// A component library held loaded by another process (bin/zrv_component_holder), for tests of
// what the file tools and the component store do with a library that is in use.
//
//   zrv::test::HeldComponent held("name", "ZRV_HeldOne");   // binds lib ZRV_HeldOne by name
//   ASSERT_TRUE(held.held()) << held.output();
//   ... the library's file is in use now ...
//   EXPECT_EQ(held.release(), "still 1");                     // the library still answers
//
// Binding by name searches the program's folder, then $ZRV_CORE_ROOT; creation by class goes
// through the registry of the environment (ZRV_REGISTRY_*), which the holder inherits.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/AppInfo.h"
#include "platform/Process.h"

namespace zrv::test {

class HeldComponent {
 public:
  // mode "name" (a library name) or "class" (a programmatic or class identifier). Waits at most
  // 20 seconds for the holder to report.
  HeldComponent(const std::string& mode, const std::string& what) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return;
    }
    ProcessOptions options;
    options.stdinFd = in[0];
    options.stdoutFd = out[1];
    try {
      process_ = Process::start({app::hostFolder() + "/zrv_component_holder", mode, what}, options);
      started_ = true;
    } catch (...) {
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
    readLine(std::chrono::seconds(20));
  }
  ~HeldComponent() { release(); }
  HeldComponent(const HeldComponent&) = delete;
  HeldComponent& operator=(const HeldComponent&) = delete;

  // Whether the holder loaded the library and called into it.
  bool held() const { return line_.rfind("held ", 0) == 0; }
  // What the holder wrote last.
  const std::string& output() const { return line_; }
  pid_t pid() const { return process_.pid(); }

  // Ends the holder: it calls into the library once more and exits. Answers its last line.
  std::string release() {
    if (input_ >= 0) {
      ::close(input_);
      input_ = -1;
      if (started_) readLine(std::chrono::seconds(20));
    }
    if (started_) {
      started_ = false;
      process_.wait();
    }
    if (output_ >= 0) {
      ::close(output_);
      output_ = -1;
    }
    return line_;
  }

 private:
  void readLine(std::chrono::seconds limit) {
    line_.clear();
    const auto end = std::chrono::steady_clock::now() + limit;
    while (output_ >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      pollfd p{output_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return;
      char c;
      if (::read(output_, &c, 1) != 1) return;
      if (c == '\n') return;
      line_ += c;
    }
  }

  Process process_;
  bool started_ = false;
  int input_ = -1;
  int output_ = -1;
  std::string line_;
};

}  // namespace zrv::test
