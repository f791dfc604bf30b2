// The typed and named collections on 10,000 entries beside the standard containers doing the same
// work, so that the cost of their semantics shows: add (plain, unique, sorted), lookup by key
// (position of the first match, texts without regard to case) and sort. On 1,000,000 entries:
// a removal (keeping the order, or the last value moving into the gap) followed by a lookup, the
// removed value added back so that the list keeps its size. The object list adds 10,000 and
// 100,000 objects, each once more after the first round (refused as already there).
//
//   cls_CollectionInt      vs std::vector<int32_t> (+ std::unordered_set for unique adds)
//   cls_CollectionVariant  vs std::vector<std::string> + std::unordered_map of upper-cased texts
//   cls_CollectionValues   vs std::vector of named entries + std::unordered_map of upper-cased names
//   cls_CollectionObjects  vs std::vector of references + std::unordered_set of addresses
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/collections/cls_CollectionInt.h"
#include "classlib/collections/cls_CollectionObjects.h"
#include "classlib/collections/cls_CollectionValues.h"
#include "classlib/collections/cls_CollectionVariant.h"
#include "platform/Text.h"

namespace {

using namespace zrv;
using namespace zrv::stavik;

constexpr int kCount = benchSize(10000);

// Every number from 0 to kCount - 1 occurs exactly once, so the unique benchmarks never meet a
// duplicate. The fixed seed gives the same order in each run, and the list is built once, at the
// first call.
const std::vector<int32_t>& numbers() {
  static const std::vector<int32_t> v = [] {
    std::vector<int32_t> out(kCount);
    std::iota(out.begin(), out.end(), 0);
    std::shuffle(out.begin(), out.end(), std::mt19937(42));
    return out;
  }();
  return v;
}

// The names follow the order of numbers(), so both kinds of list receive their entries in the same
// sequence.
const std::vector<std::string>& names() {
  static const std::vector<std::string> v = [] {
    std::vector<std::string> out;
    out.reserve(kCount);
    for (int32_t n : numbers()) out.push_back("Entry " + std::to_string(n));
    return out;
  }();
  return v;
}

// The same keys in another case, in another order.
const std::vector<std::string>& probes() {
  // Each name occurs exactly once, so every lookup has a match; the standard peers rely on this.
  // The separate shuffle keeps the lookups from walking the list in the order of insertion.
  static const std::vector<std::string> v = [] {
    std::vector<std::string> out;
    for (const auto& n : names()) out.push_back(upper(n));
    std::shuffle(out.begin(), out.end(), std::mt19937(7));
    return out;
  }();
  return v;
}

// ---- integers -------------------------------------------------------------------------------------

void BM_Int_Add(benchmark::State& state) {
  for (auto _ : state) {
    auto c = make<cls_CollectionInt>();
    for (int32_t n : numbers()) c->add(n);
    benchmark::DoNotOptimize(c->count());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Std_VectorInt_Add(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<int32_t> v;
    for (int32_t n : numbers()) v.push_back(n);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// RULE 1: every add scans the list first (no index for numbers).
void BM_Int_AddUnique(benchmark::State& state) {
  for (auto _ : state) {
    auto c = make<cls_CollectionInt>();
    // The rule has to be in place before the adds. As all numbers differ, no scan can stop early:
    // 10,000 adds compare against 0 + 1 + ... + 9,999 entries, about 50 million in a pass.
    c->letRULE(ID_CollRule_Unique);
    for (int32_t n : numbers()) c->add(n);
    benchmark::DoNotOptimize(c->count());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// The set answers whether a number is already there, while the vector keeps the order of
// insertion. A refused insert returns false in second and leaves the vector alone.
void BM_Std_UnorderedSetInt_AddUnique(benchmark::State& state) {
  for (auto _ : state) {
    std::unordered_set<int32_t> seen;
    std::vector<int32_t> v;
    for (int32_t n : numbers())
      if (seen.insert(n).second) v.push_back(n);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Int_Find(benchmark::State& state) {
  auto c = make<cls_CollectionInt>();
  for (int32_t n : numbers()) c->add(n);
  for (auto _ : state)
    for (int32_t n : numbers()) benchmark::DoNotOptimize(c->FIND(n));
  state.SetItemsProcessed(state.iterations() * kCount);
}

// The numbers are searched in the order in which they are stored, so the k-th lookup compares k
// elements. For 10,000 entries that makes about 50 million comparisons a pass.
void BM_Std_VectorInt_Find(benchmark::State& state) {
  const std::vector<int32_t> v = numbers();
  for (auto _ : state)
    for (int32_t n : numbers()) benchmark::DoNotOptimize(std::find(v.begin(), v.end(), n) - v.begin());
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Int_Sort(benchmark::State& state) {
  auto c = make<cls_CollectionInt>();
  for (auto _ : state) {
    state.PauseTiming();
    // The list is refilled in shuffled order while the clock is stopped. Without this every pass
    // after the first would sort a list that is already in order.
    c->CLEAR();
    for (int32_t n : numbers()) c->add(n);
    state.ResumeTiming();
    c->SORT(true);
    // Positions in the collections count from 1, so this reads the first entry.
    benchmark::DoNotOptimize(c->ITEM(1));
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Std_VectorInt_Sort(benchmark::State& state) {
  std::vector<int32_t> v;
  for (auto _ : state) {
    state.PauseTiming();
    // Assigning the shuffled numbers again undoes the last sort, and the vector can reuse the
    // storage it already has.
    v = numbers();
    state.ResumeTiming();
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// ---- texts (cls_CollectionVariant) ----------------------------------------------------------------

// RULE 1 (the class's default): unique without regard to case, each value its trimmed text.
void BM_Variant_AddUnique(benchmark::State& state) {
  for (auto _ : state) {
    auto c = make<cls_CollectionVariant>();
    for (const auto& n : names()) c->add(Variant(n));
    benchmark::DoNotOptimize(c->count());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// The upper-cased key makes the test blind to case, while the vector keeps the text as it was
// given. The index holds positions counted from 1, taken before the text is appended: the first
// text gets 0 + 1 = 1.
void BM_Std_UnorderedMapText_AddUnique(benchmark::State& state) {
  for (auto _ : state) {
    std::unordered_map<std::string, int32_t> index;
    std::vector<std::string> v;
    for (const auto& n : names())
      if (index.emplace(upper(n), static_cast<int32_t>(v.size() + 1)).second) v.push_back(n);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// RULE 5: unique and kept in ascending order by character codes.
void BM_Variant_AddSorted(benchmark::State& state) {
  for (auto _ : state) {
    auto c = make<cls_CollectionVariant>();
    // The rule is set while the list is still empty, so each text is put in its place as it
    // arrives and no sort follows.
    c->letRULE(ID_CollRule_Unique | ID_CollRule_SortedAscending);
    for (const auto& n : names()) c->add(Variant(n));
    benchmark::DoNotOptimize(c->count());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Std_VectorText_InsertSorted(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> v;
    // The search for the place takes few comparisons, but the insert then moves every later text
    // up by one. Order goes by character codes, so "Entry 10" comes before "Entry 9". Nothing
    // refuses duplicates here; the names have none.
    for (const auto& n : names()) v.insert(std::upper_bound(v.begin(), v.end(), n), n);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Variant_Find(benchmark::State& state) {
  auto c = make<cls_CollectionVariant>();
  for (const auto& n : names()) c->add(Variant(n));
  // Wrapping each probe in a Variant is part of the measured lookup.
  for (auto _ : state)
    for (const auto& p : probes()) benchmark::DoNotOptimize(c->FIND(Variant(p)));
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Std_UnorderedMapText_Find(benchmark::State& state) {
  std::unordered_map<std::string, int32_t> index;
  for (const auto& n : names()) index.emplace(upper(n), static_cast<int32_t>(index.size() + 1));
  // The result of find is used without a test for the end. That holds only because every probe is
  // one of the indexed names in upper case; an absent probe here would be undefined behaviour.
  for (auto _ : state)
    for (const auto& p : probes()) benchmark::DoNotOptimize(index.find(upper(p))->second);
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Variant_Sort(benchmark::State& state) {
  auto c = make<cls_CollectionVariant>();
  for (auto _ : state) {
    state.PauseTiming();
    // As with the integers, the shuffled order is restored outside the measured time, so that each
    // SORT starts from the same input.
    c->CLEAR();
    for (const auto& n : names()) c->add(Variant(n));
    state.ResumeTiming();
    c->SORT(true);
    benchmark::DoNotOptimize(c->ITEM(1));
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Std_VectorText_Sort(benchmark::State& state) {
  std::vector<std::string> v;
  for (auto _ : state) {
    state.PauseTiming();
    v = names();
    state.ResumeTiming();
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// ---- named entries (cls_CollectionValues) ---------------------------------------------------------

struct NamedEntry {
  std::string name;
  std::vector<Variant> values;
};

// RULE 1: unique names; each entry is a data object with its own value list.
void BM_Values_AddUnique(benchmark::State& state) {
  for (auto _ : state) {
    auto c = make<cls_CollectionValues>();
    for (const auto& n : names()) c->add(n);
    benchmark::DoNotOptimize(c->count());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// This works like the text peer above, but stores a record with a name and an empty value list for
// each new key.
void BM_Std_UnorderedMapNamed_AddUnique(benchmark::State& state) {
  for (auto _ : state) {
    std::unordered_map<std::string, int32_t> index;
    std::vector<NamedEntry> v;
    for (const auto& n : names())
      if (index.emplace(upper(n), static_cast<int32_t>(v.size() + 1)).second) v.push_back({n, {}});
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Values_Find(benchmark::State& state) {
  auto c = make<cls_CollectionValues>();
  for (const auto& n : names()) c->add(n);
  for (auto _ : state)
    for (const auto& p : probes()) benchmark::DoNotOptimize(c->FIND(p));
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Std_UnorderedMapNamed_Find(benchmark::State& state) {
  // The position goes into the index as the size before the insertion plus 1, so the names get 1,
  // 2, 3 and so on in their order.
  std::unordered_map<std::string, int32_t> index;
  for (const auto& n : names()) index.emplace(upper(n), static_cast<int32_t>(index.size() + 1));
  for (auto _ : state)
    for (const auto& p : probes()) benchmark::DoNotOptimize(index.find(upper(p))->second);
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Values_Sort(benchmark::State& state) {
  auto c = make<cls_CollectionValues>();
  for (const auto& n : names()) c->add(n);
  for (auto _ : state) {
    state.PauseTiming();
    // The entries are mixed in place rather than cleared and added again, which spares making
    // every data object anew in each pass. The clock is stopped meanwhile.
    c->SORTRANDOM();
    state.ResumeTiming();
    c->SORT(true);
    benchmark::DoNotOptimize(c->ITEM(1));
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Std_VectorNamed_Sort(benchmark::State& state) {
  std::vector<NamedEntry> v;
  for (auto _ : state) {
    state.PauseTiming();
    // The records are built again in the shuffled order of names() before the clock runs, so the
    // measured part is the sort by name alone.
    v.clear();
    for (const auto& n : names()) v.push_back({n, {}});
    state.ResumeTiming();
    std::sort(v.begin(), v.end(), [](const NamedEntry& a, const NamedEntry& b) { return a.name < b.name; });
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// ---- removal, then lookup, on 1,000,000 entries ---------------------------------------------------

constexpr int kLarge = benchSize(1000000);
// The loops take i % kSteps, so after 4,096 passes the same positions and probes come round again.
// Drawing them beforehand keeps the random generator out of the timed loop.
constexpr size_t kSteps = 4096;  // positions and probes drawn once, used in turn

// This is built like names(), only longer, and no sooner than the first benchmark that asks for
// it.
const std::vector<std::string>& largeNames() {
  static const std::vector<std::string> v = [] {
    std::vector<int32_t> order(kLarge);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    std::vector<std::string> out;
    out.reserve(kLarge);
    for (int32_t n : order) out.push_back("Entry " + std::to_string(n));
    return out;
  }();
  return v;
}

// Positions spread over the whole list (1 to kLarge) and present keys in another case.
const std::vector<int32_t>& largePositions() {
  static const std::vector<int32_t> v = [] {
    std::mt19937 gen(5);
    std::vector<int32_t> out(kSteps);
    // The remainder gives 0 to kLarge - 1, and adding 1 turns it into a position as the
    // collections count them. The same position may be drawn more than once.
    for (auto& p : out) p = static_cast<int32_t>(gen() % kLarge) + 1;
    return out;
  }();
  return v;
}

// Every probe is taken from the list itself, so it is found as long as its entry is in place. A
// probe that happens to name the entry just removed finds nothing in that pass.
const std::vector<std::string>& largeProbes() {
  static const std::vector<std::string> v = [] {
    std::mt19937 gen(9);
    std::vector<std::string> out(kSteps);
    for (auto& p : out) p = upper(largeNames()[gen() % kLarge]);
    return out;
  }();
  return v;
}

// The standard peer of a unique list with positions: the values in order, an index of upper-cased
// texts to positions, and for each value the address of its position in the index, so that a
// removal that keeps the order renumbers the later values without hashing them again.
struct StdPositionedList {
  std::vector<std::string> values;
  std::unordered_map<std::string, int32_t> index;
  std::vector<int32_t*> positionOf;

  void add(const std::string& s) {
    // A text already there in another case has the same key, so emplace inserts nothing and hands
    // back the existing element. The early return then leaves both vectors as they were.
    auto [it, fresh] = index.emplace(upper(s), static_cast<int32_t>(values.size() + 1));
    if (!fresh) return;
    values.push_back(s);
    positionOf.push_back(&it->second);
  }
  // Returns the position counted from 1, or -1 if the text is absent.
  int32_t find(const std::string& s) const {
    auto it = index.find(upper(s));
    return it == index.end() ? -1 : it->second;
  }
  // Removing position 2 from A, B, C, D leaves A, C, D; the loop then starts at C and lowers its
  // position from 3 to 2 and that of D from 4 to 3. The position must lie between 1 and the size,
  // as nothing checks it.
  void removeKeepOrder(int32_t p) {
    const auto at = static_cast<size_t>(p - 1);
    // The key is made from the stored text, so the index entry has to go before the text itself is
    // erased.
    index.erase(upper(values[at]));
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(at));
    positionOf.erase(positionOf.begin() + static_cast<std::ptrdiff_t>(at));
    for (size_t q = at; q < positionOf.size(); ++q) --*positionOf[q];
  }
  // Removing position 2 from A, B, C, D moves D into the gap, giving A, D, C, and only D's
  // position is rewritten, from 4 to 2. The cost doesn't grow with the number of later entries,
  // but the order is lost.
  void removeMovingLast(int32_t p) {
    const auto at = static_cast<size_t>(p - 1);
    index.erase(upper(values[at]));
    // When the last entry is the one removed there is nothing to move. Its index element is
    // already erased, so writing through its pointer here would touch freed memory.
    if (at + 1 != values.size()) {
      values[at] = std::move(values.back());
      positionOf[at] = positionOf.back();
      *positionOf[at] = p;
    }
    values.pop_back();
    positionOf.pop_back();
  }
};

// Each pass removes an entry, looks up a probe and adds the removed value back at the end. The
// list is at full size again before the next pass, so every prepared position stays valid,
// although the order drifts from pass to pass.
template <bool keepOrder>
void variantRemoveThenFind(benchmark::State& state) {
  auto c = make<cls_CollectionVariant>();
  for (const auto& n : largeNames()) c->add(Variant(n));
  // One lookup before the loop keeps work that only a first FIND has to do out of the measured
  // passes.
  benchmark::DoNotOptimize(c->FIND(Variant(largeProbes()[0])));
  size_t i = 0;
  for (auto _ : state) {
    const int32_t p = largePositions()[i % kSteps];
    // The value is taken before the removal, because afterwards another entry stands at this
    // position.
    const Variant removed = c->ITEM(p);
    if (keepOrder)
      c->REMOVEKEEPORDER(p);
    else
      c->REMOVE(p);
    benchmark::DoNotOptimize(c->FIND(Variant(largeProbes()[i % kSteps])));
    c->add(removed);
    ++i;
  }
}

// The course is the same as for the texts, but only the entry's name is kept and added back, so
// the removed data object is not itself put back into the list.
template <bool keepOrder>
void valuesRemoveThenFind(benchmark::State& state) {
  auto c = make<cls_CollectionValues>();
  for (const auto& n : largeNames()) c->add(n);
  benchmark::DoNotOptimize(c->FIND(largeProbes()[0]));
  size_t i = 0;
  for (auto _ : state) {
    const int32_t p = largePositions()[i % kSteps];
    const std::string removed = c->ITEM(p)->NAME();
    if (keepOrder)
      c->REMOVEKEEPORDER(p);
    else
      c->REMOVE(p);
    benchmark::DoNotOptimize(c->FIND(largeProbes()[i % kSteps]));
    c->add(removed);
    ++i;
  }
}

// There is no lookup ahead of the loop here, since StdPositionedList fills its index during the
// adds.
template <bool keepOrder>
void stdRemoveThenFind(benchmark::State& state) {
  StdPositionedList c;
  for (const auto& n : largeNames()) c.add(n);
  size_t i = 0;
  for (auto _ : state) {
    const int32_t p = largePositions()[i % kSteps];
    // This has to be a copy: both kinds of removal overwrite or erase the text in this slot, and
    // it is needed again for the add.
    const std::string removed = c.values[static_cast<size_t>(p - 1)];
    if (keepOrder)
      c.removeKeepOrder(p);
    else
      c.removeMovingLast(p);
    benchmark::DoNotOptimize(c.find(largeProbes()[i % kSteps]));
    c.add(removed);
    ++i;
  }
}

// The template argument picks the removal: true closes the gap by moving up the later entries,
// false fills it with the last one. The three list types run the same course in either case.
void BM_Variant_RemoveKeepOrderThenFind(benchmark::State& state) { variantRemoveThenFind<true>(state); }
void BM_Values_RemoveKeepOrderThenFind(benchmark::State& state) { valuesRemoveThenFind<true>(state); }
void BM_Std_PositionedList_RemoveKeepOrderThenFind(benchmark::State& state) { stdRemoveThenFind<true>(state); }
void BM_Variant_RemoveThenFind(benchmark::State& state) { variantRemoveThenFind<false>(state); }
void BM_Values_RemoveThenFind(benchmark::State& state) { valuesRemoveThenFind<false>(state); }
void BM_Std_PositionedList_RemoveThenFind(benchmark::State& state) { stdRemoveThenFind<false>(state); }

// ---- object references ----------------------------------------------------------------------------

const std::vector<ObjectRef>& someObjects() {
  static const std::vector<ObjectRef> v = [] {
    std::vector<ObjectRef> out;
    for (int i = 0; i < benchSize(100000); ++i) out.push_back(make<cls_CollectionObjects>());
    return out;
  }();
  return v;
}

void BM_Objects_Add(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  // The first n shared objects are copied into a list before the loop, so that their creation
  // isn't measured. n must not exceed the number of objects in someObjects().
  const std::vector<ObjectRef> objects(someObjects().begin(), someObjects().begin() + static_cast<std::ptrdiff_t>(n));
  for (auto _ : state) {
    auto c = make<cls_CollectionObjects>();
    // The first round stores n objects and the second offers the same ones again. That makes 2 * n
    // adds a pass, which is the number reported as items, while the list ends with n entries.
    for (int round = 0; round < 2; ++round)
      for (const auto& o : objects) c->add(o);
    benchmark::DoNotOptimize(c->count());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(2 * n));
}

void BM_Std_ObjectSet_Add(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const std::vector<ObjectRef> objects(someObjects().begin(), someObjects().begin() + static_cast<std::ptrdiff_t>(n));
  for (auto _ : state) {
    std::vector<ObjectRef> v;
    // The set compares plain addresses and keeps nothing alive itself; the references in objects
    // and v do that.
    std::unordered_set<const Object*> held;
    for (int round = 0; round < 2; ++round)
      for (const auto& o : objects)
        if (held.insert(o.get()).second) v.push_back(o);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(2 * n));
}

}  // namespace

// Each collection is registered just before its standard counterpart, so the two results stand
// next to each other in the output.
BENCHMARK(BM_Int_Add);
BENCHMARK(BM_Std_VectorInt_Add);
BENCHMARK(BM_Int_AddUnique);
BENCHMARK(BM_Std_UnorderedSetInt_AddUnique);
BENCHMARK(BM_Int_Find);
BENCHMARK(BM_Std_VectorInt_Find);
BENCHMARK(BM_Int_Sort);
BENCHMARK(BM_Std_VectorInt_Sort);
BENCHMARK(BM_Variant_AddUnique);
BENCHMARK(BM_Std_UnorderedMapText_AddUnique);
BENCHMARK(BM_Variant_AddSorted);
BENCHMARK(BM_Std_VectorText_InsertSorted);
BENCHMARK(BM_Variant_Find);
BENCHMARK(BM_Std_UnorderedMapText_Find);
BENCHMARK(BM_Variant_Sort);
BENCHMARK(BM_Std_VectorText_Sort);
BENCHMARK(BM_Values_AddUnique);
BENCHMARK(BM_Std_UnorderedMapNamed_AddUnique);
BENCHMARK(BM_Values_Find);
BENCHMARK(BM_Std_UnorderedMapNamed_Find);
BENCHMARK(BM_Values_Sort);
BENCHMARK(BM_Std_VectorNamed_Sort);
// A pass here is a single removal, lookup and add on the large list, not a run over all entries,
// so these times can't be compared with those above.
BENCHMARK(BM_Variant_RemoveKeepOrderThenFind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Values_RemoveKeepOrderThenFind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Std_PositionedList_RemoveKeepOrderThenFind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Variant_RemoveThenFind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Values_RemoveThenFind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Std_PositionedList_RemoveThenFind)->Unit(benchmark::kMicrosecond);
// The argument arrives as state.range(0), the number of different objects. Both benchmarks take
// the same two sizes, and the larger is the whole of someObjects().
BENCHMARK(BM_Objects_Add)->Arg(benchSize(10000))->Arg(benchSize(100000))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Std_ObjectSet_Add)->Arg(benchSize(10000))->Arg(benchSize(100000))->Unit(benchmark::kMillisecond);
