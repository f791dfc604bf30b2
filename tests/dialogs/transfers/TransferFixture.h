// What the tests of the transfer dialogs share: the dialog tests' fixture with the headless user
// reset around each test, a sidebar command pressed by a click on its button, the message boxes a
// form opens answered with their first button and recorded, and a form's description written back
// by the platform's writer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/buttons/ctl_CmdBar.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormDescription.h"
#include "platform/forms/TestDriver.h"
#include "tests/dialogs/common/DialogFixture.h"
#include "tests/support/DialogUser.h"

namespace zrv::gorvan::test {

class TransferTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    zrv::test::DialogUser::reset();
  }
  void TearDown() override {
    zrv::test::DialogUser::reset();
    DialogTest::TearDown();
  }

  // Clicks the command bar's button with the identifier pId ("OK", "ABORT", "HELP").
  static void press(forms::Form& form, const std::string& bar, const std::string& pId) {
    auto& b = form.control<kavrin::ctl_CmdBar>(bar);
    for (const kavrin::CmdBarItem& i : b.items()) {
      if (i.ID != pId) continue;
      forms::TestDriver::clickAt(form.Name() + "." + bar, (i.Left + i.Width / 2) / 15, (i.Top + i.Height / 2) / 15);
      pump();
      return;
    }
    ADD_FAILURE() << "no button " << pId << " on " << bar;
  }

  // The next message box shown: its text kept in pTexts, answered by its button of code pCode
  // (0: the first visible button).
  static void answerMessage(std::vector<std::string>& pTexts, int32_t pCode = 0) {
    zrv::test::DialogUser::answer([&pTexts, pCode](forms::Form& f, stavik::cls_Connect& block) {
      pTexts.push_back(block.TEXT()->TEXT);
      if (!f.loaded()) return;  // a watcher answered it already
      if (pCode != 0) return zrv::test::DialogUser::chooseMessage(f, pCode);
      for (int16_t i = 0; i < 3; ++i) {
        forms::Control* b = f.findControl("but_Sel", i);
        if (b == nullptr || !b->Visible()) continue;
        forms::TestDriver::click(f.Name() + ".but_Sel(" + std::to_string(i) + ")");
        return;
      }
      ADD_FAILURE() << "a message box without buttons";
    });
  }

  // The design text read and written again by the platform.
  static std::string rewritten(const std::string& design) {
    return forms::writeFormDescription(forms::readFormDescription(design));
  }
};

}  // namespace zrv::gorvan::test
