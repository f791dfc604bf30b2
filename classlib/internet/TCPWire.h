// The TCP messaging's texts: the stream framing (a message is its content followed by the closing
// sequence, nothing else) and the request/answer layer's message texts ("KIND:[header]body").
//
// Both readers take outside input: the framer keeps at most one unfinished frame and refuses one
// that grows beyond its limit; the text splitter only cuts, never allocates beyond its input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zrv::stavik::tcp_wire {

// The frame's end marker (the library's closing sequence, 53 characters).
const std::string& closingSequence();

// Longest frame a connection assembles unless told otherwise (64 MiB).
inline constexpr size_t kDefaultMaxFrame = size_t{64} << 20;

// Cuts a byte stream at each closing sequence. Bytes come in any splits; each complete frame is
// handed out once, in stream order. A sequence split over appends is found once its end arrives.
class StreamFramer {
 public:
  explicit StreamFramer(size_t pMaxFrame = kDefaultMaxFrame) : maxFrame_(pMaxFrame) {}
  // Adds bytes and moves every frame they complete into rFrames. False when the unfinished frame
  // has grown beyond the limit (the framer is then cleared and the stream is to be dropped).
  bool append(std::string_view pBytes, std::vector<std::string>& rFrames);
  const std::string& pending() const { return buffer_; }
  void clear() { buffer_.clear(); scanned_ = 0; }

 private:
  size_t maxFrame_;
  std::string buffer_;
  size_t scanned_ = 0;  // bytes already searched without finding a sequence start
};

// The kinds of the request/answer layer's texts.
enum class Kind : uint8_t { Request, Command, Message, Confirm, Answer };

// A received text cut apart: the kind, the header text ("[" ... "]", from the first "[" to the
// first "]"; "[" alone when no "[" stands before it) and the body after the first "]".
struct SplitText {
  Kind kind;
  std::string header;
  std::string body;
};

// Nothing for a text without ":", an unknown (case-sensitive) kind word or no "]".
std::optional<SplitText> splitText(std::string_view pText);

// The eight fields of a header.
struct Header {
  int32_t id = 0;
  std::string ip;
  int32_t port = 0;
  std::string user;
  std::string module;
  std::string topic;
  bool request = false;
  bool packed = false;
};

std::string writeHeader(const Header& pHeader);
// Nothing when the text is not bracketed or has fewer than eight fields (later ones are ignored).
std::optional<Header> readHeader(std::string_view pText);

// The pieces of a text cut at every "/", each without leading and trailing blanks.
std::vector<std::string> fields(std::string_view pText);
// The leading number of a text (blanks skipped, sign, digits, fraction), rounded half to even and
// held within 32 bits; 0 when the text starts with none.
int32_t leadingNumber(std::string_view pText);

// An ANSWER's header read: the identifier and whether the body is packed.
struct AnswerHead {
  int32_t id = 0;
  bool packed = false;
};
AnswerHead readAnswerHead(std::string_view pHeader);

}  // namespace zrv::stavik::tcp_wire
