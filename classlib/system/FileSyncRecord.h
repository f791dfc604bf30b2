// Record-file reading and writing shared by the synchronisations' options and snapshots, and the
// part of the options that the folder and the FTP synchronisation hold alike.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "classlib/data/int_Data.h"
#include "platform/DateTime.h"

namespace zrv::stavik {
class cls_Collection;
}

namespace zrv::stavik::filesync {

// Opens the record file for input (internet sources allowed) and reads the object through its
// companion; False on any failure, including a file that does not exist.
bool loadRecord(const Ref<int_Data>& data, const std::string& file, const std::string& password);
// Writes the object to the record file; False on any failure, the old file then left as it was.
bool saveRecord(const Ref<int_Data>& data, const std::string& file, const std::string& password);

// The settings both synchronisations' options hold, in the order both keep them: the four
// exclusion lists (paths, files, patterns, extensions), the mode and four flags.
struct OptionFields {
  std::array<Ref<cls_Collection>, 4> lists;
  int32_t& mode;
  bool& showChanges;
  bool& showComplexDialog;
  bool& showSuccess;
  bool& showErrors;
};
// Stored: the version text, the identifier, the mode and the four flags, then each list's own
// record (a class stores what it adds after them).
void storeOptions(const Ref<tmp_FileIO>& file, const char* version, const Variant& id, const OptionFields& fields);
// Package: the identifier, the four lists' packages, the mode and the four flags, then `extra`.
std::string packOptions(const Variant& id, const OptionFields& fields, std::span<const Variant> extra = {});
// Unpacks that form: the identifier (as text) into the companion, then the fields and the
// references in `extra`.
void unpackOptions(std::string& package, const Ref<int_Data>& data, const OptionFields& fields,
                   std::span<Variant> extra = {});
// The lists copied through their companions, the values as they are.
void copyOptions(const OptionFields& fields, const OptionFields& from);

// The snapshot both synchronisations keep: the lists of files and of folders (each a data object
// of the synchronisation's own list class) and the moment of the run.
struct SnapshotFields {
  Ref<tmp_Data> files;
  Ref<tmp_Data> folders;
  Date& date;
};
// Stored: "1.0", the identifier, the date, then the two lists' own records.
void storeSnapshot(const Ref<tmp_FileIO>& file, const Variant& id, const SnapshotFields& fields);
// Package: the identifier, the two lists' packages, the date.
std::string packSnapshot(const Variant& id, const SnapshotFields& fields);
// Unpacks that form: the identifier (as text) into the companion, then the lists and the date.
void unpackSnapshot(std::string& package, const Ref<int_Data>& data, const SnapshotFields& fields);
void copySnapshot(const SnapshotFields& fields, const SnapshotFields& from);

}  // namespace zrv::stavik::filesync
