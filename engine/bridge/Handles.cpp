#include "engine/bridge/Handles.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/HandleTable.h"

namespace zrv::vessik {

using nerrix::QZFILE;
using nerrix::RESOURCE;
using nerrix::STRING;

namespace {

struct Registry {
  std::mutex mutex;
  // Node address -> its lifeline and handle. An entry whose lifeline expired belongs to a node
  // that is gone; a new node at the same address gets a new handle.
  struct Known {
    std::weak_ptr<RESOURCE> life;
    int32_t handle = 0;
  };
  std::unordered_map<const RESOURCE*, Known> known;
  std::unordered_map<int32_t, std::unique_ptr<RESOURCE>> ownedNodes;
  std::unordered_set<int32_t> ownedStrings;
  size_t addsSinceSweep = 0;

  // Drops entries of nodes that are gone, so the map does not grow with every short-lived child.
  void sweepLocked(std::vector<int32_t>& dead) {
    for (auto it = known.begin(); it != known.end();) {
      if (it->second.life.expired()) {
        dead.push_back(it->second.handle);
        it = known.erase(it);
      } else {
        ++it;
      }
    }
  }
};

Registry& registry() {
  // Never destroyed: nodes owned by the display server outlive every static of this library.
  static auto* r = new Registry;
  return *r;
}

}  // namespace

RESOURCE* nodeOf(int32_t h) {
  if (h == 0) return nullptr;
  // Drawing calls come by the million: the handles used last are remembered per thread, and a
  // remembered node counts only while its lifeline lives. A handle always names the same node, so
  // a live entry here is exactly what the table would answer.
  struct Recent {
    int32_t handle = 0;
    std::weak_ptr<RESOURCE> life;
    RESOURCE* node = nullptr;
  };
  thread_local Recent recent[64];
  Recent& slot = recent[(static_cast<uint32_t>(h) >> 4) & 63u];
  if (slot.handle == h && !slot.life.expired()) return slot.node;
  std::shared_ptr<RESOURCE> found = HandleTable::instance().get<RESOURCE>(h);
  if (!found) return nullptr;
  slot.handle = h;
  slot.life = found;
  slot.node = found.get();
  return slot.node;
}

int32_t handleOf(RESOURCE& node) {
  Registry& r = registry();
  std::vector<int32_t> dead;
  int32_t h = 0;
  {
    std::lock_guard lock(r.mutex);
    auto it = r.known.find(&node);
    if (it != r.known.end() && !it->second.life.expired()) return it->second.handle;
    if (it != r.known.end()) {
      dead.push_back(it->second.handle);
      r.known.erase(it);
    }
    h = HandleTable::instance().addWeak(node.lifeline());
    r.known[&node] = {node.lifeline(), h};
    if (++r.addsSinceSweep >= 1024) {
      r.addsSinceSweep = 0;
      r.sweepLocked(dead);
    }
  }
  for (int32_t d : dead) HandleTable::instance().release(d);
  return h;
}

int32_t adoptNode(std::unique_ptr<RESOURCE> node) {
  if (!node) return 0;
  int32_t h = handleOf(*node);
  if (!h) return 0;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.ownedNodes[h] = std::move(node);
  return h;
}

void deleteNode(int32_t h) {
  if (h == 0) return;
  Registry& r = registry();
  std::unique_ptr<RESOURCE> node;
  {
    std::lock_guard lock(r.mutex);
    auto it = r.ownedNodes.find(h);
    if (it == r.ownedNodes.end()) return;
    node = std::move(it->second);
    r.ownedNodes.erase(it);
    r.known.erase(node.get());
  }
  // Destroyed outside the lock: its subtree's handles expire with it.
  node.reset();
  HandleTable::instance().release(h);
}

std::shared_ptr<STRING> stringOf(int32_t h) {
  if (h == 0) return nullptr;
  return HandleTable::instance().get<STRING>(h);
}

int32_t adoptString(std::shared_ptr<STRING> s) {
  int32_t h = HandleTable::instance().addShared(std::move(s));
  if (!h) return 0;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.ownedStrings.insert(h);
  return h;
}

void deleteString(int32_t h) {
  if (h == 0) return;
  Registry& r = registry();
  {
    std::lock_guard lock(r.mutex);
    if (r.ownedStrings.erase(h) == 0) return;
  }
  HandleTable::instance().release(h);
}

std::shared_ptr<QZFILE> streamOf(int32_t h) {
  if (h == 0) return nullptr;
  return HandleTable::instance().get<QZFILE>(h);
}

}  // namespace zrv::vessik
