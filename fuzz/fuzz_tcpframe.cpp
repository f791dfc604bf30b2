// The TCP stream framer on arbitrary bytes cut into arbitrary pieces: the first byte picks the
// frame limit, every later 0xFE byte ends a piece. The frames handed out, joined with the closing
// sequence, must give back exactly the stream read so far up to the last sequence, whatever the
// splits; a refused stream holds nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/internet/TCPWire.h"

using namespace zrv::stavik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t limit = 1 + data[0] * 16;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string& seq = tcp_wire::closingSequence();
  tcp_wire::StreamFramer framer(limit);
  tcp_wire::StreamFramer whole(limit);
  std::vector<std::string> frames;
  std::vector<std::string> wholeFrames;
  std::string stream;
  bool refused = false;
  size_t from = 0;
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && static_cast<uint8_t>(rest[i]) != 0xFE) continue;
    const std::string_view piece = rest.substr(from, i - from);
    from = i + 1;
    stream.append(piece);
    if (!framer.append(piece, frames)) {
      refused = true;
      if (!framer.pending().empty()) __builtin_trap();
      break;
    }
  }
  const bool wholeFits = whole.append(stream, wholeFrames);
  if (refused) return 0;
  if (!wholeFits || frames != wholeFrames) __builtin_trap();
  std::string rebuilt;
  for (const auto& f : frames) {
    if (f.size() > limit) __builtin_trap();
    rebuilt += f + seq;
  }
  if (rebuilt + framer.pending() != stream) __builtin_trap();
  return 0;
}
