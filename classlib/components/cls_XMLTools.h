// The folder listing: one "directory" element (property "source") with the update tag element
// of every listed file, as far as the tag can learn about it (version block, date, size, a
// prepared ".xml" tag beside the file, a checksum, the size of a packed copy).
//
// On request it writes a description template ".inf" beside every file that has none and packs
// every file into an SZDD copy whose name ends in "_" (classlib/tools/SzddPack.h), in folders
// mirroring the source below the target folder. Packing runs in-process, with the message loop
// running between blocks so the caller's timers keep firing. Credentials of prepared tags stay out
// of the listing, which is meant to be published.
#pragma once

#include <string>

#include "classlib/data/cls_XMLTag.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Process;

class cls_XMLTools : public Object {
  ZRV_OBJECT(cls_XMLTools)
 public:
  // pFlags is a parameter block whose MORE list may set CREATEINF, EXTRACTVERSION and EXTRACTCRC
  // (each only when True). An invalid source or target folder shows a message when pShowErrors,
  // raises 4000 "XMLTOOLS.DIRECTORY" when pRaiseErrors, and otherwise answers Nothing.
  Ref<cls_XMLTag> DIRECTORY(const std::string& pSourceDir, const std::string& pTargetDir = "",
                            const std::string& pPattern = "*.*", bool pIncludeSubdirectories = false,
                            bool pPackFiles = false, bool pExcludePackedFiles = false, bool pShowErrors = true,
                            bool pRaiseErrors = false, const Ref<cls_Process>& pProcess = nullptr,
                            const ObjectRef& pFlags = nullptr);
};

}  // namespace zrv::stavik
