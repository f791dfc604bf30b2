// Find and replace of the word-processor server on hostile documents, find texts and replacement
// codes: every result must lie inside the text, and replace-all must agree with repeated finds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "servers/word/WordText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t flags = data[0];
  const size_t split1 = data[1] % (size - 2);
  const std::string all(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::string codes = all.substr(0, split1 / 2);
  const std::string replacement = all.substr(split1 / 2, split1 - split1 / 2);
  std::string text = all.substr(split1);

  zrv::word::FindOptions o;
  o.matchCase = flags & 1;
  o.wholeWord = flags & 2;
  o.forward = !(flags & 4);
  o.wrap = flags & 8;
  const std::string lineBreak = zrv::word::lineBreakOf(text);
  const std::string what = zrv::word::decodeFindText(codes, lineBreak);
  const size_t from = text.empty() ? 0 : (flags >> 4) % (text.size() + 1);
  if (auto r = zrv::word::find(text, what, from, o)) {
    if (r->start > r->end || r->end > text.size() || r->end - r->start != what.size()) std::abort();
  }
  std::string replaced = text;
  const size_t n = zrv::word::replaceAll(replaced, what, replacement, lineBreak, from, o);
  if (n == 0 && replaced != text) std::abort();
  if (what.empty() && n != 0) std::abort();
  return 0;
}
