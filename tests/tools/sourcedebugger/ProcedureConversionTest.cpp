/*
 * Checks the conversion that gives Visual Basic procedures an error handler and statement numbers.
 * hGoProc takes one procedure, finds the end of its header, puts the filled-in template after it
 * and writes vErrIns assignments into the body, so that the handler can tell where an error arose.
 * convertSource walks a whole file, hands over the procedures it recognises and copies the rest. A
 * procedure that cannot be converted raises ConversionFailed. The tests compare exact text, line
 * ends included, so any change to the template or the spacing shows here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sourcedebugger/ProcedureConversion.h"

namespace zrv::urvane {
namespace {

// Lines joined with CR LF after each, as the file pass hands a procedure over.
std::string rows(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// Fills in the template independently of hGoProc for the expected texts. The search goes on behind
// each inserted text, so a value that contained a placeholder would not be replaced again or loop
// forever.
std::string filledTemplate(const std::string& module, const std::string& proc, const std::string& type) {
  std::string t = errorTemplate();
  for (auto [what, with] :
       {std::pair<std::string, std::string>{"<MODULE>", module}, {"<PROC>", proc}, {"<TYPE>", type}}) {
    for (size_t at = t.find(what); at != std::string::npos; at = t.find(what, at + with.size()))
      t.replace(at, what.size(), with);
  }
  return t;
}

TEST(SourceDebuggerText, SmallFunctions) {
  EXPECT_EQ(hIntend("  \t x = 1"), "  \t ");
  EXPECT_EQ(hIntend(" \t "), " \t ");
  // Only an apostrophe outside a string starts a comment, and the blank before it stays. In the
  // next case the doubled quotes keep the string open, so the apostrophe between them is text.
  EXPECT_EQ(hCutComment("x = \"it's\" ' note"), "x = \"it's\" ");
  EXPECT_EQ(hCutComment("x = \"a \"\"'\"\" b\" 'c"), "x = \"a \"\"'\"\" b\" ");
  EXPECT_EQ(hCutComment("no comment"), "no comment");
  EXPECT_TRUE(hIsLeft("Attribute x", "Attribute "));
  EXPECT_FALSE(hIsLeft("Attr", "Attribute "));
  EXPECT_TRUE(hIsRight("  END SUB", "END SUB"));
  EXPECT_FALSE(hIsRight("SUB", "END SUB"));
  // Rows end at LF with or without a CR before it. A final line end yields one more empty row, and
  // empty text yields one empty row, not none.
  EXPECT_EQ(splitRows("a\r\nb\n\r\nc\r\n"), (std::vector<std::string>{"a", "b", "", "c", ""}));
  EXPECT_EQ(splitRows(""), (std::vector<std::string>{""}));
}

TEST(SourceDebuggerText, TemplateIsFifteenLinesWithEuroBytes) {
  const std::string t = errorTemplate();
  // Fifteen lines plus the empty row after the last line end.
  EXPECT_EQ(splitRows(t).size(), 16u);
  EXPECT_TRUE(t.starts_with("    '\x80\x80\x80 Default error handler \x80\x80\x80\r\n"));
  EXPECT_NE(t.find("\r\n        Select Case hErrorHandler(Err.Description, Err.Number, Err.Source, \"<MODULE>\", "
                   "\"<PROC>\", vErrIns)\r\n"),
            std::string::npos);
  EXPECT_TRUE(t.ends_with("mProcStart:\r\n    '\x80\x80\x80 Begin of procedure \x80\x80\x80\r\n"));
}

TEST(SourceDebuggerProc, NumbersEveryStatementButTheFirst) {
  // Each body row that is not empty counts ten, comments included, and the empty row is dropped.
  // So x = 1 would be 10, which is not written for the first statement, the note gets 20 and y = 2
  // gets 30. The assignments take the indentation of the row they precede, while End Sub loses its
  // own.
  const std::string proc =
      rows({"Public Sub hDraw(ByVal pX As Long)", "    x = 1", "", "    ' note", "    y = 2", "    End Sub"});
  const std::string expected =
      "Public Sub hDraw(ByVal pX As Long)\r\r\n" + filledTemplate("frm_X.frm", "Public Sub hDraw", "Sub") + "\r\n" +
      rows({"    x = 1", "    vErrIns = 20", "    ' note", "    vErrIns = 30", "    y = 2"}) + "End Sub\r\n";
  EXPECT_EQ(hGoProc(proc, "Sub", "frm_X.frm"), expected);
}

TEST(SourceDebuggerProc, OneLineBodyAttributesAndIndentedHeader) {
  const std::string proc =
      rows({"   Function hOne() As Long", "Attribute hOne.VB_UserMemId = 0", "  hOne = 1", "End Function"});
  // Attribute rows must stay directly below the header, so the handler goes in after them. The
  // only statement is the first one and therefore gets no number.
  const std::string expected = "Function hOne() As Long\r" + rows({"Attribute hOne.VB_UserMemId = 0"}) + "\r\n" +
                               filledTemplate("m.bas", "Function hOne", "Function") + "\r\n" + rows({"  hOne = 1"}) +
                               "End Function\r\n";
  EXPECT_EQ(hGoProc(proc, "Function", "m.bas"), expected);
}

TEST(SourceDebuggerProc, SelectCaseContinuedLinesAndGoToZero) {
  const std::string proc = rows({"Private Function hPick(p As Long) As String", "  Select Case p", "    Case 1",
                                 "      hPick = \"a\" & _", "        \"b\" & _", "        \"c\"", "    Case Else",
                                 "      On Local Error GoTo 0", "  End Select", "End Function"});
  const std::string out = hGoProc(proc, "Function", "m.bas");
  // Compares only what follows the template's start label; the handler above it is checked in
  // parts below.
  const std::string body = out.substr(out.find("mProcStart:"));
  // Case rows and continuation rows count but get no assignment in front, as one there would break
  // the syntax. hPick is the third row and gets 30; its two continuations and Case Else take 40 to
  // 60, so the next statement gets 70. GoTo 0 would switch the handler off and is turned into a
  // jump to mErrDebug.
  EXPECT_EQ(body, "mProcStart:\r\n    '\x80\x80\x80 Begin of procedure \x80\x80\x80\r\n\r\n" +
                      rows({"  Select Case p", "    Case 1", "      vErrIns = 30", "      hPick = \"a\" & _",
                            "        \"b\" & _", "        \"c\"", "    Case Else", "      vErrIns = 70",
                            "      On Local Error Goto mErrDebug", "  vErrIns = 80", "  End Select"}) +
                      "End Function\r\n");
  EXPECT_NE(out.find("Exit Function\r\n"), std::string::npos);
  EXPECT_NE(out.find("\"m.bas\", \"Private Function hPick\""), std::string::npos);
}

TEST(SourceDebuggerProc, HeadersWithStringsCommentsAndColons) {
  // A default value holding ")" and ":" does not end the header.
  std::string out = hGoProc(rows({"Sub A(Optional p As String = \"x):\")", "  y", "End Sub"}), "Sub", "m.bas");
  EXPECT_TRUE(out.starts_with("Sub A(Optional p As String = \"x):\")\r\r\n")) << out;
  // A colon ends the header; the rest of its line is the first statement.
  out = hGoProc(rows({"Sub B(): x = 1", "  y = 2", "End Sub"}), "Sub", "m.bas");
  EXPECT_TRUE(out.starts_with("Sub B():\r\n")) << out;
  // The rest of the header's line counts as row one without a number, so y = 2 is the second and
  // gets 20.
  EXPECT_NE(out.find("\r\n x = 1\r\n  vErrIns = 20\r\n  y = 2\r\n"), std::string::npos) << out;
  // An unbalanced "(" in the header's comment carries the header on to the next line.
  out = hGoProc(rows({"Sub C() ' see (x", "  y = 1)", "  z = 2", "End Sub"}), "Sub", "m.bas");
  // Parentheses are counted in the comment too: the one opened there is closed only by "y = 1)",
  // which makes that row part of the header.
  EXPECT_TRUE(out.starts_with("Sub C() ' see (x\r\n  y = 1)\r\r\n")) << out;
  // Property procedures leave their handler with Exit Property.
  out = hGoProc(rows({"Public Property Get Value() As Long", "  Value = 1", "End Property"}), "Property", "c.cls");
  EXPECT_NE(out.find("Err.Clear: Exit Property\r\n"), std::string::npos);
}

TEST(SourceDebuggerProc, MarkedAndConvertedProceduresStay) {
  const std::string marked = rows({"Sub A()", "  '# no error handler", "  x = 1", "End Sub"});
  EXPECT_EQ(hGoProc(marked, "Sub", "m.bas"), marked);
  // Converting twice must not add a second handler or number the rows again, so an already
  // converted project can be run through once more.
  const std::string once = hGoProc(rows({"Sub B()", "  x = 1", "  y = 2", "End Sub"}), "Sub", "m.bas");
  EXPECT_EQ(hGoProc(once, "Sub", "m.bas"), once);
}

TEST(SourceDebuggerProc, Failures) {
  struct Case {
    const char* name;
    std::string proc;
  };
  // The header must close its parentheses exactly and not break off inside a string, and the end
  // keyword must match the type passed in: End Function does not end a Sub.
  const Case cases[] = {
      {"more closing parentheses", rows({"Sub A())", "End Sub"})},
      {"a header line ending inside a string", rows({"Sub A(Optional p = \"x", "\")", "End Sub"})},
      {"no end of the header", rows({"Sub A", "  x = 1", "End Sub"})},
      {"no end keyword", rows({"Sub A()", "  x = 1", "End Function"})},
  };
  for (const Case& c : cases) EXPECT_THROW(hGoProc(c.proc, "Sub", "m.bas"), ConversionFailed) << c.name;
}

TEST(SourceDebuggerFile, ProceduresAreFoundAndEveryLineEndsWithCrLf) {
  const std::string source =
      "Attribute VB_Name = \"mdl_A\"\n"
      "Option Explicit\n"
      "Private Declare Function GetTickCount Lib \"kernel32\" () As Long\n"
      "Friend Function F() As Long\n"
      "End Function\n"
      "Public Static Sub S()\n"
      "End Sub\n"
      "Public Sub A()\n"
      "  x = 1\n"
      "  y = 2\n"
      "End Sub ' first\n"
      "Sub B()\n"
      "  z = 3\n"
      "End Sub\n";
  const std::string out = convertSource(source, "mdl_A.bas");
  const std::vector<std::string> lines = splitRows(out);
  // "Public Sub A()" has 14 characters, so the first doubled CR lies right behind it. No earlier
  // header in the file was converted.
  EXPECT_EQ(out.find("\r\r"), out.find("Public Sub A()\r\r\n") + 14);
  // The end line with a comment ends its procedure, so B is converted on its own.
  EXPECT_NE(out.find("End Sub ' first\r\nSub B()\r\r\n"), std::string::npos) << out;
  // Had the commented end line been taken for a statement of A, it would have been the third row
  // and got 30. B starts counting afresh.
  EXPECT_EQ(out.find("vErrIns = 30"), std::string::npos);
  // Declarations and the headers the table does not know stay as they were.
  EXPECT_TRUE(
      out.starts_with("Attribute VB_Name = \"mdl_A\"\r\nOption Explicit\r\nPrivate Declare Function GetTickCount "
                      "Lib \"kernel32\" () As Long\r\nFriend Function F() As Long\r\nEnd Function\r\nPublic "
                      "Static Sub S()\r\nEnd Sub\r\n"));
  // The final line end leaves one empty line more.
  EXPECT_TRUE(out.ends_with("End Sub\r\n\r\n"));
  // The loop leaves out the last character, which the check of the file's end above covers.
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] == '\n') EXPECT_EQ(out[i - 1], '\r') << i;
  }
}

TEST(SourceDebuggerFile, AProcedureWithoutItsEndIsCopiedWithTheRest) {
  // Without any End Sub, A is not a failure here, unlike in hGoProc: both headers and their rows
  // are copied unconverted, and the last line gains its CR LF.
  const std::string source = "Sub A()\r\n  x = 1\r\nSub B()\r\n  y = 1";
  EXPECT_EQ(convertSource(source, "m.bas"), "Sub A()\r\n  x = 1\r\nSub B()\r\n  y = 1\r\n");
}

TEST(SourceDebuggerFile, AFailureNamesTheProcedure) {
  try {
    convertSource("Sub A())\r\nEnd Sub\r\n", "m.bas");
    // Reached only when nothing was thrown.
    FAIL();
  } catch (const ConversionFailed& failed) {
    // The message starts with the header row as written, then a colon and the reason, so the
    // procedure can be found in the source.
    EXPECT_TRUE(failed.what.starts_with("Sub A()): ")) << failed.what;
  }
}

}  // namespace
}  // namespace zrv::urvane
