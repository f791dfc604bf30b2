// What a component library file offers, read from its bytes without loading it.
//
// Loading a library runs its code (constructors, self-registration), so a file that is not yet
// trusted is examined as data: the ELF header (class, byte order, machine, type), the dynamic
// section's flags and the dynamic symbol table. Every offset, size and count comes from outside
// input and is checked against the bytes at hand; nothing is followed twice, so a damaged file
// costs at most one pass over its tables. 32- and 64-bit little-endian files are read; big-endian
// ones are refused as unreadable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zrv::stavik::elf {

struct FileFacts {
  bool wide = false;             // 64-bit
  uint16_t machine = 0;          // e_machine
  uint16_t type = 0;             // e_type: 3 for a shared object
  bool positionIndependentProgram = false;  // DF_1_PIE: a program, not a library
  // Function symbols the file defines and exports (global or weak binding, default or protected
  // visibility, defined in a section of the file), in table order.
  std::vector<std::string> exportedFunctions;
};

// The facts of an ELF file's bytes; nullopt when the bytes are no ELF file this reader reads.
std::optional<FileFacts> readFacts(std::string_view bytes);

// The machine number of the programs this build makes (x86-64, AArch64, ...).
uint16_t hostMachine();

// The four entry points a component library exports for its self-registration.
inline constexpr const char* kComponentEntries[] = {"DllRegisterServer", "DllUnregisterServer",
                                                    "DllGetClassObject", "DllCanUnloadNow"};

// Whether the bytes are a shared library for this machine exporting every component entry
// point; when not, reason says why in one English sentence.
bool isComponentLibrary(std::string_view bytes, std::string& reason);

}  // namespace zrv::stavik::elf
