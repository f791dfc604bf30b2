// The dependency window's build over 2,000 descriptions already in memory, each naming up to five
// dependencies: both orderings, the "Children" counts and the filling of the main list with its
// pictures, on a loaded window (frm_COMDependency::fillFrom). Beside it the ranking alone, and as
// the peer the window's first procedure run step by step (pairwise exchange, a scan of the later
// entries after every exchange, a scan of all entries for every dependent counted), at a size the
// peer can still finish; the ranking runs at that size too for the comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/components/ComDependencies.h"
#include "classlib/components/cls_COMInfo.h"
#include "classlib/components/frm_COMDependency.h"
#include "platform/Text.h"
#include "platform/window/User.h"

namespace {

using zrv::stavik::cls_COMInfo;
using zrv::stavik::ComDependencies;

constexpr int kComponents = zrv::benchSize(2000);
constexpr int kPeerComponents = zrv::benchSize(300);

// Components whose dependencies follow a hidden order (so there is no cycle), listed in a shuffled
// file order; up to five dependencies each, some in other case or with blanks.
std::vector<ComDependencies::Node> store(int size) {
  std::mt19937 random(20261218);
  std::vector<ComDependencies::Node> nodes(static_cast<size_t>(size));
  std::vector<int> fileOrder(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) fileOrder[static_cast<size_t>(i)] = i;
  std::shuffle(fileOrder.begin(), fileOrder.end(), random);
  for (int f = 0; f < size; ++f) {
    const int hidden = fileOrder[static_cast<size_t>(f)];
    ComDependencies::Node& node = nodes[static_cast<size_t>(f)];
    node.id = "Zrv\\Component" + std::to_string(hidden);
    const int count = hidden == 0 ? 0 : static_cast<int>(random() % 6);
    for (int d = 0; d < count; ++d) {
      std::string dep = "Zrv\\Component" + std::to_string(random() % static_cast<unsigned>(hidden));
      if (d % 2 == 1) dep = " " + zrv::lower(dep);
      node.depends.push_back(dep);
    }
  }
  return nodes;
}

std::vector<zrv::Ref<cls_COMInfo>> descriptions(const std::vector<ComDependencies::Node>& nodes) {
  std::vector<zrv::Ref<cls_COMInfo>> infos;
  for (const auto& node : nodes) {
    auto info = zrv::make<cls_COMInfo>();
    info->ID = node.id;
    info->ACTIVEX = "X" + node.id.substr(node.id.find('\\') + 1);
    info->NAME = node.id.substr(node.id.find('\\') + 1);
    info->DESCRIPTION = "About " + info->NAME;
    info->DEPENDS()->CLEAR();
    for (const auto& d : node.depends) info->DEPENDS()->CREATE(d);
    info->IMAGES();  // its own icon, as a loaded description has
    infos.push_back(info);
  }
  return infos;
}

void BM_DependencyWindowBuild(benchmark::State& state) {
  zrv::user::resetForTests();
  const auto infos = descriptions(store(kComponents));
  auto window = zrv::make<zrv::stavik::frm_COMDependency>();
  window->show(false);
  for (auto _ : state) {
    window->fillFrom(infos);
    benchmark::DoNotOptimize(window->lst_Main().count());
  }
  if (window->lst_Main().count() != kComponents) state.SkipWithError("the main list is incomplete");
  window->unloadForm();
  state.counters["components"] = kComponents;
}
BENCHMARK(BM_DependencyWindowBuild)->Unit(benchmark::kMillisecond);

void BM_DependencyRanking(benchmark::State& state) {
  const auto nodes = store(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ComDependencies model;
    model.build(nodes, true);
    benchmark::DoNotOptimize(model.children(1));
  }
}
BENCHMARK(BM_DependencyRanking)->Arg(kPeerComponents)->Arg(kComponents)->Unit(benchmark::kMillisecond);

// ---- the peer: the first procedure, step by step ---------------------------------------------------

std::string key(const std::string& id) {
  const size_t a = id.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  return zrv::upper(id.substr(a, id.find_last_not_of(' ') - a + 1));
}

bool dependsOn(const ComDependencies::Node& a, const std::string& id) {
  const std::string k = key(id);
  for (const auto& d : a.depends)
    if (key(d) == k) return true;
  return false;
}

void collect(const std::vector<ComDependencies::Node>& v, const std::string& id, std::vector<bool>& held, int& count) {
  for (size_t k = 0; k < v.size(); ++k) {
    if (!held[k] && dependsOn(v[k], id)) {
      held[k] = true;
      ++count;
      collect(v, v[k].id, held, count);
    }
  }
}

void BM_DependencyStepByStepPeer(benchmark::State& state) {
  const auto nodes = store(kPeerComponents);
  for (auto _ : state) {
    std::vector<ComDependencies::Node> v = nodes;
    const size_t m = v.size();
    for (size_t i = 0; i < m; ++i)
      for (size_t j = i + 1; j < m; ++j)
        if (v[i].depends.size() > v[j].depends.size()) std::swap(v[i], v[j]);
    for (size_t i = 0; i < m; ++i) {
      size_t j = i + 1;
      while (j < m) {
        if (dependsOn(v[i], v[j].id)) {
          std::swap(v[i], v[j]);
          j = i + 1;
        } else {
          ++j;
        }
      }
    }
    int total = 0;
    for (size_t i = 0; i < m; ++i) {
      std::vector<bool> held(m, false);
      collect(v, v[i].id, held, total);
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_DependencyStepByStepPeer)->Unit(benchmark::kMillisecond);

}  // namespace
