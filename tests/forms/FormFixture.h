// Shared fixture of the form tests: a clean window layer between tests, every form unloaded, and a
// way to run what the loop has queued.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdControls.h"
#include "platform/window/User.h"

namespace zrv::forms::testing {

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override { resetFormsForTests(); }
  void TearDown() override { resetFormsForTests(); }

  static void pump() {
    for (int i = 0; i < 10 && EventLoop::current().yield(); ++i) {
    }
  }

  // A left click at client point (x, y) of a window, as input messages sent to it.
  static void clickWindow(user::HWND h, int x = 3, int y = 3) {
    user::SendMessageA(h, user::WM_LBUTTONDOWN, user::MK_LBUTTON, user::MAKELPARAM(x, y));
    user::SendMessageA(h, user::WM_LBUTTONUP, 0, user::MAKELPARAM(x, y));
  }
};

}  // namespace zrv::forms::testing
