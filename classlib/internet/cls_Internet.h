// STAND-IN for the shared internet service (sys_Global.INTERNET, mdl_Global::hInternet).
//
// The real internet clients (HTTP, FTP, mail, HTML tools) come later and replace these files.
// Until then the service answers the one tool the XML scanner needs: HTML, whose HTML2TEXT turns
// the entities and line breaks of XML and HTML texts into plain characters. It registers as a
// stand-in of the "INTERNET" service, so the real class wins whatever the order of registration.
#pragma once

#include <string>
#include <string_view>

#include "platform/Declare.h"

namespace zrv::stavik {

// The HTML text tool of the internet service.
class cls_InternetHTML : public Object {
  ZRV_OBJECT(cls_InternetHTML)
 public:
  // "<BR>" and "<br>" become CR LF; the entities of the German umlauts, "&lt;", "&gt;", "&amp;",
  // "&euro;" (byte 0x80), "&szlig;" and "&quot;" become their characters (code page 1252). Case
  // matters; other entities stay. The text is read once from left to right, so a character that
  // decoding produced is never decoded again ("&amp;lt;" gives "&lt;").
  std::string HTML2TEXT(const std::string& pHTML);

  // The same for C++ callers.
  static std::string decode(std::string_view html);
};

class cls_Internet : public Object {
  ZRV_OBJECT(cls_Internet)
 public:
  // The service's HTML tool, created on first use and kept.
  Ref<cls_InternetHTML> HTML();
  // The thread's HTTP download tool (cls_InternetHTTP).
  ObjectRef HTTP();

 private:
  Ref<cls_InternetHTML> html_;
};

namespace mdl_Global {
// The calling thread's shared internet service (sys_Global.INTERNET).
Ref<cls_Internet> hInternet();
}  // namespace mdl_Global

}  // namespace zrv::stavik
