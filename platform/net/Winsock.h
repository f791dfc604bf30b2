// The socket control ("MSWinsockLib.Winsock"): one TCP or UDP socket driven by the thread's loop.
//
// Everything is non-blocking and nothing waits inside a member: Connect looks the name up
// (HostLookup) and connects in the background, reports the end as the Connect or Error event and
// walks State through 4 (resolving), 5 (resolved), 6 (connecting) to 7 (connected); Listen reports
// each incoming connection as ConnectionRequest, and a closed control of the same thread takes it
// over with Accept (a request not accepted during its event is refused); SendData hands the bytes
// over at once as far as the kernel takes them and keeps the rest, sending it as the socket
// drains. Events never run inside a member call: they are queued on the control and delivered one
// per loop pass in the order they arose, so a handler that yields (or waits) sees the next events
// of the same control nested inside it, as code written for the platform expects.
//
// Promises the callers build on:
//   - DataArrival reports bytes in stream order; its count is everything GetData can take. Data
//     split or coalesced by the network arrives whole, because the control only ever appends.
//   - Close (the peer closed) comes only after DataArrival has been raised for every byte that came
//     before the peer's end; State is 8 (closing) then, until the program calls Close.
//   - Error ends the connection (State 9 until Close); no Close event follows an Error.
//   - The first SendProgress of a SendData is queued before SendData returns, so it is seen at the
//     next yield; SendComplete follows once every byte is with the kernel.
//   - UDP: one DataArrival per datagram, with its length; GetData takes that datagram whole. After
//     GetData, RemoteHostIP and RemotePort read the datagram's real source; the destination of
//     SendData stays what the program set through RemoteHost and RemotePort. A datagram whose
//     DataArrival handler did not take it is dropped.
//
// Text crosses as one byte per character (code page 1252 strings are bytes). Addresses are IPv4,
// in dotted form. LocalIP is ZRV_LOCAL_IP when set, else the address of the interface that the
// default route uses (127.0.0.1 without one), read when the control is made.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/EventLoop.h"
#include "platform/forms/Control.h"
#include "platform/net/HostLookup.h"

namespace zrv::net {

enum ProtocolConstants : int32_t { sckTCPProtocol = 0, sckUDPProtocol = 1 };

enum StateConstants : int16_t {
  sckClosed = 0,
  sckOpen = 1,
  sckListening = 2,
  sckConnectionPending = 3,
  sckResolvingHost = 4,
  sckHostResolved = 5,
  sckConnecting = 6,
  sckConnected = 7,
  sckClosing = 8,
  sckError = 9,
};

// GetData's type for a byte array (vbArray + vbByte).
inline constexpr int32_t kByteArrayType = 0x2000 | 17;

// The address programs and the traffic logs call "local": ZRV_LOCAL_IP, else the default route's
// interface address, else 127.0.0.1.
std::string localAddress();

class Winsock : public forms::Control {
  ZRV_OBJECT(Winsock)
 public:
  Winsock();
  ~Winsock() override;

  // ---- properties -----------------------------------------------------------------------------
  // 0 TCP, 1 UDP; changed only while closed (else 40020).
  int32_t Protocol() const { return protocol_; }
  void setProtocol(int32_t value);
  // The port the socket is (or will be) bound to: the real one while a socket is open, so a port 0
  // shows the one the system chose.
  int32_t LocalPort() const;
  void setLocalPort(int32_t value);
  std::string LocalIP() const { return localIP_; }
  std::string LocalHostName() const;
  std::string RemoteHost() const { return remoteHost_; }
  void setRemoteHost(const std::string& value);
  // TCP: the peer (of a connection request during ConnectionRequest); UDP: the source of the
  // datagram last taken by GetData.
  std::string RemoteHostIP() const { return remoteIP_; }
  int32_t RemotePort() const { return remotePort_; }
  void setRemotePort(int32_t value);
  int16_t State() const { return state_; }
  // Bytes GetData can take now (UDP: the length of the next datagram).
  int32_t BytesReceived() const;
  int32_t SocketHandle() const { return fd_; }

  // ---- methods --------------------------------------------------------------------------------
  void Accept(int32_t requestID);
  void Bind(const Variant& LocalPort, const Variant& LocalIP);
  void Close();
  void Connect(const Variant& RemoteHost, const Variant& RemotePort);
  // data receives text (type 8, the default) or a byte array (type 8209); maxLen limits a TCP
  // read (UDP: cuts the datagram, which is taken whole all the same).
  void GetData(Variant& data, const Variant& type, const Variant& maxLen);
  void PeekData(Variant& data, const Variant& type, const Variant& maxLen);
  void Listen();
  void SendData(const Variant& data);

  // C++ callers: the received bytes as text (GetData without a type).
  std::string takeText(int32_t maxLen = -1);
  // C++ callers: every received byte appended to `target` (takeText without a string of its own,
  // for a caller that collects a large transfer).
  void appendTextTo(std::string& target);
  // C++ callers: SendData of text the control takes over instead of copying.
  void sendText(std::string bytes);

  // ---- events ---------------------------------------------------------------------------------
  Event<> CloseEvent;                      // "Close": the peer closed the connection
  Event<> ConnectEvent;                    // "Connect": the connection is made
  Event<int32_t> ConnectionRequest;        // requestID
  Event<int32_t> DataArrival;              // bytesTotal
  // Number, Description, Scode, Source, HelpFile, HelpContext, CancelDisplay
  Event<int16_t, std::string&, int32_t, const std::string&, const std::string&, int32_t, bool&> Error;
  Event<> SendComplete;
  Event<int32_t, int32_t> SendProgress;  // bytesSent (since the last report), bytesRemaining

  void paint(forms::HDC, const forms::RECT&) override {}
  bool canFocus() const override { return false; }
  void leavingForm() override { Close(); }

 private:
  enum class Kind : uint8_t { DataArrival, Close, Connect, ConnectionRequest, SendComplete, SendProgress, Error };
  struct Pending {
    Pending(Kind k, int32_t a0 = 0, int32_t b0 = 0, uint64_t s = 0, std::string t = std::string())
        : kind(k), a(a0), b(b0), seq(s), text(std::move(t)) {}
    Kind kind;
    int32_t a;
    int32_t b;
    uint64_t seq;      // UDP: the datagram
    std::string text;  // error description, or the requesting peer's address
  };
  struct Datagram {
    uint64_t seq;
    std::string bytes;
    std::string ip;
    int32_t port;
  };
  struct Outgoing {
    sockaddr_in to;
    std::string bytes;
  };

  void queue(Pending p);
  void deliverOne();
  void openSocket(int type);
  void closeSocket() noexcept;
  void updateWatch();
  void onReady(short revents);
  void startConnect(in_addr address);
  void connectFinished();
  void acceptPending();
  void readStream();
  size_t writeStream();
  void readDatagrams();
  void flushDatagrams();
  void sendDatagram(const sockaddr_in& to, const std::string& bytes);
  void sendStream(std::string bytes);
  void fail(int32_t number);
  void requireClosed() const;
  std::string take(const Variant& maxLen, bool remove);
  static void store(Variant& data, std::string bytes, const Variant& type);

  int32_t protocol_ = sckTCPProtocol;
  int16_t state_ = sckClosed;
  int fd_ = -1;
  FdWatch watch_;
  short watchEvents_ = 0;
  int32_t localPort_ = 0;
  std::string localIP_;
  std::string remoteHost_;
  std::string remoteIP_;
  int32_t remotePort_ = 0;
  int32_t connectPort_ = 0;
  std::unique_ptr<HostLookup> lookup_;

  std::deque<Pending> events_;
  std::string rx_;
  bool arrivalQueued_ = false;
  bool peerClosed_ = false;
  std::string tx_;
  size_t txOffset_ = 0;

  // UDP
  std::deque<Datagram> datagrams_;
  uint64_t nextSeq_ = 1;
  std::deque<Outgoing> outgoing_;  // waiting for the kernel's buffer
  std::deque<std::string> unresolved_;  // waiting for the destination's lookup
  bool destKnown_ = false;
  sockaddr_in dest_{};
  std::unique_ptr<HostLookup> destLookup_;
};

}  // namespace zrv::net
