/*
 * Holds the project together mostly by delegation. The part accessors let makeParts build the
 * whole set at first use, and the passes and data hooks reach the parts through them, so they need
 * no null checks. SAVE and LOAD open the project file under the shared password and hand it to
 * DATA. The data hooks pass look, information, texts and options in one fixed order, which is the
 * layout of records and packages alike. CALCULATE is the one pass that works by itself, with the
 * options' sources and the tools.
 */
#include "classlib/installer/cls_AIP.h"

#include <ctime>
#include <mutex>
#include <vector>

#include "classlib/Library.h"
#include "classlib/data/DataRecord.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/mdl_package.h"
#include "classlib/installer/cls_AIPInfo.h"
#include "classlib/installer/cls_AIPInstallerJob.h"
#include "classlib/installer/cls_AIPOption.h"
#include "classlib/installer/cls_AIPTexts.h"
#include "classlib/installer/cls_AIPTools.h"
#include "classlib/installer/cls_AIPVisual.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Tools.h"
#include "classlib/ui/cls_Dialog.h"
#include "classlib/ui/cls_DialogProcess.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_AIP, kLibrary, ClassKind::Creatable, "") {
  using C = cls_AIP;
  c.field("INSTALLED", &C::INSTALLED);
  c.propSet("VISUAL", &C::VISUAL, &C::setVISUAL);
  c.propSet("INFO", &C::INFO, &C::setINFO);
  c.propSet("TEXTS", &C::TEXTS, &C::setTEXTS);
  c.propSet("OPTIONS", &C::OPTIONS, &C::setOPTIONS);
  c.propSet("TOOLS", &C::TOOLS, &C::setTOOLS);
  c.propSet("INSTALLERJOBS", &C::INSTALLERJOBS, &C::setINSTALLERJOBS);
  c.field("FILE", &C::FILE);
  c.field("CHANGED", &C::CHANGED);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  // The default arguments repeat those of the C++ declarations, so a change has to be made in both
  // places.
  c.method("SAVE", &C::SAVE, {opt("pFile", "")});
  c.method("LOAD", &C::LOAD, {opt("pFile", "")});
  c.method("PARSE", &C::PARSE, {opt("pPreInstallParsing", false)});
  c.method("CALCULATE", &C::CALCULATE);
  c.method("CREATEJOB", &C::CREATEJOB, {"pJob"});
  c.implements("tmp_Data");
}

namespace {

std::mutex& passwordLock() {
  static std::mutex m;
  return m;
}
// Gives out a reference to the one shared string, so a caller must hold passwordLock for as long
// as it touches it.
std::string& passwordSetting() {
  static std::string p = "TLV";
  return p;
}

// Version texts compare as texts, as the stored records always have.
bool readsVersion(const std::string& v, const char* from, const char* to) { return v >= from && v <= to; }

// localtime_r fills the caller's own buffer, so threads do not share one. tm_year counts from
// 1900: 124 stands for 2024.
int currentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return parts.tm_year + 1900;
}

}  // namespace

void cls_AIP::setProjectPassword(const std::string& pPassword) {
  std::lock_guard<std::mutex> hold(passwordLock());
  passwordSetting() = pPassword;
}

// Returns a copy made under the lock, which stays good when another thread sets a new password.
// SAVE and LOAD ask anew each time, so a change takes effect with the next file opened.
std::string cls_AIP::projectPassword() {
  std::lock_guard<std::mutex> hold(passwordLock());
  return passwordSetting();
}

cls_AIP::cls_AIP() = default;

cls_AIP::~cls_AIP() = default;

void cls_AIP::makeParts() {
  if (partsMade_) return;
  // Set before the first part is made, so an accessor called during the building does not start it
  // again. It stays set for good, so the project defaults below are given once.
  partsMade_ = true;
  const ObjectRef self = selfAs<cls_AIP>();
  tools_ = make<cls_AIPTools>();
  tools_->setPARENT(self);
  visual_ = make<cls_AIPVisual>();
  visual_->setPARENT(self);
  info_ = make<cls_AIPInfo>();
  info_->setPARENT(self);
  // The texts are the one part that gets no PARENT here.
  texts_ = make<cls_AIPTexts>();
  options_ = make<cls_AIPOptions>();
  options_->setPARENT(self);
  jobs_ = make<cls_AIPInstallerJobs>();
  jobs_->setPARENT(self);

  info_->COPYRIGHT = "\xA9 " + std::to_string(currentYear()) + " [info.company]";
  info_->LICENSE = 3;
  info_->VERSION = "1.0";
  info_->WEBSITE = "http://[info.company].example.com/";
  info_->WEBSITECOMPANY = "http://[info.company].example.com/";
  info_->COMPANY = "Talvor";
  info_->INSTALLDIR = "[programs][info.company]\\[info.plainname]\\";
  Ref<cls_AIPVisualBack> back = visual_->BACK();
  // Colours carry red in the lowest byte, then green, then blue: 40 + 150 * 256 + 255 * 65536 =
  // 16750120.
  back->COLORTOP = 16750120;    // red 40, green 150, blue 255
  back->COLORBOTTOM = 9843200;  // red 0, green 50, blue 150
  back->TEXT = "[info.company]<B>[info.plainname]</B>";
  back->TEXTFONT = "Arial";
  back->TEXTBOLD = true;
  back->TEXTITALIC = true;
  back->TEXTSHADOW = 9843200;
  back->TEXTCOLOR = 16777215;  // white
}

// A part a client cleared is made anew with its own defaults and without PARENT.
Ref<cls_AIPVisual> cls_AIP::VISUAL() {
  makeParts();
  if (!visual_) visual_ = make<cls_AIPVisual>();
  return visual_;
}
Ref<cls_AIPInfo> cls_AIP::INFO() {
  makeParts();
  if (!info_) info_ = make<cls_AIPInfo>();
  return info_;
}
Ref<cls_AIPTexts> cls_AIP::TEXTS() {
  makeParts();
  if (!texts_) texts_ = make<cls_AIPTexts>();
  return texts_;
}
Ref<cls_AIPOptions> cls_AIP::OPTIONS() {
  makeParts();
  if (!options_) options_ = make<cls_AIPOptions>();
  return options_;
}
Ref<cls_AIPTools> cls_AIP::TOOLS() {
  makeParts();
  if (!tools_) tools_ = make<cls_AIPTools>();
  return tools_;
}
Ref<cls_AIPInstallerJobs> cls_AIP::INSTALLERJOBS() {
  makeParts();
  if (!jobs_) jobs_ = make<cls_AIPInstallerJobs>();
  return jobs_;
}

// ---- the file ----

void cls_AIP::SAVE(const std::string& pFile) {
  // A given name replaces FILE before the file is opened, so it stays the project's file even when
  // the opening raises.
  if (!pFile.empty()) FILE = pFile;
  auto file = make<cls_File>();
  // LOAD has to pass the same password and the same two flags, or it could not read what is
  // written here.
  file->OPENURL(FILE, 2, projectPassword(), true, true);
  try {
    DATA()->STORE(file);
  } catch (...) {
    // A record that broke off halfway is discarded instead of closed, and the exception goes on to
    // the caller with CHANGED as it was.
    file->discard();
    throw;
  }
  file->CLOSEURL();
  CHANGED = false;
}

void cls_AIP::LOAD(const std::string& pFile) {
  if (!pFile.empty()) FILE = pFile;
  auto file = make<cls_File>();
  file->OPENURL(FILE, 1, projectPassword(), true, true);
  // A missing file leaves the record file closed: nothing is read and the parts keep their contents.
  if (file->POSITION() > 0) {
    DATA()->READ(file);
    file->CLOSEURL();
  }
  // Cleared also when nothing was read, so a false CHANGED does not tell a client that the file
  // was there.
  CHANGED = false;
}

// ---- the parts' passes ----

void cls_AIP::PARSE(bool pPreInstallParsing) {
  // The information goes first, so that the look and the options find its texts resolved when they
  // refer to them, as "[info.company]" does.
  INFO()->PARSE();
  VISUAL()->PARSE();
  if (!pPreInstallParsing) OPTIONS()->PARSE();
}

void cls_AIP::CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob) { OPTIONS()->CREATEJOB(pJob); }

void cls_AIP::CALCULATE() {
  Ref<cls_DialogProcess> progress = mdl_Global::hdialog()->PROCESS(
      mdl_Tools::hLocalText("Speicherbedarf wird berechnet. Dieser Vorgang kann einige Zeit in Anspruch nehmen, bitte "
                            "haben Sie Geduld!",
                            "Calculating memory consumption. This process may take a while - please be patient!"),
      mdl_Tools::hLocalText("Speicherbedarf", "Memory consumption"), Variant(""), false, nullptr);
  // The window closes also when a part raises.
  struct CloseAtEnd {
    Ref<cls_DialogProcess> p;
    // Destructors are noexcept by default, so an Error that left DONE would end the program; hence
    // the catch.
    ~CloseAtEnd() {
      if (!p) return;
      try {
        p->DONE();
      } catch (const Error&) {
        // A window that cannot be closed any more is gone already.
      }
    }
  } closeAtEnd{progress};

  Ref<cls_AIPOptions> options = OPTIONS();
  Ref<cls_AIPTools> tools = TOOLS();
  const int32_t n = options->count();
  if (progress) {
    // Each option has 100 steps of the bar, however many files it holds: three options make a
    // maximum of 300.
    progress->setMAX(100.0 * n);
    progress->UPDATE();
  }
  for (int32_t i = 1; i <= n; ++i) {
    Ref<cls_AIPOption> option = options->ITEM(Variant(i));
    // Options with another SIZEMODE keep their figures; the bar jumps over their share with the
    // next counted file.
    if (!option || option->SIZEMODE != ID_AIPSize_CheckInstall) continue;
    double application = 0;
    double framework = 0;
    double system = 0;
    // An option without content still reaches the assignments below, so its earlier figures become
    // 0.
    Ref<cls_Collection> files = tools->CONTENT(option->Source, true);
    const int32_t count = files ? files->count() : 0;
    for (int32_t j = 1; j <= count; ++j) {
      const std::string name = files->ITEM(j);
      // The added 1 lets a file of size 0 count too. A "WPU" file of size 9 becomes 10 and adds 20
      // to the framework figure.
      const double size = tools->FILESIZE(name) + 1;
      const std::string extension = upper(cls_StringURL::postfix(name));
      if (extension == "WPU")
        framework += 2 * size;
      else if (extension == "ZRV-CDF" || extension == "TPK" || extension == "ZRV-ARC")
        framework += size;
      else if (extension == "DLL" || extension == "OCX" || extension == "TLB")
        system += size;
      else
        application += size;
      if (progress) {
        // The third of four files in option 2 gives 3 * 100 / 4 + 100 = 175. The cast keeps the
        // division from dropping fractions.
        progress->setVALUE(static_cast<double>(j) * 100.0 / count + (i * 100.0 - 100.0));
        progress->UPDATE();
      }
    }
    // Set after the last file, so an error on the way leaves this option's old figures whole; the
    // options before it have their new ones already.
    option->SIZEAPP = application;
    option->SIZEQV = framework;
    option->SIZESYS = system;
  }
}

// ---- persistence ----

void cls_AIP::dataStore(const Ref<tmp_FileIO>& pFile) {
  // dataRead takes the values back by position, so a new field belongs at the end, together with a
  // higher version and a test for it there.
  Variant head[] = {Variant("1.1"), DATA()->ID()};
  pFile->STORE(head);
  VISUAL()->DATA()->STORE(pFile);
  INFO()->DATA()->STORE(pFile);
  TEXTS()->DATA()->STORE(pFile);
  OPTIONS()->DATA()->STORE(pFile);
  Variant installed(INSTALLED);
  pFile->STORE(ParamArray(&installed, 1));
}

void cls_AIP::dataRead(const Ref<tmp_FileIO>& pFile) {
  const std::string version = upper(pFile->READFNC().toString());
  // The stop is marked before any part is touched, so an unknown version leaves the project's
  // contents alone.
  if (!readsVersion(version, "1.0", "1.1")) {
    readstop::mark();
    return;
  }
  DATA()->letID(pFile->READFNC());
  VISUAL()->DATA()->READ(pFile);
  INFO()->DATA()->READ(pFile);
  TEXTS()->DATA()->READ(pFile);
  OPTIONS()->DATA()->READ(pFile);
  // A "1.0" record ends after the options; INSTALLED then keeps its value.
  if (version >= "1.1") data_record::readField(pFile, INSTALLED);
}

void cls_AIP::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto* other = dynamic_cast<cls_AIP*>(objectOf(pOther).get());
  // Any other class raises before pcDone is set or a part has changed.
  if (!other) raise(err::TypeMismatch);
  pcDone = true;
  if (other == this) return;
  // FILE, the tools and the job list are not copied; they stay those of this project.
  DATA()->letID(other->DATA()->ID());
  VISUAL()->DATA()->COPY(other->VISUAL());
  INFO()->DATA()->COPY(other->INFO());
  TEXTS()->DATA()->COPY(other->TEXTS());
  OPTIONS()->DATA()->COPY(other->OPTIONS());
  INSTALLED = other->INSTALLED;
  CHANGED = other->CHANGED;
}

void cls_AIP::dataPack(std::string& pcPackage) {
  std::vector<Variant> values{DATA()->ID(),
                              Variant(VISUAL()->DATA()->PACKAGE()),
                              Variant(INFO()->DATA()->PACKAGE()),
                              Variant(TEXTS()->DATA()->PACKAGE()),
                              Variant(OPTIONS()->DATA()->PACKAGE()),
                              Variant(INSTALLED)};
  pcPackage = mdl_package::pack(values);
}

void cls_AIP::dataUnpack(std::string& prPackage) {
  Variant id;
  std::string visual, info, texts, options;
  // Starts with the present value, which therefore remains unless unpack writes to its target.
  bool installed = INSTALLED;
  std::vector<Variant> targets{Variant::ref(id),   Variant::ref(visual),  Variant::ref(info),
                               Variant::ref(texts), Variant::ref(options), Variant::ref(installed)};
  mdl_package::unpack(prPackage, targets);
  // Values are applied only after unpack has returned, so an error in it leaves the project
  // unchanged.
  DATA()->letID(id);
  VISUAL()->DATA()->letPACKAGE(visual);
  INFO()->DATA()->letPACKAGE(info);
  TEXTS()->DATA()->letPACKAGE(texts);
  OPTIONS()->DATA()->letPACKAGE(options);
  INSTALLED = installed;
}

// The new project has no parts yet; it builds them, with itself as PARENT, when one is first asked
// for.
void cls_AIP::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_AIP>(); }

}  // namespace zrv::stavik
