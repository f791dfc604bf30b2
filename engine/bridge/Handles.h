// The bridge's handles: engine nodes and strings as entries of the process's handle table.
//
// Every node gets one handle for its life: a weak entry over the node's lifeline, so it reaches
// nothing once whoever owns the node destroys it, and the same number each time the node is asked
// for (a child looked up twice, or the "node itself" answer of a lookup). Nodes and strings that the
// bridge makes are owned here until the caller deletes them. C++ programs reach the same nodes with
// nodeOf and handleOf, and register streams in the table themselves (addShared<QZFILE>).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/data/Resource.h"
#include "engine/data/Stream.h"
#include "engine/data/String.h"

namespace zrv::vessik {

// The live node under h, or null (0, stale, or another kind of entry). The node belongs to its
// owner (a parent, the bridge, the server); the pointer is good for the length of one call.
nerrix::RESOURCE* nodeOf(int32_t h);
// The node's handle, registering it on first use.
int32_t handleOf(nerrix::RESOURCE& node);
// A new node owned by the bridge until deleteNode; its handle.
int32_t adoptNode(std::unique_ptr<nerrix::RESOURCE> node);
// Destroys a node made by adoptNode; anything else is left alone.
void deleteNode(int32_t h);

std::shared_ptr<nerrix::STRING> stringOf(int32_t h);
int32_t adoptString(std::shared_ptr<nerrix::STRING> s);
void deleteString(int32_t h);

std::shared_ptr<nerrix::QZFILE> streamOf(int32_t h);

}  // namespace zrv::vessik
