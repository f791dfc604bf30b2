/*
 * Reduces the bytes of an ELF file to a few facts and judges from them whether it can serve as a
 * component library here. readFacts checks the identification bytes, copies the section headers
 * into one form for both word sizes, then walks the dynamic and dynamic symbol sections;
 * isComponentLibrary compares the outcome with hostMachine and the required entry points. Ranges
 * are checked before the reads that rely on them, since a read beyond the end yields 0 and would
 * pass for real data.
 */
#include "classlib/system/ElfExports.h"

#include <elf.h>

#include <algorithm>
#include <cstddef>

namespace zrv::stavik::elf {
namespace {

// Little-endian reads that answer 0 beyond the bytes; callers check ranges with has() first.
struct ElfBytes {
  std::string_view b;
  // Written as a subtraction so that a huge offset cannot wrap round: with 100 bytes, at 90 and n
  // 20 compares 20 with 10 and fails.
  bool has(uint64_t at, uint64_t n) const { return at <= b.size() && n <= b.size() - at; }
  uint64_t read(uint64_t at, unsigned n) const {
    if (!has(at, n)) return 0;
    uint64_t v = 0;
    // Goes from the highest byte down, so the bytes 34 12 give 0x12 first and then 0x1234; n may
    // be at most 8.
    for (unsigned i = n; i-- > 0;) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
  }
  uint16_t u16(uint64_t at) const { return static_cast<uint16_t>(read(at, 2)); }
  uint32_t u32(uint64_t at) const { return static_cast<uint32_t>(read(at, 4)); }
  uint64_t u64(uint64_t at) const { return read(at, 8); }
  uint64_t word(uint64_t at, bool wide) const { return read(at, wide ? 8 : 4); }
};

struct SectionHeader {
  uint32_t type = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint32_t link = 0;
  uint64_t entrySize = 0;
};

}  // namespace

std::optional<FileFacts> readFacts(std::string_view bytes) {
  const ElfBytes f{bytes};
  if (!f.has(0, EI_NIDENT) || bytes.substr(0, SELFMAG) != std::string_view(ELFMAG, SELFMAG)) return std::nullopt;
  if (static_cast<unsigned char>(bytes[EI_DATA]) != ELFDATA2LSB) return std::nullopt;
  const unsigned char elfClass = static_cast<unsigned char>(bytes[EI_CLASS]);
  if (elfClass != ELFCLASS32 && elfClass != ELFCLASS64) return std::nullopt;
  FileFacts facts;
  const bool wide = facts.wide = elfClass == ELFCLASS64;
  if (!f.has(0, wide ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr))) return std::nullopt;
  // Type and machine follow the 16 identification bytes at the same offsets in both layouts, so
  // the 64-bit struct serves for 32-bit files too.
  facts.type = f.u16(offsetof(Elf64_Ehdr, e_type));
  facts.machine = f.u16(offsetof(Elf64_Ehdr, e_machine));
  const uint64_t shoff = wide ? f.u64(offsetof(Elf64_Ehdr, e_shoff)) : f.u32(offsetof(Elf32_Ehdr, e_shoff));
  const uint32_t shentsize = f.u16(wide ? offsetof(Elf64_Ehdr, e_shentsize) : offsetof(Elf32_Ehdr, e_shentsize));
  const uint32_t shnum = f.u16(wide ? offsetof(Elf64_Ehdr, e_shnum) : offsetof(Elf32_Ehdr, e_shnum));
  const uint64_t headerSize = wide ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr);
  if (shnum == 0) return facts;  // no section table: nothing is exported that we can see
  // The file's own entry size is the stride and may exceed the struct; a smaller one would let
  // fields run into the next header. 30 headers of 64 bytes need 1920 bytes from shoff.
  if (shentsize < headerSize || !f.has(shoff, uint64_t{shnum} * shentsize)) return std::nullopt;

  std::vector<SectionHeader> sections(shnum);
  for (uint32_t i = 0; i < shnum; ++i) {
    const uint64_t h = shoff + uint64_t{i} * shentsize;
    SectionHeader& s = sections[i];
    if (wide) {
      s.type = f.u32(h + offsetof(Elf64_Shdr, sh_type));
      s.offset = f.u64(h + offsetof(Elf64_Shdr, sh_offset));
      s.size = f.u64(h + offsetof(Elf64_Shdr, sh_size));
      s.link = f.u32(h + offsetof(Elf64_Shdr, sh_link));
      s.entrySize = f.u64(h + offsetof(Elf64_Shdr, sh_entsize));
    } else {
      s.type = f.u32(h + offsetof(Elf32_Shdr, sh_type));
      s.offset = f.u32(h + offsetof(Elf32_Shdr, sh_offset));
      s.size = f.u32(h + offsetof(Elf32_Shdr, sh_size));
      s.link = f.u32(h + offsetof(Elf32_Shdr, sh_link));
      s.entrySize = f.u32(h + offsetof(Elf32_Shdr, sh_entsize));
    }
  }

  for (const SectionHeader& s : sections) {
    if (s.type == SHT_DYNAMIC) {
      const uint64_t entry = wide ? sizeof(Elf64_Dyn) : sizeof(Elf32_Dyn);
      if (!f.has(s.offset, s.size)) return std::nullopt;
      // The range check above keeps the sum from wrapping. A tail shorter than one entry is
      // ignored: with 16-byte entries a size of 40 gives entries at 0 and 16.
      for (uint64_t at = s.offset; at + entry <= s.offset + s.size; at += entry) {
        const uint64_t tag = f.word(at, wide);
        if (tag == DT_NULL) break;
        // Tag and value have equal width, so the value sits at half the entry: 8 of 16 bytes, or 4
        // of 8.
        if (tag == DT_FLAGS_1 && (f.word(at + entry / 2, wide) & DF_1_PIE) != 0) facts.positionIndependentProgram = true;
      }
    }
    if (s.type != SHT_DYNSYM) continue;
    const uint64_t entry = wide ? sizeof(Elf64_Sym) : sizeof(Elf32_Sym);
    // The link must be tested before it indexes the section list below.
    if (s.entrySize != entry || !f.has(s.offset, s.size) || s.link >= sections.size()) return std::nullopt;
    const SectionHeader& strings = sections[s.link];
    if (strings.type != SHT_STRTAB || !f.has(strings.offset, strings.size)) return std::nullopt;
    const std::string_view names = bytes.substr(strings.offset, strings.size);
    for (uint64_t at = s.offset; at + entry <= s.offset + s.size; at += entry) {
      uint32_t name = 0;
      unsigned char info = 0, other = 0;
      uint16_t sectionIndex = 0;
      if (wide) {
        name = f.u32(at + offsetof(Elf64_Sym, st_name));
        info = static_cast<unsigned char>(f.read(at + offsetof(Elf64_Sym, st_info), 1));
        other = static_cast<unsigned char>(f.read(at + offsetof(Elf64_Sym, st_other), 1));
        sectionIndex = f.u16(at + offsetof(Elf64_Sym, st_shndx));
      } else {
        name = f.u32(at + offsetof(Elf32_Sym, st_name));
        info = static_cast<unsigned char>(f.read(at + offsetof(Elf32_Sym, st_info), 1));
        other = static_cast<unsigned char>(f.read(at + offsetof(Elf32_Sym, st_other), 1));
        sectionIndex = f.u16(at + offsetof(Elf32_Sym, st_shndx));
      }
      // The macros split the bytes alike for both word sizes: info 0x12 is binding 1 (global) and
      // type 2 (function).
      const unsigned bind = ELF64_ST_BIND(info), type = ELF64_ST_TYPE(info), visibility = ELF64_ST_VISIBILITY(other);
      if (bind != STB_GLOBAL && bind != STB_WEAK) continue;
      if (type != STT_FUNC && type != STT_GNU_IFUNC) continue;
      if (visibility != STV_DEFAULT && visibility != STV_PROTECTED) continue;
      if (sectionIndex == SHN_UNDEF || sectionIndex == SHN_ABS || sectionIndex >= SHN_LORESERVE) continue;
      if (name >= names.size()) continue;
      const size_t end = names.find('\0', name);
      if (end == std::string_view::npos) continue;  // an unterminated name is no name
      facts.exportedFunctions.emplace_back(names.substr(name, end - name));
    }
  }
  return facts;
}

uint16_t hostMachine() {
#if defined(__x86_64__)
  return EM_X86_64;
#elif defined(__aarch64__)
  return EM_AARCH64;
#elif defined(__i386__)
  return EM_386;
#elif defined(__arm__)
  return EM_ARM;
#elif defined(__riscv)
  return EM_RISCV;
#else
#error "unknown machine"
#endif
}

bool isComponentLibrary(std::string_view bytes, std::string& reason) {
  const std::optional<FileFacts> facts = readFacts(bytes);
  if (!facts) {
    reason = "The file is not a readable ELF file.";
    return false;
  }
  // A position-independent program also has type ET_DYN, so the type alone would let it pass; the
  // flag tells the two apart.
  if (facts->type != ET_DYN || facts->positionIndependentProgram) {
    reason = "The file is not a shared library.";
    return false;
  }
  // Word size is compared as well, because one machine number can stand for files of either
  // pointer size.
  if (facts->machine != hostMachine() || facts->wide != (sizeof(void*) == 8)) {
    reason = "The library is built for another machine.";
    return false;
  }
  for (const char* entry : kComponentEntries) {
    if (std::find(facts->exportedFunctions.begin(), facts->exportedFunctions.end(), entry) ==
        facts->exportedFunctions.end()) {
      reason = std::string("The library does not export the entry point ") + entry + ".";
      return false;
    }
  }
  reason.clear();
  return true;
}

}  // namespace zrv::stavik::elf
