// The error report filled and shown by the component manager's error list: the column widths,
// the rows and the count line, Details without and with a selected row (by button, Escape and a
// double click), Help, only OK closing the window, and a picture of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/app/cls_ProcessErrors.h"
#include "classlib/ui/cls_Connect.h"
#include "dialogs/common/frm_DialogMessage.h"
#include "dialogs/common/frm_ProcessErrors.h"
#include "platform/forms/ListView.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/dialogs/common/DialogFixture.h"

namespace zrv::gorvan::test {
namespace {

class ErrorReport : public DialogTest {
 protected:
  struct Said {
    std::string title, text;
  };
  // Queues: the message box that comes up next is read and closed with its OK.
  void answerMessage(forms::TestDriver& d) {
    d.whenModal("frm_DialogMessage", [this](forms::Form& m) {
      auto& message = dynamic_cast<frm_DialogMessage&>(m);
      said.push_back({message.CONNECT()->DIALOG()->TITLE, message.CONNECT()->TEXT()->TEXT});
      forms::TestDriver::click("frm_DialogMessage.but_Sel(0)");
    });
  }
  static frm_ProcessErrors& report(forms::Form& f) { return dynamic_cast<frm_ProcessErrors&>(f); }
  std::vector<Said> said;
};

TEST_F(ErrorReport, FilledByTheErrorListDetailsHelpAndOnlyOkCloses) {
  auto errors = make<stavik::cls_ProcessErrors>();
  errors->add("C:\\Zrv\\a.WPU", "Zugriff verweigert", "Datei \xFC" "bersprungen", stavik::ID_ErrorCat_Error);
  errors->add("C:\\Zrv\\b.WPU", "Alte Version", "Weiter", stavik::ID_ErrorCat_Warning);
  errors->add("C:\\Zrv\\c.WPU", "Kaputt", "Gel\xF6scht", stavik::ID_ErrorCat_Error);
  errors->add("C:\\Zrv\\d.WPU", "In Ordnung", "", stavik::ID_ErrorCat_OK);
  const std::string third = errors->INFO(3);

  forms::TestDriver d;
  d.whenModal("frm_ProcessErrors", [&](forms::Form& f) {
    frm_ProcessErrors& r = report(f);
    // Columns of 0.28 and 0.72 of the list's width less 26 pixels, whole pixels each.
    const double usable = static_cast<int32_t>(r.lst_Error().Width() - DialogForm::pixelsX(26));
    EXPECT_NEAR(r.lst_Error().ColumnHeadersObject()->Item(Variant(int32_t{1}))->Width(), 0.28 * usable, 15);
    EXPECT_NEAR(r.lst_Error().ColumnHeadersObject()->Item(Variant(int32_t{2}))->Width(), 0.72 * usable, 15);
    EXPECT_EQ(r.lst_Error().ListItemsObject()->Count(), 4);
    EXPECT_EQ(r.lab_Count().Caption(), "2 Fehler, 1 Warnung/en");
    EXPECT_EQ(r.Caption(), "Fehlerbericht");
    pump();
    tick();
    pump();
    picture(f, "error-report.png");
    forms::TestDriver::click("frm_ProcessErrors.but_Details");
  });
  answerMessage(d);  // no row selected: the hint
  d.whenModal("frm_ProcessErrors", [&](forms::Form& f) {
    forms::ListView& list = report(f).lst_Error();
    list.setSelectedItem(list.ListItemsObject()->Item(Variant(int32_t{3})));
    forms::TestDriver::click("frm_ProcessErrors.but_Details");
  });
  answerMessage(d);  // entry 3
  d.whenModal("frm_ProcessErrors", [&](forms::Form& f) {
    report(f).lst_Error().setSelectedItem(nullptr);
    forms::TestDriver::keys("{ESC}");
  });
  answerMessage(d);  // Escape without a row: the hint again
  d.whenModal("frm_ProcessErrors", [&](forms::Form&) { forms::TestDriver::click("frm_ProcessErrors.but_Help"); });
  answerMessage(d);  // the quick help
  d.whenModal("frm_ProcessErrors", [&](forms::Form& f) {
    EXPECT_TRUE(f.loaded()) << "details and help leave the list open";
    forms::TestDriver::click("frm_ProcessErrors.but_OK");
  });
  errors->SHOW();
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(errors->count(), 0) << "the list empties after the window closed";

  ASSERT_EQ(said.size(), 4u);
  const std::string hint = "W\xE4hlen Sie erst eine Meldung aus der Liste aus";
  EXPECT_EQ(said[0].text, hint);
  EXPECT_EQ(said[1].title, "Details");
  EXPECT_EQ(said[1].text, third);
  EXPECT_EQ(said[2].text, hint);
  EXPECT_EQ(said[3].text.rfind("Es sind Fehler aufgetreten. In diesem Fenster", 0), 0u) << said[3].text;
}

TEST_F(ErrorReport, OnlyOkEntriesCountNothingAndTheirPicturesAreDrawn) {
  auto errors = make<stavik::cls_ProcessErrors>();
  errors->add("C:\\Zrv\\a.WPU", "Alles gut", "", stavik::ID_ErrorCat_OK);
  forms::TestDriver d;
  d.whenModal("frm_ProcessErrors", [&](forms::Form& f) {
    EXPECT_EQ(report(f).lab_Count().Caption(), "0 Fehler, 0 Warnung/en");
    forms::TestDriver::keys("{ENTER}");  // OK is the default button
  });
  errors->SHOW();
  EXPECT_TRUE(d.finished()) << d.failures();
  for (const char* key : {"error", "warning", "ok", "lt"}) EXPECT_NE(hReportListPicture(key), nullptr) << key;
  for (int i = 0; i < 3; ++i) EXPECT_NE(hReportButtonPicture(i), nullptr) << i;
}

}  // namespace
}  // namespace zrv::gorvan::test
