// The error report: what the error window shows about a failure, as text lines, and saving it.
//
// One line per field, "Label: value", in the window's order (application, its folder, error
// number, error text, instruction, module, procedure, source), German labels like the window's;
// line breaks inside a value become blanks so each field stays one line. Lines end in CR LF and
// the text stays in the framework's code page.
//
// The report is saved as "fehler.txt" in the user's documents folder (made, owner-only, when it
// does not exist yet), never in a shared place: the text goes to a new owner-only file beside the
// old report, is flushed, and then renamed over it, so the report is always whole, always mode
// 0600, and a planted link at that name is replaced, never followed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"

namespace zrv::stavik {

struct ErrorReport {
  std::string application;  // lab_Application
  std::string appPath;      // lab_AppPath
  std::string code;         // lab_Code
  std::string error;        // lab_Error
  std::string instruction;  // lab_Instruction
  std::string module;       // lab_Module
  std::string procedure;    // lab_Procedure
  std::string source;       // lab_Source

  // The report of a caught error: the running program and its folder, the error's number, text
  // and source, and where it happened.
  static ErrorReport of(const Error& e, std::string_view module, std::string_view procedure,
                        std::string_view instruction = {});

  std::vector<std::string> lines() const;
  // The lines, each followed by CR LF.
  std::string text() const;
  // Saves text() (see above); returns the Windows path of the report. Raises the platform's file
  // errors (76 when there is no documents folder, 70, 61, 75).
  std::string save() const;

  static constexpr const char* kFileName = "fehler.txt";
};

}  // namespace zrv::stavik
