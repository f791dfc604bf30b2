// Who and where the program runs: the user's and the computer's names and the machine's physical
// memory, as the platform's system-information calls report them.
//
// The memory total is replaceable, so tests can play a machine of any size (a 24 GiB machine, one
// of 127 MB) without owning one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zrv::sysinfo {

// The effective user's login name; empty when the system cannot tell.
std::string userName();
// The host name up to its first dot; empty when the system cannot tell.
std::string computerName();

// Installed physical memory in bytes (64-bit, never cut).
uint64_t memoryTotal();
// What GlobalMemoryStatus reports in its 32-bit total: the total clamped at 0xFFFFFFFF.
uint32_t memoryTotal32();
// Replaces the memory total for the whole process; an empty function restores the machine's.
void setMemoryTotalSource(std::function<uint64_t()> source);

}  // namespace zrv::sysinfo
