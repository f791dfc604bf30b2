/*
 * Turns the bytes of an FTP control connection into lines and reply codes, and prepares the texts
 * that go the other way. Arrivals enter through feed, which keeps an unfinished line in the buffer
 * and passes each complete one to takeLine; that decides whether the line ends a reply and queues
 * its code for takeCode. The code of an open multi-line reply is remembered between arrivals, so a
 * reply may span several calls. The functions after the assembler keep no state.
 */
#include "classlib/internet/FtpWire.h"

#include <cctype>

namespace zrv::stavik::ftp {

namespace {

bool ftpDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view ftpTrim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A field of the 227 reply: blanks, then 1 to 3 digits, then blanks; its value when 0 to 255.
std::optional<int32_t> ftpByteField(std::string_view s) {
  s = ftpTrim(s);
  // Three digits at most keep v below 1000, so the sum cannot overflow; "007" reads as 7.
  if (s.empty() || s.size() > 3) return std::nullopt;
  int32_t v = 0;
  for (char c : s) {
    if (!ftpDigit(c)) return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > 255) return std::nullopt;
  return v;
}

}  // namespace

std::vector<std::string> ReplyAssembler::feed(std::string_view data) {
  buffer_.append(data);
  std::vector<std::string> lines;
  // Work stops at the last LF; the rest waits in the buffer. "220 re" gives no line, and "ady"
  // with its line end then gives "220 ready".
  const size_t lastLf = buffer_.rfind('\n');
  if (lastLf == std::string::npos) return lines;
  size_t start = 0;
  while (start <= lastLf) {
    const size_t lf = buffer_.find('\n', start);
    std::string line;
    for (size_t i = start; i < lf; ++i)
      if (buffer_[i] != '\r') line.push_back(buffer_[i]);
    std::string_view t = ftpTrim(line);
    if (!t.empty()) {
      lines.emplace_back(t);
      // Indentation is taken from the untrimmed line because t has already lost it; t not being
      // empty guarantees that line has a first character.
      takeLine(std::string(t), line.front() == ' ');
    }
    start = lf + 1;
  }
  buffer_.erase(0, lastLf + 1);
  return lines;
}

void ReplyAssembler::takeLine(std::string line, bool indented) {
  // Every non-empty line lands here, coded or not, the inner lines of a multi-line reply included.
  lastReply_ = line;
  const bool coded = line.size() >= 3 && ftpDigit(line[0]) && ftpDigit(line[1]) && ftpDigit(line[2]);
  if (!coded) return;
  const int32_t code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
  // A bare three-digit line gets NUL: that closes an open multi-line reply, but outside one it
  // queues nothing, because a blank is required there.
  const char sep = line.size() > 3 ? line[3] : '\0';
  if (openMulti_ != 0) {
    // Inside a multi-line reply only the closing line with the opening code counts.
    if (code == openMulti_ && sep != '-' && !indented) {
      openMulti_ = 0;
      codes_.push_back(code);
      lastCode_ = code;
    }
    return;
  }
  if (sep == '-') {
    openMulti_ = code;
    return;
  }
  // Code 0 is kept out of the queue because takeCode returns 0 for an empty one.
  if (sep == ' ' && code > 0) {
    codes_.push_back(code);
    lastCode_ = code;
  }
}

int32_t ReplyAssembler::takeCode() {
  if (codes_.empty()) return 0;
  const int32_t c = codes_.front();
  codes_.pop_front();
  return c;
}

std::optional<PassiveAddress> readPassive(std::string_view line) {
  const size_t open = line.find('(');
  std::string_view rest;
  if (open != std::string_view::npos) {
    rest = line.substr(open + 1);
  } else {
    // Some servers leave out the parentheses: the numbers start at the first digit after the code.
    size_t i = line.find(' ');
    // Without a blank, rest becomes empty and the first field fails for want of a comma.
    i = i == std::string_view::npos ? line.size() : i;
    while (i < line.size() && !ftpDigit(line[i])) ++i;
    rest = line.substr(i);
  }
  int32_t f[6] = {};
  for (int i = 0; i < 6; ++i) {
    size_t end = i < 5 ? rest.find(',') : rest.find(')');
    if (end == std::string_view::npos) {
      if (i < 5) return std::nullopt;
      // A reply without the closing ")" ends its last field at the first non-digit.
      end = 0;
      while (end < rest.size() && (ftpDigit(rest[end]) || (end == 0 && rest[end] == ' '))) ++end;
    }
    auto v = ftpByteField(rest.substr(0, end));
    if (!v) return std::nullopt;
    f[i] = *v;
    rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
  }
  PassiveAddress a;
  a.host = std::to_string(f[0]) + "." + std::to_string(f[1]) + "." + std::to_string(f[2]) + "." +
           std::to_string(f[3]);
  // The port comes high byte first: fields 19 and 137 give 19 * 256 + 137 = 5001. With each field
  // at most 255, it cannot exceed 65535.
  a.port = f[4] * 256 + f[5];
  return a;
}

std::string passiveHost(const PassiveAddress& reply, const std::string& peer, bool allowOther) {
  if (reply.host == peer || allowOther) return reply.host;
  return peer;
}

std::optional<std::string> frameCommand(std::string_view command) {
  if (command.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
  std::string out(command);
  out += "\r\n";
  return out;
}

std::string echoCommand(std::string_view command) {
  if (command.substr(0, 5) == "PASS ") return "> PASS ********";
  return "> " + std::string(command);
}

}  // namespace zrv::stavik::ftp
