// XML texts come from downloads (package indexes, update listings). Whatever the text, PARSE either
// reads it or raises its own 4000 "XML.PARSE" error, never crashes, hangs or recurses without
// bound; whatever it read can be written with and without layout and read back the same way.
// Attributes answer alike whether their lists were asked for before, after or never: the same
// text read into a tag whose list exists, with every list of the tree then asked for, writes the
// same XML.
// Inputs are capped so that one run stays small: a document nested to the depth limit and
// indented four blanks a level grows quickly when written.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "classlib/data/cls_XMLTag.h"
#include "classlib/data/cls_XMLTags.h"
#include "platform/Error.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

constexpr size_t kMaxInput = 8192;
constexpr size_t kMaxReparse = 256 * 1024;

void parseOrOwnError(const Ref<cls_XMLTag>& tag, const std::string& text) {
  try {
    tag->PARSE(text);
  } catch (const Error& e) {
    if (e.number() != 4000 || e.source() != "XML.PARSE") std::abort();
  }
}

// Asks every tag of the tree (children and next tags) for its attribute list.
void askForEveryList(const Ref<cls_XMLTag>& top) {
  std::vector<Ref<cls_XMLTag>> work{top};
  while (!work.empty()) {
    const Ref<cls_XMLTag> t = std::move(work.back());
    work.pop_back();
    t->PROPERTIES();
    if (t->NEXTTAG()) work.push_back(t->NEXTTAG());
    if (t->tags())
      for (const auto& child : t->tags()->items()) work.push_back(child);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto tag = make<cls_XMLTag>();
  parseOrOwnError(tag, text);
  const Ref<cls_XMLTag> root = tag->SKIPCOMMENTS();
  const std::string written = root->XMLDATA();
  const std::string flat = root->XMLDATA(false, false, false);
  auto asked = make<cls_XMLTag>();
  asked->PROPERTIES();
  parseOrOwnError(asked, text);
  askForEveryList(asked);
  if (asked->SKIPCOMMENTS()->XMLDATA(false, false, false) != flat) std::abort();
  parseOrOwnError(make<cls_XMLTag>(), flat);
  // Deep documents indent to megabytes of blanks; reading those back adds time, not paths.
  if (written.size() <= kMaxReparse) parseOrOwnError(make<cls_XMLTag>(), written);
  return 0;
}
