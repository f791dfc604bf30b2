// The dependency window's first procedure run step by step, as the tests compare the ranking with
// it, and random acyclic stores to compare on.
#pragma once

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "classlib/components/ComDependencies.h"

namespace zrv::stavik::comdeplit {

using Node = ComDependencies::Node;

// ---- the procedure as the window first ran it, step by step, for comparison ----

inline std::string literalKey(const std::string& id) {
  size_t a = id.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  size_t b = id.find_last_not_of(" \t");
  std::string k = id.substr(a, b - a + 1);
  for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return k;
}

inline bool literalDependsOnId(const Node& a, const std::string& id) {
  for (const std::string& d : a.depends)
    if (literalKey(d) == literalKey(id)) return true;
  return false;
}

struct Literal {
  std::vector<int> order;          // input indexes by rank - 1
  std::vector<int> children;       // by rank - 1
  bool ended = true;
};

// Orders and counts as the window's build did; gives up (ended false) where the second pass
// would never end.
inline Literal literalRun(const std::vector<Node>& nodes, bool recursive) {
  Literal out;
  const int m = static_cast<int>(nodes.size());
  std::vector<int> v(m);
  for (int i = 0; i < m; ++i) v[i] = i;
  for (int i = 0; i < m; ++i)
    for (int j = i + 1; j < m; ++j)
      if (nodes[v[i]].depends.size() > nodes[v[j]].depends.size()) std::swap(v[i], v[j]);
  for (int i = 0; i < m; ++i) {
    int swaps = 0;
    int j = i + 1;
    while (j < m) {
      if (literalDependsOnId(nodes[v[i]], nodes[v[j]].id)) {
        std::swap(v[i], v[j]);
        j = i + 1;
        if (++swaps > m) {
          out.ended = false;
          return out;
        }
      } else {
        ++j;
      }
    }
  }
  out.order = v;
  for (int i = 0; i < m; ++i) {
    std::vector<bool> held(m, false);
    int count = 0;
    std::vector<std::string> pending{nodes[v[i]].id};
    // The recursion "at once before the next k" only changes the order of finding, not the set.
    while (!pending.empty()) {
      const std::string id = pending.back();
      pending.pop_back();
      for (int k = 0; k < m; ++k) {
        if (!held[k] && literalDependsOnId(nodes[v[k]], id)) {
          held[k] = true;
          ++count;
          if (recursive) pending.push_back(nodes[v[k]].id);
        }
      }
    }
    out.children.push_back(count);
  }
  return out;
}

// The dependent list of an ID: depth first, each rank once.
inline void literalAdd(const std::vector<Node>& nodes, const std::vector<int>& order, const std::string& id, int level,
                bool recursive, std::vector<bool>& added, std::vector<ComDependencies::Dependent>& out) {
  for (int j = 0; j < static_cast<int>(order.size()); ++j) {
    if (!literalDependsOnId(nodes[order[j]], id) || added[j]) continue;
    added[j] = true;
    out.push_back({j + 1, level});
    if (recursive) literalAdd(nodes, order, nodes[order[j]].id, level + 1, recursive, added, out);
  }
}

// A random store whose dependencies follow a hidden order, so it has no cycle: IDs in mixed case
// and with blanks in some dependency texts, dependencies that name nothing installed, repeated
// dependencies, and now and then two components with one ID.
inline std::vector<Node> randomStore(std::mt19937& rng, int size) {
  std::vector<Node> nodes(size);
  std::vector<std::string> ids;
  for (int i = 0; i < size; ++i) {
    std::string id = "Lib\\C" + std::to_string(i);
    if (i > 2 && rng() % 30 == 0) id = ids[rng() % ids.size()];  // the same ID again
    ids.push_back(id);
  }
  // hidden order: position in `ids` order; dependencies only on earlier IDs
  std::vector<int> fileOrder(size);
  for (int i = 0; i < size; ++i) fileOrder[i] = i;
  std::shuffle(fileOrder.begin(), fileOrder.end(), rng);
  for (int f = 0; f < size; ++f) {
    const int hidden = fileOrder[f];
    Node& node = nodes[f];
    node.id = ids[hidden];
    const int count = static_cast<int>(rng() % 6);
    for (int d = 0; d < count; ++d) {
      const int kind = static_cast<int>(rng() % 10);
      if (kind == 0 || hidden == 0) {
        node.depends.push_back("Missing\\X" + std::to_string(rng() % 5));
        continue;
      }
      std::string dep = ids[rng() % hidden];
      if (kind == 1) std::transform(dep.begin(), dep.end(), dep.begin(), [](char c) { return std::tolower(c); });
      if (kind == 2) dep = "  " + dep + " ";
      node.depends.push_back(dep);
    }
  }
  return nodes;
}

}  // namespace zrv::stavik::comdeplit
