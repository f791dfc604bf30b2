// The user list's key search keeps an index of account names and identifiers once nothing
// changes between two searches. Whatever changes in between (an account name, an identifier, users
// removed or added, an account replaced, the whole list replaced) the answer must stay the one a
// plain walk over the users gives: the first user whose account name or identifier matches.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "classlib/Library.h"
#include "classlib/data/DataOwner.h"
#include "classlib/rights/cls_RSUsers.h"
#include "platform/Text.h"

namespace zrv::stavik {
namespace {

std::string ixKeyForm(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return upper(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// The answer of a walk over every user, in list order.
int32_t ixWalked(cls_RSUsers& users, const Variant& key) {
  const int32_t n = users.count();
  for (int32_t i = 1; i <= n; ++i) {
    auto user = users.ITEM(Variant(i));
    if (key.isString()) {
      const std::string k = ixKeyForm(key.stringRef());
      if (ixKeyForm(user->ACCOUNT()->NAME()) == k || identifierMatches(Variant(k), user->DATA()->ID())) return i;
    } else if (identifierMatches(key, user->DATA()->ID())) {
      return i;
    }
  }
  return 0;
}

// Names and identifiers are drawn from small pools that overlap, so repeats, a name that is
// another user's identifier, blanks around and other letter case all come up.
const std::vector<std::string> kIxNames = {"anna", "Bert", " carl ", "ID-1", "7", "", "dora", "ANNA"};
const std::vector<Variant> kIxIds = {Variant("ID-1"), Variant("id-2 "), Variant("anna"), Variant(" Bert"),
                                   Variant("7"),    Variant(int32_t{7}), Variant(), Variant("")};
const std::vector<Variant> kIxKeys = {Variant("anna"),  Variant(" ANNA "), Variant("bert"),     Variant("Carl"),
                                    Variant("id-1"),  Variant("ID-2"),   Variant("7"),        Variant(""),
                                    Variant("dora "), Variant("zed"),    Variant(int32_t{7}), Variant()};

template <class T>
const T& ixPick(std::mt19937& rng, const std::vector<T>& from) {
  return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
}

Ref<cls_RSUser> ixUser(std::mt19937& rng) {
  auto user = make<cls_RSUser>();
  user->DATA()->letID(ixPick(rng, kIxIds));
  user->ACCOUNT()->letNAME(ixPick(rng, kIxNames));
  return user;
}

}  // namespace

TEST(UserListKeyIndex, AnswersAsAWalkThroughRandomChanges) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto users = make<cls_RSUsers>();
    for (int i = 0; i < 40; ++i) users->add(ixUser(rng));
    for (int step = 0; step < 200; ++step) {
      const int32_t n = users->count();
      const int32_t at = n ? std::uniform_int_distribution<int32_t>(1, n)(rng) : 0;
      std::string done;
      switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
        case 0:
          if (at) users->ITEM(Variant(at))->ACCOUNT()->letNAME(ixPick(rng, kIxNames));
          done = "name";
          break;
        case 1:
          if (at) users->ITEM(Variant(at))->DATA()->letID(ixPick(rng, kIxIds));
          done = "identifier";
          break;
        case 2:
          if (at) users->REMOVE(Variant(at), true);
          done = "remove";
          break;
        case 3:
          users->add(ixUser(rng));
          done = "add";
          break;
        case 4:
          if (at) users->ITEM(Variant(at))->setACCOUNT(ixUser(rng)->ACCOUNT());
          done = "account replaced";
          break;
        case 5:
          if (at) {
            std::string package = ixUser(rng)->ACCOUNT()->DATA()->PACKAGE();
            users->ITEM(Variant(at))->ACCOUNT()->DATA()->letPACKAGE(package);
          }
          done = "account unpacked";
          break;
        case 6:
          if (at) users->ITEM(Variant(at))->DATA()->COPY(ixUser(rng));
          done = "user copied over";
          break;
        case 7: {
          // The whole list replaced by a copy of one whose users stand in another order.
          auto other = make<cls_RSUsers>();
          for (int32_t i = n; i >= 1; --i) other->add(users->ITEM(Variant(i)));
          users->DATA()->COPY(other);
          done = "list copied over";
          break;
        }
        default:
          done = "nothing";  // leaves the index to be built and used
          break;
      }
      SCOPED_TRACE("step " + std::to_string(step) + " after " + done);
      // Each key twice: the second search with nothing changed is the one the index answers.
      for (int round = 0; round < 2; ++round) {
        for (const Variant& key : kIxKeys) {
          ASSERT_EQ(users->DATABASE()->SEARCH(key), ixWalked(*users, key)) << "key [" << key.toString() << "]";
        }
      }
      if (users->count() < 20) users->add(ixUser(rng));  // stay above the size that walks anyway
    }
  }
}

// The index takes the smallest position among a name hit and an identifier hit, and an identifier
// that is no text still matches a text key by value.
TEST(UserListKeyIndex, FirstMatchAcrossNamesAndIdentifiers) {
  auto users = make<cls_RSUsers>();
  for (int i = 1; i <= 30; ++i) {
    auto user = make<cls_RSUser>();
    user->letID("U" + std::to_string(i));
    user->ACCOUNT()->letNAME("name" + std::to_string(i));
    users->add(user);
  }
  users->ITEM(Variant(20))->ACCOUNT()->letNAME("shared");
  users->ITEM(Variant(10))->letID(" Shared ");
  users->ITEM(Variant(5))->DATA()->letID(Variant());  // no identifier: matches the empty key
  users->ITEM(Variant(25))->ACCOUNT()->letNAME("u3");
  struct Row {
    Variant key;
    int32_t position;
  };
  const Row rows[] = {
      {Variant("SHARED"), 10}, {Variant("u3"), 3}, {Variant("name30"), 30}, {Variant(" u30 "), 30},
      {Variant(""), 5},        {Variant("u5"), 0}, {Variant("none"), 0},
  };
  for (int round = 0; round < 3; ++round) {
    for (const Row& r : rows) {
      EXPECT_EQ(users->DATABASE()->SEARCH(r.key), r.position) << "[" << r.key.toString() << "] round " << round;
    }
  }
  users->ITEM(Variant(10))->letID("U10");
  users->ITEM(Variant(3))->ACCOUNT()->letNAME("u3");  // the name now hits at the same first position
  users->REMOVE(Variant(1), true);                     // the last user takes position 1
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(users->DATABASE()->SEARCH(Variant("shared")), 20) << round;
    EXPECT_EQ(users->DATABASE()->SEARCH(Variant("u3")), 3) << round;
    EXPECT_EQ(users->DATABASE()->SEARCH(Variant("u30")), 1) << round;
  }
}

}  // namespace zrv::stavik
