// The shared window procedure of message handlers: order, Pre, Post and Replace, entries whose
// handler is gone, and errors of a handler kept from the dispatch.
#include "classlib/tools/mdl_APIMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/Library.h"
#include "platform/Declare.h"
#include "platform/Error.h"
#include "platform/window/User.h"

namespace zrv::stavik {
namespace {

std::vector<std::string>& callLog() {
  static std::vector<std::string> log;
  return log;
}

class cls_MsgTestHandler : public Object {
  ZRV_OBJECT(cls_MsgTestHandler)
 public:
  int32_t MODE = 1;
  std::string name;
  int32_t answer = 0;
  bool fail = false;
  int32_t oldProc = 0;
  void SETOLDPROC(int32_t lpPrevWndFunc, int32_t, int32_t, int32_t, int32_t) { oldProc = lpPrevWndFunc; }
  Variant PROCESS(int32_t, int32_t, int32_t, int32_t) {
    callLog().push_back(name);
    if (fail) raise(err::Framework, "PROCESS", "handler failed");
    return Variant(answer);
  }
};

ZRV_CLASS(cls_MsgTestHandler, "ZRV_Test", ClassKind::NotCreatable, "") {
  c.field("MODE", &cls_MsgTestHandler::MODE);
  c.method("SETOLDPROC", &cls_MsgTestHandler::SETOLDPROC, {"lpPrevWndFunc", "hwnd", "Msg", "wParam", "lParam"});
  c.method("PROCESS", &cls_MsgTestHandler::PROCESS, {"pHWND", "pMessage", "pWParam", "pLParam"});
}

constexpr uint32_t kMsg = user::WM_USER + 7;

class APIMessage : public ::testing::Test {
 protected:
  void SetUp() override {
    user::resetForTests();
    callLog().clear();
    static const int32_t windowProc = user::makeWindowProc([](user::HWND h, user::UINT m, user::WPARAM w, user::LPARAM l) {
      if (m == kMsg) {
        callLog().push_back("window");
        return 99;
      }
      return user::DefWindowProcA(h, m, w, l);
    });
    static const bool registered = [] {
      user::WNDCLASSA wc{};
      wc.lpszClassName = "ZrvMsgTest";
      wc.lpfnWndProc = windowProc;
      return user::RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    hwnd = user::CreateWindowExA(0, "ZrvMsgTest", "", user::WS_POPUP, 0, 0, 10, 10, 0, 0, 0, 0);
    // Subclass the window as the handler class does.
    const int32_t previous = user::SetWindowLongA(hwnd, user::GWL_WNDPROC, mdl_APIMessage::hSharedWindowProc());
    user::SetPropA(hwnd, mdl_APIMessage::hPropertyPrevious(hwnd).c_str(), previous);
  }
  void TearDown() override { user::resetForTests(); }

  Ref<cls_MsgTestHandler> watch(const char* name, int32_t mode, int32_t answer) {
    auto h = make<cls_MsgTestHandler>();
    h->name = name;
    h->MODE = mode;
    h->answer = answer;
    const std::string count = mdl_APIMessage::hPropertyCount(hwnd, kMsg);
    const int32_t n = user::GetPropA(hwnd, count.c_str()) + 1;
    user::SetPropA(hwnd, count.c_str(), n);
    user::SetPropA(hwnd, mdl_APIMessage::hPropertyEntry(hwnd, kMsg, n).c_str(), mdl_APIMessage::hHandlerEntry(h));
    return h;
  }

  int32_t hwnd = 0;
};

TEST_F(APIMessage, HandlersRunInOrderAroundThePreviousProcedure) {
  const struct {
    int32_t firstMode, secondMode;
    std::vector<std::string> calls;
    int32_t result;
  } cases[] = {
      {1, 1, {"window", "first", "second"}, 2},   // Pre: the window once, before both
      {0, -1, {"first", "second", "window"}, 99},  // Post on the last: the window's result
      {0, 0, {"first", "second"}, 2},              // Replace: the window never sees it
      {-1, 1, {"first", "second"}, 2},             // Post on the first, Pre on the second: neither applies
  };
  for (const auto& k : cases) {
    SetUp();
    auto a = watch("first", k.firstMode, 1);
    auto b = watch("second", k.secondMode, 2);
    EXPECT_EQ(user::SendMessageA(hwnd, kMsg, 0, 0), k.result) << k.firstMode << "/" << k.secondMode;
    EXPECT_EQ(callLog(), k.calls) << k.firstMode << "/" << k.secondMode;
    EXPECT_NE(a->oldProc, 0);
  }
}

TEST_F(APIMessage, UnwatchedMessagesGoneHandlersAndFailingHandlers) {
  EXPECT_EQ(user::SendMessageA(hwnd, kMsg, 0, 0), 99);  // no handler for it
  EXPECT_EQ(callLog(), std::vector<std::string>{"window"});

  callLog().clear();
  auto gone = watch("gone", 0, 5);
  auto failing = watch("failing", 0, 7);
  failing->fail = true;
  auto last = watch("last", 0, 3);
  gone.reset();  // the property never kept it alive: its entry reads 0 and the window gets the message
  EXPECT_EQ(user::SendMessageA(hwnd, kMsg, 0, 0), 3);
  EXPECT_EQ(callLog(), (std::vector<std::string>{"window", "failing", "last"}));

  // A failing last handler answers 0 for the message, whatever the handlers before it answered.
  SetUp();
  auto answering = watch("answering", 0, 6);
  auto failingLast = watch("failing", 0, 7);
  failingLast->fail = true;
  EXPECT_EQ(user::SendMessageA(hwnd, kMsg, 0, 0), 0);
  EXPECT_EQ(callLog(), (std::vector<std::string>{"answering", "failing"}));
  EXPECT_TRUE(mdl_APIMessage::hIsOwnProcessWindow(hwnd));
  EXPECT_FALSE(mdl_APIMessage::hIsOwnProcessWindow(user::GetDesktopWindow()));
}

}  // namespace
}  // namespace zrv::stavik
