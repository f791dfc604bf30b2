// Shared fixture of the window tests: a message log, a class whose procedure records what it
// gets, and a clean layer between tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/window/User.h"

namespace zrv::user::testing {

struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM w;
  LPARAM l;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetForTests();
    log().clear();
    static bool registered = [] {
      WNDCLASSA wc{};
      wc.lpszClassName = "ZrvTestWindow";
      wc.style = CS_DBLCLKS;
      wc.hbrBackground = COLOR_WINDOW + 1;
      wc.lpfnWndProc = makeWindowProc([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        log().push_back(Logged{h, m, w, l});
        return DefWindowProcA(h, m, w, l);
      });
      return RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
  }
  void TearDown() override { resetForTests(); }

 public:
  static std::vector<Logged>& log() {
    static std::vector<Logged> l;
    return l;
  }

  // The messages of one window in the log, as numbers, leaving out the noisy ones.
  static std::vector<UINT> messagesOf(HWND h) {
    std::vector<UINT> out;
    for (const Logged& e : log()) {
      if (e.hwnd == h && e.msg != WM_SETCURSOR && e.msg != WM_NCHITTEST && e.msg != WM_GETMINMAXINFO) {
        out.push_back(e.msg);
      }
    }
    return out;
  }

 protected:
  static HWND topLevel(DWORD style = WS_OVERLAPPEDWINDOW, int x = 100, int y = 100, int w = 300, int h = 200) {
    return CreateWindowExA(0, "ZrvTestWindow", "Test", style, x, y, w, h, 0, 0, 0, 0);
  }
  static HWND child(HWND parent, int x, int y, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE, DWORD ex = 0,
                    int id = 0) {
    return CreateWindowExA(ex, "ZrvTestWindow", "", style, x, y, w, h, parent, id, 0, 0);
  }
  // Runs what the loop has queued (posted messages, painting).
  static void pump() {
    for (int i = 0; i < 5 && EventLoop::current().yield(); ++i) {
    }
  }
};

}  // namespace zrv::user::testing
