/*
 * Cuts a TCP byte stream into frames and takes the message texts inside them apart. A frame from
 * StreamFramer can go to splitText, whose header part suits readHeader or, for an answer,
 * readAnswerHead; both of these rely on fields and leadingNumber. Only the framer holds state
 * between calls: the unfinished frame and how far it has been searched. The text functions depend
 * on their arguments alone and report malformed input by an empty optional or by default values.
 */
#include "classlib/internet/TCPWire.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "classlib/core/sys_Global.h"

namespace zrv::stavik::tcp_wire {

const std::string& closingSequence() { return mdl_Global::hClosingSequence(); }

bool StreamFramer::append(std::string_view pBytes, std::vector<std::string>& rFrames) {
  const std::string& seq = closingSequence();
  buffer_.append(pBytes);
  size_t start = 0;
  for (;;) {
    // The search resumes where the last append left off, so a long frame arriving in small pieces
    // is not searched from its beginning each time.
    const size_t at = std::string_view(buffer_).find(seq, std::max(start, scanned_));
    if (at == std::string_view::npos) break;
    // An oversized frame drops everything buffered, but frames already added to rFrames by this
    // call stay there.
    if (at - start > maxFrame_) {
      clear();
      return false;
    }
    rFrames.emplace_back(buffer_, start, at - start);
    start = at + seq.size();
    scanned_ = start;
  }
  // Removing the finished frames moves the tail to position 0, so the search position must be
  // worked out anew. With a sequence of 53 characters and 100 left in the buffer, the next search
  // starts at 100 - 53 + 1 = 48.
  buffer_.erase(0, start);
  // The tail shorter than the sequence may be its beginning: search it again next time.
  scanned_ = buffer_.size() >= seq.size() ? buffer_.size() - seq.size() + 1 : 0;
  // Beyond the limit only the beginning of a closing sequence may stand.
  if (buffer_.size() > maxFrame_ &&
      (buffer_.size() - maxFrame_ >= seq.size() || seq.compare(0, buffer_.size() - maxFrame_, buffer_, maxFrame_) != 0)) {
    clear();
    return false;
  }
  return true;
}

std::optional<SplitText> splitText(std::string_view pText) {
  const size_t colon = pText.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view word = pText.substr(0, colon);
  Kind kind;
  if (word == "REQUEST")
    kind = Kind::Request;
  else if (word == "COMMAND")
    kind = Kind::Command;
  else if (word == "MESSAGE")
    kind = Kind::Message;
  else if (word == "CONFIRM")
    kind = Kind::Confirm;
  else if (word == "ANSWER")
    kind = Kind::Answer;
  else
    return std::nullopt;
  // The first "]" ends the header, so later ones belong to the body: "ANSWER:[7/PLAIN]a]b" gives
  // the header "[7/PLAIN]" and the body "a]b".
  const size_t close = pText.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view upTo = pText.substr(0, close + 1);
  const size_t open = upTo.find('[');
  SplitText out{kind, "[", std::string(pText.substr(close + 1))};
  if (open != std::string_view::npos) out.header.append(upTo.substr(open + 1));
  return out;
}

std::vector<std::string> fields(std::string_view pText) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    const size_t at = pText.find('/', from);
    std::string_view piece = pText.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    out.emplace_back(piece);
    // The last piece is added before returning, so even an empty text gives one piece and
    // readAnswerHead can use f[0] unchecked. "a//b" gives three, the middle one empty.
    if (at == std::string_view::npos) return out;
    from = at + 1;
  }
}

int32_t leadingNumber(std::string_view pText) {
  size_t i = 0;
  while (i < pText.size() && (pText[i] == ' ' || pText[i] == '\t')) ++i;
  bool negative = false;
  if (i < pText.size() && (pText[i] == '-' || pText[i] == '+')) negative = pText[i++] == '-';
  double value = 0;
  bool any = false;
  for (; i < pText.size() && pText[i] >= '0' && pText[i] <= '9'; ++i) {
    value = value * 10 + (pText[i] - '0');
    any = true;
  }
  if (i < pText.size() && pText[i] == '.') {
    double scale = 0.1;
    for (++i; i < pText.size() && pText[i] >= '0' && pText[i] <= '9'; ++i, scale /= 10) {
      value += (pText[i] - '0') * scale;
      any = true;
    }
  }
  // A sign or a point without digits also ends here as 0.
  if (!any) return 0;
  if (negative) value = -value;
  value = std::nearbyint(value);  // the default rounding mode rounds half to even
  // The limits are applied before the cast, since converting a double outside the range of int32_t
  // is undefined.
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

std::string writeHeader(const Header& h) {
  return "[" + std::to_string(h.id) + "/" + h.ip + "/" + std::to_string(h.port) + "/" + h.user + "/" + h.module +
         "/" + h.topic + "/" + (h.request ? "REQUEST" : "COMMAND") + "/" + (h.packed ? "PACKED" : "PLAIN") + "]";
}

std::optional<Header> readHeader(std::string_view pText) {
  if (pText.size() < 2 || pText.front() != '[' || pText.back() != ']') return std::nullopt;
  const std::vector<std::string> f = fields(pText.substr(1, pText.size() - 2));
  if (f.size() < 8) return std::nullopt;
  Header h;
  h.id = leadingNumber(f[0]);
  h.ip = f[1];
  h.port = leadingNumber(f[2]);
  h.user = f[3];
  h.module = f[4];
  h.topic = f[5];
  // Only the exact words set the flags; any other text in these two fields reads as false and does
  // not reject the header.
  h.request = f[6] == "REQUEST";
  h.packed = f[7] == "PACKED";
  return h;
}

AnswerHead readAnswerHead(std::string_view pHeader) {
  AnswerHead a;
  if (pHeader.size() < 2) return a;  // "[" alone: no text between the brackets
  const std::vector<std::string> f = fields(pHeader.substr(1, pHeader.size() - 2));
  a.id = leadingNumber(f[0]);
  a.packed = f.size() > 1 && f[1] == "PACKED";
  return a;
}

}  // namespace zrv::stavik::tcp_wire
