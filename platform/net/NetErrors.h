// The socket control's error numbers: the host platform's socket error numbers (10061 refused,
// 11001 host not found ...) and the control's own (40006, 40020 ...), with their texts, and the
// mapping from the host's errno and name-lookup codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zrv::net {

namespace sck {
inline constexpr int32_t OutOfMemory = 7;
inline constexpr int32_t InvalidPropertyValue = 380;
inline constexpr int32_t BadState = 40006;  // wrong protocol or connection state
inline constexpr int32_t InvalidArg = 40014;
inline constexpr int32_t Unsupported = 40018;
inline constexpr int32_t InvalidOp = 40020;  // invalid operation at the current state
inline constexpr int32_t OutOfRange = 40021;
inline constexpr int32_t OpCanceled = 10004;
inline constexpr int32_t AccessDenied = 10013;
inline constexpr int32_t InvalidArgument = 10014;
inline constexpr int32_t WouldBlock = 10035;
inline constexpr int32_t InProgress = 10036;
inline constexpr int32_t NotSocket = 10038;
inline constexpr int32_t MsgTooBig = 10040;
inline constexpr int32_t AddressInUse = 10048;
inline constexpr int32_t AddressNotAvailable = 10049;
inline constexpr int32_t NetworkSubsystemFailed = 10050;
inline constexpr int32_t NetworkUnreachable = 10051;
inline constexpr int32_t NetReset = 10052;
inline constexpr int32_t ConnectAborted = 10053;
inline constexpr int32_t ConnectionReset = 10054;
inline constexpr int32_t NoBufferSpace = 10055;
inline constexpr int32_t AlreadyConnected = 10056;
inline constexpr int32_t NotConnected = 10057;
inline constexpr int32_t SocketShutdown = 10058;
inline constexpr int32_t TimedOut = 10060;
inline constexpr int32_t ConnectionRefused = 10061;
inline constexpr int32_t HostUnreachable = 10065;
inline constexpr int32_t HostNotFound = 11001;
inline constexpr int32_t HostNotFoundTryAgain = 11002;
inline constexpr int32_t NonRecoverableError = 11003;
inline constexpr int32_t NoData = 11004;
}  // namespace sck

// The text the control gives with a number; "Unknown socket error" for numbers it does not know.
std::string_view socketErrorText(int32_t number) noexcept;
// The platform's number for a host errno value (ECONNREFUSED gives 10061).
int32_t socketErrorFromErrno(int err) noexcept;
// The platform's number for a getaddrinfo result (EAI_NONAME gives 11001, EAI_AGAIN 11002).
int32_t socketErrorFromLookup(int gaiCode, int err) noexcept;
// Raises the number with its text, the control's name as source.
[[noreturn]] void raiseSocketError(int32_t number);

}  // namespace zrv::net
