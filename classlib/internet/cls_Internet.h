// The shared internet service (sys_Global.INTERNET, mdl_Global::hInternet), one per thread.
//
// It hands out three tools, each created on first use and kept for the service's life: HTML (the
// text/HTML conversions and page packing), HTTP (the thread's downloads, mdl_Global::hInternetHTTP)
// and FTP (the FTP path tools, shared by every FTP client, listing and job of the thread).
#pragma once

#include "classlib/internet/cls_InternetFTPTools.h"
#include "classlib/internet/cls_InternetHTML.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Internet : public Object {
  ZRV_OBJECT(cls_Internet)
 public:
  Ref<cls_InternetHTML> HTML();
  ObjectRef HTTP();
  Ref<cls_InternetFTPTools> FTP();

 private:
  Ref<cls_InternetHTML> html_;
  ObjectRef http_;
  Ref<cls_InternetFTPTools> ftp_;
};

namespace mdl_Global {
// The calling thread's shared internet service (sys_Global.INTERNET).
Ref<cls_Internet> hInternet();
}  // namespace mdl_Global

}  // namespace zrv::stavik
