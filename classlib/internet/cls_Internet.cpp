// STAND-IN for the shared internet service; see cls_Internet.h.
#include "classlib/internet/cls_Internet.h"

#include "classlib/Library.h"
#include "classlib/internet/cls_InternetHTTP.h"
#include "classlib/core/Services.h"

namespace zrv::stavik {

ZRV_CLASS(cls_InternetHTML, kLibrary, ClassKind::NotCreatable, "") {
  c.method("HTML2TEXT", &cls_InternetHTML::HTML2TEXT, {"pHTML"});
}

ZRV_CLASS(cls_Internet, kLibrary, ClassKind::NotCreatable, "") {
  c.get("HTML", &cls_Internet::HTML);
  c.get("HTTP", &cls_Internet::HTTP);
}
ZRV_SERVICE_STANDIN("INTERNET", cls_Internet);

namespace {

struct Replacement {
  std::string_view from;
  std::string_view to;
};
// In the order the tool has always listed them; no two start alike, so order does not decide.
constexpr Replacement kReplacements[] = {
    {"<BR>", "\r\n"},     {"<br>", "\r\n"},     {"&Auml;", "\xC4"}, {"&auml;", "\xE4"}, {"&Ouml;", "\xD6"},
    {"&ouml;", "\xF6"},   {"&Uuml;", "\xDC"},   {"&uuml;", "\xFC"}, {"&lt;", "<"},      {"&gt;", ">"},
    {"&amp;", "&"},       {"&euro;", "\x80"},   {"&szlig;", "\xDF"}, {"&quot;", "\""},
};

}  // namespace

std::string cls_InternetHTML::decode(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  size_t i = 0;
  while (i < html.size()) {
    const size_t mark = html.find_first_of("&<", i);
    if (mark == std::string_view::npos) {
      out.append(html.substr(i));
      break;
    }
    out.append(html.substr(i, mark - i));
    i = mark;
    const std::string_view rest = html.substr(i);
    bool replaced = false;
    for (const Replacement& r : kReplacements) {
      if (rest.starts_with(r.from)) {
        out.append(r.to);
        i += r.from.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out.push_back(html[i++]);
  }
  return out;
}

std::string cls_InternetHTML::HTML2TEXT(const std::string& pHTML) { return decode(pHTML); }

Ref<cls_InternetHTML> cls_Internet::HTML() {
  if (!html_) html_ = make<cls_InternetHTML>();
  return html_;
}

ObjectRef cls_Internet::HTTP() { return mdl_Global::hInternetHTTP(); }

Ref<cls_Internet> mdl_Global::hInternet() { return Services::get<cls_Internet>("INTERNET"); }

}  // namespace zrv::stavik
