// Events that a class raises to its owner or to holders that subscribed.
//
// A class declares each event as a typed member, Event<Args...>; raising it calls every
// subscriber in the order they connected. Parameters declared as non-const references are the
// event's by-reference parameters: a handler writes its answer into them and the raiser reads it
// afterwards. With no subscriber nothing touches them, so a raiser that pre-sets a sentinel can
// tell "unanswered" from any answer (the persistence companions depend on this).
//
// connect() returns a Connection; a subscriber that may die before the source keeps a
// ScopedConnection, which disconnects when the subscriber goes. Handlers may connect or disconnect
// (also themselves) while the event is being raised. Late-bound subscribers (scripts, forms)
// connect by the event's name through Dispatch.h and receive the parameters as variants, with
// by-reference parameters as references they can write through.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zrv {

namespace detail {
struct SlotBase {
  bool connected = true;
  virtual ~SlotBase() = default;
};
}  // namespace detail

class Connection {
 public:
  Connection() = default;
  explicit Connection(std::weak_ptr<detail::SlotBase> slot) : slot_(std::move(slot)) {}
  void disconnect() {
    if (auto s = slot_.lock()) s->connected = false;
    slot_.reset();
  }
  bool connected() const {
    auto s = slot_.lock();
    return s && s->connected;
  }

 private:
  std::weak_ptr<detail::SlotBase> slot_;
};

class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(Connection c) : c_(std::move(c)) {}  // NOLINT: takes over a connection
  ScopedConnection(ScopedConnection&& o) noexcept : c_(std::exchange(o.c_, Connection())) {}
  ScopedConnection& operator=(ScopedConnection&& o) noexcept {
    if (this != &o) {
      c_.disconnect();
      c_ = std::exchange(o.c_, Connection());
    }
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ~ScopedConnection() { c_.disconnect(); }
  void disconnect() { c_.disconnect(); }
  bool connected() const { return c_.connected(); }

 private:
  Connection c_;
};

template <class... A>
class Event {
 public:
  using Handler = std::function<void(A...)>;

  Connection connect(Handler handler) {
    auto slot = std::make_shared<Slot>();
    slot->fn = std::move(handler);
    slots_.push_back(slot);
    return Connection(slot);
  }

  // Calls every connected subscriber; answers how many were reached (0: unanswered).
  size_t raise(A... args) {
    compact();
    if (slots_.empty()) return 0;
    if (slots_.size() == 1) {
      std::shared_ptr<Slot> only = slots_.front();  // the handler may disconnect itself
      only->fn(args...);
      return 1;
    }
    const std::vector<std::shared_ptr<Slot>> snapshot = slots_;
    size_t reached = 0;
    for (const auto& s : snapshot) {
      if (!s->connected) continue;
      s->fn(args...);
      ++reached;
    }
    return reached;
  }

  bool hasSubscribers() const {
    for (const auto& s : slots_)
      if (s->connected) return true;
    return false;
  }

 private:
  struct Slot : detail::SlotBase {
    Handler fn;
  };
  void compact() {
    std::erase_if(slots_, [](const std::shared_ptr<Slot>& s) { return !s->connected; });
  }
  std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace zrv
