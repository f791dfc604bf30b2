// Record-file reading and writing shared by the synchronisation's options and snapshot.
#pragma once

#include <string>

#include "classlib/data/int_Data.h"

namespace zrv::stavik::filesync {

// Opens the record file for input (internet sources allowed) and reads the object through its
// companion; False on any failure, including a file that does not exist.
bool loadRecord(const Ref<int_Data>& data, const std::string& file, const std::string& password);
// Writes the object to the record file; False on any failure, the old file then left as it was.
bool saveRecord(const Ref<int_Data>& data, const std::string& file, const std::string& password);

}  // namespace zrv::stavik::filesync
