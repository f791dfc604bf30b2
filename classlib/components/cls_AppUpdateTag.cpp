/*
 * Holds the facts of one update tag and carries them between attribute text, an XML tag object, a
 * versioned item file and a package. XML input, whether text or tag, ends in setXML, which changes
 * only what the attributes present name. The file and the package each have one function that
 * fixes their field order, used for writing and reading alike, so both directions stay in step.
 * The identifier lives in the DATA object instead of a field, so each route handles it separately.
 * COMPARE ranks two tags by version numbers, then date, then size.
 */
#include "classlib/components/cls_AppUpdateTag.h"

#include <cmath>
#include <type_traits>
#include <vector>

#include "classlib/Library.h"
#include "classlib/app/cls_CoreVersion.h"
#include "classlib/data/mdl_package.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/tools/mdl_Tools.h"
#include "platform/DateTime.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Text.h"

namespace zrv::stavik {

// These are the names late-bound callers use. COMPARE reads the other tag through MAJOR, MINOR,
// REVISION, BUILD, DATETIME and SIZE, so renaming one of these breaks the comparison of two tags.
ZRV_CLASS(cls_AppUpdateTag, kLibrary, ClassKind::Creatable, "") {
  using C = cls_AppUpdateTag;
  c.field("NAME", &C::NAME);
  c.field("MAJOR", &C::MAJOR);
  c.field("MINOR", &C::MINOR);
  c.field("REVISION", &C::REVISION);
  c.field("BUILD", &C::BUILD);
  c.field("DATETIME", &C::DATETIME);
  c.field("SIZE", &C::SIZE);
  c.field("UPDATEURL", &C::UPDATEURL);
  c.field("DOWNLOADURL", &C::DOWNLOADURL);
  c.field("TAGURL", &C::TAGURL);
  c.field("NEEDCORE", &C::NEEDCORE);
  c.field("NEEDINTERFACE", &C::NEEDINTERFACE);
  c.field("DESCRIPTION", &C::DESCRIPTION);
  c.field("TEXT", &C::TEXT);
  c.field("ICON", &C::ICON);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.prop("VERSION", &C::VERSION, &C::letVERSION);
  c.prop("ID", &C::ID, &C::letID);
  c.method("CLEAR", &C::CLEAR);
  c.method("COMPARE", &C::COMPARE, {"pOther"});
  c.prop("XMLDATA", &C::XMLDATA, &C::letXMLDATA);
  c.propSet("XML", &C::XML, &C::setXML);
  c.method("LOAD", &C::LOAD, {"pFile"});
  c.method("SAVE", &C::SAVE, {"pFile"});
  c.method("READAPP", &C::READAPP, {"pApp"});
  c.method("GETUPDATE", &C::GETUPDATE, {opt("pAsk", true), opt("pInterfaceBuild", 0), opt("pInterfaceTagURL", "")});
  c.method("GETNEWTAG", &C::GETNEWTAG, {opt("pURL", "")});
  c.field("FILENAME", &C::FILENAME);
  c.field("Source", &C::Source);
  c.field("PACKED", &C::PACKED);
  c.field("SIZEPACKED", &C::SIZEPACKED);
  c.field("CRC", &C::CRC);
  c.field("USERNAME", &C::USERNAME);
  c.field("PASSWORD", &C::PASSWORD);
  c.method("GETAVAILABLE", &C::GETAVAILABLE, {opt("pShowInfo", true)});
  c.field("RELATEDEXE", &C::RELATEDEXE);
  c.field("RELATEDXML", &C::RELATEDXML);
  c.field("BUILDTERM", &C::BUILDTERM);
  c.field("RELATEDPACKAGE", &C::RELATEDPACKAGE);
  c.field("RELATEDINTERFACE", &C::RELATEDINTERFACE);
  c.method("GETUPDATEINTERFACE", &C::GETUPDATEINTERFACE, {"pInterfaceTag"});
  c.implements("tmp_Data");
}

namespace {

// Written as the first stored item and used by dataRead as the upper limit. It must equal the
// highest version text in eachStoredField, or dataRead refuses the files dataStore writes.
constexpr const char* kTagVersion = "1.4";

std::string newTagId() { return make<cls_APISystem>()->GUID(); }

// 1900-01-01 00:00:00 and 1998-01-01 00:00:00 as serials.
constexpr double kClearedDate = 2.0;
// Both dates must lie above this for COMPARE to use them. The date set by CLEAR, serial 2, lies
// far below, so a cleared tag is never ranked by its date.
constexpr double kCompareFrom = 35796.0;

std::string decimal(int32_t v) { return std::to_string(v); }

}  // namespace

// The setter's date reading: the forms the XML texts write, with "T" or without a time, and
// whatever the platform's date reading accepts.
Date cls_AppUpdateTag::tagDate(const Variant& v) {
  if (v.type() == VarType::Date) return v.toDate();
  std::string t = v.toString();
  // Only a T directly after a ten-character date is replaced, so one elsewhere in the text stays.
  // What the first parser refuses goes on to hParseDate.
  if (t.size() > 10 && t[10] == 'T') t[10] = ' ';
  if (auto d = datetime::parse(t)) return *d;
  return mdl_Tools::hParseDate(Variant(t));
}

// Only the identifier is set here. CLEAR is not run, so its starting values, such as MAJOR 1 and
// BUILD 1, do not come from construction.
cls_AppUpdateTag::cls_AppUpdateTag() { DATA()->letID(Variant(newTagId())); }

// Reads the number at the start of a text and ignores the rest: "12abc" gives 12, and "1e5" gives
// 1 because exponents are not scanned. Fractions round half to even, so "2.5" gives 2 and "3.5"
// gives 4.
int32_t cls_AppUpdateTag::leadingNumber(const std::string& pText) {
  size_t i = 0;
  const size_t n = pText.size();
  while (i < n && (pText[i] == ' ' || pText[i] == '\t')) ++i;
  const size_t start = i;
  if (i < n && (pText[i] == '+' || pText[i] == '-')) ++i;
  const size_t digits = i;
  while (i < n && pText[i] >= '0' && pText[i] <= '9') ++i;
  if (i < n && pText[i] == '.') {
    ++i;
    while (i < n && pText[i] >= '0' && pText[i] <= '9') ++i;
  }
  // No digit was found: the text is empty, starts with something else, or holds just a sign or a
  // lone point. ".5" passes this test and then rounds to 0.
  if (i == digits || (i == digits + 1 && pText[digits] == '.')) return 0;
  const double v = std::strtod(pText.substr(start, i - start).c_str(), nullptr);
  const double r = numtext::roundHalfEven(v);
  // Tested after rounding and before the cast, since casting a double outside the 32-bit range is
  // undefined. The negated form also catches a value that is not a number.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) raise(err::Overflow);
  return static_cast<int32_t>(r);
}

// The revision appears only when it is above 0, so 2.5.0 reads "2.5", while 0.0.3 still reads
// "0.0.3". All zeros give an empty text, which letVERSION turns back into zeros. BUILD is not part
// of it.
std::string cls_AppUpdateTag::VERSION() const {
  if (REVISION > 0) return decimal(MAJOR) + "." + decimal(MINOR) + "." + decimal(REVISION);
  if (MAJOR == 0 && MINOR == 0) return "";
  return decimal(MAJOR) + "." + decimal(MINOR);
}

void cls_AppUpdateTag::letVERSION(const std::string& pValue) {
  if (pValue.empty()) {
    MAJOR = MINOR = REVISION = 0;
    return;
  }
  std::vector<std::string> pieces;
  size_t from = 0;
  for (;;) {
    const size_t dot = pValue.find('.', from);
    // Empty pieces are kept, so "3." yields "3" and "", and the minor number becomes 0. There is
    // always at least one piece, which makes pieces[0] valid below.
    pieces.push_back(pValue.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
    if (dot == std::string::npos) break;
    from = dot + 1;
  }
  // Set before the pieces are read so that missing ones end as 0: "2" gives 2.0.0. If the first
  // piece overflows, the raise leaves 1.0.0 behind. Pieces after the third are ignored.
  MAJOR = 1;
  MINOR = 0;
  REVISION = 0;
  MAJOR = leadingNumber(pieces[0]);
  if (pieces.size() >= 2) MINOR = leadingNumber(pieces[1]);
  if (pieces.size() >= 3) REVISION = leadingNumber(pieces[2]);
}

std::string cls_AppUpdateTag::ID() { return DATA()->ID().toString(); }
void cls_AppUpdateTag::letID(const std::string& pValue) { DATA()->letID(Variant(pValue)); }

void cls_AppUpdateTag::CLEAR() {
  NAME.clear();
  MAJOR = 1;
  MINOR = 0;
  REVISION = 0;
  BUILD = 1;
  DATETIME = Date{kClearedDate};
  SIZE = 0;
  UPDATEURL.clear();
  DOWNLOADURL.clear();
  TAGURL.clear();
  // A cleared tag requires the build of the core version in use, not 0.
  NEEDCORE = make<cls_CoreVersion>()->BUILD();
  NEEDINTERFACE = 0;
  DESCRIPTION.clear();
  TEXT.clear();
  ICON.clear();
  FILENAME.clear();
  Source.clear();
  PACKED = false;
  SIZEPACKED = 0;
  CRC = 0;
  USERNAME.clear();
  PASSWORD.clear();
  RELATEDEXE.clear();
  RELATEDXML.clear();
  BUILDTERM.clear();
  RELATEDPACKAGE.clear();
  RELATEDINTERFACE.clear();
  // Clearing also gives a new identifier, so the tag no longer counts as the one it was before.
  DATA()->letID(Variant(newTagId()));
}

// The first difference decides: 1.2.0 build 7 against 1.2.0 build 9 answers FirstIsOlder, whatever
// the dates and sizes say. The other object is reached by member names, so it need not be of this
// class.
int32_t cls_AppUpdateTag::COMPARE(const ObjectRef& pOther) {
  const auto other = [&](const char* member) { return dispatch::get(pOther, member); };
  const int32_t mine[] = {MAJOR, MINOR, REVISION, BUILD};
  const char* names[] = {"MAJOR", "MINOR", "REVISION", "BUILD"};
  for (int i = 0; i < 4; ++i) {
    const int32_t theirs = other(names[i]).toLong();
    if (mine[i] > theirs) return ID_FileCompare_FirstIsNewer;
    if (mine[i] < theirs) return ID_FileCompare_FirstIsOlder;
  }
  const double theirDate = other("DATETIME").toDate().serial;
  if (DATETIME.serial > kCompareFrom && theirDate > kCompareFrom) {
    if (DATETIME.serial > theirDate) return ID_FileCompare_FirstIsNewer;
    if (DATETIME.serial < theirDate) return ID_FileCompare_FirstIsOlder;
  }
  const int32_t theirSize = other("SIZE").toLong();
  // A size of 0 on either side decides nothing, so such a pair counts as equal.
  if (SIZE == 0 || theirSize == 0) return ID_FileCompare_BothAreEqual;
  if (SIZE > theirSize) return ID_FileCompare_FirstIsNewer;
  if (SIZE < theirSize) return ID_FileCompare_FirstIsOlder;
  return ID_FileCompare_BothAreEqual;
}

// Writes each attribute even when it is empty or 0, unlike XML(), which leaves many out.
// RELATEDEXE, RELATEDXML, BUILDTERM, RELATEDPACKAGE and RELATEDINTERFACE are in neither form; they
// travel only through storing, copying and packing.
std::string cls_AppUpdateTag::XMLDATA() {
  std::string out = "<updatetag ";
  const auto quoted = [&](const char* name, const std::string& value) {
    out += name;
    out += "=\"";
    // Without the escaping, a quotation mark inside a value would end the attribute early.
    out += cls_XMLTag::escaped(value);
    out += "\" ";
  };
  const auto bare = [&](const char* name, int32_t value) {
    out += name;
    out += '=';
    out += decimal(value);
    out += ' ';
  };
  quoted("id", ID());
  quoted("name", NAME);
  quoted("text", TEXT);
  quoted("description", DESCRIPTION);
  quoted("icon", ICON);
  quoted("version", VERSION());
  bare("major", MAJOR);
  bare("minor", MINOR);
  bare("revision", REVISION);
  bare("build", BUILD);
  quoted("date", datetime::formatInvariant(DATETIME));
  bare("size", SIZE);
  quoted("updateurl", UPDATEURL);
  quoted("downloadurl", DOWNLOADURL);
  quoted("tagurl", TAGURL);
  bare("needcore", NEEDCORE);
  bare("needinterface", NEEDINTERFACE);
  quoted("filename", FILENAME);
  bare("crc", CRC);
  quoted("source", Source);
  quoted("username", USERNAME);
  quoted("password", PASSWORD);
  bare("packed", PACKED ? 1 : 0);
  bare("sizepacked", SIZEPACKED);
  out += "/>";
  return out;
}

// Goes through setXML, so attributes missing from the text leave their fields as they are. A
// caller who wants none of the old values must run CLEAR first.
void cls_AppUpdateTag::letXMLDATA(const std::string& pValue) {
  auto tag = make<cls_XMLTag>();
  tag->PARSE(pValue);
  setXML(tag);
}

Ref<cls_XMLTag> cls_AppUpdateTag::XML() {
  auto tag = make<cls_XMLTag>();
  tag->letNAME("updatetag");
  tag->letSORT(ID_Tag_Closed);
  auto list = tag->PROPERTIES();
  const auto put = [&](const char* name, Variant value) { list->add(name, value); };
  put("id", Variant(ID()));
  put("name", Variant(NAME));
  put("tagurl", Variant(TAGURL));
  put("text", Variant(TEXT));
  put("description", Variant(DESCRIPTION));
  put("icon", Variant(ICON));
  put("version", Variant(VERSION()));
  put("major", Variant(MAJOR));
  put("minor", Variant(MINOR));
  // From here on, values that are empty, 0 or false are left out. A missing revision still arrives
  // as 0, because letVERSION resets it from a version text such as "1.2". A missing size has no
  // such substitute, and the reading tag keeps its own.
  if (REVISION > 0) put("revision", Variant(REVISION));
  if (BUILD > 0) put("build", Variant(BUILD));
  // Strictly greater, so the date set by CLEAR is not written.
  if (DATETIME.serial > kClearedDate) put("date", Variant(DATETIME));
  if (SIZE > 0) put("size", Variant(SIZE));
  if (!UPDATEURL.empty()) put("updateurl", Variant(UPDATEURL));
  if (!DOWNLOADURL.empty()) put("downloadurl", Variant(DOWNLOADURL));
  if (NEEDCORE > 0) put("needcore", Variant(NEEDCORE));
  if (NEEDINTERFACE > 0) put("needinterface", Variant(NEEDINTERFACE));
  if (CRC != 0) put("crc", Variant(CRC));
  if (!FILENAME.empty()) put("filename", Variant(FILENAME));
  if (!Source.empty()) put("source", Variant(Source));
  if (PACKED) put("packed", Variant(true));
  if (SIZEPACKED != 0) put("sizepacked", Variant(SIZEPACKED));
  if (!USERNAME.empty()) put("username", Variant(USERNAME));
  if (!PASSWORD.empty()) put("password", Variant(PASSWORD));
  return tag;
}

void cls_AppUpdateTag::setXML(const Ref<cls_XMLTag>& pValue) {
  // Nothing, or a tag of another name, is ignored without an error and changes no field.
  if (!pValue || upper(pValue->NAME()) != "UPDATETAG") return;
  auto list = pValue->PROPERTIES();
  const auto has = [&](const char* name) { return list->EXISTS(name); };
  const auto text = [&](const char* name) { return list->PROPERTY(name).toString(); };
  const auto number = [&](const char* name) { return leadingNumber(text(name)); };
  if (has("ID")) letID(text("ID"));
  if (has("NAME")) NAME = text("NAME");
  if (has("DESCRIPTION")) DESCRIPTION = text("DESCRIPTION");
  if (has("TEXT")) TEXT = text("TEXT");
  if (has("ICON")) ICON = text("ICON");
  if (has("TAGURL")) TAGURL = text("TAGURL");
  // Must come before the three single numbers, since letVERSION sets them all and they then
  // overrule it: version "1.2.3" with minor 5 ends as 1.5.3.
  if (has("VERSION")) letVERSION(text("VERSION"));
  if (has("MAJOR")) MAJOR = number("MAJOR");
  if (has("MINOR")) MINOR = number("MINOR");
  if (has("REVISION")) REVISION = number("REVISION");
  if (has("BUILD")) BUILD = number("BUILD");
  if (has("DATE")) DATETIME = tagDate(list->PROPERTY("DATE"));
  if (has("SIZE")) SIZE = number("SIZE");
  if (has("UPDATEURL")) UPDATEURL = text("UPDATEURL");
  if (has("DOWNLOADURL")) DOWNLOADURL = text("DOWNLOADURL");
  if (has("NEEDCORE")) NEEDCORE = number("NEEDCORE");
  if (has("NEEDINTERFACE")) NEEDINTERFACE = number("NEEDINTERFACE");
  if (has("CRC")) CRC = list->PROPERTY("CRC").toLong();
  if (has("FILENAME")) FILENAME = text("FILENAME");
  if (has("SOURCE")) Source = text("SOURCE");
  if (has("PACKED")) PACKED = mdl_Tools::hToBoolean(list->PROPERTY("PACKED"));
  if (has("SIZEPACKED")) SIZEPACKED = number("SIZEPACKED");
  if (has("USERNAME")) USERNAME = text("USERNAME");
  if (has("PASSWORD")) PASSWORD = text("PASSWORD");
}

namespace {

template <class F>
void storeTagItem(const Ref<tmp_FileIO>& pFile, const F& value) {
  Variant item(value);
  pFile->STORE(ParamArray(&item, 1));
}

template <class F>
void readTagItem(const Ref<tmp_FileIO>& pFile, F& field) {
  // The variant refers to the field itself, so the assignment on the next line lands in the field
  // and not in a copy.
  Variant target = Variant::ref(field);
  target.let(pFile->READFNC());
}

// The fields in stored order after the identifier, with the version text that first holds each.
template <class Fn>
void eachStoredField(cls_AppUpdateTag& t, Fn&& fn) {
  fn("1.0", t.NAME);
  fn("1.0", t.TAGURL);
  fn("1.0", t.MAJOR);
  fn("1.0", t.MINOR);
  fn("1.0", t.REVISION);
  fn("1.0", t.BUILD);
  fn("1.0", t.DATETIME);
  fn("1.0", t.SIZE);
  fn("1.0", t.UPDATEURL);
  fn("1.0", t.DOWNLOADURL);
  fn("1.0", t.NEEDCORE);
  fn("1.0", t.NEEDINTERFACE);
  fn("1.0", t.DESCRIPTION);
  fn("1.0", t.TEXT);
  fn("1.0", t.ICON);
  fn("1.1", t.FILENAME);
  fn("1.1", t.Source);
  fn("1.1", t.PACKED);
  fn("1.1", t.SIZEPACKED);
  fn("1.1", t.CRC);
  fn("1.2", t.USERNAME);
  fn("1.2", t.PASSWORD);
  fn("1.3", t.RELATEDEXE);
  fn("1.3", t.RELATEDXML);
  fn("1.3", t.BUILDTERM);
  fn("1.3", t.RELATEDPACKAGE);
  // Items are read back by position, so a new field belongs at the end, with a higher version text
  // and kTagVersion raised to match. Inserting one earlier would shift all later items of existing
  // files.
  fn("1.4", t.RELATEDINTERFACE);
}

// The package's own order after the identifier.
template <class Fn>
void eachPackedField(cls_AppUpdateTag& t, Fn&& fn) {
  // The order differs from the stored one: NAME comes after the numbers and addresses, not first.
  // dataPack adds no version text, so the packing and unpacking sides must agree on this order.
  fn(t.MAJOR);
  fn(t.MINOR);
  fn(t.REVISION);
  fn(t.BUILD);
  fn(t.DATETIME);
  fn(t.SIZE);
  fn(t.UPDATEURL);
  fn(t.DOWNLOADURL);
  fn(t.NEEDCORE);
  fn(t.NEEDINTERFACE);
  fn(t.NAME);
  fn(t.TAGURL);
  fn(t.DESCRIPTION);
  fn(t.TEXT);
  fn(t.ICON);
  fn(t.FILENAME);
  fn(t.Source);
  fn(t.PACKED);
  fn(t.SIZEPACKED);
  fn(t.CRC);
  fn(t.USERNAME);
  fn(t.PASSWORD);
  fn(t.RELATEDEXE);
  fn(t.RELATEDXML);
  fn(t.BUILDTERM);
  fn(t.RELATEDPACKAGE);
  fn(t.RELATEDINTERFACE);
}

}  // namespace

void cls_AppUpdateTag::dataStore(const Ref<tmp_FileIO>& pFile) {
  storeTagItem(pFile, std::string(kTagVersion));
  Variant id = DATA()->ID();
  pFile->STORE(ParamArray(&id, 1));
  // The version texts are ignored when writing, because a file always gets the full current set.
  eachStoredField(*this, [&](const char*, auto& field) { storeTagItem(pFile, field); });
}

void cls_AppUpdateTag::dataRead(const Ref<tmp_FileIO>& pFile) {
  // The version test is textual, as it always was: "1.10" lies between "1.0" and "1.4" and reads
  // the "1.1" set; "1.40" and "2.0" lie outside and read nothing more.
  const std::string version = upper(pFile->READFNC().toString());
  // Returns before the identifier is read, so a refused file leaves the tag's ID and fields
  // unchanged.
  if (version < "1.0" || version > kTagVersion) return;
  DATA()->letID(pFile->READFNC());
  eachStoredField(*this, [&](const char* since, auto& field) {
    // A file of version "1.2" fills the fields up to PASSWORD; the later ones keep the values they
    // had, since nothing resets them.
    if (version >= since) readTagItem(pFile, field);
  });
}

void cls_AppUpdateTag::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto* other = dynamic_cast<cls_AppUpdateTag*>(objectOf(pOther).get());
  if (!other) raise(err::TypeMismatch);
  // Set before the test for copying onto itself, so that case also reports the copy as done. A
  // source of another class raises before this.
  pcDone = true;
  if (other == this) return;
  // The copy takes over the identifier too, so both tags then carry the same ID.
  DATA()->letID(other->DATA()->ID());
  std::vector<Variant> values;
  // One function walks both objects, so an index means the same field on each side: 0 is MAJOR, 10
  // is NAME.
  eachPackedField(*other, [&](auto& f) { values.emplace_back(f); });
  size_t i = 0;
  eachPackedField(*this, [&](auto& f) {
    Variant target = Variant::ref(f);
    target.let(values[i++]);
  });
}

void cls_AppUpdateTag::dataPack(std::string& pcPackage) {
  std::vector<Variant> values{DATA()->ID()};
  eachPackedField(*this, [&](auto& f) {
    // The type test must be made at compile time, because the address of a number or date field
    // cannot be compared with that of the text PASSWORD. The address then singles out this one
    // text, which is packed through secretValue.
    if constexpr (std::is_same_v<std::decay_t<decltype(f)>, std::string>)
      if (&f == &PASSWORD) return values.push_back(mdl_package::secretValue(f));
    values.emplace_back(f);
  });
  pcPackage = mdl_package::pack(values);
}

void cls_AppUpdateTag::dataUnpack(std::string& prPackage) {
  std::string id = DATA()->ID().toString();
  std::vector<Variant> targets{Variant::ref(id)};
  // The package holds the password in the form secretValue gave it, so it is received in a local
  // and converted by secretFrom afterwards. The local must outlive the unpack call, as the target
  // list only refers to it.
  Variant password(PASSWORD);
  eachPackedField(*this, [&](auto& f) {
    if constexpr (std::is_same_v<std::decay_t<decltype(f)>, std::string>)
      if (&f == &PASSWORD) return targets.push_back(Variant::ref(password));
    targets.push_back(Variant::ref(f));
  });
  mdl_package::unpack(prPackage, ParamArray(targets));
  PASSWORD = mdl_package::secretFrom(password);
  // The identifier and the password are taken over only after unpack has returned, so an error
  // raised there leaves both unchanged.
  DATA()->letID(Variant(std::move(id)));
}

}  // namespace zrv::stavik
