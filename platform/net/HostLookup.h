// Name lookup that does not hold up the thread's loop: an IPv4 address for a host name, answered
// through a callback from a later yield or wait of the loop.
//
// Dotted addresses are answered without a lookup. Names under "invalid" are answered "not found"
// without asking anyone, as reserved names should be; everything else goes to the C library's
// asynchronous getaddrinfo (its own helper thread does the blocking work; its completion wakes the
// loop through an eventfd, so a waiting loop returns as soon as the answer is there).
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/EventLoop.h"

namespace zrv::net {

// The dotted address, or nullopt-like false when the text is not one.
bool parseDottedAddress(const std::string& text, in_addr& out) noexcept;
std::string dottedAddress(in_addr addr);

class HostLookup {
 public:
  // error 0 and the address, or the platform's socket error number (11001, 11002 ...).
  using Done = std::function<void(int32_t error, in_addr address)>;

  // Starts a lookup. The callback never runs inside this call, and never after the object is gone.
  HostLookup(const std::string& name, Done done);
  ~HostLookup();
  HostLookup(const HostLookup&) = delete;
  HostLookup& operator=(const HostLookup&) = delete;

  const std::string& name() const { return name_; }
  // Whether the answer comes from the C library's lookup (false: answered at once).
  bool asynchronous() const { return static_cast<bool>(request_); }

 private:
  struct Request;
  void finish(int32_t error, in_addr address);

  std::string name_;
  Done done_;
  std::shared_ptr<Request> request_;
  FdWatch watch_;
  std::shared_ptr<bool> alive_;
};

}  // namespace zrv::net
