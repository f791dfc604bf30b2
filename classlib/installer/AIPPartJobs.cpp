// The two passes of an installer project's parts: PARSE resolves the installer variables in
// their texts through the project's tools, reached by walking the PARENT chain up to the project;
// CREATEJOB turns them into jobs of the job list handed in.
#include <algorithm>
#include <string>
#include <string_view>

#include "classlib/data/cls_Collection.h"
#include "classlib/installer/cls_AIPFileType.h"
#include "classlib/installer/cls_AIPInfo.h"
#include "classlib/installer/cls_AIPInstallerJob.h"
#include "classlib/installer/cls_AIPKey.h"
#include "classlib/installer/cls_AIPLink.h"
#include "classlib/installer/cls_AIPOption.h"
#include "classlib/installer/cls_AIPTools.h"
#include "classlib/installer/cls_AIPVisual.h"
#include "classlib/strings/cls_StringParse.h"
#include "classlib/tools/mdl_Registry.h"
#include "platform/Error.h"

namespace zrv::stavik {

namespace {

// Answers the very link it was given, by reference, so with a temporary such as option.PARENT()
// the result must be used within the same expression. A null link raises ObjectNotSet before
// anything is dereferenced.
template <class T>
const Ref<T>& setOrRaise(const Ref<T>& link) {
  if (!link) raise(err::ObjectNotSet);
  return link;
}

// Climbs two links: the option's PARENT is its list, and that list's PARENT goes to hOf. A missing
// list raises.
Ref<cls_AIPTools> toolsOfOption(cls_AIPOption& option) {
  return cls_AIPTools::hOf(setOrRaise(option.PARENT())->PARENT());
}

// Serves the lists an option holds (file types, links, keys), whose PARENT is the option itself.
template <class List>
Ref<cls_AIPTools> toolsOfList(const Ref<List>& list) {
  return toolsOfOption(*setOrRaise(setOrRaise(list)->PARENT()));
}

Ref<cls_AIPTools> toolsOfVisualPart(const Ref<cls_AIPVisual>& visual) {
  return cls_AIPTools::hOf(setOrRaise(visual)->PARENT());
}

// Replaces the texts one by one in the order given; when PARSEFNC raises midway, the earlier texts
// are already replaced.
void parseAll(cls_AIPTools& tools, std::initializer_list<std::string*> texts) {
  for (std::string* text : texts) *text = tools.PARSEFNC(*text);
}

// Calls fn for every item from the first to the last position counted at the start, each handed
// out through ITEM so that it points back at its list.
template <class List, class Fn>
void eachHandedOut(List& list, Fn&& fn) {
  // The count is taken once, so items that fn appends are not visited. A position for which ITEM
  // answers nothing is skipped.
  const int32_t n = list.count();
  for (int32_t i = 1; i <= n; ++i) {
    if (auto item = list.ITEM(Variant(i), true)) fn(*item);
  }
}

// Whether DESTINATION followed by pRest stays inside DESTINATION: pRest must begin a new path
// part and hold no ".." segment, drive or root below it.
bool staysInsideDestination(std::string_view destination, std::string_view rest) {
  // With destination "C:\App", the rest "\sub\a.txt" passes, but "Old\a.txt" fails, since joining
  // them would give "C:\AppOld\a.txt", beside the folder. An empty destination counts as a folder
  // end.
  const bool folderEnds = destination.empty() || destination.back() == '\\' || destination.back() == '/';
  if (!folderEnds && (rest.empty() || (rest.front() != '\\' && rest.front() != '/'))) return false;
  while (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) rest.remove_prefix(1);
  // The leading separators are gone by now, so hIsInside judges "sub\a.txt" as a relative path
  // instead of taking the joining separator for a root.
  return cls_AIPTools::hIsInside(rest);
}

}  // namespace

// ---- registry keys -------------------------------------------------------------------------------

namespace {
// The text a key writes; an object has none (its default member is not asked).
std::string keyValueText(const Variant& pValue) {
  if (pValue.isObject()) raise(err::TypeMismatch);
  return pValue.toString();
}
}  // namespace

void cls_AIPKey::CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob) {
  setOrRaise(pJob)->CREATEREG(POSITION, KEY, keyValueText(VALUE));
}

void cls_AIPKey::PARSE() {
  const Ref<cls_AIPTools> tools = toolsOfList(PARENT());
  // Taken before KEY changes, so an object in VALUE raises while the key is still untouched. After
  // PARSE, VALUE holds a text whatever type it had.
  const std::string value = keyValueText(VALUE);
  KEY = tools->PARSEFNC(KEY);
  VALUE = Variant(tools->PARSEFNC(value));
}

void cls_AIPKeys::CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob) {
  eachHandedOut(*this, [&](cls_AIPKey& key) { key.CREATEJOB(pJob); });
}

void cls_AIPKeys::PARSE() {
  eachHandedOut(*this, [](cls_AIPKey& key) { key.PARSE(); });
}

// ---- file types ----------------------------------------------------------------------------------

void cls_AIPFileAction::CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob, const std::string& pIdentifier) {
  cls_AIPInstallerJobs& jobs = *setOrRaise(pJob);
  const std::string shell = pIdentifier + "\\shell\\";
  if (DEFAULT) jobs.CREATEREG(ID_RegKey_Root, shell, IDENTIFIER);
  jobs.CREATEREG(ID_RegKey_Root, shell + IDENTIFIER + "\\", DESCRIPTION);
  // The program is quoted so that blanks in its path do not split it: identifier "Doc", verb
  // "open", Target "C:\My App\a.exe" and ARGUMENTS "%1" give "Doc\shell\open\command\" the text
  // "C:\My App\a.exe" %1, with the quotes around the path.
  jobs.CREATEREG(ID_RegKey_Root, shell + IDENTIFIER + "\\command\\", "\"" + Target + "\" " + ARGUMENTS);
}

void cls_AIPFileAction::PARSE() {
  // A verb sits one level deeper than a key or link: its PARENT is the file type, whose PARENT is
  // the list that toolsOfList expects.
  const Ref<cls_AIPTools> tools = toolsOfList(setOrRaise(PARENT())->PARENT());
  parseAll(*tools, {&IDENTIFIER, &Target, &ARGUMENTS, &DESCRIPTION});
}

void cls_AIPFileType::CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob) {
  cls_AIPInstallerJobs& jobs = *setOrRaise(pJob);
  std::string extensions = EXTENSION;
  const Ref<cls_Collection> pieces = make<cls_StringParse>()->FIELD(extensions, ";");
  for (int32_t i = 1; i <= pieces->count(); ++i) {
    std::string extension = pieces->ITEM(i);
    // The point is optional in EXTENSION: "txt;.doc" registers ".txt\" and ".doc\", both pointing
    // at the same IDENTIFIER.
    if (extension.empty() || extension.front() != '.') extension.insert(0, ".");
    jobs.CREATEREG(ID_RegKey_Root, extension + "\\", IDENTIFIER);
  }
  jobs.CREATEREG(ID_RegKey_Root, IDENTIFIER + "\\", DESCRIPTION);
  jobs.CREATEREG(ID_RegKey_Root, IDENTIFIER + "\\DefaultIcon\\", ICON);
  jobs.CREATEREG(ID_RegKey_Root, IDENTIFIER + "\\Content Type", CONTENTTYPE);
  eachHandedOut(*this, [&](cls_AIPFileAction& verb) { verb.CREATEJOB(pJob, IDENTIFIER); });
}

void cls_AIPFileType::PARSE() {
  const Ref<cls_AIPTools> tools = toolsOfList(PARENT());
  parseAll(*tools, {&EXTENSION, &DESCRIPTION, &IDENTIFIER, &CONTENTTYPE, &ICON});
  // Runs after the variables are resolved, so blanks that came in with a variable's value are
  // replaced too: "My App.Doc" becomes "My_App.Doc". CREATEJOB builds its registry paths from this
  // form, so PARSE has to come first.
  for (char& ch : IDENTIFIER)
    if (ch == ' ') ch = '_';
  eachHandedOut(*this, [](cls_AIPFileAction& verb) { verb.PARSE(); });
}

void cls_AIPFiletypes::CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob) {
  eachHandedOut(*this, [&](cls_AIPFileType& type) { type.CREATEJOB(pJob); });
}

void cls_AIPFiletypes::PARSE() {
  eachHandedOut(*this, [](cls_AIPFileType& type) { type.PARSE(); });
}

// ---- shortcuts -----------------------------------------------------------------------------------

void cls_AIPLink::CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob) {
  setOrRaise(pJob)->CREATELINK(DIRECTORY, NAME, Target, ARGUMENTS);
}

void cls_AIPLink::PARSE() {
  const Ref<cls_AIPTools> tools = toolsOfList(PARENT());
  parseAll(*tools, {&ARGUMENTS, &NAME, &Target, &DIRECTORY});
}

void cls_AIPLinks::CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob) {
  eachHandedOut(*this, [&](cls_AIPLink& link) { link.CREATEJOB(pJob); });
}

void cls_AIPLinks::PARSE() {
  eachHandedOut(*this, [](cls_AIPLink& link) { link.PARSE(); });
}

// ---- options -------------------------------------------------------------------------------------

void cls_AIPOption::CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob) {
  cls_AIPInstallerJobs& jobs = *setOrRaise(pJob);
  const Ref<cls_AIPTools> tools = toolsOfOption(*this);
  // The list's marking goes off after the option, also when a part raised on the way.
  struct SharedMarking {
    cls_AIPInstallerJobs& jobs;
    ~SharedMarking() { jobs.SHAREDFILE = false; }
  } marking{jobs};
  const std::string id = ID();
  // The marking covers the file types, links and keys below as well as the files, and it ends as
  // False, not as the value it had before.
  if (!id.empty() && id.front() == '_') jobs.SHAREDFILE = true;
  // Without a file collection the option still creates its registry and shortcut jobs.
  if (const Ref<cls_Collection> files = tools->CONTENT(Source, true)) {
    for (int32_t i = 1; i <= files->count(); ++i) {
      const std::string file = files->ITEM(i);
      // Cuts by the length of Source, without comparing the text: Source "C:\src" and file
      // "C:\src\bin\a.dll" leave "\bin\a.dll", which DESTINATION "D:\app" turns into
      // "D:\app\bin\a.dll". The min keeps substr from throwing when a file name is shorter than
      // Source. The view points into file, so it is valid for this round only.
      const std::string_view rest = std::string_view(file).substr(std::min(file.size(), Source.size()));
      // A file that would land outside DESTINATION is left out silently; the others go on.
      if (!staysInsideDestination(DESTINATION, rest)) continue;
      jobs.CreateFile(file, DESTINATION + std::string(rest));
    }
  }
  FILETYPES()->CREATEJOB(pJob);
  LINKS()->CREATEJOB(pJob);
  KEYS()->CREATEJOB(pJob);
}

void cls_AIPOption::PARSE() {
  const Ref<cls_AIPTools> tools = toolsOfOption(*this);
  // Source and DESTINATION are resolved here and nowhere later: CREATEJOB uses both as they stand,
  // for the search and for the target paths.
  parseAll(*tools, {&TITLE, &DESCRIPTION, &Source, &DESTINATION});
  FILETYPES()->PARSE();
  LINKS()->PARSE();
  KEYS()->PARSE();
}

void cls_AIPOptions::CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob) {
  // Empties the job list first, so a second run does not double the jobs; whatever the caller had
  // put in is lost. The CREATEJOB methods of the single parts only add.
  setOrRaise(pJob)->CLEAR();
  eachHandedOut(*this, [&](cls_AIPOption& option) {
    if (option.SELECTED) option.CREATEJOB(pJob);
  });
}

void cls_AIPOptions::PARSE() {
  // Selection plays no part here, so an option selected after PARSE already has its texts
  // resolved.
  eachHandedOut(*this, [](cls_AIPOption& option) { option.PARSE(); });
}

// ---- product information and visuals ------------------------------------------------------------

void cls_AIPInfo::PARSE() {
  const Ref<cls_AIPTools> tools = cls_AIPTools::hOf(PARENT());
  parseAll(*tools,
           {&COMPANY, &COPYRIGHT, &DATAPATH, &FULLNAME, &INSTALLDIR, &PLAINNAME, &VERSION, &WEBSITE, &WEBSITECOMPANY});
}

void cls_AIPVisualBack::PARSE() {
  // The part's PARENT is the visual, and the visual's own PARENT leads to the tools; a part
  // without a visual raises.
  const Ref<cls_AIPTools> tools = toolsOfVisualPart(PARENT());
  parseAll(*tools, {&TEXT, &TEXTFONT, &IMAGE});
}

void cls_AIPVisualDialogs::PARSE() {
  const Ref<cls_AIPTools> tools = toolsOfVisualPart(PARENT());
  parseAll(*tools, {&SPLASH, &HEADER, &R1, &R2});
}

void cls_AIPVisual::PARSE() {
  DIALOGS()->PARSE();
  BACK()->PARSE();
}

}  // namespace zrv::stavik
