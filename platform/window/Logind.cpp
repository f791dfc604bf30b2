// The logind session manager: method calls on the system D-Bus (libdbus). Only reached when the
// setting in Desktop.h enables it or a caller asks for it by name; never from the test suite.
#include "platform/window/Desktop.h"

// After the layer's headers: libdbus defines TRUE and FALSE as macros.
#include <dbus/dbus.h>

namespace zrv::user::session {
namespace {

constexpr const char* kService = "org.freedesktop.login1";

class LogindManager final : public Manager {
 public:
  bool request(Action action, bool /*force*/) override {
    // logind has no "force" of its own: applications are not asked either way, and inhibitor
    // locks taken by other programs are honoured, as a privileged caller's request would be.
    switch (action) {
      case Action::Shutdown:
        return callWithInteractiveFlag("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PowerOff");
      case Action::Reboot:
        return callWithInteractiveFlag("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "Reboot");
      case Action::Logoff:
        return call("/org/freedesktop/login1/session/auto", "org.freedesktop.login1.Session", "Terminate", false);
    }
    return false;
  }

 private:
  static bool callWithInteractiveFlag(const char* path, const char* iface, const char* method) {
    return call(path, iface, method, true);
  }

  static bool call(const char* path, const char* iface, const char* method, bool withFlag) {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
    if (bus == nullptr) {
      dbus_error_free(&error);
      return false;
    }
    dbus_connection_set_exit_on_disconnect(bus, 0);
    bool ok = false;
    if (DBusMessage* msg = dbus_message_new_method_call(kService, path, iface, method)) {
      dbus_bool_t interactive = 0;
      bool built = true;
      if (withFlag) built = dbus_message_append_args(msg, DBUS_TYPE_BOOLEAN, &interactive, DBUS_TYPE_INVALID) != 0;
      if (built) {
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, msg, 5000, &error);
        if (reply != nullptr) {
          ok = true;
          dbus_message_unref(reply);
        }
      }
      dbus_message_unref(msg);
    }
    dbus_error_free(&error);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return ok;
  }
};

}  // namespace

std::shared_ptr<Manager> logind() {
  static const std::shared_ptr<Manager> manager = std::make_shared<LogindManager>();
  return manager;
}

}  // namespace zrv::user::session
