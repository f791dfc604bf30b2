// Window subclassing by handler objects on windows of the headless window layer: the order and
// results of Pre, Post and Replace handlers, the window properties and procedure restored, handlers
// that go away, errors kept from the dispatch, hot keys delivered as PROCESS events, and atoms.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/system/cls_APIHandler.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/HandleTable.h"
#include "platform/window/User.h"

namespace zrv::stavik {
namespace {

// The trace prints message numbers less 0x0400, so this message reads as 17 and its neighbour,
// kTestMessage + 1, as 18. Inside property names the full decimal number 1041 is used instead.
constexpr int32_t kTestMessage = 0x0400 + 17;

// Runs f and hands back the Error it raised. If nothing was raised, the result has number 0, so a
// test that expects 4000 fails at its comparison. Exceptions of other types pass through.
Error handlerErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e;
  }
  return Error(0, "", "");
}

// What the window's own procedure and the handlers saw, in order.
std::vector<std::string>& handlerTrace() {
  static std::vector<std::string> t;
  return t;
}

// Each test gets a fresh window whose own procedure writes to the same trace as the handlers, so
// one vector shows the order in which both sides ran.
class Subclassing : public ::testing::Test {
 protected:
  void SetUp() override {
    user::resetForTests();
    // The trace is a static shared by all tests of the process; without this, lines of an earlier
    // test would break the exact comparisons.
    handlerTrace().clear();
    // Registered once per process, while resetForTests runs before every test. The window class
    // therefore has to outlast that reset, because later tests create their windows from this one
    // registration.
    static const bool registered = [] {
      user::WNDCLASSA wc{};
      wc.lpszClassName = "ZrvHandlerTestWindow";
      wc.lpfnWndProc = user::makeWindowProc([](user::HWND h, user::UINT m, user::WPARAM w, user::LPARAM l) {
        // Only the two test messages are traced and answered with 42. A result of 42 in a test
        // thus means that the window's own procedure had the last word.
        if (m == static_cast<user::UINT>(kTestMessage) || m == static_cast<user::UINT>(kTestMessage + 1)) {
          handlerTrace().push_back("window " + std::to_string(m - 0x0400) + " " + std::to_string(w) + " " +
                                   std::to_string(l));
          return 42;
        }
        return user::DefWindowProcA(h, m, w, l);
      });
      return user::RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    window = user::CreateWindowExA(0, "ZrvHandlerTestWindow", "Test", user::WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, 0,
                                   0, 0, 0);
    ASSERT_NE(window, 0);
    // Read before any handler is added, so it is the value that the last removal has to put back.
    ownProc = user::GetWindowLongA(window, user::GWL_WNDPROC);
  }
  void TearDown() override { user::resetForTests(); }

  // A handler whose PROCESS answer is its name's number and is written to the trace.
  static Ref<cls_APIHandler> handler(const std::string& name, int32_t mode, int32_t answer) {
    auto h = make<cls_APIHandler>();
    h->letMODE(mode);
    // name and answer are captured by value because the connection outlives this call. The answer
    // goes out through pcResult, the by-reference first argument, after the trace line is written.
    h->Processing.connect([name, answer](int32_t& pcResult, int32_t, int32_t msg, int32_t w, int32_t l) {
      handlerTrace().push_back(name + " " + std::to_string(msg - 0x0400) + " " + std::to_string(w) + " " +
                               std::to_string(l));
      pcResult = answer;
    });
    return h;
  }
  // SendMessageA returns only after the window procedure has run, so the trace is complete as soon
  // as this returns. The defaults appear in it as "17 1 2".
  int32_t send(int32_t msg = kTestMessage, uint32_t w = 1, int32_t l = 2) {
    return user::SendMessageA(window, static_cast<user::UINT>(msg), w, l);
  }
  // A property that does not exist reads as 0, the same as one that holds 0, so a check for 0
  // cannot tell these apart.
  int32_t prop(const std::string& name) const { return user::GetPropA(window, name.c_str()); }
  std::string id() const { return std::to_string(window); }

  user::HWND window = 0;
  int32_t ownProc = 0;
};

// One Pre handler is enough to run the window first, although the second handler is a Replace one.
// The results overwrite each other along the chain: 42 from the window, 7 from first, 8 from
// second, and 8 is returned.
TEST_F(Subclassing, PreModeRunsTheWindowFirstAndTheLastHandlerAnswers) {
  auto first = handler("first", ID_MsgHandler_Pre, 7);
  auto second = handler("second", ID_MsgHandler_Replace, 8);
  first->add(window, kTestMessage);
  second->add(window, kTestMessage);
  EXPECT_EQ(send(), 8);
  EXPECT_EQ(handlerTrace(), (std::vector<std::string>{"window 17 1 2", "first 17 1 2", "second 17 1 2"}));

  // The properties of the protocol, all in decimal.
  EXPECT_EQ(prop("C" + id()), 2);
  // The property named by the bare window handle keeps the procedure that was in place before
  // subclassing; "C" plus the handle counts the registrations over all messages.
  EXPECT_EQ(prop(id()), ownProc);
  // For message 1041 the count is named "<window>#1041C" and the entries "<window>#1041#1" and
  // "#2". An entry identifies its handler by a number, so two handlers must give two different
  // values.
  EXPECT_EQ(prop(id() + "#" + std::to_string(kTestMessage) + "C"), 2);
  EXPECT_NE(prop(id() + "#" + std::to_string(kTestMessage) + "#1"), 0);
  EXPECT_NE(prop(id() + "#" + std::to_string(kTestMessage) + "#1"), prop(id() + "#" + std::to_string(kTestMessage) + "#2"));

  // Messages nobody watches go straight to the window.
  handlerTrace().clear();
  // The window is still subclassed here, yet message 1042 has no entries, so neither handler runs
  // and the window's 42 comes back unchanged.
  EXPECT_EQ(send(kTestMessage + 1, 3, 4), 42);
  EXPECT_EQ(handlerTrace(), (std::vector<std::string>{"window 18 3 4"}));
}

// The reverse of Pre: the handler runs first and answers 5, then the window runs and its 42
// replaces that answer.
TEST_F(Subclassing, PostModeRunsTheWindowAfterwardsAndTakesItsResult) {
  auto only = handler("post", ID_MsgHandler_Post, 5);
  only->add(window, kTestMessage);
  EXPECT_EQ(send(), 42);
  EXPECT_EQ(handlerTrace(), (std::vector<std::string>{"post 17 1 2", "window 17 1 2"}));
}

TEST_F(Subclassing, ReplaceModeKeepsTheMessageUnlessTheHandlerPassesItOn) {
  auto replace = make<cls_APIHandler>();
  replace->letMODE(ID_MsgHandler_Replace);
  int32_t passOn = 0;  // 0 keeps it, 1 passes the message as it came, 2 another message
  // passOn is captured by reference so the test can change the behaviour between sends. replace is
  // too, which also keeps the handler from owning a reference to itself through its own
  // connection.
  replace->Processing.connect([&](int32_t& pcResult, int32_t, int32_t, int32_t, int32_t) {
    if (passOn == 1) pcResult = replace->CALLOLDPROC();
    // Here -1 for the third value means that the original one stays: the message was sent with 5
    // and 6, and the window sees 18, 5 and 99.
    if (passOn == 2) pcResult = replace->CALLOLDPROC(kTestMessage + 1, -1, 99);
  });
  replace->add(window, kTestMessage);
  // The handler leaves pcResult alone, so the sender gets 0, and the empty trace proves that the
  // window was never called.
  EXPECT_EQ(send(), 0);
  EXPECT_TRUE(handlerTrace().empty());
  passOn = 1;
  EXPECT_EQ(send(kTestMessage, 5, 6), 42);
  passOn = 2;
  EXPECT_EQ(send(kTestMessage, 5, 6), 42);
  EXPECT_EQ(handlerTrace(), (std::vector<std::string>{"window 17 5 6", "window 18 5 99"}));
}

// Two handlers watch different messages of one window. They share a single replacement procedure,
// which has to stay until the last registration of either is gone.
TEST_F(Subclassing, TheLastRemovalRestoresTheWindowAndOthersKeepTheChain) {
  auto a = handler("a", ID_MsgHandler_Replace, 1);
  auto b = handler("b", ID_MsgHandler_Replace, 2);
  a->add(window, kTestMessage);
  b->add(window, kTestMessage + 1);
  EXPECT_EQ(user::GetWindowLongA(window, user::GWL_WNDPROC), mdl_APIMessage::hSharedWindowProc());

  // Removing what was never added changes nothing, also while another handler watches it.
  a->REMOVE(window, kTestMessage + 1);
  EXPECT_EQ(prop("C" + id()), 2);
  EXPECT_EQ(send(kTestMessage + 1), 2);

  a->REMOVE(window, kTestMessage);
  EXPECT_EQ(prop("C" + id()), 1);
  EXPECT_EQ(prop(id() + "#" + std::to_string(kTestMessage) + "C"), 0) << "the count stays, with 0";
  // The registration of b remains, so the shared procedure stays installed; message 1041 now has
  // no handler and reaches the window, which answers 42.
  EXPECT_EQ(user::GetWindowLongA(window, user::GWL_WNDPROC), mdl_APIMessage::hSharedWindowProc());
  EXPECT_EQ(send(), 42);

  // With the count at 0 the original procedure returns, and the window's count and saved procedure
  // both read 0.
  b->REMOVE(window, kTestMessage + 1);
  EXPECT_EQ(user::GetWindowLongA(window, user::GWL_WNDPROC), ownProc);
  EXPECT_EQ(prop("C" + id()), 0);
  EXPECT_EQ(prop(id()), 0);
}

TEST_F(Subclassing, RemovingTheMiddleHandlerKeepsTheOthersInOrder) {
  auto a = handler("a", ID_MsgHandler_Replace, 1);
  auto b = handler("b", ID_MsgHandler_Replace, 2);
  auto c = handler("c", ID_MsgHandler_Replace, 3);
  for (const auto& h : {a, b, c}) h->ADDMESSAGE(window, kTestMessage);
  // Taking out the second of three must leave no gap in the numbered entries: afterwards number 3
  // reads 0, while c still runs after a and gives the result.
  b->REMOVEMESSAGE(window, kTestMessage);
  EXPECT_EQ(send(), 3);
  EXPECT_EQ(handlerTrace(), (std::vector<std::string>{"a 17 1 2", "c 17 1 2"}));
  EXPECT_EQ(prop(id() + "#" + std::to_string(kTestMessage) + "#3"), 0);
}

TEST_F(Subclassing, AHandlerThatGoesAwayTakesItsRegistrationsHotKeysAndAtomsWithIt) {
  auto stays = handler("stays", ID_MsgHandler_Replace, 4);
  auto goes = handler("goes", ID_MsgHandler_Replace, 5);
  goes->add(window, kTestMessage);
  stays->add(window, kTestMessage);
  // Read while the handler is alive, since goes was added first and holds entry 1. After the reset
  // this number must no longer lead to an object.
  const int32_t goneHandle = prop(id() + "#" + std::to_string(kTestMessage) + "#1");
  goes->ADDHOTKEY(window, 3, ID_KeyModifier_Control, ID_VirtualKey_F5);
  const int32_t atom = goes->ADDATOM("zrv handler test atom");
  ASSERT_NE(user::GlobalFindAtomA("zrv handler test atom"), 0);

  // This drops the only reference the test holds. The object can go away here only if neither the
  // window property nor the registrations keep it alive.
  goes.reset();
  EXPECT_EQ(HandleTable::instance().get<cls_APIHandler>(goneHandle), nullptr) << "the property held no reference";
  EXPECT_EQ(user::GlobalFindAtomA("zrv handler test atom"), 0);
  // A key combination can be registered only once, so success under another id, 4 instead of 3,
  // shows that the first registration was released.
  EXPECT_TRUE(user::RegisterHotKey(window, 4, user::MOD_CONTROL, ID_VirtualKey_F5)) << "the hot key was given back";
  EXPECT_EQ(send(), 4);
  EXPECT_EQ(handlerTrace(), (std::vector<std::string>{"stays 17 1 2"}));
  // Only the registration of stays is left; the message entry of goes and the WM_HOTKEY
  // registration made by ADDHOTKEY no longer count.
  EXPECT_EQ(prop("C" + id()), 1);
  (void)atom;
}

TEST_F(Subclassing, AnErrorInProcessStaysInsideTheChain) {
  auto failing = make<cls_APIHandler>();
  failing->letMODE(ID_MsgHandler_Replace);
  // The answer 9 is set before the error is raised, so the test can tell whether a half-finished
  // handler still influences the result.
  failing->Processing.connect([](int32_t& pcResult, int32_t, int32_t, int32_t, int32_t) {
    pcResult = 9;
    raise(err::Framework, "TEST", "handler failed");
  });
  auto after = handler("after", ID_MsgHandler_Replace, 6);
  failing->add(window, kTestMessage);
  after->add(window, kTestMessage);
  int32_t result = -1;
  EXPECT_NO_THROW(result = send());
  // The chain went on to the next handler, whose 6 is returned. Once that handler is removed the
  // failing one is alone, and the sender gets 0, not the 9 set before the error.
  EXPECT_EQ(result, 6);
  EXPECT_EQ(handlerTrace(), (std::vector<std::string>{"after 17 1 2"}));
  after->REMOVE(window, kTestMessage);
  EXPECT_NO_THROW(result = send());
  EXPECT_EQ(result, 0);
}

TEST_F(Subclassing, RefusesWindowsThatAreNoneOrNotOurs) {
  auto h = make<cls_APIHandler>();
  // The offset gives a handle that belongs to no window. The desktop below is a real window but is
  // refused as well, with the same number 4000, so only the description tells the two cases apart.
  const Error noWindow = handlerErrorOf([&] { h->add(window + 999999, kTestMessage); });
  EXPECT_EQ(noWindow.number(), 4000);
  EXPECT_EQ(noWindow.source(), "ADD");
  EXPECT_EQ(noWindow.description(), "Message type cannot be added because Handle is not a valid window!");
  const Error foreign = handlerErrorOf([&] { h->add(user::GetDesktopWindow(), kTestMessage); });
  EXPECT_EQ(foreign.number(), 4000);
  EXPECT_EQ(foreign.description(), "Window cannot be added.");
  // The refusal must come before anything is written: no count property may be left on the
  // desktop.
  EXPECT_EQ(user::GetPropA(user::GetDesktopWindow(), ("C" + std::to_string(user::GetDesktopWindow())).c_str()), 0);
}

TEST_F(Subclassing, HotKeysArriveAsProcessEventsUntilRemoved) {
  user::ShowWindow(window, user::SW_SHOW);
  user::SetActiveWindow(window);
  auto keys = handler("key", ID_MsgHandler_Replace, 0);
  // An empty result means success. The modifiers are separate bits, so adding them gives the same
  // value as combining them with "or".
  EXPECT_TRUE(keys->ADDHOTKEY(window, 11, ID_KeyModifier_Control + ID_KeyModifier_Shift, 'K').isEmpty());
  auto press = [] {
    user::input::keyDown(user::VK_CONTROL);
    user::input::keyDown(user::VK_SHIFT);
    user::input::keyDown('K');
    user::input::keyUp('K');
    user::input::keyUp(user::VK_SHIFT);
    user::input::keyUp(user::VK_CONTROL);
    // The hot key message is queued, not sent, so the loop has to run before the trace is read. It
    // stops when nothing is left to do, or after five rounds.
    for (int i = 0; i < 5 && EventLoop::current().yield(); ++i) {
    }
  };
  press();
  // The hot key id arrives as w; l packs the modifiers into the low word and the key into the high
  // word. With control 2, shift 4 and 'K' 0x4B that is 0x004B0006, or 4915206.
  const std::string expected = "key " + std::to_string(static_cast<int32_t>(user::WM_HOTKEY) - 0x0400) + " 11 " +
                               std::to_string(user::MAKELONG(user::MOD_CONTROL | user::MOD_SHIFT, 'K'));
  EXPECT_EQ(handlerTrace(), (std::vector<std::string>{expected}));

  keys->REMOVEHOTKEY(99);  // never added: nothing happens
  keys->REMOVEHOTKEY(11);
  handlerTrace().clear();
  press();
  EXPECT_TRUE(handlerTrace().empty());
  EXPECT_EQ(prop(id() + "#" + std::to_string(user::WM_HOTKEY) + "C"), 1) << "the WM_HOTKEY registration stays";
}

// Text atoms lie between 0xC000 and 0xFFFF. Read as signed 16-bit numbers these are -16384 to -1,
// which gives the two bounds.
TEST_F(Subclassing, AtomsAreNegativeForTextsAndGoByNameInAnyCaseOrByNumber) {
  auto h = make<cls_APIHandler>();
  const int32_t first = h->ADDATOM("Zrv Atom One");
  const int32_t second = h->ADDATOM("Zrv Atom Two");
  for (const int32_t atom : {first, second}) {
    EXPECT_GE(atom, -16384);
    EXPECT_LE(atom, -1);
  }
  EXPECT_TRUE(h->REMOVEATOM(Variant("ZRV ATOM ONE")));
  EXPECT_EQ(user::GlobalFindAtomA("Zrv Atom One"), 0);
  // The atom was already removed under its upper-case name, so a second removal reports false, by
  // name as well as by number.
  EXPECT_FALSE(h->REMOVEATOM(Variant("Zrv Atom One")));
  EXPECT_FALSE(h->REMOVEATOM(Variant(first)));
  EXPECT_TRUE(h->REMOVEATOM(Variant(second)));
  EXPECT_EQ(user::GlobalFindAtomA("Zrv Atom Two"), 0);
  // A new handler has added no atoms, so it has nothing to remove and answers false.
  EXPECT_FALSE(make<cls_APIHandler>()->REMOVEATOM(Variant("nothing")));
}

TEST_F(Subclassing, LateBoundOwnersAnswerTheProcessEvent) {
  ObjectRef h = ClassRegistry::instance().create("ZRV_Stavik.cls_APIHandler");
  ASSERT_TRUE(h);
  EXPECT_EQ(dispatch::get(h, "MODE").toLong(), ID_MsgHandler_Pre);
  dispatch::let(h, "MODE", Variant(ID_MsgHandler_Replace));
  // args[0] is the by-reference result. Writing through let changes the caller's value, which is
  // how a late-bound owner returns its 77.
  auto connection = dispatch::connect(h, "PROCESS", [](std::span<Variant> args) { args[0].let(Variant(int32_t{77})); });
  dispatch::invoke(h, "ADD", window, kTestMessage);
  EXPECT_EQ(send(), 77);
  // PROCESS can also be called directly, without a message being sent; it raises the same event
  // and returns what the listener wrote.
  EXPECT_EQ(dispatch::invoke(h, "PROCESS", window, kTestMessage, 0, 0).toLong(), 77);
  // CLEAR drops the handler's registrations at once, so the original procedure is back although
  // the object still lives.
  dispatch::invoke(h, "CLEAR");
  EXPECT_EQ(user::GetWindowLongA(window, user::GWL_WNDPROC), ownProc);
}

}  // namespace
}  // namespace zrv::stavik
