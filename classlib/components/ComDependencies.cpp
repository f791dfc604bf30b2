#include "classlib/components/ComDependencies.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <utility>

#include "classlib/components/cls_COMInfo.h"
#include "classlib/strings/cls_String.h"
#include "classlib/tools/cls_StringURL.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace zrv::stavik {

namespace {
namespace comdep {

// The bit sets of the "Children" counts take at most this many bytes at once; larger stores are
// counted in several slices of entries.
constexpr size_t kMaxBitBytes = size_t{32} << 20;

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Strongly connected components (Tarjan's, with an explicit stack so a chain of thousands of
// dependencies needs no deep recursion). A component is numbered only after every component it
// reaches, so dependencies get lower numbers than the components that depend on them.
std::vector<int32_t> strongComponents(const std::vector<std::vector<int32_t>>& edges, int32_t& count) {
  const auto n = static_cast<int32_t>(edges.size());
  std::vector<int32_t> index(n, -1), low(n, 0), of(n, -1);
  std::vector<uint8_t> onStack(n, 0);
  std::vector<int32_t> stack;
  std::vector<std::pair<int32_t, size_t>> frames;  // node, next edge
  int32_t counter = 0;
  count = 0;
  for (int32_t start = 0; start < n; ++start) {
    if (index[start] >= 0) continue;
    index[start] = low[start] = counter++;
    stack.push_back(start);
    onStack[start] = 1;
    frames.emplace_back(start, 0);
    while (!frames.empty()) {
      const int32_t v = frames.back().first;
      const size_t next = frames.back().second;
      if (next < edges[v].size()) {
        frames.back().second = next + 1;
        const int32_t w = edges[v][next];
        if (index[w] < 0) {
          index[w] = low[w] = counter++;
          stack.push_back(w);
          onStack[w] = 1;
          frames.emplace_back(w, 0);
        } else if (onStack[w] != 0) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      if (low[v] == index[v]) {
        int32_t w = -1;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[w] = 0;
          of[w] = count;
        } while (w != v);
        ++count;
      }
      frames.pop_back();
      if (!frames.empty()) {
        const int32_t u = frames.back().first;
        low[u] = std::min(low[u], low[v]);
      }
    }
  }
  return of;
}

}  // namespace comdep
}  // namespace

std::string ComDependencies::idKey(std::string_view pID) { return upper(comdep::trimBlanks(pID)); }

bool ComDependencies::inOldFolder(std::string_view pID) { return cls_StringURL::path(pID) == "OLD\\"; }

bool ComDependencies::matchesSearch(std::string_view pID, std::string_view pSearch) {
  if (pSearch.empty()) return true;
  std::string pattern(pSearch);
  if (pattern.find_first_of("*?") == std::string::npos) pattern += '*';
  return cls_String::match(pID, pattern, true);
}

void ComDependencies::build(std::vector<Ref<cls_COMInfo>> pInfos, bool pRecursive) {
  std::vector<Node> nodes;
  nodes.reserve(pInfos.size());
  for (const Ref<cls_COMInfo>& info : pInfos) {
    if (!info) raise(err::InvalidCall);
    Node node;
    node.id = info->ID;
    const Ref<cls_COMInfoDependencies> depends = info->DEPENDS();
    node.depends.reserve(static_cast<size_t>(depends->count()));
    for (int32_t i = 1; i <= depends->count(); ++i) node.depends.push_back(depends->ITEM(i)->ID);
    nodes.push_back(std::move(node));
  }
  rank(nodes, pRecursive);
  infos_ = std::move(pInfos);
}

void ComDependencies::build(std::vector<Node> pNodes, bool pRecursive) {
  rank(pNodes, pRecursive);
  infos_.clear();
}

int32_t ComDependencies::intern(const std::string& pKey) {
  const auto [it, added] = keyIndex_.try_emplace(pKey, static_cast<int32_t>(keyIndex_.size()));
  return it->second;
}

void ComDependencies::rank(const std::vector<Node>& pNodes, bool pRecursive) {
  const auto m = static_cast<int32_t>(pNodes.size());
  keyIndex_.clear();
  ids_.assign(m, std::string());
  parents_.assign(m, 0);
  key_.assign(m, 0);
  depKeys_.assign(m, {});
  for (int32_t e = 0; e < m; ++e) {
    ids_[e] = pNodes[e].id;
    key_[e] = intern(idKey(pNodes[e].id));
    parents_[e] = static_cast<int32_t>(pNodes[e].depends.size());
    for (const std::string& dep : pNodes[e].depends) {
      const int32_t k = intern(idKey(dep));
      if (std::find(depKeys_[e].begin(), depKeys_[e].end(), k) == depKeys_[e].end()) depKeys_[e].push_back(k);
    }
  }
  const auto keys = static_cast<int32_t>(keyIndex_.size());
  std::vector<std::vector<int32_t>> entriesOfKey(keys);
  for (int32_t e = 0; e < m; ++e) entriesOfKey[key_[e]].push_back(e);

  // The dependency graph between entries: x -> y when x names y's ID. An entry naming its own ID
  // is no edge for the ordering (it is never compared with itself) but counts among its own
  // dependents.
  std::vector<std::vector<int32_t>> edges(m);
  std::vector<uint8_t> selfLoop(m, 0);
  for (int32_t x = 0; x < m; ++x) {
    for (const int32_t k : depKeys_[x]) {
      for (const int32_t y : entriesOfKey[k]) {
        if (y == x)
          selfLoop[x] = 1;
        else
          edges[x].push_back(y);
      }
    }
  }

  // First pass: by the number of dependencies named, exchanging as the window always did.
  std::vector<int32_t> ord(m);
  std::iota(ord.begin(), ord.end(), 0);
  for (int32_t i = 0; i < m; ++i) {
    int32_t current = parents_[ord[i]];
    for (int32_t j = i + 1; j < m; ++j) {
      if (current > parents_[ord[j]]) {
        std::swap(ord[i], ord[j]);
        current = parents_[ord[i]];
      }
    }
  }

  // Cycles, and the block relation the second pass works on.
  int32_t blocks = 0;
  const std::vector<int32_t> comp = comdep::strongComponents(edges, blocks);
  std::vector<std::vector<int32_t>> members(blocks);
  for (int32_t e = 0; e < m; ++e) members[comp[e]].push_back(e);
  std::vector<std::vector<int32_t>> succ(blocks), pred(blocks);
  {
    std::vector<int32_t> mark(blocks, -1);
    for (int32_t b = 0; b < blocks; ++b) {
      for (const int32_t x : members[b]) {
        for (const int32_t y : edges[x]) {
          const int32_t c = comp[y];
          if (c == b || mark[c] == b) continue;
          mark[c] = b;
          succ[b].push_back(c);
          pred[c].push_back(b);
        }
      }
    }
  }
  cyclic_.assign(m, 0);
  for (int32_t b = 0; b < blocks; ++b)
    if (members[b].size() > 1)
      for (const int32_t e : members[b]) cyclic_[e] = 1;

  // Second pass: dependencies first. The entry at position i changes places with the first later
  // entry it depends on until none is left; the first later one is the nearest position among its
  // dependencies, so no scan over the later entries is needed.
  std::vector<int32_t> pos(m);
  for (int32_t i = 0; i < m; ++i) pos[ord[i]] = i;
  const std::vector<int32_t> firstPassPos = pos;
  for (int32_t i = 0; i < m; ++i) {
    for (;;) {
      const int32_t x = ord[i];
      int32_t best = m;
      for (const int32_t b : succ[comp[x]])
        for (const int32_t y : members[b])
          if (pos[y] > i && pos[y] < best) best = pos[y];
      if (best == m) break;
      std::swap(ord[i], ord[best]);
      pos[ord[i]] = i;
      pos[ord[best]] = best;
    }
  }
  // The members of a cycle take the places of their block in their order after the first pass.
  for (int32_t b = 0; b < blocks; ++b) {
    std::vector<int32_t>& group = members[b];
    if (group.size() < 2) continue;
    std::vector<int32_t> places;
    places.reserve(group.size());
    for (const int32_t e : group) places.push_back(pos[e]);
    std::sort(places.begin(), places.end());
    std::vector<int32_t> inOrder = group;
    std::sort(inOrder.begin(), inOrder.end(),
              [&](int32_t a, int32_t c) { return firstPassPos[a] < firstPassPos[c]; });
    for (size_t t = 0; t < places.size(); ++t) {
      ord[places[t]] = inOrder[t];
      pos[inOrder[t]] = places[t];
    }
  }
  order_ = std::move(ord);

  dependentsOfKey_.assign(keys, {});
  for (int32_t r = 0; r < m; ++r)
    for (const int32_t k : depKeys_[order_[r]]) dependentsOfKey_[k].push_back(r + 1);

  // "Children". Directly: the entries that name the ID. Through others too: everything with a
  // path to the entry, per block, dependents before their dependencies, as bit sets.
  children_.assign(m, 0);
  if (!pRecursive) {
    for (int32_t r = 0; r < m; ++r)
      children_[r] = static_cast<int32_t>(dependentsOfKey_[key_[order_[r]]].size());
    return;
  }
  if (m == 0) return;
  std::vector<int64_t> counts(blocks, 0);
  const size_t wordsAll = (static_cast<size_t>(m) + 63) / 64;
  const size_t wordsFit = std::max<size_t>(1, comdep::kMaxBitBytes / 8 / static_cast<size_t>(blocks));
  const size_t words = std::min(wordsAll, wordsFit);
  const size_t sliceEntries = words * 64;
  std::vector<uint64_t> bits;
  for (size_t first = 0; first < static_cast<size_t>(m); first += sliceEntries) {
    const size_t last = std::min(static_cast<size_t>(m), first + sliceEntries);
    bits.assign(words * static_cast<size_t>(blocks), 0);
    auto setMembers = [&](uint64_t* row, int32_t b) {
      for (const int32_t e : members[b]) {
        const auto u = static_cast<size_t>(e);
        if (u >= first && u < last) row[(u - first) / 64] |= uint64_t{1} << ((u - first) % 64);
      }
    };
    for (int32_t b = blocks - 1; b >= 0; --b) {
      uint64_t* row = bits.data() + static_cast<size_t>(b) * words;
      if (members[b].size() > 1 || selfLoop[members[b].front()] != 0) setMembers(row, b);
      for (const int32_t d : pred[b]) {
        const uint64_t* from = bits.data() + static_cast<size_t>(d) * words;
        for (size_t w = 0; w < words; ++w) row[w] |= from[w];
        setMembers(row, d);
      }
      int64_t ones = 0;
      for (size_t w = 0; w < words; ++w) ones += std::popcount(row[w]);
      counts[b] += ones;
    }
  }
  for (int32_t r = 0; r < m; ++r) children_[r] = static_cast<int32_t>(counts[comp[order_[r]]]);
}

const Ref<cls_COMInfo>& ComDependencies::info(int32_t pRank) const {
  static const Ref<cls_COMInfo> none;
  const int32_t e = inputIndex(pRank);
  return infos_.empty() ? none : infos_[e];
}

const std::string& ComDependencies::id(int32_t pRank) const { return ids_[inputIndex(pRank)]; }

int32_t ComDependencies::inputIndex(int32_t pRank) const {
  if (pRank < 1 || pRank > count()) raise(err::Subscript);
  return order_[pRank - 1];
}

int32_t ComDependencies::parents(int32_t pRank) const { return parents_[inputIndex(pRank)]; }

int32_t ComDependencies::children(int32_t pRank) const {
  inputIndex(pRank);
  return children_[pRank - 1];
}

bool ComDependencies::inCycle(int32_t pRank) const { return cyclic_[inputIndex(pRank)] != 0; }

std::vector<int32_t> ComDependencies::ranks() const {
  std::vector<int32_t> out(order_.size());
  for (size_t r = 0; r < order_.size(); ++r) out[order_[r]] = static_cast<int32_t>(r) + 1;
  return out;
}

std::vector<ComDependencies::Dependent> ComDependencies::dependents(std::string_view pID, bool pRecursive) const {
  std::vector<Dependent> out;
  const auto found = keyIndex_.find(idKey(pID));
  if (found == keyIndex_.end()) return out;
  std::vector<uint8_t> added(order_.size() + 1, 0);
  struct Frame {
    const std::vector<int32_t>* list;
    size_t next;
    int32_t level;
  };
  std::vector<Frame> frames{{&dependentsOfKey_[found->second], 0, 1}};
  while (!frames.empty()) {
    Frame& top = frames.back();
    if (top.next == top.list->size()) {
      frames.pop_back();
      continue;
    }
    const int32_t r = (*top.list)[top.next++];
    if (added[r] != 0) continue;
    added[r] = 1;
    const int32_t level = top.level;
    out.push_back({r, level});
    if (pRecursive) frames.push_back({&dependentsOfKey_[key_[order_[r - 1]]], 0, level + 1});
  }
  return out;
}

}  // namespace zrv::stavik
