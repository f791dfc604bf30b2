// The folder chooser over a temporary tree mapped as drive D: the start folder and the ones it
// ignores, what OK, Abort and Help answer, the folder line cut from the left, the status note,
// a drive that is not ready, Space on a highlighted folder, and folder creation with its
// refusals (existing names and names under a file, since the tests may run as root, which no
// mode stops).
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/tools/mdl_Dialog.h"
#include "classlib/ui/cls_CmdBarButton.h"
#include "classlib/ui/cls_Connect.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "dialogs/common/frm_DialogPath.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/forms/FileLists.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/dialogs/common/DialogFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::gorvan::test {
namespace {

namespace fs = std::filesystem;
using forms::TestDriver;

// The message texts are compared byte for byte with what the form showed. Umlauts are single-byte
// escapes, not UTF-8. A hex escape swallows every hex digit after it, so a text where a letter
// from a to f or a digit follows directly would have to be split into two literals.
constexpr const char* kNotReady = "Das angegebene Laufwerk ist nicht bereit!";
constexpr const char* kCreateFailed =
    "Das Verzeichnis konnte nicht angelegt werden. Evtl. ist der Datentr\xE4ger nicht bereit oder "
    "schreibgesch\xFCtzt. Es ist auch m\xF6glich, da\xDF der Name nicht korrekt war.";
constexpr const char* kCreated = "Verzeichnis wurde erstellt";

// What a dialog of the front showed: its text and title (the input form's preset too).
struct Seen {
  // Filled when the dialog appears, before any reply. The strings are copies, so they outlast the
  // form and do not change when something is typed.
  std::string form, text, title, preset;
};

// D: is a temporary tree ("Daten" with "Sub" and the file "a.txt"); the messages the form shows
// are recorded and closed, the input form gets the queued answers typed (none: Abort).
class PathDialog : public DialogTest {
 protected:
  // The tree exists before D is mapped to it, and earlier mappings are dropped first so no other
  // drive letter lingers. The hook comes last, when everything it may meet is ready.
  void SetUp() override {
    DialogTest::SetUp();
    fs::create_directories(tree.path() / "Daten" / "Sub");
    std::ofstream(tree.path() / "Daten" / "a.txt") << "x";
    path::resetDrives();
    path::setDrive('D', tree.path().string());
    stavik::mdl_Dialog::hSetHeadlessUser([this](const ObjectRef& pForm) { answer(pForm); });
  }
  // The hook holds a pointer to this fixture, so it is removed before anything else is taken down.
  // Resetting the drives also undoes the E and C mappings that single tests add.
  void TearDown() override {
    stavik::mdl_Dialog::hSetHeadlessUser(nullptr);
    path::resetDrives();
    DialogTest::TearDown();
  }

  // Plays the user for dialogs opened by the form under test. Other forms are passed over, among
  // them the chooser itself, which the tests drive through their own showModal steps.
  void answer(const ObjectRef& pForm) {
    auto* form = dynamic_cast<forms::Form*>(pForm.get());
    if (form == nullptr || (form->Name() != "frm_DialogMessage" && form->Name() != "frm_DialogInput")) return;
    const auto block = std::dynamic_pointer_cast<stavik::cls_Connect>(dispatch::get(pForm, "CONNECT").toObject());
    if (!block) return;
    // Recorded before the reply, because typing would overwrite ENTERED, the only place the preset
    // can be read from.
    seen.push_back({form->Name(), block->TEXT()->TEXT, block->DIALOG()->TITLE, block->TEXT()->ENTERED});
    if (form->Name() != "frm_DialogInput") {
      // A message is closed without a choice; the tests care about what it said, not about which
      // button was used.
      form->unloadForm(forms::vbFormCode);
      return;
    }
    // Alt+A stands for the Abort button. Each input form uses up one queued answer, so a second
    // one with an empty queue is cancelled.
    if (typed.empty()) {
      TestDriver::keys("%a");
      return;
    }
    // Copied out before pop_front, which destroys the element that front() refers to.
    const std::string text = typed.front();
    typed.pop_front();
    auto& field = dynamic_cast<forms::TextBox&>(*form->findControl("txt_Input"));
    field.SetFocus();
    // The preset "Neuer Ordner" has to go first, or the typed name could be joined to it. Alt+O
    // then confirms.
    field.setText("");
    TestDriver::type(form->Name() + ".txt_Input", text);
    TestDriver::keys("%o");
  }

  // FILE.PATH is both the start folder and, after OK, the answer, so tests that check the result
  // read the same field they set here. An empty note leaves the status text empty.
  Ref<frm_DialogPath> chooser(const std::string& start, const std::string& note = "") {
    auto f = make<frm_DialogPath>();
    f->CONNECT()->DIALOG()->TITLE = "Ordner w\xE4hlen";
    f->CONNECT()->FILE()->PATH = start;
    f->CONNECT()->TEXT()->TEXT = note;
    return f;
  }

  // Clicks the sidebar's button of that ID, as the user does.
  static void press(frm_DialogPath& f, const std::string& id) {
    // The sidebar's buttons are drawn items and not controls of their own, so the click goes to
    // the bar at the middle of the item's rectangle. Dividing by 15 turns the item's units into
    // the pixels that clickAt takes.
    for (const kavrin::CmdBarItem& i : f.bar_Sidebar().items()) {
      if (i.ID != id) continue;
      TestDriver::clickAt(f.Name() + ".bar_Sidebar", (i.Left + i.Width / 2) / 15, (i.Top + i.Height / 2) / 15);
      return;
    }
    // Marks the test as failed but sends no click and does not stop the steps that follow.
    ADD_FAILURE() << "no sidebar button " << id;
  }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Seen& s : seen)
      if (s.form == "frm_DialogMessage") out.push_back(s.text);
    return out;
  }

  zrv::test::TempFolder tree;
  std::vector<Seen> seen;
  std::deque<std::string> typed;
};

TEST_F(PathDialog, StartsInTheGivenFolderAndOkReturnsIt) {
  // Lower case and a trailing "\" on purpose: the list must show the name as it is on disk and
  // without the "\", while OK adds the "\" again.
  auto f = chooser("D:\\daten\\");
  f->loadForm();
  EXPECT_EQ(f->Width(), 5490);
  EXPECT_EQ(f->Height(), 5730) << "no note, no room for one";
  EXPECT_EQ(f->Caption(), " Ordner w\xE4hlen");
  EXPECT_EQ(f->list_Drive().Drive(), "d:");
  EXPECT_EQ(f->list_Dir().Path(), "D:\\Daten") << "the host's spelling";
  EXPECT_EQ(f->lab_Current().Caption(), " D:\\Daten");
  EXPECT_EQ(f->lab_Desc(2).Caption(), "Gew\xE4hlter Ordner:");
  EXPECT_TRUE(f->lab_Desc(2).FontBold());
  EXPECT_EQ(f->lab_Current().Top(), 360);
  EXPECT_EQ(f->list_Dir().Top(), 1260);
  const auto entry = f->bar_Sidebar().BUTTONS()->ITEM(Variant(int32_t{1}), true);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->ID(), "CREATE");
  EXPECT_EQ(entry->TEXT, "&Anlegen");
  EXPECT_EQ(entry->SCRIPT, "DIALOG.CREATE();");
  EXPECT_EQ(entry->TOOLTIP, "Neues Verzeichnis hier anlegen");
  // The form is already loaded at this point, and the modal run continues with that same instance
  // and its start folder.
  ASSERT_TRUE(showModal<frm_DialogPath>(*f, [&](frm_DialogPath& p) {
    picture(p, "path.png");
    press(p, "OK");
  }));
  EXPECT_EQ(f->CONNECT()->DIALOG()->CHOICE, 1);
  EXPECT_EQ(f->CONNECT()->FILE()->PATH, "D:\\Daten\\");
  EXPECT_TRUE(seen.empty());
}

TEST_F(PathDialog, StartOfTwoCharactersOrFewerIsIgnored) {
  std::error_code ec;
  // The expected fallback is the process's current folder, turned into a Windows path and resolved
  // the same way as other folders, so the test does not depend on where it is run.
  const std::string here = forms::files::resolveFolder(path::toWindows(fs::current_path(ec).string()), "C:\\");
  // "D:" is mapped and would be usable, so it shows that the length alone decides. Three
  // characters are enough, as the start "d:\" in the next test proves.
  for (const char* start : {"", "C:", "D:"}) {
    SCOPED_TRACE(start);
    auto f = chooser(start);
    f->loadForm();
    EXPECT_EQ(f->list_Dir().Path(), here);
    EXPECT_EQ(f->list_Drive().Drive().substr(0, 2), "c:");
    f->unloadForm();
  }
}

TEST_F(PathDialog, EachButtonAnswersItsChoice) {
  struct Case {
    const char* button;
    int32_t choice;
    const char* path;  // FILE.PATH afterwards
  };
  // The lower-case start tells the cases apart: OK writes the list's own spelling "D:\" back,
  // whereas Abort and Help must leave "d:\" untouched.
  const Case cases[] = {
      {"OK", 1, "D:\\"},  // the root with one "\", never two
      {"ABORT", 2, "d:\\"},
      {"HELP", 5, "d:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    auto f = chooser("d:\\");
    ASSERT_TRUE(showModal<frm_DialogPath>(*f, [&](frm_DialogPath& p) { press(p, c.button); }));
    EXPECT_EQ(f->CONNECT()->DIALOG()->CHOICE, c.choice);
    EXPECT_EQ(f->CONNECT()->FILE()->PATH, c.path);
  }
}

TEST_F(PathDialog, CutFromLeftKeepsTheLongestTailThatFits) {
  // One unit per character, so the cuts can be counted.
  const auto chars = [](const std::string& s) { return static_cast<double>(s.size()); };
  struct Case {
    const char* text;
    double room;
    const char* shown;
  };
  // A text as wide as the room still fits: " D:\Daten" has 9 characters for a room of 9. "
  // D:\Daten\Sub" has 13, so for 12 the tail may keep 9 beside the three dots, and for 10 it keeps
  // 7. "ab" comes back whole although it is wider than its room, and an empty text with a negative
  // room must end as well.
  const Case cases[] = {
      {" D:\\Daten", 9, " D:\\Daten"},  // fits: whole, blank included
      {" D:\\Daten\\Sub", 12, "...Daten\\Sub"},  // the blank, "D:" and then "\\" cut
      {" D:\\Daten\\Sub", 10, "...ten\\Sub"},
      {"abcdef", 2, "..."},  // narrower than "...": nothing more to cut, and it ends
      {"ab", 1, "ab"},
      {"", -5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hCutFromLeft(c.text, c.room, chars), c.shown);
  }
}

TEST_F(PathDialog, LongFolderShowsAsDotsAndItsTail) {
  const std::string deep = "Ein sehr langer Ordnername\\und noch einer darunter\\Ende";
  // The folder has to exist, because the caption is built from the folder the list really opened.
  fs::create_directories(tree.path() / "Ein sehr langer Ordnername" / "und noch einer darunter" / "Ende");
  auto f = chooser("D:\\" + deep);
  f->loadForm();
  const std::string full = " D:\\" + deep;
  const std::string shown = f->lab_Current().Caption();
  ASSERT_GT(shown.size(), 3u);
  EXPECT_EQ(shown.substr(0, 3), "...");
  EXPECT_TRUE(full.ends_with(shown.substr(3))) << shown;
  const forms::RECT r = f->lab_Current().pixelRect();
  // The room is the label's pixel width less 6 pixels, converted to the units TextWidth measures
  // in. It has to match the form's own calculation, or the two width checks below would test a
  // different limit.
  const double room = DialogForm::pixelsX(r.right - r.left - 6);
  EXPECT_LE(f->TextWidth(shown), room);
  // shown holds three dots and the tail, so the tail starts at full.size() - shown.size() + 3.
  // Starting at + 2 takes in one character more: with 59 characters in full and 33 shown, the tail
  // starts at 29 and this text at 28.
  EXPECT_GT(f->TextWidth("..." + full.substr(full.size() - shown.size() + 2)), room) << "one more character would not fit";
  ASSERT_TRUE(showModal<frm_DialogPath>(*f, [&](frm_DialogPath& p) {
    picture(p, "path-long.png");
    press(p, "OK");
  }));
  // Cutting concerns the label alone; the answer is the complete path.
  EXPECT_EQ(f->CONNECT()->FILE()->PATH, "D:\\" + deep + "\\");
}

TEST_F(PathDialog, NoteGrowsTheFormByHalfTheBar) {
  auto f = chooser("D:\\Daten", "Bitte einen Ordner f\xFCr die Sicherung w\xE4hlen");
  f->loadForm();
  EXPECT_EQ(f->bar_Status().TEXT(), "Bitte einen Ordner f\xFCr die Sicherung w\xE4hlen");
  // The start height of 5730 is the one without a note. The tolerance of 15 is one pixel, as
  // heights are rounded to whole pixels.
  EXPECT_NEAR(f->Height(), 5730 + f->bar_Status().Height() / 2, 15) << "to the pixel";
  EXPECT_GT(f->bar_Status().Height(), 125) << "the bar with text is the taller one";
  ASSERT_TRUE(showModal<frm_DialogPath>(*f, [&](frm_DialogPath& p) {
    picture(p, "path-note.png");
    press(p, "ABORT");
  }));
}

TEST_F(PathDialog, DriveNotReadyIsToldAndTheListGoesBackToC) {
  // Mapping a letter to a folder that does not exist is what makes the drive count as not ready.
  path::setDrive('E', (tree.path() / "fehlt").string());
  auto f = chooser("D:\\Daten");
  ASSERT_TRUE(showModal<frm_DialogPath>(*f, [&](frm_DialogPath& p) {
    // The message appears and is closed by the hook while the drive is being set, so the fallback
    // to C can be checked on the very next lines.
    p.list_Drive().setDrive("e:");
    EXPECT_EQ(p.list_Drive().Drive().substr(0, 2), "c:");
    EXPECT_EQ(p.list_Dir().Path().substr(0, 3), "C:\\");
    press(p, "ABORT");
  }));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, kNotReady);
  EXPECT_EQ(seen[0].title, "Fehler:");
}

TEST_F(PathDialog, DriveCThatIsNotReadyIsNotTold) {
  // C is itself the drive to fall back to, so a failure there has nowhere further to go: no
  // message, the drive list stays on "c:" and the folder list keeps showing D.
  path::setDrive('C', (tree.path() / "fehlt").string());
  auto f = chooser("D:\\Daten");
  ASSERT_TRUE(showModal<frm_DialogPath>(*f, [&](frm_DialogPath& p) {
    p.list_Drive().setDrive("c:");
    EXPECT_EQ(p.list_Drive().Drive(), "c:");
    EXPECT_EQ(p.list_Dir().Path(), "D:\\Daten") << "the folder stays";
    press(p, "ABORT");
  }));
  EXPECT_TRUE(seen.empty());
}

TEST_F(PathDialog, SpaceOpensTheHighlightedFolder) {
  auto f = chooser("D:\\Daten");
  ASSERT_TRUE(showModal<frm_DialogPath>(*f, [&](frm_DialogPath& p) {
    p.list_Dir().SetFocus();
    // Moves the highlight from the open folder to "Sub", its one subfolder. Opening is a separate
    // step, so Path must not change until Space is typed.
    TestDriver::keys("{DOWN}");
    EXPECT_EQ(p.list_Dir().Path(), "D:\\Daten") << "highlighting alone opens nothing";
    TestDriver::type(p.Name() + ".list_Dir", " ");
    EXPECT_EQ(p.list_Dir().Path(), "D:\\Daten\\Sub");
    EXPECT_EQ(p.lab_Current().Caption(), " D:\\Daten\\Sub");
    press(p, "OK");
  }));
  EXPECT_EQ(f->CONNECT()->FILE()->PATH, "D:\\Daten\\Sub\\");
}

TEST_F(PathDialog, CreatedFolderBecomesTheCurrentOne) {
  // The blanks around the name must be stripped, as the folder on disk is expected to be plain
  // "Neu".
  typed = {"  Neu  "};
  auto f = chooser("D:\\Daten");
  ASSERT_TRUE(showModal<frm_DialogPath>(*f, [&](frm_DialogPath& p) {
    // The input form and the success message both run and close inside this click, so the new
    // folder can be checked straight after it.
    press(p, "CREATE");
    EXPECT_EQ(p.list_Dir().Path(), "D:\\Daten\\Neu");
    EXPECT_EQ(p.list_Dir().List(-1), "D:\\Daten\\Neu");
    press(p, "OK");
  }));
  EXPECT_TRUE(fs::is_directory(tree.path() / "Daten" / "Neu"));
  EXPECT_EQ(f->CONNECT()->FILE()->PATH, "D:\\Daten\\Neu\\");
  // First the input form, then the message; the size is asserted before the entries are indexed.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].form, "frm_DialogInput");
  EXPECT_EQ(seen[0].text,
            "Geben Sie den Namen des Unterverzeichnisses ein, welches Sie im Verzeichnis 'D:\\Daten\\' erstellen wollen.");
  EXPECT_EQ(seen[0].title, "Neues Verzeichnis");
  EXPECT_EQ(seen[0].preset, "Neuer Ordner");
  EXPECT_EQ(seen[1].text, kCreated);
}

TEST_F(PathDialog, RefusedOrEmptyNamesLeaveTheFolderAsItWas) {
  struct Case {
    std::vector<std::string> typed;  // nothing: the input is cancelled
    bool told;
  };
  // told means that the refusal message follows the input form. Blank or cancelled input must end
  // without a word, and in every case the chooser stays on D:\Daten.
  const Case cases[] = {
      {{"Sub"}, true},             // exists
      {{"a.txt\\Neu"}, true},      // below a file
      {{"Fehlt\\Neu"}, true},      // one level only: its parent must exist
      {{".."}, true},              // the drive's root, which exists
      {{"   "}, false},            // blanks only
      {{}, false},                 // cancelled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.empty() ? std::string("cancelled") : c.typed[0]);
    // The cases share one fixture, so the record is emptied to let the counts below start from
    // zero.
    seen.clear();
    typed.assign(c.typed.begin(), c.typed.end());
    auto f = chooser("D:\\Daten");
    ASSERT_TRUE(showModal<frm_DialogPath>(*f, [&](frm_DialogPath& p) {
      press(p, "CREATE");
      EXPECT_EQ(p.list_Dir().Path(), "D:\\Daten");
      press(p, "ABORT");
    }));
    // Two entries are the input form and the refusal; one is the input form alone, meaning nothing
    // was attempted or reported.
    ASSERT_EQ(seen.size(), c.told ? 2u : 1u);
    if (c.told) {
      EXPECT_EQ(seen[1].text, kCreateFailed);
      EXPECT_EQ(seen[1].title, "Fehler");
    }
  }
  // After all the cases the disk must hold just what SetUp put there. The iterator promises no
  // order, hence the sort; it compares bytes, so the capital S comes before the small a.
  std::vector<std::string> entries;
  for (const auto& e : fs::directory_iterator(tree.path() / "Daten")) entries.push_back(e.path().filename().string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"Sub", "a.txt"}));
}

}  // namespace
}  // namespace zrv::gorvan::test
