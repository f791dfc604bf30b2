// The snapshot and the options of the FTP folder synchronisation; see cls_InternetFTPSyncBase.h.
#include "classlib/internet/cls_InternetFTPSyncBase.h"

#include "classlib/Library.h"
#include "classlib/data/DataRecord.h"
#include "classlib/data/ReadStop.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/mdl_package.h"
#include "classlib/internet/cls_InternetFTPFile.h"
#include "classlib/system/FileSyncRecord.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_InternetFTPSyncBase, kLibrary, ClassKind::Creatable, "") {
  using C = cls_InternetFTPSyncBase;
  c.propSet("FILES", &C::FILES, &C::setFILES);
  c.propSet("FOLDERS", &C::FOLDERS, &C::setFOLDERS);
  c.field("SYNCDATE", &C::SYNCDATE);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("LOAD", &C::LOAD, {"pFile", opt("pPW", "")});
  c.method("SAVE", &C::SAVE, {"pFile", opt("pPW", "")});
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_InternetFTPSyncOpt, kLibrary, ClassKind::Creatable, "") {
  using C = cls_InternetFTPSyncOpt;
  c.propSet("EXCLUDEPATHES", &C::EXCLUDEPATHES, &C::setEXCLUDEPATHES);
  c.propSet("EXCLUDEFILES", &C::EXCLUDEFILES, &C::setEXCLUDEFILES);
  c.propSet("EXCLUDEPATTERN", &C::EXCLUDEPATTERN, &C::setEXCLUDEPATTERN);
  c.propSet("EXCLUDEPOSTFIX", &C::EXCLUDEPOSTFIX, &C::setEXCLUDEPOSTFIX);
  c.field("SYNCMODE", &C::SYNCMODE);
  c.field("SHOWERRORS", &C::SHOWERRORS);
  c.field("SHOWCHANGES", &C::SHOWCHANGES);
  c.field("SHOWCOMPLEXDIALOG", &C::SHOWCOMPLEXDIALOG);
  c.field("SHOWSUCCESS", &C::SHOWSUCCESS);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("LOAD", &C::LOAD, {"pFile", opt("pPW", "")});
  c.method("SAVE", &C::SAVE, {"pFile", opt("pPW", "")});
  c.field("ASUMENOREMOTECHANGES", &C::ASUMENOREMOTECHANGES);
  c.implements("tmp_Data");
}

namespace ftpsync {

// Accepts digit groups parted by single dots. "12" and "1.0" pass, ".5" and "5." fail on their
// ends, "1..0" fails at the second dot because before still holds one, and "1.0b" fails on the
// letter. Empty text is no number.
bool isVersionNumber(const std::string& text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  char before = '.';
  for (char ch : text) {
    if (ch == '.' && before == '.') return false;
    if (ch != '.' && (ch < '0' || ch > '9')) return false;
    before = ch;
  }
  return true;
}

}  // namespace ftpsync

namespace {

// The version item of the outermost record: a version the reader does not know stops the read; a
// text that is no version number at all means the stream cannot be trusted and fails the LOAD.
std::string ftpSyncVersion(const Ref<tmp_FileIO>& pFile) { return upper(pFile->READFNC().toString()); }

// Decides how a read ends once the version has not matched. A number such as "1.2" sets Skipped,
// which LOAD turns into True without touching the object. Other text sets the stop mark and leaves
// outcome as the caller had it, so this failure travels through readstop and not through read_.
void ftpSyncUnknownVersion(const std::string& version, ftpsync::ReadOutcome& outcome) {
  if (ftpsync::isVersionNumber(version))
    outcome = ftpsync::ReadOutcome::Skipped;
  else
    readstop::mark();
}

// Takes the slot by reference so that a list made on first use stays in the member and later calls
// hand out the same one. A null assigned through a setter is likewise replaced by an empty list at
// the next call.
Ref<cls_Collection> ftpSyncList(Ref<cls_Collection>& slot) {
  if (!slot) slot = make<cls_Collection>();
  return slot;
}

Ref<cls_InternetFTPFiles> ftpSyncFiles(Ref<cls_InternetFTPFiles>& slot) {
  if (!slot) slot = make<cls_InternetFTPFiles>();
  return slot;
}

}  // namespace

// ---- snapshot -------------------------------------------------------------------------------------

cls_InternetFTPSyncBase::cls_InternetFTPSyncBase() { DATA(); }
cls_InternetFTPSyncBase::~cls_InternetFTPSyncBase() = default;

Ref<cls_InternetFTPFiles> cls_InternetFTPSyncBase::FILES() { return ftpSyncFiles(files_); }
Ref<cls_InternetFTPFiles> cls_InternetFTPSyncBase::FOLDERS() { return ftpSyncFiles(folders_); }

bool cls_InternetFTPSyncBase::LOAD(const std::string& pFile, const std::string& pPW) {
  return data_record::load(selfAs<cls_InternetFTPSyncBase>(), pFile, pPW, [](const Ref<tmp_Data>& fresh) {
    // A record of a version this reader does not know leaves the object as it is.
    return std::dynamic_pointer_cast<cls_InternetFTPSyncBase>(fresh)->read_ == ftpsync::ReadOutcome::Skipped;
  });
}

bool cls_InternetFTPSyncBase::SAVE(const std::string& pFile, const std::string& pPW) {
  return data_record::save(selfAs<cls_InternetFTPSyncBase>(), pFile, pPW);
}

// Going through FILES() and FOLDERS() makes sure both lists exist before the filesync helpers get
// them. dataStore and dataPack use the bundle as their source, dataCopy and dataUnpack as the
// target they write to.
filesync::SnapshotFields cls_InternetFTPSyncBase::fields() { return {FILES(), FOLDERS(), SYNCDATE}; }

void cls_InternetFTPSyncBase::dataStore(const Ref<tmp_FileIO>& pFile) {
  filesync::storeSnapshot(pFile, DATA()->ID(), fields());
}

void cls_InternetFTPSyncBase::dataRead(const Ref<tmp_FileIO>& pFile) {
  read_ = ftpsync::ReadOutcome::Whole;
  const std::string version = ftpSyncVersion(pFile);
  // Nothing but the version has been taken from the stream at this point, so a return here leaves
  // ID, date and lists as they were.
  if (version != "1.0") {
    ftpSyncUnknownVersion(version, read_);
    return;
  }
  DATA()->letID(pFile->READFNC());
  data_record::readField(pFile, SYNCDATE);
  // Both lists are read into new objects and put in place together at the end. If reading the
  // folders raises, files_ and folders_ still belong to the same earlier state.
  auto files = make<cls_InternetFTPFiles>();
  files->DATA()->READ(pFile);
  auto folders = make<cls_InternetFTPFiles>();
  folders->DATA()->READ(pFile);
  files_ = std::move(files);
  folders_ = std::move(folders);
}

void cls_InternetFTPSyncBase::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto other = std::dynamic_pointer_cast<cls_InternetFTPSyncBase>(objectOf(pOther));
  if (!other) raise(err::TypeMismatch);
  DATA()->letID(other->DATA()->ID());
  filesync::copySnapshot(fields(), other->fields());
  pcDone = true;
}

void cls_InternetFTPSyncBase::dataPack(std::string& pcPackage) {
  pcPackage = filesync::packSnapshot(DATA()->ID(), fields());
}

void cls_InternetFTPSyncBase::dataUnpack(std::string& prPackage) {
  filesync::unpackSnapshot(prPackage, DATA(), fields());
}

void cls_InternetFTPSyncBase::dataSpawn(Ref<tmp_Data>& pcNewInstance) {
  pcNewInstance = make<cls_InternetFTPSyncBase>();
}

// ---- options --------------------------------------------------------------------------------------

cls_InternetFTPSyncOpt::cls_InternetFTPSyncOpt() { DATA(); }
cls_InternetFTPSyncOpt::~cls_InternetFTPSyncOpt() = default;

Ref<cls_Collection> cls_InternetFTPSyncOpt::EXCLUDEPATHES() { return ftpSyncList(excludePathes_); }
Ref<cls_Collection> cls_InternetFTPSyncOpt::EXCLUDEFILES() { return ftpSyncList(excludeFiles_); }
Ref<cls_Collection> cls_InternetFTPSyncOpt::EXCLUDEPATTERN() { return ftpSyncList(excludePattern_); }
Ref<cls_Collection> cls_InternetFTPSyncOpt::EXCLUDEPOSTFIX() { return ftpSyncList(excludePostfix_); }

bool cls_InternetFTPSyncOpt::LOAD(const std::string& pFile, const std::string& pPW) {
  auto self = selfAs<cls_InternetFTPSyncOpt>();
  // The callback covers three cases: Skipped ends with True and no change, OlderWithoutFlag is
  // copied here by hand, and Whole answers False so that the usual takeover follows.
  return data_record::load(self, pFile, pPW, [self](const Ref<tmp_Data>& data) {
    auto fresh = std::dynamic_pointer_cast<cls_InternetFTPSyncOpt>(data);
    if (fresh->read_ == ftpsync::ReadOutcome::Skipped) return true;
    if (fresh->read_ == ftpsync::ReadOutcome::OlderWithoutFlag) {
      // A record older than the flag leaves the flag as it was.
      const bool kept = self->ASUMENOREMOTECHANGES;
      // COPY brings over the flag too, and in a fresh object filled from a "1.0" record it is
      // still the default False. With True set in this object, COPY turns it False and the next
      // line puts True back.
      self->DATA()->COPY(fresh);
      self->ASUMENOREMOTECHANGES = kept;
      return true;
    }
    return false;
  });
}

bool cls_InternetFTPSyncOpt::SAVE(const std::string& pFile, const std::string& pPW) {
  return data_record::save(selfAs<cls_InternetFTPSyncOpt>(), pFile, pPW);
}

// ASUMENOREMOTECHANGES is not part of the bundle, so store, read, copy, pack and unpack handle it
// separately; a further setting of this class alone would need the same five places.
filesync::OptionFields cls_InternetFTPSyncOpt::fields() {
  return {{EXCLUDEPATHES(), EXCLUDEFILES(), EXCLUDEPATTERN(), EXCLUDEPOSTFIX()},
          SYNCMODE,
          SHOWCHANGES,
          SHOWCOMPLEXDIALOG,
          SHOWSUCCESS,
          SHOWERRORS};
}

void cls_InternetFTPSyncOpt::dataStore(const Ref<tmp_FileIO>& pFile) {
  // The flags stand in the order the first version stored them, not in their interface order;
  // the flag of "1.1" follows the lists.
  filesync::storeOptions(pFile, "1.1", DATA()->ID(), fields());
  Variant flag(ASUMENOREMOTECHANGES);
  pFile->STORE(ParamArray(&flag, 1));
}

void cls_InternetFTPSyncOpt::dataRead(const Ref<tmp_FileIO>& pFile) {
  read_ = ftpsync::ReadOutcome::Whole;
  const Variant raw = pFile->READFNC();
  const std::string asRead = raw.toString();
  const std::string version = upper(asRead);
  // The comparison is by text, character by character: "0.9" sorts below "1.0", while "1.2",
  // "1.10" and "10.0" sort above "1.1", and these go to ftpSyncUnknownVersion.
  if (version < "1.0" || version > "1.1") {
    ftpSyncUnknownVersion(version, read_);
    return;
  }
  DATA()->letID(pFile->READFNC());
  // Each read takes the next item of the stream, so these lines must keep the stored order;
  // SHOWERRORS comes last here although it is declared first among the flags.
  data_record::readField(pFile, SYNCMODE);
  data_record::readField(pFile, SHOWCHANGES);
  data_record::readField(pFile, SHOWCOMPLEXDIALOG);
  data_record::readField(pFile, SHOWSUCCESS);
  data_record::readField(pFile, SHOWERRORS);
  // The pointers name the member slots in stored order. A list replaces its member as soon as it
  // has been read, so a failure at the third leaves two new and two old ones; LOAD can bear that
  // because it reads into a spare object.
  for (Ref<cls_Collection>* list : {&excludePathes_, &excludeFiles_, &excludePattern_, &excludePostfix_}) {
    auto fresh = make<cls_Collection>();
    fresh->DATA()->READ(pFile);
    *list = std::move(fresh);
  }
  // A "1.1" record has one more item behind the lists. A "1.0" record ends there, and reading on
  // would take something that is not the flag.
  if (asRead >= "1.1")
    data_record::readField(pFile, ASUMENOREMOTECHANGES);
  else
    read_ = ftpsync::ReadOutcome::OlderWithoutFlag;
}

void cls_InternetFTPSyncOpt::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto other = std::dynamic_pointer_cast<cls_InternetFTPSyncOpt>(objectOf(pOther));
  if (!other) raise(err::TypeMismatch);
  DATA()->letID(other->DATA()->ID());
  filesync::copyOptions(fields(), other->fields());
  ASUMENOREMOTECHANGES = other->ASUMENOREMOTECHANGES;
  pcDone = true;
}

void cls_InternetFTPSyncOpt::dataPack(std::string& pcPackage) {
  const Variant flag[] = {Variant(ASUMENOREMOTECHANGES)};
  pcPackage = filesync::packOptions(DATA()->ID(), fields(), flag);
}

void cls_InternetFTPSyncOpt::dataUnpack(std::string& prPackage) {
  // The flag is unpacked into a local and assigned after unpackOptions returns, so a raise inside
  // it leaves the member alone.
  bool assume = false;
  Variant flag[] = {Variant::ref(assume)};
  filesync::unpackOptions(prPackage, DATA(), fields(), flag);
  ASUMENOREMOTECHANGES = assume;
}

void cls_InternetFTPSyncOpt::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_InternetFTPSyncOpt>(); }

}  // namespace zrv::stavik
