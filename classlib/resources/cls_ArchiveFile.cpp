/*
 * Holds the fields of one stored file and carries them to and from two forms: the record inside an
 * archive file and the package text, through which copies are made too. Store and read share one
 * order of values, pack and unpack another, so a new field needs the same place on both sides of
 * each pair. The property list and the chunk list write and read their own parts, which follow the
 * entry's plain fields. UPDATE and NEWER compare the entry's time with a file outside the archive.
 */
#include "classlib/resources/cls_ArchiveFile.h"

#include "classlib/Library.h"
#include "classlib/data/FileBase.h"
#include "classlib/data/mdl_package.h"
#include "classlib/resources/ArchiveFormat.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_ArchiveFile, kLibrary, ClassKind::Creatable, "") {
  c.field("PATH", &cls_ArchiveFile::PATH);
  c.field("NAME", &cls_ArchiveFile::NAME);
  c.field("SIZE", &cls_ArchiveFile::SIZE);
  c.field("DATETIME", &cls_ArchiveFile::DATETIME);
  c.field("DATEINFO", &cls_ArchiveFile::DATEINFO);
  c.field("SORT", &cls_ArchiveFile::SORT);
  c.field("DESCRIPTION", &cls_ArchiveFile::DESCRIPTION);
  c.get("PROPERTIES", &cls_ArchiveFile::PROPERTIES);
  c.field("Source", &cls_ArchiveFile::Source);
  c.field("HEADERPOS", &cls_ArchiveFile::HEADERPOS);
  c.get("CHUNKS", &cls_ArchiveFile::CHUNKS);
  c.get("DATA", &cls_ArchiveFile::DATA);
  c.get("FILENAME", &cls_ArchiveFile::FILENAME);
  c.method("UPDATE", &cls_ArchiveFile::UPDATE, {"pPossiblyExistingFile"});
  c.method("NEWER", &cls_ArchiveFile::NEWER, {"pFile2"});
  c.implements("tmp_Data");
}

namespace {

// Skips raw lines up to and including the first whose trimmed, upper-cased text is `mark`; the
// end of the file before it is the platform's "Input past end of file".
void skipThroughLine(const Ref<tmp_FileIO>& file, std::string_view mark) {
  // The mark has to be passed in upper case, because only the line read is converted: a line
  // "Nothing" matches the mark "NOTHING".
  std::string line;
  for (;;) {
    if (file->ENDOFFILE()) raise(err::InputPastEnd);
    file->READLINE(line);
    if (upper(archive::trimmed(line)) == mark) return;
  }
}

}  // namespace

cls_ArchiveFile::cls_ArchiveFile() = default;

// Made on first use, so callers get a list even for an entry that has none yet. Reading or
// unpacking puts a new object in its place, so a reference taken before that no longer belongs to
// the entry; the chunk list keeps its object and is refilled.
Ref<cls_Propertylist> cls_ArchiveFile::PROPERTIES() {
  if (!properties_) properties_ = make<cls_Propertylist>();
  return properties_;
}

Ref<cls_ArchiveFileChunk> cls_ArchiveFile::CHUNKS() {
  if (!chunks_) chunks_ = make<cls_ArchiveFileChunk>();
  return chunks_;
}

// Existence is tested first because NEWER raises for a missing file. Equal times give False.
bool cls_ArchiveFile::UPDATE(const std::string& pPossiblyExistingFile) {
  if (!mdl_Global::hFile()->EXISTS(pPossiblyExistingFile)) return true;
  return NEWER(pPossiblyExistingFile) == ID_FileCompare_FirstIsNewer;
}

// The entry is the "first" side of the result. Serials are compared exactly, without tolerance:
// 45000.5 in the entry against 45000.25 on the disk gives FirstIsNewer.
int32_t cls_ArchiveFile::NEWER(const std::string& pFile2) {
  const Date other = mdl_Global::hFile()->DATETIME(pFile2, true);
  if (DATETIME.serial > other.serial) return ID_FileCompare_FirstIsNewer;
  if (DATETIME.serial < other.serial) return ID_FileCompare_FirstIsOlder;
  return ID_FileCompare_BothAreEqual;
}

void cls_ArchiveFile::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant items[] = {Variant("2.1"),        DATA()->ID(),        Variant(PATH),   Variant(NAME),
                     Variant(SIZE),         Variant(DATETIME),   Variant(DATEINFO), Variant(SORT),
                     Variant(DESCRIPTION),  Variant(Source),     Variant(HEADERPOS)};
  pFile->STORE(items);
  PROPERTIES()->DATA()->STORE(pFile);
  CHUNKS()->DATA()->STORE(pFile);
}

// The version text selects the layout. Fields are assigned as they are read, so an error midway
// leaves the entry partly filled; the header therefore reads into new entries and takes them over
// once all have succeeded.
void cls_ArchiveFile::dataRead(const Ref<tmp_FileIO>& pFile) {
  const std::string version(archive::trimmed(pFile->READFNC().toString()));
  if (version == "2.1" || version == "2.0") {
    const Variant id = pFile->READFNC();
    PATH = pFile->READFNC().toString();
    NAME = pFile->READFNC().toString();
    SIZE = pFile->READFNC().toLong();
    DATETIME = pFile->READFNC().toDate();
    // A "2.0" record has no such value; reading one here would shift every later field by one. Its
    // identifier is read above to get past it, but is not taken over.
    if (version == "2.1") DATEINFO = pFile->READFNC().toString();
    SORT = pFile->READFNC().toString();
    DESCRIPTION = pFile->READFNC().toString();
    Source = pFile->READFNC().toString();
    HEADERPOS = pFile->READFNC().toLong();
    // Filled before it is assigned, so a failing read leaves the previous property list in place.
    auto properties = make<cls_Propertylist>();
    properties->DATA()->READ(pFile);
    properties_ = properties;
    CHUNKS()->DATA()->READ(pFile);
    if (version == "2.1") DATA()->letID(id);
  } else if (version == "1.0") {
    pFile->READFNC();
    PATH = pFile->READFNC().toString();
    NAME = pFile->READFNC().toString();
    SIZE = pFile->READFNC().toLong();
    const std::string date = pFile->READFNC().toString();
    // The date is stored as text here. An empty text is not converted and leaves DATETIME as it
    // was.
    if (!date.empty()) DATETIME = Variant(date).toDate();
    SORT = pFile->READFNC().toString();
    DESCRIPTION = pFile->READFNC().toString();
    // The lines up to "Nothing" are dropped, so a "1.0" record brings no properties. Source and
    // the chunks come after that mark, and HEADERPOS comes last, behind the chunks.
    skipThroughLine(pFile, "NOTHING");
    Source = pFile->READFNC().toString();
    CHUNKS()->DATA()->READ(pFile);
    HEADERPOS = pFile->READFNC().toLong();
  }
}

// Goes through the package, so the copy builds its own property and chunk lists instead of sharing
// those of the other entry.
void cls_ArchiveFile::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto other = std::dynamic_pointer_cast<cls_ArchiveFile>(objectOf(pOther));
  if (!other) raise(err::TypeMismatch);
  std::string package = other->DATA()->PACKAGE();
  DATA()->letPACKAGE(package);
  pcDone = true;
}

void cls_ArchiveFile::dataPack(std::string& pcPackage) {
  Variant items[] = {DATA()->ID(),         Variant(PATH),        Variant(NAME),       Variant(SIZE),
                     Variant(DATETIME),    Variant(DATEINFO),    Variant(SORT),       Variant(DESCRIPTION),
                     Variant(Source),      Variant(HEADERPOS),   Variant(PROPERTIES()->DATA()->PACKAGE()),
                     Variant(CHUNKS()->DATA()->PACKAGE())};
  pcPackage = mdl_package::pack(items);
}

void cls_ArchiveFile::dataUnpack(std::string& prPackage) {
  Variant id;
  std::string properties;
  std::string chunks;
  // The references must stand in dataPack's order, as values are matched by place. Most lead
  // straight into the fields; the two nested packages land in local texts and are unpacked
  // afterwards.
  Variant refs[] = {Variant::ref(id),       Variant::ref(PATH),        Variant::ref(NAME),
                    Variant::ref(SIZE),     Variant::ref(DATETIME),    Variant::ref(DATEINFO),
                    Variant::ref(SORT),     Variant::ref(DESCRIPTION), Variant::ref(Source),
                    Variant::ref(HEADERPOS), Variant::ref(properties), Variant::ref(chunks)};
  mdl_package::unpack(prPackage, refs);
  properties_ = make<cls_Propertylist>();
  if (!properties.empty()) properties_->DATA()->letPACKAGE(properties);
  CHUNKS()->DATA()->letPACKAGE(chunks);
  DATA()->letID(id);
}

void cls_ArchiveFile::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_ArchiveFile>(); }

}  // namespace zrv::stavik
