// The notification area on the host desktop: StatusNotifierItems on the session D-Bus; see
// Shell.h (tray::publishOnSessionBus).
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "platform/window/Shell.h"

// Last: libdbus defines TRUE and FALSE as macros, which the layer's headers declare as constants.
#include <dbus/dbus.h>

namespace zrv::user::tray {

namespace {

// Mirrors the tray model onto the session bus and turns desktop clicks back into window messages.
// publishOnSessionBus opens a connection, hooks it into the calling thread's event loop, replays
// the icons already shown and installs trayChanged as the shell's observer. From then on
// trayChanged registers, signals or removes one bus object per icon, while handleItem answers the
// desktop's calls on those objects, reading tip and picture afresh from the shell and passing
// clicks to notify. Both sides share the single Publisher record, and stopPublishing takes it all
// down again.
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

struct Item {
  HWND hwnd = 0;
  UINT id = 0;
  std::string path;
};

// A null connection means nothing is published, and the other functions test it for that. The
// counter next survives stopPublishing, so an object path is not handed out twice in one process.
struct Publisher {
  DBusConnection* connection = nullptr;
  WatchId watch = 0;
  EventLoop* loop = nullptr;
  std::map<std::string, Item> items;  // by object path
  int next = 0;
};

Publisher& publisher() {
  static Publisher p;
  return p;
}

// Searches a fresh snapshot of the tray, so the text is current at each call, and gives an empty
// string once the icon is gone. The conversion is needed because D-Bus strings must be UTF-8.
std::string tipOf(HWND hwnd, UINT id) {
  for (const ShownIcon& i : icons()) {
    if (i.hwnd == hwnd && i.id == id) return toUtf8(i.tip);
  }
  return {};
}

void appendString(DBusMessageIter* it, const std::string& s) {
  // libdbus wants the address of the char pointer, not the pointer itself, hence the local
  // variable.
  const char* c = s.c_str();
  dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &c);
}

// a(iiay): the icon's pixmap, one size.
void appendPixmaps(DBusMessageIter* it, const Item& item) {
  DBusMessageIter array, entry, bytes;
  dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, "(iiay)", &array);
  int w = 0, h = 0;
  std::vector<uint8_t> argb;
  // Without a picture the array is still opened and closed, so the message keeps its declared type
  // and simply holds no entries.
  if (pixmap(item.hwnd, item.id, w, h, argb) && w > 0 && h > 0) {
    dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &entry);
    dbus_int32_t dw = w, dh = h;
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_INT32, &dw);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_INT32, &dh);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_ARRAY, "y", &bytes);
    // A fixed array is likewise passed by the address of a pointer to its data. The length is in
    // bytes: a 16 by 16 icon gives 16 * 16 * 4 = 1024.
    const uint8_t* data = argb.data();
    dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, static_cast<int>(argb.size()));
    dbus_message_iter_close_container(&entry, &bytes);
    dbus_message_iter_close_container(&array, &entry);
  }
  dbus_message_iter_close_container(it, &array);
}

// Appends the property as a variant; false for a property the item does not have.
bool appendProperty(DBusMessageIter* it, const Item& item, const std::string& name) {
  DBusMessageIter v;
  // Wraps a string in a variant, which must state the type of its content ("s") when opened and be
  // closed before its parent is appended to again.
  auto text = [&](const std::string& value) {
    dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, "s", &v);
    appendString(&v, value);
    dbus_message_iter_close_container(it, &v);
  };
  if (name == "Category") {
    text("ApplicationStatus");
  } else if (name == "Id") {
    // Process 1234 with icon identifier 7 gives "zrv-1234-7".
    text("zrv-" + std::to_string(getpid()) + "-" + std::to_string(item.id));
  } else if (name == "Title") {
    text(tipOf(item.hwnd, item.id));
  } else if (name == "Status") {
    text("Active");
  } else if (name == "IconName") {
    text("");
  } else if (name == "WindowId") {
    dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, "i", &v);
    dbus_int32_t zero = 0;
    dbus_message_iter_append_basic(&v, DBUS_TYPE_INT32, &zero);
    dbus_message_iter_close_container(it, &v);
  } else if (name == "ItemIsMenu") {
    dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, "b", &v);
    dbus_bool_t no = 0;
    dbus_message_iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &no);
    dbus_message_iter_close_container(it, &v);
  } else if (name == "IconPixmap") {
    dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, "a(iiay)", &v);
    appendPixmaps(&v, item);
    dbus_message_iter_close_container(it, &v);
  } else if (name == "ToolTip") {
    // The members must follow the signature (sa(iiay)ss) in order: a string, the pixmaps, then two
    // strings, the first of which carries the tip.
    DBusMessageIter s;
    dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, "(sa(iiay)ss)", &v);
    dbus_message_iter_open_container(&v, DBUS_TYPE_STRUCT, nullptr, &s);
    appendString(&s, "");
    appendPixmaps(&s, item);
    appendString(&s, tipOf(item.hwnd, item.id));
    appendString(&s, "");
    dbus_message_iter_close_container(&v, &s);
    dbus_message_iter_close_container(it, &v);
  } else {
    // Nothing has been appended at this point, so the caller is free to send an error instead.
    return false;
  }
  return true;
}

// The names GetAll reports. Each needs a branch in appendProperty, because GetAll ignores its
// result: an unknown name would leave a dictionary entry with a key and no value.
const char* const kPropertyNames[] = {"Category", "Id",        "Title",      "Status",
                                      "IconName", "WindowId",  "ItemIsMenu", "IconPixmap", "ToolTip"};

// Takes over the caller's reference. Sending queues the message with a reference of its own, so
// ours is dropped at once; a null message is skipped.
void reply(DBusConnection* c, DBusMessage* reply) {
  if (!reply) return;
  dbus_connection_send(c, reply, nullptr);
  dbus_message_unref(reply);
}

DBusHandlerResult handleItem(DBusConnection* c, DBusMessage* m, void*) {
  Publisher& p = publisher();
  const char* path = dbus_message_get_path(m);
  auto found = path ? p.items.find(path) : p.items.end();
  // Declining a message lets libdbus go on with it, and for a method call nobody handles it
  // answers with an error itself.
  if (found == p.items.end() || dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_METHOD_CALL)
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  // A copy, so the rest of the handler does not depend on the map entry staying in place.
  const Item item = found->second;
  if (dbus_message_is_method_call(m, kItemInterface, "Activate")) {
    // The desktop reports one activation, while the window expects a press and a release, so both
    // are posted in that order.
    notify(item.hwnd, item.id, WM_LBUTTONDOWN);
    notify(item.hwnd, item.id, WM_LBUTTONUP);
    reply(c, dbus_message_new_method_return(m));
  } else if (dbus_message_is_method_call(m, kItemInterface, "ContextMenu")) {
    notify(item.hwnd, item.id, WM_RBUTTONDOWN);
    notify(item.hwnd, item.id, WM_RBUTTONUP);
    reply(c, dbus_message_new_method_return(m));
  } else if (dbus_message_is_method_call(m, kItemInterface, "SecondaryActivate") ||
             dbus_message_is_method_call(m, kItemInterface, "Scroll")) {
    reply(c, dbus_message_new_method_return(m));
  } else if (dbus_message_is_method_call(m, kProperties, "Get")) {
    const char* iface = nullptr;
    const char* name = nullptr;
    DBusMessage* r = nullptr;
    // The strings point into the request and belong to it, so they are not freed here and are
    // valid only while m is.
    if (dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
      r = dbus_message_new_method_return(m);
      DBusMessageIter it;
      dbus_message_iter_init_append(r, &it);
      if (!appendProperty(&it, item, name)) {
        // The return message begun above is dropped and an error naming the property is sent in
        // its place.
        dbus_message_unref(r);
        r = dbus_message_new_error(m, DBUS_ERROR_UNKNOWN_PROPERTY, name);
      }
    } else {
      r = dbus_message_new_error(m, DBUS_ERROR_INVALID_ARGS, "Get takes an interface and a name");
    }
    reply(c, r);
  } else if (dbus_message_is_method_call(m, kProperties, "GetAll")) {
    DBusMessage* r = dbus_message_new_method_return(m);
    DBusMessageIter it, dict, entry;
    dbus_message_iter_init_append(r, &it);
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &dict);
    for (const char* name : kPropertyNames) {
      dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
      appendString(&entry, name);
      appendProperty(&entry, item, name);
      dbus_message_iter_close_container(&dict, &entry);
    }
    dbus_message_iter_close_container(&it, &dict);
    reply(c, r);
  } else {
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }
  dbus_connection_flush(c);
  return DBUS_HANDLER_RESULT_HANDLED;
}

// Needs an open connection, which trayChanged has checked. No reply is asked for, so a desktop
// without a watcher goes unnoticed here and the icon merely stays unannounced.
void announce(const std::string& path) {
  Publisher& p = publisher();
  DBusMessage* m = dbus_message_new_method_call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                                "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem");
  if (!m) return;
  const char* c = path.c_str();
  dbus_message_append_args(m, DBUS_TYPE_STRING, &c, DBUS_TYPE_INVALID);
  dbus_message_set_no_reply(m, 1);
  dbus_connection_send(p.connection, m, nullptr);
  dbus_message_unref(m);
  dbus_connection_flush(p.connection);
}

// The signal carries no value; it tells the desktop that a property changed, and the new one is
// fetched through handleItem.
void signal(const std::string& path, const char* name) {
  Publisher& p = publisher();
  DBusMessage* m = dbus_message_new_signal(path.c_str(), kItemInterface, name);
  if (!m) return;
  dbus_connection_send(p.connection, m, nullptr);
  dbus_message_unref(m);
  dbus_connection_flush(p.connection);
}

// Runs as the shell's observer and is also called directly by publishOnSessionBus for icons that
// already exist. An add for a pair that is already published does nothing, and neither does a
// change to an unpublished one.
void trayChanged(DWORD message, HWND hwnd, UINT id) {
  Publisher& p = publisher();
  if (!p.connection) return;
  auto it = std::find_if(p.items.begin(), p.items.end(),
                         [&](const auto& e) { return e.second.hwnd == hwnd && e.second.id == id; });
  if (message == NIM_ADD && it == p.items.end()) {
    // The counter is raised first, so the first path is "/StatusNotifierItem/1".
    Item item{hwnd, id, "/StatusNotifierItem/" + std::to_string(++p.next)};
    static const DBusObjectPathVTable vtable = {nullptr, &handleItem, nullptr, nullptr, nullptr, nullptr};
    // The object is registered and stored before it is announced, since the desktop may query it
    // as soon as it hears of it. If registration fails, the icon stays in the shell's list but is
    // not published.
    if (!dbus_connection_register_object_path(p.connection, item.path.c_str(), &vtable, nullptr)) return;
    p.items.emplace(item.path, item);
    announce(item.path);
  } else if (message == NIM_MODIFY && it != p.items.end()) {
    for (const char* s : {"NewTitle", "NewIcon", "NewToolTip"}) signal(it->first, s);
  } else if (message == NIM_DELETE && it != p.items.end()) {
    // The path is read from the map key, so unregistering has to come before the erase.
    dbus_connection_unregister_object_path(p.connection, it->first.c_str());
    p.items.erase(it);
  }
}

}  // namespace

bool publishOnSessionBus() {
  Publisher& p = publisher();
  if (!p.connection) {
    DBusError error;
    dbus_error_init(&error);
    // A private connection belongs to this code alone, which is why stopPublishing may close it.
    p.connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    dbus_error_free(&error);
    if (!p.connection) return false;
    // By default libdbus ends the process when a bus connection obtained this way is lost; losing
    // the desktop's bus must not do that.
    dbus_connection_set_exit_on_disconnect(p.connection, 0);
    int fd = -1;
    if (!dbus_connection_get_unix_fd(p.connection, &fd)) {
      stopPublishing();
      return false;
    }
    p.loop = &EventLoop::current();
    DBusConnection* c = p.connection;
    // The first callback reports messages libdbus has already read into its own queue, for which
    // the descriptor no longer shows as readable.
    p.watch = p.loop->addInputSource(
        fd, [c] { return dbus_connection_get_dispatch_status(c) == DBUS_DISPATCH_DATA_REMAINS; },
        [c] {
          // A time-out of 0 transfers what is ready without blocking the event loop.
          dbus_connection_read_write(c, 0);
          // Each dispatch handles one message, running handleItem for calls on our paths, so it
          // repeats until the queue is empty.
          while (dbus_connection_dispatch(c) == DBUS_DISPATCH_DATA_REMAINS) {
          }
        });
    // Icons shown before publishing started are announced now.
    for (const ShownIcon& i : icons()) trayChanged(NIM_ADD, i.hwnd, i.id);
  }
  // Set on repeated calls too, because resetShell clears the observer while the connection stays
  // open.
  detail::setTrayObserver(&trayChanged);
  return true;
}

void stopPublishing() {
  Publisher& p = publisher();
  // The observer goes first, even when nothing is published, so later tray changes no longer
  // arrive here.
  detail::setTrayObserver(nullptr);
  if (!p.connection) return;
  // The loop's callbacks hold the raw connection pointer, so the watch must end before the
  // connection is released.
  if (p.loop && p.watch) p.loop->unwatch(p.watch);
  for (const auto& [path, item] : p.items) dbus_connection_unregister_object_path(p.connection, path.c_str());
  p.items.clear();
  // libdbus requires a private connection to be closed before its last reference is dropped.
  dbus_connection_close(p.connection);
  dbus_connection_unref(p.connection);
  p.connection = nullptr;
  p.watch = 0;
  p.loop = nullptr;
}

}  // namespace zrv::user::tray
