// FTP reply assembly over arbitrary splits, and the 227 reader: no crash, and the lines and codes
// of a stream do not depend on how it arrives. Input: one split byte, then the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/internet/FtpWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using zrv::stavik::ftp::ReplyAssembler;
  if (size == 0) return 0;
  const size_t step = static_cast<size_t>(data[0] % 17) + 1;
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

  ReplyAssembler whole;
  const std::vector<std::string> wholeLines = whole.feed(stream);
  ReplyAssembler split;
  std::vector<std::string> splitLines;
  for (size_t i = 0; i < stream.size(); i += step)
    for (auto& l : split.feed(stream.substr(i, step))) splitLines.push_back(l);
  if (splitLines != wholeLines) std::abort();
  if (whole.pending() != split.pending() || whole.partial() != split.partial()) std::abort();

  for (const auto& l : wholeLines) {
    if (auto a = zrv::stavik::ftp::readPassive(l)) {
      if (a->port < 0 || a->port > 65535) std::abort();
    }
  }
  (void)zrv::stavik::ftp::readPassive(stream);
  if (auto framed = zrv::stavik::ftp::frameCommand(stream)) {
    if (framed->find_first_of("\r\n") != stream.size()) std::abort();
  }
  return 0;
}
