// The notification area on a session D-Bus: icons announced to a watcher as StatusNotifierItems,
// their properties, and Activate and ContextMenu arriving as mouse messages. The test runs in a
// bus of its own (dbus-run-session), never on the session of the person running it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/AppInfo.h"
#include "platform/Process.h"
#include "platform/draw/Gdi.h"
#include "platform/window/Shell.h"
#include "tests/window/WindowFixture.h"

// Last: libdbus defines TRUE and FALSE as macros, which the layer's headers declare as constants.
#include <dbus/dbus.h>

namespace zrv::user::testing {
namespace {

// A desktop's watcher: takes the watcher's name, waits for an item to register, reads its title,
// then activates it and opens its context menu, as a panel would on a click.
struct Watcher {
  // Set once the name request has returned; the test waits for it before publishing, so that the
  // item finds a watcher to register with.
  std::atomic<bool> ready{false};
  // Set as the last step on both ways out of run, after the strings are written, so the test
  // thread can stop waiting even after a failure.
  std::atomic<bool> done{false};
  std::string title;
  std::string pixmapSize;
  std::string failure;

  // Runs on a thread of its own, because its blocking calls would otherwise stop the test's event
  // loop. Errors are collected in failure instead of being asserted here, and the test compares
  // that string after joining.
  void run() {
    DBusError e;
    dbus_error_init(&e);
    // A private connection may be closed by its user; libdbus does not allow that for the shared
    // one.
    DBusConnection* c = dbus_bus_get_private(DBUS_BUS_SESSION, &e);
    if (!c) {
      failure = "no bus";
      done = true;
      return;
    }
    // For a bus connection libdbus ends the process on disconnect by default, which would take the
    // whole test run with it.
    dbus_connection_set_exit_on_disconnect(c, 0);
    dbus_bus_request_name(c, "org.kde.StatusNotifierWatcher", DBUS_NAME_FLAG_DO_NOT_QUEUE, &e);
    ready = true;
    std::string sender, path;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (path.empty() && std::chrono::steady_clock::now() < until) {
      // Blocks for at most 100 ms, so the ten second deadline is checked again even when the bus
      // is silent.
      dbus_connection_read_write(c, 100);
      while (DBusMessage* m = dbus_connection_pop_message(c)) {
        if (dbus_message_is_method_call(m, "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem")) {
          const char* p = nullptr;
          // If the arguments do not match, p stays null, the path stays empty and the loop goes on
          // waiting.
          dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &p, DBUS_TYPE_INVALID);
          path = p ? p : "";
          // Path and sender are copied into strings because the originals belong to the message,
          // which is released just below. The sender is the unique bus name to which the later
          // calls are addressed.
          sender = dbus_message_get_sender(m);
        }
        dbus_message_unref(m);
      }
    }
    if (path.empty()) {
      failure = "no item registered";
    } else {
      title = getString(c, sender, path, "Title");
      // Each call waits for its reply before the next is sent, which fixes the order of the clicks
      // the test compares: left button first, then right.
      for (const char* method : {"Activate", "ContextMenu"}) {
        DBusMessage* m = dbus_message_new_method_call(sender.c_str(), path.c_str(), "org.kde.StatusNotifierItem", method);
        dbus_int32_t x = 10, y = 20;
        dbus_message_append_args(m, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_INVALID);
        DBusMessage* r = dbus_connection_send_with_reply_and_block(c, m, 5000, &e);
        if (!r) failure += std::string(method) + " failed; ";
        if (r) dbus_message_unref(r);
        dbus_message_unref(m);
        // Clears the error so that the next call can use it again; libdbus expects an unset error
        // on entry.
        dbus_error_free(&e);
      }
    }
    // A private connection has to be closed before its last reference is dropped.
    dbus_connection_close(c);
    dbus_connection_unref(c);
    done = true;
  }

  static std::string getString(DBusConnection* c, const std::string& to, const std::string& path, const char* name) {
    DBusMessage* m = dbus_message_new_method_call(to.c_str(), path.c_str(), "org.freedesktop.DBus.Properties", "Get");
    const char* iface = "org.kde.StatusNotifierItem";
    dbus_message_append_args(m, DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    DBusError e;
    dbus_error_init(&e);
    DBusMessage* r = dbus_connection_send_with_reply_and_block(c, m, 5000, &e);
    dbus_message_unref(m);
    std::string out = "<none>";
    if (r) {
      DBusMessageIter it, v;
      dbus_message_iter_init(r, &it);
      if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
        dbus_message_iter_recurse(&it, &v);
        if (dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_STRING) {
          const char* s = nullptr;
          dbus_message_iter_get_basic(&v, &s);
          // The text is owned by the reply, so it is copied before the reply is released.
          out = s;
        }
      }
      dbus_message_unref(r);
    }
    dbus_error_free(&e);
    return out;
  }
};

class TraySni : public WindowTest {};

TEST_F(TraySni, IconsReachAWatcherAndItsClicksComeBack) {
  if (std::getenv("ZRV_SNI_CHILD") == nullptr) {
    // Runs itself again inside a private session bus.
    if (!std::filesystem::exists("/usr/bin/dbus-run-session")) GTEST_SKIP() << "dbus-run-session is missing";
    // The variable set here makes the inner run skip this branch, so the program starts itself
    // only once. The filter keeps the inner run to this suite, and its exit code becomes the outer
    // result.
    Process p = Process::startHost("/usr/bin/dbus-run-session",
                                   {"--", "/usr/bin/env", "ZRV_SNI_CHILD=1", app::hostFolder() + "/window_tests",
                                    "--gtest_filter=TraySni.*"});
    EXPECT_EQ(p.wait(), 0);
    return;
  }
  Watcher watcher;
  std::thread t([&] { watcher.run(); });
  EventLoop& loop = EventLoop::current();
  // Keeps the loop running while waiting, for ten seconds at most.
  loop.waitUntilTrue([&] { return watcher.ready.load(); }, EventLoop::Clock::now() + std::chrono::seconds(10));

  ASSERT_TRUE(tray::publishOnSessionBus());
  const HWND w = topLevel();
  gdi::ICONINFO info;
  info.hbmMask = gdi::CreateBitmap(16, 16, 1, 1, nullptr);
  info.hbmColor = gdi::CreateBitmap(16, 16, 1, 32, nullptr);
  const HICON icon = gdi::CreateIconIndirect(&info);
  NOTIFYICONDATAA d;
  d.cbSize = sizeof d;
  d.hWnd = w;
  d.uID = 3;
  d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  d.uCallbackMessage = WM_USER + 5;
  d.hIcon = icon;
  std::snprintf(d.szTip, sizeof d.szTip, "%s", "Bereit");
  log().clear();
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));

  loop.waitUntilTrue([&] { return watcher.done.load(); }, EventLoop::Clock::now() + std::chrono::seconds(20));
  // After the join the watcher's plain strings can be read without a lock, since its thread has
  // ended.
  t.join();
  pump();
  EXPECT_EQ(watcher.failure, "");
  EXPECT_EQ(watcher.title, "Bereit");
  std::vector<LPARAM> mouse;
  for (const Logged& e : log())
    if (e.hwnd == w && e.msg == WM_USER + 5 && e.w == 3) mouse.push_back(e.l);
  // Activate gives a left press and release, ContextMenu a right press and release.
  EXPECT_EQ(mouse, (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}));

  Shell_NotifyIconA(NIM_DELETE, &d);
  tray::stopPublishing();
  gdi::DestroyIcon(icon);
  gdi::DeleteObject(info.hbmMask);
  gdi::DeleteObject(info.hbmColor);
}

}  // namespace
}  // namespace zrv::user::testing
