// The text console on a real form: the line store and its hidden line, the framed blocks to the
// character, the stamped log line with the clock and locale held still, the keyboard with and
// without a waiting input, automatic input running each line by the script language's console
// contract, INPUTTEXT ending when its form unloads, the stored design, the rows a redraw prints,
// and the FTP client's terminal calls giving the lines the stand-in console keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "classlib/script/cls_Script.h"
#include "classlib/script/cls_ScriptVar.h"
#include "classlib/script/cls_ScriptVarspace.h"
#include "controls/foundation/mdl_Colors.h"
#include "controls/text/ctl_Console.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/forms/TestDriver.h"
#include "tests/classlib/script/ScriptSupport.h"
#include "tests/controls/TextFixture.h"
#include "tests/support/Helpers.h"

namespace zrv::kavrin::test {
namespace {

constexpr const char* kConsole = "ZRV_Kavrin.ctl_Console";

class ConsoleTest : public TextControlTest {
 protected:
  // The form is handed out through f and the reference points to a control on it, so the caller
  // has to hold f for as long as it uses the console.
  ctl_Console& console(Ref<forms::Form>& f, double height = 200) {
    f = pixelForm("frmConsole", {{kConsole, "conTest", 10, 10, 400, height, {}}});
    auto& c = f->control<ctl_Console>("conTest");
    c.ConInput.connect([this](std::string text) { raised.push_back(text); });
    return c;
  }
  // Calls the key handler directly. Going through unsigned char keeps characters above 127
  // positive.
  static void press(ctl_Console& c, char ch) {
    int16_t k = static_cast<int16_t>(static_cast<unsigned char>(ch));
    c.UserControl_KeyPress(k);
  }
  // Types the first key now; the rest arrive through the event loop while the input waits.
  static void typeLine(ctl_Console& c, const std::string& keys) {
    // An empty string has no first key, and substr(1) on it would throw.
    ASSERT_FALSE(keys.empty());
    // Shares ownership with the control's own reference, so the console is still there when the
    // posted keys run.
    Ref<ctl_Console> keep(c.self(), &c);
    // Posted before the first key is pressed, because with automatic input that press returns only
    // when the line ends. For "abc" and a carriage return, a starts the wait and the loop delivers
    // the rest. The keys must therefore end with a carriage return or Escape, or the wait goes on.
    EventLoop::current().post([keep, rest = keys.substr(1)] {
      for (char ch : rest) press(*keep, ch);
    });
    press(c, keys[0]);
  }
  // Leaves out lines()[0], the hidden line. This relies on the store holding at least that one
  // entry, which it does even after CLEAR.
  static std::vector<std::string> shown(const ctl_Console& c) {
    return std::vector<std::string>(c.lines().begin() + 1, c.lines().end());
  }
  std::vector<std::string> raised;
};

TEST_F(ConsoleTest, LinesAppendAfterTheHiddenLine) {
  Ref<forms::Form> f;
  auto& c = console(f);
  c.PRINTLINE("unsichtbar", false);
  EXPECT_TRUE(shown(c).empty()) << "without a break a cleared console writes into its hidden line";
  // Lets the pending redraw run first, so that 0 rows means the hidden line was skipped and not
  // that nothing has been drawn yet.
  pump();
  EXPECT_EQ(c.rowsDrawn(), 0);
  c.PRINTLINE("eins");
  c.PRINTLINE(" und mehr", false);
  EXPECT_EQ(shown(c), (std::vector<std::string>{"eins und mehr"}));
  c.CLEAR();
  // Clearing leaves one empty string and not an empty list: the hidden line is always the first
  // entry.
  EXPECT_EQ(c.lines(), (std::vector<std::string>{""}));

  struct Case {
    bool cr;
    std::vector<std::string> lines;
  } cases[] = {{true, {"", "> eins", "> zwei"}}, {false, {"> eins> zwei"}}};
  for (const Case& k : cases) {
    c.CLEAR();
    // Opens a visible empty line. With pCR true both pieces go below it on lines of their own,
    // with false both are appended to it. The prefix is put before each piece either way.
    c.PRINTLINE("");
    c.PRINTTEXT("eins\r\nzwei", k.cr, "> ");
    EXPECT_EQ(shown(c), k.lines) << "pCR " << k.cr;
  }
}

TEST_F(ConsoleTest, FramesAreAHundredCharactersWide) {
  Ref<forms::Form> f;
  auto& c = console(f);
  c.PRINTSEP("Titel");
  c.PRINTSEP();
  c.PRINTBLOCK("");
  c.PRINTBLOCK("Kopf");
  // The dashes fill up to 100: "-- Titel " has 9 characters and takes 91, "+-- Kopf " has 9 and
  // takes 90 plus the closing plus sign.
  const std::vector<std::string> expected = {
      "-- Titel " + std::string(91, '-'),
      std::string(100, '-'),
      "+" + std::string(98, '-') + "+",
      "+-- Kopf " + std::string(90, '-') + "+",
  };
  EXPECT_EQ(shown(c), expected);
  for (const auto& l : shown(c)) EXPECT_EQ(l.size(), 100u) << l;

  c.CLEAR();
  c.PRINTERROR("Erste Zeile\r\nZweite");
  // The error block has an empty line before and after it. Its text lines get a left edge only and
  // are not padded to the width of the frame.
  const std::vector<std::string> error = {
      "", "+-- ERROR " + std::string(89, '-') + "+", "| Erste Zeile", "| Zweite", "+" + std::string(98, '-') + "+", ""};
  EXPECT_EQ(shown(c), error);

  // Titles that leave no room for the dashes fail before anything is printed.
  c.CLEAR();
  // The longest titles that fit: 3 + 96 + 1 is 100 for the separator and 4 + 94 + 1 + 1 is 100 for
  // the block, both with no dashes left.
  EXPECT_NO_THROW(c.PRINTSEP(std::string(96, 'x')));
  EXPECT_NO_THROW(c.PRINTBLOCK(std::string(94, 'x')));
  EXPECT_EQ(c.lines()[1], "-- " + std::string(96, 'x') + " ");
  EXPECT_EQ(c.lines()[2], "+-- " + std::string(94, 'x') + " +");
  const size_t before = c.lines().size();
  // One character more would need -1 dashes. The plus signs turn the lambdas into plain function
  // pointers, so that the list has a single element type.
  for (auto call : {+[](ctl_Console& k) { k.PRINTSEP(std::string(97, 'x')); },
                    +[](ctl_Console& k) { k.PRINTBLOCK(std::string(95, 'x')); }}) {
    try {
      call(c);
      ADD_FAILURE() << "a long title must fail";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 5);
    }
  }
  // The length must be unchanged after both failures, which shows that the title is measured
  // before a line is stored.
  EXPECT_EQ(c.lines().size(), before);
}

TEST_F(ConsoleTest, LogStampsTheTimeOfDay) {
  zrv::test::EnvScope env("ZRV_LOCALE", "de-DE");
  zrv::test::LocaleScope locale("de-DE");
  // With a fixed time the stamp can be compared to the second.
  clock::setSource({[] { return zrv::test::dateOf(2006, 5, 4, 13, 5, 9); }, {}});
  Ref<forms::Form> f;
  auto& c = console(f);
  c.LOG("FTP", "Verbunden");
  // The source is global to the process, so it is put back before the next test reads the clock.
  clock::resetSource();
  EXPECT_EQ(shown(c), (std::vector<std::string>{"13:05:09 : FTP: Verbunden"}));
}

TEST_F(ConsoleTest, AutomaticInputOpensAPromptAndRaisesTheLine) {
  Ref<forms::Form> f;
  auto& c = console(f);
  c.PRINTLINE("Willkommen");
  typeLine(c, std::string("abc") + '\r');
  // The prompt opens a new line below the printed one and the typed text is appended to it.
  EXPECT_EQ(shown(c), (std::vector<std::string>{"Willkommen", ">abc"}));
  EXPECT_EQ(raised, (std::vector<std::string>{"abc"}));
  EXPECT_FALSE(c.waiting());
  EXPECT_TRUE(c.inputLine().empty());

  // Backspace takes a letter back; Escape drops the whole line and raises it empty.
  typeLine(c, std::string("xy") + '\b' + 'z' + '\r');
  EXPECT_EQ(raised.back(), "xz");
  typeLine(c, std::string("weg") + '\x1b');
  EXPECT_EQ(raised.back(), "");
  // The prompt was already printed when the keys arrived. Escape discards the typed letters, so
  // the prompt is left alone on its line.
  EXPECT_EQ(shown(c).back(), ">");

  // Without automatic input the keys collect until a program asks for the line.
  c.letAutoInput(false);
  // Pressed directly: with automatic input off the key starts no wait, so there is nothing for
  // posted keys to end.
  press(c, 'q');
  EXPECT_FALSE(c.waiting());
  EXPECT_EQ(c.inputLine(), "q");
  // Still the three from before, "abc", "xz" and the empty one: a key that is merely collected
  // raises nothing.
  EXPECT_EQ(raised.size(), 3u);
}

TEST_F(ConsoleTest, EachTypedLineRunsByTheScriptContract) {
  Ref<forms::Form> f;
  auto& c = console(f);
  auto script = make<stavik::cls_Script>();
  c.setSCRIPT(script);
  // The value of n goes 2, 10, then 11 after the line with END. The unknown command and the
  // assignment of text both fail and leave it at 11, which the last line copies into m.
  for (const char* line : {"long n = 2;", "n = n() * 5;", "END;", "n = n() + 1;", "nosuch;", "n = \"x\";", "long m = n();"})
    typeLine(c, std::string(line) + '\r');
  EXPECT_EQ(raised.size(), 7u) << "an error does not stop the line from being raised";
  // An error block appears directly after the line that caused it, and the next prompt follows its
  // closing empty line.
  const std::vector<std::string> expected = {
      ">long n = 2;",
      ">n = n() * 5;",
      ">END;",
      ">n = n() + 1;",
      ">nosuch;",
      "",
      "+-- ERROR " + std::string(89, '-') + "+",
      "| Ung\xFC" "ltiger Befehl: nosuch",
      "+" + std::string(98, '-') + "+",
      "",
      ">n = \"x\";",
      "",
      "+-- ERROR " + std::string(89, '-') + "+",
      "| Error 1068 (level 1000)",
      "+" + std::string(98, '-') + "+",
      "",
      ">long m = n();",
  };
  EXPECT_EQ(shown(c), expected);
  EXPECT_EQ(stavik::scripttest::global(script, "m").toDouble(), 11) << "the globals stay from line to line, END ends only its own line";

  // An object of another class is refused when it is set, not when the first line runs.
  EXPECT_THROW(c.setSCRIPT(make<stavik::cls_ScriptVarspace>()), Error);
}

TEST_F(ConsoleTest, InputTextEndsEmptyWhenItsFormUnloads) {
  Ref<forms::Form> f;
  auto& c = console(f);
  c.letAutoInput(false);
  // Keeps the console alive past the unloading of its form, since INPUTTEXT is still running on it
  // at that moment.
  Ref<ctl_Console> keep(c.self(), &c);
  // Posted first because INPUTTEXT blocks. Capturing by reference works here, as the call below
  // returns only after these keys have run.
  EventLoop::current().post([&] {
    press(c, 'h');
    press(c, 'i');
    EXPECT_TRUE(c.waiting());
    EXPECT_EQ(c.rowsDrawn(), 0) << "nothing stored yet: not even the input shows";
    press(c, '\r');
  });
  EXPECT_EQ(c.INPUTTEXT(), "hi");
  // Nothing was printed before, so the last line is the hidden one and the text lands there.
  EXPECT_EQ(c.lines(), (std::vector<std::string>{"hi"})) << "the taken text joins the last line";

  // The form unloads while the input waits and no key is ever pressed. The wait has to end by
  // itself and give an empty text.
  EventLoop::current().post([f] { f->unloadForm(); });
  EXPECT_EQ(keep->INPUTTEXT(), "");
  EXPECT_FALSE(keep->waiting());
}

TEST_F(ConsoleTest, ARedrawPrintsOnlyTheRowsThatFit) {
  Ref<forms::Form> f;
  auto& c = console(f, 120);
  pump();
  // Far more lines than the 120 pixel control can show, so the number of rows drawn is set by the
  // height and not by the store.
  for (int i = 0; i < 500; ++i) c.PRINTLINE("Zeile " + std::to_string(i));
  pump();
  const double r = c.drawSurface().textHeight("!");
  const auto in = c.inner();
  EXPECT_EQ(in.top, 2);
  // Rounded up, because a row that is only partly visible is drawn too: a height of 7.7 rows gives
  // 8.
  EXPECT_EQ(c.rowsDrawn(), static_cast<int32_t>(std::ceil(in.height / r)));
  EXPECT_EQ(pixelOf(c, 100, 60), static_cast<uint32_t>(mdl_Draw::hColorDarkBlue()) & 0xFFFFFF)
      << "the background between the rows";

  c.letBORDER(false);
  pump();
  // The border takes up the 2 pixels seen above. Without it the text area starts at 0 and the
  // corner pixel shows the background.
  EXPECT_EQ(c.inner().top, 0);
  EXPECT_EQ(pixelOf(c, 0, 0), static_cast<uint32_t>(mdl_Draw::hColorDarkBlue())) << "no border once it is off";

  // A 20-point font gives its face and style, not its size.
  auto big = make<draw::StdFont>();
  big->setName("Courier New");
  // Currency is scaled by 10000, so 200000 stands for 20 points.
  big->setSize(Currency::fromScaled(200000));
  big->setItalic(true);
  c.setTEXTFONT(big);
  pump();
  EXPECT_EQ(c.Control::font().size, 9);
  EXPECT_TRUE(c.Control::font().italic);
  EXPECT_EQ(c.Control::font().name, "Courier New");
}

TEST_F(ConsoleTest, TheDesignRoundTripsAndANewConsoleHasItsStart) {
  Ref<forms::Form> f;
  auto& c = console(f);
  // A console made by code starts with its own cursor sign.
  auto& made = dynamic_cast<ctl_Console&>(f->addControl(kConsole, "conNew"));
  EXPECT_EQ(made.Cursor(), "<");
  EXPECT_EQ(made.Prompt(), ">");
  EXPECT_EQ(made.TEXTCOLOR(), 0xFFFFFF);
  EXPECT_EQ(made.BackColorValue(), mdl_Draw::hColorDarkBlue());
  // Each property gets a value other than its default, so the comparison after the round trip
  // cannot succeed on defaults alone.
  c.letPrompt("ftp> ");
  c.letCursor("_");
  c.letAutoInput(false);
  c.letBORDER(false);
  c.letTEXTCOLOR(0x00FF00);
  c.letBackColor(0);
  // Set by name here and read back below as a font object through TEXTFONT.
  c.letFONT(Variant("Courier New"));
  auto g = roundTrip(c);
  auto& d = g->control<ctl_Console>("conTest");
  EXPECT_EQ(d.Prompt(), "ftp> ");
  EXPECT_EQ(d.Cursor(), "_");
  EXPECT_FALSE(d.AutoInput());
  EXPECT_FALSE(d.BORDER());
  EXPECT_EQ(d.TEXTCOLOR(), 0x00FF00);
  EXPECT_EQ(d.BackColorValue(), 0);
  EXPECT_EQ(dispatch::get(d.TEXTFONT(), "Name").toString(), "Courier New");
  EXPECT_NE(d.CTRLID(), c.CTRLID()) << "the identity is not stored";
  EXPECT_EQ(d.ctrlType(), "ctl_Console");

  // A design without its keys reads the stored defaults: the cursor then is the prompt's sign.
  auto e = pixelForm("frmEmpty", {{kConsole, "conEmpty", 10, 10, 100, 50, {{"Other", 1}}}});
  auto& empty = e->control<ctl_Console>("conEmpty");
  EXPECT_EQ(empty.Cursor(), ">");
  EXPECT_TRUE(empty.AutoInput());
  EXPECT_TRUE(empty.BORDER());
  EXPECT_EQ(dispatch::get(empty.TEXTFONT(), "Name").toString(), "Tahoma");
  EXPECT_TRUE(dispatch::get(empty.TEXTFONT(), "Bold").toBool());
}

TEST_F(ConsoleTest, TheFtpTerminalCallsGiveTheirLines) {
  Ref<forms::Form> f;
  auto& c = console(f);
  // The first element of each row is the method name and the others are its arguments.
  const std::vector<std::vector<Variant>> calls = {
      {Variant("PRINTLINE"), Variant("220 Willkommen")},
      {Variant("PRINTTEXT"), Variant("USER anna\r\n"), Variant(true), Variant("> ")},
      {Variant("PRINTTEXT"), Variant("331 Passwort\r\n230 Angemeldet"), Variant(true), Variant("< ")},
      {Variant("PRINTLINE"), Variant(" (fertig)"), Variant(false)},
  };
  const ObjectRef target = c.self();
  dispatch::invoke(target, "PRINTLINE", "");
  for (const auto& call : calls) {
    std::vector<Variant> args(call.begin() + 1, call.end());
    // Called by name, as a client without the console's type would do it, so the published names
    // and argument positions are tested as well.
    dispatch::call(target, call[0].toString(), CallKind::Method, args);
  }
  // LF dropped, each piece between CRs a line of its own with the prefix, a line without a break
  // appended to the last.
  EXPECT_EQ(shown(c), (std::vector<std::string>{"", "220 Willkommen", "> USER anna", "> ", "< 331 Passwort",
                                                "< 230 Angemeldet (fertig)"}));
  dispatch::invoke(ObjectRef(c.self()), "CLEAR");
  dispatch::let(ObjectRef(c.self()), "BackColor", Variant(int32_t{0x800000}));
  EXPECT_EQ(c.lines().size(), 1u);
  EXPECT_EQ(c.BackColorValue(), 0x800000);
}

}  // namespace
}  // namespace zrv::kavrin::test
