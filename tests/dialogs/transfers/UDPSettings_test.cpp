// The UDP settings window on a real settings tree: the values shown, the number rule of the boxes
// as a table (fractions to even, trailing letters, no number, "&H"), each refused range with the
// field named and nothing written, abort after edits, help, unchanged confirmation writing all
// twelve, the close box missing, the description written back unchanged, and a picture per tab.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "classlib/internet/cls_UDPConfig.h"
#include "controls/foundation/ctl_Pannel.h"
#include "dialogs/transfers/frm_UDPSettings.h"
#include "dialogs/transfers/mdl_TransferText.h"
#include "platform/Dispatch.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TabbedDialog.h"
#include "tests/dialogs/transfers/TransferFixture.h"

namespace zrv::gorvan::test {
namespace {

using zrv::test::DialogUser::answer;

// Holds one configuration that each window shown by a test edits. A test calls run with the user's
// actions, then compares the configuration, mostly through numbers, with what it was before or
// should be now.
class UDPSettings : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    // Only these four values are set; the others keep the defaults of a fresh configuration, which
    // the first test spells out, such as 1000 for the block size and 30 for the abort timeout.
    config = make<stavik::cls_UDPConfig>();
    config->SETTINGS()->SERVERIP = "10.1.2.3";
    config->SETTINGS()->SERVERPORT = 4200;
    config->SETTINGS()->CLIENTPORT = 4300;
    config->SECURITY()->DEBUGGER = true;
  }
  // Shows the window; pUser runs once it is up.
  Ref<frm_UDPSettings> run(const std::function<void(frm_UDPSettings&)>& pUser) {
    auto f = make<frm_UDPSettings>();
    f->setvNetSettings(config);
    // The answer has to be in place before SHOW, because the window is used and closed while that
    // call runs. For the same reason pUser can be captured by reference.
    answer([&pUser](forms::Form& form, stavik::cls_Connect&) { pUser(dynamic_cast<frm_UDPSettings&>(form)); });
    dispatch::invoke(f->self(), "SHOW", int32_t{1});
    // Each pUser must therefore close the window itself, by OK, ABORT or unloading it.
    EXPECT_FALSE(f->loaded());
    return f;
  }
  // The order matches the list of boxes in the first test, so the texts shown and the numbers
  // stored can be read side by side.
  std::array<int32_t, 9> numbers() const {
    const auto s = config->SETTINGS();
    const auto t = config->TRANSMISSION();
    const auto o = config->TIMEOUT();
    return {s->SERVERPORT, s->CLIENTPORT, t->MAXCOUNTER, t->MAXID, t->BLOCKSIZE, t->MAXREQUESTS, o->RESEND, o->REFRESH, o->ABORT};
  }
  Ref<stavik::cls_UDPConfig> config;
};

TEST_F(UDPSettings, ShowsTheValuesAndConfirmingUnchangedWritesThemAllBack) {
  std::string ip, texts;
  std::array<int16_t, 3> ticks{};
  bool controlBox = true;
  int16_t tab = -1;
  auto f = run([&](frm_UDPSettings& w) {
    // Everything is copied out while the window is up; the expectations run after it has closed.
    ip = w.pan_IP().TEXT();
    for (const char* n : {"txt_ServerPort", "txt_ClientPort", "txt_MaxCounter", "txt_MaxID", "txt_BlockSize",
                          "txt_Requests", "txt_TOResend", "txt_TORefresh", "txt_TOAbort"})
      texts += w.field(n).Text() + " ";
    ticks = {w.option("opt_Crypt").Value(), w.option("opt_Debug").Value(), w.option("opt_LogAll").Value()};
    controlBox = w.ControlBox();
    tab = w.tab_Register().Tab();
    // Changed behind the window's back: confirming writes every field from the boxes again.
    config->TIMEOUT()->ABORT = 77;
    config->SECURITY()->LOG = true;
    press(w, "bar_Buttons", "OK");
  });
  EXPECT_EQ(ip, "10.1.2.3");
  EXPECT_EQ(texts, "4200 4300 50000000 50000000 1000 100 5 1 30 ");
  EXPECT_EQ(ticks, (std::array<int16_t, 3>{0, 1, 0}));
  EXPECT_FALSE(controlBox);
  EXPECT_EQ(tab, 0);
  // The reference returned by run keeps the object alive after its window is gone, so the outcome
  // can still be asked for.
  EXPECT_FALSE(f->vAbort);
  EXPECT_EQ(numbers(), (std::array<int32_t, 9>{4200, 4300, 50000000, 50000000, 1000, 100, 5, 1, 30}));
  // The option read 0 when the window opened, so confirming replaces the true set meanwhile;
  // likewise the abort timeout of 77 is back at 30 in the numbers above.
  EXPECT_FALSE(config->SECURITY()->LOG);
  EXPECT_TRUE(config->SECURITY()->DEBUGGER);
  EXPECT_EQ(config->SETTINGS()->SERVERIP, "10.1.2.3");
}

// Halves go to the even neighbour, so 2.5 stores 2 and 3.5 stores 4. Blanks inside a number are
// skipped, which turns " 1 2 " into 12, and the prefixes give 16 for &H10 and 1*8+7 = 15 for &O17.
TEST_F(UDPSettings, TheBoxesReadByTheNumberRule) {
  const struct {
    const char* text;
    int32_t stored;
  } cases[] = {{"2.5", 2}, {"3.5", 4}, {"12abc", 12}, {" 1 2 ", 12}, {"&H10", 16}, {"&O17", 15}, {"1E3", 1000}, {"+7", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto f = run([&](frm_UDPSettings& w) {
      // Two boxes from different groups take the same text, which shows that ports and
      // transmission values follow one rule. Each stored value lies within the range of both.
      w.field("txt_BlockSize").setText(c.text);
      w.field("txt_ClientPort").setText(c.text);
      press(w, "bar_Buttons", "OK");
    });
    EXPECT_EQ(config->TRANSMISSION()->BLOCKSIZE, c.stored);
    EXPECT_EQ(config->SETTINGS()->CLIENTPORT, c.stored);
  }
  // No leading number stores 0, where 0 is allowed (a port: any free one).
  run([&](frm_UDPSettings& w) {
    w.field("txt_ServerPort").setText("abc");
    press(w, "bar_Buttons", "OK");
  });
  EXPECT_EQ(config->SETTINGS()->SERVERPORT, 0);
}

// The texts sit just outside the limits after conversion: 0.4 rounds to 0, "abc" reads as 0, 65536
// is one above the highest port, 2147483648 is one above the largest 32-bit number, and
// &H1FFFFFFFF needs 33 bits. A 0 is refused in these boxes although the server port accepts it.
TEST_F(UDPSettings, OutOfRangeValuesAreRefusedNamingTheFieldAndNothingIsWritten) {
  const struct {
    const char* box;
    const char* text;
    const char* named;
    int16_t tab;
  } cases[] = {
      {"txt_ServerPort", "65536", "TCP/IP-Port des Servers", 0},
      {"txt_ClientPort", "-1", "TCP/IP-Port der Clients", 0},
      {"txt_MaxCounter", "0", "Umbruch Nachrichtenz\xE4hler", 1},
      {"txt_MaxID", "abc", "Umbruch Nachrichten-ID", 1},
      {"txt_BlockSize", "0.4", "Gr\xF6sse pro \xDC" "bertragung", 1},
      {"txt_Requests", "-5", "Gleichzeitige Verbindungen", 1},
      {"txt_TOResend", "0", "Timeout - Erneut senden", 1},
      {"txt_TORefresh", "2147483648", "Timeout - Block wiederholen", 1},
      {"txt_TOAbort", "&H1FFFFFFFF", "Timeout - Server down", 1},
  };
  const auto before = numbers();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    std::vector<std::string> messages;
    bool stillOpen = false;
    int16_t tab = -1;
    run([&](frm_UDPSettings& w) {
      // Starts on a tab other than the expected one (2 for fields on tab 0, otherwise 0), so the
      // check below can pass only if the refusal switches tabs.
      w.tab_Register().setTab(c.tab == 0 ? 2 : 0);
      w.field(c.box).setText(c.text);
      // Must come before the click, since the message box opens and is answered while the click on
      // OK is still being handled.
      answerMessage(messages);
      press(w, "bar_Buttons", "OK");
      // State and tab are read before ABORT, which closes the window so that run can return.
      stillOpen = w.loaded();
      tab = w.tab_Register().Tab();
      press(w, "bar_Buttons", "ABORT");
    });
    // ASSERT, because the next line reads the first message and must not run on an empty list.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(c.named), std::string::npos) << "[" << messages[0] << "]";
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(tab, c.tab) << "the refused field's tab is shown";
    EXPECT_EQ(numbers(), before);
  }
}

TEST_F(UDPSettings, AbortAfterEditsAndHelpChangeNothing) {
  const auto before = numbers();
  bool openAfterHelp = false;
  auto f = run([&](frm_UDPSettings& w) {
    w.field("txt_ServerPort").setText("1");
    w.field("txt_TOAbort").setText("99");
    w.option("opt_Crypt").setValue(1);
    // Help is pressed with edits pending: the window must stay open, and the edits must still be
    // dropped by the abort that follows.
    press(w, "bar_Buttons", "HELP");
    openAfterHelp = w.loaded();
    press(w, "bar_Buttons", "ABORT");
  });
  EXPECT_TRUE(openAfterHelp);
  EXPECT_TRUE(f->vAbort);
  EXPECT_EQ(numbers(), before);
  EXPECT_FALSE(config->SECURITY()->CRYPT);

  // Closed by the system (no close box to click): the abort road too.
  auto g = run([&](frm_UDPSettings& w) {
    w.field("txt_ServerPort").setText("1");
    // Unloads with the reason for a system shutdown, without any button, and must still end as an
    // abort with the edited port not stored.
    w.unloadForm(forms::vbAppWindows);
  });
  EXPECT_TRUE(g->vAbort);
  EXPECT_EQ(numbers(), before);
}

TEST_F(UDPSettings, TheDescriptionIsWrittenBackUnchangedAndEachTabIsPictured) {
  const std::string d = frm_UDPSettings::description();
  // Reading and writing the description must give the same text byte for byte, so a change to the
  // design text has to keep to the writer's own layout.
  EXPECT_EQ(rewritten(d), d);
  run([&](frm_UDPSettings& w) {
    for (int16_t t = 0; t < 3; ++t) {
      w.tab_Register().setTab(t);
      pump();
      picture(w, "udp-settings-" + std::to_string(t) + ".png");
    }
    press(w, "bar_Buttons", "ABORT");
  });
}

// Hex texts of up to four digits are taken as signed 16-bit numbers and longer ones as signed
// 32-bit, so &HFFFF and &HFFFFFFFF both give -1, while a ninth digit no longer fits. An exponent
// without digits is ignored, so "1e" gives 1, and -2.5 goes to the even -2.
TEST(TransferText, WholeNumbersAndNames) {
  using mdl_TransferText::hReadWhole;
  EXPECT_EQ(hReadWhole("&HFFFF").value, -1);
  EXPECT_EQ(hReadWhole("&HFFFFFFFF").value, -1);
  EXPECT_FALSE(hReadWhole("&H100000000").fits32);
  EXPECT_FALSE(hReadWhole("1E300").fits32);
  EXPECT_EQ(hReadWhole("-2.5").value, -2);
  EXPECT_EQ(hReadWhole("").value, 0);
  EXPECT_EQ(hReadWhole(".").value, 0);
  EXPECT_EQ(hReadWhole("1e").value, 1);
  EXPECT_TRUE(mdl_TransferText::hIsSafeLocalName("setup-1.exe"));
  // Refused are the empty name, two dots in a row even inside a name, separators, a colon, blanks
  // and quotes.
  for (const char* bad : {"", "..", "a..b", "a\\b", "a b", "a\"b", "a/", "c:x"})
    EXPECT_FALSE(mdl_TransferText::hIsSafeLocalName(bad)) << bad;
}

}  // namespace
}  // namespace zrv::gorvan::test
