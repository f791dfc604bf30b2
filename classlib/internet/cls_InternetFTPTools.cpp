/*
 * Publishes FTP path and listing helpers as methods of a creatable class and passes each call
 * straight on to a function in the ftp namespace, which does the work.
 */
#include "classlib/internet/cls_InternetFTPTools.h"

#include "classlib/Library.h"
#include "classlib/internet/FtpListing.h"

namespace zrv::stavik {

ZRV_CLASS(cls_InternetFTPTools, kLibrary, ClassKind::Creatable, "") {
  using C = cls_InternetFTPTools;
  c.method("MAKELOCALPATH", &C::MAKELOCALPATH, {"pPath"});
  c.method("MAKEREMOTEPATH", &C::MAKEREMOTEPATH, {"pPath"});
  c.method("DIRSORT", &C::DIRSORT, {"pDirLine"});
  c.method("MAKEREMOTEROOTPATH", &C::MAKEREMOTEROOTPATH, {"pP"});
}

// Both path conversions wrap their text in a Variant, whereas MAKEREMOTEROOTPATH hands back a
// plain string.
Variant cls_InternetFTPTools::MAKELOCALPATH(const std::string& pPath) { return Variant(ftp::makeLocalPath(pPath)); }
Variant cls_InternetFTPTools::MAKEREMOTEPATH(const std::string& pPath) { return Variant(ftp::makeRemotePath(pPath)); }
int32_t cls_InternetFTPTools::DIRSORT(const std::string& pDirLine) { return ftp::dirSort(pDirLine); }
std::string cls_InternetFTPTools::MAKEREMOTEROOTPATH(const std::string& pP) { return ftp::makeRemoteRootPath(pP); }

}  // namespace zrv::stavik
