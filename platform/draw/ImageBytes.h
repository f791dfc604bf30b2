// Bounds-checked little-endian reads for the picture decoders.
//
// Every field of a picture file is read through these: an offset past the end reads as absent
// rather than as whatever lies behind the input, and offsets are 64-bit so that a header's 32-bit
// numbers cannot wrap around a check.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zrv::draw {

class ByteView {
 public:
  explicit ByteView(std::span<const uint8_t> data) : data_(data) {}

  size_t size() const { return data_.size(); }
  const uint8_t* data() const { return data_.data(); }
  bool has(uint64_t offset, uint64_t count) const { return offset <= data_.size() && count <= data_.size() - offset; }

  std::optional<uint8_t> u8(uint64_t at) const {
    if (!has(at, 1)) return std::nullopt;
    return data_[at];
  }
  std::optional<uint16_t> u16(uint64_t at) const {
    if (!has(at, 2)) return std::nullopt;
    return static_cast<uint16_t>(data_[at] | (data_[at + 1] << 8));
  }
  std::optional<uint32_t> u32(uint64_t at) const {
    if (!has(at, 4)) return std::nullopt;
    return static_cast<uint32_t>(data_[at]) | (static_cast<uint32_t>(data_[at + 1]) << 8) |
           (static_cast<uint32_t>(data_[at + 2]) << 16) | (static_cast<uint32_t>(data_[at + 3]) << 24);
  }
  std::optional<int32_t> i32(uint64_t at) const {
    auto v = u32(at);
    if (!v) return std::nullopt;
    return static_cast<int32_t>(*v);
  }
  // The bytes [offset, offset + count), or an empty span when they are not all there.
  std::span<const uint8_t> slice(uint64_t offset, uint64_t count) const {
    if (!has(offset, count)) return {};
    return data_.subspan(offset, count);
  }
  // The bytes from offset to the end (empty past it).
  std::span<const uint8_t> from(uint64_t offset) const {
    if (offset >= data_.size()) return {};
    return data_.subspan(offset);
  }

 private:
  std::span<const uint8_t> data_;
};

// Little-endian writes for the encoders.
inline void putU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void putU32(std::vector<uint8_t>& out, uint32_t v) {
  putU16(out, v & 0xFFFF);
  putU16(out, v >> 16);
}

}  // namespace zrv::draw
