// Word-processor automation against the automation server of our own: registration, attaching
// and starting, find and replace through the selection, saving, printing and quitting.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "classlib/core/sys_Global.h"
#include "classlib/system/cls_ExternalWord.h"
#include "platform/AppInfo.h"
#include "platform/ClassRegistry.h"
#include "platform/Component.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/RunningObjects.h"
#include "servers/word/WordServer.h"
#include "servers/word/WordText.h"
#include "tests/classlib/system/DesktopFixture.h"
#include "tests/support/Helpers.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik::desktoptest {
namespace {

// Registers the automation server in a scratch registry before each test and offers small
// documents in a temporary folder. The tests drive the server through cls_ExternalWord and check
// the outcome from outside it: in the table of running objects, in the document's text and in the
// file on disk.
class ExternalWord : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    // A failed assertion here keeps the test body from running, since without the registration
    // there would be nothing to create by name.
    ASSERT_EQ(word::registerServer(app::hostFolder() + "/libWord.so"), component::kOk);
    word::setPrintSink(nullptr);
  }
  void TearDown() override {
    // The print test installs a sink that refers to a local vector. Clearing it here keeps a later
    // print from writing to a vector that is gone.
    word::setPrintSink(nullptr);
    DesktopTest::TearDown();
  }
  // A document file with the text; its Windows path.
  std::string document(const std::string& name, const std::string& text) {
    // The stream is a temporary and closes at the end of its statement, so the text is on disk
    // before the path is handed out.
    const auto p = folder.path() / name;
    std::ofstream(p, std::ios::binary) << text;
    return path::toWindows(p.string());
  }
  std::string contents(const std::string& windowsPath) {
    std::ifstream in(path::toHost(windowsPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Reads Content and then Text by name, as an automation client would, so it sees the open
  // document and not the file.
  static std::string textOf(const ObjectRef& doc) {
    return dispatch::get(dispatch::get(doc, "Content").toObject(), "Text").toString();
  }
  test::ScratchRegistry registry;
  test::TempFolder folder;
};

TEST_F(ExternalWord, TheServerIsRegisteredForCreationByNameAndForTextFiles) {
  EXPECT_EQ(std::filesystem::path(component::registeredFile("Word.Application")).filename(), "libWord.so");
  reg::HKey k = 0;
  ASSERT_EQ(reg::openKey(reg::ClassesRoot, ".txt", k), reg::Success);
  reg::Value v;
  EXPECT_EQ(reg::queryValue(k, "", v), reg::Success);
  EXPECT_EQ(reg::textOf(v.data), "Word.Document");
  reg::closeKey(k);

  // The name is given in lower case here and in mixed case when looking for the running object:
  // the case of a program name does not matter.
  ObjectRef app = ClassRegistry::instance().create("word.application");
  ASSERT_NE(app, nullptr);
  EXPECT_TRUE(same(rot::findActive("Word.Application"), app));
  EXPECT_NE(user::FindWindowA("OpusApp", nullptr), 0);
  dispatch::invoke(app, "Quit");
  EXPECT_EQ(rot::findActive("Word.Application"), nullptr);
  EXPECT_EQ(user::FindWindowA("OpusApp", nullptr), 0);
  // The reference outlives Quit, but a call through it raises error 462.
  EXPECT_EQ(test::errorOf([&] { dispatch::get(app, "Documents"); }), 462);

  EXPECT_EQ(word::unregisterServer(), component::kOk);
  EXPECT_TRUE(component::registeredFile("Word.Application").empty());
  // The key may remain as long as it has no default value. The value is queried only if the key
  // could be opened.
  EXPECT_NE(reg::openKey(reg::ClassesRoot, ".txt", k) == reg::Success && reg::queryValue(k, "", v) == reg::Success, true);
}

TEST_F(ExternalWord, OpeningWithoutARunningInstanceStartsOneThatReleaseQuits) {
  const std::string file = document("brief.txt", "Sehr geehrte NAME,\r\nvielen Dank.\r\n");
  auto w = make<cls_ExternalWord>();
  w->OPENDOCUMENT(file, false);
  ASSERT_NE(w->WORD, nullptr);
  ASSERT_NE(w->DOCUMENT, nullptr);
  EXPECT_TRUE(same(rot::findActive("Word.Application"), w->WORD));
  EXPECT_FALSE(w->VISIBLE());
  EXPECT_GE(dispatch::get(w->WORD, "Documents").toObject() ? 1 : 0, 1);

  // "name" finds "NAME", so the search ignores case.
  w->REPLACEALL("name", "Frau Berg");
  EXPECT_EQ(textOf(w->DOCUMENT), "Sehr geehrte Frau Berg,\r\nvielen Dank.\r\n");
  // True asks for saving. The file is compared afterwards, while the text was checked before,
  // because closing gives up the document.
  w->CLOSEDOCUMENT(true);
  EXPECT_EQ(contents(file), "Sehr geehrte Frau Berg,\r\nvielen Dank.\r\n");

  w->RELEASE();
  EXPECT_EQ(w->WORD, nullptr);
  EXPECT_EQ(w->DOCUMENT, nullptr);
  EXPECT_EQ(rot::findActive("Word.Application"), nullptr);  // it started it, so it quit it
}

TEST_F(ExternalWord, AttachingToARunningInstanceLeavesItRunning) {
  const std::string file = document("liste.txt", "eins zwei");
  ObjectRef running = ClassRegistry::instance().create("Word.Application");
  // Made visible first, so that the check after opening shows that attaching hides a running
  // instance.
  dispatch::let(running, "Visible", Variant(true));
  auto w = make<cls_ExternalWord>();
  w->OPENDOCUMENT(file);  // read-only by default
  EXPECT_TRUE(same(w->WORD, running));
  EXPECT_FALSE(dispatch::get(running, "Visible").toBool());  // hidden
  EXPECT_TRUE(dispatch::get(w->DOCUMENT, "ReadOnly").toBool());
  w->REPLACEALL("zwei", "drei");
  w->CLOSEDOCUMENT(true);  // read-only: the save fails quietly and the document stays open
  EXPECT_EQ(contents(file), "eins zwei");
  w->RELEASE();  // closes our document without saving, leaves the application
  EXPECT_TRUE(same(rot::findActive("Word.Application"), running));
  EXPECT_EQ(dispatch::get(dispatch::get(running, "Documents").toObject(), "Count").toLong(), 0);
  EXPECT_EQ(contents(file), "eins zwei");
  // RELEASE leaves an instance it did not start, so the test has to quit it itself.
  dispatch::invoke(running, "Quit");
}

TEST_F(ExternalWord, ReplaceAllShortAndLongTexts) {
  // The lengths sit on both sides of a limit: a replacement of 49 characters goes to each
  // occurrence, one of 50 to the first alone.
  const std::string s49(49, 'x');
  // 48 letters plus a tab and a carriage return make exactly 50. The two control characters show
  // that a long text arrives unchanged.
  const std::string s50 = std::string(48, 'y') + "\t\r";
  const struct {
    std::string text, find, replace, expected;
  } cases[] = {
      {"a-b-a", "A", s49, s49 + "-b-" + s49},                          // 49: every occurrence
      {"a-b-a", "a", s50, s50 + "-b-a"},                                // 50: the first one, literally
      {"Preis: X", "x", "5^3", "Preis: 5^3"},                          // one caret arrives as one
      {"Zeile1 MARK", "mark", "A\r\nB", "Zeile1 A\r\nB"},               // CR LF becomes one line break
      {"Spalte1\tSpalte2", "^t", " | ", "Spalte1 | Spalte2"},         // codes in the find text
      {"keins", "fehlt", "x", "keins"},                                // nothing found
      {"abc", "b", std::string(60, 'z'), "a" + std::string(60, 'z') + "c"},
  };
  int n = 0;
  for (const auto& k : cases) {
    // Each case gets its own file and its own object, so no selection or open document carries
    // over from the case before.
    const std::string file = document("r" + std::to_string(n++) + ".txt", k.text);
    auto w = make<cls_ExternalWord>();
    w->OPENDOCUMENT(file, false);
    w->REPLACEALL(k.find, k.replace);
    EXPECT_EQ(textOf(w->DOCUMENT), k.expected) << k.text << " / " << k.find;
    w->RELEASE();
  }
  // A long replacement after a short one: the long one starts from the selection.
  const std::string file = document("twice.txt", "x x x");
  auto w = make<cls_ExternalWord>();
  w->OPENDOCUMENT(file, false);
  w->REPLACEALL("x", std::string(50, 'L'));
  w->REPLACEALL("x", std::string(50, 'M'));
  // Each long call replaces one occurrence: "x x x" becomes "L… x x" and then "L… M… x", with the
  // last x left over.
  EXPECT_EQ(textOf(w->DOCUMENT), std::string(50, 'L') + " " + std::string(50, 'M') + " x");
  w->RELEASE();
}

TEST_F(ExternalWord, CheckDocPrintShowAndTheService) {
  auto w = make<cls_ExternalWord>();
  // Without an application, asking for visibility or printing raises error 91, unlike closing,
  // which does nothing.
  EXPECT_EQ(test::errorOf([&] { w->VISIBLE(); }), 91);
  EXPECT_EQ(test::errorOf([&] { w->PRINTOUT(); }), 91);
  w->CLOSEDOCUMENT();  // nothing open: nothing happens
  EXPECT_TRUE(w->CHECKDOC());  // no registry entry: no program started, the object is created
  ASSERT_NE(w->WORD, nullptr);

  const std::string file = document("druck.txt", "Seite 1");
  w->OPENDOCUMENT(file);
  std::vector<std::pair<std::string, std::string>> printed;
  // The sink receives the document's name without its folder, and its text. It must be set before
  // PRINTOUT.
  word::setPrintSink([&](const std::string& name, const std::string& text) { printed.emplace_back(name, text); });
  w->PRINTOUT();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0], std::make_pair(std::string("druck.txt"), std::string("Seite 1")));
  w->ACTIVATE();
  EXPECT_TRUE(w->VISIBLE());
  EXPECT_EQ(user::GetActiveWindow(), user::FindWindowA("OpusApp", nullptr));
  // CHECKDOC created this instance, so releasing the object quits it as well.
  w->RELEASE();
  EXPECT_EQ(rot::findActive("Word.Application"), nullptr);

  auto external = dispatch::get(make<sys_Global>(), "EXTERNAL").toObject();
  // The first result is held while the property is read again, so the comparison is between two
  // live references.
  auto held = dispatch::get(external, "WORD").toObject();
  EXPECT_NE(held, nullptr);
  EXPECT_TRUE(same(held, dispatch::get(external, "WORD").toObject()));
}

TEST_F(ExternalWord, CheckDocStartsTheRegisteredWordProcessorProgramOnly) {
  // A stand-in program under the word processor's file name that leaves a mark when it runs.
  const auto program = folder.path() / "winword";
  const auto mark = folder.path() / "started";
  // The stream closes with this statement. A script still open for writing could not be executed.
  std::ofstream(program) << "#!/bin/sh\ntouch '" << mark.string() << "'\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  // The file on disk has no extension. The mark left by the second run shows that a command naming
  // winword.exe reaches it.
  const std::string windowsProgram = path::toWindows(program.string()) + ".exe";
  // Writes the key's default value, so a second call replaces the command of the first.
  auto registerCommand = [](const std::string& command) {
    reg::HKey k = 0;
    ASSERT_EQ(reg::createKey(reg::ClassesRoot, "Applications\\winword.exe\\shell\\edit\\command", k), reg::Success);
    reg::setString(k, "", command);
    reg::closeKey(k);
  };
  // Another program named there is not started.
  registerCommand("\"" + path::toWindows(program.string()) + "\" /n");
  auto w = make<cls_ExternalWord>();
  EXPECT_TRUE(w->CHECKDOC());
  w->RELEASE();
  EXPECT_FALSE(std::filesystem::exists(mark));
  registerCommand("\"" + windowsProgram + "\" /n \"%1\"");
  EXPECT_TRUE(w->CHECKDOC());
  w->RELEASE();
  // CHECKDOC does not wait for the program to finish, so the test keeps the event loop going for
  // up to ten seconds until the mark appears.
  EXPECT_TRUE(EventLoop::current().waitUntilTrue([&] { return std::filesystem::exists(mark); },
                                                 EventLoop::Clock::now() + std::chrono::seconds(10)));
}

TEST(WordText, FindCodesDirectionsAndWholeWords) {
  using word::FindOptions;
  // "^^" gives one caret, "^t" a tab and "^l" the line break passed in. The unknown code "^x"
  // stays as written.
  EXPECT_EQ(word::decodeFindText("a^^b^tc^ld^x", "\r\n"), "a^b\tc\r\nd^x");
  // "^&" stands for the text that was found.
  EXPECT_EQ(word::decodeReplacement("[^&]", "\n", "hit"), "[hit]");
  FindOptions o;
  // The three words start at 0, 6 and 13. Searching from 1 finds 6 inside "katzen"; whole words
  // only, it finds 13; with case respected as well, 13 no longer fits and the search wraps to 0.
  const std::string t = "Katze katzen KATZE";
  EXPECT_EQ(word::find(t, "katze", 1, o)->start, 6u);
  o.wholeWord = true;
  EXPECT_EQ(word::find(t, "katze", 1, o)->start, 13u);
  o.matchCase = true;
  EXPECT_EQ(word::find(t, "Katze", 1, o)->start, 0u);  // wrapped to the start
  // The one remaining match lies before the start position, so without wrapping nothing is found.
  o.wrap = false;
  EXPECT_FALSE(word::find(t, "Katze", 1, o));
  FindOptions back;
  back.forward = false;
  EXPECT_EQ(word::find(t, "katze", 13, back)->start, 6u);
  // An empty search text matches nowhere rather than at each position.
  EXPECT_FALSE(word::find(t, "", 0, FindOptions{}));
  std::string r = "aXa";
  // The replacement is decoded too: "^^" puts in one caret, and the result is the number of
  // replacements.
  EXPECT_EQ(word::replaceAll(r, "a", "^^", "\n", 0, FindOptions{}), 2u);
  EXPECT_EQ(r, "^X^");
}

}  // namespace
}  // namespace zrv::stavik::desktoptest
