// Resource files: one record per node, written depth-first in pre-order, each with its own magic
// and version (see docs/FORMATS.md, "Engine resource files").
//
// Reading trusts nothing: every length and count is held against the bytes the stream still has
// before anything is allocated from it, the fields that a block's size follows from must agree
// with it, and nesting stops at 100 levels, so a hostile file costs no more memory or stack than
// its own size. A record refused anywhere leaves the node cleared.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/Resource.h"

namespace zrv::nerrix {

namespace {

constexpr int32_t kVersion = 1;
constexpr int kMaxDepth = 100;
// The smallest record: magic length 0, version, name length 0 and the eight fields.
constexpr int64_t kMinRecord = 4 + 4 + 4 + 8 * 4;

// Collects the small fields of many records and hands them to the stream in large writes; the
// bytes and their order are those of field-by-field writing.
class RecordWriter {
 public:
  explicit RecordWriter(QZFILE& stream) : stream_(stream) { pending_.reserve(kFlushAt + 256); }

  void put32(uint32_t v) {
    unsigned char b[4];
    std::memcpy(b, &v, 4);
    pending_.insert(pending_.end(), b, b + 4);
  }
  void bytes(const char* p, int32_t n) {
    if (n <= 0) return;
    if (n >= kFlushAt) {
      flush();
      ok_ = stream_.WRITE(p, n) && ok_;
      return;
    }
    pending_.insert(pending_.end(), p, p + n);
    if (static_cast<int32_t>(pending_.size()) >= kFlushAt) flush();
  }
  void text(const STRING& s) {
    const char* p = s.EMPTY() ? "" : s.buffer;
    auto n = static_cast<int32_t>(std::strlen(p));
    put32(static_cast<uint32_t>(n));
    bytes(p, n);
  }
  bool flush() {
    if (!pending_.empty()) ok_ = stream_.WRITE(pending_.data(), static_cast<int32_t>(pending_.size())) && ok_;
    pending_.clear();
    return ok_;
  }

 private:
  static constexpr int32_t kFlushAt = 1 << 16;
  QZFILE& stream_;
  std::vector<char> pending_;
  bool ok_ = true;
};

// Reads a file stream through a buffer, so the many small fields of a tree cost one system call
// per buffer rather than one each; large blocks go straight from the file into their node.
class BufferedInput : public QZFILE {
 public:
  // The file's length is taken once: a regular file does not change under the reader.
  explicit BufferedInput(QZFILE& file) : file_(file), fileLeft_(file.REMAINING()) { mode = 1; }
  BufferedInput(const BufferedInput&) = delete;
  BufferedInput& operator=(const BufferedInput&) = delete;
  ~BufferedInput() override = default;

  bool READ(void* bytes, int32_t n) override {
    if (n < 0) return false;
    auto* out = static_cast<char*>(bytes);
    int32_t fromBuffer = n < held() ? n : held();
    std::memcpy(out, buffer_.data() + start_, static_cast<size_t>(fromBuffer));
    start_ += fromBuffer;
    out += fromBuffer;
    n -= fromBuffer;
    if (n == 0) return true;
    if (n >= kSize) {
      fileLeft_ -= n;
      return file_.READ(out, n);
    }
    refill();
    if (n > held()) return false;
    std::memcpy(out, buffer_.data() + start_, static_cast<size_t>(n));
    start_ += n;
    return true;
  }
  bool END() override { return held() == 0 && fileLeft_ <= 0; }
  int64_t REMAINING() override { return (fileLeft_ > 0 ? fileLeft_ : 0) + held(); }

 private:
  static constexpr int32_t kSize = 1 << 16;
  int32_t held() const { return end_ - start_; }
  void refill() {
    // Takes what the file still has, up to a buffer full (a short read keeps what arrived).
    auto want = static_cast<int32_t>(fileLeft_ < kSize ? (fileLeft_ > 0 ? fileLeft_ : 0) : kSize);
    start_ = 0;
    end_ = 0;
    fileLeft_ -= want;
    if (want > 0 && file_.READ(buffer_.data(), want)) end_ = want;
  }

  QZFILE& file_;
  int64_t fileLeft_;
  std::vector<char> buffer_ = std::vector<char>(kSize);
  int32_t start_ = 0;
  int32_t end_ = 0;
};

void saveRecord(const RESOURCE& node, RecordWriter& out) {
  out.text(STRING("QZ5/RES"));
  out.put32(kVersion);
  out.text(node.name);
  out.put32(static_cast<uint32_t>(node.type));
  int32_t size = node.charData ? node.dataSize : 0;
  out.put32(static_cast<uint32_t>(size));
  out.put32(static_cast<uint32_t>(node.width));
  out.put32(static_cast<uint32_t>(node.height));
  out.put32(static_cast<uint32_t>(node.pixelCount));
  out.put32(node.param1);
  out.put32(node.param2);
  out.put32(static_cast<uint32_t>(node.childCount));
  out.bytes(node.charData, size);
  for (int32_t i = 0; i < node.childCount; ++i) saveRecord(*node.children[i], out);
}

bool read32(QZFILE& in, int32_t& v) {
  unsigned char b[4];
  if (!in.READ(b, 4)) return false;
  std::memcpy(&v, b, 4);
  return true;
}

// Reads a length-prefixed text; false when its length is negative or beyond the stream.
bool readText(QZFILE& in, std::string& text) {
  int32_t n = 0;
  if (!read32(in, n) || n < 0 || n > in.REMAINING()) return false;
  text.resize(static_cast<size_t>(n));
  return n == 0 || in.READ(text.data(), n);
}

}  // namespace

struct ResourceAccess {
  static bool load(RESOURCE& node, QZFILE& in, int depth) {
    node.CLEAR();
    std::string magic;
    int32_t version = 0;
    // The magic is not compared: files of other writers with the same layout load.
    if (!readText(in, magic) || !read32(in, version) || version != kVersion) return false;
    std::string nodeName;
    int32_t type = 0, size = 0, w = 0, h = 0, count = 0, pixels = 0, children = 0;
    int32_t p1 = 0, p2 = 0;
    if (!readText(in, nodeName) || !read32(in, type) || !read32(in, size) || !read32(in, w) || !read32(in, h) ||
        !read32(in, pixels) || !read32(in, p1) || !read32(in, p2) || !read32(in, children))
      return false;
    count = pixels;
    if (size < 0 || size > in.REMAINING() || children < 0) return false;
    if (children > (in.REMAINING() - size) / kMinRecord) return false;
    if (children > 0 && depth >= kMaxDepth) return false;
    switch (type) {
      case ID_ResType_Bitmap:
        if (w < 0 || h < 0 || int64_t{w} * h != count || int64_t{size} < int64_t{count} * 4) return false;
        break;
      case ID_ResType_String:
        if (size < 1) return false;
        break;
      case ID_ResType_Long:
        if (size != 14) return false;
        break;
      default:
        break;
    }
    node.type = type;
    node.name = nodeName.c_str();
    node.width = w;
    node.height = h;
    node.pixelCount = count;
    node.param1 = static_cast<uint32_t>(p1);
    node.param2 = static_cast<uint32_t>(p2);
    node.RESIZE(size);
    if (size && !in.READ(node.charData, size)) return false;
    if (type == ID_ResType_String && node.charData[size - 1] != 0) return false;
    if (children) {
      node.children = new RESOURCE*[static_cast<size_t>(children)]();
      for (int32_t i = 0; i < children; ++i) {
        node.children[i] = new RESOURCE();
        node.childCount = i + 1;
        if (!load(*node.children[i], in, depth + 1)) return false;
      }
    }
    return true;
  }
};

enm_ReturnCode RESOURCE::SAVE(QZFILE& stream) const {
  RecordWriter out(stream);
  saveRecord(*this, out);
  out.flush();
  return ID_Return_Done;
}

enm_ReturnCode RESOURCE::LOAD(QZFILE& stream) {
  if (ResourceAccess::load(*this, stream, 0)) return ID_Return_Done;
  CLEAR();
  return ID_Return_NotDone;
}

enm_ReturnCode RESOURCE::SAVE(const char* path) const {
  QZFILE file;
  if (!file.OPENOUTPUT(STRING(path))) return ID_Return_NotDone;
  RecordWriter out(file);
  saveRecord(*this, out);
  bool ok = out.flush();
  file.CLOSE();
  return ok ? ID_Return_Done : ID_Return_NotDone;
}

enm_ReturnCode RESOURCE::LOAD(const char* path) {
  QZFILE file;
  if (!file.OPENINPUT(STRING(path))) {
    CLEAR();
    return ID_Return_NotDone;
  }
  // A pipe cannot tell how much it still holds, so it is read field by field.
  if (file.REMAINING() == INT64_MAX) return LOAD(file);
  BufferedInput in(file);
  enm_ReturnCode result = LOAD(in);
  file.CLOSE();
  return result;
}

}  // namespace zrv::nerrix
