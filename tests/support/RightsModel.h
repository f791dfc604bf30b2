// A plain model of a right system's inheritance, on hash maps, for the property test and the
// benchmark of the right-system root: definitions, default sets, groups with member lists and
// users, each with own states, and the effective states the root's INHERIT must arrive at.
//
// IDs are compared as given (the generators make them unique and in upper case). The walk is the
// root's: every group that no other group lists starts from the definitions and the defaults,
// passes its totals down depth-first in member order (a member reached again later takes the later
// totals), and every user that no group lists starts on its own.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zrv::test::rights_model {

constexpr int32_t kSet = 1;
constexpr int32_t kUnset = 0;
constexpr int32_t kInherit = -1;

struct State {
  int32_t state = kUnset;
  int32_t value = 0;
  bool operator==(const State&) const = default;
};

// One set per ID, in the order the sets were made (the order INHERIT walks a list in).
struct Sets {
  std::vector<std::string> order;
  std::unordered_map<std::string, State> byId;

  void put(const std::string& id, State s) {
    auto [it, made] = byId.try_emplace(id, s);
    if (made) order.push_back(id);
    else it->second = s;
  }
  void remove(const std::string& id) {
    if (byId.erase(id) == 0) return;
    std::erase(order, id);
  }
  void clear() {
    order.clear();
    byId.clear();
  }
};

struct Definition {
  std::string id;
  State initial;
};

struct Holder {
  Sets rights, settings;    // own states
  Sets trights, tsettings;  // effective states
};

struct Group : Holder {
  std::string id;
  std::vector<std::string> members;
};

struct User : Holder {
  std::string id;
};

struct System {
  std::vector<Definition> rights, settings;
  Sets rightsDef, settingsDef;
  std::vector<Group> groups;
  std::vector<User> users;
};

// A definition's default where the list lacks the right; an inheriting set takes its value.
inline void basic(Sets& sets, const std::vector<Definition>& defs) {
  for (const Definition& d : defs) {
    auto it = sets.byId.find(d.id);
    if (it == sets.byId.end()) sets.put(d.id, d.initial);
    else if (it->second.state == kInherit) it->second.value = d.initial.value;
  }
}

// The child's state and value wherever it does not say Inherit; a missing right is added as it is.
inline void inherit(Sets& sets, const Sets& child) {
  for (const std::string& id : child.order) {
    const State& c = child.byId.at(id);
    auto it = sets.byId.find(id);
    if (it == sets.byId.end()) sets.put(id, c);
    else if (c.state != kInherit) it->second = c;
  }
}

inline void absolute(Sets& sets) {
  for (auto& [id, s] : sets.byId)
    if (s.state == kInherit) s.state = kUnset;
}

class Walk {
 public:
  explicit Walk(System& sys) : sys_(sys) {
    for (size_t i = 0; i < sys.groups.size(); ++i) groupAt_.try_emplace(sys.groups[i].id, i);
    for (size_t i = 0; i < sys.users.size(); ++i) userAt_.try_emplace(sys.users[i].id, i);
  }

  void run() {
    std::unordered_set<std::string> listedByOther;
    for (const Group& g : sys_.groups)
      for (const std::string& m : g.members)
        if (m != g.id) listedByOther.insert(m);
    for (Group& g : sys_.groups) {
      if (listedByOther.count(g.id)) continue;
      start(g);
      down(g, nullptr);
    }
    std::unordered_set<std::string> listed;
    for (const Group& g : sys_.groups) listed.insert(g.members.begin(), g.members.end());
    for (User& u : sys_.users) {
      if (listed.count(u.id)) continue;
      start(u);
      own(u);
    }
  }

 private:
  void start(Holder& h) {
    h.trights.clear();
    h.tsettings.clear();
    basic(h.trights, sys_.rights);
    basic(h.tsettings, sys_.settings);
    inherit(h.trights, sys_.rightsDef);
    inherit(h.tsettings, sys_.settingsDef);
  }
  static void own(Holder& h) {
    inherit(h.trights, h.rights);
    inherit(h.tsettings, h.settings);
    absolute(h.trights);
    absolute(h.tsettings);
  }
  void down(Group& g, const Group* parent) {
    if (parent) {
      g.trights = parent->trights;
      g.tsettings = parent->tsettings;
    }
    inherit(g.trights, g.rights);
    inherit(g.tsettings, g.settings);
    for (const std::string& m : g.members) {
      if (auto it = groupAt_.find(m); it != groupAt_.end()) down(sys_.groups[it->second], &g);
      if (auto it = userAt_.find(m); it != userAt_.end()) {
        User& u = sys_.users[it->second];
        u.trights = g.trights;
        u.tsettings = g.tsettings;
        own(u);
      }
    }
    absolute(g.trights);
    absolute(g.tsettings);
  }

  System& sys_;
  std::unordered_map<std::string, size_t> groupAt_, userAt_;
};

// Recomputes every group's and user's effective states.
inline void inheritAll(System& sys) { Walk(sys).run(); }

}  // namespace zrv::test::rights_model
