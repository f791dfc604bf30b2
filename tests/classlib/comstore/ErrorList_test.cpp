// The error list shows its entries in the report window (or, with none, on standard error) and
// empties itself.
#include <gtest/gtest.h>

#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "tests/classlib/comstore/StoreFixture.h"
#include "tests/support/MessageBoxRecorder.h"

namespace zrv::stavik::storetest {
namespace {

using ErrorListTest = StoreFixture;

// Five entries walk through the categories: left out, warning twice, OK, and 7, which has no icon.
// The caption counts one error and two warnings, so OK and the unknown category enter neither
// number. Showing empties the list, and a second SHOW must therefore open nothing.
TEST_F(ErrorListTest, ShowFillsTheWindowRowByRowAndEmptiesTheList) {
  auto errors = make<cls_ProcessErrors>();
  dispatch::invoke(errors, "add", "C:\\store\\a.WPU", "kaputt", "nichts");  // category left out: an error
  // The literal is split after \xFC because a hex escape takes every hex digit that follows, and
  // the b of "bersprungen" is one.
  errors->add("C:\\store\\b.WPU", "Datei konnte nicht kopiert werden", "Datei wurde \xFC" "bersprungen", ID_ErrorCat_Warning);
  errors->add("c.WPU", "w2", "a2", ID_ErrorCat_Warning);
  errors->add("D:\\d.WPU", "gut", "a3", ID_ErrorCat_OK);
  errors->add("D:\\x\\e.WPU", "seltsam", "a4", 7);
  errors->SHOW();
  EXPECT_EQ(errors->count(), 0);
  ASSERT_EQ(shownReports().size(), 1u);
  const ShownReport& r = shownReports()[0];
  EXPECT_EQ(r.modal, 1);
  EXPECT_EQ(r.caption, "1 Fehler, 2 Warnung/en");
  struct Row {
    const char* text;
    const char* icon;
    const char* description;
  };
  // Rows show the file name without its folder, and "c.WPU", which has none, stays as it is. An
  // unknown category still gets a row, with an empty icon.
  const std::vector<Row> rows = {{"a.WPU", "error", "kaputt"},
                                 {"b.WPU", "warning", "Datei konnte nicht kopiert werden"},
                                 {"c.WPU", "warning", "w2"},
                                 {"d.WPU", "ok", "gut"},
                                 {"e.WPU", "", "seltsam"}};
  ASSERT_EQ(r.rows.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(r.rows[i].text, rows[i].text);
    EXPECT_EQ(r.rows[i].icon, rows[i].icon);
    EXPECT_EQ(r.rows[i].smallIcon, rows[i].icon);
    EXPECT_EQ(r.rows[i].description, rows[i].description);
    // Tags count from 1 in the order of adding: the first row has "1", the fifth "5".
    EXPECT_EQ(r.rows[i].tag, std::to_string(i + 1));
  }
  // The window's details read the full text back through the list it was given.
  EXPECT_EQ(r.rows[1].info.rfind("Datei: C:\\store\\b.WPU\rMeldung: Datei konnte nicht kopiert werden\r"
                                 "Aktion: Datei wurde \xFC" "bersprungen\rZeit: ",
                                 0),
            0u);
  // "Zeit: " has 6 characters and a time such as 12:34:56 has 8, which makes 14: the text ends
  // with the time and nothing follows it.
  EXPECT_EQ(r.rows[1].info.size(), r.rows[1].info.find("Zeit: ") + 14);

  errors->SHOW();
  EXPECT_EQ(shownReports().size(), 1u) << "an empty list shows nothing";
}

}  // namespace
}  // namespace zrv::stavik::storetest
