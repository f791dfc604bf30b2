#include "platform/net/HostLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Text.h"
#include "platform/net/NetErrors.h"

namespace zrv::net {

bool parseDottedAddress(const std::string& text, in_addr& out) noexcept {
  return !text.empty() && ::inet_pton(AF_INET, text.c_str(), &out) == 1;
}

std::string dottedAddress(in_addr addr) {
  char buf[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &addr, buf, sizeof buf);
  return buf;
}

namespace {

// Reserved names that must never resolve: "invalid" and everything under it.
bool isInvalidName(const std::string& name) {
  std::string n = lower(name);
  while (!n.empty() && n.back() == '.') n.pop_back();
  return n == "invalid" || (n.size() > 8 && n.compare(n.size() - 8, 8, ".invalid") == 0);
}

}  // namespace

// The state the C library's lookup works on. It lives until both the lookup has completed (the
// notification drops the library's reference) and its HostLookup has gone, whichever is later.
struct HostLookup::Request {
  gaicb cb{};
  addrinfo hints{};
  std::string host;
  int efd = -1;
  ~Request() {
    if (cb.ar_result != nullptr) ::freeaddrinfo(cb.ar_result);
    if (efd >= 0) ::close(efd);
  }
  static void notify(sigval v) {
    auto* holder = static_cast<std::shared_ptr<Request>*>(v.sival_ptr);
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write((*holder)->efd, &one, sizeof one);
    delete holder;
  }
};

HostLookup::HostLookup(const std::string& name, Done done)
    : name_(name), done_(std::move(done)), alive_(std::make_shared<bool>(true)) {
  in_addr addr{};
  int32_t immediateError = -1;
  if (parseDottedAddress(name, addr)) {
    immediateError = 0;
  } else if (name.empty() || isInvalidName(name)) {
    immediateError = sck::HostNotFound;
  } else {
    auto req = std::make_shared<Request>();
    req->host = toUtf8(name);
    req->hints.ai_family = AF_INET;
    req->hints.ai_socktype = SOCK_STREAM;
    req->cb.ar_name = req->host.c_str();
    req->cb.ar_request = &req->hints;
    req->efd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (req->efd < 0) {
      immediateError = socketErrorFromErrno(errno);
    } else {
      auto* holder = new std::shared_ptr<Request>(req);
      sigevent sev{};
      sev.sigev_notify = SIGEV_THREAD;
      sev.sigev_value.sival_ptr = holder;
      sev.sigev_notify_function = &Request::notify;
      gaicb* list[1] = {&req->cb};
      const int rc = ::getaddrinfo_a(GAI_NOWAIT, list, 1, &sev);
      if (rc != 0) {
        delete holder;
        immediateError = socketErrorFromLookup(rc, errno);
      } else {
        request_ = req;
        watch_ = FdWatch(req->efd, POLLIN, [this](short) {
          uint64_t v = 0;
          [[maybe_unused]] const ssize_t n = ::read(request_->efd, &v, sizeof v);
          const int rc2 = ::gai_error(&request_->cb);
          if (rc2 == EAI_INPROGRESS) return;
          in_addr found{};
          int32_t error = 0;
          if (rc2 != 0) {
            error = socketErrorFromLookup(rc2, errno);
          } else {
            error = sck::NoData;
            for (const addrinfo* ai = request_->cb.ar_result; ai != nullptr; ai = ai->ai_next) {
              if (ai->ai_family == AF_INET && ai->ai_addr != nullptr) {
                found = reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr;
                error = 0;
                break;
              }
            }
          }
          watch_.reset();
          finish(error, found);
        });
        return;
      }
    }
  }
  // Answered at once: still delivered from the loop, so callers see one order of events.
  std::weak_ptr<bool> alive = alive_;
  EventLoop::current().post([this, alive, immediateError, addr] {
    if (alive.expired()) return;
    finish(immediateError, addr);
  });
}

HostLookup::~HostLookup() {
  watch_.reset();
  alive_.reset();
  // A lookup still running keeps its Request through the library's reference; it is freed when the
  // notification has run.
}

void HostLookup::finish(int32_t error, in_addr address) {
  Done d = std::move(done_);
  done_ = nullptr;
  if (d) d(error, address);
}

}  // namespace zrv::net
