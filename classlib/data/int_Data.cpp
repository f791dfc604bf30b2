/*
 * Turns the uniform persistence calls into questions to the owning data class and then to event
 * subscribers, and supplies a general answer when neither responds. The fallbacks for storing,
 * copying and comparing rest on the packed text, which comes from the pack handlers or, with
 * AUTOPACK on, from running STORE into a string buffer. Files and the registry are further
 * carriers: LOAD and SAVE wrap READ and STORE, while READREG and STOREREG move the packed text in
 * pieces. Each identifier is held as a deep copy, and a process-wide counter tells indexes when
 * one has changed.
 */
#include "classlib/data/int_Data.h"

#include <sys/stat.h>

#include <atomic>
#include <climits>
#include <optional>
#include <string_view>

#include "classlib/Library.h"
#include "classlib/data/DataOwner.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/cls_StringPackage.h"
#include "classlib/tools/mdl_Registry.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Release.h"

namespace zrv::stavik {
namespace {

// Registry values are kept short: a package goes into the registry in pieces of this length.
constexpr size_t kRegistryPiece = 200;

// True for regular files only: a directory, or a name that maps to no host path, counts as not
// existing.
bool fileExists(const std::string& windowsName) {
  const std::string host = path::toHost(windowsName);
  struct stat st{};
  return !host.empty() && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// compare promises only the sign of its result, so it is reduced to the -1, 0 and 1 of
// enm_DataCompare.
int32_t compareBytes(const std::string& a, const std::string& b) {
  const int c = a.compare(b);  // char_traits<char> compares as unsigned bytes
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

Variant deepCopy(const Variant& v) {
  // Following the reference first means that the result does not stay tied to the caller's
  // variable.
  const Variant& d = v.deref();
  if (d.isArray()) {
    Array a = d.array();
    for (size_t i = 0; i < a.size(); ++i) {
      const Variant e = a.at(i);
      // Only slots holding objects or arrays are replaced; the recursion handles arrays within
      // arrays and data objects at any depth.
      if (e.isObject() || e.isArray()) a.setAt(i, deepCopy(e));
    }
    return Variant(std::move(a));
  }
  if (d.isObject()) {
    auto data = as<tmp_Data>(d.objectRef());
    if (!data) return d;  // objects without a companion are shared, not copied
    Ref<tmp_Data> copy = data->DATA()->SPAWN();
    copy->DATA()->COPY(data);
    return Variant(objectOf(copy));
  }
  return d;
}

namespace {
// Relaxed order is enough because the number is only compared for equality. It publishes no other
// memory, so it must not be used to hand data from one thread to another.
std::atomic<uint64_t> tIdentifierEpoch{0};
}  // namespace

uint64_t identifierEpoch() noexcept { return tIdentifierEpoch.load(std::memory_order_relaxed); }
void identifiersChanged() noexcept { tIdentifierEpoch.fetch_add(1, std::memory_order_relaxed); }

// An identifier may be a data object with an identifier of its own, and so on.
int_Data::~int_Data() { releaseLater(std::move(id_)); }

Variant int_Data::ID() const { return deepCopy(id_); }

void int_Data::letID(const Variant& pValue) {
  id_ = deepCopy(pValue);
  // Counted before the handlers run, so a handler that consults an index of identifiers already
  // finds it out of date.
  identifiersChanged();
  if (owner_) owner_->dataRenamed();
  DataRenamed.raise();
}

void int_Data::letIDAsReplacement(const int_Data& pOther) {
  // Reads the other field directly, which makes one deep copy; letID(pOther.ID()) would make two.
  id_ = deepCopy(pOther.id_);
  if (owner_) owner_->dataRenamed();
  DataRenamed.raise();
}

std::string int_Data::ACTIVEX() const {
  if (activeX_.empty())
    raise(err::Framework, "DATA.ACTIVEX", "ActiveX server not defined by connected class");
  return activeX_;
}

void int_Data::letACTIVEX(const std::string& pValue) { activeX_ = pValue; }

// The owner fills the text first, and subscribers then receive the same string and may change it.
// With no answer from either the package is empty.
std::string int_Data::DEFAULT() {
  std::string package;
  if (owner_) owner_->dataPack(package);
  DataPack.raise(package);
  return package;
}

// The handlers get the caller's own string by reference and may alter it, so a caller that still
// needs the text must keep a copy.
void int_Data::letDEFAULT(std::string& pValue) {
  if (owner_) owner_->dataUnpack(pValue);
  DataUnpack.raise(pValue);
}

std::string int_Data::PACKAGE() {
  // The setting selects which handlers produce the text: the pack handlers when off, the store
  // handlers when on. letPACKAGE must run under the same setting as the PACKAGE that made the
  // text, or the wrong handlers get to read it.
  if (!autoPack_) return DEFAULT();
  auto package = make<cls_StringPackage>();
  std::string empty;
  package->OPENBUFFER(empty, 1, "");
  STORE(package);
  return package->CLOSEBUFFER();
}

void int_Data::letPACKAGE(std::string& pValue) {
  if (!autoPack_) {
    letDEFAULT(pValue);
    return;
  }
  auto package = make<cls_StringPackage>();
  package->OPENBUFFER(pValue, 1, "");
  READ(package);
  package->CLOSEBUFFER();
}

void int_Data::STORE(const Ref<tmp_FileIO>& pFile) {
  if (!pFile) raise(err::ObjectNotSet);
  // Handlers return nothing, so a moved position is the only sign that one of them wrote.
  const int32_t before = pFile->POSITION();
  if (owner_) owner_->dataStore(pFile);
  DataStore.raise(pFile);
  if (pFile->POSITION() == before) {
    // The owner wrote nothing: its packed form is the record.
    Variant item[] = {Variant(PACKAGE())};
    pFile->STORE(item);
  }
}

void int_Data::READ(const Ref<tmp_FileIO>& pFile) {
  if (!pFile) raise(err::ObjectNotSet);
  const int32_t before = pFile->POSITION();
  if (owner_) owner_->dataRead(pFile);
  DataRead.raise(pFile);
  // Mirrors STORE: if no handler consumed anything, the next item is taken as the package. A class
  // that answers dataStore must answer dataRead too, or the first item of its own record would be
  // mistaken for a package.
  if (pFile->POSITION() == before) {
    std::string package = pFile->READFNC().toString();
    letPACKAGE(package);
  }
}

void int_Data::COPY(const Ref<tmp_Data>& pOther) {
  if (!pOther) raise(err::ObjectNotSet);
  bool done = false;
  if (owner_) owner_->dataCopy(pOther, done);
  DataCopy.raise(pOther, done);
  if (!done) {
    // The text is made under the other companion's AUTOPACK and read under this one's, so the two
    // settings must agree for the fallback to work.
    std::string package = pOther->DATA()->PACKAGE();
    letPACKAGE(package);
  }
}

void int_Data::COPYCONTENT(const Ref<tmp_Data>& pOther) {
  // The copy may bring the other object's identifier along: "A" copied from "B" can be "B" for a
  // moment. Putting the old one back through letID raises DataRenamed and advances the counter,
  // even though the identifier ends as it began.
  const Variant keep = id_;
  COPY(pOther);
  letID(keep);
}

Ref<tmp_Data> int_Data::SPAWN() {
  Ref<tmp_Data> instance;
  if (owner_) owner_->dataSpawn(instance);
  DataSpawn.raise(instance);
  // Tried only when neither owner nor subscriber supplied an instance. The field is read directly
  // because ACTIVEX would raise its own error for an empty name; a created object that is no
  // tmp_Data ends in the error below.
  if (!instance && !activeX_.empty()) instance = as<tmp_Data>(mdl_ObjectServer::hCreateObject(activeX_));
  if (!instance)
    raise(err::Framework, "DATA.SPAWN",
          "Can't spawn a new instance! Add SPAWN-Event to data class or set ACTIVEX to class!");
  return instance;
}

int32_t int_Data::COMPARE(const Ref<tmp_Data>& pOther) {
  if (!pOther) raise(err::ObjectNotSet);
  int32_t result = -66;  // stays when the owner does not answer
  if (owner_) owner_->dataCompare(pOther, result);
  DataCompare.raise(pOther, result);
  if (result != -66) return result;
  // The fallback orders by the bytes of the packages. It is a consistent order, but not one by the
  // meaning of the content.
  return compareBytes(PACKAGE(), pOther->DATA()->PACKAGE());
}

bool int_Data::DATAEQUALS(const Ref<tmp_Data>& pOther) {
  if (!pOther) raise(err::ObjectNotSet);
  // A separate flag is needed here because both true and false are valid answers, which leaves no
  // value to stand for "not answered" as in COMPARE.
  bool result = false, done = false;
  if (owner_) owner_->dataEquals(pOther, result, done);
  DataEqualsEvent.raise(pOther, result, done);
  if (done) return result;
  return PACKAGE() == pOther->DATA()->PACKAGE();
}

// The registry list: the count value is removed while the pieces are rewritten and set last, so a
// failed write leaves a list that reads as missing, never one that mixes two packages.
bool int_Data::STOREREG(int32_t pHKey, const std::string& pKey) {
  using namespace mdl_Registry;
  // Packed before the key is created or touched, so an error in the owner's handler leaves the
  // registry as it was.
  const std::string package = PACKAGE();
  const KeyText k = hSplitKey(pKey);
  const OpenKey key(hCreateKey(pHKey, k.path));
  if (!key) return false;
  const std::string countName = hCountName(k.name);
  int64_t old = hQueryLong(key.get(), countName).value_or(0);
  reg::KeyInfo info;
  // No more pieces can exist than the key holds values (a damaged count cannot make this loop long).
  if (old > 0 && reg::queryInfoKey(key.get(), info) == reg::Success && old > static_cast<int64_t>(info.values))
    old = static_cast<int64_t>(info.values);
  reg::deleteValue(key.get(), countName);
  reg::deleteValue(key.get(), hRuleName(k.name));  // the list is no collection: no rule value
  // Rounds up: 450 bytes give (450 + 199) / 200 = 3 pieces of 200, 200 and 50. An empty package
  // gives 0 pieces and a count of 0, which READREG reports as no list.
  const size_t pieces = (package.size() + kRegistryPiece - 1) / kRegistryPiece;
  if (pieces > static_cast<size_t>(INT32_MAX)) return false;
  for (size_t i = 0; i < pieces; ++i) {
    const std::string_view piece = std::string_view(package).substr(i * kRegistryPiece, kRegistryPiece);
    if (!hSetText(key.get(), hItemName(k.name, static_cast<int32_t>(i + 1)), piece)) return false;
  }
  if (!hSetLong(key.get(), countName, static_cast<int32_t>(pieces))) return false;
  // Removes what a longer package left behind: with 5 old and 3 new pieces, numbers 4 and 5 go.
  // The new count is already in place, so a piece that stays is simply never read.
  for (int64_t i = static_cast<int64_t>(pieces) + 1; i <= old; ++i)
    reg::deleteValue(key.get(), hItemName(k.name, static_cast<int32_t>(i)));
  return true;
}

bool int_Data::READREG(int32_t pHKey, const std::string& pKey) {
  using namespace mdl_Registry;
  // Declared outside the block so that the key has gone out of scope before letPACKAGE runs the
  // owner's handlers.
  std::string package;
  {
    const KeyText k = hSplitKey(pKey);
    const OpenKey key(hOpenKeyRead(pHKey, k.path));  // reading creates no keys
    if (!key) return false;
    const std::optional<int32_t> count = hQueryLong(key.get(), hCountName(k.name));
    if (!count || *count <= 0) return false;
    reg::KeyInfo info;
    // The cast to unsigned cannot wrap, since counts of zero or less were turned away above.
    if (reg::queryInfoKey(key.get(), info) != reg::Success || static_cast<uint32_t>(*count) > info.values)
      return false;  // a count the key cannot hold: damaged
    // Every piece exactly as stored (blanks, empty and repeated pieces included), whatever its length.
    for (int32_t i = 1; i <= *count; ++i) {
      std::optional<std::string> piece = hQueryText(key.get(), hItemName(k.name, i), INT32_MAX);
      if (!piece) return false;  // a missing piece: the list cannot be read
      package += *piece;
    }
  }
  // Assigned only once all pieces are joined, so a list that breaks off halfway does not reach the
  // object.
  letPACKAGE(package);
  return true;
}

bool int_Data::LOAD(const std::string& pFile, const std::string& pPW, bool pRaiseErrors) {
  try {
    if (!fileExists(pFile)) {
      if (pRaiseErrors)
        raise(err::Framework, "DATA.LOAD", "Could not read from file: File '" + pFile + "' does not exist!");
      return false;
    }
    auto file = make<cls_File>();
    file->OPENURL(pFile, 1, pPW);
    READ(file);
    file->CLOSEURL();
    return true;
  } catch (const Error& e) {
    // Only Error is turned into false or a new message; an exception of another type passes to the
    // caller even when pRaiseErrors is off.
    if (!pRaiseErrors) return false;
    // The error raised above for a missing file lands in this handler too. It is passed on
    // unchanged, or its message would get the same opening words twice.
    if (e.source() == "DATA.LOAD") throw;
    raise(err::Framework, "DATA.LOAD", "Could not read from file: " + e.description());
  }
}

bool int_Data::SAVE(const std::string& pFile, const std::string& pPW, bool pRaiseErrors) {
  try {
    auto file = make<cls_File>();
    file->OPENURL(pFile, 2, pPW);
    // The inner try discards the half-written output while the file object is still in scope; the
    // outer one then decides between false and a raised error.
    try {
      STORE(file);
    } catch (...) {
      file->discard();  // the old file stays as it was
      throw;
    }
    file->CLOSEURL();
    return true;
  } catch (const Error& e) {
    if (!pRaiseErrors) return false;
    raise(err::Framework, "DATA.SAVE", "Could not write to file: " + e.description());
  }
}

ZRV_CLASS(int_Data, kLibrary, ClassKind::Creatable, "") {
  c.prop("ID", &int_Data::ID, &int_Data::letID);
  c.prop("ACTIVEX", &int_Data::ACTIVEX, &int_Data::letACTIVEX);
  c.prop("PACKAGE", &int_Data::PACKAGE, &int_Data::letPACKAGE);
  c.prop("DEFAULT", &int_Data::DEFAULT, &int_Data::letDEFAULT);
  c.prop("AUTOPACK", &int_Data::AUTOPACK, &int_Data::letAUTOPACK);
  c.method("READ", &int_Data::READ, {"pFile"});
  c.method("STORE", &int_Data::STORE, {"pFile"});
  c.method("COPY", &int_Data::COPY, {"pOther"});
  c.method("COPYCONTENT", &int_Data::COPYCONTENT, {"pOther"});
  c.method("SPAWN", &int_Data::SPAWN);
  c.method("COMPARE", &int_Data::COMPARE, {"pOther"});
  c.method("DATAEQUALS", &int_Data::DATAEQUALS, {"pOther"});
  c.method("STOREREG", &int_Data::STOREREG, {"pHKey", "pKey"});
  c.method("READREG", &int_Data::READREG, {"pHKey", "pKey"});
  c.method("LOAD", &int_Data::LOAD, {"pFile", opt("pPW", ""), opt("pRaiseErrors", false)});
  c.method("SAVE", &int_Data::SAVE, {"pFile", opt("pPW", ""), opt("pRaiseErrors", false)});
  c.event("DataRenamed", &int_Data::DataRenamed);
  c.event("DataRead", &int_Data::DataRead, {"pFile"});
  c.event("DataStore", &int_Data::DataStore, {"pFile"});
  c.event("DataCopy", &int_Data::DataCopy, {"pOther", "pcDone"});
  c.event("DataPack", &int_Data::DataPack, {"pcPackage"});
  c.event("DataUnpack", &int_Data::DataUnpack, {"prPackage"});
  c.event("DataSpawn", &int_Data::DataSpawn, {"pcNewInstance"});
  c.event("DataCompare", &int_Data::DataCompare, {"pOther", "pcCompare"});
  c.event("DATAEQUALS", &int_Data::DataEqualsEvent, {"pOther", "pcResult", "pcDone"});
}

}  // namespace zrv::stavik
