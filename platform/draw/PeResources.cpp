/*
 * Finds the icon groups of a program file and turns one of them into decoded images. readProgram
 * picks a reader by signature, and readPe and readNe each fill an IconResources with groups and
 * single icons in directory order. extractIconCount needs only the number of groups; extractIcon
 * picks one group, looks up the icons it names by number and decodes them under one pixel budget.
 * ExtractIconA sits on top with handles: it reads the file, counts, then extracts.
 */
#include "platform/draw/PeResources.h"

#include <algorithm>
#include <unordered_map>
#include <optional>

#include "platform/Error.h"
#include "platform/draw/Icon.h"
#include "platform/draw/Picture.h"
#include "platform/draw/ImageBytes.h"

namespace zrv::draw {

namespace {
namespace peres {

constexpr uint32_t kIconType = 3;
constexpr uint32_t kGroupIconType = 14;
// As for icon files: a dozen sizes is what real groups hold.
constexpr uint32_t kMaxGroupEntries = 512;

// One resource: its number (or none for a named one) and where its bytes lie in the file.
struct Resource {
  std::optional<uint32_t> id;
  Bytes bytes;
};

// The icon groups and the single icons of a program file, in directory order.
struct IconResources {
  std::vector<Resource> groups;
  std::vector<Resource> icons;
};

// ---- PE ----------------------------------------------------------------------------------

struct Section {
  uint32_t va;
  uint32_t span;
  uint32_t raw;
  uint32_t rawSize;
};

// readPe fills this in stages: sections first, then the root offset and size that bound every walk
// through the tree. The view is held by reference, so it must outlive the PeFile.
struct PeFile {
  const ByteView& in;
  std::vector<Section> sections;
  uint64_t rootOffset = 0;  // file offset of the resource directory
  uint64_t rootSize = 0;

  // File bytes of [rva, rva + size) when a section holds them all.
  Bytes at(uint32_t rva, uint32_t size) const {
    for (const Section& s : sections) {
      // Testing rva < s.va first keeps the unsigned subtraction from wrapping. With va 0x1000 and
      // raw 0x400, rva 0x1234 lies 0x234 into the section, which is file offset 0x634.
      if (rva < s.va || rva - s.va >= s.span) continue;
      uint64_t inSection = rva - s.va;
      // The span may be larger than what the file stores, so a range reaching past rawSize has no
      // file bytes and gives an empty result.
      if (inSection + size > s.rawSize) return {};
      return in.slice(uint64_t{s.raw} + inSection, size);
    }
    return {};
  }
};

// The entries of one resource directory: (name or id, offset field).
struct DirEntry {
  std::optional<uint32_t> id;
  uint32_t target;  // high bit set: a subdirectory, else a data entry; offset from the root
};

// A directory has a 16-byte header, ending in the counts of named and of numbered entries, then 8
// bytes per entry: entry 2 has its name at 32 and its target at 36. If the file ends early, the
// entries read so far are returned.
std::vector<DirEntry> readDirectory(const PeFile& pe, uint64_t offsetInRoot, uint32_t maxEntries = UINT32_MAX) {
  std::vector<DirEntry> out;
  if (offsetInRoot >= pe.rootSize) return out;
  const uint64_t at = pe.rootOffset + offsetInRoot;
  auto named = pe.in.u16(at + 12), ids = pe.in.u16(at + 14);
  if (!named || !ids) return out;
  const uint32_t count = std::min(uint32_t{*named} + *ids, maxEntries);
  for (uint32_t i = 0; i < count; ++i) {
    auto name = pe.in.u32(at + 16 + 8 * uint64_t{i}), target = pe.in.u32(at + 20 + 8 * uint64_t{i});
    if (!name || !target) break;
    DirEntry e;
    if (!(*name & 0x80000000u)) e.id = *name;
    e.target = *target;
    out.push_back(e);
  }
  return out;
}

// The bytes of a resource's first language.
Bytes firstLanguageData(const PeFile& pe, uint32_t target) {
  if (!(target & 0x80000000u)) return {};
  std::vector<DirEntry> langs = readDirectory(pe, target & 0x7FFFFFFFu, 1);
  if (langs.empty() || (langs[0].target & 0x80000000u)) return {};
  uint64_t entry = langs[0].target;
  // A data entry is 16 bytes and must lie wholly inside the root. Its first field is an RVA, not
  // an offset from the root like the tree's own links, so it has to go through at().
  if (entry + 16 > pe.rootSize) return {};
  auto rva = pe.in.u32(pe.rootOffset + entry), size = pe.in.u32(pe.rootOffset + entry + 4);
  if (!rva || !size) return {};
  return pe.at(*rva, *size);
}

// Gives nullopt when the headers or the resource root cannot be read, but empty lists when the
// root is readable and holds no icons.
std::optional<IconResources> readPe(const ByteView& in, uint64_t pe) {
  auto sectionCount = in.u16(pe + 6), optionalSize = in.u16(pe + 20);
  const uint64_t opt = pe + 24;
  auto magic = in.u16(opt);
  if (!sectionCount || !optionalSize || !magic) return std::nullopt;
  uint64_t dirs = 0;
  uint64_t dirCountAt = 0;
  // The two optional headers differ in the width of some fields, which puts the directory table 16
  // bytes further on in the second.
  if (*magic == 0x10B) {
    dirCountAt = opt + 92;
    dirs = opt + 96;
  } else if (*magic == 0x20B) {
    dirCountAt = opt + 108;
    dirs = opt + 112;
  } else {
    return std::nullopt;
  }
  auto dirCount = in.u32(dirCountAt);
  // Resources are the third directory at 8 bytes each, so at least three must be declared and 24
  // bytes must fit in the optional header.
  if (!dirCount || *dirCount < 3 || dirs + 24 > opt + *optionalSize) return std::nullopt;
  auto resRva = in.u32(dirs + 16), resSize = in.u32(dirs + 20);
  if (!resRva || !resSize || *resRva == 0) return std::nullopt;

  PeFile file{in, {}, 0, 0};
  const uint64_t table = opt + *optionalSize;
  for (uint32_t i = 0; i < *sectionCount; ++i) {
    const uint64_t s = table + 40 * uint64_t{i};
    auto vsize = in.u32(s + 8), va = in.u32(s + 12), rawSize = in.u32(s + 16), raw = in.u32(s + 20);
    if (!vsize || !va || !rawSize || !raw) break;
    // Either size can be the larger one: 0x300 virtual and 0x400 stored bytes give a span of
    // 0x400.
    file.sections.push_back({*va, std::max(*vsize, *rawSize), *raw, *rawSize});
  }
  // The resource directory: its start must lie in a section; its size is cut to that section.
  for (const Section& s : file.sections) {
    if (*resRva < s.va || *resRva - s.va >= s.span) continue;
    uint64_t inSection = *resRva - s.va;
    // Leaving the loop here keeps rootSize at 0, which the test after the loop turns into nullopt.
    if (inSection >= s.rawSize) break;
    file.rootOffset = uint64_t{s.raw} + inSection;
    file.rootSize = std::min<uint64_t>(*resSize, s.rawSize - inSection);
    if (file.rootOffset >= in.size()) return std::nullopt;
    file.rootSize = std::min<uint64_t>(file.rootSize, in.size() - file.rootOffset);
    break;
  }
  if (file.rootSize == 0) return std::nullopt;

  // Only the first entry of each type counts, so that a file listing one large directory under many
  // types costs no more than listing it once.
  IconResources res;
  bool seenIcons = false;
  bool seenGroups = false;
  for (const DirEntry& type : readDirectory(file, 0)) {
    if (!type.id || (*type.id != kIconType && *type.id != kGroupIconType)) continue;
    if (!(type.target & 0x80000000u)) continue;
    bool& seen = *type.id == kIconType ? seenIcons : seenGroups;
    if (seen) continue;
    seen = true;
    auto& list = *type.id == kIconType ? res.icons : res.groups;
    // A name whose data cannot be reached still gets an element, with empty bytes, so the groups
    // after it keep their index.
    for (const DirEntry& name : readDirectory(file, type.target & 0x7FFFFFFFu))
      list.push_back({name.id, firstLanguageData(file, name.target)});
  }
  return res;
}

// ---- NE ----------------------------------------------------------------------------------

std::optional<IconResources> readNe(const ByteView& in, uint64_t ne) {
  auto tableOffset = in.u16(ne + 0x24);
  if (!tableOffset) return std::nullopt;
  uint64_t at = ne + *tableOffset;
  auto shift = in.u16(at);
  if (!shift || *shift > 16) return std::nullopt;
  at += 2;
  IconResources res;
  for (;;) {
    auto type = in.u16(at), count = in.u16(at + 2);
    if (!type || *type == 0 || !count) break;
    at += 8;
    // The loop header advances the position, so skipping an entry of another type still steps over
    // it and the position ends on the next block.
    for (uint32_t i = 0; i < *count; ++i, at += 12) {
      auto offset = in.u16(at), length = in.u16(at + 2), id = in.u16(at + 6);
      if (!offset || !length || !id) return res;
      if (*type != (0x8000 | kIconType) && *type != (0x8000 | kGroupIconType)) continue;
      Resource r;
      // Without the high bit the resource is named, so it stays without a number and a negative
      // index cannot find it.
      if (*id & 0x8000) r.id = *id & 0x7FFFu;
      // Offset and length count units of 1 << shift: with a shift of 4, offset 0x20 is byte 0x200.
      r.bytes = in.slice(uint64_t{*offset} << *shift, uint64_t{*length} << *shift);
      (*type == (0x8000 | kIconType) ? res.icons : res.groups).push_back(r);
    }
  }
  return res;
}

std::optional<IconResources> readProgram(Bytes file) {
  ByteView in(file);
  // 0x40 bytes are just enough to hold the 32-bit header offset read at 0x3C.
  if (file.size() < 0x40 || file[0] != 'M' || file[1] != 'Z') return std::nullopt;
  auto header = in.u32(0x3C);
  if (!header) return std::nullopt;
  auto sig = in.slice(*header, 4);
  if (sig.empty()) return std::nullopt;
  if (sig[0] == 'P' && sig[1] == 'E' && sig[2] == 0 && sig[3] == 0) return readPe(in, *header);
  if (sig[0] == 'N' && sig[1] == 'E') return readNe(in, *header);
  return std::nullopt;
}

DecodeResult failed(std::string why) {
  DecodeResult r;
  r.format = ImageFormat::Ico;
  r.failure = std::move(why);
  return r;
}

}  // namespace peres
}  // namespace

// Groups are counted without being decoded, so extractIcon can still fail for an index below this
// count.
int32_t extractIconCount(Bytes file) {
  ImageFormat f = detectFormat(file);
  if (f == ImageFormat::Ico || f == ImageFormat::Cur) return 1;
  auto res = peres::readProgram(file);
  if (!res) return 0;
  return static_cast<int32_t>(std::min<size_t>(res->groups.size(), INT32_MAX));
}

DecodeResult extractIcon(Bytes file, int32_t index, const ImageLimits& limits) {
  ImageFormat f = detectFormat(file);
  if (f == ImageFormat::Ico || f == ImageFormat::Cur) {
    if (index != 0) return peres::failed("an icon file holds one icon");
    return decodeIco(file, limits);
  }
  auto res = peres::readProgram(file);
  if (!res) return peres::failed("no program file with icons");
  const peres::Resource* group = nullptr;
  if (index >= 0) {
    if (static_cast<size_t>(index) < res->groups.size()) group = &res->groups[static_cast<size_t>(index)];
  } else {
    // Widening before the negation keeps INT32_MIN from overflowing. Index -5 looks for resource
    // number 5, and the first group with it wins.
    const uint32_t id = static_cast<uint32_t>(-static_cast<int64_t>(index));
    for (const auto& g : res->groups)
      if (g.id && *g.id == id) {
        group = &g;
        break;
      }
  }
  if (!group) return peres::failed("no icon " + std::to_string(index));

  ByteView dir(group->bytes);
  auto type = dir.u16(2), count = dir.u16(4);
  if (!type || !count || *type != 1) return peres::failed("broken icon group");
  DecodeResult result;
  result.format = ImageFormat::Ico;
  int64_t pixelsLeft = limits.maxPixels;
  std::string firstFailure;
  std::unordered_map<uint32_t, const peres::Resource*> byId;
  // emplace keeps the first icon when two share a number.
  for (const auto& r : res->icons)
    if (r.id) byId.emplace(*r.id, &r);
  for (uint32_t i = 0; i < std::min<uint32_t>(*count, peres::kMaxGroupEntries); ++i) {
    // Group entries are 14 bytes after a 6-byte header and end in the icon's number, so the first
    // number is at offset 18.
    auto id = dir.u16(6 + 14 * uint64_t{i} + 12);
    if (!id) break;
    auto found = byId.find(*id);
    if (found == byId.end() || found->second->bytes.empty()) continue;
    const peres::Resource* icon = found->second;
    // Many entries may name the same icon, so each decode gets only the pixels still unspent: a
    // 256 x 256 image takes 65536 from the rest.
    ImageLimits left = limits;
    left.maxPixels = pixelsLeft;
    if (pixelsLeft <= 0) break;
    DecodeResult one = decodeIconEntry(icon->bytes, left);
    if (!one.ok()) {
      // One unreadable size does not fail the group; its reason is reported only if no image
      // decodes at all.
      if (firstFailure.empty()) firstFailure = one.failure;
      continue;
    }
    for (Image& img : one.images) {
      pixelsLeft -= int64_t{img.width} * img.height;
      result.images.push_back(std::move(img));
    }
  }
  if (result.images.empty())
    result.failure = firstFailure.empty() ? "icon group without readable images" : "icon image: " + firstFailure;
  return result;
}

}  // namespace zrv::draw

namespace zrv::gdi {

HICON ExtractIconA(int32_t, const char* file, UINT index) {
  if (!file) return 0;
  std::vector<uint8_t> bytes;
  try {
    bytes = draw::readFileBytes(file);
  } catch (const zrv::Error&) {
    return 0;
  }
  const int32_t count = draw::extractIconCount(bytes);
  // This index asks for the number of icons instead of a handle.
  if (index == 0xFFFFFFFFu) return count;
  // With no icons the answer separates two cases: 0 for a file starting with MZ, 1 for a file of
  // another kind.
  if (count == 0) {
    const bool program = bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z';
    return program ? 0 : 1;
  }
  if (index > static_cast<UINT>(INT32_MAX)) return 0;
  draw::DecodeResult icon = draw::extractIcon(bytes, static_cast<int32_t>(index));
  if (!icon.ok()) return 0;
  // The picture's icon is its own; the caller gets a copy that outlives it.
  draw::Picture picture = draw::Picture::fromIcon(std::move(icon.images), icon.format == draw::ImageFormat::Cur);
  return CopyIcon(picture.handle());
}

}  // namespace zrv::gdi
