/*
 * Rewrites Visual Basic source so that its procedures carry an error handler and note in vErrIns
 * how far they have got. convertSource() goes through the rows, copies what lies outside
 * procedures and gathers each procedure, from its header row to its end row, into one block.
 * hGoProc() splits that block into header, body and end, and puts it together again with the
 * filled template and the numbering lines in between. Failures are thrown as ConversionFailed, and
 * the caller adds the procedure's header row to the text. The view is told about progress and has
 * no influence on the result.
 */
#include "tools/sourcedebugger/ProcedureConversion.h"

#include <algorithm>

#include "platform/Text.h"

namespace zrv::urvane {

namespace {

std::string trimBlanks(std::string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  return std::string(text.substr(first, last - first));
}

// Takes tabs as well as blanks, unlike trimBlanks(), so that a tab after "End Sub" does not hide
// the end of a procedure.
std::string trimRight(std::string_view text) {
  size_t last = text.size();
  while (last > 0 && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
  return std::string(text.substr(0, last));
}

std::string withoutChars(std::string text, std::string_view chars) {
  std::erase_if(text, [&](char c) { return chars.find(c) != std::string_view::npos; });
  return text;
}

// Goes on behind the inserted text, so a replacement that holds the searched text is not replaced
// again. `what` must not be empty: an empty text is found at every position and the loop would not
// end.
void replaceAll(std::string& text, std::string_view what, std::string_view with) {
  size_t at = 0;
  while ((at = text.find(what, at)) != std::string::npos) {
    text.replace(at, what.size(), with);
    at += with.size();
  }
}

}  // namespace

// The handler stands at the top of the procedure, so normal flow has to jump over it to
// mProcStart. On an error it passes on vErrIns, which holds the last number set in the body.
// hGoProc() fills in <MODULE>, <PROC> and <TYPE>.
std::string errorTemplate() {
  static const char* const kLines[] = {
      "    '\x80\x80\x80 Default error handler \x80\x80\x80",
      "        Dim vErrIns As Long",
      "        On Local Error GoTo mErrDebug",
      "        GoTo mProcStart",
      "mErrDebug:",
      "        Select Case hErrorHandler(Err.Description, Err.Number, Err.Source, \"<MODULE>\", \"<PROC>\", vErrIns)",
      "            Case ID_ErrorHandle_Retry: Resume",
      "            Case ID_ErrorHandle_Ignore: Resume Next",
      "            Case ID_ErrorHandle_Exit: Err.Clear: Exit <TYPE>",
      "            Case ID_ErrorHandle_End: Stop",
      "            Case ID_ErrorHandle_Stop: Stop",
      "        End Select",
      "        Stop",
      "mProcStart:",
      "    '\x80\x80\x80 Begin of procedure \x80\x80\x80",
  };
  std::string text;
  for (const char* line : kLines) {
    text += line;
    text += kCrLf;
  }
  return text;
}

std::string hIntend(const std::string& pRow) {
  // A row of nothing but blanks and tabs is returned whole.
  const size_t end = pRow.find_first_not_of(" \t");
  return end == std::string::npos ? pRow : pRow.substr(0, end);
}

std::string hCutComment(const std::string& pString) {
  bool inString = false;
  for (size_t i = 0; i < pString.size(); ++i) {
    if (pString[i] == '"') {
      // A doubled quote inside a string switches twice and leaves the state as it was, so an
      // apostrophe later in that string still does not start a comment.
      inString = !inString;
    } else if (pString[i] == '\'' && !inString) {
      return pString.substr(0, i);
    }
  }
  return pString;
}

bool hIsLeft(const std::string& pText, const std::string& pLeft) { return pText.starts_with(pLeft); }
bool hIsRight(const std::string& pText, const std::string& pRight) { return pText.ends_with(pRight); }

// Cuts at LF and drops one CR before it; a CR alone does not end a row. Text that ends with a line
// end gives a last empty row: "a", CR, LF has the rows "a" and "".
std::vector<std::string> splitRows(const std::string& text) {
  std::vector<std::string> rows;
  size_t start = 0;
  while (true) {
    const size_t lf = text.find('\n', start);
    std::string row = text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    if (!row.empty() && row.back() == '\r') row.pop_back();
    rows.push_back(std::move(row));
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return rows;
}

std::string hGoProc(const std::string& pProc, const std::string& pType, const std::string& pModule,
                    ConversionView* view) {
  // A default view stands in when none is given, so the calls below need no test for null.
  ConversionView none;
  ConversionView& show = view != nullptr ? *view : none;
  // A procedure that opts out by its comment, or already holds the template's line, comes back
  // unchanged. Converting a converted file again thus adds no second handler.
  if (upper(pProc).find("'# NO ERROR HANDLER") != std::string::npos ||
      pProc.find("On Local Error GoTo mErrDebug") != std::string::npos) {
    return pProc;
  }
  show.showProc("Analysiere Prozedur...");

  // The header ends at the first line end or colon outside parentheses once a parenthesis was
  // opened; strings are skipped, so a default value may hold ")" or ":".
  bool inString = false;
  bool opened = false;
  int depth = 0;
  std::string name;
  size_t headerLength = 0;
  for (size_t k = 0; k < pProc.size() && headerLength == 0; ++k) {
    const char c = pProc[k];
    show.showPos(k + 1, pProc.size());
    if (!inString) {
      if (c == '(') {
        opened = true;
        ++depth;
      } else if (c == ')') {
        if (--depth < 0) throw ConversionFailed{"more closing than opening parentheses in the header"};
      } else if (c == '"') {
        inString = true;
      }
    } else if (c == '"') {
      inString = false;
    } else if (c == '\r') {
      // A Visual Basic string cannot run over a line end, so an open one here means the header
      // cannot be read.
      throw ConversionFailed{"a line of the header ends inside a string"};
    }
    // Taken once, at the first opening parenthesis, and includes the words before the name:
    // "Public Sub Load(x)" gives "Public Sub Load".
    if (name.empty() && depth == 1) name = trimBlanks(std::string_view(pProc).substr(0, k));
    // The ending character belongs to the header: for "Sub A()" and a CR the length is 8. Line
    // ends between the parentheses do not count, so a parameter list may be continued over several
    // lines.
    if ((c == '\r' || c == '\n' || c == ':') && depth == 0 && opened) headerLength = k + 1;
  }
  if (headerLength == 0) throw ConversionFailed{"no end of the header"};
  std::string header = pProc.substr(0, headerLength);
  show.showProc(trimBlanks(withoutChars(header, "\r\n\t")));

  const std::string kind = upper(pType);
  const std::string upperHeader = upper(header);
  if (!upperHeader.starts_with("PRIVATE " + kind) && !upperHeader.starts_with("PUBLIC " + kind) &&
      !upperHeader.starts_with(kind)) {
    header = trimBlanks(header);
  }

  const std::string keyword = "END " + kind;
  // The last match is taken, since the body may hold the same words in a string or comment. The
  // position is used on the original text, which needs upper() to keep the length. A match inside
  // the header is refused below, as the body length would go below zero.
  const size_t endAt = upper(pProc).rfind(keyword);
  if (endAt == std::string::npos || endAt < headerLength) throw ConversionFailed{"no \"End " + pType + "\""};
  const std::string endPart = pProc.substr(endAt);

  std::string filled = errorTemplate();
  // The name goes into a string literal of the template, which a quote in it would end early.
  replaceAll(filled, "<PROC>", withoutChars(name, "\""));
  replaceAll(filled, "<MODULE>", pModule);
  replaceAll(filled, "<TYPE>", pType);

  std::vector<std::string> pieces = splitRows(pProc.substr(headerLength, endAt - headerLength));
  for (size_t i = 0; i < pieces.size(); ++i) {
    show.showPos(i + 1, pieces.size());
    // Attribute lines belong directly to the header, so they move up there before the handler
    // follows. Their emptied pieces are neither written nor counted later.
    if (pieces[i].starts_with("Attribute ")) {
      header += pieces[i] + kCrLf;
      pieces[i].clear();
    }
  }

  std::string result = header + kCrLf + filled + kCrLf;
  int32_t counter = 0;
  bool numbering = false;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::string& piece = pieces[i];
    show.showPos(i + 1, pieces.size());
    show.nextRow();
    const std::string trimmed = trimBlanks(piece);
    const std::string compact = upper(withoutChars(piece, " "));
    if (!trimmed.empty()) {
      // Counts each line that is not blank, whether or not it gets a number. The first one gets
      // none, as numbering is still off, so the second is preceded by "vErrIns = 20".
      ++counter;
      // A Case line cannot be preceded by a statement inside its Select block, and the line after
      // a continued line is part of the same statement.
      if (numbering && !compact.starts_with("CASE")) {
        result += hIntend(piece) + "vErrIns = " + std::to_string(counter * 10) + kCrLf;
      }
      result += piece + kCrLf;
      numbering = true;
    }
    // Both tests come after numbering was switched on for this line, because they switch it off
    // for the next one. After "Select Case" that also covers a comment line standing before the
    // first Case.
    if (trimmed.ends_with("_")) numbering = false;
    if (compact.starts_with("SELECTCASE")) numbering = false;
    show.pump();
  }
  // Switching error handling off in the body would disable the inserted handler too, so such a
  // line leads back to it.
  replaceAll(result, "On Local Error GoTo 0", "On Local Error Goto mErrDebug");
  return result + endPart;
}

// The blank that ends each entry keeps a row such as "Subtotal = 1" from passing for a Sub. A row
// with any other start answers the empty text and is copied as it is.
std::string procedureKind(const std::string& row) {
  static const std::pair<const char*, const char*> kHeaders[] = {
      {"PUBLIC PROPERTY ", "Property"},  {"PUBLIC SUB ", "Sub"},  {"PUBLIC FUNCTION ", "Function"},
      {"PRIVATE PROPERTY ", "Property"}, {"PRIVATE SUB ", "Sub"}, {"PRIVATE FUNCTION ", "Function"},
      {"PROPERTY ", "Property"},         {"SUB ", "Sub"},         {"FUNCTION ", "Function"},
  };
  const std::string line = upper(trimBlanks(row));
  for (const auto& [start, kind] : kHeaders) {
    if (line.starts_with(start)) return kind;
  }
  return std::string();
}

std::string convertSource(const std::string& text, const std::string& pModule, ConversionView* view) {
  ConversionView none;
  ConversionView& show = view != nullptr ? *view : none;
  const std::vector<std::string> rows = splitRows(text);
  std::string out;
  out.reserve(text.size() * 2);
  for (size_t i = 0; i < rows.size(); ++i) {
    show.showRow(i + 1, rows.size());
    const std::string kind = procedureKind(rows[i]);
    if (kind.empty()) {
      out += rows[i] + kCrLf;
      continue;
    }
    // The end line counts with blanks or a comment after it, so a note behind "End Sub" cannot
    // pull the next procedure into this one.
    const std::string endKeyword = "END " + upper(kind);
    std::string block;
    size_t end = i;
    bool found = false;
    // Starts at the header row itself, so a procedure written on one line, "Sub A(): End Sub", is
    // closed at once.
    for (; end < rows.size(); ++end) {
      block += rows[end] + kCrLf;
      if (hIsRight(trimRight(upper(hCutComment(rows[end]))), endKeyword)) {
        found = true;
        break;
      }
    }
    // Without an end row the block already holds everything down to the last row; it is written
    // unchanged and the loop is done.
    if (!found) {
      out += block;
      break;
    }
    try {
      out += hGoProc(block, kind, pModule, view);
    } catch (ConversionFailed& failed) {
      // The exception is caught by reference, so the rethrown one carries the longer text, for
      // example "Sub A: no end of the header".
      failed.what = trimBlanks(rows[i]) + ": " + failed.what;
      throw;
    }
    // Continues behind the end row, as the loop adds one more.
    i = end;
  }
  return out;
}

}  // namespace zrv::urvane
