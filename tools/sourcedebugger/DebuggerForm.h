// The source debugger's window: it asks for a project folder, writes the debug version of the
// project into its "Converted\" subfolder and ends the program, all while it loads.
//
// Forms, classes, user controls, property pages and modules are converted line by line; the
// project file, the companion files of stored properties and every file whose name holds "_err"
// are copied unchanged. A file that cannot be read, copied or written is reported by name and
// skipped; a procedure whose header or end cannot be found is reported with its file and ends the
// run at once, without writing that file. Exit code 0 when every file was handled (also after a
// cancelled folder dialog), 1 otherwise.
#pragma once

#include <functional>
#include <string>

#include "platform/Declare.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdControls.h"
#include "tools/sourcedebugger/ProcedureConversion.h"

namespace zrv::urvane {

inline constexpr const char* kProgramTitle = "Sourcecode Wizzard";

class frm_Main : public forms::Form, private ConversionView {
  ZRV_OBJECT(frm_Main)
 public:
  frm_Main();

  forms::Label& lab_File() { return control<forms::Label>("lab_File"); }
  forms::Label& lab_Row() { return control<forms::Label>("lab_Row"); }
  forms::Label& lab_Proc() { return control<forms::Label>("lab_Proc"); }
  forms::Label& lab_Pos() { return control<forms::Label>("lab_Pos"); }

  std::string vFolder;
  std::string vTemplate;

  // What ends the program; the exit code of the run. Tests record it instead.
  std::function<void(int)> onEnd;
  // Called once per body line after the labels were set (tests picture the window there).
  std::function<void()> onRow;

  void Form_Load() override;

  // Collects the files of vFolder and hands each to hGoFile; False when one failed.
  bool hGo();
  // Copies or converts one file; False when it could not be read, copied or written.
  bool hGoFile(const std::string& pFile);

 private:
  int run();
  void report(const std::string& text);
  void showRow(size_t row, size_t count) override;
  void showProc(const std::string& text) override;
  void showPos(size_t position, size_t count) override;
  void nextRow() override;
  void pump() override;
};

}  // namespace zrv::urvane
