/*
 * Registers the style and style set classes and supplies the parts of a set that its record
 * template leaves open: the first style, adding a style, reading a style file and packing. A file
 * is read strictly in stored order, with the version deciding which fields are present. Packages
 * use another field order, which dataPack and dataUnpack must keep in step.
 */
#include "classlib/text/cls_CEditStyle.h"

#include "classlib/Library.h"
#include "classlib/data/ReadStop.h"
#include "classlib/data/mdl_package.h"

namespace zrv::stavik {

ZRV_CLASS_IID(cls_CEditStyle, kLibrary, ClassKind::Creatable, "{C6B33492-6668-4491-BFF2-32C914FCF8EB}",
              "{571FFF6C-8445-4845-9AD3-177A73A2EC8D}") {
  using C = cls_CEditStyle;
  c.field("FORMAT", &C::FORMAT);
  c.propSet("CODE", &C::CODE, &C::setCODE);
  c.field("CODEEND", &C::CODEEND);
  c.field("DURATION", &C::DURATION);
  c.field("CASCADEABLE", &C::CASCADEABLE);
  c.field("STANDALONE", &C::STANDALONE);
  // ownedBy<C> goes round members inherited from the record template: a pointer to such a member
  // has the base class's type, not C's.
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.implements("tmp_Data");
}

ZRV_CLASS_IID(cls_CEditStyles, kLibrary, ClassKind::Creatable, "{7450866B-EB53-4011-B69A-FD0B82D9CA4D}",
              "{60FDC949-B194-44B6-A1DE-1435AD79F2F8}") {
  using C = cls_CEditStyles;
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE, {opt("pID")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.field("DESCRIPTION", &C::DESCRIPTION);
  c.field("EXTENSION", &C::EXTENSION);
  c.field("NAME", &C::NAME);
  c.field("AUTHOR", &C::AUTHOR);
  c.propSet("FORMATS", &C::FORMATS, &C::setFORMATS);
  c.propSet("EXTENSIONS", &C::EXTENSIONS, &C::setEXTENSIONS);
  c.field("CASESENSITIVE", &C::CASESENSITIVE);
  c.field("REALTABS", &C::REALTABS);
  c.field("TABWIDTH", &C::TABWIDTH);
  c.field("SHIFTWIDTH", &C::SHIFTWIDTH);
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

// A new set is not empty: it starts with one style, without codes, that is drawn with the format
// "DEFAULT".
cls_CEditStyles::cls_CEditStyles() {
  auto made = CREATE();
  made->CODEEND.clear();
  made->DURATION = ID_StyleDura_This;
  made->CASCADEABLE = false;
  made->FORMAT = "DEFAULT";
}

// Relies on the add putting the new style at the end, which is where last() picks it up.
Ref<cls_CEditStyle> cls_CEditStyles::CREATE(const Variant& pID) {
  DATABASE()->add(make<cls_CEditStyle>(), pID);
  return last();
}

void cls_CEditStyles::dataRead(const Ref<tmp_FileIO>& pFile) {
  // Versions are compared as texts, as the files name them.
  const std::string version = upper(pFile->READFNC().toString());
  // As texts, "10.0" sorts after "1.2" because '0' follows '.', so it is refused like "2.0". The
  // test comes before the first assignment, so a refused file leaves the set's fields alone.
  if (version < "1.0" || version > "1.2") {
    readstop::mark();
    return;
  }
  DATA()->letID(pFile->READFNC());
  data_record::readField(pFile, DESCRIPTION);
  data_record::readField(pFile, EXTENSION);
  data_record::readField(pFile, NAME);
  data_record::readField(pFile, AUTHOR);
  // These four sit before the formats in the file, so the test cannot move down. A "1.1" file goes
  // from AUTHOR straight to the formats and then the extensions; a "1.0" file ends its own fields
  // with the formats.
  if (version >= "1.2") {
    data_record::readField(pFile, CASESENSITIVE);
    data_record::readField(pFile, REALTABS);
    data_record::readField(pFile, TABWIDTH);
    data_record::readField(pFile, SHIFTWIDTH);
  }
  data_record::readField(pFile, vFormats);
  if (version >= "1.1") data_record::readField(pFile, vExtensions);
  readEntries(pFile);
}

void cls_CEditStyles::dataPack(std::string& pcPackage) {
  std::vector<Variant> values{DATA()->ID(), entryArray()};
  data_record::appendPacked(*this, values);
  pcPackage = mdl_package::pack(values);
}

void cls_CEditStyles::dataUnpack(std::string& prPackage) {
  // Checked first, while no field has been touched. The 1 matches the place of the entry array in
  // dataPack, counted from zero.
  refuseForeignEntries(prPackage, 1);
  Variant list;
  std::string k = data_record::unpackFields(*this, prPackage, &list, true);
  takeEntryArray(list);
  DATA()->letID(Variant(std::move(k)));
}

}  // namespace zrv::stavik
