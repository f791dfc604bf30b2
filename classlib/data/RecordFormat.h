// The record file's item format and the buffered bytes under it.
//
// A record file (cls_File) is a sequence of typed items, each a plain type-number line followed by
// the value's own lines, every line ended by CR LF (docs/FORMATS.md, "Record file"). This module
// holds what does not depend on the class: the text forms of values (written the same in every
// locale, read back tolerantly so files written with a "," decimal sign still read), the checks a
// reader of outside files needs, and Channel, the buffered random-access bytes of one open file
// or of a buffer in memory. The memory form lets the fuzzer and tests drive the very same reader
// as disk files without touching the disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/NumberText.h"
#include "platform/Variant.h"

namespace zrv::stavik {

namespace record {

// Arrays and objects nest at most this deep, on writing (object cycles) and on reading (hostile
// files); deeper data raises the reader's or writer's own error instead of exhausting the stack.
inline constexpr int kMaxDepth = 100;
// The fewest bytes one element item can take ("8" LF and an empty value line LF): an array whose
// elements the rest of the file cannot hold is damaged, and nothing is allocated for it.
inline constexpr int64_t kMinItemBytes = 3;

// Appends a number the way type and bound lines print it: a blank (or "-"), the digits, a blank.
void appendNumberLine(std::string& out, int64_t n);
// The whole number of a type or bound line (blanks around ignored), or nothing.
std::optional<int64_t> parseNumberLine(std::string_view line);
// Whether a type code names a value the record file can hold (scalars and one-dimensional arrays).
bool isStorableType(int64_t code);

// The text of a scalar value as its value line carries it before MODULATE or CRYPT: numbers with
// "." as decimal point and as many digits as an exact round trip needs, dates as
// "yyyy-mm-dd[ hh:nn:ss[.fff]]", Booleans "True"/"False", Empty and Null as "".
void appendValueText(std::string& out, const Variant& v);
// Reads a value of the given scalar type from its text: "," or "." as decimal point, dates in
// ISO, the locale's or the German order, Booleans as words or numbers. Raises 13 (type
// mismatch) for text that is no value of the type and 6 (overflow) for numbers out of its range.
Variant parseValue(VarType type, std::string_view text);

// Text forms shared with the property lines.
std::string doubleText(double v);
std::string singleText(float v);
std::string currencyText(Currency v);
// "&H"/"&O" texts read as Integer targets read them with ShortRadix::Int16.
std::optional<double> parseDouble(std::string_view text, numtext::ShortRadix radix = numtext::ShortRadix::Plain);
std::optional<Date> parseDate(std::string_view text);

// Buffered random-access bytes of one open file (owned descriptor) or of a memory buffer.
// Positions count from 0. Writes collect in a buffer that is written out when it fills, before any
// read, and by flush()/close(); reads come through a read-ahead buffer.
class Channel {
 public:
  Channel() = default;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  ~Channel() { closeQuietly(); }

  // Takes over an open descriptor of a regular file.
  void openFd(int fd, bool writable);
  void openMemory(std::string bytes, bool writable);
  bool isOpen() const noexcept { return open_; }
  bool writable() const noexcept { return writable_; }
  bool inMemory() const noexcept { return fd_ < 0 && open_; }

  // Writes out what is buffered (raises the platform's file error when it cannot), then closes.
  void close();
  void closeQuietly() noexcept;
  // Closes without writing out what is buffered.
  void abandon() noexcept;
  // The memory buffer's content (memory form only).
  const std::string& memory() const noexcept { return memory_; }

  int64_t pos() const noexcept { return pos_; }
  void seek(int64_t p) noexcept { pos_ = p; }
  int64_t size() const noexcept;
  int64_t remaining() const noexcept { return pos_ < size() ? size() - pos_ : 0; }
  bool atEnd() const noexcept { return pos_ >= size(); }

  // Writes at the position and moves past it. Raises 54 (bad file mode) when opened for reading
  // only, and the platform's file errors when writing out fails.
  void write(std::string_view data);
  void flush();
  // Writes out what is buffered and waits until the file's content is on the disk.
  void sync();

  // The next line without its line end (LF or CR LF; the last line may lack one); false at the
  // end. The view stays valid until the next call on the channel.
  bool readLine(std::string_view& line);
  // Up to n bytes from the position (fewer only at the end).
  std::string read(size_t n);

 private:
  // Makes the read buffer cover pos_, with at least `want` bytes where the file has them (up to
  // the buffer's size); false at the end.
  bool fill(size_t want = 0);
  void pwriteAll(int64_t at, const char* data, size_t n);

  bool open_ = false;
  bool writable_ = false;
  int fd_ = -1;
  int64_t pos_ = 0;
  int64_t fileSize_ = 0;      // size on disk as far as we know
  std::string memory_;        // the memory form's bytes
  std::string wbuf_;          // pending output
  int64_t wstart_ = 0;        // where wbuf_ goes
  std::vector<char> rbuf_;    // read-ahead of the file form
  const char* rdata_ = nullptr;
  int64_t rstart_ = 0;
  int64_t rlen_ = 0;
  size_t rahead_ = 0;         // bytes the last read-ahead asked for
  std::string scratch_;       // lines that cross the read-ahead buffer
};

}  // namespace record

}  // namespace zrv::stavik
