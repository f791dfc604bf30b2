#include "classlib/system/FileSyncRecord.h"

#include "classlib/data/cls_File.h"

namespace zrv::stavik::filesync {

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

}  // namespace zrv::stavik::filesync
