// The rights system window's hot paths on a large rights system (2,000 containers up to eight
// deep, 20,000 accounts and 2,000 groups, 20,000 entries in one container): the tree rebuild and
// the refill of the large container's list, each beside plain code that groups the same records
// with hash maps and fills the same controls (aim: within 1.5 times).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/rights/cls_RSContainers.h"
#include "classlib/rights/cls_RSGroups.h"
#include "classlib/rights/cls_RSUsers.h"
#include "classlib/rights/cls_RightSystem.h"
#include "dialogs/rights/frm_RightSystem.h"
#include "platform/forms/ListView.h"
#include "platform/forms/TreeView.h"

using namespace zrv;

namespace {

const int32_t kContainers = benchSize(2000, 40);
const int32_t kAccounts = benchSize(20000, 200);
const int32_t kGroups = benchSize(2000, 40);
// At full size 2,000 containers make 250 chains; a count that eight does not divide would only
// leave the last chain shorter.
constexpr int kDepth = 8;

// The records and the one window showing them, shared by all four benchmarks, so each run finds
// the controls as the previous one left them.
struct Fixture {
  Ref<stavik::cls_RightSystem> rs = make<stavik::cls_RightSystem>();
  Ref<gorvan::frm_RightSystem> window;
  // ID of the container that receives nine in ten accounts and every group.
  std::string big;
};

// Kept to the end of the process: the window's controls outlive every run.
Fixture& fixture() {
  // Built on the first call. Each benchmark calls this ahead of its timing loop, so filling the
  // system and loading the form stay out of the measured time.
  static auto* const held = [] {
    auto* f = new Fixture();
    auto& containers = *f->rs->CONTAINERS();
    std::vector<std::string> ids;
    for (int32_t i = 0; i < kContainers; ++i) {
      // Chains of eight: every eighth container starts at the top level.
      const std::string parent = i % kDepth == 0 ? std::string() : ids.back();
      // The ID is read back from the created container, and the next one in the chain names it as
      // its parent.
      ids.push_back(containers.CREATE("C" + std::to_string(i), parent, i % 3 == 0 ? "company" : "")->ID());
    }
    // The second container, one level below the first root. The spread accounts below only reach
    // indexes divisible by ten, so none of them lands here: at full size it holds 18,000 accounts
    // and 2,000 groups, 20,000 entries.
    f->big = ids[1];
    auto& users = *f->rs->USERS();
    for (int32_t i = 0; i < kAccounts; ++i) {
      const std::string& in = i % 10 == 0 ? ids[static_cast<size_t>(i) % ids.size()] : f->big;
      users.CREATE(in, "U" + std::to_string(i), "pw", "First" + std::to_string(i % 97), "Last");
    }
    auto& groups = *f->rs->GROUPS();
    for (int32_t i = 0; i < kGroups; ++i) groups.CREATE(f->big, "G" + std::to_string(i), "", "");
    f->window = make<gorvan::frm_RightSystem>();
    f->window->setvRS(f->rs);
    f->window->loadForm();
    // Set on the control that both refill benchmarks fill, so neither starts with sorting switched
    // on.
    f->window->lst_Element().setSorted(false);
    return f;
  }();
  return *held;
}

void BM_TreeRebuildZrv(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) f.window->hUpdateTree("");
  state.counters["nodes"] = f.window->trv_Container().count();
}
BENCHMARK(BM_TreeRebuildZrv)->Unit(benchmark::kMillisecond);

void BM_TreeRebuildPlain(benchmark::State& state) {
  Fixture& f = fixture();
  forms::TreeView& tree = f.window->trv_Container();
  for (auto _ : state) {
    tree.clearNodes();
    // Regrouped in every pass, so the cost of building the map counts towards the plain time.
    std::unordered_map<std::string, std::vector<stavik::cls_RSContainer*>> byParent;
    for (const ObjectRef& e : f.rs->CONTAINERS()->entries()) {
      // The cast is unchecked and relies on this collection holding containers only; the raw
      // pointers stay valid because the rights system keeps the records.
      auto* c = static_cast<stavik::cls_RSContainer*>(e.get());
      byParent[c->PARENT].push_back(c);
    }
    std::vector<std::pair<stavik::cls_RSContainer*, Ref<forms::Node>>> stack;
    const auto& roots = byParent[std::string()];
    // Pushed in reverse because the stack pops from its end: with roots C0 and C8, C8 goes in
    // first and C0 comes out first.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.emplace_back(*it, nullptr);
    while (!stack.empty()) {
      // Copied, not bound by reference, since the next line removes the stack entry.
      auto [c, parent] = stack.back();
      stack.pop_back();
      const Variant image(std::string(c->SYMBOL.empty() ? "folder" : c->SYMBOL));
      // A parent is always popped and added before its children are pushed, so its node exists by
      // the time they need it.
      Ref<forms::Node> node =
          parent ? tree.addNode(Variant(ObjectRef(parent)), Variant(int16_t{forms::tvwChild}), Variant(c->ID()),
                                Variant(c->NAME), image, image)
                 : tree.addNode(Variant::missing(), Variant::missing(), Variant(c->ID()), Variant(c->NAME), image, image);
      // A lookup with find leaves no empty entry behind for the last container of each chain.
      auto kids = byParent.find(c->ID());
      if (kids == byParent.end()) continue;
      for (auto it = kids->second.rbegin(); it != kids->second.rend(); ++it) stack.emplace_back(*it, node);
    }
  }
  state.counters["nodes"] = tree.count();
}
BENCHMARK(BM_TreeRebuildPlain)->Unit(benchmark::kMillisecond);

void BM_ListRefillZrv(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) f.window->hUpdateList(f.big, "");
  state.counters["entries"] = f.window->lst_Element().count();
}
BENCHMARK(BM_ListRefillZrv)->Unit(benchmark::kMillisecond);

void BM_ListRefillPlain(benchmark::State& state) {
  Fixture& f = fixture();
  forms::ListView& list = f.window->lst_Element();
  for (auto _ : state) {
    // Groups the accounts of all containers, although only one container's list is shown.
    std::unordered_map<std::string, std::vector<stavik::cls_RSUser*>> users;
    for (const ObjectRef& e : f.rs->USERS()->entries()) {
      auto* u = static_cast<stavik::cls_RSUser*>(e.get());
      users[u->CONTAINER].push_back(u);
    }
    std::unordered_map<std::string, std::vector<stavik::cls_RSGroup*>> groups;
    for (const ObjectRef& e : f.rs->GROUPS()->entries()) {
      auto* g = static_cast<stavik::cls_RSGroup*>(e.get());
      groups[g->CONTAINER].push_back(g);
    }
    list.clearItems();
    // Accounts go in before groups, each kind in its collection's order.
    for (stavik::cls_RSUser* u : users[f.big]) {
      const Variant image(std::string(u->ACCOUNT()->SYMBOL.empty() ? "male" : u->ACCOUNT()->SYMBOL));
      Ref<forms::ListItem> item = list.addItem(Variant::missing(), Variant(u->ID()), Variant(u->ACCOUNT()->NAME()), image, image);
      item->setSubItems(1, u->INFO()->NAME());
      // The tag tells account rows from group rows, which share one list.
      item->setTag(Variant(std::string("user")));
    }
    for (stavik::cls_RSGroup* g : groups[f.big]) {
      const Variant image(std::string(g->SYMBOL.empty() ? "group" : g->SYMBOL));
      Ref<forms::ListItem> item = list.addItem(Variant::missing(), Variant(g->ID()), Variant(g->NAME), image, image);
      item->setSubItems(1, std::to_string(g->MEMBERS()->count()) + " Mitglieder");
      item->setTag(Variant(std::string("group")));
    }
  }
  // At full size 20,000, to be held against the count from the window's own refill.
  state.counters["entries"] = list.count();
}
BENCHMARK(BM_ListRefillPlain)->Unit(benchmark::kMillisecond);

}  // namespace
