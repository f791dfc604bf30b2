/*
 * Whole-file loading and saving for data objects, built on their companions' READ and STORE. Both
 * run the object's own stream handlers against a file and turn a raised Error into False; other
 * exceptions pass through. Loading works on a spawned object, so the target is touched only after
 * the file is read and closed.
 */
#include "classlib/data/DataRecord.h"

#include <sys/stat.h>

#include "classlib/data/cls_File.h"
#include "platform/PathMap.h"

namespace zrv::stavik::data_record {
namespace {

bool recordNameIsInternet(const std::string& name) {
  const std::string head = upper(name.substr(0, 7));
  return head == "HTTP://" || head.rfind("FTP://", 0) == 0;
}

// A local name that names no regular file; an internet name is checked by its download.
bool recordFileMissing(const std::string& windowsName) {
  if (recordNameIsInternet(windowsName)) return false;
  const std::string host = path::toHost(windowsName);
  struct stat st{};
  return host.empty() || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode);
}

}  // namespace

bool readVersion(tmp_FileIO& pFile, const char* pVersion) {
  if (upper(pFile.READFNC().toString()) == upper(pVersion)) return true;
  // The read handlers return nothing and no error is raised here, so this mark is how load learns
  // of the mismatch.
  readstop::mark();
  return false;
}

bool load(const Ref<tmp_Data>& pTarget, const std::string& pFile, const std::string& pPW,
          const std::function<bool(const Ref<tmp_Data>&)>& pTakeOver,
          const std::function<void(const Ref<tmp_Data>&)>& pPrepare) {
  try {
    if (recordFileMissing(pFile)) return false;
    Ref<tmp_Data> fresh = pTarget->DATA()->SPAWN();
    if (!fresh) return false;
    if (pPrepare) pPrepare(fresh);
    readstop::Scope scope;
    auto file = make<cls_File>();
    file->OPENURL(pFile, 1, pPW, true, true);
    fresh->DATA()->READ(file);
    file->CLOSEURL();
    if (scope.stopped()) return false;
    // COPY also runs when pTakeOver declines by returning false.
    if (!pTakeOver || !pTakeOver(fresh)) pTarget->DATA()->COPY(fresh);
    return true;
  } catch (const Error&) {
    return false;
  }
}

bool save(const Ref<tmp_Data>& pTarget, const std::string& pFile, const std::string& pPW, bool pOwnerOnly) {
  try {
    auto file = make<cls_File>();
    file->setOwnerOnly(pOwnerOnly);
    file->OPENURL(pFile, 2, pPW, true, true);
    try {
      // Catches everything, so even an exception that is no Error discards the output before
      // leaving save.
      pTarget->DATA()->STORE(file);
    } catch (...) {
      file->discard();  // the old file stays as it was
      throw;
    }
    file->CLOSEURL();
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace zrv::stavik::data_record
