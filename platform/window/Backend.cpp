// Choosing the back end.
#include "platform/window/Backend.h"

#include <cstdlib>
#include <cstring>

namespace zrv::user {
namespace {

class HeadlessBackend final : public Backend {
 public:
  std::string name() const override { return "headless"; }
};

// The holder is allocated once and never freed, so no static destructor tears the back end down at
// process exit.
std::unique_ptr<Backend>& current() {
  static std::unique_ptr<Backend>* b = new std::unique_ptr<Backend>;
  return *b;
}

void applyMonitors(Backend& b) {
  if (auto m = b.monitors(); m && !m->empty()) setMonitorLayout(*m);
}

}  // namespace

Backend& backend() {
  auto& b = current();
  if (!b) {
    const char* env = std::getenv("ZRV_DISPLAY");
    // Only the exact text "sdl" tries SDL; an unset variable, other text or a failed start ends
    // headless.
    if (!(env && std::strcmp(env, "sdl") == 0 && useBackend("sdl"))) b = std::make_unique<HeadlessBackend>();
  }
  return *b;
}

bool useBackend(const std::string& name) {
  auto& b = current();
  // The old back end is destroyed before its successor is made, so references from backend() end
  // here.
  b.reset();
  if (name == "sdl") {
    b = makeSdlBackend();
    if (b) {
      applyMonitors(*b);
      return true;
    }
  }
  b = std::make_unique<HeadlessBackend>();
  setMonitorLayout({});
  return name == "headless";
}

}  // namespace zrv::user
