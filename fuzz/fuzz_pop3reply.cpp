// The POP3 reply reading over random chunking: a line reply and a block are complete at the first
// chunk end where the bytes so far complete them, never before the first byte position that does;
// the status line, the unstuffed block, the LIST entries and the header fields read without a
// crash. Input: one split byte, then the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "classlib/internet/cls_InternetPOP3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using zrv::stavik::cls_InternetPOP3;
  if (size == 0) return 0;
  const size_t step = static_cast<size_t>(data[0] % 23) + 1;
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

  // The first byte position at which a line reply is judged.
  size_t firstLine = stream.size() + 1;
  for (size_t n = 1; n <= stream.size(); ++n)
    if (cls_InternetPOP3::lineVerdict(stream.substr(0, n)) != 0) {
      firstLine = n;
      break;
    }
  std::string buffer;
  for (size_t i = 0; i < stream.size(); i += step) {
    buffer.append(stream.substr(i, step));
    if (cls_InternetPOP3::lineVerdict(buffer) != 0) {
      if (buffer.size() < firstLine) std::abort();
      break;
    }
  }

  // A block reply: status line, then the block until its closing line.
  buffer.clear();
  size_t statusEnd = 0;
  bool positive = false;
  size_t at = 0;
  for (; at < stream.size(); at += step) {
    buffer.append(stream.substr(at, step));
    const int verdict = cls_InternetPOP3::statusVerdict(buffer, statusEnd);
    if (verdict < 0) return 0;
    if (verdict > 0) {
      positive = true;
      at += step;
      break;
    }
  }
  if (!positive) return 0;
  if (statusEnd == 0 || statusEnd > buffer.size() || buffer[statusEnd - 1] != '\n') std::abort();
  buffer.erase(0, statusEnd);
  bool complete = cls_InternetPOP3::blockComplete(buffer);
  for (; !complete && at < stream.size(); at += step) {
    buffer.append(stream.substr(at, step));
    complete = cls_InternetPOP3::blockComplete(buffer);
  }
  if (!complete) return 0;
  const std::string block = cls_InternetPOP3::unstuff(buffer);
  if (block.size() > buffer.size() || !block.ends_with(".\r\n")) std::abort();
  auto list = cls_InternetPOP3::listEntries(block);
  if (list->count() > static_cast<int32_t>(block.size())) std::abort();
  auto fields = cls_InternetPOP3::headerFields(block);
  if (fields->count() > static_cast<int32_t>(block.size())) std::abort();
  return 0;
}
