// The text side of an FTP control connection: replies assembled from arrivals split anywhere,
// reply codes queued in arrival order, the 227 passive-mode reply read, commands framed.
// Wire text is one character per byte; nothing here touches a socket.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zrv::stavik::ftp {

class ReplyAssembler {
 public:
  // Appends an arrival; returns the lines it completed (CR removed, blanks trimmed, empty lines
  // skipped), in order. Only the final line of a reply ("xyz text", or "xyz" alone closing a
  // multi-line reply opened by "xyz-") queues a code; the lines inside a multi-line reply do not,
  // nor does an indented line there that happens to begin with the code.
  std::vector<std::string> feed(std::string_view data);
  // The next queued code since the last clear(), 0 when none has come yet.
  int32_t takeCode();
  bool hasCode() const { return !codes_.empty(); }
  // Codes still queued, oldest first.
  const std::deque<int32_t>& pending() const { return codes_; }
  // Sending a command forgets the codes queued before it.
  void clear() { codes_.clear(); lastCode_ = 0; }
  int32_t lastCode() const { return lastCode_; }
  void setLastCode(int32_t code) { lastCode_ = code; }
  const std::string& lastReply() const { return lastReply_; }
  const std::string& partial() const { return buffer_; }

 private:
  void takeLine(std::string line, bool indented);
  std::string buffer_;
  std::deque<int32_t> codes_;
  int32_t lastCode_ = 0;
  int32_t openMulti_ = 0;  // the code of a multi-line reply still open, 0 when none
  std::string lastReply_;
};

struct PassiveAddress {
  std::string host;  // the four fields joined by "."
  int32_t port = 0;
};

// Reads a 227 reply line: the six numbers after the first "(" (from the line's start when it has
// none). Nothing when a comma is missing or a field is no number from 0 to 255.
std::optional<PassiveAddress> readPassive(std::string_view line);

// The host the data socket connects to: the reply's own host only when it equals the control
// connection's peer or allowOther is set; otherwise the peer.
std::string passiveHost(const PassiveAddress& reply, const std::string& peer, bool allowOther);

// A command line ready to send (CR LF appended); nothing when the command holds a CR or an LF,
// which would smuggle a second command onto the connection.
std::optional<std::string> frameCommand(std::string_view command);

// The console echo of a command: "> " and the command, the password of "PASS " masked.
std::string echoCommand(std::string_view command);

}  // namespace zrv::stavik::ftp
