/*
 * Publishes an installer option and its list, and gives the option three ways to carry its state:
 * a versioned file record, a copy from another option and a package. Each handles the plain fields
 * here and leaves file types, links, keys, dependencies and flags to those parts. Records and
 * packages hold values without names, so the writing and reading methods must agree on the order.
 * PARENT is in none of the three, so an option stays tied to its own list.
 */
#include "classlib/installer/cls_AIPOption.h"

#include "classlib/Library.h"
#include "classlib/data/mdl_package.h"
#include "classlib/installer/cls_AIPInstallerJob.h"

namespace zrv::stavik {

ZRV_CLASS(cls_AIPOption, kLibrary, ClassKind::Creatable, "") {
  using C = cls_AIPOption;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.field("TITLE", &C::TITLE);
  c.field("DESCRIPTION", &C::DESCRIPTION);
  c.field("Source", &C::Source);
  c.field("DESTINATION", &C::DESTINATION);
  c.field("SELECTED", &C::SELECTED);
  c.field("ENABLED", &C::ENABLED);
  c.field("VISIBLE", &C::VISIBLE);
  c.propSet("FILETYPES", &C::FILETYPES, &C::setFILETYPES);
  c.propSet("LINKS", &C::LINKS, &C::setLINKS);
  c.propSet("KEYS", &C::KEYS, &C::setKEYS);
  c.propSet("DEPENDENCIES", &C::DEPENDENCIES, &C::setDEPENDENCIES);
  c.field("SIZEAPP", &C::SIZEAPP);
  c.field("SIZEQV", &C::SIZEQV);
  c.field("SIZESYS", &C::SIZESYS);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.prop("ID", &C::ID, &C::letID);
  c.method("CREATEJOB", &C::CREATEJOB, {"pJob"});
  c.method("PARSE", &C::PARSE);
  c.propSet("FLAGS", &C::FLAGS, &C::setFLAGS);
  c.field("SIZEMODE", &C::SIZEMODE);
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_AIPOptions, kLibrary, ClassKind::Creatable, "") {
  using C = cls_AIPOptions;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  // Leaving out pForceIndex means true here but false in REMOVE.
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE, {opt("pID")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("CREATEJOB", &C::CREATEJOB, {"pJob"});
  c.method("PARSE", &C::PARSE);
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

// The order of these calls is the record format, since dataRead takes the values back one after
// another. The version comes first because it decides how much is read after it; a new field
// therefore belongs at the end, with a higher kVersion and a matching test in dataRead.
void cls_AIPOption::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant head[] = {Variant(kVersion), DATA()->ID(), Variant(SELECTED), Variant(ENABLED),
                    Variant(VISIBLE), Variant(DESCRIPTION), Variant(Source), Variant(TITLE)};
  pFile->STORE(head);
  FILETYPES()->DATA()->STORE(pFile);
  LINKS()->DATA()->STORE(pFile);
  KEYS()->DATA()->STORE(pFile);
  DEPENDENCIES()->DATA()->STORE(pFile);
  Variant sizes[] = {Variant(SIZEAPP), Variant(SIZEQV), Variant(SIZESYS)};
  pFile->STORE(sizes);
  // dataRead expects DESTINATION from "1.2" on and SIZEMODE from "1.3" on, so DESTINATION has to
  // be written first.
  Variant tail[] = {Variant(DESTINATION), Variant(SIZEMODE)};
  pFile->STORE(ParamArray(&tail[0], 1));
  pFile->STORE(ParamArray(&tail[1], 1));
  FLAGS()->DATA()->STORE(pFile);
}

void cls_AIPOption::dataRead(const Ref<tmp_FileIO>& pFile) {
  const std::string version = aip_parts::versionBetween(*pFile, "1.0", "1.4");
  // Without an accepted version the option keeps all its values, and none of the fields below is
  // read.
  if (version.empty()) return;
  using data_record::readField;
  DATA()->letID(pFile->READFNC());
  readField(pFile, SELECTED);
  readField(pFile, ENABLED);
  readField(pFile, VISIBLE);
  readField(pFile, DESCRIPTION);
  readField(pFile, Source);
  readField(pFile, TITLE);
  // Each part reads from the same file where the previous read stopped, so skipping or swapping
  // one would shift everything behind it.
  FILETYPES()->DATA()->READ(pFile);
  LINKS()->DATA()->READ(pFile);
  KEYS()->DATA()->READ(pFile);
  DEPENDENCIES()->DATA()->READ(pFile);
  // Versions are compared as text, which works while their parts have one digit; "1.10" would sort
  // before "1.2". A "1.2" record passes the first two tests and fills the sizes and DESTINATION,
  // while SIZEMODE and FLAGS keep what the option held before.
  if (version >= "1.1") {
    readField(pFile, SIZEAPP);
    readField(pFile, SIZEQV);
    readField(pFile, SIZESYS);
  }
  if (version >= "1.2") readField(pFile, DESTINATION);
  if (version >= "1.3") readField(pFile, SIZEMODE);
  if (version >= "1.4") FLAGS()->DATA()->READ(pFile);
}

void cls_AIPOption::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto* other = dynamic_cast<cls_AIPOption*>(objectOf(pOther).get());
  // A source of another class raises the error before any field or pcDone has changed.
  if (!other) raise(err::TypeMismatch);
  // Set ahead of the self-copy test, so copying an option onto itself also counts as done.
  pcDone = true;
  if (other == this) return;
  DATA()->letID(other->DATA()->ID());
  SELECTED = other->SELECTED;
  ENABLED = other->ENABLED;
  VISIBLE = other->VISIBLE;
  // Copies into this option's own part instead of taking over the other's reference, so the two
  // options do not end up sharing one list.
  FILETYPES()->DATA()->COPY(other->FILETYPES());
  LINKS()->DATA()->COPY(other->LINKS());
  KEYS()->DATA()->COPY(other->KEYS());
  DESCRIPTION = other->DESCRIPTION;
  Source = other->Source;
  DEPENDENCIES()->DATA()->COPY(other->DEPENDENCIES());
  TITLE = other->TITLE;
  SIZEAPP = other->SIZEAPP;
  SIZEQV = other->SIZEQV;
  SIZESYS = other->SIZESYS;
  DESTINATION = other->DESTINATION;
  SIZEMODE = other->SIZEMODE;
  FLAGS()->DATA()->COPY(other->FLAGS());
}

// The 17 values follow a different order from the file record and carry no version. Their
// positions must match the targets in dataUnpack: FILETYPES at index 4, for example, and FLAGS at
// 16. Each part goes in as one value, its own package.
void cls_AIPOption::dataPack(std::string& pcPackage) {
  const Variant values[] = {DATA()->ID(),
                            Variant(SELECTED),
                            Variant(ENABLED),
                            Variant(VISIBLE),
                            Variant(FILETYPES()->DATA()->PACKAGE()),
                            Variant(LINKS()->DATA()->PACKAGE()),
                            Variant(KEYS()->DATA()->PACKAGE()),
                            Variant(DESCRIPTION),
                            Variant(Source),
                            Variant(DEPENDENCIES()->DATA()->PACKAGE()),
                            Variant(TITLE),
                            Variant(SIZEAPP),
                            Variant(SIZEQV),
                            Variant(SIZESYS),
                            Variant(DESTINATION),
                            Variant(SIZEMODE),
                            Variant(FLAGS()->DATA()->PACKAGE())};
  pcPackage = mdl_package::pack(values);
}

void cls_AIPOption::dataUnpack(std::string& prPackage) {
  std::string key;
  // The parts are unpacked into locals first, while plain fields are written straight through
  // their references. A local that unpack does not fill still holds the notUnpacked() value when
  // it reaches unpackPart.
  Variant filetypes = aip_parts::notUnpacked();
  Variant links = aip_parts::notUnpacked();
  Variant keys = aip_parts::notUnpacked();
  Variant dependencies = aip_parts::notUnpacked();
  Variant flags = aip_parts::notUnpacked();
  Variant targets[] = {Variant::ref(key),         Variant::ref(SELECTED),    Variant::ref(ENABLED),
                       Variant::ref(VISIBLE),     Variant::ref(filetypes),   Variant::ref(links),
                       Variant::ref(keys),        Variant::ref(DESCRIPTION), Variant::ref(Source),
                       Variant::ref(dependencies), Variant::ref(TITLE),      Variant::ref(SIZEAPP),
                       Variant::ref(SIZEQV),      Variant::ref(SIZESYS),     Variant::ref(DESTINATION),
                       Variant::ref(SIZEMODE),    Variant::ref(flags)};
  mdl_package::unpack(prPackage, targets);
  aip_parts::unpackPart(FILETYPES(), filetypes);
  aip_parts::unpackPart(LINKS(), links);
  aip_parts::unpackPart(KEYS(), keys);
  aip_parts::unpackPart(DEPENDENCIES(), dependencies);
  aip_parts::unpackPart(FLAGS(), flags);
  // The identifier has no field to refer to, so it is collected in a local and set through DATA
  // once the parts are done.
  DATA()->letID(Variant(std::move(key)));
}

}  // namespace zrv::stavik
