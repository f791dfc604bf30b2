// The user of the dialog library's resource picker in headless tests: once the picker that pOpen
// brings up is shown, the user goes to the folder of the resource path through the picker's own
// "GOTO." command, chooses that entry and presses the side bar's OK; an empty path presses Abort.
// Answers how many pickers came up. The program must have the dialog library loaded.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controls/buttons/ctl_CmdBar.h"
#include "controls/foundation/ctl_Executor.h"
#include "platform/Text.h"
#include "platform/forms/ListView.h"
#include "platform/forms/TestDriver.h"

namespace zrv::test {

inline int pickResource(const std::string& pPath, const std::function<void()>& pOpen) {
  int shown = 0;
  forms::TestDriver d;
  d.whenModal("frm_DialogFileResource", [&](forms::Form& f) {
    ++shown;
    std::string button = "ABORT";
    if (!pPath.empty()) {
      auto* commands = dynamic_cast<kavrin::ctl_Executor*>(f.findControl("exe_Commands"));
      auto* list = dynamic_cast<forms::ListView*>(f.findControl("lst_Files"));
      ASSERT_TRUE(commands && list);
      commands->DoExecute("GOTO." + pPath.substr(0, pPath.rfind('\\') + 1));
      list->ListItemsObject()->Item(Variant(upper(pPath)))->setSelected(true);
      button = "OK";
    }
    auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(f.findControl("bar_Side"));
    ASSERT_TRUE(bar);
    for (const kavrin::CmdBarItem& i : bar->items())
      if (i.ID == button)
        return forms::TestDriver::clickAt(f.Name() + ".bar_Side", (i.Left + i.Width / 2) / 15,
                                          (i.Top + i.Height / 2) / 15);
    ADD_FAILURE() << "no side bar button " << button;
  });
  pOpen();
  d.run(50);
  EXPECT_TRUE(d.finished()) << d.failures();
  return shown;
}

}  // namespace zrv::test
