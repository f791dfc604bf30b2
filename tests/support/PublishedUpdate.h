// An update published on a loopback HTTP server, for tests that let the dialog library's update
// wizard install it as a user would: the newest tag at tagUrl(), a signed installer script that
// ends with 0 (it leaves one line in ran() per start), the signing key trusted by the machine
// setting, and the user's temporary folder pointed at a private folder of the test for its life.
//
// install() queues what the user does in the next update window: Start!, then the application
// step's Update!. The core's own tag is published at coreTagUrl() with the core's build, so a
// tag that needs no newer core goes straight to the application step.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "classlib/app/cls_CoreVersion.h"
#include "classlib/components/cls_AppUpdateTag.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/EventLoop.h"
#include "platform/Registry.h"
#include "platform/forms/Form.h"
#include "platform/forms/TestDriver.h"
#include "tests/classlib/internet/LoopbackServers.h"
#include "tests/support/DialogUser.h"
#include "tests/support/Minisign.h"
#include "tests/support/TempFolder.h"

namespace zrv::test {

class PublishedUpdate {
 public:
  explicit PublishedUpdate(int32_t pBuild) {
    const char* old = std::getenv("TMPDIR");
    hadTmp_ = old != nullptr;
    if (hadTmp_) oldTmp_ = old;
    ::chmod(tmp_.path().c_str(), 0700);
    ::setenv("TMPDIR", tmp_.path().c_str(), 1);
    setMachine("Software\\Talvor\\Core\\Signature", "TrustedPublicKey", key_.publicKeyLine());
    setMachine("Software\\Talvor\\Core\\Update", "TagURL", server_.url("/tags/core.xml"));
    const std::string script = work_.file("setup.exe");
    std::ofstream(script) << "#!/bin/sh\necho ran >> '" << work_.file("ran.txt") << "'\nexit 0\n";
    key_.sign(script);
    server_.put("/files/setup.exe", read(script));
    server_.put("/files/setup.exe.minisig", read(script + ".minisig"));
    publish("/tags/core.xml", "Talvor Rivi Dadudavado", make<stavik::cls_CoreVersion>()->BUILD(), "");
    publish("/tags/app.xml", "Published", pBuild, server_.url("/files/setup.exe"));
  }
  PublishedUpdate(const PublishedUpdate&) = delete;
  PublishedUpdate& operator=(const PublishedUpdate&) = delete;
  ~PublishedUpdate() {
    if (hadTmp_) ::setenv("TMPDIR", oldTmp_.c_str(), 1);
    else ::unsetenv("TMPDIR");
  }

  bool ready() const { return key_.ok(); }
  std::string tagUrl() const { return server_.url("/tags/app.xml"); }
  std::string coreTagUrl() const { return server_.url("/tags/core.xml"); }
  // The core's installation setting names the published tag as the core's own.
  void publishAsTheCore() { setMachine("Software\\Talvor\\Core\\Update", "TagURL", tagUrl()); }
  // How often the installer ran.
  int ran() const {
    std::ifstream in(work_.file("ran.txt"));
    int n = 0;
    for (std::string l; std::getline(in, l);) ++n;
    return n;
  }

  // The user of the next update window: searches, then installs the application step.
  static void install() {
    DialogUser::answer([](forms::Form& form, stavik::cls_Connect&) {
      // Each click is waited on by the clock, not by a count of loop turns: the search reaches the
      // loopback server, and the update downloads and runs the installer, for as long as a loaded
      // machine takes. The search ends with the update button shown; the update ends with the
      // window closed. A window still open when the answer returns is closed unanswered.
      const auto searched = [&form] {
        const forms::Control* update = forms::TestDriver::find(form.Name() + ".but_Update");
        return !form.loaded() || (update != nullptr && update->Visible());
      };
      const auto closed = [&form] { return !form.loaded(); };
      forms::TestDriver::click(form.Name() + ".but_Search");
      EventLoop::current().waitForTrue(searched, std::chrono::seconds(60));
      if (!form.loaded()) return;
      forms::TestDriver::click(form.Name() + ".but_Update");
      EventLoop::current().waitForTrue(closed, std::chrono::seconds(60));
    });
  }

 private:
  static void setMachine(const char* path, const char* name, const std::string& value) {
    reg::HKey key = 0;
    if (reg::createKey(reg::LocalMachine, path, key) != reg::Success) return;
    reg::setString(key, name, value);
    reg::closeKey(key);
  }
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void publish(const std::string& path, const std::string& name, int32_t build, const std::string& download) {
    auto t = make<stavik::cls_AppUpdateTag>();
    t->CLEAR();
    t->NAME = name;
    t->BUILD = build;
    t->NEEDINTERFACE = -1;
    t->DOWNLOADURL = download;
    server_.put(path, t->XMLDATA());
  }

  testing::HttpServer server_;
  TempFolder tmp_;
  TempFolder work_;
  MinisignKey key_{work_.path().string(), "publisher"};
  bool hadTmp_ = false;
  std::string oldTmp_;
};

}  // namespace zrv::test
