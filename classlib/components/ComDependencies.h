// The dependency ranking of a store's installed components, without a window: the order in which
// each component stands after the components it depends on, with its rank, the number of
// dependencies its description names and the number of components that depend on it, and the
// dependents of one component by level. The dependency window shows this model; the benchmark
// and the tests drive it directly.
//
// A component A depends on B when one of the dependency IDs of A's description equals B's ID, both
// trimmed of blanks and upper-cased in the code page's case.
//
// Ranking. The descriptions come in file order. A first pass puts them in the order of the number
// of dependencies they name, by pairwise exchange (entry i changes places with every later entry
// that names fewer), so entries with equal counts are never exchanged with each other directly. A
// second pass then visits the positions in turn: while a later entry is a dependency of the entry
// at the position, the first such entry changes places with it. Users see these ranks and reports
// are compared byte for byte, so both passes produce exactly the ranks of that procedure; a
// textbook topological sort would order independent components differently.
//
// The second pass would never end on components whose dependencies form a cycle, so cycles are
// found first (strongly connected components of the dependency graph). For the second pass a
// cycle counts as one block: a component that depends on any member depends on all of them, each
// member depends on everything any member depends on outside the block, and members do not depend
// on each other. That relation has no cycle, so the pass ends, and every component stands after
// its dependencies outside its own cycle; afterwards the members of each cycle take the places the
// block holds in the order they had after the first pass. On acyclic input nothing of this
// changes a rank.
//
// The second pass finds "the first later dependency" through the positions of each dependency
// instead of scanning the later entries, and the "Children" counts come from one pass over the
// blocks in dependency order with bit sets (bounded in memory by working through the entries in
// slices), so a store of thousands of components ranks in milliseconds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_COMInfo;

class ComDependencies {
 public:
  // One component as the ranking sees it: its ID and the dependency IDs its description names (as
  // written; duplicates and empty ones count for "Parents" like any other).
  struct Node {
    std::string id;
    std::vector<std::string> depends;
  };

  // A component that depends on another, directly (level 1) or through level - 1 others.
  struct Dependent {
    int32_t rank = 0;
    int32_t level = 0;
  };

  // The ID form that dependencies compare: blanks trimmed at both ends, upper case.
  static std::string idKey(std::string_view pID);
  // Whether an ID lies directly in the folder "OLD\" (its folder part is exactly "OLD\", case
  // included); IDs in deeper folders below it, or written in another case, do not.
  static bool inOldFolder(std::string_view pID);
  // Whether an ID matches the search text: an empty text matches everything; a text without "*"
  // and "?" gets a "*" appended, so it finds the IDs that begin with it; case is ignored.
  static bool matchesSearch(std::string_view pID, std::string_view pSearch);

  // Ranks the descriptions given in file order (Nothing entries are not allowed). pRecursive:
  // "Children" counts the dependents of dependents too.
  void build(std::vector<Ref<cls_COMInfo>> pInfos, bool pRecursive);
  // The same over plain nodes (no descriptions are kept; info() then answers Nothing).
  void build(std::vector<Node> pNodes, bool pRecursive);

  int32_t count() const { return static_cast<int32_t>(order_.size()); }
  // The description at a rank (1-based), Nothing after a build from plain nodes.
  const Ref<cls_COMInfo>& info(int32_t pRank) const;
  const std::string& id(int32_t pRank) const;
  // The position (0-based) in the input of the entry at a rank.
  int32_t inputIndex(int32_t pRank) const;
  // The number of dependencies the entry's description names.
  int32_t parents(int32_t pRank) const;
  // The number of distinct components that depend on the entry (see build's pRecursive).
  int32_t children(int32_t pRank) const;
  // Whether the entry belongs to a cycle of two or more components that depend on each other.
  bool inCycle(int32_t pRank) const;
  // The ranks in input order: ranks()[i] is the rank of input entry i.
  std::vector<int32_t> ranks() const;

  // The components that depend on the ID, in the order the dependent list shows them: for each
  // entry in rank order that depends on the ID, the entry, then (pRecursive) at once its own
  // dependents one level deeper. A component reached along several paths stands once, at the
  // level of the first path met in this order. Never recurses on the machine's stack.
  std::vector<Dependent> dependents(std::string_view pID, bool pRecursive) const;

 private:
  int32_t intern(const std::string& pKey);
  void rank(const std::vector<Node>& pNodes, bool pRecursive);

  std::vector<Ref<cls_COMInfo>> infos_;  // by input index
  std::vector<std::string> ids_;         // by input index, as written
  std::vector<int32_t> parents_;         // by input index
  std::vector<int32_t> key_;             // by input index: the interned ID key
  std::vector<std::vector<int32_t>> depKeys_;  // by input index: distinct interned dependency keys
  std::vector<std::vector<int32_t>> dependentsOfKey_;  // by key: entries (ranks) whose dependencies name it
  std::vector<uint8_t> cyclic_;          // by input index
  std::vector<int32_t> order_;           // by rank - 1: input index
  std::vector<int32_t> children_;        // by rank - 1
  std::unordered_map<std::string, int32_t> keyIndex_;  // key text -> interned key
};

}  // namespace zrv::stavik
