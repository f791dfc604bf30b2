/*
 * Translates failures of the host's socket and name-lookup calls into the platform's socket error
 * numbers, and those numbers into texts. A failed call's errno goes through socketErrorFromErrno,
 * and a getaddrinfo result through socketErrorFromLookup, which hands system errors on to the
 * former. The resulting number can be reported as it is or raised with its text by
 * raiseSocketError. No state is kept, and a code without a case of its own gets a fallback number
 * or text, so the conversions always answer.
 */
#include "platform/net/NetErrors.h"

#include <netdb.h>

#include <cerrno>

#include "platform/Error.h"

namespace zrv::net {

// The views returned point at string literals, so they stay valid for the life of the program and
// callers may keep them.
std::string_view socketErrorText(int32_t number) noexcept {
  switch (number) {
    case sck::OutOfMemory: return "Out of memory";
    case sck::InvalidPropertyValue: return "The property value is invalid";
    case sck::BadState: return "Wrong protocol or connection state for the requested transaction or request";
    case sck::InvalidArg: return "The argument passed to a function was not in the correct format or in the specified range";
    case sck::Unsupported: return "Unsupported variant type";
    case sck::InvalidOp: return "Invalid operation at current state";
    case sck::OutOfRange: return "Argument is out of range";
    case sck::OpCanceled: return "The operation is canceled";
    case sck::AccessDenied: return "Permission denied";
    case sck::InvalidArgument: return "The requested address is a broadcast address, but flag is not set";
    case sck::WouldBlock: return "Socket is non-blocking and the specified operation will block";
    case sck::InProgress: return "A blocking Winsock operation in progress";
    case sck::NotSocket: return "The descriptor is not a socket";
    case sck::MsgTooBig: return "The datagram is too large to fit into the buffer and is truncated";
    case sck::AddressInUse: return "Address in use";
    case sck::AddressNotAvailable: return "Address not available from the local machine";
    case sck::NetworkSubsystemFailed: return "Network subsystem failed";
    case sck::NetworkUnreachable: return "The network cannot be reached from this host at this time";
    case sck::NetReset: return "Connection has timed out when SO_KEEPALIVE is set";
    case sck::ConnectAborted: return "Connection is aborted due to timeout or other failure";
    case sck::ConnectionReset: return "The connection is reset by remote side";
    case sck::NoBufferSpace: return "No buffer space is available";
    case sck::AlreadyConnected: return "Socket is already connected";
    case sck::NotConnected: return "Socket is not connected";
    case sck::SocketShutdown: return "Socket has been shut down";
    case sck::TimedOut: return "Socket has been timed out";
    case sck::ConnectionRefused: return "Connection is forcefully rejected";
    case sck::HostUnreachable: return "The host cannot be reached from this host at this time";
    case sck::HostNotFound: return "Authoritative answer: Host not found";
    case sck::HostNotFoundTryAgain: return "Non-Authoritative answer: Host not found";
    case sck::NonRecoverableError: return "Non-recoverable errors";
    case sck::NoData: return "Valid name, no data record of requested type";
    default: return "Unknown socket error";
  }
}

// Call it only after a failure, with errno read before another call can change it: 0 has no case
// and would come back as 10050. Several host codes share one number, so the mapping cannot be
// reversed; EPIPE and ECONNABORTED both give 10053.
int32_t socketErrorFromErrno(int err) noexcept {
  switch (err) {
    case ECONNREFUSED: return sck::ConnectionRefused;
    case ETIMEDOUT: return sck::TimedOut;
    case ECONNRESET: return sck::ConnectionReset;
    case EPIPE:
    case ECONNABORTED: return sck::ConnectAborted;
    case ENETUNREACH: return sck::NetworkUnreachable;
    case EHOSTUNREACH: return sck::HostUnreachable;
    case ENETDOWN: return sck::NetworkSubsystemFailed;
    case ENETRESET: return sck::NetReset;
    case EADDRINUSE: return sck::AddressInUse;
    case EADDRNOTAVAIL: return sck::AddressNotAvailable;
    case EACCES:
    case EPERM: return sck::AccessDenied;
    case EMSGSIZE: return sck::MsgTooBig;
    case ENOBUFS:
    case ENOMEM: return sck::NoBufferSpace;
    case EISCONN: return sck::AlreadyConnected;
    case ENOTCONN: return sck::NotConnected;
    case ESHUTDOWN: return sck::SocketShutdown;
    case EINPROGRESS:
    case EALREADY: return sck::InProgress;
    // On Linux EWOULDBLOCK has the same value as EAGAIN, so this case covers both; a second label
    // for it would not compile there.
    case EAGAIN: return sck::WouldBlock;
    case ENOTSOCK:
    case EBADF: return sck::NotSocket;
    // Also reached by codes such as EMFILE, which HostLookup can pass on when eventfd fails: it
    // then reports 10050.
    default: return sck::NetworkSubsystemFailed;
  }
}

// err counts only when gaiCode is EAI_SYSTEM: with ECONNREFUSED in err the result is 10061, while
// EAI_AGAIN gives 11002 whatever err holds. Success (0) must be sorted out by the caller first, as
// it would fall to the default, 11003.
int32_t socketErrorFromLookup(int gaiCode, int err) noexcept {
  switch (gaiCode) {
    case EAI_NONAME: return sck::HostNotFound;
    case EAI_AGAIN: return sck::HostNotFoundTryAgain;
    // HostLookup gives the same number, 11004, when a lookup succeeds but its list holds no IPv4
    // address.
    case EAI_NODATA:
    case EAI_ADDRFAMILY: return sck::NoData;
    case EAI_MEMORY: return sck::NoBufferSpace;
    case EAI_SYSTEM: return socketErrorFromErrno(err);
    default: return sck::NonRecoverableError;
  }
}

// A number without a text is still raised unchanged, with "Unknown socket error" as its
// description.
void raiseSocketError(int32_t number) { raise(number, "Winsock", std::string(socketErrorText(number))); }

}  // namespace zrv::net
