// Right sets: BASIC and INHERIT over a catalogue of 300 definitions, and 10,000 lookups by ID,
// beside a plain hash-map model of the same states (the floor a keyed lookup can reach).
// The right-system root: INHERIT over 10,000 users, a tree of 500 groups and 300 rights and 300
// settings, and lookups of effective states by user and right ID, beside the property test's
// hash-map model of the same system (tests/support/RightsModel.h).
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/rights/cls_RSGroups.h"
#include "classlib/rights/cls_RSRights.h"
#include "classlib/rights/cls_RSUsers.h"
#include "classlib/rights/cls_RightSystem.h"
#include "tests/support/RightsModel.h"

namespace {

using namespace zrv::stavik;
using zrv::make;
using zrv::Ref;
using zrv::Variant;

constexpr int kDefinitions = zrv::benchSize(300);
constexpr int kLookups = zrv::benchSize(10000);

std::string rightId(int i) { return "RIGHT." + std::to_string(i * 7 % kDefinitions); }

Ref<cls_RSRights> catalogue() {
  auto rights = make<cls_RSRights>();
  for (int i = 0; i < kDefinitions; ++i)
    rights->CREATE(rightId(i), "p\\", "n", "", i % 3 - 1, Variant(int32_t{i}));
  return rights;
}

void BM_RightSetsBasic(benchmark::State& state) {
  auto rights = catalogue();
  for (auto _ : state) {
    auto sets = make<cls_RSRightSets>();
    sets->BASIC(rights);
    benchmark::DoNotOptimize(sets->count());
  }
}
BENCHMARK(BM_RightSetsBasic);

void BM_RightSetsInherit(benchmark::State& state) {
  auto child = make<cls_RSRightSets>();
  child->BASIC(catalogue());
  for (auto _ : state) {
    auto parent = make<cls_RSRightSets>();
    for (int i = 0; i < kDefinitions; i += 2) parent->CREATE(rightId(i), 1);
    parent->INHERIT(child);
    parent->ABSOLUTE();
    benchmark::DoNotOptimize(parent->count());
  }
}
BENCHMARK(BM_RightSetsInherit);

void BM_RightSetsItemById(benchmark::State& state) {
  auto sets = make<cls_RSRightSets>();
  sets->BASIC(catalogue());
  std::vector<Variant> keys;
  for (int i = 0; i < kLookups; ++i) keys.emplace_back(rightId(i * 13));
  for (auto _ : state) {
    int32_t sum = 0;
    for (const Variant& k : keys) sum += sets->ITEM(k)->STATE;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_RightSetsItemById);

// Lookups by ID in collections of growing size: the time per lookup stays flat when the search
// is not a walk over the entries.
void BM_RightSetsItemByIdScaling(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto sets = make<cls_RSRightSets>();
  for (int i = 0; i < n; ++i) sets->CREATE("SET." + std::to_string(i), i % 2);
  std::vector<Variant> keys;
  for (int i = 0; i < kLookups; ++i) keys.emplace_back("SET." + std::to_string(i * 7919 % n));
  for (auto _ : state) {
    int32_t sum = 0;
    for (const Variant& k : keys) sum += sets->ITEM(k)->STATE;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_RightSetsItemByIdScaling)->Arg(zrv::benchSize(300))->Arg(zrv::benchSize(3000))->Arg(zrv::benchSize(30000));

// The model: the same operations on a hash map of ID to (state, value).
struct ModelSet {
  int32_t state;
  int32_t value;
};

void BM_HashModelBasicInheritLookups(benchmark::State& state) {
  std::vector<std::pair<std::string, ModelSet>> defs;
  for (int i = 0; i < kDefinitions; ++i) defs.push_back({rightId(i), {i % 3 - 1, i}});
  std::vector<std::string> keys;
  for (int i = 0; i < kLookups; ++i) keys.push_back(rightId(i * 13));
  for (auto _ : state) {
    std::unordered_map<std::string, ModelSet> child, parent;
    for (const auto& [id, d] : defs) child.try_emplace(id, d);  // BASIC
    for (int i = 0; i < kDefinitions; i += 2) parent.try_emplace(rightId(i), ModelSet{1, 0});
    for (const auto& [id, c] : child) {  // INHERIT
      auto [it, made] = parent.try_emplace(id, c);
      if (!made && c.state != -1) it->second = c;
    }
    int32_t sum = 0;
    for (const std::string& k : keys) {
      auto it = parent.find(k);
      sum += it == parent.end() ? 0 : it->second.state;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_HashModelBasicInheritLookups);

// ---- the right-system root

namespace model = zrv::test::rights_model;

constexpr int kSystemUsers = zrv::benchSize(10000);
constexpr int kSystemGroups = zrv::benchSize(500, 16);
constexpr int kSystemDefinitions = zrv::benchSize(300, 16);

// 300 rights and settings, defaults for a sixth of them; groups in a tree (group g a member of
// group (g - 1) / 4, so each group is in at most one group), each with 10 own rights and
// settings; users with 5 of each, four in five of them in one group, the rest in none.
model::System systemModel() {
  model::System sys;
  auto state = [](int i) { return model::State{i % 3 - 1, i}; };
  for (int i = 0; i < kSystemDefinitions; ++i) {
    sys.rights.push_back({"R" + std::to_string(i), state(i)});
    sys.settings.push_back({"S" + std::to_string(i), state(i + 1)});
  }
  for (int i = 0; i < kSystemDefinitions; i += 6) {
    sys.rightsDef.put("R" + std::to_string(i), state(i + 2));
    sys.settingsDef.put("S" + std::to_string(i), state(i));
  }
  auto ownSets = [](int seed, int n, const char* prefix) {
    model::Sets sets;
    for (int k = 0; k < n; ++k) sets.put(prefix + std::to_string((seed * 31 + k * 17) % kSystemDefinitions), {(seed + k) % 3 - 1, k});
    return sets;
  };
  for (int g = 0; g < kSystemGroups; ++g) {
    model::Group group;
    group.id = "G" + std::to_string(g);
    group.rights = ownSets(g, 10, "R");
    group.settings = ownSets(g + 7, 10, "S");
    sys.groups.push_back(group);
  }
  for (int g = 1; g < kSystemGroups; ++g) sys.groups[(g - 1) / 4].members.push_back("G" + std::to_string(g));
  for (int u = 0; u < kSystemUsers; ++u) {
    model::User user;
    user.id = "U" + std::to_string(u);
    user.rights = ownSets(u, 5, "R");
    user.settings = ownSets(u + 3, 5, "S");
    sys.users.push_back(user);
    if (u % 5 != 0) sys.groups[(u * 7919) % kSystemGroups].members.push_back(user.id);
  }
  return sys;
}

void fillSets(cls_RSRightSets& target, const model::Sets& sets) {
  for (const std::string& id : sets.order) target.CREATE(id, sets.byId.at(id).state, Variant(sets.byId.at(id).value));
}

Ref<cls_RightSystem> systemOf(const model::System& sys) {
  auto rs = make<cls_RightSystem>();
  for (const auto& d : sys.rights) rs->RIGHTS()->CREATE(d.id, "p\\", d.id, "", d.initial.state, Variant(d.initial.value));
  for (const auto& d : sys.settings)
    rs->SETTINGS()->CREATE(d.id, "p\\", d.id, "", d.initial.state, Variant(d.initial.value));
  fillSets(*rs->RIGHTSDEF(), sys.rightsDef);
  fillSets(*rs->SETTINGSDEF(), sys.settingsDef);
  for (const auto& u : sys.users) {
    auto user = make<cls_RSUser>();
    user->letID(u.id);
    fillSets(*user->RIGHTS(), u.rights);
    fillSets(*user->SETTINGS(), u.settings);
    rs->USERS()->add(user);
  }
  for (const auto& g : sys.groups) {
    auto group = make<cls_RSGroup>();
    group->letID(g.id);
    for (const std::string& m : g.members) group->MEMBERS()->add(m);
    fillSets(*group->RIGHTS(), g.rights);
    fillSets(*group->SETTINGS(), g.settings);
    rs->GROUPS()->add(group);
  }
  return rs;
}

// (user, right) pairs spread over the system.
std::vector<std::pair<std::string, std::string>> lookupKeys() {
  std::vector<std::pair<std::string, std::string>> keys;
  for (int i = 0; i < kLookups; ++i)
    keys.emplace_back("U" + std::to_string(i * 7 % kSystemUsers), "R" + std::to_string(i * 13 % kSystemDefinitions));
  return keys;
}

// Arg 0: the first computation of a new system (every total made anew); arg 1: computing again,
// as the windows do after each edit.
void BM_RightSystemInherit(benchmark::State& state) {
  const Ref<cls_RightSystem> rs = systemOf(systemModel());
  if (state.range(0) == 1) rs->INHERIT();
  for (auto _ : state) {
    if (state.range(0) == 0) {
      state.PauseTiming();
      for (int32_t i = 1; i <= rs->USERS()->count(); ++i) {
        auto u = rs->USERS()->ITEM(Variant(i), true);
        u->setTRIGHTS(nullptr);
        u->setTSETTINGS(nullptr);
      }
      for (int32_t i = 1; i <= rs->GROUPS()->count(); ++i) {
        auto g = rs->GROUPS()->ITEM(Variant(i), true);
        g->setTRIGHTS(nullptr);
        g->setTSETTINGS(nullptr);
      }
      state.ResumeTiming();
    }
    rs->INHERIT();
    benchmark::DoNotOptimize(rs->USERS()->count());
  }
  state.SetItemsProcessed(state.iterations() * kSystemUsers);
}
BENCHMARK(BM_RightSystemInherit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RightsModelInherit(benchmark::State& state) {
  model::System sys = systemModel();
  for (auto _ : state) {
    model::inheritAll(sys);
    benchmark::DoNotOptimize(sys.users.back().trights.byId.size());
  }
  state.SetItemsProcessed(state.iterations() * kSystemUsers);
}
BENCHMARK(BM_RightsModelInherit)->Unit(benchmark::kMillisecond);

// Effective states by user ID and right ID: the account search, then the right set's.
void BM_RightSystemLookups(benchmark::State& state) {
  const Ref<cls_RightSystem> rs = systemOf(systemModel());
  rs->INHERIT();
  const auto keys = lookupKeys();
  std::vector<std::pair<Variant, Variant>> vkeys;
  for (const auto& [u, r] : keys) vkeys.emplace_back(Variant(u), Variant(r));
  const Ref<cls_RSUsers> users = rs->USERS();
  for (auto _ : state) {
    int32_t sum = 0;
    for (const auto& [u, r] : vkeys) sum += users->ITEM(u, false)->TRIGHTS()->ITEM(r)->STATE;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_RightSystemLookups);

void BM_RightsModelLookups(benchmark::State& state) {
  model::System sys = systemModel();
  model::inheritAll(sys);
  std::unordered_map<std::string, const model::User*> byId;
  for (const auto& u : sys.users) byId.emplace(u.id, &u);
  const auto keys = lookupKeys();
  for (auto _ : state) {
    int32_t sum = 0;
    for (const auto& [u, r] : keys) {
      const auto& t = byId.at(u)->trights.byId;
      auto it = t.find(r);
      sum += it == t.end() ? 0 : it->second.state;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_RightsModelLookups);

}  // namespace

BENCHMARK_MAIN();
