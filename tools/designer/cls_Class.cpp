/*
 * Holds one class design and moves it between memory, design file, copy and package. LOAD and SAVE
 * settle the file name, hand the record work to dataRead and dataStore, and update the shared
 * designer state once that work has succeeded. The member list is treated apart from the sixteen
 * plain fields: it is nested as its own record or package, ahead of them. File and package each
 * have a fixed field order, which the writing and the reading method must share.
 */
#include "tools/designer/cls_Class.h"

#include <cstdio>
#include <vector>

#include "classlib/data/DataRecord.h"
#include "classlib/data/ReadStop.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/mdl_package.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "tools/designer/DesignerState.h"

namespace zrv::oskaby {

using stavik::ownedBy;
using stavik::tmp_Data;
using stavik::tmp_FileIO;

ZRV_CLASS(cls_Class, kProgram, ClassKind::Creatable, "") {
  using C = cls_Class;
  c.propSet("MEMBERS", &C::MEMBERS, &C::setMEMBERS);
  c.field("CLASSNAME", &C::CLASSNAME);
  c.field("PROJECT", &C::PROJECT);
  c.field("FILENAME", &C::FILENAME);
  c.field("AUTHOR", &C::AUTHOR);
  c.field("COPYRIGHT", &C::COPYRIGHT);
  c.field("BUILD", &C::BUILD);
  c.field("DESCRIPTION", &C::DESCRIPTION);
  c.field("COMPILED", &C::COMPILED);
  c.field("CUSTOM", &C::CUSTOM);
  c.field("DATABASE_TYPE", &C::DATABASE_TYPE);
  c.field("DATABASE_ADVANCED", &C::DATABASE_ADVANCED);
  c.field("DATABASE_LOCK", &C::DATABASE_LOCK);
  c.field("DATA_PARENT", &C::DATA_PARENT);
  c.field("DATA_LOADSAVE", &C::DATA_LOADSAVE);
  c.field("DATA_LOCK", &C::DATA_LOCK);
  c.field("DATA_EDITOR", &C::DATA_EDITOR);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  // An omitted pFile arrives as "", which makes LOAD and SAVE ask for the file.
  c.method("LOAD", &C::LOAD, {opt("pFile", "")});
  c.method("SAVE", &C::SAVE, {opt("pFile", "")});
  c.implements("tmp_Data");
}

namespace {

// Must stay equal to the last entry of the version list in dataRead, or designs written here could
// not be read back in full.
constexpr const char* kDesignVersion = "1.3";
constexpr const char* kFilter = "Klassenvorlage|*.zrv-ctf";
constexpr const char* kExtension = ".zrv-ctf";

// Drive and folder of a file name with the trailing backslash, "" when it has no folder part.
std::string folderOf(const std::string& pFile) {
  // Both separators count. For "C:\Work\a.zrv-ctf" the cut is 7, and the first 8 characters,
  // "C:\Work\", are returned.
  const size_t cut = pFile.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : pFile.substr(0, cut + 1);
}

// The sixteen plain fields, for the copy and for a LOAD that starts from the design's values.
void copyFields(cls_Class& to, const cls_Class& from) {
  // The member list is not copied here; callers bring it over themselves. A new plain field needs
  // a line here as well as in dataStore, dataRead, dataPack and dataUnpack, otherwise a LOAD or a
  // copy drops it.
  to.CLASSNAME = from.CLASSNAME;
  to.PROJECT = from.PROJECT;
  to.FILENAME = from.FILENAME;
  to.AUTHOR = from.AUTHOR;
  to.COPYRIGHT = from.COPYRIGHT;
  to.BUILD = from.BUILD;
  to.DESCRIPTION = from.DESCRIPTION;
  to.COMPILED = from.COMPILED;
  to.CUSTOM = from.CUSTOM;
  to.DATABASE_TYPE = from.DATABASE_TYPE;
  to.DATABASE_ADVANCED = from.DATABASE_ADVANCED;
  to.DATABASE_LOCK = from.DATABASE_LOCK;
  to.DATA_PARENT = from.DATA_PARENT;
  to.DATA_LOADSAVE = from.DATA_LOADSAVE;
  to.DATA_LOCK = from.DATA_LOCK;
  to.DATA_EDITOR = from.DATA_EDITOR;
}

}  // namespace

cls_Class::cls_Class() : DataOwner(std::string(kProgram) + ".cls_Class") {
  PROJECT = defaultProject();
  // Derived once from the initial class name, giving "cls_NoName.cls". A later change of CLASSNAME
  // does not alter it here.
  FILENAME = CLASSNAME + ".cls";
  AUTHOR = defaultAuthor();
  const datetime::Parts today = datetime::toParts(clock::today());
  COPYRIGHT = "(C) " + std::to_string(today.year) + " by " + defaultCopyrightHolder();
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", today.year, today.month, today.day);
  BUILD = date;
}

Ref<cls_Members> cls_Class::MEMBERS() {
  // Also covers a list set to null through setMEMBERS: the next call makes an empty one, so the
  // methods below use the result without a check.
  if (!members_) members_ = make<cls_Members>();
  return members_;
}

// Writes the version text, then the list record, then the sixteen fields in the order dataRead
// expects. The stream holds values without names, so moving one would make existing files read
// into the wrong fields.
void cls_Class::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant version(kDesignVersion);
  pFile->STORE(ParamArray(&version, 1));
  MEMBERS()->DATA()->STORE(pFile);
  Variant fields[] = {Variant(CLASSNAME),     Variant(PROJECT),          Variant(FILENAME),
                      Variant(AUTHOR),        Variant(COPYRIGHT),        Variant(BUILD),
                      Variant(DESCRIPTION),   Variant(COMPILED),         Variant(DATABASE_TYPE),
                      Variant(DATABASE_ADVANCED), Variant(DATABASE_LOCK), Variant(DATA_LOADSAVE),
                      Variant(DATA_LOCK),     Variant(DATA_EDITOR),      Variant(CUSTOM),
                      Variant(DATA_PARENT)};
  pFile->STORE(fields);
}

void cls_Class::dataRead(const Ref<tmp_FileIO>& pFile) {
  const std::string version = pFile->READFNC().toString();
  // The index in the version list decides how many fields follow the member list: 9 for "1.0", 14
  // for "1.1", 15 for "1.2" and 16 for "1.3".
  int known = -1;
  const char* const versions[] = {"1.0", "1.1", "1.2", "1.3"};
  for (int i = 0; i < 4; ++i)
    if (version == versions[i]) known = i;
  if (known < 0) {
    // Nothing after an unknown version text is read, since its layout is not known; the mark tells
    // the surrounding LOAD that the record was not taken in.
    stavik::readstop::mark();
    return;
  }
  MEMBERS()->DATA()->READ(pFile);
  std::vector<Variant> refs{Variant::ref(CLASSNAME), Variant::ref(PROJECT), Variant::ref(FILENAME),
                            Variant::ref(AUTHOR),    Variant::ref(COPYRIGHT), Variant::ref(BUILD),
                            Variant::ref(DESCRIPTION)};
  // COMPILED stands in the middle of the record, so it has to be added at this point and not with
  // the other later fields.
  if (known >= 1) refs.push_back(Variant::ref(COMPILED));
  refs.push_back(Variant::ref(DATABASE_TYPE));
  refs.push_back(Variant::ref(DATABASE_ADVANCED));
  if (known >= 1) {
    refs.push_back(Variant::ref(DATABASE_LOCK));
    refs.push_back(Variant::ref(DATA_LOADSAVE));
    refs.push_back(Variant::ref(DATA_LOCK));
    refs.push_back(Variant::ref(DATA_EDITOR));
  }
  if (known >= 2) refs.push_back(Variant::ref(CUSTOM));
  if (known >= 3) refs.push_back(Variant::ref(DATA_PARENT));
  // The references write straight into the fields. Those an older version lacks are not in the
  // list and keep the values they had before.
  pFile->READ(refs);
}

void cls_Class::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto* other = dynamic_cast<cls_Class*>(stavik::objectOf(pOther).get());
  // Raised before anything is assigned, so a source of another class leaves this design as it was.
  if (!other) raise(err::TypeMismatch);
  pcDone = true;
  if (other == this) return;
  // Fills the existing list object and does not swap it, so holders of this design's list see the
  // copied members.
  MEMBERS()->DATA()->COPY(other->MEMBERS());
  copyFields(*this, *other);
}

void cls_Class::dataPack(std::string& pcPackage) {
  // The list travels as a package inside the package, followed by the sixteen fields. The order is
  // that of dataUnpack, not of the file: DATA_PARENT comes before DATA_EDITOR and CUSTOM here, but
  // last in the file.
  const Variant values[] = {Variant(MEMBERS()->DATA()->PACKAGE()),
                            Variant(CLASSNAME),
                            Variant(PROJECT),
                            Variant(FILENAME),
                            Variant(AUTHOR),
                            Variant(COPYRIGHT),
                            Variant(BUILD),
                            Variant(DESCRIPTION),
                            Variant(COMPILED),
                            Variant(DATABASE_TYPE),
                            Variant(DATABASE_ADVANCED),
                            Variant(DATABASE_LOCK),
                            Variant(DATA_LOADSAVE),
                            Variant(DATA_LOCK),
                            Variant(DATA_PARENT),
                            Variant(DATA_EDITOR),
                            Variant(CUSTOM)};
  pcPackage = stavik::mdl_package::pack(values);
}

void cls_Class::dataUnpack(std::string& prPackage) {
  // Into a scratch design first, so a value that does not convert changes nothing here.
  cls_Class scratch;
  copyFields(scratch, *this);
  std::string members;
  Variant refs[] = {Variant::ref(members),
                    Variant::ref(scratch.CLASSNAME),
                    Variant::ref(scratch.PROJECT),
                    Variant::ref(scratch.FILENAME),
                    Variant::ref(scratch.AUTHOR),
                    Variant::ref(scratch.COPYRIGHT),
                    Variant::ref(scratch.BUILD),
                    Variant::ref(scratch.DESCRIPTION),
                    Variant::ref(scratch.COMPILED),
                    Variant::ref(scratch.DATABASE_TYPE),
                    Variant::ref(scratch.DATABASE_ADVANCED),
                    Variant::ref(scratch.DATABASE_LOCK),
                    Variant::ref(scratch.DATA_LOADSAVE),
                    Variant::ref(scratch.DATA_LOCK),
                    Variant::ref(scratch.DATA_PARENT),
                    Variant::ref(scratch.DATA_EDITOR),
                    Variant::ref(scratch.CUSTOM)};
  stavik::mdl_package::unpack(prPackage, refs);
  // The list goes first: if it raises on its package, the plain fields of this design are still
  // untouched.
  MEMBERS()->DATA()->letPACKAGE(members);
  copyFields(*this, scratch);
}

void cls_Class::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_Class>(); }

bool cls_Class::LOAD(const std::string& pFile) {
  DesignerState& state = designer();
  std::string file = pFile;
  if (file.empty()) {
    FileQuestion q;
    // Without a known file the question starts with a pattern, such as "C:\Work\*.zrv-ctf" for the
    // folder "C:\Work\", or the bare pattern when the folder is "".
    q.file = state.vDesignFile.empty() ? state.vDesignFolder + "*" + kExtension : state.vDesignFile;
    q.title = "Klassenvorlage laden";
    q.filter = kFilter;
    file = state.ask(q);
    if (file.empty()) return false;
  }
  // A fresh design starts from this one's values, so fields an older file lacks keep them, and
  // takes this one's place only when the whole file was read.
  const bool read = stavik::data_record::load(
      selfAs<cls_Class>(), file, "",
      [this](const Ref<tmp_Data>& pFresh) {
        auto* fresh = dynamic_cast<cls_Class*>(stavik::objectOf(pFresh).get());
        if (!fresh || fresh == this) return false;
        // The list object stays the one the windows hold; its identifier comes along, which a
        // copy leaves behind.
        MEMBERS()->DATA()->COPY(fresh->MEMBERS());
        MEMBERS()->DATA()->letID(fresh->MEMBERS()->DATA()->ID());
        copyFields(*this, *fresh);
        return true;
      },
      [this](const Ref<tmp_Data>& pFresh) {
        if (auto* fresh = dynamic_cast<cls_Class*>(stavik::objectOf(pFresh).get())) copyFields(*fresh, *this);
      });
  // Leaves before the state is touched, so the designer goes on naming the file of the design it
  // still shows.
  if (!read) return false;
  state.vDesignFolder = folderOf(file);
  state.vDesignFile = file;
  state.vChanged = false;
  return true;
}

bool cls_Class::SAVE(const std::string& pFile) {
  DesignerState& state = designer();
  std::string file = pFile;
  if (file.empty()) {
    FileQuestion q;
    q.save = true;
    // A design that has no file yet is offered under its class name: folder "C:\Work\" and class
    // cls_Order give "C:\Work\cls_Order.zrv-ctf".
    q.file = state.vDesignFile.empty() ? state.vDesignFolder + CLASSNAME + kExtension : state.vDesignFile;
    q.title = "Klassenvorlage speichern";
    q.filter = kFilter;
    q.defaultExt = kExtension;
    file = state.ask(q);
    if (file.empty()) return false;
  }
  // Set before the write, so the next question for a design without a file starts in this folder
  // even when the write fails.
  state.vDesignFolder = folderOf(file);
  auto out = make<stavik::cls_File>();
  out->OPENURL(file, 2, "", true, true);
  try {
    DATA()->STORE(out);
  } catch (...) {
    out->discard();  // the former file stays as it was
    throw;
  }
  out->CLOSEURL();
  // Reached only after the file has been closed without an error. A failed write therefore keeps
  // the former file name and leaves the unsaved-changes flag as it was.
  state.vDesignFile = file;
  state.vChanged = false;
  return true;
}

}  // namespace zrv::oskaby
