// A count of the changes to class tables (a table made, a member added). Lookups that are kept
// outside a table (the late-binding layer's member lookups per call site) remember the count they
// were made at and are made again once it has moved, so a class table that changes, or a new one
// at the address of one that is gone, is never answered from a stale entry.
#pragma once

#include <atomic>
#include <cstdint>

namespace zrv::detail {

inline std::atomic<uint64_t> gClassTableEpoch{1};

inline void classTablesChanged() noexcept { gClassTableEpoch.fetch_add(1, std::memory_order_relaxed); }
inline uint64_t classTableEpoch() noexcept { return gClassTableEpoch.load(std::memory_order_relaxed); }

}  // namespace zrv::detail
