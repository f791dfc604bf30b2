// The serial line settings text "baud,parity,data bits,stop bits" (for instance "1200,N,8,2") and
// the port table that maps port numbers to device nodes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zrv::devices {

struct LineSettings {
  int32_t baud = 9600;
  char parity = 'N';   // N, E, O, M (mark), S (space)
  int32_t dataBits = 8;  // 5 to 8
  int32_t stopTenths = 10;  // 10, 15 or 20: one, one and a half or two stop bits
};

// Reads a settings text; nothing when it is not one (blanks around the parts are allowed, the
// parity letter in either case).
std::optional<LineSettings> parseLineSettings(std::string_view text);
std::string formatLineSettings(const LineSettings& settings);

// The device node of a port number. The table is the registry value "COM<n>" under
// HKEY_LOCAL_MACHINE\Software\Talvor\Core\Ports\Serial; without one, COM1 to COM4 are /dev/ttyS0 to
// /dev/ttyS3 and other numbers have no device. Empty when the number has none.
std::string serialDevice(int32_t port);

// The receive buffer's limit in bytes: the DWORD "ReceiveBuffer" under the same key, at least
// 1 MiB (also the default). A full buffer stops reading the device; nothing is dropped.
size_t serialReceiveLimit();

inline constexpr const char* kSerialKey = "Software\\Talvor\\Core\\Ports\\Serial";

}  // namespace zrv::devices
