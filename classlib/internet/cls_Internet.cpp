// The shared internet service; see cls_Internet.h.
#include "classlib/internet/cls_Internet.h"

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/internet/cls_InternetHTTP.h"

namespace zrv::stavik {

// Gives a thread one access point to its HTML, HTTP and FTP tools, registered as the service
// INTERNET.
ZRV_CLASS(cls_Internet, kLibrary, ClassKind::NotCreatable, "") {
  c.get("HTML", &cls_Internet::HTML);
  c.get("HTTP", &cls_Internet::HTTP);
  c.get("FTP", &cls_Internet::FTP);
}
ZRV_SERVICE("INTERNET", cls_Internet);

Ref<cls_InternetHTML> cls_Internet::HTML() {
  if (!html_) html_ = make<cls_InternetHTML>();
  return html_;
}

ObjectRef cls_Internet::HTTP() {
  // Taken from the shared accessor instead of made here, so direct callers of hInternetHTTP work
  // with the same object.
  if (!http_) http_ = mdl_Global::hInternetHTTP();
  return http_;
}

Ref<cls_InternetFTPTools> cls_Internet::FTP() {
  if (!ftp_) ftp_ = make<cls_InternetFTPTools>();
  return ftp_;
}

// The name must match the ZRV_SERVICE registration above.
Ref<cls_Internet> mdl_Global::hInternet() { return Services::get<cls_Internet>("INTERNET"); }

}  // namespace zrv::stavik
