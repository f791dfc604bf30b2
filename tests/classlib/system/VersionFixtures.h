// Windows program files for the version tests: a resource-only PE32 file whose one section holds a
// resource directory leading to a version block (type 16, name 1, language 0x409).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zrv::test {

inline void putU16(std::string& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void putU32(std::string& b, size_t at, uint32_t v) {
  putU16(b, at, v & 0xFFFF);
  putU16(b, at + 2, v >> 16);
}

// The resource section at address 0x1000: three directory levels, one data entry, the block.
inline std::string resourceSection(std::string_view block) {
  std::string r(0x58, '\0');
  auto directory = [&](size_t at, uint32_t id, uint32_t target) {
    putU16(r, at + 14, 1);  // one id entry
    putU32(r, at + 16, id);
    putU32(r, at + 20, target);
  };
  directory(0x00, 16, 0x80000000u | 0x18);
  directory(0x18, 1, 0x80000000u | 0x30);
  directory(0x30, 0x409, 0x48);
  putU32(r, 0x48, 0x1000 + 0x58);
  putU32(r, 0x4C, static_cast<uint32_t>(block.size()));
  r.append(block);
  return r;
}

inline std::string peWithVersionBlock(std::string_view block) {
  const std::string section = resourceSection(block);
  std::string f(0x200, '\0');
  f[0] = 'M';
  f[1] = 'Z';
  putU32(f, 0x3C, 0x40);
  f.replace(0x40, 4, std::string("PE\0\0", 4));
  const size_t coff = 0x44;
  putU16(f, coff, 0x14C);       // i386
  putU16(f, coff + 2, 1);       // one section
  putU16(f, coff + 16, 0xE0);   // optional header size
  putU16(f, coff + 18, 0x2102);
  const size_t opt = coff + 20;
  putU16(f, opt, 0x10B);        // PE32
  putU32(f, opt + 92, 16);      // data directories
  putU32(f, opt + 96 + 16, 0x1000);
  putU32(f, opt + 96 + 20, static_cast<uint32_t>(section.size()));
  const size_t table = opt + 0xE0;
  f.replace(table, 5, ".rsrc");
  putU32(f, table + 8, static_cast<uint32_t>(section.size()));
  putU32(f, table + 12, 0x1000);
  putU32(f, table + 16, static_cast<uint32_t>(section.size()));
  putU32(f, table + 20, 0x200);
  f.resize(0x200);
  f += section;
  return f;
}

}  // namespace zrv::test
