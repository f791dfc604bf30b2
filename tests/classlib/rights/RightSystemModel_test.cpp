// The right-system root's INHERIT against a plain model (tests/support/RightsModel.h): random
// catalogues, default sets, acyclic group graphs (diamonds and dangling member IDs included) and
// users; every group's and user's effective states must equal the model's, also when INHERIT runs
// again after own states were revoked and definitions and defaults deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "classlib/rights/cls_RSGroups.h"
#include "classlib/rights/cls_RSUsers.h"
#include "classlib/rights/cls_RightSystem.h"
#include "tests/support/RightsModel.h"

namespace zrv::stavik {
namespace {

namespace model = test::rights_model;

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }
  model::State state() { return {pick(-1, 1), pick(0, 9)}; }

  model::System system() {
    model::System sys;
    const int rights = pick(0, 14), settings = pick(0, 8);
    for (int i = 0; i < rights; ++i) sys.rights.push_back({"R" + std::to_string(i), state()});
    for (int i = 0; i < settings; ++i) sys.settings.push_back({"S" + std::to_string(i), state()});
    // Defaults and own states name defined rights and, now and then, rights no catalogue defines.
    auto someSets = [&](int defined, const char* prefix) {
      model::Sets sets;
      const int n = pick(0, defined + 2);
      for (int i = 0; i < n; ++i) sets.put(prefix + std::to_string(pick(0, defined + 1)), state());
      return sets;
    };
    sys.rightsDef = someSets(rights, "R");
    sys.settingsDef = someSets(settings, "S");
    const int groups = pick(0, 9), users = pick(0, 12);
    for (int u = 0; u < users; ++u) {
      model::User user;
      user.id = "U" + std::to_string(u);
      user.rights = someSets(rights, "R");
      user.settings = someSets(settings, "S");
      sys.users.push_back(user);
    }
    // Group g lists only groups made after it, so the graph has no cycle; a group may be listed by
    // several groups (diamonds), and positions are shuffled so that starting groups are not all
    // in front.
    std::vector<model::Group> made;
    for (int g = 0; g < groups; ++g) {
      model::Group group;
      group.id = "G" + std::to_string(g);
      group.rights = someSets(rights, "R");
      group.settings = someSets(settings, "S");
      for (int h = g + 1; h < groups; ++h)
        if (chance(25)) group.members.push_back("G" + std::to_string(h));
      for (int u = 0; u < users; ++u)
        if (chance(20)) group.members.push_back("U" + std::to_string(u));
      if (chance(15)) group.members.push_back("NOBODY");
      std::shuffle(group.members.begin(), group.members.end(), rng_);
      made.push_back(group);
    }
    std::shuffle(made.begin(), made.end(), rng_);
    sys.groups = made;
    return sys;
  }

  std::mt19937& rng() { return rng_; }

 private:
  std::mt19937 rng_;
};

void fillSets(cls_RSRightSets& target, const model::Sets& sets) {
  target.CLEAR();
  for (const std::string& id : sets.order) {
    const model::State& s = sets.byId.at(id);
    target.CREATE(id, s.state, Variant(s.value));
  }
}

void fillCatalogue(cls_RSRights& target, const std::vector<model::Definition>& defs) {
  for (const model::Definition& d : defs) target.CREATE(d.id, "p\\", d.id, "", d.initial.state, Variant(d.initial.value));
}

Ref<cls_RightSystem> build(const model::System& sys) {
  auto rs = make<cls_RightSystem>();
  fillCatalogue(*rs->RIGHTS(), sys.rights);
  fillCatalogue(*rs->SETTINGS(), sys.settings);
  fillSets(*rs->RIGHTSDEF(), sys.rightsDef);
  fillSets(*rs->SETTINGSDEF(), sys.settingsDef);
  for (const model::User& u : sys.users) {
    auto user = make<cls_RSUser>();
    user->letID(u.id);
    fillSets(*user->RIGHTS(), u.rights);
    fillSets(*user->SETTINGS(), u.settings);
    rs->USERS()->add(user);
  }
  for (const model::Group& g : sys.groups) {
    auto group = make<cls_RSGroup>();
    group->letID(g.id);
    for (const std::string& m : g.members) group->MEMBERS()->add(m);
    fillSets(*group->RIGHTS(), g.rights);
    fillSets(*group->SETTINGS(), g.settings);
    rs->GROUPS()->add(group);
  }
  return rs;
}

// The effective sets equal the model's: the same IDs, each with the model's state and value.
::testing::AssertionResult sameSets(cls_RSRightSets& real, const model::Sets& expected) {
  if (real.count() != static_cast<int32_t>(expected.byId.size()))
    return ::testing::AssertionFailure() << real.count() << " sets, the model has " << expected.byId.size();
  for (const auto& [id, s] : expected.byId) {
    if (!real.EXISTS(Variant(id))) return ::testing::AssertionFailure() << id << " missing";
    auto set = real.ITEM(Variant(id));
    if (set->STATE != s.state || set->VALUE.toLong() != s.value)
      return ::testing::AssertionFailure() << id << ": " << set->STATE << "/" << set->VALUE.toString() << ", the model has "
                                           << s.state << "/" << s.value;
  }
  return ::testing::AssertionSuccess();
}

void expectSameTotals(cls_RightSystem& rs, const model::System& sys) {
  for (size_t i = 0; i < sys.groups.size(); ++i) {
    auto g = rs.GROUPS()->ITEM(Variant(static_cast<int32_t>(i + 1)), true);
    ASSERT_EQ(g->ID(), sys.groups[i].id);
    EXPECT_TRUE(sameSets(*g->TRIGHTS(), sys.groups[i].trights)) << g->ID() << " rights";
    EXPECT_TRUE(sameSets(*g->TSETTINGS(), sys.groups[i].tsettings)) << g->ID() << " settings";
  }
  for (size_t i = 0; i < sys.users.size(); ++i) {
    auto u = rs.USERS()->ITEM(Variant(static_cast<int32_t>(i + 1)), true);
    ASSERT_EQ(u->ID(), sys.users[i].id);
    EXPECT_TRUE(sameSets(*u->TRIGHTS(), sys.users[i].trights)) << u->ID() << " rights";
    EXPECT_TRUE(sameSets(*u->TSETTINGS(), sys.users[i].tsettings)) << u->ID() << " settings";
  }
}

// Revokes own states (removes them or makes them inherit) and deletes definitions and defaults,
// on the model and the root alike.
void revokeAndDelete(Generator& gen, model::System& sys, cls_RightSystem& rs) {
  auto revoke = [&](model::Sets& own, cls_RSRightSets& real) {
    const std::vector<std::string> ids = own.order;
    for (const std::string& id : ids) {
      if (gen.chance(30)) {
        own.remove(id);
        ASSERT_TRUE(real.REMOVE(Variant(id)));
      } else if (gen.chance(20)) {
        own.byId[id].state = model::kInherit;
        real.ITEM(Variant(id))->STATE = ID_RightState_Inherit;
      }
    }
  };
  for (size_t i = 0; i < sys.groups.size(); ++i) {
    auto g = rs.GROUPS()->ITEM(Variant(static_cast<int32_t>(i + 1)), true);
    revoke(sys.groups[i].rights, *g->RIGHTS());
    revoke(sys.groups[i].settings, *g->SETTINGS());
  }
  for (size_t i = 0; i < sys.users.size(); ++i) {
    auto u = rs.USERS()->ITEM(Variant(static_cast<int32_t>(i + 1)), true);
    revoke(sys.users[i].rights, *u->RIGHTS());
    revoke(sys.users[i].settings, *u->SETTINGS());
  }
  revoke(sys.rightsDef, *rs.RIGHTSDEF());
  revoke(sys.settingsDef, *rs.SETTINGSDEF());
  auto deleteDefinitions = [&](std::vector<model::Definition>& defs, cls_RSRights& real) {
    for (size_t i = 0; i < defs.size();) {
      if (!gen.chance(30)) {
        ++i;
        continue;
      }
      ASSERT_TRUE(real.REMOVE(Variant(defs[i].id)));
      defs.erase(defs.begin() + static_cast<std::ptrdiff_t>(i));
    }
  };
  deleteDefinitions(sys.rights, *rs.RIGHTS());
  deleteDefinitions(sys.settings, *rs.SETTINGS());
}

TEST(RightSystemModel, InheritEqualsThePlainModelAlsoAfterRevokingAndDeleting) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Generator gen(seed);
    model::System sys = gen.system();
    auto rs = build(sys);

    model::inheritAll(sys);
    rs->INHERIT();
    expectSameTotals(*rs, sys);

    revokeAndDelete(gen, sys, *rs);
    model::inheritAll(sys);
    rs->INHERIT();
    expectSameTotals(*rs, sys);
    if (::testing::Test::HasFailure()) return;  // one seed's report is enough
  }
}

}  // namespace
}  // namespace zrv::stavik
