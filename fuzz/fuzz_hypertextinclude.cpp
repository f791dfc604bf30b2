// Help sources on arbitrary bytes: INCLUDE takes any text, words are cut exactly as the string
// parser cuts them, and the expansion of every page's header and body ends within its bounds
// (definitions that refer to themselves or grow without end included), with the generated history
// and index in reach of the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "classlib/strings/cls_StringParse.h"
#include "classlib/text/cls_Hypertext.h"

using namespace zrv;
using namespace zrv::stavik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The engine's own word cutter agrees with the string parser's.
  {
    auto list = cls_StringParse::complex(text.substr(0, 512), " ", "{", "}", "\"");
    const std::vector<std::string> words = cls_Hypertext::splitWords(text.substr(0, 512));
    if (static_cast<int32_t>(words.size()) != list->count()) std::abort();
    for (size_t i = 0; i < words.size(); ++i)
      if (words[i] != list->ITEM(static_cast<int32_t>(i) + 1)) std::abort();
  }
  auto h = make<cls_Hypertext>();
  h->INCLUDE(text);
  h->NOUPDATE = true;
  int loops = 0;
  ScopedConnection c(h->ERROR.connect([&](const std::string& e, const std::string&) { loops += e == "Definition loop"; }));
  const size_t pages = std::min<size_t>(h->pages().size(), 6);
  for (size_t i = 1; i < pages; ++i) {
    const typ_HypertextPage page = h->pages()[i];
    h->letPAGE(page.ID);  // the history and index then hold something
    const int before = loops;
    const std::string body = h->expand("{HIDE+}" + page.HEADER + "{HIDE-}" + page.BODY + "\r");
    if (loops - before > 1) std::abort();  // reported once at most
    if (body.size() > std::max(cls_Hypertext::kMaxExpandedLength, page.HEADER.size() + page.BODY.size() + 15))
      std::abort();
    if (body.find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
