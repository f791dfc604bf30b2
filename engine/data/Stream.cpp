/*
 * Moves typed values between engine objects and either a POSIX descriptor or a memory block. The
 * typed operators and line readers come down to READ and WRITE, which are virtual, so the same
 * code serves files and packages. A descriptor stream must be opened first; its mode then allows
 * transfer in one direction only. A package's READ and WRITE ignore mode and keep position <=
 * length <= capacity instead. ITEM builds copying and packing on top, by storing into a package
 * and reading back.
 */
#include "engine/data/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/PathMap.h"

namespace zrv::nerrix {

namespace {

// The host path of a stream's Windows path; empty when it has none.
std::string hostPath(const STRING& path) { return path::toHost(std::string_view(path.buffer, static_cast<size_t>(path.LEN()))); }

template <typename T>
void putLittle(QZFILE& s, T v) {
  unsigned char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));  // the host is little-endian, as the encoding is
  s.WRITE(b, sizeof(T));
}

// On a short read v keeps its old value, because the bytes land in b first.
template <typename T>
void getLittle(QZFILE& s, T& v) {
  unsigned char b[sizeof(T)];
  if (s.READ(b, sizeof(T))) std::memcpy(&v, b, sizeof(T));
}

}  // namespace

// ---- QZFILE ---------------------------------------------------------------------------------

QZFILE::QZFILE(const char* path) { OPENINPUT(STRING(path)); }

QZFILE::~QZFILE() {
  if (handle != -1) ::close(handle);
}

bool QZFILE::OPENINPUT(int32_t fd) {
  CLOSE();
  if (fd < 0) return false;
  handle = fd;
  name = "Direct stream";
  mode = 1;
  return true;
}

// path must not be this stream's own name: CLOSE empties that first, and the open then fails on an
// empty path.
bool QZFILE::OPENINPUT(const STRING& path) {
  CLOSE();
  if (path.EMPTY()) return false;
  name = path;
  std::string host = hostPath(path);
  handle = host.empty() ? -1 : ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle == -1) {
    name.CLEAR();
    return false;
  }
  mode = 1;
  return true;
}

bool QZFILE::OPENOUTPUT(int32_t fd) {
  CLOSE();
  if (fd < 0) return false;
  handle = fd;
  name = "Direct stream";
  mode = 2;
  return true;
}

bool QZFILE::OPENOUTPUT(const STRING& path) {
  CLOSE();
  if (path.EMPTY()) return false;
  name = path;
  std::string host = hostPath(path);
  handle = host.empty() ? -1 : ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (handle == -1) {
    name.CLEAR();
    return false;
  }
  mode = 2;
  return true;
}

void QZFILE::CLOSE() {
  if (handle != -1) ::close(handle);
  // Without this reset a second CLOSE, or the destructor, would close the number again, which may
  // by then belong to another open file.
  handle = -1;
  mode = 0;
  name.CLEAR();
}

// Loops because the kernel may take fewer bytes than offered: of 10, perhaps 6 first, then 4 from
// p + 6. False can follow a partial write.
bool QZFILE::WRITE(const void* bytes, int32_t n) {
  if (mode != 2 || handle == -1 || n < 0) return false;
  auto* p = static_cast<const char*>(bytes);
  int32_t done = 0;
  while (done < n) {
    ssize_t w = ::write(handle, p + done, static_cast<size_t>(n - done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<int32_t>(w);
  }
  return true;
}

// True only when all n bytes arrived. On false, bytes fetched before the end or error are already
// consumed.
bool QZFILE::READ(void* bytes, int32_t n) {
  if (mode != 1 || handle == -1 || n < 0) return false;
  auto* p = static_cast<char*>(bytes);
  int32_t done = 0;
  while (done < n) {
    ssize_t r = ::read(handle, p + done, static_cast<size_t>(n - done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<int32_t>(r);
  }
  return true;
}

bool QZFILE::END() {
  if (handle == -1) return true;
  struct stat st {};
  if (::fstat(handle, &st) != 0) return true;
  off_t here = ::lseek(handle, 0, SEEK_CUR);
  if (here < 0) return S_ISREG(st.st_mode);  // a pipe cannot tell; its reads will
  return here >= st.st_size;
}

bool QZFILE::OPEN() { return handle != -1; }

int64_t QZFILE::REMAINING() {
  if (handle == -1 || mode != 1) return 0;
  struct stat st {};
  if (::fstat(handle, &st) != 0) return 0;
  if (!S_ISREG(st.st_mode)) return INT64_MAX;
  off_t here = ::lseek(handle, 0, SEEK_CUR);
  if (here < 0 || here >= st.st_size) return 0;
  return static_cast<int64_t>(st.st_size - here);
}

QZFILE& QZFILE::operator<<(bool v) {
  unsigned char b = v ? 1 : 0;
  WRITE(&b, 1);
  return *this;
}
QZFILE& QZFILE::operator<<(int32_t v) {
  putLittle(*this, v);
  return *this;
}
QZFILE& QZFILE::operator<<(uint32_t v) {
  putLittle(*this, v);
  return *this;
}
QZFILE& QZFILE::operator<<(float v) {
  putLittle(*this, v);
  return *this;
}
QZFILE& QZFILE::operator<<(double v) {
  putLittle(*this, v);
  return *this;
}
QZFILE& QZFILE::operator<<(const char* text) {
  auto n = static_cast<int32_t>(std::strlen(text));
  putLittle(*this, n);
  WRITE(text, n);
  return *this;
}
QZFILE& QZFILE::operator<<(const ITEM& item) {
  item.STORE(*this);
  return *this;
}

QZFILE& QZFILE::operator>>(bool& v) {
  unsigned char b = 0;
  if (READ(&b, 1)) v = b != 0;
  return *this;
}
QZFILE& QZFILE::operator>>(int32_t& v) {
  getLittle(*this, v);
  return *this;
}
QZFILE& QZFILE::operator>>(uint32_t& v) {
  getLittle(*this, v);
  return *this;
}
QZFILE& QZFILE::operator>>(float& v) {
  getLittle(*this, v);
  return *this;
}
QZFILE& QZFILE::operator>>(double& v) {
  getLittle(*this, v);
  return *this;
}

// Sets text to a fresh block on each path and does not free the one it pointed to before.
QZFILE& QZFILE::operator>>(char*& text) {
  int32_t n = 0;
  unsigned char b[4];
  bool ok = READ(b, 4);
  if (ok) std::memcpy(&n, b, 4);
  // Checked before anything of size n is allocated: a length of 500 with 20 bytes left in a file
  // gives the empty text.
  if (!ok || n < 0 || n > REMAINING()) {
    text = new char[1]();
    return *this;
  }
  // A stream that cannot tell its length (a pipe) is read in slices, so a false length costs no
  // more memory than the bytes that really arrive.
  std::vector<char> got;
  constexpr int32_t kSlice = 1 << 16;
  while (static_cast<int32_t>(got.size()) < n) {
    int32_t part = n - static_cast<int32_t>(got.size());
    if (part > kSlice) part = kSlice;
    size_t at = got.size();
    got.resize(at + static_cast<size_t>(part));
    if (!READ(got.data() + at, part)) {
      text = new char[1]();
      return *this;
    }
  }
  text = new char[static_cast<size_t>(n) + 1];
  if (n) std::memcpy(text, got.data(), static_cast<size_t>(n));
  text[n] = 0;
  return *this;
}

QZFILE& QZFILE::operator>>(ITEM& item) {
  item.READ(*this);
  return *this;
}

// Reads byte by byte up to the line feed and drops each carriage return. A last line without a
// line feed is delivered too. The result is true even at the end of input, so a loop over lines
// has to test END.
bool QZFILE::READLINE(STRING& line) {
  line.CLEAR();
  std::string bytes;
  char c = 0;
  while (READ(&c, 1)) {
    if (c == 10) break;
    if (c == 13) continue;
    bytes.push_back(c);
  }
  line.SET(bytes.data(), static_cast<int32_t>(bytes.size()));
  return true;
}

// buffer needs max + 1 bytes (10001 when max is 0 or less), as a zero follows the text. False
// means max bytes were stored before a line end was seen; what remains waits for the next call.
bool QZFILE::READLINE(char* buffer, int32_t max) {
  if (max <= 0) max = 10000;
  int32_t stored = 0;
  buffer[0] = 0;
  char c = 0;
  while (stored < max) {
    if (!READ(&c, 1) || c == 10) return true;
    if (c == 13) continue;
    buffer[stored++] = c;
    buffer[stored] = 0;
  }
  return false;
}

bool QZFILE::WRITELINE(const STRING& line) {
  if (mode != 2 || handle == -1) return false;
  WRITE(line.buffer, line.LEN());
  WRITE("\r\n", 2);
  return true;
}

// Consumes the whole line: "12 34" gives 12. An empty line or the end of input sets v to 0, where
// operator>> would leave it unchanged.
bool QZFILE::READLONG(int32_t& v) {
  STRING line;
  READLINE(line);
  v = line.LONG();
  return true;
}

bool QZFILE::READBOOL(bool& v) {
  STRING line;
  READLINE(line);
  v = line.BOOL();
  return true;
}

bool QZFILE::READDOUBLE(double& v) {
  STRING line;
  READLINE(line);
  v = line.DOUBLE();
  return true;
}

// Tests by opening for input, so a file that cannot be read counts as absent. The stream ends up
// closed.
bool QZFILE::EXISTS(const STRING& path) {
  STRING keep(path);  // path may be this stream's own name, which CLOSE empties
  CLOSE();
  bool found = OPENINPUT(keep);
  CLOSE();
  return found;
}

bool QZFILE::EXISTS() { return EXISTS(STRING(name)); }

// ---- QZPACKAGE ------------------------------------------------------------------------------

QZPACKAGE::QZPACKAGE(const STRING& s) { OPENINPUT(s); }

QZPACKAGE::QZPACKAGE(char* block, int32_t n) : data(block), length(n < 0 ? 0 : n), capacity(n < 0 ? 0 : n) {}

QZPACKAGE::~QZPACKAGE() { delete[] data; }

bool QZPACKAGE::OPENINPUT(int32_t) {
  position = 0;
  return true;
}

// The string is the content here, not a file name. LEN and memcpy preserve its zero bytes, which
// UNPACK relies on.
bool QZPACKAGE::OPENINPUT(const STRING& path) {
  int32_t n = path.LEN();
  char* block = n ? new char[static_cast<size_t>(n)] : nullptr;
  if (n) std::memcpy(block, path.buffer, static_cast<size_t>(n));
  delete[] data;
  data = block;
  length = capacity = n;
  position = 0;
  return true;
}

bool QZPACKAGE::OPENOUTPUT(int32_t) {
  RESIZE(0);
  position = 0;
  return true;
}

bool QZPACKAGE::OPENOUTPUT(const STRING&) { return OPENOUTPUT(0); }

void QZPACKAGE::CLOSE() {}

bool QZPACKAGE::WRITE(const void* bytes, int32_t n) {
  if (n <= 0) return true;
  // A package cannot pass the 32-bit length of the stream encoding.
  if (n > INT32_MAX - 1000 - position) return false;
  // The spare 1000 bytes avoid a reallocation per small write: a first 4-byte write makes room for
  // 1004, so 250 more fit. The check above keeps the sum within 32 bits.
  if (position + n > capacity) RESIZE(position + n + 1000);
  std::memcpy(data + position, bytes, static_cast<size_t>(n));
  position += n;
  // A write after a rewind overwrites; the content ends where the furthest write ended.
  if (position > length) length = position;
  return true;
}

// All or nothing: with length 10 and position 8, a request for 4 fails and position stays 8,
// unlike a descriptor stream.
bool QZPACKAGE::READ(void* bytes, int32_t n) {
  if (n < 0 || n > length - position) return false;
  if (n) std::memcpy(bytes, data + position, static_cast<size_t>(n));
  position += n;
  return true;
}

bool QZPACKAGE::END() { return position >= length; }

// Not a mere query as in QZFILE: it rewinds, so calling it in the middle of a transfer loses the
// place.
bool QZPACKAGE::OPEN() {
  position = 0;
  return true;
}

int64_t QZPACKAGE::REMAINING() { return length - position; }

void QZPACKAGE::RESIZE(int32_t n) {
  if (n == 0) {
    delete[] data;
    data = nullptr;
    length = capacity = 0;
  } else if (n > capacity) {
    char* block = new char[static_cast<size_t>(n)];
    if (data && length) std::memcpy(block, data, static_cast<size_t>(length));
    delete[] data;
    data = block;
    capacity = n;
  }
  if (position > length) position = length;
}

// ---- ITEM -----------------------------------------------------------------------------------

ITEM& ITEM::operator=(const ITEM& other) {
  if (&other == this) return *this;
  QZPACKAGE p;
  p.OPEN();
  // other's STORE writes and this item's READ reads, so both must handle the same fields in the
  // same order.
  other.STORE(p);
  p.CLOSE();
  p.OPEN();
  READ(p);
  return *this;
}

ITEM& ITEM::COPY(const ITEM& other) { return operator=(other); }

STRING* ITEM::PACK() const {
  QZPACKAGE p;
  STORE(p);
  return new STRING(p.data, p.length);
}

bool ITEM::UNPACK(const STRING& packed) {
  QZPACKAGE p(packed);
  READ(p);
  return true;
}

// Writes nothing, so a derived class has to override STORE and READ together for a round trip to
// carry data.
void ITEM::STORE(QZFILE&) const {}

bool ITEM::READ(QZFILE&) { return false; }

}  // namespace zrv::nerrix
