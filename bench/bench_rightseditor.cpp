// The rights editor's hot paths on a catalogue of 5,000 definitions in 500 folders (50 top-level
// folders of ten sub-folders each): the tree build and a click on each of 100 folders (the list
// refilled with its rights and their state pictures), beside plain code that groups the
// definitions by normalised path in a hash map and fills the same controls (aim: within 2 times).
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/rights/cls_RSRights.h"
#include "dialogs/rights/frm_RSRights.h"
#include "platform/Text.h"
#include "platform/forms/ListView.h"
#include "platform/forms/TreeView.h"

using namespace zrv;

namespace {

const int32_t kDefinitions = benchSize(5000, 100);
constexpr int32_t kFolders = 500;
constexpr int32_t kClicks = 100;

struct Fixture {
  Ref<stavik::cls_RSRights> rights = make<stavik::cls_RSRights>();
  Ref<stavik::cls_RSRightSets> sets = make<stavik::cls_RSRightSets>();
  Ref<gorvan::frm_RSRights> editor;
  std::vector<std::string> clicked;  // the folder keys clicked, spread over the tree
};

std::string folderPath(int32_t i) { return "Bereich " + std::to_string(i / 10) + "\\Teil " + std::to_string(i % 10) + "\\"; }

// Kept to the end of the process: the window's controls outlive every run.
Fixture& fixture() {
  static auto* const held = [] {
    auto* f = new Fixture();
    for (int32_t i = 0; i < kDefinitions; ++i) {
      const std::string id = "R" + std::to_string(i);
      f->rights->CREATE(id, folderPath(i % kFolders), "Recht " + std::to_string(i), "");
      if (i % 3 != 2) f->sets->CREATE(id, i % 3 == 0 ? stavik::ID_RightState_Set : stavik::ID_RightState_Unset);
    }
    for (int32_t c = 0; c < kClicks; ++c) f->clicked.push_back(upper(folderPath(c * (kFolders / kClicks))));
    f->editor = make<gorvan::frm_RSRights>();
    f->editor->setvRights(f->rights);
    f->editor->setvRightSets(f->sets);
    f->editor->loadForm();
    return f;
  }();
  return *held;
}

void BM_TreeAndClicksZrv(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    f.editor->hFillTree();
    for (const std::string& key : f.clicked) f.editor->hFillList(key);
  }
  state.counters["nodes"] = f.editor->trv_Groups().count();
  state.counters["entries"] = f.editor->lst_Right().count();
}
BENCHMARK(BM_TreeAndClicksZrv)->Unit(benchmark::kMillisecond);

void BM_TreeAndClicksPlain(benchmark::State& state) {
  Fixture& f = fixture();
  forms::TreeView& tree = f.editor->trv_Groups();
  forms::ListView& list = f.editor->lst_Right();
  const Variant folder(std::string("folder"));
  for (auto _ : state) {
    tree.clearNodes();
    std::unordered_map<std::string, std::vector<stavik::cls_RSRight*>> byFolder;
    for (const ObjectRef& e : f.rights->entries()) {
      auto* r = static_cast<stavik::cls_RSRight*>(e.get());
      // Two levels, as the catalogue has: the parent's key and the folder's.
      const std::string& path = r->PATH;
      const size_t sep = path.find('\\');
      const std::string top = upper(path.substr(0, sep + 1));
      const std::string key = upper(path);
      Ref<forms::Node> parent;
      if (forms::Node* n = tree.findKey(top)) parent = std::static_pointer_cast<forms::Node>(n->self());
      else parent = tree.addNode(Variant::missing(), Variant::missing(), Variant(top), Variant(path.substr(0, sep)), folder, folder);
      if (tree.findKey(key) == nullptr)
        tree.addNode(Variant(ObjectRef(parent)), Variant(int16_t{forms::tvwChild}), Variant(key),
                     Variant(path.substr(sep + 1, path.size() - sep - 2)), folder, folder);
      byFolder[key].push_back(r);
    }
    std::unordered_map<std::string, int32_t> states;
    for (const ObjectRef& e : f.sets->entries()) {
      auto* s = static_cast<stavik::cls_RSRightSet*>(e.get());
      states.emplace(upper(s->ID()), s->STATE);
    }
    for (const std::string& key : f.clicked) {
      list.clearItems();
      for (stavik::cls_RSRight* r : byFolder[key]) {
        const auto s = states.find(upper(r->ID()));
        const char* picture = s == states.end() ? "inherit" : s->second == 1 ? "set" : s->second == 0 ? "unset" : "inherit";
        list.addItem(Variant::missing(), Variant(r->ID()), Variant(r->NAME), Variant(std::string(picture)),
                     Variant(std::string(picture)));
      }
    }
  }
  state.counters["nodes"] = tree.count();
  state.counters["entries"] = list.count();
}
BENCHMARK(BM_TreeAndClicksPlain)->Unit(benchmark::kMillisecond);

}  // namespace
