// The scrambler's run through its window: shell verbs, command lines, the file dialog and the
// messages, the files written and the exit code; and the window pictured during a stage.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/tools/mdl_Registry.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/PathMap.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolFiles.h"
#include "tools/scrambler/ScramblerForm.h"
#include "tests/support/DialogUser.h"

namespace zrv::tambrel {
namespace {

namespace fs = std::filesystem;
namespace user = zrv::test::DialogUser;
using test::readFile;
using test::writeFile;

// Starts frm_Main with a command line, lets it work to its end, and then looks at the exit code,
// the messages, the files in a temporary folder and the keys in a scratch registry. Dialog answers
// have to be set before run, because the form has come and gone when it returns. New names depend
// on the random generator, so results are compared after numbered has replaced each name by its
// order of appearance. Tests that need to act in the middle of a stage do so through the onStep
// callback.
constexpr const char* kScript =
    "// sample\r\nfunction hTwice(pValue) {\r\n    return pValue * 2; /* double */\r\n}\r\n"
    "var vText = \"say \\\"hi\\\" // not a comment\";\r\nconsole.log(hTwice(21), vText);\r\n";

void setTypeName(const char* extension, const char* typeName) {
  reg::HKey key = 0;
  reg::createKey(reg::ClassesRoot, extension, key);
  // The empty name stands for the key's default value, which is where an extension keeps its type
  // name.
  reg::setString(key, "", typeName);
  reg::closeKey(key);
}

bool keyExists(const std::string& path) {
  reg::HKey key = 0;
  if (reg::openKey(reg::ClassesRoot, path, key) != 0) return false;
  reg::closeKey(key);
  return true;
}

std::string classesValue(const std::string& key) {
  return stavik::mdl_Global::hReg()->READ()->STRINGVAL(stavik::ID_RegKey_Root, key, "<none>");
}

class ScramblerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    zrv::test::DialogUser::reset();
    writeFile(folder.path() / "a.jsx", kScript);
    writeFile(folder.path() / "b.js", kScript);
  }
  void TearDown() override {
    zrv::test::DialogUser::reset();
  }

  std::string host(const char* name) const { return (folder.path() / name).string(); }

  // One start with these arguments; its exit code.
  int run(const std::string& command, const std::function<void(frm_Main&, size_t)>& onStep = nullptr) {
    auto form = make<frm_Main>();
    form->vCommand = command;
    form->vCommandGiven = true;
    form->vProgramFolder = "C:\\Programme\\Talvor";
    form->vProgramName = "ZRV_Tambrel";
    // The form must not seed from the clock, or the fixed seed on the next line would be lost.
    form->vSeedFromClock = false;
    random::randomize(9);
    // Stays -1 if the form never reports its end.
    int code = -1;
    form->onEnd = [&](int c) { code = c; };
    if (onStep) form->onStep = [&](size_t position) { onStep(*form, position); };
    form->loadForm();
    if (form->loaded()) form->unloadForm();
    return code;
  }

  // What the scrambler makes of the sample, new names numbered in order of appearance: the run's
  // own draws depend on what else drew from the generator.
  static std::string expectedScramble() {
    RenameTable table;
    return numbered(scramble(kScript, table));
  }
  static std::string numbered(const std::string& text) {
    // A new name has nine characters: a small letter, then eight letters or digits from 0 to 8.
    // The sample must not hold a word of that shape itself, or it would be numbered too;
    // "function" with its eight letters just stays clear.
    static const std::regex kNewName("\\b[a-z][A-Za-z0-8]{8}\\b");
    std::map<std::string, int> seen;
    std::string out;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), kNewName), end; it != end; ++it) {
      out.append(last, (*it)[0].first);
      // The size is taken before the entry goes in, so the first name gets 0, the next 1. A name
      // seen before keeps its number, which also shows that it was renamed the same way
      // everywhere.
      const auto [entry, fresh] = seen.try_emplace(it->str(), static_cast<int>(seen.size()));
      out += "#" + std::to_string(entry->second);
      last = (*it)[0].second;
    }
    out.append(last, text.cend());
    return out;
  }

  // The messages shown, text and title.
  static std::vector<std::pair<std::string, std::string>> messages() {
    std::vector<std::pair<std::string, std::string>> out;
    // File dialogs are in the same list and are left out here.
    for (const auto& f : zrv::test::DialogUser::shown())
      if (f.name == "frm_DialogMessage") out.emplace_back(f.block->TEXT()->TEXT, f.block->DIALOG()->TITLE);
    return out;
  }

  test::ScratchRegistry registry;
  test::TempFolder folder;
};

TEST_F(ScramblerRun, ShellVerbsAreWrittenUnderTheTypeNamesAtEveryStart) {
  setTypeName(".JSX", "JSXFile");
  setTypeName(".JS", "JSFile");
  // The second pass finds the values of the first, one of them changed at the end of the loop, and
  // must put them right again.
  for (int start = 0; start < 2; ++start) {
    user::chooseFile("");  // the file dialog, cancelled
    EXPECT_EQ(run(""), 0);
    const std::string program = "\"C:\\Programme\\Talvor\\ZRV_Tambrel.exe\"";
    EXPECT_EQ(classesValue("JSXFile\\Shell\\Scramble\\"), "&Scramblen");
    EXPECT_EQ(classesValue("JSXFile\\Shell\\Scramble\\Command\\"), program + " \"%1\"");
    EXPECT_EQ(classesValue("JSXFile\\Shell\\DebugCopy\\"), "&Debug-Kopie");
    EXPECT_EQ(classesValue("JSXFile\\Shell\\DebugCopy\\Command\\"), program + " -COPY \"%1\"");
    EXPECT_EQ(classesValue("JSFile\\Shell\\Scramble\\"), "&Scramblen");
    EXPECT_EQ(classesValue("JSFile\\Shell\\Scramble\\Command\\"), program + " \"%1\"");
    // Files of the .js type get the scramble verb only, no debug copy.
    EXPECT_FALSE(keyExists("JSFile\\Shell\\DebugCopy"));
    // Written again at the next start.
    reg::HKey key = 0;
    reg::openKey(reg::ClassesRoot, "JSXFile\\Shell\\Scramble", key);
    reg::setString(key, "", "changed");
    reg::closeKey(key);
  }
}

TEST_F(ScramblerRun, NoVerbsWithoutTypeNames) {
  user::chooseFile("");
  EXPECT_EQ(run(""), 0);
  EXPECT_TRUE(keyExists(".JSX"));  // reading the type name makes the extension's key
  // An empty type name put in front of "\Shell" would leave the verbs at the root or under the
  // extension; neither may happen.
  EXPECT_FALSE(keyExists("Shell"));
  EXPECT_FALSE(keyExists(".JSX\\Shell"));
}

TEST_F(ScramblerRun, CommandLinesAndTheFilesTheyWrite) {
  const std::string scrambled = expectedScramble();
  EXPECT_EQ(scrambled.find_first_of("\r\n"), std::string::npos);
  // hTwice becomes #0, pValue #1 and vText #2, each the same at every use. Both comments are gone,
  // but the "//" inside the string stays, since it is text and not a comment.
  EXPECT_EQ(scrambled,
            "function #0(#1){return #1 * 2; }var #2 =\"say \\\"hi\\\" // not a comment\";console.log(#0(21), #2);");

  // "&Scramblen" on a.jsx writes a.js beside it.
  EXPECT_EQ(run("\"" + host("a.jsx") + "\""), 0);
  EXPECT_EQ(numbered(readFile(folder.path() / "a.js")), scrambled);
  // Removed so that the check after the debug copy can tell whether a new a.js was written.
  fs::remove(folder.path() / "a.js");

  // "&Debug-Kopie" copies a.jsx to a.JS and writes nothing else.
  EXPECT_EQ(run("-COPY \"" + host("a.jsx") + "\""), 0);
  // The copy is byte for byte and differs from the scrambled name only in its capitals, so this
  // pair of checks needs a file system that tells case apart.
  EXPECT_EQ(readFile(folder.path() / "a.JS"), kScript);
  EXPECT_FALSE(fs::exists(folder.path() / "a.js"));

  // A ".js" file goes into "Scrambled", also with the debug-copy switch in any spelling.
  for (const char* command : {"/scramble ", "-copy ", "/DebugCopy "}) {
    // Without this the file of the pass before would satisfy the check.
    fs::remove_all(folder.path() / "Scrambled");
    EXPECT_EQ(run(command + host("b.js")), 0) << command;
    EXPECT_EQ(numbered(readFile(folder.path() / "Scrambled" / "b.js")), scrambled) << command;
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(ScramblerRun, AQuotedPathWithBlanksIsOneToken) {
  // The quotes hold the blanks together and are taken off the file name. "extra" has no dot and so
  // doesn't replace it, whereas in "a.js b.jsx" below the later name wins.
  EXPECT_EQ(readCommand("-SCRAMBLE  \"C:\\My Scripts\\x.jsx\"  extra").file, "C:\\My Scripts\\x.jsx");
  EXPECT_EQ(readCommand("-copy noext").mode, 2);
  EXPECT_EQ(readCommand("-copy noext").file, "");
  EXPECT_EQ(readCommand("a.js b.jsx").file, "b.jsx");
  // Splitting alone keeps quotes and braces on the tokens; readCommand takes the quotes off.
  EXPECT_EQ(commandTokens("{a b} \"c d\"  e"), (std::vector<std::string>{"{a b}", "\"c d\"", "e"}));
  // The backslash and ".exe" are added only where they are missing: "run.bin" already has an
  // extension and keeps it.
  EXPECT_EQ(programPath("C:\\Tools", "ZRV_Tambrel"), "C:\\Tools\\ZRV_Tambrel.exe");
  EXPECT_EQ(programPath("C:\\Tools\\", "run.bin"), "C:\\Tools\\run.bin");
}

TEST_F(ScramblerRun, TheFileDialogWhenNoFileIsNamed) {
  // A token without a dot is no file: the dialog asks.
  std::string title;
  user::answerFile([&](forms::Form& f, stavik::cls_Connect& b) {
    // The title is read here because the dialog is gone once the run is over.
    title = b.DIALOG()->TITLE;
    user::pickFile(f, path::toWindows(host("a.jsx")));
  });
  EXPECT_EQ(run("/SCRAMBLE nofile"), 0);
  EXPECT_EQ(title, "JS/X Datei scramblen");
  EXPECT_EQ(numbered(readFile(folder.path() / "a.js")), expectedScramble());
  // The choice went into the dialog's recent list.
  auto recent = stavik::mdl_Global::hReg()->READ()->COLLECTION(stavik::ID_RegKey_User, kRecentFilesKey);
  ASSERT_TRUE(recent);
  // The list counts from 1, and the file just picked is its first entry.
  EXPECT_EQ(recent->ITEM(1), path::toWindows(host("a.jsx")));

  // Cancelled: nothing written.
  user::chooseFile("");
  fs::remove(folder.path() / "a.js");
  EXPECT_EQ(run(""), 0);
  EXPECT_FALSE(fs::exists(folder.path() / "a.js"));
  EXPECT_TRUE(messages().empty());
}

TEST_F(ScramblerRun, MissingAndUnreadableFiles) {
  // A debug copy needs its file on the command line; no dialog is shown.
  EXPECT_EQ(run("-COPY"), 1);
  auto said = messages();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].first, "Sie m\xFCssen eine Datei als weiteren Parameter angeben!");
  // This counts dialogs of each kind, unlike messages(), so 1 means that no file dialog came up
  // beside the message.
  EXPECT_EQ(zrv::test::DialogUser::shown().size(), 1u);


  zrv::test::DialogUser::reset();
  EXPECT_EQ(run(host("gone.js")), 1);
  said = messages();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].first,
            "Die Datei '" + path::toWindows(host("gone.js")) + "' konnte nicht gefunden oder nicht geladen werden!");
  EXPECT_EQ(said[0].second, "Talvor JS Scrambler.");
  // The failed load must come before any output, so no empty file is left behind.
  EXPECT_FALSE(fs::exists(folder.path() / "Scrambled" / "gone.js"));
}

TEST_F(ScramblerRun, AnOutputThatCannotBeWrittenEndsWithExitCodeOne) {
  writeFile(folder.path() / "a.js", "old");
  // a.jsx is written to a.js, which now can't be opened for writing. This holds for an ordinary
  // user only, as root may write to a read-only file.
  fs::permissions(folder.path() / "a.js", fs::perms::owner_read);
  EXPECT_EQ(run(host("a.jsx")), 1);
  const auto said = messages();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].first.find("a.js'"), std::string::npos) << said[0].first;
  // The old content must survive: a failed run may not empty the file first.
  EXPECT_EQ(readFile(folder.path() / "a.js"), "old");
  fs::permissions(folder.path() / "a.js", fs::perms::owner_all);
}

TEST_F(ScramblerRun, ClosingTheWindowDuringAStageWritesNothing) {
  std::string big;
  // 200 lines of 13 characters make 2600, so position 100 is reached with most of the stage still
  // to come.
  for (int i = 0; i < 200; ++i) big += "var vX = 1;\r\n";
  writeFile(folder.path() / "big.jsx", big);
  std::string label;
  EXPECT_EQ(run(host("big.jsx"),
                [&](frm_Main& f, size_t position) {
                  if (position != 100) return;
                  label = f.lab_Process().Caption();
                  // Closing by the user counts as a normal end, hence exit code 0 and no output
                  // file.
                  forms::TestDriver::close("frm_Main");
                }),
            0);
  EXPECT_EQ(label, "Cutting invalid chars...");
  EXPECT_FALSE(fs::exists(folder.path() / "big.js"));
}

TEST_F(ScramblerRun, HeadlessPictureDuringAStage) {
  std::string big;
  // 100 lines of 48 characters make 4800, enough to leave more than 2000 when the block comment
  // stage is reached.
  for (int i = 0; i < 100; ++i) big += "var vLongerName = vLongerName + 1; // counting\r\n";
  writeFile(folder.path() / "big.jsx", big);
  fs::create_directories(ZRV_SCRAMBLER_SCREENSHOTS);
  const std::string png = (fs::path(ZRV_SCRAMBLER_SCREENSHOTS) / "scrambler-headless.png").string();
  bool pictured = false;
  float value = 0;
  float max = 0;
  EXPECT_EQ(run(host("big.jsx"),
                [&](frm_Main& f, size_t position) {
                  // Waits for one certain stage and a bar that is partly filled, and takes the
                  // picture once. Position 2000 is itself reported, so the bar stands at exactly
                  // 2000 then.
                  if (pictured || f.lab_Process().Caption() != "Cutting block comments..." || position < 2000) return;
                  // Value and maximum are copied now, since the form no longer exists after run.
                  value = f.bar_Process().Value();
                  max = f.bar_Process().Max();
                  pictured = forms::TestDriver::snapshot("frm_Main", png);
                }),
            0);
  EXPECT_TRUE(pictured);
  EXPECT_EQ(value, 2000.0f);
  EXPECT_GT(max, 2000.0f);
  std::cout << "scrambler window: " << png << "\n";
}

}  // namespace
}  // namespace zrv::tambrel
