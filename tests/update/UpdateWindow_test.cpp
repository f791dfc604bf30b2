/*
 * Checks the progress window's state without looking at the screen: step rows, action text,
 * progress bar and checksum display. Calls take effect only between show() and hide(), and pump
 * lets the test count the refreshes.
 */
#include "update/UpdateWindow.h"

#include <gtest/gtest.h>

namespace zrv::pellor {
namespace {

TEST(UpdateWindow, HiddenWindowChangesNothing) {
  UpdateWindow w;
  int pumped = 0;
  w.pump = [&] { ++pumped; };
  w.steps("A", "B", "", "");
  w.stepCurrent(2);
  w.stepOk();
  w.stepAbort(1);
  w.action("x", true);
  w.progress("", 1, 2);
  w.checksumStart(10);
  EXPECT_EQ(w.rows()[0].caption, "");
  EXPECT_EQ(w.current(), 0);
  EXPECT_EQ(w.actionText(), "- - -");
  EXPECT_FALSE(w.checksumVisible());
  EXPECT_EQ(pumped, 0);
}

TEST(UpdateWindow, StepsMarkersAndProgress) {
  UpdateWindow w;
  int pumped = 0;
  w.pump = [&] { ++pumped; };
  w.show();
  w.steps("A", "B", "", "");
  // Counts show() and steps() together.
  EXPECT_EQ(pumped, 5);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(w.rows()[k].label, k < 2) << k;
    EXPECT_EQ(w.rows()[k].marker, k < 2) << k;
  }
  // The arrow takes the place of the row's marker.
  w.stepCurrent(1);
  EXPECT_TRUE(w.rows()[1].arrow);
  EXPECT_FALSE(w.rows()[1].marker);
  EXPECT_TRUE(w.rows()[0].marker);
  EXPECT_FALSE(w.rows()[2].marker);
  w.stepOk(0);
  // Without an argument the current row, 1, is meant; its marker returns.
  w.stepAbort();
  EXPECT_TRUE(w.rows()[0].done);
  EXPECT_TRUE(w.rows()[1].failed);
  EXPECT_FALSE(w.rows()[1].arrow);
  EXPECT_TRUE(w.rows()[1].marker);

  struct Case {
    std::string text;
    double cur, max;
    std::string shown;
    double value;
  } cases[] = {{"", 5, 3, "3 von 3", 3}, {"", 0, 100, "0 von 100", 0}, {"eigen", 1, 2, "eigen", 1}};
  // Values are capped: 5 of 3 becomes 3. A text of its own replaces the count.
  for (const Case& c : cases) {
    w.progress(c.text, c.cur, c.max);
    EXPECT_EQ(w.progressText(), c.shown);
    EXPECT_EQ(w.barValue(), c.value);
    EXPECT_EQ(w.barMax(), c.max);
  }
  w.progress("", 0, 3);
  // 7 is capped at the maximum 3 set before.
  w.progressX("", 7);
  EXPECT_EQ(w.progressText(), "3 von 3");
  // Passing true also resets the progress.
  w.action("Lade", true);
  EXPECT_EQ(w.actionText(), "Lade");
  EXPECT_EQ(w.progressText(), "0 von 100");
  w.checksumStart(2000);
  EXPECT_TRUE(w.checksumVisible());
  w.checksumEnd();
  EXPECT_FALSE(w.checksumVisible());
  w.hide();
  w.stepOk(2);
  EXPECT_FALSE(w.rows()[2].done);
}

}  // namespace
}  // namespace zrv::pellor
