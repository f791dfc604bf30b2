/*
 * Keeps the settings of a folder synchronisation, four exclusion lists, a mode and four flags, and
 * carries them between a record file, a text package and other objects of the class. LOAD and SAVE
 * work on DATA through the filesync helpers. Storing, copying and packing share the bundle built
 * by fields(), whereas dataRead assigns the members directly. A new setting therefore has to be
 * added to both, in matching order.
 */
#include "classlib/system/cls_FileSyncOpt.h"

#include "classlib/Library.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/FileSyncRecord.h"
#include "platform/Text.h"

namespace zrv::stavik {

// The empty default password of LOAD and SAVE also stands in the class declaration; keep the two
// alike.
ZRV_CLASS(cls_FileSyncOpt, kLibrary, ClassKind::Creatable, "") {
  c.propSet("EXCLUDEPATHES", &cls_FileSyncOpt::EXCLUDEPATHES, &cls_FileSyncOpt::setEXCLUDEPATHES);
  c.propSet("EXCLUDEFILES", &cls_FileSyncOpt::EXCLUDEFILES, &cls_FileSyncOpt::setEXCLUDEFILES);
  c.propSet("EXCLUDEPATTERN", &cls_FileSyncOpt::EXCLUDEPATTERN, &cls_FileSyncOpt::setEXCLUDEPATTERN);
  c.propSet("EXCLUDEPOSTFIX", &cls_FileSyncOpt::EXCLUDEPOSTFIX, &cls_FileSyncOpt::setEXCLUDEPOSTFIX);
  c.prop("SYNCMODE", &cls_FileSyncOpt::SYNCMODE, &cls_FileSyncOpt::letSYNCMODE);
  c.prop("SHOWERRORS", &cls_FileSyncOpt::SHOWERRORS, &cls_FileSyncOpt::letSHOWERRORS);
  c.prop("SHOWCHANGES", &cls_FileSyncOpt::SHOWCHANGES, &cls_FileSyncOpt::letSHOWCHANGES);
  c.prop("SHOWCOMPLEXDIALOG", &cls_FileSyncOpt::SHOWCOMPLEXDIALOG, &cls_FileSyncOpt::letSHOWCOMPLEXDIALOG);
  c.prop("SHOWSUCCESS", &cls_FileSyncOpt::SHOWSUCCESS, &cls_FileSyncOpt::letSHOWSUCCESS);
  c.propSet("DATA", &cls_FileSyncOpt::DATA, ownedBy<cls_FileSyncOpt>(&cls_FileSyncOpt::setDATA));
  c.method("LOAD", &cls_FileSyncOpt::LOAD, {"pFile", opt("pPW", "")});
  c.method("SAVE", &cls_FileSyncOpt::SAVE, {"pFile", opt("pPW", "")});
  c.implements("tmp_Data");
}

cls_FileSyncOpt::cls_FileSyncOpt() { DATA(); }
cls_FileSyncOpt::~cls_FileSyncOpt() = default;

namespace {
// Takes the member by reference, so a list created here stays in the object: the second call
// returns the same one. A member set to null gets a new empty list at the next read.
Ref<cls_Collection> syncOptList(Ref<cls_Collection>& slot) {
  if (!slot) slot = make<cls_Collection>();
  return slot;
}
}  // namespace

Ref<cls_Collection> cls_FileSyncOpt::EXCLUDEPATHES() { return syncOptList(excludePathes_); }
Ref<cls_Collection> cls_FileSyncOpt::EXCLUDEFILES() { return syncOptList(excludeFiles_); }
Ref<cls_Collection> cls_FileSyncOpt::EXCLUDEPATTERN() { return syncOptList(excludePattern_); }
Ref<cls_Collection> cls_FileSyncOpt::EXCLUDEPOSTFIX() { return syncOptList(excludePostfix_); }

bool cls_FileSyncOpt::LOAD(const std::string& pFile, const std::string& pPW) {
  return filesync::loadRecord(DATA(), pFile, pPW);
}
bool cls_FileSyncOpt::SAVE(const std::string& pFile, const std::string& pPW) {
  return filesync::saveRecord(DATA(), pFile, pPW);
}

filesync::OptionFields cls_FileSyncOpt::fields() {
  // The values are matched by position, and the four flags are all bool, so a swap would compile
  // unnoticed. The order is that of the record, with SHOWERRORS last, not that of the member
  // declarations, where it comes first.
  return {{EXCLUDEPATHES(), EXCLUDEFILES(), EXCLUDEPATTERN(), EXCLUDEPOSTFIX()},
          syncMode_,
          showChanges_,
          showComplexDialog_,
          showSuccess_,
          showErrors_};
}

// The version text given here is the one dataRead compares with; a new layout needs a change in
// both.
void cls_FileSyncOpt::dataStore(const Ref<tmp_FileIO>& pFile) { filesync::storeOptions(pFile, "1.0", DATA()->ID(), fields()); }

void cls_FileSyncOpt::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (upper(pFile->READFNC().toString()) != "1.0") return;  // unknown version: keep everything
  DATA()->letID(pFile->READFNC());
  // The number is taken as it stands, without a check against the enm_FileSync values 0 to 5.
  syncMode_ = pFile->READFNC().toLong();
  showChanges_ = pFile->READFNC().toBool();
  showComplexDialog_ = pFile->READFNC().toBool();
  showSuccess_ = pFile->READFNC().toBool();
  showErrors_ = pFile->READFNC().toBool();
  // The lists follow the flags in the record, although they come first in the package and in
  // fields(). Reading them earlier would take the mode and the flags for list contents.
  EXCLUDEPATHES()->DATA()->READ(pFile);
  EXCLUDEFILES()->DATA()->READ(pFile);
  EXCLUDEPATTERN()->DATA()->READ(pFile);
  EXCLUDEPOSTFIX()->DATA()->READ(pFile);
}

void cls_FileSyncOpt::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto other = std::dynamic_pointer_cast<cls_FileSyncOpt>(objectOf(pOther));
  // An object of another class is refused before the ID or any option has been touched.
  if (!other) raise(err::TypeMismatch);
  DATA()->letID(other->DATA()->ID());
  filesync::copyOptions(fields(), other->fields());
  pcDone = true;
}

void cls_FileSyncOpt::dataPack(std::string& pcPackage) { pcPackage = filesync::packOptions(DATA()->ID(), fields()); }

// Gets DATA instead of the plain ID, since unpacking also has to set the ID.
void cls_FileSyncOpt::dataUnpack(std::string& prPackage) { filesync::unpackOptions(prPackage, DATA(), fields()); }

void cls_FileSyncOpt::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_FileSyncOpt>(); }

}  // namespace zrv::stavik
