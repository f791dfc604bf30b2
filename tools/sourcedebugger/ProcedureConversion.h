// The source debugger's conversion of one Visual Basic procedure: an error handler that hands
// every run-time error with the module, the procedure and the number of the last statement reached
// to the project's hErrorHandler, and before each statement but the first a line that keeps that
// number in vErrIns.
//
// Texts are 1252 bytes; the template's euro signs are the byte 0x80. A procedure marked
// "'# NO ERROR HANDLER", or one that already holds the handler, comes back unchanged, so a
// converted project converts to itself.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zrv::urvane {

inline constexpr const char* kCrLf = "\r\n";

// The 15 template lines, each followed by CR LF, with <MODULE>, <PROC> and <TYPE> to fill in.
std::string errorTemplate();

// The run of blanks and TABs at the start of the line.
std::string hIntend(const std::string& pRow);
// The line up to the first apostrophe outside double quotes.
std::string hCutComment(const std::string& pString);
bool hIsLeft(const std::string& pText, const std::string& pLeft);
bool hIsRight(const std::string& pText, const std::string& pRight);

// The pieces of a text split at every LF, the empty piece after a final LF kept, one CR taken off
// the end of each piece.
std::vector<std::string> splitRows(const std::string& text);

// What the conversion shows while it works (the window's labels) and where it lets the window
// repaint; all empty by default.
class ConversionView {
 public:
  virtual ~ConversionView() = default;
  virtual void showRow(size_t /*row*/, size_t /*count*/) {}
  virtual void showProc(const std::string& /*text*/) {}
  virtual void showPos(size_t /*position*/, size_t /*count*/) {}
  virtual void nextRow() {}
  virtual void pump() {}
};

// A procedure whose header or end cannot be found; `what` says which.
struct ConversionFailed {
  std::string what;
};

// The converted procedure. pProc: the lines from the header to the end line, each ended by CR LF;
// pType: "Sub", "Function" or "Property"; pModule: the source file's name and extension.
std::string hGoProc(const std::string& pProc, const std::string& pType, const std::string& pModule,
                    ConversionView* view = nullptr);

// The kind of procedure whose header the line is ("Sub", "Function", "Property"), or "".
std::string procedureKind(const std::string& row);

// A whole source file: every line ended by CR LF, each recognised procedure converted. Throws
// ConversionFailed (with the procedure's header line in `what`).
std::string convertSource(const std::string& text, const std::string& pModule, ConversionView* view = nullptr);

}  // namespace zrv::urvane
