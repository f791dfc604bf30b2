// Pictures of the text controls for a person to look at (written beside the test program, in
// pictures/): labels at 0, 45 and 90 degrees with outlines 1 and 3 and masked links, the balloon's
// eight tails, the input field with a selection, the term editor's examples, each Symbol glyph
// among them, and the console with framed blocks and a prompt waiting for its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/text/ctl_Bubble.h"
#include "controls/text/ctl_Console.h"
#include "controls/text/ctl_Editor.h"
#include "controls/text/ctl_Hypertext.h"
#include "controls/text/ctl_Input.h"
#include "controls/text/ctl_Label.h"
#include "controls/text/ctl_TermEdit.h"
#include "platform/EventLoop.h"
#include "platform/draw/Image.h"
#include "platform/forms/Clipboard.h"
#include "platform/forms/SendKeys.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/TextFixture.h"

namespace zrv::kavrin::test {
namespace {

// Draws text controls on forms and saves each form as a PNG in a "pictures" folder next to the
// running program, found through /proc/self/exe so that the working directory does not matter.
// Each test builds its form, brings the controls into the state worth seeing and calls snap(),
// which pumps, takes the picture and checks that the file is larger than 1000 bytes. The automatic
// checks are slight; how the controls look is left to a person. The returned path ends in a slash,
// so a file name can be appended directly.
std::string textPictureFolder() {
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

class TextPictures : public TextControlTest {
 protected:
  // Pumping first lets pending painting finish. A failed ASSERT here leaves only this helper, so
  // the calling test carries on with its own cleanup.
  void snap(const std::string& formName, const std::string& file) {
    pump();
    const std::string path = textPictureFolder() + file;
    ASSERT_TRUE(forms::TestDriver::snapshot(formName, path));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
  }
};

TEST_F(TextPictures, LabelsTurnedOutlinedAndWithMaskedLinks) {
  std::vector<Spot> spots;
  int x = 10;
  for (double angle : {0.0, 45.0, 90.0}) {
    for (int outline : {1, 3}) {
      spots.push_back({"ZRV_Kavrin.ctl_Label", "lbl" + std::to_string(static_cast<int>(angle)) + "_" + std::to_string(outline),
                       static_cast<double>(x), 10, 100, 200,
                       {{"TEXT", "<B>Winkel " + std::to_string(static_cast<int>(angle)) +
                                     "</B> mit <A HREF=\"CHANGEICON\">Verweis</A> und <FONT COLOR=\"#C00000\">Farbe</FONT>"},
                        {"ANGLE", angle}, {"AUTOSIZE", false}, {"WORDWRAP", true}, {"TEXTBORDER", true},
                        {"TEXTBORDERWIDTH", outline}, {"TEXTBORDERCOLOR", int32_t(0xFFFF00)}, {"TEXTALIGN", 5},
                        {"TEXTFONT", Variant()}}});
      // Six labels 100 wide at steps of 104 start at 10 and end at 630, just within the 640 pixel
      // form.
      x += 104;
    }
  }
  auto f = pixelForm("frmLabels", spots);
  snap("frmLabels", "labels.png");
}

TEST_F(TextPictures, BalloonsWithTheirEightTails) {
  std::vector<Spot> spots;
  // Four balloons to a row: side 5 falls in column 1 of row 1, at 10 + 155 = 165 and 10 + 150 =
  // 160. Odd sides get the other shadow and the first row gets rounded corners, so one picture
  // shows these variants as well.
  for (int side = 0; side < 8; ++side)
    spots.push_back({"ZRV_Kavrin.ctl_Bubble", "bub" + std::to_string(side), 10.0 + (side % 4) * 155, 10.0 + (side / 4) * 150,
                     150, 140, {{"ZIPSIDE", side}, {"TEXT", "Seite " + std::to_string(side)}, {"SHADOWALT", side % 2 == 1},
                                {"BORDERROUND", side < 4 ? 5 : 0}}});
  auto f = pixelForm("frmBubbles", spots);
  snap("frmBubbles", "bubbles.png");
}

TEST_F(TextPictures, AnInputFieldWithASelection) {
  auto f = pixelForm("frmInputs", {{"ZRV_Kavrin.ctl_Input", "inpA", 10, 10, 160, 22, {}}});
  auto& c = f->control<ctl_Input>("inpA");
  c.UserControl_GotFocus();
  int16_t k = 37;
  // The mask 3 is Shift (1) plus Ctrl (2).
  c.UserControl_KeyDown(k, 3);  // Ctrl+Shift+Left: "Welt" selected
  snap("frmInputs", "input.png");
}

TEST_F(TextPictures, TermExamplesWithEverySymbolGlyph) {
  // With manual timers no blink or repeat can change the editors while the picture is taken.
  ctl_TermEdit::setManualTimers(true);
  const std::vector<std::string> terms = {"x^2+(a+(b))^2", "2^3^4 - a^bc+1", "sin(x)*LOG10(x1)", "a<=b <> c>=d",
                                          "a->b <- c", "2*pi/e % 3",   "(((a)))+a)+b"};
  std::vector<Spot> spots;
  // Seven editors at steps of 46 pixels: the last one starts at 286 and ends at 328, inside the
  // form's 480.
  for (size_t i = 0; i < terms.size(); ++i)
    spots.push_back({"ZRV_Kavrin.ctl_TermEdit", "trm" + std::to_string(i), 10, 10.0 + static_cast<double>(i) * 46, 300, 42, {}});
  auto f = pixelForm("frmTerms", spots);
  for (size_t i = 0; i < terms.size(); ++i) f->control<ctl_TermEdit>("trm" + std::to_string(i)).letTERM(terms[i]);
  snap("frmTerms", "terms.png");
  // Reached even when the snapshot fails, so the static switch does not leak into later tests.
  ctl_TermEdit::setManualTimers(false);
}

TEST_F(TextPictures, AConsoleWithFramedBlocksAndAPrompt) {
  auto f = pixelForm("frmConsoles", {{"ZRV_Kavrin.ctl_Console", "conA", 10, 10, 620, 300, {}}});
  auto& c = f->control<ctl_Console>("conA");
  c.letAutoInput(false);
  c.PRINTSEP("Verbindung");
  c.PRINTLINE("220 Willkommen");
  c.PRINTTEXT("USER anna\r\n331 Passwort", true, "> ");
  c.PRINTBLOCK("Liste");
  c.PRINTTEXT("a.txt\rb.txt", true, "| ");
  c.PRINTBLOCK();
  c.PRINTERROR("550 Datei nicht gefunden");
  c.PRINTLINE(c.Prompt());
  // Posted before INPUTTEXT is called, because that call waits for a line and the typing has to
  // happen during the wait. The captured references stay valid, as the task runs before the call
  // returns.
  EventLoop::current().post([&] {
    for (char ch : std::string("dir")) {
      int16_t k = ch;
      c.UserControl_KeyPress(k);
    }
    // Taken before Enter, while the prompt still waits with "dir" typed behind it.
    snap("frmConsoles", "console.png");
    int16_t enter = 13;
    c.UserControl_KeyPress(enter);
  });
  // The returned line holds the typed characters without the Enter that ended it.
  EXPECT_EQ(c.INPUTTEXT(), "dir");
}

TEST_F(TextPictures, TheHypertextViewerScrolledIntoAPage) {
  auto f = pixelForm("frmHyperPicture", {{"ZRV_Kavrin.ctl_Hypertext", "hypA", 10, 10, 400, 260, {}}});
  auto& v = f->control<ctl_Hypertext>("hypA");
  std::string body = "{CENTER}{SIZE 14}{B+}Hilfe zum Programm{B-}{SIZE 8}{CR}{LEFT}";
  // Thirty paragraphs are more than the 260 pixel viewer can show, so its scroll bar appears; the
  // check below relies on that.
  for (int i = 1; i <= 30; ++i)
    body += "Abschnitt " + std::to_string(i) + ": Ein Absatz mit {B+}fettem{B-} und {I+}kursivem{I-} Text und einem " +
            "{LINK {Verweis} {seite" + std::to_string(i) + "} {Zur Seite " + std::to_string(i) + "}}.{CR}";
  v.letData("PAGE hilfe Hilfe {HIDE+} {HIDE- \"}" + body + "{HIDE- \"};");
  v.letPAGE("hilfe");
  ASSERT_TRUE(v.cScroll()->Visible());
  // A third of the way down, so the picture shows text cut off at both ends and not the start of
  // the page.
  v.cScroll()->setValue(static_cast<int16_t>(v.cScroll()->Max() / 3));
  snap("frmHyperPicture", "hypertext.png");
}

TEST_F(TextPictures, TheEditorWithItsToolbarAndAFormattedTextWithAPicture) {
  auto f = pixelForm("frmEditorPicture", {{"ZRV_Kavrin.ctl_Editor", "edtA", 10, 10, 600, 300, {}}});
  auto& e = f->control<ctl_Editor>("edtA");
  forms::RichTextBox& box = *e.txt_RTF();
  e.letTEXT("Bericht\r\nDer Umsatz stieg im dritten Quartal deutlich.\r\nEin Bild: ");
  box.setSelStart(0);
  // The formatting setters act on the current selection, so each range is selected first.
  // Characters 0 to 6 are "Bericht".
  box.setSelLength(7);
  box.setSelFontSize(Variant(16.0));
  box.setSelBold(Variant(true));
  box.setSelAlignment(Variant(int32_t{2}));
  // "Bericht" takes 0 to 6, the line break 7 and 8, and "Der " 9 to 12, so the six letters of
  // "Umsatz" start at 13.
  box.setSelStart(13);
  box.setSelLength(6);
  // Colours are in 0x00BBGGRR order, so this is a dark red.
  box.setSelColor(Variant(int32_t{0x0000C0}));
  box.setSelItalic(Variant(true));
  draw::Image image;
  image.width = 40;
  image.height = 24;
  image.pixels.assign(40 * 24, 0xFF3070D0u);
  // Pixels are stored row by row, so 12 * 40 + x walks along the middle row and draws a line
  // across the picture.
  for (int x = 0; x < 40; ++x) image.pixels[static_cast<size_t>(12 * 40 + x)] = 0xFFFFFF00u;
  auto clipboard = forms::Clipboard::instance();
  clipboard->Clear();
  clipboard->SetData(make<draw::StdPicture>(draw::Picture::fromBitmap(image)));
  // An empty selection at the very end makes the paste follow "Ein Bild: " instead of replacing
  // the word selected before.
  box.setSelStart(static_cast<int32_t>(box.Text().size()));
  box.setSelLength(0);
  // SendKeys types into whatever has the focus, so the box must have it first; the true below
  // waits until the keys are handled.
  box.SetFocus();
  forms::SendKeys("^v", true);
  clipboard->Clear();
  // Confirms that the picture arrived in the text before the snapshot is taken.
  ASSERT_NE(e.TextRTF().find("\\pict"), std::string::npos);
  snap("frmEditorPicture", "editor.png");
}

}  // namespace
}  // namespace zrv::kavrin::test
