// The dependency ranking without its window: the filter rules, a literal run of the window's
// exchange procedure compared with the ranking on random acyclic stores, and stores with cycles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "classlib/components/ComDependencies.h"
#include "classlib/components/cls_COMInfo.h"
#include "tests/classlib/components/ComDependencyLiteral.h"

namespace zrv::stavik {
namespace {

using Node = ComDependencies::Node;
using namespace comdeplit;

// Each random store goes through literalRun and through ComDependencies::build with the same nodes
// and mode, then both results are compared rank by rank. The expected dependent lists come from
// literalAdd, which walks literal.order, so a list comparison means something only after the order
// of the ranks has matched.
TEST(ComDependencyModel, RandomAcyclicStoresRankCountAndListLikeTheStepByStepProcedure) {
  // The fixed seed makes a failing round come back on the next run of the same build; std::shuffle
  // may draw differently in another standard library.
  std::mt19937 rng(20260512);
  int compared = 0;
  for (int round = 0; round < 150; ++round) {
    // Sizes run from 0 to 39. An empty store checks only that build accepts it and count() is 0.
    const int size = static_cast<int>(rng() % 40);
    const std::vector<Node> nodes = randomStore(rng, size);
    for (const bool recursive : {true, false}) {
      const Literal literal = literalRun(nodes, recursive);
      if (!literal.ended) continue;  // two components with one ID that depend on each other
      ComDependencies model;
      model.build(nodes, recursive);
      ASSERT_EQ(model.count(), size);
      for (int r = 1; r <= size; ++r) {
        SCOPED_TRACE("round " + std::to_string(round) + " rank " + std::to_string(r));
        // Ranks start at 1 while the vectors of Literal start at 0, hence r - 1.
        ASSERT_EQ(model.inputIndex(r), literal.order[r - 1]);
        ASSERT_EQ(model.children(r), literal.children[r - 1]);
        // parents() counts the dependency texts as they stand, so repeated ones and ones that name
        // nothing installed count too.
        ASSERT_EQ(model.parents(r), static_cast<int>(nodes[literal.order[r - 1]].depends.size()));
        // literalAdd marks the ranks it has listed here, so each starting ID needs a fresh vector.
        std::vector<bool> added(size, false);
        std::vector<ComDependencies::Dependent> expected;
        literalAdd(nodes, literal.order, model.id(r), 1, recursive, added, expected);
        const auto got = model.dependents(model.id(r), recursive);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t t = 0; t < got.size(); ++t) {
          ASSERT_EQ(got[t].rank, expected[t].rank);
          ASSERT_EQ(got[t].level, expected[t].level);
        }
      }
      ++compared;
    }
  }
  // 150 rounds in two modes give at most 300 comparisons; the bound keeps the skipped stores from
  // emptying the test unnoticed.
  EXPECT_GT(compared, 200) << "most random stores must be acyclic";
}

// ---- cycles ----

int rankOf(const ComDependencies& model, const std::string& id) {
  // The comparison is exact, so callers must spell an ID as the store does. The lowest rank wins
  // if an ID occurs twice, and 0 means not found.
  for (int r = 1; r <= model.count(); ++r)
    if (model.id(r) == id) return r;
  return 0;
}

// Every component stands after each dependency outside its own cycle.
void expectDependenciesFirst(const ComDependencies& model, const std::vector<Node>& nodes) {
  for (const Node& node : nodes) {
    const int r = rankOf(model, node.id);
    for (const std::string& dep : node.depends) {
      const int d = rankOf(model, dep);
      // Rank 0 is a dependency that names nothing in the store, so there is no order to check. In
      // the case with two rings, M lies in neither, so Q after M and M after S are still checked.
      if (d == 0 || (model.inCycle(r) && model.inCycle(d) && r != d)) continue;
      EXPECT_LT(d, r) << node.id << " after " << dep;
    }
  }
}

TEST(ComDependencyModel, CyclesEndWithTheirMembersInTheirEarlierOrderAndEveryoneElseAfterTheirDependencies) {
  struct Case {
    const char* what;
    std::vector<Node> nodes;
    std::vector<std::string> cycle;  // members, in the order they must keep
    std::vector<std::string> order;  // the whole expected order, when fixed
  };
  // The order kept inside a ring is that by number of dependencies, not that of the input: X is
  // given before Y but has two dependencies against Y's one, so Y, X is expected. An empty cycle
  // or order list leaves out that check.
  const std::vector<Case> cases = {
      {"two that name each other", {{"A", {"B"}}, {"B", {"A"}}}, {"A", "B"}, {"A", "B"}},
      {"a ring of three behind its outside dependency, with a dependent",
       {{"USER", {"R1"}}, {"R3", {"R1"}}, {"R2", {"R3"}}, {"R1", {"R2", "BASE"}}, {"BASE", {}}},
       {"R3", "R2", "R1"},
       {}},
      {"a member that depends on something outside only",
       {{"X", {"Y", "LOW"}}, {"Y", {"X"}}, {"LOW", {}}, {"TOP", {"Y"}}},
       {"Y", "X"},
       {}},
      {"two rings and a chain between them",
       {{"P", {"Q"}}, {"Q", {"P", "M"}}, {"M", {"S"}}, {"S", {"T"}}, {"T", {"S"}}},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool recursive : {true, false}) {
      ComDependencies model;
      model.build(c.nodes, recursive);  // ends
      ASSERT_EQ(model.count(), static_cast<int>(c.nodes.size()));
      expectDependenciesFirst(model, c.nodes);
      for (size_t t = 1; t < c.cycle.size(); ++t) {
        EXPECT_TRUE(model.inCycle(rankOf(model, c.cycle[t])));
        EXPECT_LT(rankOf(model, c.cycle[t - 1]), rankOf(model, c.cycle[t]));
      }
      if (!c.order.empty())
        for (size_t t = 0; t < c.order.size(); ++t) EXPECT_EQ(model.id(static_cast<int>(t) + 1), c.order[t]);
    }
  }
  // The counts of a cycle follow the step-by-step collection: a member is its own dependent.
  ComDependencies ring;
  // From A the walk finds C, from C it finds B and D, and from B it finds A again, which makes
  // four.
  ring.build(std::vector<Node>{{"A", {"B"}}, {"B", {"C"}}, {"C", {"A"}}, {"D", {"C"}}, {"E", {}}}, true);
  EXPECT_EQ(ring.children(rankOf(ring, "A")), 4);  // B, C, D and A itself
  EXPECT_EQ(ring.children(rankOf(ring, "E")), 0);
  // D depends on a ring member, but nothing in the ring depends on D.
  EXPECT_FALSE(ring.inCycle(rankOf(ring, "D")));
  // The lower-case "a" must find the dependents of "A", as IDs are compared without regard to
  // case.
  const auto fromA = ring.dependents("a", true);
  ASSERT_EQ(fromA.size(), 4u);  // each once, the walk ends
}

// With 3000 components in one line, a walk that made a call per level would go 3000 calls deep.
TEST(ComDependencyModel, ALargeChainAndALargeRingNeitherRecurseNorHang) {
  std::vector<Node> chain;
  const int n = 3000;
  for (int i = 0; i < n; ++i) {
    Node node{"C" + std::to_string(i), {}};
    if (i > 0) node.depends.push_back("C" + std::to_string(i - 1));
    chain.push_back(node);
  }
  // Reversed, each component stands before the one it depends on, so build has to turn the whole
  // input round: C0 comes last and must get rank 1.
  std::reverse(chain.begin(), chain.end());
  ComDependencies model;
  model.build(chain, true);
  for (int r = 1; r <= n; ++r) ASSERT_EQ(model.id(r), "C" + std::to_string(r - 1));
  EXPECT_EQ(model.children(1), n - 1);
  const auto all = model.dependents("C0", true);
  ASSERT_EQ(all.size(), static_cast<size_t>(n - 1));
  // C1 is at level 1 and each further link adds one, so C2999 is at level 2999.
  EXPECT_EQ(all.back().level, n - 1);

  chain.back().depends.push_back("C" + std::to_string(n - 1));  // the first names the last: one ring of all
  model.build(chain, true);
  EXPECT_TRUE(model.inCycle(1));
  // One more than in the chain, since a ring member is also its own dependent; the second build
  // must replace the first result.
  EXPECT_EQ(model.children(1), n);
}

TEST(ComDependencyModel, SearchAndOldFolderRules) {
  struct Case {
    const char* id;
    const char* search;
    bool matches;
  };
  // Without a wildcard the text must match the start of the ID, in any case; with one, the pattern
  // must cover the whole ID, so "*Tool" fails on the final s. An empty search matches everything,
  // even an empty ID.
  const std::vector<Case> matches = {
      {"Zrv\\Tools", "", true},          {"Zrv\\Tools", "zrv\\to", true}, {"Zrv\\Tools", "Tools", false},
      {"Zrv\\Tools", "*tools", true},    {"Zrv\\Tools", "*Tool", false},  {"Zrv\\Tools", "Z?v\\*", true},
      {"Zrv\\Tools", "Zrv\\Tools", true}, {"", "", true},                 {"", "A", false},
  };
  for (const Case& c : matches)
    EXPECT_EQ(ComDependencies::matchesSearch(c.id, c.search), c.matches) << c.id << " / " << c.search;
  // Only an upper-case OLD as the first part, followed by exactly one more part, counts.
  EXPECT_TRUE(ComDependencies::inOldFolder("OLD\\Tools"));
  EXPECT_FALSE(ComDependencies::inOldFolder("old\\Tools"));
  EXPECT_FALSE(ComDependencies::inOldFolder("OLD\\Deeper\\Tools"));
  EXPECT_FALSE(ComDependencies::inOldFolder("OLD"));
  EXPECT_FALSE(ComDependencies::inOldFolder("Zrv\\OLD\\Tools"));
  EXPECT_EQ(ComDependencies::idKey("  zrv\\T\xE4st "), "ZRV\\T\xC4ST");  // the code page's case
}

TEST(ComDependencyModel, BuildsFromDescriptionsAndKeepsThemByRank) {
  auto make_info = [](const std::string& id, std::vector<std::string> deps) {
    auto info = make<cls_COMInfo>();
    info->ID = id;
    // Emptying the list first leaves exactly the given names in it.
    info->DEPENDS()->CLEAR();
    for (const auto& d : deps) info->DEPENDS()->CREATE(d);
    return info;
  };
  const auto c = make_info("C", {"B"});
  const auto b = make_info("B", {"A"});
  const auto a = make_info("A", {});
  ComDependencies model;
  model.build({c, b, a}, true);
  ASSERT_EQ(model.count(), 3);
  EXPECT_EQ(model.info(1), a);
  EXPECT_EQ(model.info(2), b);
  EXPECT_EQ(model.info(3), c);
  // ranks() follows the input order c, b, a, the reverse view of info(), which goes by rank.
  EXPECT_EQ(model.ranks(), (std::vector<int32_t>{3, 2, 1}));
  // B depends on A directly and C through B, so recursive counting gives 2; parents() below counts
  // only the one name that C itself lists.
  EXPECT_EQ(model.children(1), 2);
  EXPECT_EQ(model.parents(3), 1);
}

}  // namespace
}  // namespace zrv::stavik
