/*
 * Runs one IPv4 socket per control without blocking and turns what happens on it into queued
 * events. The loop calls onReady, which picks the reader, writer, connect check or accept loop by
 * protocol and state. These fill rx_ or datagrams_, drain tx_ or outgoing_, and queue a Pending
 * that deliverOne raises later. updateWatch derives the poll interest from state and buffer sizes,
 * so code that changes either has to reach it afterwards. Failures of a running TCP connection go
 * through fail, which keeps unread data, while Close discards everything; listeners and accepting
 * controls meet in the thread's tWaiting table.
 */
#include "platform/net/Winsock.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unordered_map>

#include "platform/Text.h"
#include "platform/ThreadExit.h"
#include "platform/net/NetErrors.h"

namespace zrv::net {

ZRV_CLASS(Winsock, "MSWinsockLib", ClassKind::Creatable, "") {
  c.get("Name", forms::asMember<Winsock>(&forms::Control::Name));
  c.get("Index", forms::asMember<Winsock>(&forms::Control::Index));
  c.get("Parent", forms::asMember<Winsock>(&forms::Control::Parent));
  c.prop("Left", forms::asMember<Winsock>(&forms::Control::Left), forms::asMember<Winsock>(&forms::Control::setLeft));
  c.prop("Top", forms::asMember<Winsock>(&forms::Control::Top), forms::asMember<Winsock>(&forms::Control::setTop));
  c.prop("Tag", forms::asMember<Winsock>(&forms::Control::Tag), forms::asMember<Winsock>(&forms::Control::setTag));
  c.prop("Protocol", &Winsock::Protocol, &Winsock::setProtocol);
  c.prop("LocalPort", &Winsock::LocalPort, &Winsock::setLocalPort);
  c.get("LocalIP", &Winsock::LocalIP);
  c.get("LocalHostName", &Winsock::LocalHostName);
  c.prop("RemoteHost", &Winsock::RemoteHost, &Winsock::setRemoteHost);
  c.get("RemoteHostIP", &Winsock::RemoteHostIP);
  c.prop("RemotePort", &Winsock::RemotePort, &Winsock::setRemotePort);
  c.get("State", &Winsock::State);
  c.get("BytesReceived", &Winsock::BytesReceived);
  c.get("SocketHandle", &Winsock::SocketHandle);
  c.method("Accept", &Winsock::Accept, {"requestID"});
  c.method("Bind", &Winsock::Bind, {opt("LocalPort"), opt("LocalIP")});
  c.method("Close", &Winsock::Close);
  c.method("Connect", &Winsock::Connect, {opt("RemoteHost"), opt("RemotePort")});
  c.method("GetData", &Winsock::GetData, {"data", opt("type"), opt("maxLen")});
  c.method("PeekData", &Winsock::PeekData, {"data", opt("type"), opt("maxLen")});
  c.method("Listen", &Winsock::Listen);
  c.method("SendData", &Winsock::SendData, {"data"});
  // The outside name is the same as the method's, so the C++ member needs another one; the same
  // goes for Connect below.
  c.event("Close", &Winsock::CloseEvent);
  c.event("Connect", &Winsock::ConnectEvent);
  c.event("ConnectionRequest", &Winsock::ConnectionRequest, {"requestID"});
  c.event("DataArrival", &Winsock::DataArrival, {"bytesTotal"});
  c.event("Error", &Winsock::Error,
          {"Number", "Description", "Scode", "Source", "HelpFile", "HelpContext", "CancelDisplay"});
  c.event("SendComplete", &Winsock::SendComplete);
  c.event("SendProgress", &Winsock::SendProgress, {"bytesSent", "bytesRemaining"});
}

namespace {

// A connection that reached a listening control and waits for Accept, by request identifier.
struct WaitingConnection {
  // Owned by the table entry until Accept takes it over, the request is refused, or the listener
  // closes.
  int fd;
  // Compared with this, never dereferenced. closeSocket, which the destructor also runs, removes a
  // listener's entries before the pointer can go stale.
  const Winsock* listener;
};
// Keyed by the descriptor itself, which is also the requestID the program sees. The kernel does
// not hand out a number again while it is open, so keys cannot collide. Being per thread, a
// request can be accepted only on the thread that received it.
thread_local ThreadTable<std::unordered_map<int32_t, WaitingConnection>> tWaiting;

// Unread stream data beyond this stops reading until the program takes some (the kernel's buffer
// then holds the peer back); unread datagrams likewise.
constexpr size_t kStreamBacklog = size_t{4} << 20;
// Counts datagrams whatever their size, where the stream limit counts bytes.
constexpr size_t kDatagramBacklog = 4096;
// The largest payload of an IPv4 datagram.
constexpr size_t kMaxDatagram = 65507;
// One read: a whole datagram always fits.
constexpr size_t kReadChunk = 64 * 1024;
// A stream reads at most this much per readiness report and then lets the program take it: the
// bytes are still in the processor's cache when the program stores them, and a fast sender
// cannot keep the loop reading. The kernel reports the rest at the next pass.
constexpr size_t kReadBurst = 256 * 1024;
// 65536 against 65507: raising the datagram limit past the chunk size would let recvfrom cut
// payloads.
static_assert(kReadChunk > kMaxDatagram);

// The thread's buffer for reads, so no read fills fresh memory first.
char* scratch() {
  // Shared by the thread's controls, so its contents hold only until the next read. The readers
  // copy the bytes out before they do anything else.
  thread_local std::unique_ptr<char[]> buf(new char[kReadChunk]);
  return buf.get();
}

// The port must already be within 0 to 65535, as checkPort ensures; the cast would turn 65536 into
// 0.
sockaddr_in ipv4(in_addr addr, int32_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr = addr;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  return sa;
}

int32_t portOf(const sockaddr_in& sa) { return ntohs(sa.sin_port); }

// Zero passes, because as a local port it asks the system to choose one.
void checkPort(int32_t port) {
  if (port < 0 || port > 65535) raiseSocketError(sck::InvalidPropertyValue);
}

// A byte array crosses unchanged; other values, arrays of other types included, are sent as their
// text form.
std::string bytesOf(const Variant& data) {
  if (data.isArray()) {
    const Array& a = data.array();
    if (a.elementType() == VarType::Byte) return a.bytes();
  }
  return data.toString();
}

// Asks the kernel first which source address it would use, then falls back to the first IPv4
// interface that is up and not loopback. The result is empty when neither gives an address.
std::string defaultRouteAddress() {
  // Connecting a datagram socket sends nothing; it only picks the route and so the source address.
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return std::string();
  in_addr probe{};
  ::inet_pton(AF_INET, "192.0.2.1", &probe);  // a documentation address: never answered
  sockaddr_in to = ipv4(probe, 9);
  std::string found;
  if (::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
    sockaddr_in me{};
    socklen_t len = sizeof me;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&me), &len) == 0 && me.sin_addr.s_addr != 0)
      found = dottedAddress(me.sin_addr);
  }
  ::close(s);
  if (!found.empty()) return found;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) == 0) {
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
      // getifaddrs lists interfaces without an address too, with a null ifa_addr, so the null test
      // has to come first.
      if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
      if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0) continue;
      found = dottedAddress(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr);
      break;
    }
    ::freeifaddrs(list);
  }
  return found;
}

}  // namespace

// An environment value that is not a dotted address is ignored and the search goes on as if it
// were unset.
std::string localAddress() {
  if (const char* env = std::getenv("ZRV_LOCAL_IP")) {
    in_addr a{};
    if (parseDottedAddress(env, a)) return dottedAddress(a);
  }
  std::string found = defaultRouteAddress();
  return found.empty() ? std::string("127.0.0.1") : found;
}

Winsock::Winsock() : localIP_(localAddress()) {}

// Events still posted hold weak references and lapse by themselves, so only the descriptor, the
// lookups and the waiting connections need releasing.
Winsock::~Winsock() { closeSocket(); }

// ---- properties -------------------------------------------------------------------------------

void Winsock::requireClosed() const {
  // Every state but 0 fails here, including sckOpen after Bind and sckError after a failure, so a
  // program has to call Close before it reuses the control.
  if (state_ != sckClosed) raiseSocketError(sck::InvalidOp);
}

void Winsock::setProtocol(int32_t value) {
  if (value != sckTCPProtocol && value != sckUDPProtocol) raiseSocketError(sck::InvalidPropertyValue);
  // Comes before the state check, so assigning the current protocol again is harmless while a
  // connection is open.
  if (value == protocol_) return;
  requireClosed();
  protocol_ = value;
}

int32_t Winsock::LocalPort() const {
  if (fd_ >= 0) {
    sockaddr_in me{};
    socklen_t len = sizeof me;
    // A socket that is not bound yet reports port 0; the configured port is returned then.
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&me), &len) == 0 && portOf(me) != 0) return portOf(me);
  }
  return localPort_;
}

void Winsock::setLocalPort(int32_t value) {
  checkPort(value);
  requireClosed();
  localPort_ = value;
}

std::string Winsock::LocalHostName() const {
  char buf[256] = {};
  // The buffer starts zeroed and the call gets one byte less, so the name ends in a zero even when
  // it is cut.
  if (::gethostname(buf, sizeof buf - 1) != 0) return std::string();
  return fromUtf8(buf);
}

void Winsock::setRemoteHost(const std::string& value) {
  // Keeps a resolved address, a running lookup and the datagrams waiting for it when a program
  // sets the same host before each send.
  if (value == remoteHost_) return;
  remoteHost_ = value;
  destLookup_.reset();
  // Datagrams waiting for the old name are dropped, so they cannot go to the new host.
  unresolved_.clear();
  in_addr a{};
  // For a name the address stays zero, and destKnown_ false keeps SendData from using it before
  // the lookup has filled it in.
  destKnown_ = parseDottedAddress(value, a);
  dest_.sin_family = AF_INET;
  dest_.sin_addr = a;  // the port stays the one set last
  if (destKnown_ && protocol_ == sckTCPProtocol && state_ == sckClosed) remoteIP_ = value;
}

void Winsock::setRemotePort(int32_t value) {
  checkPort(value);
  remotePort_ = value;
  // dest_ needs its own copy: receiving a datagram overwrites remotePort_ with the sender's port,
  // and replies must still go to the port set here. Datagrams waiting for a lookup use the port in
  // force when it ends.
  dest_.sin_port = htons(static_cast<uint16_t>(value));
}

int32_t Winsock::BytesReceived() const {
  if (protocol_ == sckUDPProtocol)
    return datagrams_.empty() ? 0 : static_cast<int32_t>(datagrams_.front().bytes.size());
  // The count is signed 32-bit for the program, so it is capped rather than allowed to wrap.
  return static_cast<int32_t>(std::min<size_t>(rx_.size(), INT32_MAX));
}

// ---- the socket -------------------------------------------------------------------------------

void Winsock::openSocket(int type) {
  // The read, write and accept loops run until the kernel reports that it would block; on a
  // blocking socket they would stall the whole thread.
  fd_ = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) raiseSocketError(socketErrorFromErrno(errno));
  // Lets a listener bind its port again while earlier connections on it are still in TIME_WAIT.
  if (type == SOCK_STREAM) {
    const int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  }
}

// Releases the descriptor and what depends on it but leaves state_, the buffers and events_ to the
// caller. That is why fail can keep received data while Close drops it.
void Winsock::closeSocket() noexcept {
  // Must go before the descriptor is closed, or the loop could poll a number that the system has
  // since given to another socket.
  watch_.reset();
  watchEvents_ = 0;
  lookup_.reset();
  destLookup_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Connections that reached this listener and were not taken over go with it.
  for (auto it = tWaiting.begin(); it != tWaiting.end();) {
    if (it->second.listener == this) {
      ::close(it->second.fd);
      it = tWaiting.erase(it);
    } else {
      ++it;
    }
  }
}

// Works out the interest anew from the current state, so calling it once too often costs little,
// while missing a call can leave a transfer stalled.
void Winsock::updateWatch() {
  short want = 0;
  if (fd_ >= 0) {
    if (protocol_ == sckUDPProtocol) {
      // Poll reports readiness for as long as data waits, so a full queue has to drop POLLIN or
      // the loop would spin without reading.
      if (datagrams_.size() < kDatagramBacklog) want |= POLLIN;
      if (!outgoing_.empty()) want |= POLLOUT;
    } else if (state_ == sckConnecting) {
      want = POLLOUT;
    } else if (state_ == sckListening) {
      want = POLLIN;
    } else if (state_ == sckConnected || state_ == sckClosing) {
      // After the peer's end the socket stays readable for good, so POLLIN is dropped; unsent
      // bytes can still go out in sckClosing.
      if (!peerClosed_ && rx_.size() < kStreamBacklog) want |= POLLIN;
      if (txOffset_ < tx_.size()) want |= POLLOUT;
    }
  }
  if (want == 0) {
    watch_.reset();
    watchEvents_ = 0;
    return;
  }
  // Equal events mean the same descriptor, because closeSocket zeroes watchEvents_ whenever fd_
  // goes away.
  if (want == watchEvents_ && watch_) return;
  watchEvents_ = want;
  watch_ = FdWatch(fd_, want, [this](short revents) { onReady(revents); });
}

void Winsock::onReady(short revents) {
  if (protocol_ == sckUDPProtocol) {
    if ((revents & POLLERR) != 0) {
      int err = 0;  // an unconnected datagram socket has nothing to report; clear it
      socklen_t len = sizeof err;
      ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
    }
    if ((revents & POLLIN) != 0) readDatagrams();
    if ((revents & POLLOUT) != 0) flushDatagrams();
  } else if (state_ == sckConnecting) {
    connectFinished();
  } else if (state_ == sckListening) {
    acceptPending();
  } else if (state_ == sckConnected || state_ == sckClosing) {
    // Hang-up and error also lead to a read, because recv tells an orderly end from a failure.
    if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !peerClosed_) readStream();
    // The state is tested again because readStream may have called fail, which closes the
    // descriptor and clears tx_.
    if ((state_ == sckConnected || state_ == sckClosing) && (revents & (POLLOUT | POLLERR | POLLHUP)) != 0 &&
        txOffset_ < tx_.size()) {
      const size_t sent = writeStream();
      if (state_ == sckConnected || state_ == sckClosing) {
        const size_t left = tx_.size() - txOffset_;
        // Reports this pass alone: with 60000 bytes unsent and 25000 taken now, the event carries
        // 25000 and 35000.
        if (sent > 0) queue({Kind::SendProgress, static_cast<int32_t>(sent), static_cast<int32_t>(left)});
        if (left == 0) {
          tx_.clear();
          txOffset_ = 0;
          queue({Kind::SendComplete});
        }
      }
    }
  }
  updateWatch();
}

// Unread rx_ and DataArrival events already queued survive, so the program can still collect what
// came before the failure. Unsent bytes are dropped, and the control stays in sckError until
// Close.
void Winsock::fail(int32_t number) {
  closeSocket();
  tx_.clear();
  txOffset_ = 0;
  outgoing_.clear();
  unresolved_.clear();
  state_ = sckError;
  // An ended connection reports its error, never a close as well.
  std::erase_if(events_, [](const Pending& p) { return p.kind == Kind::Close; });
  queue({Kind::Error, number, 0, 0, std::string(socketErrorText(number))});
}

// ---- events -----------------------------------------------------------------------------------

void Winsock::queue(Pending p) {
  events_.push_back(std::move(p));
  // Weak, so a pending event does not keep a control alive that the program has released.
  std::weak_ptr<Object> self = this->self();
  EventLoop::current().post([self] {
    if (auto s = self.lock()) static_cast<Winsock*>(s.get())->deliverOne();
  });
}

void Winsock::deliverOne() {
  // Close and fail remove events without withdrawing the calls posted for them, so a call may find
  // nothing left.
  if (events_.empty()) return;
  Pending p = std::move(events_.front());
  // Taken off before the handler runs: if the handler yields, the nested call must find the next
  // event and not this one again.
  events_.pop_front();
  const ObjectRef keep = self();  // a handler may drop the last reference to the control
  switch (p.kind) {
    case Kind::DataArrival:
      if (protocol_ == sckUDPProtocol) {
        // If the handler for datagram 1 took 1 and 2, the front is now 3 and the event for 2 ends
        // here.
        if (datagrams_.empty() || datagrams_.front().seq > p.seq) return;  // taken already
        DataArrival.raise(static_cast<int32_t>(datagrams_.front().bytes.size()));
        // A datagram its handler did not take is gone, so each arrival is reported once.
        while (!datagrams_.empty() && datagrams_.front().seq <= p.seq) datagrams_.pop_front();
        updateWatch();
      } else {
        // Cleared before raising, so bytes that arrive while the handler yields queue a fresh
        // event.
        arrivalQueued_ = false;
        if (!rx_.empty()) DataArrival.raise(static_cast<int32_t>(std::min<size_t>(rx_.size(), INT32_MAX)));
      }
      break;
    case Kind::Close:
      CloseEvent.raise();
      break;
    case Kind::Connect:
      ConnectEvent.raise();
      break;
    case Kind::ConnectionRequest: {
      // Set before the event, so the handler can read the requesting peer's address and port from
      // the listener.
      remoteIP_ = p.text;
      remotePort_ = p.b;
      ConnectionRequest.raise(p.a);
      // Looked up after the handler, since Accept or Close may have removed the entry. The
      // listener test matters because a descriptor closed in the handler can be reused for another
      // listener's request.
      auto it = tWaiting.find(p.a);
      if (it != tWaiting.end() && it->second.listener == this) {  // not accepted: refused
        ::close(it->second.fd);
        tWaiting.erase(it);
      }
      break;
    }
    case Kind::SendComplete:
      SendComplete.raise();
      break;
    case Kind::SendProgress:
      SendProgress.raise(p.a, p.b);
      break;
    case Kind::Error: {
      std::string description = p.text;
      bool cancelDisplay = false;
      // Puts the number in the low half of the code: 40020 is 0x9C54 and gives 0x800A9C54.
      const auto scode = static_cast<int32_t>(0x800A0000u | static_cast<uint32_t>(p.a));
      Error.raise(static_cast<int16_t>(p.a), description, scode, "Winsock", std::string(), 0, cancelDisplay);
      break;
    }
  }
}

// ---- TCP --------------------------------------------------------------------------------------

void Winsock::Connect(const Variant& RemoteHost, const Variant& RemotePort) {
  if (!RemoteHost.isMissing()) setRemoteHost(RemoteHost.toString());
  if (!RemotePort.isMissing()) setRemotePort(RemotePort.toLong());
  if (protocol_ == sckUDPProtocol) {
    // For UDP this only sets the destination and opens a local port; nothing is sent and no
    // Connect event follows.
    if (state_ == sckClosed) Bind(Variant::missing(), Variant::missing());
    return;
  }
  // sckOpen is allowed so that a program can Bind a chosen local port first; startConnect then
  // uses that socket.
  if (state_ != sckClosed && state_ != sckOpen) raiseSocketError(sck::InvalidOp);
  // Fixed now, because the program may change RemotePort while the name is being looked up.
  connectPort_ = remotePort_;
  in_addr a{};
  if (parseDottedAddress(remoteHost_, a)) {
    startConnect(a);
    return;
  }
  state_ = sckResolvingHost;
  lookup_ = std::make_unique<HostLookup>(remoteHost_, [this](int32_t error, in_addr address) {
    if (state_ != sckResolvingHost) return;
    if (error != 0) {
      fail(error);
      return;
    }
    state_ = sckHostResolved;
    startConnect(address);
  });
}

void Winsock::startConnect(in_addr address) {
  if (fd_ < 0) {
    try {
      // May run from the lookup's callback, where no program call is there to receive a raised
      // error, so it becomes an Error event.
      openSocket(SOCK_STREAM);
    } catch (const zrv::Error& e) {
      fail(e.number());
      return;
    }
  }
  remoteIP_ = dottedAddress(address);
  remotePort_ = connectPort_;
  const sockaddr_in to = ipv4(address, connectPort_);
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
    // A connect can finish at once; the event is still queued, so the program sees the same order
    // as in the background case.
    state_ = sckConnected;
    queue({Kind::Connect});
  } else if (errno == EINPROGRESS || errno == EINTR) {
    // An interrupted connect goes on in the background just as EINPROGRESS does, so calling it
    // again would be wrong.
    state_ = sckConnecting;
  } else {
    fail(socketErrorFromErrno(errno));
    return;
  }
  updateWatch();
}

void Winsock::connectFinished() {
  int err = 0;
  socklen_t len = sizeof err;
  // Writability says only that the attempt has ended; SO_ERROR says how. On success onReady's
  // updateWatch then turns the interest from writing to reading.
  if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  if (err != 0) {
    fail(socketErrorFromErrno(err));
    return;
  }
  state_ = sckConnected;
  queue({Kind::Connect});
}

void Winsock::Listen() {
  if (protocol_ != sckTCPProtocol) raiseSocketError(sck::BadState);
  if (state_ != sckClosed && state_ != sckOpen) raiseSocketError(sck::InvalidOp);
  // Without an earlier Bind the socket is made here from LocalPort on all interfaces.
  if (fd_ < 0) Bind(Variant::missing(), Variant::missing());
  if (::listen(fd_, SOMAXCONN) != 0) {
    // Saved first, since closing the socket may overwrite errno.
    const int32_t number = socketErrorFromErrno(errno);
    closeSocket();
    state_ = sckClosed;
    raiseSocketError(number);
  }
  state_ = sckListening;
  updateWatch();
}

void Winsock::acceptPending() {
  for (;;) {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    const int c = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // drained (or out of descriptors: the next pass tries again)
    }
    // Entered before the event is queued, so the identifier is valid when the handler calls
    // Accept.
    tWaiting[c] = WaitingConnection{c, this};
    queue({Kind::ConnectionRequest, c, portOf(peer), 0, dottedAddress(peer.sin_addr)});
  }
}

void Winsock::Accept(int32_t requestID) {
  if (protocol_ != sckTCPProtocol) raiseSocketError(sck::BadState);
  // A listening control cannot take its own request: it fails here while listening, and closing it
  // first refuses what waits.
  requireClosed();
  auto it = tWaiting.find(requestID);
  if (it == tWaiting.end()) raiseSocketError(sck::InvalidArg);
  fd_ = it->second.fd;
  // Ownership passes to fd_. With the entry left in place, deliverOne would close the accepted
  // connection after the handler.
  tWaiting.erase(it);
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &len) == 0) {
    remoteIP_ = dottedAddress(peer.sin_addr);
    remotePort_ = portOf(peer);
  }
  state_ = sckConnected;
  // Bytes the peer sent before Accept are still in the kernel and are reported by the first poll;
  // no Connect event is raised on this side.
  updateWatch();
}

void Winsock::readStream() {
  bool got = false;
  char* buf = scratch();
  size_t burst = 0;
  // The limits are tested before a read, so rx_ can pass 4 MiB by less than one chunk. Four full
  // chunks use up a burst.
  while (rx_.size() < kStreamBacklog && burst < kReadBurst) {
    const ssize_t n = ::recv(fd_, buf, kReadChunk, 0);
    if (n > 0) {
      rx_.append(buf, static_cast<size_t>(n));
      burst += static_cast<size_t>(n);
      got = true;
      continue;
    }
    if (n == 0) {
      peerClosed_ = true;
      break;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) break;
    const int32_t number = socketErrorFromErrno(errno);
    // Announces the bytes read before the failure, so their DataArrival comes ahead of the Error
    // event.
    if (got && !arrivalQueued_) {
      arrivalQueued_ = true;
      queue({Kind::DataArrival});
    }
    fail(number);
    return;
  }
  // One queued event covers any number of reads, because it takes the size of rx_ when it is
  // raised.
  if (got && !arrivalQueued_) {
    arrivalQueued_ = true;
    queue({Kind::DataArrival});
  }
  // Placed after the arrival so that Close follows the last data; leaving sckConnected makes sure
  // it is queued once.
  if (peerClosed_ && state_ == sckConnected) {
    state_ = sckClosing;
    queue({Kind::Close});
  }
}

// Returns the bytes taken by this call. It may end in fail, which clears tx_ and txOffset_, so
// callers check the state before using them.
size_t Winsock::writeStream() {
  size_t sent = 0;
  while (txOffset_ < tx_.size()) {
    // Without MSG_NOSIGNAL a write to a connection the peer has closed raises SIGPIPE, which ends
    // the process by default.
    const ssize_t n = ::send(fd_, tx_.data() + txOffset_, tx_.size() - txOffset_, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      txOffset_ += static_cast<size_t>(n);
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    fail(socketErrorFromErrno(n < 0 ? errno : ECONNABORTED));
    break;
  }
  return sent;
}

// ---- UDP --------------------------------------------------------------------------------------

void Winsock::Bind(const Variant& LocalPort, const Variant& LocalIP) {
  requireClosed();
  // An omitted port falls back to LocalPort, and an omitted or empty address means all interfaces.
  int32_t port = localPort_;
  if (!LocalPort.isMissing()) {
    port = LocalPort.toLong();
    checkPort(port);
  }
  in_addr addr{};
  addr.s_addr = htonl(INADDR_ANY);
  if (!LocalIP.isMissing() && !LocalIP.toString().empty() && !parseDottedAddress(LocalIP.toString(), addr))
    raiseSocketError(sck::AddressNotAvailable);
  openSocket(protocol_ == sckUDPProtocol ? SOCK_DGRAM : SOCK_STREAM);
  const sockaddr_in me = ipv4(addr, port);
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&me), sizeof me) != 0) {
    const int32_t number = socketErrorFromErrno(errno);
    // state_ has not moved from sckClosed yet, so the program can try Bind again at once.
    closeSocket();
    raiseSocketError(number);
  }
  localPort_ = port;
  state_ = sckOpen;
  // Starts reception for UDP; a TCP socket that is only bound has nothing to watch yet.
  updateWatch();
}

void Winsock::readDatagrams() {
  char* buf = scratch();
  while (datagrams_.size() < kDatagramBacklog) {
    sockaddr_in from{};
    socklen_t len = sizeof from;
    // With MSG_TRUNC the result is the datagram's full length even if the buffer were shorter,
    // hence the clamp below before copying.
    const ssize_t n = ::recvfrom(fd_, buf, kReadChunk, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) {
      if (errno == EINTR) continue;
      // EAGAIN: drained. Other errors (an ICMP report on some systems) concern no datagram here.
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      continue;
    }
    const size_t size = std::min(static_cast<size_t>(n), kReadChunk);
    const uint64_t seq = nextSeq_++;
    datagrams_.push_back(Datagram{seq, std::string(buf, size), dottedAddress(from.sin_addr), portOf(from)});
    queue({Kind::DataArrival, 0, 0, seq});
  }
}

void Winsock::sendDatagram(const sockaddr_in& to, const std::string& bytes) {
  // Joins the queue so as not to overtake earlier datagrams; POLLOUT is already being watched for
  // those.
  if (!outgoing_.empty()) {
    outgoing_.push_back(Outgoing{to, bytes});
    return;
  }
  for (;;) {
    const ssize_t n = ::sendto(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to),
                               sizeof to);
    if (n >= 0) return;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) {
      outgoing_.push_back(Outgoing{to, bytes});
      updateWatch();
      return;
    }
    raiseSocketError(socketErrorFromErrno(errno));
  }
}

void Winsock::flushDatagrams() {
  while (!outgoing_.empty()) {
    const Outgoing& o = outgoing_.front();
    const ssize_t n = ::sendto(fd_, o.bytes.data(), o.bytes.size(), MSG_DONTWAIT,
                               reinterpret_cast<const sockaddr*>(&o.to), sizeof o.to);
    if (n < 0 && errno == EINTR) continue;
    // The datagram stays at the front and goes first at the next POLLOUT.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)) return;
    outgoing_.pop_front();  // sent, or refused for good: a datagram is never retried
  }
}

// ---- both -------------------------------------------------------------------------------------

void Winsock::SendData(const Variant& data) {
  std::string bytes = bytesOf(data);
  if (protocol_ == sckUDPProtocol) {
    if (bytes.size() > kMaxDatagram) raiseSocketError(sck::MsgTooBig);
    if (remoteHost_.empty()) raiseSocketError(sck::BadState);
    // The first send opens the socket, so a program that only sends need not call Bind, and
    // replies can arrive on the same port.
    if (state_ == sckClosed) Bind(Variant::missing(), Variant::missing());
    if (state_ != sckOpen) raiseSocketError(sck::BadState);
    if (destKnown_) {
      sendDatagram(dest_, bytes);
      return;
    }
    unresolved_.push_back(std::move(bytes));
    // One lookup serves all datagrams queued meanwhile. After a failed one destLookup_ is empty,
    // so the next SendData tries again.
    if (!destLookup_) {
      destLookup_ = std::make_unique<HostLookup>(remoteHost_, [this](int32_t error, in_addr address) {
        std::deque<std::string> waiting = std::move(unresolved_);
        unresolved_.clear();
        destLookup_.reset();  // ends this callback's owner: touch nothing captured after it
        if (error != 0) {
          // Queued directly instead of through fail: a name that does not resolve leaves the UDP
          // socket open and receiving.
          queue({Kind::Error, error, 0, 0, std::string(socketErrorText(error))});
          return;
        }
        destKnown_ = true;
        dest_.sin_addr = address;
        try {
          for (const std::string& d : waiting) sendDatagram(dest_, d);
        } catch (const zrv::Error& e) {
          queue({Kind::Error, e.number(), 0, 0, e.description()});
        }
      });
    }
    return;
  }
  sendStream(std::move(bytes));
}

void Winsock::sendText(std::string bytes) {
  if (protocol_ == sckUDPProtocol) {
    SendData(Variant(std::move(bytes)));
    return;
  }
  sendStream(std::move(bytes));
}

void Winsock::sendStream(std::string bytes) {
  if (state_ != sckConnected && state_ != sckClosing) raiseSocketError(sck::BadState);
  // With 1000000 bytes held and 600000 sent, 400000 are moved to the front; with 300000 sent
  // nothing moves yet.
  if (txOffset_ > 0 && txOffset_ >= tx_.size() / 2) {
    // Drop what the kernel took already, so a sender that keeps adding holds little more than
    // what is unsent; only once it is at least half, so the moves cost no more than the sending.
    tx_.erase(0, txOffset_);
    txOffset_ = 0;
  }
  if (tx_.empty())
    tx_ = std::move(bytes);
  else
    tx_ += bytes;
  // Goes on from txOffset_, so older unsent bytes leave before the ones just added.
  const size_t sent = writeStream();
  if (state_ != sckConnected && state_ != sckClosing) return;  // failed: the Error event is queued
  const size_t left = tx_.size() - txOffset_;
  // Queued even when the kernel took nothing: for 100000 bytes of which 60000 were taken it
  // carries 60000 and 40000.
  queue({Kind::SendProgress, static_cast<int32_t>(sent), static_cast<int32_t>(std::min<size_t>(left, INT32_MAX))});
  if (left == 0) {
    tx_.clear();
    txOffset_ = 0;
    queue({Kind::SendComplete});
  }
  updateWatch();
}

std::string Winsock::take(const Variant& maxLen, bool remove) {
  size_t limit = SIZE_MAX;
  if (!maxLen.isMissing() && !maxLen.isEmpty()) {
    const int32_t m = maxLen.toLong();
    // Zero and negative lengths mean no limit.
    if (m > 0) limit = static_cast<size_t>(m);
  }
  std::string out;
  if (protocol_ == sckUDPProtocol) {
    if (datagrams_.empty()) return out;
    Datagram& d = datagrams_.front();
    out = d.bytes.substr(0, std::min(limit, d.bytes.size()));
    // Set on a peek too, so the program can check the sender before it takes the datagram.
    remoteIP_ = d.ip;
    remotePort_ = d.port;
    if (remove) {
      // The whole datagram goes even if maxLen cut it: with 500 bytes and a limit of 100, the
      // other 400 are lost.
      datagrams_.pop_front();
      updateWatch();
    }
    return out;
  }
  const size_t n = std::min(limit, rx_.size());
  out = rx_.substr(0, n);
  if (remove) {
    // Reading is paused only at the limit, so the watch needs another look only if the buffer was
    // that full before.
    const bool wasFull = rx_.size() >= kStreamBacklog;
    rx_.erase(0, n);
    if (wasFull) updateWatch();
  }
  return out;
}

void Winsock::store(Variant& data, std::string bytes, const Variant& type) {
  const int32_t t = (type.isMissing() || type.isEmpty()) ? static_cast<int32_t>(VarType::String) : type.toLong();
  if (t == kByteArrayType) {
    data.let(Variant(Array::ofBytes(bytes)));
  } else if (t == static_cast<int32_t>(VarType::String)) {
    data.let(Variant(std::move(bytes)));
  } else if (t == static_cast<int32_t>(VarType::Byte)) {
    // Only the first byte is handed over, or 0 when there is none.
    data.let(Variant(static_cast<uint8_t>(bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]))));
  } else if (t >= 2 && t <= 17 && t != 9 && t != 10 && t != 12 && t != 13 && t != 15 && t != 16) {
    // Converts the received characters as text; the bytes are not reinterpreted as a binary value.
    data.let(Variant(std::move(bytes)).convert(static_cast<VarType>(t)));
  } else {
    raiseSocketError(sck::Unsupported);
  }
}

void Winsock::GetData(Variant& data, const Variant& type, const Variant& maxLen) {
  store(data, take(maxLen, true), type);
}

void Winsock::PeekData(Variant& data, const Variant& type, const Variant& maxLen) {
  store(data, take(maxLen, false), type);
}

std::string Winsock::takeText(int32_t maxLen) {
  // Zero or less asks for everything, which for UDP means the next datagram.
  return take(maxLen > 0 ? Variant(maxLen) : Variant::missing(), true);
}

void Winsock::appendTextTo(std::string& target) {
  if (protocol_ == sckUDPProtocol) {
    target += takeText();
    return;
  }
  // Measured before the buffer is emptied, since afterwards nothing would show that reading had
  // been paused.
  const bool wasFull = rx_.size() >= kStreamBacklog;
  if (target.empty())
    target.swap(rx_);  // no copy: the reads go on in the room the caller's text had
  else
    target += rx_;
  rx_.clear();  // keeps its room for the next reads
  if (wasFull) updateWatch();
}

// Ends everything without raising an event, even events already queued. The remote host, a
// resolved destination and LocalPort stay, so the control can be used again at once.
void Winsock::Close() {
  closeSocket();
  events_.clear();
  rx_.clear();
  tx_.clear();
  txOffset_ = 0;
  arrivalQueued_ = false;
  peerClosed_ = false;
  datagrams_.clear();
  outgoing_.clear();
  unresolved_.clear();
  state_ = sckClosed;
}

}  // namespace zrv::net
