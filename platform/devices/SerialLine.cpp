/*
 * Turns the text of a serial line's settings into a checked LineSettings and back, and looks up
 * device nodes and the receive limit in the registry. Both lookups go through one helper that
 * opens the key, reads one value and closes the key again, so nothing is cached and a changed
 * entry counts at the next call.
 */
#include "platform/devices/SerialLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "platform/Registry.h"

namespace zrv::devices {

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The whole text has to be a number that fits 32 bits: "12x", "+5" and an empty text give nothing.
std::optional<int32_t> wholeNumber(std::string_view s) {
  int32_t v = 0;
  if (s.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::string> registryText(const char* valueName) {
  reg::HKey key = 0;
  if (reg::openKey(reg::LocalMachine, kSerialKey, key) != reg::Success) return std::nullopt;
  reg::Value v;
  const bool found = reg::queryValue(key, valueName, v) == reg::Success;
  reg::closeKey(key);
  if (!found) return std::nullopt;
  // A DWORD becomes decimal text, so callers parse one form whichever type the entry has.
  if (v.type == reg::TypeDword) return std::to_string(reg::dwordOf(v.data));
  return reg::textOf(v.data);
}

}  // namespace

std::optional<LineSettings> parseLineSettings(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    // An empty part is kept, so "1200,,8,2" still has four parts and fails on its parity, while
    // "1200,N,8" fails on the count.
    parts.push_back(trimmed(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 4) return std::nullopt;
  LineSettings s;
  const auto baud = wholeNumber(parts[0]);
  if (!baud || *baud <= 0) return std::nullopt;
  s.baud = *baud;
  if (parts[1].size() != 1) return std::nullopt;
  s.parity = static_cast<char>(std::toupper(static_cast<unsigned char>(parts[1][0])));
  if (std::string_view("NEOMS").find(s.parity) == std::string_view::npos) return std::nullopt;
  const auto bits = wholeNumber(parts[2]);
  if (!bits || *bits < 5 || *bits > 8) return std::nullopt;
  s.dataBits = *bits;
  if (parts[3] == "1") {
    // Stop bits are held in tenths so that one and a half stays a whole number, 15.
    s.stopTenths = 10;
  } else if (parts[3] == "1.5") {
    s.stopTenths = 15;
  } else if (parts[3] == "2") {
    s.stopTenths = 20;
  } else {
    return std::nullopt;
  }
  return s;
}

std::string formatLineSettings(const LineSettings& s) {
  const char* stop = s.stopTenths == 15 ? "1.5" : (s.stopTenths == 20 ? "2" : "1");
  return std::to_string(s.baud) + "," + std::string(1, s.parity) + "," + std::to_string(s.dataBits) + "," + stop;
}

std::string serialDevice(int32_t port) {
  if (port < 1) return std::string();
  const std::string name = "COM" + std::to_string(port);
  // An entry wins over the built-in names even when its text is empty, which leaves that port
  // without a device.
  if (auto mapped = registryText(name.c_str())) return *mapped;
  if (port <= 4) return "/dev/ttyS" + std::to_string(port - 1);
  return std::string();
}

size_t serialReceiveLimit() {
  constexpr size_t kLeast = size_t{1} << 20;
  const auto text = registryText("ReceiveBuffer");
  if (!text) return kLeast;
  const auto v = wholeNumber(*text);
  // The setting can only raise the limit: 4096 still gives 1048576, and so does text that is no
  // number.
  return v && static_cast<size_t>(*v) > kLeast ? static_cast<size_t>(*v) : kLeast;
}

}  // namespace zrv::devices
