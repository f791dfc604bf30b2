// The library's error window: what failed (the eight fields of an ErrorReport, each the caption
// of a public label), and the user's choice of how to go on, answered in vSelection as an
// enm_ErrorHandling value:
//   "&Nochmal" 4 (retry), "&Ignorieren" 5, "&Abbruch" 3, "&Zurück" 2 (exit the procedure),
//   "&Ende" 3 and "Stop!" 4, these two only after a confirming question whose "No" keeps the
//   window open.
// "&Speichern" saves the report (ErrorReport::save, "fehler.txt" in the user's documents) and
// says where in the window; it chooses nothing. The window has no close box; Esc presses
// "&Abbruch", and a close request from outside (a session ending) counts as "&Abbruch" too, so
// the caller always gets a choice once the window was up.
//
// Shown modally (showModal, or Show vbModal and then vSelection); vSelection is 0 while nothing
// was chosen and when the window could not be shown. A choice unloads the window; the object
// keeps vSelection and can be filled and shown again.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/core/ErrorReport.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdControls.h"

namespace zrv::stavik {

class frm_DialogError : public forms::Form {
  ZRV_OBJECT(frm_DialogError)
 public:
  frm_DialogError();

  int32_t vSelection = 0;

  // The labels the caller fills.
  forms::Label& lab_Application() { return control<forms::Label>("lab_Application"); }
  forms::Label& lab_AppPath() { return control<forms::Label>("lab_AppPath"); }
  forms::Label& lab_Code() { return control<forms::Label>("lab_Code"); }
  forms::Label& lab_Error() { return control<forms::Label>("lab_Error"); }
  forms::Label& lab_Instruction() { return control<forms::Label>("lab_Instruction"); }
  forms::Label& lab_Module() { return control<forms::Label>("lab_Module"); }
  forms::Label& lab_Procedure() { return control<forms::Label>("lab_Procedure"); }
  forms::Label& lab_Source() { return control<forms::Label>("lab_Source"); }

  // Sets the eight labels from a report, and reads them back as one (what "&Speichern" saves).
  void fill(const ErrorReport& report);
  ErrorReport report();
  // Shows the window modally and answers vSelection; 0 when it could not be shown.
  int32_t showModal();

  void Form_Load() override;
  void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;
  void connectControl(forms::Control& control) override;

 private:
  void choose(int32_t selection);
  void chooseAfterQuestion(int32_t selection, const std::string& question);
  void saveReport();
};

}  // namespace zrv::stavik
