/*
 * Moves the synchronisations' options and snapshots between live objects, record files and packed
 * strings. loadRecord and saveRecord open the file, hand it to the object's own READ or STORE and
 * turn standard exceptions into False. The other functions fix the order of the values, and the
 * two forms differ: a record starts with a version text and keeps its lists last, while a package
 * has no version and puts the lists straight after the identifier. Values are matched by position
 * alone, so a pack function and its unpack counterpart must change together.
 */
#include "classlib/system/FileSyncRecord.h"

#include <vector>

#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/mdl_package.h"

namespace zrv::stavik::filesync {

// A READ that throws also gives False, but nothing here puts the object back into its earlier
// state.
bool loadRecord(const Ref<int_Data>& data, const std::string& file, const std::string& password) {
  try {
    auto f = make<cls_File>();
    f->OPENURL(file, ID_FileOpen_Input, password, true, true);
    // A missing file opens without error and reads as nothing: a failed load, not an empty object.
    if (f->ENDOFFILE()) return false;
    data->READ(f);
    f->CLOSEURL();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool saveRecord(const Ref<int_Data>& data, const std::string& file, const std::string& password) {
  try {
    auto f = make<cls_File>();
    f->OPENURL(file, ID_FileOpen_Output, password, true, true);
    // The inner handler catches everything, so a half-written record is discarded instead of
    // closed into place. The rethrow then reaches the outer handler, which turns only
    // std::exception into False.
    try {
      data->STORE(f);
    } catch (...) {
      f->discard();
      throw;
    }
    f->CLOSEURL();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void storeOptions(const Ref<tmp_FileIO>& file, const char* version, const Variant& id, const OptionFields& fields) {
  Variant items[] = {Variant(version),
                     id,
                     Variant(fields.mode),
                     Variant(fields.showChanges),
                     Variant(fields.showComplexDialog),
                     Variant(fields.showSuccess),
                     Variant(fields.showErrors)};
  // Each value goes out in a STORE call of its own, so the order of `items` is the order in the
  // file.
  for (auto& item : items) file->STORE(ParamArray(&item, 1));
  for (const Ref<cls_Collection>& list : fields.lists) list->DATA()->STORE(file);
}

std::string packOptions(const Variant& id, const OptionFields& fields, std::span<const Variant> extra) {
  std::vector<Variant> items{id};
  for (const Ref<cls_Collection>& list : fields.lists) items.emplace_back(list->DATA()->PACKAGE());
  items.emplace_back(fields.mode);
  items.emplace_back(fields.showChanges);
  items.emplace_back(fields.showComplexDialog);
  items.emplace_back(fields.showSuccess);
  items.emplace_back(fields.showErrors);
  // Ten values stand before `extra`: the identifier, four lists, the mode and four flags. One
  // extra value is therefore the eleventh.
  items.insert(items.end(), extra.begin(), extra.end());
  return mdl_package::pack(items);
}

void unpackOptions(std::string& package, const Ref<int_Data>& data, const OptionFields& fields,
                   std::span<Variant> extra) {
  std::string id;
  std::array<std::string, 4> lists;
  int32_t mode = 0;
  bool changes = false, complex = false, success = false, errors = false;
  // Unpacking fills locals first, so an unpack that throws leaves the identifier and the fields
  // untouched. The references in `extra` are handed over directly and have no such buffer.
  std::vector<Variant> refs{Variant::ref(id)};
  for (std::string& list : lists) refs.push_back(Variant::ref(list));
  refs.push_back(Variant::ref(mode));
  refs.push_back(Variant::ref(changes));
  refs.push_back(Variant::ref(complex));
  refs.push_back(Variant::ref(success));
  refs.push_back(Variant::ref(errors));
  refs.insert(refs.end(), extra.begin(), extra.end());
  mdl_package::unpack(package, refs);
  data->letID(Variant(std::move(id)));
  for (size_t i = 0; i < lists.size(); ++i) fields.lists[i]->DATA()->letPACKAGE(lists[i]);
  // `fields` is const, but its scalar members are references, so these assignments reach the
  // options object itself.
  fields.mode = mode;
  fields.showChanges = changes;
  fields.showComplexDialog = complex;
  fields.showSuccess = success;
  fields.showErrors = errors;
}

// The identifier is not among the fields, so the target keeps its own.
void copyOptions(const OptionFields& fields, const OptionFields& from) {
  for (size_t i = 0; i < fields.lists.size(); ++i) fields.lists[i]->DATA()->COPY(from.lists[i]);
  fields.mode = from.mode;
  fields.showChanges = from.showChanges;
  fields.showComplexDialog = from.showComplexDialog;
  fields.showSuccess = from.showSuccess;
  fields.showErrors = from.showErrors;
}

void storeSnapshot(const Ref<tmp_FileIO>& file, const Variant& id, const SnapshotFields& fields) {
  // The date comes before the lists here, whereas packSnapshot puts it last.
  Variant items[] = {Variant("1.0"), id, Variant(fields.date)};
  for (auto& item : items) file->STORE(ParamArray(&item, 1));
  fields.files->DATA()->STORE(file);
  fields.folders->DATA()->STORE(file);
}

std::string packSnapshot(const Variant& id, const SnapshotFields& fields) {
  Variant items[] = {id, Variant(fields.files->DATA()->PACKAGE()), Variant(fields.folders->DATA()->PACKAGE()),
                     Variant(fields.date)};
  return mdl_package::pack(items);
}

void unpackSnapshot(std::string& package, const Ref<int_Data>& data, const SnapshotFields& fields) {
  std::string id, files, folders;
  Date when{};
  Variant refs[] = {Variant::ref(id), Variant::ref(files), Variant::ref(folders), Variant::ref(when)};
  mdl_package::unpack(package, refs);
  data->letID(Variant(std::move(id)));
  fields.files->DATA()->letPACKAGE(files);
  fields.folders->DATA()->letPACKAGE(folders);
  fields.date = when;
}

// As with the options, the identifier is not copied.
void copySnapshot(const SnapshotFields& fields, const SnapshotFields& from) {
  fields.files->DATA()->COPY(from.files);
  fields.folders->DATA()->COPY(from.folders);
  fields.date = from.date;
}

}  // namespace zrv::stavik::filesync
