// The object tool on one component at a time: names, registration, copying, removal, verification
// and listing.
#include <gtest/gtest.h>

#include "classlib/components/cls_COMInfo.h"
#include "classlib/data/cls_Collection.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "tests/classlib/comstore/StoreFixture.h"
#include "tests/support/DialogUser.h"

namespace zrv::stavik::storetest {
namespace {

// Fixture for the object tool of a store with the full layout. Each test puts component files into
// the store's folders, calls the tool by name or path, and reads back the folders, the registered
// file, the recorded batch steps or the messages shown. The tool is taken from the centre, so both
// work on the same folders.
class ObjectToolTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    centre = fullStore();
    folders = centre->FOLDERS();
    tool = centre->OBJECTTOOL();
  }
  fs::path installed() const { return host(folders->CURRENT); }
  // Messages the dialog front showed whose text holds the words.
  static int messagesWith(const std::string& words) {
    // Counts over everything shown since the test began, so the expected numbers add up across
    // several calls in one test.
    int n = 0;
    for (const auto& form : zrv::test::DialogUser::shown())
      if (form.name == "frm_DialogMessage" && form.block->TEXT()->TEXT.find(words) != std::string::npos) ++n;
    return n;
  }

  Ref<cls_COMCenter> centre;
  Ref<cls_COMFolders> folders;
  Ref<cls_COMObjectTool> tool;
};

TEST_F(ObjectToolTest, NamesPathsAndComponentFiles) {
  const std::string current = folders->CURRENT;
  struct Case {
    std::string given;
    std::string name;
    std::string find;
  };
  // NAME drops folder and extension, and also the class part, so "lib.cls_Thing" gives "lib".
  // FILENAME points into the current folder whatever was given, while FIND hands back a full path
  // unchanged. Nothing is installed yet, so these answers do not depend on the files being there.
  const std::vector<Case> cases = {
      {"alpha", "alpha", current + "alpha.WPU"},
      {"D:\\elsewhere\\alpha.dll", "alpha", "D:\\elsewhere\\alpha.dll"},
      {"alpha.WPU", "alpha", current + "alpha.WPU"},
      {"lib.cls_Thing", "lib", current + "lib.WPU"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tool->NAME(c.given), c.name) << c.given;
    EXPECT_EQ(tool->FILENAME(c.given), current + c.name + ".WPU") << c.given;
    EXPECT_EQ(tool->FIND(c.given), c.find) << c.given;
  }
  EXPECT_FALSE(tool->EXISTS("alpha"));
  EXPECT_TRUE(tool->ACCESS("alpha")) << "a component that is not installed may be written";
  putComponent(installed(), "alpha.WPU");
  // Only the bare name counts: neither the folder D:\x nor the extension .txt keeps alpha from
  // being found.
  EXPECT_TRUE(dispatch::invoke(tool, "EXISTS", "D:\\x\\alpha.txt").toBool());
}

TEST_F(ObjectToolTest, ContentListsComponentNamesByPattern) {
  for (const char* f : {"alpha.WPU", "beta.WPU", "alpine.WPU", "note.txt"}) writeText(installed() / f, "x");
  // A folder listing has no promised order, so a sorted copy is compared.
  auto sorted = [](const Ref<cls_Collection>& list) {
    std::vector<std::string> names = list->items();
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(sorted(tool->CONTENT()), (std::vector<std::string>{"alpha", "alpine", "beta"}));
  EXPECT_EQ(sorted(tool->CONTENT("al*")), (std::vector<std::string>{"alpha", "alpine"}));
  // Without an extension the pattern covers component files only, as "al*" shows; an extension in
  // the pattern takes the place of that default, and note.txt turns up.
  EXPECT_EQ(sorted(tool->CONTENT("*.txt")), (std::vector<std::string>{"note"}));
}

// A good file shows registration and its reversal; a broken one goes through both directions, and
// each must raise an error that carries the registration program's exit code.
TEST_F(ObjectToolTest, RegistrationRunsTheRegistrationProgramAndReportsItsFailure) {
  putComponent(installed(), "alpha.WPU");
  tool->REGISTER("alpha");
  EXPECT_EQ(registeredFile(), (installed() / "alpha.WPU").string());
  dispatch::invoke(tool, "UNREGISTER", "alpha");
  EXPECT_EQ(registeredFile(), "");

  putBroken(installed(), "broken.WPU");
  for (bool unregister : {false, true}) {
    try {
      unregister ? tool->UNREGISTER("broken") : tool->REGISTER("broken");
      // Reached only if the call did not throw, so the test cannot pass by skipping the checks in
      // the handler.
      ADD_FAILURE() << "a file that is no library cannot be registered";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 4000);
      EXPECT_EQ(e.source(), unregister ? "COM.UNREGISTER" : "COM.REGISTER");
      EXPECT_NE(e.description().find("exit code 3"), std::string::npos) << e.description();
    }
  }
}

TEST_F(ObjectToolTest, CopyRefusesToReplaceAFileWhoseComponentIsInUse) {
  const fs::path current = putComponent(installed(), "alpha.WPU");
  const fs::path elsewhere = putComponent(root() / "drop", "alpha.WPU");
  // Eight extra bytes let the size tell which of the two files is in place.
  fs::resize_file(elsewhere, fs::file_size(elsewhere) + 8);
  {
    // The component is held only inside this block. The copy refused here is repeated after the
    // block, where it must succeed.
    const Held inUse(current);
    EXPECT_FALSE(tool->COPY(win(elsewhere), folders->CURRENT));
    EXPECT_EQ(fs::file_size(current), fs::file_size(elsewhere) - 8);
    // Being in use protects the file that would be replaced, not the source: the trash has no
    // alpha.WPU yet, so the copy goes through.
    EXPECT_TRUE(tool->COPY("alpha", folders->TRASH)) << "a new file of the name is no replacement";
  }
  EXPECT_TRUE(tool->COPY(win(elsewhere), folders->CURRENT));
  EXPECT_EQ(fs::file_size(current), fs::file_size(elsewhere));
  EXPECT_EQ(fs::last_write_time(current), fs::last_write_time(elsewhere)) << "the copy keeps the file's time";
  // A component in use is reported by returning false, a missing source by an error; callers have
  // to be ready for both.
  try {
    tool->COPY(win(root() / "missing.WPU"), folders->CURRENT);
    ADD_FAILURE() << "a missing source reaches the caller";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 53);
  }
}

TEST_F(ObjectToolTest, DirectRemovalKeepsTheFileInTheTrashAndDeletesTheRest) {
  const fs::path current = putComponent(installed(), "alpha.WPU");
  tool->REGISTER("alpha");
  for (const char* f : {"alpha.ZRV-CDF", "alpha.oca"}) writeText(installed() / f, "x");
  putComponent(host(folders->COMPAT), "alpha.WPU");
  putComponent(host(folders->REMOVE), "alpha.WPU");
  {
    // A component in use stops the removal before its first step: the files beside it stay as
    // well, and the batch records nothing.
    const Held inUse(current);
    RecordedProcess run;
    EXPECT_FALSE(tool->REMOVE(run.process, "alpha", true));
    EXPECT_EQ(filesIn(installed()), (std::vector<std::string>{"alpha.WPU", "alpha.ZRV-CDF", "alpha.oca"}));
    EXPECT_EQ(run.batch->steps, std::vector<std::string>{});
  }
  RecordedProcess run;
  // The last argument is left out, and the result shows that direct removal is then the default.
  // The component is taken from the bare name, whatever folder and extension come with it.
  EXPECT_TRUE(dispatch::invoke(tool, "REMOVE", run.process, "D:\\any\\alpha.txt").toBool());
  EXPECT_EQ(filesIn(installed()), std::vector<std::string>{});
  EXPECT_EQ(filesIn(host(folders->COMPAT)), std::vector<std::string>{});
  EXPECT_EQ(filesIn(host(folders->REMOVE)), std::vector<std::string>{});
  // Copies of alpha.WPU lay in three folders, but the trash holds one file of that name. The
  // description and the .oca file are deleted without being kept.
  EXPECT_EQ(filesIn(host(folders->TRASH)), std::vector<std::string>{"alpha.WPU"});
  EXPECT_EQ(registeredFile(), "");
  EXPECT_EQ(run.batch->steps,
            (std::vector<std::string>{"CHECK remove:alpha", "CHECK remove1:alpha", "CHECK remove2:alpha",
                                      "CHECK remove3:alpha"}));

  // Nothing installed: nothing to do, and that is success.
  RecordedProcess nothing;
  EXPECT_TRUE(tool->REMOVE(nothing.process, "alpha", true));
  EXPECT_EQ(nothing.process->ERRORS()->count(), 0);
}

TEST_F(ObjectToolTest, QueuedRemovalFilesACopyInTheRemoveQueue) {
  putComponent(installed(), "alpha.WPU");
  RecordedProcess run;
  // With false the tool only files a job: the component stays installed until the remove queue
  // runs. The recorded step names the file with its extension, unlike the steps of a direct
  // removal.
  EXPECT_TRUE(tool->REMOVE(run.process, "alpha", false));
  EXPECT_EQ(filesIn(host(folders->REMOVE)), std::vector<std::string>{"alpha.WPU"});
  EXPECT_EQ(filesIn(installed()), std::vector<std::string>{"alpha.WPU"});
  EXPECT_EQ(run.batch->steps, std::vector<std::string>{"CHECK remove:alpha.WPU"});
}

TEST_F(ObjectToolTest, VerifyWaitsForTheVerifiersAnswer) {
  putComponent(installed(), "alpha.WPU");
  struct Case {
    const char* verifier;
    bool result;
  };
  // "late" must give true as well, which it can only do if VERIFY waits and does not look just
  // once.
  for (const Case& c : {Case{"verified", true}, Case{"refused", false}, Case{"late", true}}) {
    verifierAnswers(c.verifier);
    EXPECT_EQ(tool->VERIFY("alpha"), c.result) << c.verifier;
    EXPECT_EQ(filesIn(installed()), std::vector<std::string>{"alpha.WPU"}) << "the answer is taken away";
  }
  // One start for each of the three answers.
  EXPECT_EQ(verifierStarts(), 3);
  EXPECT_EQ(messagesWith("ZRV_Galdren.EXE"), 0);

  // An answer of both kinds: accepted.
  verifierAnswers("never");
  writeText(installed() / "alpha.REFUSED", "");
  writeText(installed() / "alpha.VERIFIED", "");
  EXPECT_TRUE(tool->VERIFY("alpha"));
  EXPECT_FALSE(fs::exists(installed() / "alpha.VERIFIED"));
  fs::remove(installed() / "alpha.REFUSED");
}

TEST_F(ObjectToolTest, AVerifierThatNeverAnswersIsGivenUpWithOneMessage) {
  putComponent(installed(), "alpha.WPU");
  verifierAnswers("never");
  runClockFaster(20);
  EXPECT_FALSE(tool->VERIFY("alpha"));
  // Given up at the fourth change of second. The clock runs 20 times faster, so the upper bound
  // leaves a busy machine more than a real second for starting the verifier and the message.
  const double waited = clockSecondsPassed();
  // The first change of second can come almost at once, and the three after it take a full second
  // each, so at least 3 seconds pass. The upper bound of 30 clock seconds is 1.5 real seconds at
  // 20 times the speed.
  EXPECT_GE(waited, 3.0);
  EXPECT_LT(waited, 30.0);
  EXPECT_EQ(messagesWith("Es trat ein Fehler beim Warten auf das Programm ZRV_Galdren.EXE auf."), 1);
  // The second wait fails just like the first; only the message is held back.
  EXPECT_FALSE(tool->VERIFY("alpha"));
  EXPECT_EQ(messagesWith("ZRV_Galdren.EXE"), 1) << "the long message comes once in the tool's life";

  // Without the verifier program the start is refused with its own message; the wait still runs.
  fs::remove(tools() / "ZRV_Galdren");
  // A new tool has not shown the long message yet, so it appears again and the total rises to 2.
  // The parent must be set first, as this tool does not come from the centre.
  auto other = make<cls_COMObjectTool>();
  other->setPARENT(centre);
  EXPECT_FALSE(other->VERIFY("alpha"));
  // The long message names the program too, so the search text includes the words that only the
  // start message has.
  EXPECT_EQ(messagesWith("ZRV_Galdren.EXE' konnte nicht gefunden werden!"), 1);
  EXPECT_EQ(messagesWith("Es trat ein Fehler beim Warten"), 2);
}

TEST_F(ObjectToolTest, ToolStartsACoreProgramWithTheComponentFile) {
  inspectorDoes("never");
  tool->TOOL("ZRV_Fennick", "D:\\x\\alpha.dll", "-pre", "\"C:\\out file.txt\"");
  // TOOL returns without waiting for the program, so the test polls for its log: 500 rounds of 10
  // ms, about 5 seconds at the most.
  for (int i = 0; i < 500 && inspectorStarts() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream log(tools() / "fennick.log");
  std::string line;
  std::getline(log, line);
  // The component file stands between the two option texts, and the given D:\x\alpha.dll has
  // become the installed alpha.WPU. The quotes kept "C:\out file.txt" together as one argument and
  // are gone when the program sees it.
  EXPECT_EQ(line, "-pre " + folders->CURRENT + "alpha.WPU C:\\out file.txt");
}

TEST_F(ObjectToolTest, InfoLoadsTheDescriptionBesideTheInstalledFile) {
  auto written = make<cls_COMInfo>();
  written->ACTIVEX = "alpha";
  written->DESCRIPTION = "the first";
  ASSERT_TRUE(written->SAVE(folders->CURRENT + "alpha.ZRV-CDF"));
  // The folder and extension given here are ignored: the description is read from the current
  // folder, where SAVE put it under the same bare name.
  const Ref<cls_COMInfo> info = tool->INFO("D:\\other\\alpha.dll");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->DESCRIPTION, "the first");
}

}  // namespace
}  // namespace zrv::stavik::storetest
