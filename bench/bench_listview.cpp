// Filling a report list view with 20,000 keyed rows of three sub-items and sorting them by a
// column: through the list view on a loaded form (ListItems.Add, SubItems, SortKey and Sorted, as
// program code does), the same through the late-bound members, and, as the peer, plain C++ doing
// the same work (a vector of rows, an unordered_map of keys, a stable sort by the column's text
// without regard to case).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchSize.h"
#include "platform/Dispatch.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListView.h"
#include "platform/window/User.h"

namespace {

constexpr int kRows = zrv::benchSize(20000);

struct Source {
  std::string key, text;
  std::array<std::string, 3> subs;
};

// Rows in a shuffled order, so the sort has work to do; the sorted column has repeats.
std::vector<Source> sources() {
  std::vector<Source> v;
  v.reserve(kRows);
  std::mt19937 random(7);
  for (int i = 0; i < kRows; ++i) {
    char buf[48];
    Source s;
    std::snprintf(buf, sizeof buf, "ID%06d", i);
    s.key = buf;
    std::snprintf(buf, sizeof buf, "%s file %06d.txt", (i % 2) != 0 ? "Report" : "report", i);
    s.text = buf;
    s.subs[0] = std::to_string(random() % 100000);
    std::snprintf(buf, sizeof buf, "%s %04u", (i % 3) != 0 ? "Type" : "TYPE", static_cast<unsigned>(random() % 5000));
    s.subs[1] = buf;
    s.subs[2] = "2024-01-" + std::to_string(10 + i % 20);
    v.push_back(std::move(s));
  }
  return v;
}

constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmBench
  Begin ListView lvwBench
    Width = 6000
    Height = 4000
    View = 3
  End
End
)";

void BM_ListViewKeyedRowsSorted(benchmark::State& state) {
  const std::vector<Source> rows = sources();
  const bool lateBound = state.range(0) != 0;
  zrv::user::resetForTests();
  for (auto _ : state) {
    state.PauseTiming();
    auto form = zrv::make<zrv::forms::Form>(std::string_view(kDesign));
    auto& lv = form->control<zrv::forms::ListView>("lvwBench");
    zrv::ObjectRef items = lv.ListItemsObject();
    state.ResumeTiming();
    if (lateBound) {
      for (const Source& s : rows) {
        std::vector<zrv::Variant> add{zrv::Variant::missing(), zrv::Variant(s.key), zrv::Variant(s.text)};
        zrv::ObjectRef item = zrv::dispatch::call(items, "Add", zrv::CallKind::Method, add).toObject();
        for (int16_t k = 1; k <= 3; ++k) {
          std::vector<zrv::Variant> let{zrv::Variant(k), zrv::Variant(s.subs[static_cast<size_t>(k - 1)])};
          zrv::dispatch::call(item, "SubItems", zrv::CallKind::Let, let);
        }
      }
      zrv::dispatch::let(lv.self(), "SortKey", zrv::Variant(int16_t{2}));
      zrv::dispatch::let(lv.self(), "Sorted", zrv::Variant(true));
    } else {
      const zrv::Variant none = zrv::Variant::missing();
      for (const Source& s : rows) {
        zrv::Ref<zrv::forms::ListItem> item = lv.ListItemsObject()->Add(none, zrv::Variant(s.key), zrv::Variant(s.text), none, none);
        for (int16_t k = 1; k <= 3; ++k) item->setSubItems(k, s.subs[static_cast<size_t>(k - 1)]);
      }
      lv.setSortKey(2);
      lv.setSorted(true);
    }
    benchmark::DoNotOptimize(lv.itemAt(0).Key());  // the sort runs before the order is looked at
    state.PauseTiming();
    form->unloadForm();
    form.reset();
    zrv::user::resetForTests();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ListViewKeyedRowsSorted)->ArgName("lateBound")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The peer: the same rows in a vector with a key map, sorted by the same column.
// ASCII letters folded inline, no locale: the cheapest compare that ignores case.
inline int foldAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

int compareFolded(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = foldAscii(static_cast<unsigned char>(a[i]));
    const int y = foldAscii(static_cast<unsigned char>(b[i]));
    if (x != y) return x - y;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

void BM_PlainRowsSorted(benchmark::State& state) {
  const std::vector<Source> rows = sources();
  struct Row {
    std::string key, text;
    std::vector<std::string> subs;
  };
  for (auto _ : state) {
    std::vector<Row> table;
    std::unordered_map<std::string, size_t> keys;
    for (const Source& s : rows) {
      if (!keys.emplace(s.key, table.size()).second) state.SkipWithError("duplicate key");
      Row r{s.key, s.text, {}};
      for (const std::string& sub : s.subs) r.subs.push_back(sub);
      table.push_back(std::move(r));
    }
    std::stable_sort(table.begin(), table.end(),
                     [](const Row& a, const Row& b) { return compareFolded(a.subs[1], b.subs[1]) < 0; });
    for (size_t i = 0; i < table.size(); ++i) keys[table[i].key] = i;
    benchmark::DoNotOptimize(table.front().key);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainRowsSorted)->Unit(benchmark::kMillisecond);

}  // namespace

// Scrolling a report list view by one page, painting included, at 1,000 and at 100,000 rows: the
// time should not depend on the rows' count (only the rows shown are laid out and painted, and
// moving the selection costs what was selected). how 0: Page Down moves the current row a page
// on; how 1: the scroll bar's page request, which moves no selection.
namespace scrollbench {

constexpr const char* kScrollDesign = R"(ZRVFORM 1
Begin Form frmScrollBench
  Width = 6600
  Height = 5000
  Begin ListView lvwRows
    Width = 6000
    Height = 4000
    View = 3
    Begin ColumnHeader colName
      Text = "Name"
      Width = 2400
    End
    Begin ColumnHeader colSize
      Text = "Size"
      Width = 1500
    End
  End
End
)";

void BM_ListViewScrollPage(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  const bool byBar = state.range(1) != 0;
  zrv::user::resetForTests();
  auto form = zrv::make<zrv::forms::Form>(std::string_view(kScrollDesign));
  auto& lv = form->control<zrv::forms::ListView>("lvwRows");
  const zrv::Variant none = zrv::Variant::missing();
  for (int32_t i = 0; i < rows; ++i)
    lv.ListItemsObject()->Add(none, none, zrv::Variant("Row " + std::to_string(i)), none, none)->setSubItems(1, std::to_string(i));
  form->show();
  lv.SetFocus();
  lv.setSelectedItem(lv.itemAt(0).self());
  const zrv::user::HWND hwnd = lv.window();
  zrv::user::UpdateWindow(form->window());
  for (auto _ : state) {
    if (byBar) {
      zrv::user::SendMessageA(hwnd, zrv::user::WM_VSCROLL, zrv::user::SB_PAGEDOWN, 0);
    } else {
      zrv::user::SendMessageA(hwnd, zrv::user::WM_KEYDOWN, zrv::user::VK_NEXT, 0);
    }
    zrv::user::UpdateWindow(hwnd);
    // At the end, back to the top outside the measurement.
    if (lv.topIndex() + 200 >= rows) {
      state.PauseTiming();
      zrv::user::SendMessageA(hwnd, zrv::user::WM_KEYDOWN, zrv::user::VK_HOME, 0);
      zrv::user::UpdateWindow(hwnd);
      state.ResumeTiming();
    }
  }
  form->unloadForm();
  form.reset();
  zrv::user::resetForTests();
}
BENCHMARK(BM_ListViewScrollPage)
    ->ArgNames({"rows", "byBar"})
    ->Args({zrv::benchSize(1000, 500), 0})
    ->Args({zrv::benchSize(100000, 500), 0})
    ->Args({zrv::benchSize(1000, 500), 1})
    ->Args({zrv::benchSize(100000, 500), 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace scrollbench
