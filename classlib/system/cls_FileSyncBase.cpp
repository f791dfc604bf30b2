/*
 * Keeps the state of a finished folder synchronisation and carries it between a record file, a
 * text package and other objects of the class. LOAD and SAVE hand DATA to the filesync helpers,
 * while the overridden data members supply or take the contents. Most of them go through fields(),
 * which bundles both lists and the date; dataRead instead takes the values one by one in stored
 * order.
 */
#include "classlib/system/cls_FileSyncBase.h"

#include "classlib/Library.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/FileSyncRecord.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_FileSyncBase, kLibrary, ClassKind::Creatable, "") {
  c.propSet("FILES", &cls_FileSyncBase::FILES, &cls_FileSyncBase::setFILES);
  c.propSet("FOLDERS", &cls_FileSyncBase::FOLDERS, &cls_FileSyncBase::setFOLDERS);
  c.prop("SYNCDATE", &cls_FileSyncBase::SYNCDATE, &cls_FileSyncBase::letSYNCDATE);
  c.propSet("DATA", &cls_FileSyncBase::DATA, ownedBy<cls_FileSyncBase>(&cls_FileSyncBase::setDATA));
  c.method("LOAD", &cls_FileSyncBase::LOAD, {"pFile", opt("pPW", "")});
  c.method("SAVE", &cls_FileSyncBase::SAVE, {"pFile", opt("pPW", "")});
  c.implements("tmp_Data");
}

cls_FileSyncBase::cls_FileSyncBase() { DATA(); }
cls_FileSyncBase::~cls_FileSyncBase() = default;

Ref<cls_Collection> cls_FileSyncBase::FILES() {
  // A list set to null from outside is replaced by a new empty one here, so callers always get a
  // list.
  if (!files_) files_ = make<cls_Collection>();
  return files_;
}
Ref<cls_Collection> cls_FileSyncBase::FOLDERS() {
  if (!folders_) folders_ = make<cls_Collection>();
  return folders_;
}

bool cls_FileSyncBase::LOAD(const std::string& pFile, const std::string& pPW) {
  return filesync::loadRecord(DATA(), pFile, pPW);
}
bool cls_FileSyncBase::SAVE(const std::string& pFile, const std::string& pPW) {
  return filesync::saveRecord(DATA(), pFile, pPW);
}

// Uses FILES() and FOLDERS() rather than the bare members, so the helpers never receive a null
// list.
filesync::SnapshotFields cls_FileSyncBase::fields() { return {FILES(), FOLDERS(), syncDate_}; }

void cls_FileSyncBase::dataStore(const Ref<tmp_FileIO>& pFile) { filesync::storeSnapshot(pFile, DATA()->ID(), fields()); }

void cls_FileSyncBase::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (upper(pFile->READFNC().toString()) != "1.0") return;  // unknown version: keep everything
  // Each READFNC takes the next value, so these lines must keep the stored order: ID, date, files,
  // folders.
  DATA()->letID(pFile->READFNC());
  syncDate_ = pFile->READFNC().toDate();
  FILES()->DATA()->READ(pFile);
  FOLDERS()->DATA()->READ(pFile);
}

void cls_FileSyncBase::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto other = std::dynamic_pointer_cast<cls_FileSyncBase>(objectOf(pOther));
  // Raised before anything is changed, so a source of another class leaves this object intact.
  if (!other) raise(err::TypeMismatch);
  DATA()->letID(other->DATA()->ID());
  filesync::copySnapshot(fields(), other->fields());
  pcDone = true;
}

void cls_FileSyncBase::dataPack(std::string& pcPackage) { pcPackage = filesync::packSnapshot(DATA()->ID(), fields()); }

// Receives DATA itself, not just the ID as dataPack does, because the ID is restored as well.
void cls_FileSyncBase::dataUnpack(std::string& prPackage) { filesync::unpackSnapshot(prPackage, DATA(), fields()); }

// The new object has the very class that the cast in dataCopy demands.
void cls_FileSyncBase::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_FileSyncBase>(); }

}  // namespace zrv::stavik
