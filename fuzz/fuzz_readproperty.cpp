// Property lines are read from packages and files written elsewhere. READPROPERTY over any input,
// line after line to the end, either reads a property or raises the framework's error; it never
// crashes, never allocates arrays the remaining lines cannot fill and never recurses without
// bound. The first byte chooses the form: odd, the rest is lines (cut at LF) stored as text items,
// so the fuzzer works on the lines themselves; even, the rest is a package text as it is.
#include <cstdint>
#include <string>
#include <string_view>

#include "classlib/data/cls_StringPackage.h"
#include "platform/Error.h"

using namespace zrv;
using namespace zrv::stavik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 16)) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string buffer;
  if ((data[0] & 1) != 0) {
    auto writer = make<cls_StringPackage>();
    std::string empty;
    writer->OPENBUFFER(empty);
    size_t from = 0;
    while (from <= rest.size()) {
      size_t at = rest.find('\n', from);
      if (at == std::string_view::npos) at = rest.size();
      writer->STORELINE(std::string(rest.substr(from, at - from)));
      from = at + 1;
    }
    buffer = writer->CLOSEBUFFER();
  } else {
    buffer = std::string(rest);
  }

  if (buffer.empty()) return 0;  // an empty text opens for output
  auto package = make<cls_StringPackage>();
  package->OPENBUFFER(buffer);
  const bool raise = (data[0] & 2) != 0;
  for (int lines = 0; lines < 100000 && !package->ENDOFFILE(); ++lines) {
    const int32_t before = package->POSITION();
    std::string name;
    Variant value;
    try {
      package->READPROPERTY(name, value, raise);
    } catch (const Error&) {
    }
    if (package->POSITION() <= before) break;
  }
  return 0;
}
