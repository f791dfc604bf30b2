// File version information; see VersionInfo.h.
#include "classlib/system/VersionInfo.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "classlib/Library.h"
#include "classlib/system/VersionInfoRecord.h"
#include "platform/Error.h"

namespace zrv::stavik {

// The class library's own record: VERSION and INFO of libZRV_Stavik.so answer kVersion.
ZRV_VERSION_RECORD(kVersion.major, kVersion.minor, kVersion.revision, kLibrary);

namespace versioninfo {
namespace {

// ---- reading outside bytes: every access checked ----

struct Bytes {
  std::string_view b;
  // Tests the position before subtracting, so huge values from a damaged file cannot wrap: with
  // 100 bytes, at 96 and n 8 compares 8 with 4 and fails, where at + n could overflow.
  bool has(uint64_t at, uint64_t n) const { return at <= b.size() && n <= b.size() - at; }
  uint32_t u16(uint64_t at) const {
    if (!has(at, 2)) return 0;
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
  }
  uint32_t u32(uint64_t at) const {
    if (!has(at, 4)) return 0;
    return u16(at) | u16(at + 2) << 16;
  }
  uint64_t u64(uint64_t at) const {
    if (!has(at, 8)) return 0;
    return u32(at) | static_cast<uint64_t>(u32(at + 4)) << 32;
  }
};

// ---- Windows program files ----

constexpr uint32_t kVersionResource = 16;

struct Section {
  uint32_t address;
  uint32_t span;
  uint32_t rawOffset;
  uint32_t rawSize;
};

// Goes from the DOS header through the PE header, data directories and section table to the
// resource tree, then copies the version data out. A step that does not fit the bytes ends the
// walk with an empty string.
std::string peBlock(const Bytes& f) {
  if (!f.has(0, 64) || f.b.substr(0, 2) != "MZ") return {};
  const uint64_t pe = f.u32(0x3C);
  // The length 4 is needed because the signature ends in two zeros; built from the bare literal,
  // the view would stop after "PE".
  if (!f.has(pe, 24) || f.b.substr(pe, 4) != std::string_view("PE\0\0", 4)) return {};
  const uint64_t coff = pe + 4;
  const uint32_t sectionCount = f.u16(coff + 2);
  const uint32_t optionalSize = f.u16(coff + 16);
  const uint64_t opt = coff + 20;
  uint64_t directories = 0;
  uint32_t directoryCount = 0;
  switch (f.u16(opt)) {
    case 0x10B:
      directoryCount = f.u32(opt + 92);
      directories = opt + 96;
      break;
    case 0x20B:
      // The 64-bit header has its directories 16 bytes later than the 32-bit one, because several
      // of its fields are 8 bytes wide.
      directoryCount = f.u32(opt + 108);
      directories = opt + 112;
      break;
    default:
      return {};
  }
  // Entries are 8 bytes each and the resource table is number 2, hence offset 16 and the need for
  // at least 3 entries.
  if (directoryCount < 3 || !f.has(directories + 16, 8)) return {};
  const uint32_t resourceRva = f.u32(directories + 16);
  if (resourceRva == 0) return {};

  std::vector<Section> sections;
  const uint64_t table = opt + optionalSize;
  for (uint32_t i = 0; i < sectionCount; ++i) {
    const uint64_t s = table + uint64_t{i} * 40;
    if (!f.has(s, 40)) return {};
    const uint32_t virtualSize = f.u32(s + 8);
    const uint32_t rawSize = f.u32(s + 16);
    sections.push_back({f.u32(s + 12), std::max(virtualSize, rawSize), f.u32(s + 20), rawSize});
  }
  // The file offset of `length` bytes at an address, when one section holds them in the file.
  auto offsetOf = [&](uint32_t rva, uint64_t length) -> std::optional<uint64_t> {
    for (const Section& s : sections) {
      if (rva < s.address || rva - s.address >= s.span) continue;
      const uint64_t into = rva - s.address;
      // A section's tail may exist only in memory, without bytes in the file. With rawSize 0x200
      // and into 0x1F0, a length of 16 just fits and 17 gives nothing.
      if (into > s.rawSize || length > s.rawSize - into) return std::nullopt;
      const uint64_t at = uint64_t{s.rawOffset} + into;
      if (!f.has(at, length)) return std::nullopt;
      return at;
    }
    return std::nullopt;
  };

  const auto root = offsetOf(resourceRva, 16);
  if (!root) return {};
  // An entry of a resource directory: the one with the wanted id, or the first when id is 0.
  auto entry = [&](uint64_t directory, uint32_t id) -> std::optional<uint32_t> {
    if (!f.has(directory, 16)) return std::nullopt;
    // Named and numbered entries form one list, so both counts are added. A named entry has the
    // high bit set in its first field and so cannot match the id 16.
    const uint32_t count = f.u16(directory + 12) + f.u16(directory + 14);
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t e = directory + 16 + uint64_t{i} * 8;
      if (!f.has(e, 8)) return std::nullopt;
      if (id == 0 || f.u32(e) == id) return f.u32(e + 4);
    }
    return std::nullopt;
  };
  constexpr uint32_t kSubdirectory = 0x80000000u;
  uint64_t directory = *root;
  // Type, then name, then language; the first two lead to directories, the last to the data.
  for (uint32_t id : {kVersionResource, 0u}) {
    const auto next = entry(directory, id);
    if (!next || (*next & kSubdirectory) == 0) return {};
    // Offsets in the tree count from the resource root, not from the directory that holds the
    // entry, and the high bit is only a flag: 0x80000018 leads to root + 0x18.
    directory = *root + (*next & ~kSubdirectory);
  }
  const auto leaf = entry(directory, 0);
  if (!leaf || (*leaf & kSubdirectory) != 0) return {};
  const uint64_t data = *root + *leaf;
  if (!f.has(data, 8)) return {};
  const uint32_t size = f.u32(data + 4);
  // Unlike the tree's offsets, the data entry holds an address as the loaded program sees it, so
  // it goes through the sections again.
  const auto at = offsetOf(f.u32(data), size);
  if (!at || size == 0) return {};
  return std::string(f.b.substr(*at, size));
}

// ---- our own ELF files ----

std::string elfBlock(const Bytes& f) {
  if (!f.has(0, 64) || f.b.substr(0, 4) != "\x7F" "ELF" || f.b[5] != 1) return {};  // little-endian only
  const bool wide = f.b[4] == 2;
  if (!wide && f.b[4] != 1) return {};
  const uint64_t shoff = wide ? f.u64(0x28) : f.u32(0x20);
  const uint32_t shentsize = f.u16(wide ? 0x3A : 0x2E);
  const uint32_t shnum = f.u16(wide ? 0x3C : 0x30);
  const uint32_t shstrndx = f.u16(wide ? 0x3E : 0x32);
  // The smallest entry size allowed covers the fields header() reads, since header() checks only
  // shentsize bytes. A file with no sections also ends here, because no index is below 0.
  if (shentsize < (wide ? 0x40u : 0x28u) || shstrndx >= shnum) return {};
  struct Header {
    uint32_t name;
    uint32_t type;
    uint64_t offset;
    uint64_t size;
  };
  auto header = [&](uint32_t i) -> std::optional<Header> {
    const uint64_t h = shoff + uint64_t{i} * shentsize;
    // The test of shoff discards an h whose sum may have wrapped round; the product itself stays
    // below 2^32, as both factors come from 16-bit fields.
    if (shoff > f.b.size() || !f.has(h, shentsize)) return std::nullopt;
    if (wide) return Header{f.u32(h), f.u32(h + 4), f.u64(h + 0x18), f.u64(h + 0x20)};
    return Header{f.u32(h), f.u32(h + 4), f.u32(h + 0x10), f.u32(h + 0x14)};
  };
  constexpr uint32_t kNoBits = 8;
  const auto names = header(shstrndx);
  if (!names || names->type == kNoBits || !f.has(names->offset, names->size)) return {};
  const std::string_view nameTable = f.b.substr(names->offset, names->size);
  const std::string_view wanted(kSectionName);
  for (uint32_t i = 0; i < shnum; ++i) {
    const auto h = header(i);
    if (!h) return {};
    if (h->name >= nameTable.size()) continue;
    const std::string_view name = nameTable.substr(h->name, nameTable.find('\0', h->name) - h->name);
    if (name != wanted || h->type == kNoBits || !f.has(h->offset, h->size)) continue;
    const Bytes record{f.b.substr(h->offset, h->size)};
    if (!record.has(0, 12) || record.b.substr(0, kRecordMagic.size()) != kRecordMagic) return {};
    const uint32_t length = record.u32(8);
    if (length == 0 || !record.has(12, length)) return {};
    return std::string(record.b.substr(12, length));
  }
  return {};
}

// ---- the scan ----

// "V", 0, "e", 0 ... "n": a 16-bit word without the zero after its last letter.
std::string wideKey(std::string_view word) {
  // The word must not be empty, since pop_back needs a character. "Version" gives 13 bytes, and
  // readValue starts one byte further on to skip the missing zero.
  std::string key;
  for (char c : word) {
    key += c;
    key += '\0';
  }
  key.pop_back();
  return key;
}

// A value from the block: the 30 characters after the key (and one more), leading zeros dropped,
// up to the end mark; "0.0.0" when the window holds no end mark. A missing key counts as position
// 0, so the window then starts k characters into the block.
std::string readValue(std::string_view block, std::string_view key, std::string_view endMark) {
  const size_t found = block.find(key);
  const size_t pos = found == std::string_view::npos ? 0 : found + 1;  // 1-based
  const size_t start = pos + key.size();                                  // 0-based of pos + k + 1
  std::string_view window = start < block.size() ? block.substr(start, 30) : std::string_view();
  while (!window.empty() && window.front() == '\0') window.remove_prefix(1);
  // In a block from makeBlock with file version "1.2.3", the 16-bit key FileVersion leaves 4 zeros
  // of terminator and padding at the window's front. With these dropped, 26 bytes remain and the
  // end mark is found at 9, giving 1.2.3 once the zeros are removed. A text of 13 or more
  // characters pushes the mark out of the window and reads as "0.0.0".
  const size_t end = window.find(endMark);
  if (end == std::string_view::npos) return "0.0.0";
  return std::string(window.substr(0, end));
}

std::string withoutZeros(std::string s) {
  std::erase(s, '\0');
  return s;
}

// The part texts of a value; parts it does not hold keep what `parts` held.
void splitParts(const std::string& value, std::string (&parts)[3]) {
  // With parts holding 9, 8, 7, the value "5.1" leaves 5, 1, 7. versionNumber passes the same
  // array twice, so its second reading can inherit from the first.
  const size_t dot = value.find('.');
  if (dot == std::string::npos) {
    parts[0] = value;
    return;
  }
  parts[0] = value.substr(0, dot);
  const std::string rest = value.substr(dot + 1);
  const size_t dot2 = rest.find('.');
  if (dot2 == std::string::npos) {
    parts[1] = rest;
    return;
  }
  parts[1] = rest.substr(0, dot2);
  const std::string after = rest.substr(dot2 + 1);
  parts[2] = after.substr(0, after.find('.'));
}

}  // namespace

// Copies just the characters of the number into a buffer, so inner blanks are gone before strtod
// sees it: " 1 2.5x" becomes "12.5" and, with the half rounded to even, 12.
int32_t leadingNumber(std::string_view s) {
  std::string digits;
  size_t i = 0;
  auto skip = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  };
  skip();
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) digits += s[i++];
  bool any = false;
  bool point = false;
  for (skip(); i < s.size(); skip()) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      digits += c;
      any = true;
    } else if (c == '.' && !point) {
      digits += c;
      point = true;
    } else {
      break;
    }
    ++i;
  }
  if (!any) return 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::string exponent = "e";
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) exponent += s[j++];
    size_t k = j;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') exponent += s[k++];
    // The exponent counts only when digits follow it, so "12e" is 12, while "1D2" is passed on as
    // 1e2 and gives 100.
    if (k > j) digits += exponent;
  }
  double v = std::strtod(digits.c_str(), nullptr);
  v = std::nearbyint(v);  // the default rounding mode: halves to even
  // The range is tested before the cast, because converting a double outside int32_t is undefined;
  // "1e999" becomes infinity and ends at the maximum.
  if (!(v >= std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (!(v <= std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

namespace {

// A whole text as a 32-bit number, as the platform converts it: 13 when it is no number.
int32_t strictNumber(const std::string& s) { return Variant(s).toLong(); }

struct Triple {
  int32_t major = 0;
  int32_t minor = 0;
  int32_t revision = 0;
  bool zero() const { return major == 0 && minor == 0 && revision == 0; }
  int32_t combined() const {
    // 64 bits keep the sum from overflowing before it is clamped: 5.2.17 gives 502017, but
    // 30000.0.0 would be 3000000000 and is held at 2147483647.
    const int64_t v = int64_t{major} * 100000 + int64_t{minor} * 1000 + revision;
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
  }
};

Triple tripleOf(const std::string (&parts)[3]) {
  return Triple{leadingNumber(parts[0]), leadingNumber(parts[1]), leadingNumber(parts[2])};
}

std::string versionText(const Triple& t) {
  std::string s = std::to_string(t.major) + "." + std::to_string(t.minor);
  if (t.revision >= 1) s += "." + std::to_string(t.revision);
  return s;
}

// Lets texts such as "1, 2, 3" split like dotted ones; leadingNumber skips the blanks left in the
// parts.
std::string commasToDots(std::string s) {
  for (char& c : s) {
    if (c == ',') c = '.';
  }
  return s;
}

}  // namespace

std::string blockOf(std::string_view fileBytes) {
  const Bytes f{fileBytes};
  if (fileBytes.substr(0, 2) == "MZ") return peBlock(f);
  return elfBlock(f);
}

std::string blockOfFile(const std::string& hostFile) {
  if (hostFile.empty()) return {};
  const int fd = ::open(hostFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st {};
  std::string block;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    const size_t size = static_cast<size_t>(st.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      // The block is a copy, so it stays valid once the mapping is gone.
      block = blockOf(std::string_view(static_cast<const char*>(map), size));
      ::munmap(map, size);
    }
  }
  ::close(fd);
  return block;
}

int32_t versionNumber(std::string_view block) {
  if (block.empty()) return 0;
  std::string parts[3];
  // The 16-bit key Version also matches the end of FileVersion, so in a block from makeBlock this
  // normally reads the file version.
  const std::string first = withoutZeros(readValue(block, wideKey("Version"), std::string_view("\0\0\0", 3)));
  splitParts(first, parts);
  Triple a = tripleOf(parts);
  const std::string second = withoutZeros(readValue(block, "FileVersion", std::string_view("\0", 1)));
  // The 8-bit key is not found in 16-bit text, so readValue starts 11 bytes into the block and,
  // for makeBlock's layout, yields "V". That replaces only parts[0]: after 5.2.1 the second triple
  // is 0, 2, 1, and the larger of 502001 and 2001 wins below.
  splitParts(second, parts);
  Triple b = tripleOf(parts);
  if (b.zero()) b = a;
  if (a.zero()) a = b;
  return std::max(a.combined(), b.combined());
}

Variant info(std::string_view block, int32_t infoType) {
  if (block.empty()) return {};
  if (!((infoType >= 10 && infoType <= 14) || (infoType >= 20 && infoType <= 24))) return {};
  const std::string_view end("\0\0\0", 3);

  std::string parts[3];
  splitParts(withoutZeros(commasToDots(readValue(block, wideKey("FileVersion"), end))), parts);
  Triple file = tripleOf(parts);
  // Product starts as a copy of file, so parts its text lacks come from the file version: product
  // "7" with file 5.1.3 gives 7.1.3.
  Triple product = file;

  std::string value = withoutZeros(commasToDots(readValue(block, wideKey("ProductVersion"), end)));
  const size_t digit = value.find_first_of("0123456789");
  value.erase(0, digit == std::string::npos ? value.size() : digit);
  const size_t dot = value.find('.');
  if (dot != std::string::npos) {
    product.major = strictNumber(value.substr(0, dot));
    std::string rest = value.substr(dot + 1);
    // A trailing word is cut before the strict conversion: "2.1.5 beta" leaves "1.5", while
    // "2.1a.5" raises 13 at its minor part.
    rest = rest.substr(0, rest.find(' '));
    const size_t dot2 = rest.find('.');
    if (dot2 != std::string::npos) {
      product.minor = strictNumber(rest.substr(0, dot2));
      const std::string after = rest.substr(dot2 + 1);
      product.revision = strictNumber(after.substr(0, after.find('.')));
    } else {
      product.minor = leadingNumber(rest);
    }
  } else {
    product.major = leadingNumber(value);
  }
  // Each version stands in for the other when all its parts are 0; when both are, both stay 0.
  if (file.zero()) file = product;
  if (product.zero()) product = file;

  switch (infoType) {
    case 10: return Variant(versionText(product));
    case 11: return Variant(product.major);
    case 12: return Variant(product.minor);
    case 13: return Variant(product.revision);
    case 14: return Variant(product.combined());
    case 20: return Variant(versionText(file));
    case 21: return Variant(file.major);
    case 22: return Variant(file.minor);
    case 23: return Variant(file.revision);
    default: return Variant(file.combined());
  }
}

std::string makeBlock(std::string_view fileVersion, std::string_view productVersion, std::string_view productName,
                      std::string_view companyName) {
  auto w = std::make_unique<BlockWriter<65536>>();
  writeBlock(*w, fileVersion, productVersion, productName, companyName);
  // size() counts bytes beyond the capacity too, so this test has to come before the copy, which
  // would otherwise read past the buffer.
  if (w->size() > 65536) raise(err::InvalidCall, "version block too long");
  return std::string(reinterpret_cast<const char*>(w->bytes().data()), w->size());
}

}  // namespace versioninfo
}  // namespace zrv::stavik
