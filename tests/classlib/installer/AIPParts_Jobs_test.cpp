// The parts of an installer project in their two passes: the jobs they append (a file type's
// registry layout, keys, shortcuts, and an option list's staging of files, file types, links and
// keys with the shared marking) and the resolution of their variables through the PARENT chain.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/Library.h"
#include "classlib/collections/cls_PointerLong.h"
#include "classlib/installer/cls_AIPInfo.h"
#include "classlib/installer/cls_AIPInstallerJob.h"
#include "classlib/installer/cls_AIPOption.h"
#include "classlib/installer/cls_AIPTools.h"
#include "classlib/installer/cls_AIPVisual.h"
#include "classlib/tools/mdl_Registry.h"
#include "platform/Declare.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "tests/support/Helpers.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {

// The members of a project that its parts and tools reach by name, without the project's own
// persistence: the parts are tested apart from the root that holds them in a real project.
class cls_AIPPartsProbe : public Object {
  ZRV_OBJECT(cls_AIPPartsProbe)
 public:
  std::string FILE;
  Ref<cls_AIPInfo> INFO = make<cls_AIPInfo>();
  Ref<cls_AIPTools> TOOLS = make<cls_AIPTools>();
  Ref<cls_AIPOptions> OPTIONS = make<cls_AIPOptions>();
  Ref<cls_AIPVisual> VISUAL = make<cls_AIPVisual>();

  // The parts need a reference to the finished project, so they are linked after make and not in
  // the member initialisers. A probe made without this function has parts whose PARENT chain ends
  // at once, and their PARSE would fail with ObjectNotSet.
  static Ref<cls_AIPPartsProbe> wired() {
    auto p = make<cls_AIPPartsProbe>();
    p->INFO->setPARENT(p);
    p->TOOLS->setPARENT(p);
    p->OPTIONS->setPARENT(p);
    p->VISUAL->setPARENT(p);
    return p;
  }
};

// The parts look these members up by name at run time, so a member missing here would not be
// found, even though the C++ code compiles.
ZRV_CLASS(cls_AIPPartsProbe, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_AIPPartsProbe;
  c.field("FILE", &C::FILE);
  c.field("INFO", &C::INFO);
  c.field("TOOLS", &C::TOOLS);
  c.field("OPTIONS", &C::OPTIONS);
  c.field("VISUAL", &C::VISUAL);
}

namespace {

namespace fs = std::filesystem;

// One shape for the three job kinds, so that a whole job list can be compared with a single
// EXPECT_EQ. For files and links hive is 0.
struct AipJobLine {
  int32_t sort;
  int32_t hive;
  std::string key;    // registry: KEY; file: SOURCEFILE; link: DIRECTORY
  std::string value;  // registry: VALUE; file: DESTFILE; link: VALUE (the name)
  bool shared;
  bool operator==(const AipJobLine&) const = default;
};

// gtest finds this function through the namespace of its argument, so it has to stay in the same
// namespace as AipJobLine; otherwise a failure would not print the fields.
void PrintTo(const AipJobLine& j, std::ostream* os) {
  *os << "{" << j.sort << ", " << j.hive << ", \"" << j.key << "\", \"" << j.value << "\", " << j.shared << "}";
}

std::vector<AipJobLine> aipJobLines(cls_AIPInstallerJobs& jobs) {
  std::vector<AipJobLine> out;
  for (int32_t i = 1; i <= jobs.count(); ++i) {
    auto j = jobs.ITEM(Variant(i));
    switch (j->SORT) {
      case ID_JobType_File: out.push_back({j->SORT, 0, j->SOURCEFILE, j->DESTFILE, j->SHAREDFILE}); break;
      case ID_JobType_Link: out.push_back({j->SORT, 0, j->DIRECTORY, j->VALUE, j->SHAREDFILE}); break;
      // A kind other than file or link is shown by its registry fields.
      default: out.push_back({j->SORT, j->HKey, j->KEY, j->VALUE, j->SHAREDFILE}); break;
    }
  }
  return out;
}

constexpr int32_t kRoot = ID_RegKey_Root;

AipJobLine rootJob(std::string key, std::string value) {
  return {ID_JobType_RegKey, kRoot, std::move(key), std::move(value), false};
}

TEST(AIPPartsJobs, FileTypeRegistryLayout) {
  auto type = make<cls_AIPFiletypes>()->CREATE();
  // One extension without and one with its dot: both end up as a key with exactly one.
  type->EXTENSION = "txt;.log";
  type->DESCRIPTION = "Text file";
  type->IDENTIFIER = "App.Text";
  type->CONTENTTYPE = "text/plain";
  type->ICON = "C:\\App\\app.exe,1";
  auto open = type->CREATE();
  open->IDENTIFIER = "open";
  open->Target = "C:\\App\\app.exe";
  open->ARGUMENTS = "\"%1\"";
  open->DEFAULT = true;
  open->DESCRIPTION = "&Open";
  auto print = type->CREATE();
  print->IDENTIFIER = "print";
  print->Target = "C:\\App\\app.exe";
  print->DESCRIPTION = "&Print";
  auto jobs = make<cls_AIPInstallerJobs>();
  type->CREATEJOB(jobs);
  // The order is part of the check: the extensions, then the type's own three values, then the
  // verbs as they were created. A key with a final "\" sets the key's default value, while
  // "Content Type" is a named value in App.Text. A command is the target in quotes, a blank and
  // the arguments as they stand.
  const std::vector<AipJobLine> want = {
      rootJob(".txt\\", "App.Text"),
      rootJob(".log\\", "App.Text"),
      rootJob("App.Text\\", "Text file"),
      rootJob("App.Text\\DefaultIcon\\", "C:\\App\\app.exe,1"),
      rootJob("App.Text\\Content Type", "text/plain"),
      rootJob("App.Text\\shell\\", "open"),
      rootJob("App.Text\\shell\\open\\", "&Open"),
      rootJob("App.Text\\shell\\open\\command\\", "\"C:\\App\\app.exe\" \"%1\""),
      rootJob("App.Text\\shell\\print\\", "&Print"),
      rootJob("App.Text\\shell\\print\\command\\", "\"C:\\App\\app.exe\" "),  // the blank stays
  };
  EXPECT_EQ(aipJobLines(*jobs), want);

  // Two default verbs: two jobs for the shell key, the later verb's later.
  print->DEFAULT = true;
  // Emptied so that the positions below count from the second pass.
  jobs->CLEAR();
  type->CREATEJOB(jobs);
  const std::vector<AipJobLine> lines = aipJobLines(*jobs);
  // Ten jobs and one more. The second default verb puts its shell job at index 8, behind the two
  // jobs of open at 6 and 7. Both shell jobs write the same value, so print is the default verb
  // once the list has been executed in order.
  ASSERT_EQ(lines.size(), want.size() + 1);
  EXPECT_EQ(lines[5], rootJob("App.Text\\shell\\", "open"));
  EXPECT_EQ(lines[8], rootJob("App.Text\\shell\\", "print"));
}

TEST(AIPPartsJobs, ExtensionPiecesOfAFileType) {
  const struct {
    const char* extension;
    std::vector<std::string> keys;
  } cases[] = {
      {"a;.b", {".a\\", ".b\\"}},
      {"x;", {".x\\", ".\\"}},  // a trailing ";" adds the key "."
      {"", {".\\"}},
      {"a; b", {".a\\", ".b\\"}},  // pieces are trimmed
      {";;", {".\\", ".\\", ".\\"}},
  };
  for (const auto& c : cases) {
    // Made without a list or a project: CREATEJOB needs neither as long as no variables are to be
    // resolved.
    auto type = make<cls_AIPFileType>();
    type->EXTENSION = c.extension;
    auto jobs = make<cls_AIPInstallerJobs>();
    type->CREATEJOB(jobs);
    const std::vector<AipJobLine> lines = aipJobLines(*jobs);
    // A type without verbs: one job per piece and three of its own, empty values included.
    ASSERT_EQ(lines.size(), c.keys.size() + 3) << c.extension;
    for (size_t i = 0; i < c.keys.size(); ++i) EXPECT_EQ(lines[i], rootJob(c.keys[i], "")) << c.extension;
    // The empty IDENTIFIER leaves just the "\" in front of the value name.
    EXPECT_EQ(lines.back(), rootJob("\\Content Type", ""));
  }
}

TEST(AIPPartsJobs, KeysAndShortcutsMakeOneJobEach) {
  auto keys = make<cls_AIPKeys>();
  auto jobs = make<cls_AIPInstallerJobs>();
  keys->CREATEJOB(jobs);
  EXPECT_EQ(jobs->count(), 0);
  auto number = keys->CREATE();
  number->POSITION = ID_RegKey_User;
  number->KEY = "Software\\App\\Count";
  // The Long reaches the job as the plain text "5" without a "#", and a registry job writes such a
  // value as text. The key below has to carry the "#" itself to get a number value.
  number->VALUE = Variant(int32_t{5});
  auto hashed = keys->CREATE();
  hashed->POSITION = ID_RegKey_Machine;
  hashed->KEY = "Software\\App\\";
  hashed->VALUE = Variant("#5");
  keys->CREATE();  // no hive, no key, no value: still a job
  keys->CREATEJOB(jobs);
  const std::vector<AipJobLine> want = {
      {ID_JobType_RegKey, ID_RegKey_User, "Software\\App\\Count", "5", false},
      {ID_JobType_RegKey, ID_RegKey_Machine, "Software\\App\\", "#5", false},
      {ID_JobType_RegKey, 0, "", "", false},
  };
  EXPECT_EQ(aipJobLines(*jobs), want);

  // Shortcuts need no project to make their jobs.
  auto links = make<cls_AIPLinks>();
  // A shortcut with no field set still makes a job, the one with empty texts checked below.
  links->CREATE();
  auto named = links->CREATE();
  named->DIRECTORY = "C:\\Menu\\";
  named->NAME = "App";
  named->Target = "C:\\App\\app.exe";
  named->ARGUMENTS = "-x";
  jobs->CLEAR();
  links->CREATEJOB(jobs);
  ASSERT_EQ(jobs->count(), 2);
  EXPECT_EQ(aipJobLines(*jobs)[0], (AipJobLine{ID_JobType_Link, 0, "", "", false}));
  auto job = jobs->ITEM(Variant(2));
  // The "|" keeps the target and the arguments apart, so text that slipped from one into the other
  // would show.
  EXPECT_EQ(job->DIRECTORY + job->VALUE + "|" + job->Target + "|" + job->ARGUMENTS, "C:\\Menu\\App|C:\\App\\app.exe|-x");
  // A missing job list is raised as an error, even though there are links that could make jobs.
  EXPECT_EQ(test::errorOf([&] { links->CREATEJOB(nullptr); }), err::ObjectNotSet);
}

// Gives each test a wired project whose file is T:\proj\demo.aip and whose package folder lies
// beside it. A path such as AIP:\bin\a.dll means package/bin/a.dll in the temporary folder.
class AIPPartsProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path::setDrive('T', dir_.path().string());
    const fs::path package = dir_.path() / "proj" / "package";
    for (const char* folder : {"bin/sub", "doc", "binary"}) fs::create_directories(package / folder);
    for (const char* file : {"root.zrv-ini", "bin/a.dll", "bin/sub/b.dll", "doc/readme.txt", "binary/c.txt"})
      std::ofstream(package / file) << file;
    project_ = cls_AIPPartsProbe::wired();
    project_->FILE = "T:\\proj\\demo.aip";
    project_->INFO->DATAPATH = "T:\\proj\\";
    project_->INFO->COMPANY = "Talvor";
    project_->INFO->PLAINNAME = "Viewer";
    // This is the project's own list and not a copy, so options created through it reach INFO and
    // the package by way of PARENT.
    options_ = project_->OPTIONS;
  }
  void TearDown() override { path::clearDrive('T'); }

  // The file jobs' sources and destinations, in order, upper-cased paths compared as sets of
  // pairs since the folder scan gives no fixed order.
  static std::vector<std::string> fileJobsOf(cls_AIPInstallerJobs& jobs) {
    std::vector<std::string> out;
    for (const AipJobLine& j : aipJobLines(jobs))
      if (j.sort == ID_JobType_File) out.push_back(upper(j.key) + " -> " + j.value + (j.shared ? " shared" : ""));
    // The expected lists in the tests have to be written in this sorted order too.
    std::sort(out.begin(), out.end());
    return out;
  }

  test::TempFolder dir_;
  Ref<cls_AIPPartsProbe> project_;
  Ref<cls_AIPOptions> options_;
};

TEST_F(AIPPartsProjectTest, OptionStagingOrderAndSharedMarking) {
  // The leading "_" in the identifier is what makes the jobs of this option shared; "main" has
  // none, and its jobs are not.
  auto common = options_->CREATE(Variant("_common"));
  common->Source = "AIP:\\doc\\";
  common->DESTINATION = "T:\\Shared\\";
  common->KEYS()->CREATE()->KEY = "Software\\Common\\Flag";
  auto main = options_->CREATE(Variant("main"));
  main->Source = "AIP:\\bin\\";
  main->DESTINATION = "T:\\App\\";
  // Neither ENABLED nor VISIBLE keeps an option out of the jobs. SELECTED decides, as the option
  // "extra" shows further down.
  main->ENABLED = false;
  main->VISIBLE = false;
  auto type = main->FILETYPES()->CREATE();
  type->EXTENSION = ".vwr";
  type->IDENTIFIER = "Viewer.Doc";
  auto link = main->LINKS()->CREATE();
  link->DIRECTORY = "T:\\Menu\\";
  link->NAME = "Viewer";
  main->KEYS()->CREATE()->KEY = "Software\\Viewer\\Path";
  auto skipped = options_->CREATE(Variant("extra"));
  // This would match the whole package, so if the option were not skipped, the file jobs would
  // show paths below T:\Extra.
  skipped->Source = "AIP:\\";
  skipped->DESTINATION = "T:\\Extra\\";
  skipped->SELECTED = false;

  auto jobs = make<cls_AIPInstallerJobs>();
  // A job left from an earlier pass. The list of options empties the job list first, so this one
  // must not appear among the lines.
  jobs->CreateFile("left", "over");
  options_->CREATEJOB(jobs);
  EXPECT_FALSE(jobs->SHAREDFILE);
  const std::vector<AipJobLine> lines = aipJobLines(*jobs);
  // Option by option: files first, then file types, links and keys.
  std::vector<int32_t> sorts;
  std::vector<bool> shared;
  for (const AipJobLine& j : lines) {
    sorts.push_back(j.sort);
    shared.push_back(j.shared);
  }
  // Ten jobs: one file and one key from _common, then from main two files, four registry jobs for
  // the file type (one extension and its own three values), one link and one key.
  const std::vector<int32_t> wantSorts = {ID_JobType_File,   ID_JobType_RegKey, ID_JobType_File,   ID_JobType_File,
                                          ID_JobType_RegKey, ID_JobType_RegKey, ID_JobType_RegKey, ID_JobType_RegKey,
                                          ID_JobType_Link,   ID_JobType_RegKey};
  EXPECT_EQ(sorts, wantSorts);
  EXPECT_EQ(shared, (std::vector<bool>{true, true, false, false, false, false, false, false, false, false}));
  EXPECT_EQ(fileJobsOf(*jobs), (std::vector<std::string>{
                                   "AIP:\\BIN\\A.DLL -> T:\\App\\a.dll",
                                   "AIP:\\BIN\\SUB\\B.DLL -> T:\\App\\sub\\b.dll",
                                   "AIP:\\DOC\\README.TXT -> T:\\Shared\\readme.txt shared",
                               }));
  // Index 4 is the first job behind main's two files, so it is the file type's extension; its four
  // jobs end at 7, which puts the link at 8.
  EXPECT_EQ(lines[4].key, ".vwr\\");
  EXPECT_EQ(lines[8].key, "T:\\Menu\\");
  EXPECT_EQ(lines.back().key, "Software\\Viewer\\Path");

  // Nothing selected: the list is emptied all the same.
  common->SELECTED = false;
  // Both options that made jobs are now off, and extra was off from the start.
  main->SELECTED = false;
  options_->CREATEJOB(jobs);
  EXPECT_EQ(jobs->count(), 0);
}

// The destination is DESTINATION and the rest of the package path behind Source, cut by length;
// a rest that would not begin a path part inside DESTINATION makes no job.
TEST_F(AIPPartsProjectTest, FileDestinationsStayInsideTheDestination) {
  // The match ignores case, and the cut goes by the length of Source. "AIP:\bin\" has 9
  // characters, so "AIP:\bin\sub\b.dll" leaves "sub\b.dll", which goes behind "T:\App\". A Source
  // that is empty, names no folder of the package or holds ".." gives no jobs and raises no error.
  const struct {
    const char* source;
    const char* destination;
    std::vector<std::string> want;
  } cases[] = {
      {"AIP:\\bin\\", "T:\\App\\", {"AIP:\\BIN\\A.DLL -> T:\\App\\a.dll", "AIP:\\BIN\\SUB\\B.DLL -> T:\\App\\sub\\b.dll"}},
      {"aip:\\BIN\\", "T:\\App\\", {"AIP:\\BIN\\A.DLL -> T:\\App\\a.dll", "AIP:\\BIN\\SUB\\B.DLL -> T:\\App\\sub\\b.dll"}},
      // Cut by length, the rest "a.dll" would make T:\Appa.dll beside the destination.
      {"AIP:\\bin\\", "T:\\App", {}},
      {"AIP:\\bin\\sub\\..\\", "T:\\App\\", {}},
      {"", "T:\\App\\", {}},
      {"AIP:\\nothing\\", "T:\\App\\", {}},
  };
  for (const auto& c : cases) {
    auto option = options_->CREATE();
    option->Source = c.source;
    option->DESTINATION = c.destination;
    auto jobs = make<cls_AIPInstallerJobs>();
    // Called on the option itself and not on the list of options, so the job list is filled
    // without being emptied first; that is why each row brings a new one.
    option->CREATEJOB(jobs);
    EXPECT_EQ(fileJobsOf(*jobs), c.want) << c.source;
    // Takes the row's option out again, so that the next row's option is at position 1.
    options_->REMOVE(Variant(int32_t{1}), true);
  }
}

TEST_F(AIPPartsProjectTest, SharedMarkingEndsWithTheOptionAlsoWhenItFails) {
  auto shared = options_->CREATE(Variant("_x"));
  // The "_" has switched the shared flag on by the time this key is reached, and the value without
  // a text form then stops the pass in the middle.
  shared->KEYS()->CREATE()->VALUE = Variant(ObjectRef(make<cls_AIPKey>()));  // no text form
  auto jobs = make<cls_AIPInstallerJobs>();
  EXPECT_NE(test::errorOf([&] { options_->CREATEJOB(jobs); }), 0);
  // If the flag stayed on after the error, jobs added later would be marked as shared, and a
  // shared job is not undone when an installation is taken back.
  EXPECT_FALSE(jobs->SHAREDFILE);
  // Outside a list of a project an option cannot reach the package.
  EXPECT_EQ(test::errorOf([&] { make<cls_AIPOption>()->CREATEJOB(jobs); }), err::ObjectNotSet);
  // Here the option does have a list, but the list has no project: the chain breaks one step later
  // than above, with the same error.
  auto orphanList = make<cls_AIPOptions>();
  EXPECT_EQ(test::errorOf([&] { orphanList->CREATE()->CREATEJOB(jobs); }), err::ObjectNotSet);
}

TEST_F(AIPPartsProjectTest, ParseResolvesThroughTheParentChain) {
  auto option = options_->CREATE();
  option->TITLE = "[info.company] tools";
  option->Source = "AIP:\\bin\\";
  option->DESTINATION = "[installdir]";
  // INSTALLDIR holds variables itself, and INFO has not been parsed yet. "[installdir]" first
  // becomes "T:\[info.company]\[info.plainname]\", and the variables in that text have to be
  // replaced as well to reach "T:\Talvor\Viewer\".
  project_->INFO->INSTALLDIR = "T:\\[info.company]\\[info.plainname]\\";
  auto type = option->FILETYPES()->CREATE();
  type->IDENTIFIER = "[info.company] Viewer Doc";
  type->EXTENSION = "[info.plainname]";
  auto verb = type->CREATE();
  verb->IDENTIFIER = "open with [info.plainname]";
  verb->Target = "[installdir]viewer.exe";
  auto link = option->LINKS()->CREATE();
  link->DIRECTORY = "T:\\Menu\\[info.company]\\";
  link->NAME = "[info.plainname]";
  auto key = option->KEYS()->CREATE();
  key->KEY = "Software\\[info.company]\\Version";
  key->VALUE = Variant(int32_t{5});
  option->DEPENDENCIES()->add("[info.company]");

  // One call on the list goes down through the option to its file type, verb, link and key; none
  // of them is parsed directly.
  options_->PARSE();
  EXPECT_EQ(option->TITLE, "Talvor tools");
  EXPECT_EQ(option->DESTINATION, "T:\\Talvor\\Viewer\\");
  // In a file type's identifier the blanks become "_" after the variables are replaced. The
  // identifier of a verb keeps its blanks, as the check on verb shows.
  EXPECT_EQ(type->IDENTIFIER, "Talvor_Viewer_Doc");
  EXPECT_EQ(type->EXTENSION, "Viewer");
  EXPECT_EQ(verb->IDENTIFIER, "open with Viewer");
  EXPECT_EQ(verb->Target, "T:\\Talvor\\Viewer\\viewer.exe");
  EXPECT_EQ(link->DIRECTORY, "T:\\Menu\\Talvor\\");
  EXPECT_EQ(link->NAME, "Viewer");
  EXPECT_EQ(key->KEY, "Software\\Talvor\\Version");
  // PARSE turns the value into text even when it holds no variable: the Long 5 comes back as the
  // String "5".
  EXPECT_EQ(key->VALUE.type(), VarType::String);
  EXPECT_EQ(key->VALUE.toString(), "5");
  EXPECT_EQ(option->DEPENDENCIES()->ITEM(1), "[info.company]");  // dependencies are not parsed

  auto info = project_->INFO;
  info->COMPANY = "[info.plainname] Inc";
  info->COPYRIGHT = "(c) [info.company]";
  info->DEFAULTEXE = "[installdir]viewer.exe";
  info->PARSE();
  EXPECT_EQ(info->COMPANY, "Viewer Inc");
  EXPECT_EQ(info->COPYRIGHT, "(c) Viewer Inc");
  EXPECT_EQ(info->INSTALLDIR, "T:\\Viewer Inc\\Viewer\\");
  // INFO's own PARSE leaves DEFAULTEXE as it was, so its variable is still in the text afterwards.
  EXPECT_EQ(info->DEFAULTEXE, "[installdir]viewer.exe");

  auto visual = project_->VISUAL;
  // Only the names in square brackets are replaced; the <B> markup passes through unchanged.
  visual->BACK()->TEXT = "[info.company]<B>[info.plainname]</B>";
  visual->BACK()->IMAGE = "[installdir]back.bmp";
  visual->DIALOGS()->HEADER = "[info.plainname] Setup";
  visual->PARSE();
  EXPECT_EQ(visual->BACK()->TEXT, "Viewer Inc<B>Viewer</B>");
  EXPECT_EQ(visual->BACK()->IMAGE, "T:\\Viewer Inc\\Viewer\\back.bmp");
  EXPECT_EQ(visual->DIALOGS()->HEADER, "Viewer Setup");
}

// An object has no text form, whether or not it has a default member: a key with one makes no job
// and parses nothing. The value is set as an object by late binding.
TEST_F(AIPPartsProjectTest, KeysWithAnObjectValueAreTypeMismatches) {
  // Created inside the project, so the variable in KEY could be resolved. The errors below come
  // from the value and not from a broken chain.
  auto key = options_->CREATE()->KEYS()->CREATE();
  key->KEY = "Software\\[info.company]";
  const ObjectRef values[] = {make<cls_PointerLong>(), make<cls_AIPKey>(), nullptr};
  for (const ObjectRef& value : values) {
    SCOPED_TRACE(value ? value->typeName() : "Nothing");
    dispatch::set(key, "VALUE", value);
    ASSERT_TRUE(key->VALUE.isObject());
    // Reading by name gives back the very object that was set, and for Nothing a null reference,
    // not some default value of it.
    EXPECT_TRUE(same(dispatch::get(key, "VALUE").objectRef(), value));
    auto jobs = make<cls_AIPInstallerJobs>();
    EXPECT_EQ(test::errorOf([&] { key->CREATEJOB(jobs); }), err::TypeMismatch);
    // The value is turned into text before a job is added, so the failure leaves no half-filled
    // job behind.
    EXPECT_EQ(jobs->count(), 0);
    EXPECT_EQ(test::errorOf([&] { key->PARSE(); }), err::TypeMismatch);
    // PARSE fails on the value before it stores the resolved KEY, so the key still holds its
    // variable.
    EXPECT_EQ(key->KEY, "Software\\[info.company]");
  }
}

TEST_F(AIPPartsProjectTest, ParseWithoutTheChainFailsBeforeChangingAnything) {
  // The list stays in a variable, so the link does have a list; what is missing is the option and
  // the project above it.
  auto looseLinks = make<cls_AIPLinks>();
  auto link = looseLinks->CREATE();
  link->NAME = "[info.company]";
  auto looseType = make<cls_AIPFileType>();
  auto verb = looseType->CREATE();
  verb->IDENTIFIER = "[info.company]";
  auto orphanOption = make<cls_AIPOptions>()->CREATE();
  orphanOption->TITLE = "[info.company]";
  auto visual = make<cls_AIPVisual>();
  visual->DIALOGS()->R1 = "[info.company]";
  auto keyOfReplacedList = options_->CREATE();
  // Putting in a new list does not link it to the option. The option belongs to the project, but
  // the chain from its key ends at the replaced list.
  keyOfReplacedList->setKEYS(make<cls_AIPKeys>());
  auto key = keyOfReplacedList->KEYS()->CREATE();
  key->KEY = "[info.company]";
  // The lambdas refer to the local variables above, so they must run before the test returns, as
  // they do in the loop below.
  const std::function<void()> parses[] = {
      [&] { link->PARSE(); },
      [&] { verb->PARSE(); },
      [&] { orphanOption->PARSE(); },
      [&] { visual->DIALOGS()->PARSE(); },
      [&] { make<cls_AIPVisualBack>()->PARSE(); },
      [&] { make<cls_AIPInfo>()->PARSE(); },
      [&] { key->PARSE(); },
  };
  for (const auto& parse : parses) EXPECT_EQ(test::errorOf(parse), err::ObjectNotSet);
  // The five texts are joined in one comparison: a single field that was changed before the error
  // would break it.
  EXPECT_EQ(link->NAME + verb->IDENTIFIER + orphanOption->TITLE + visual->DIALOGS()->R1 + key->KEY,
            "[info.company][info.company][info.company][info.company][info.company]");
}

}  // namespace
}  // namespace zrv::stavik
