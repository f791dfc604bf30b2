// Arbitrary catalogues through the rights editor's and the viewer's folder tree and list, headless:
// no fault, no endless loop, memory and time bounded however the paths and IDs look (empty parts,
// only separators, very many parts, empty and repeated IDs).
//
// Input: one definition per line, "ID<TAB>PATH<TAB>STATE<TAB>REPEAT"; the fields after the ID are
// optional. STATE (a number) gives the holder a set in that state; REPEAT (a number up to 100,000)
// repeats the path that many times, so that short inputs reach paths of very many parts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/rights/cls_RSRights.h"
#include "dialogs/rights/frm_RSRights.h"
#include "dialogs/rights/frm_RSRightsView.h"
#include "platform/Error.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListView.h"
#include "platform/forms/TreeView.h"

namespace {

using namespace zrv;

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    const size_t at = s.find(sep);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

int32_t number(std::string_view s, int32_t pMax) {
  int64_t n = 0;
  bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  for (char c : s) {
    if (c < '0' || c > '9') break;
    n = std::min<int64_t>(n * 10 + (c - '0'), pMax);
  }
  return static_cast<int32_t>(negative ? -n : n);
}

// Every folder's list, as a user clicking through the tree would see it, and in the editor each
// entry stepped once.
void everyFolder(gorvan::RightSetsForm& f, bool pStep) {
  forms::TreeView& tree = f.trv_Groups();
  for (int32_t i = 1; i <= tree.count(); ++i) {
    const std::string key = tree.NodesObject()->Item(Variant(i))->Key();
    f.hFillList(key);
    if (!pStep) continue;
    forms::ListView& list = f.lst_Right();
    for (int32_t e = 0; e < list.count(); ++e) {
      list.setSelectedItem(list.itemAt(e).self());
      f.hToggleState();
      f.hShowInfo();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto rights = make<stavik::cls_RSRights>();
  auto sets = make<stavik::cls_RSRightSets>();
  size_t definitions = 0;
  for (std::string_view line : split(text, '\n')) {
    if (++definitions > 300) break;
    const std::vector<std::string_view> fields = split(line, '\t');
    std::string path = fields.size() > 1 ? std::string(fields[1]) : std::string("unsorted\\");
    if (fields.size() > 3) {
      const int32_t times = number(fields[3], 100000);
      if (times > 1 && path.size() * static_cast<size_t>(times) <= 2000000) {
        std::string repeated;
        repeated.reserve(path.size() * static_cast<size_t>(times));
        for (int32_t t = 0; t < times; ++t) repeated += path;
        path = std::move(repeated);
      }
    }
    rights->CREATE(std::string(fields[0]), path, "right " + std::to_string(definitions), "");
    if (fields.size() > 2 && !fields[2].empty()) sets->CREATE(std::string(fields[0]), number(fields[2], 9));
  }
  // One editor and one viewer, loaded once: loading the window's chrome costs far more than the
  // tree and list under test, and their fill starts from nothing each time.
  // Held to the end of the process, never destroyed (the window layer goes first).
  static Ref<gorvan::frm_RSRightsView>* const heldViewer = [] {
    auto* v = new Ref<gorvan::frm_RSRightsView>(make<gorvan::frm_RSRightsView>());
    (*v)->loadForm();
    return v;
  }();
  static Ref<gorvan::frm_RSRights>* const heldEditor = [] {
    auto* e = new Ref<gorvan::frm_RSRights>(make<gorvan::frm_RSRights>());
    (*e)->loadForm();
    return e;
  }();
  gorvan::frm_RSRightsView* const viewer = heldViewer->get();
  gorvan::frm_RSRights* const editor = heldEditor->get();
  try {
    viewer->setvRights(rights);
    viewer->setvRightSets(sets);
    viewer->hFillTree();
    everyFolder(*viewer, false);
    editor->setvRights(rights);
    editor->setvRightSets(sets);
    for (bool absolute : {false, true}) {
      editor->vAbsolute = absolute;
      editor->hFillTree();
      everyFolder(*editor, true);
    }
  } catch (const Error&) {
    // A refusal of the window layer is an answer; a fault is not.
  }
  return 0;
}
