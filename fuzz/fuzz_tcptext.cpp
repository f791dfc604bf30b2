// The request/answer layer's received texts: the splitter, then the header reader on what it cut
// out (as a record's HEADER let) and the answer head. A header that reads must write back to a
// header that reads to the same fields.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "classlib/internet/TCPWire.h"

using namespace zrv::stavik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto split = tcp_wire::splitText(text);
  if (!split) return 0;
  if (split->header.empty() || split->header.front() != '[') __builtin_trap();
  if (split->header.size() + split->body.size() > text.size() + 1) __builtin_trap();
  (void)tcp_wire::readAnswerHead(split->header);
  const auto h = tcp_wire::readHeader(split->header);
  if (!h) return 0;
  // Fields without "/" and "]" survive a round through the writer.
  if (h->ip.find_first_of("/]") != std::string::npos || h->user.find_first_of("/]") != std::string::npos ||
      h->module.find_first_of("/]") != std::string::npos || h->topic.find_first_of("/]") != std::string::npos)
    return 0;
  const auto again = tcp_wire::readHeader(tcp_wire::writeHeader(*h));
  if (!again || again->id != h->id || again->port != h->port || again->user != h->user ||
      again->topic != h->topic || again->request != h->request || again->packed != h->packed)
    __builtin_trap();
  return 0;
}
