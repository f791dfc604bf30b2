// The dialog front's own windows, which it shows without the dialog bridge: the error report
// (ERRDEBUG), filled with the class library's file and the caller's values and kept between
// calls, and the file-in-use notice (ACCESS), each answering the button the user pressed.
#include <gtest/gtest.h>

#include <string>

#include "classlib/core/Enums.h"
#include "classlib/core/Errors.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/Dispatch.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"

namespace zrv::stavik {
namespace {

using forms::TestDriver;

class DialogFrontWindows : public ::testing::Test {
 protected:
  void SetUp() override { forms::resetFormsForTests(); }
  void TearDown() override { forms::resetFormsForTests(); }
};

TEST_F(DialogFrontWindows, ErrorReportAndFileInUseWindowsAnswerTheButtonPressed) {
  auto dialog = make<cls_Dialog>();
  TestDriver d;
  forms::Form* first = nullptr;
  std::string application, folder, code, error, instruction, module, procedure, source;
  d.whenModal("frm_DialogError", [&](forms::Form& f) {
    first = &f;
    auto caption = [&f](const char* name) { return f.control<forms::Label>(name).Caption(); };
    application = caption("lab_Application");
    folder = caption("lab_AppPath");
    code = caption("lab_Code");
    error = caption("lab_Error");
    instruction = caption("lab_Instruction");
    module = caption("lab_Module");
    procedure = caption("lab_Procedure");
    source = caption("lab_Source");
    TestDriver::click("frm_DialogError.cmd_Ignore");
  });
  EXPECT_EQ(dispatch::invoke(dialog, "ERRDEBUG", "Disk full", 61, "FILE.SAVE", "mdl_File", "SAVE", 12).toLong(),
            ID_ErrorHandle_Ignore);
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_NE(application.find("ZRV_Stavik"), std::string::npos) << application << ": the class library's own file";
  EXPECT_FALSE(folder.empty());
  EXPECT_EQ(code, "61");
  EXPECT_EQ(error, "Disk full");
  EXPECT_EQ(instruction, "12");
  EXPECT_EQ(module, "mdl_File");
  EXPECT_EQ(procedure, "SAVE");
  EXPECT_EQ(source, "FILE.SAVE");

  // The same window again, with the next call's values.
  forms::Form* second = nullptr;
  d.whenModal("frm_DialogError", [&](forms::Form& f) {
    second = &f;
    error = f.control<forms::Label>("lab_Error").Caption();
    TestDriver::click("frm_DialogError.cmd_Back");
  });
  EXPECT_EQ(dialog->ERRDEBUG("Again", 5, "X", "m", "p", 0), ID_ErrorHandle_Exit);
  EXPECT_EQ(second, first) << "one error window per dialog front, kept between calls";
  EXPECT_EQ(error, "Again");

  d.whenModal("frm_DialogAccess", [&](forms::Form&) { TestDriver::click("frm_DialogAccess.cmd_Restart"); });
  EXPECT_EQ(dispatch::invoke(dialog, "ACCESS").toLong(), ID_Access_Restart);
  EXPECT_TRUE(d.finished()) << d.failures();
}

}  // namespace
}  // namespace zrv::stavik
