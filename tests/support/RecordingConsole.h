// A console for the FTP client's tests and benchmarks, handed to a connection as its own console
// (CONSOLE): it takes the console calls the connection makes by name and keeps every line, nothing
// drawn. PRINTTEXT follows the console control: LF dropped, the rest split at CR, each piece a line
// of its own with the row prefix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Declare.h"

namespace zrv::test {

class RecordingConsole : public Object {
  ZRV_OBJECT(RecordingConsole)
 public:
  // With pBreak a new line is started first; then pLine is appended to the last line.
  void PRINTLINE(const std::string& pLine = "", bool pBreak = true) {
    if (pBreak || lines_.empty()) lines_.emplace_back();
    lines_.back() += pLine;
  }
  void PRINTTEXT(const std::string& pText = "", bool pCR = true, const std::string& pRowPrefix = "") {
    std::string t;
    t.reserve(pText.size());
    for (char ch : pText)
      if (ch != '\n') t.push_back(ch);
    size_t start = 0;
    for (;;) {
      const size_t cr = t.find('\r', start);
      PRINTLINE(pRowPrefix + t.substr(start, cr == std::string::npos ? std::string::npos : cr - start), pCR);
      if (cr == std::string::npos) break;
      start = cr + 1;
    }
  }
  void CLEAR() { lines_.clear(); }
  int32_t BACKCOLOR = 0;

  const std::vector<std::string>& lines() const { return lines_; }
  // All lines joined by LF, for tests that look for a piece of the traffic.
  std::string text() const {
    std::string out;
    for (const auto& l : lines_) out += l + '\n';
    return out;
  }

 private:
  std::vector<std::string> lines_;
};

}  // namespace zrv::test
