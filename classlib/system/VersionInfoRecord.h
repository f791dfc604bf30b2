// The version record our own ELF libraries and programs carry, built at compile time.
//
// The file tool's VERSION and INFO read Windows program files by their version resource; our
// libraries and programs carry the same block in the ELF section ".zrv.version", so one scan serves
// both and an installed library of ours compares by version like a Windows one. The section holds
// one record of kRecordSize bytes:
//
//   offset 0   8 bytes  "ZRVVERS1"
//   offset 8   4 bytes  n, the block's length, little-endian (at most kRecordSize - 12)
//   offset 12  n bytes  the block, laid out as the Windows version resource (VS_VERSIONINFO):
//                       the fixed part with the numbers, a StringFileInfo with one table
//                       "040904E4" holding CompanyName (when given), FileVersion, ProductName
//                       (when given) and ProductVersion as 16-bit texts, and a VarFileInfo
//                       with the translation 0x0409, 1252
//   the rest   zero
//
// A library embeds its record with ZRV_VERSION_RECORD(major, minor, revision, "Name") in one of
// its sources; the class library's carries kVersion of classlib/Library.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zrv::stavik::versioninfo {

inline constexpr size_t kRecordSize = 1024;
inline constexpr std::string_view kRecordMagic = "ZRVVERS1";
inline constexpr const char* kSectionName = ".zrv.version";

// Writes the nodes of a version block; bytes beyond the capacity are counted but not kept, so an
// overlong block is noticed (size() > capacity) rather than cut silently.
template <size_t Capacity>
class BlockWriter {
 public:
  constexpr void byte(uint32_t v) {
    if (n_ < Capacity) bytes_[n_] = static_cast<unsigned char>(v & 0xFF);
    ++n_;
  }
  constexpr void word(uint32_t v) {
    byte(v);
    byte(v >> 8);
  }
  constexpr void dword(uint32_t v) {
    word(v & 0xFFFF);
    word(v >> 16);
  }
  // 1252 text as 16-bit characters (the version texts are plain ASCII) with the terminator.
  constexpr void text(std::string_view s) {
    for (char c : s) word(static_cast<unsigned char>(c));
    word(0);
  }
  constexpr void align() {
    while (n_ % 4 != 0) byte(0);
  }
  // Opens a node: length (patched by close), value length, type (1 text, 0 binary), key, padding.
  constexpr size_t open(std::string_view key, uint32_t valueLength, uint32_t type) {
    const size_t at = n_;
    word(0);
    word(valueLength);
    word(type);
    text(key);
    align();
    return at;
  }
  constexpr void close(size_t at) {
    const size_t length = n_ - at;
    if (at + 1 < Capacity) {
      bytes_[at] = static_cast<unsigned char>(length & 0xFF);
      bytes_[at + 1] = static_cast<unsigned char>((length >> 8) & 0xFF);
    }
  }
  constexpr void string(std::string_view key, std::string_view value) {
    if (value.empty()) return;
    const size_t at = open(key, static_cast<uint32_t>(value.size() + 1), 1);
    text(value);
    close(at);
    align();
  }

  constexpr size_t size() const { return n_; }
  constexpr const std::array<unsigned char, Capacity>& bytes() const { return bytes_; }

 private:
  std::array<unsigned char, Capacity> bytes_{};
  size_t n_ = 0;
};

// The leading decimal number of a text and the rest after it and one ".".
constexpr uint32_t leadingPart(std::string_view& s) {
  uint32_t v = 0;
  size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + static_cast<uint32_t>(s[i++] - '0');
  if (i < s.size() && s[i] == '.') ++i;
  s.remove_prefix(i);
  return v & 0xFFFF;
}

template <size_t Capacity>
constexpr void writeBlock(BlockWriter<Capacity>& w, std::string_view fileVersion, std::string_view productVersion,
                          std::string_view productName, std::string_view companyName) {
  std::string_view f = fileVersion;
  const uint32_t fMajor = leadingPart(f), fMinor = leadingPart(f), fRevision = leadingPart(f);
  std::string_view p = productVersion;
  const uint32_t pMajor = leadingPart(p), pMinor = leadingPart(p), pRevision = leadingPart(p);

  const size_t root = w.open("VS_VERSION_INFO", 52, 0);
  w.dword(0xFEEF04BD);  // signature of the fixed part
  w.dword(0x00010000);  // its structure version
  w.dword(fMajor << 16 | fMinor);
  w.dword(fRevision << 16);
  w.dword(pMajor << 16 | pMinor);
  w.dword(pRevision << 16);
  w.dword(0x3F);     // flags mask
  w.dword(0);        // flags
  w.dword(0x40004);  // operating system: 32-bit Windows on NT
  w.dword(2);        // file type: library
  w.dword(0);        // subtype
  w.dword(0);        // date, high
  w.dword(0);        // date, low
  w.align();
  const size_t strings = w.open("StringFileInfo", 0, 1);
  const size_t table = w.open("040904E4", 0, 1);
  w.string("CompanyName", companyName);
  w.string("FileVersion", fileVersion);
  w.string("ProductName", productName);
  w.string("ProductVersion", productVersion);
  w.close(table);
  w.close(strings);
  const size_t vars = w.open("VarFileInfo", 0, 1);
  const size_t translation = w.open("Translation", 4, 0);
  w.dword(0x04E40409);
  w.close(translation);
  w.close(vars);
  w.close(root);
}

// The decimal text of a small number.
constexpr void appendNumber(std::array<char, 40>& out, size_t& n, int v) {
  char digits[12]{};
  size_t k = 0;
  do {
    digits[k++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 && k < sizeof digits);
  while (k > 0 && n < out.size()) out[n++] = digits[--k];
}

struct Record {
  std::array<unsigned char, kRecordSize> bytes{};
};

constexpr Record makeRecord(int major, int minor, int revision, std::string_view productName) {
  std::array<char, 40> text{};
  size_t n = 0;
  appendNumber(text, n, major);
  text[n++] = '.';
  appendNumber(text, n, minor);
  text[n++] = '.';
  appendNumber(text, n, revision);
  const std::string_view version(text.data(), n);

  BlockWriter<kRecordSize - 12> w;
  writeBlock(w, version, version, productName, "");
  Record r;
  for (size_t i = 0; i < kRecordMagic.size(); ++i) r.bytes[i] = static_cast<unsigned char>(kRecordMagic[i]);
  const size_t length = w.size() <= kRecordSize - 12 ? w.size() : 0;
  for (size_t i = 0; i < 4; ++i) r.bytes[8 + i] = static_cast<unsigned char>((length >> (8 * i)) & 0xFF);
  for (size_t i = 0; i < length; ++i) r.bytes[12 + i] = w.bytes()[i];
  return r;
}

}  // namespace zrv::stavik::versioninfo

// Embeds the version record of the library or program this source is linked into.
#define ZRV_VERSION_RECORD(Major, Minor, Revision, Name)                                                   \
  [[gnu::used, gnu::retain, gnu::section(".zrv.version")]] constinit const ::zrv::stavik::versioninfo::Record \
      zrv_version_record = ::zrv::stavik::versioninfo::makeRecord(Major, Minor, Revision, Name)
