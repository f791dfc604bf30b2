// The update tag's files and its update check: LOAD and SAVE by extension, the key lines of
// ".ini"/".inf" files, the application object, the published tag over HTTP and the update window.
#include <string>
#include <string_view>

#include "classlib/app/cls_CoreVersion.h"
#include "classlib/app/cls_Time.h"
#include "classlib/components/cls_AppUpdateTag.h"
#include "classlib/core/Services.h"
#include "classlib/data/cls_File.h"
#include "classlib/internet/cls_InternetHTTP.h"
#include "classlib/system/cls_APIFile.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/tools/mdl_Tools.h"
#include "platform/DateTime.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/forms/Form.h"

namespace zrv::stavik {

namespace {

constexpr int32_t kTagFetchLimit = 10000;
constexpr double kTagFetchSeconds = 10.0;
// Counts every attempt including the first, so 2 means one repeat.
constexpr int32_t kTagFetchTries = 2;
constexpr int16_t kPointerDefault = 0;
constexpr int16_t kPointerHourglass = 11;
constexpr int32_t kMessageOkOnly = 0;
constexpr int32_t kAnswerYes = 6;

// Only blanks and tabs go. The result is a view into the caller's text and must not outlive it; a
// text of nothing but blanks ends as an empty view.
std::string_view tagTrimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// One pair of enclosing quotes goes: both together, else a lone leading or a lone trailing one.
std::string tagUnquoted(std::string_view s) {
  // The size test keeps a lone quote from serving as both ends. Only the outer pair goes, so
  // quotes inside a value survive: "say "hi"" gives say "hi".
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return std::string(s.substr(1, s.size() - 2));
  if (!s.empty() && s.front() == '"') return std::string(s.substr(1));
  if (!s.empty() && s.back() == '"') return std::string(s.substr(0, s.size() - 1));
  return std::string(s);
}

// A value never breaks its line: CR and LF become blanks.
std::string tagOneLine(std::string v) {
  // Each character is replaced on its own, so CR LF becomes two blanks and the length stays the
  // same.
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';
  return v;
}

// Upper case lets LOAD and SAVE compare with upper-case literals, so ".Ini" and ".INI" are the
// same form.
std::string tagExtension(const std::string& file) { return upper(cls_StringURL::postfix(file)); }

// Expects the upper-case text that tagExtension returns; "exe" would not match.
bool isProgramExtension(const std::string& ext) {
  return ext == "EXE" || ext == "WPU" || ext == "DLL" || ext == "COM" || ext == "SCR" || ext == "SO";
}

// Our own programs have no extension; such a file is read as a program when it carries our
// version record (the file tool reads the record by content).
bool isRecordedProgram(const std::string& file) {
  // This reads the file itself, so LOAD asks only when the extension is empty.
  return !mdl_Global::hFile()->INFO(file, ID_FileInfo_FileVersion).isEmpty();
}

// The screen's pointer shows the hourglass while the object lives, and the normal one after, on
// every way out.
class BusyPointer {
 public:
  BusyPointer() { set(kPointerHourglass); }
  ~BusyPointer() { set(kPointerDefault); }
  // A copy would reset the pointer in its own destructor while the first object still lives.
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  static void set(int16_t pointer) noexcept {
    // The destructor calls this, and an exception leaving it would end the program. A pointer that
    // cannot be set therefore never stops the work it accompanies.
    try {
      forms::screenObject()->setMousePointer(pointer);
    } catch (...) {
    }
  }
};

// Searches the whole text in any case, since an error page can arrive as ordinary content.
// GETNEWTAG then treats the answer as empty and uses its next try.
bool looksLikeNotFound(const std::string& text) {
  const std::string u = upper(text);
  return u.find("ERROR 404") != std::string::npos || u.find("ERROR: 404") != std::string::npos ||
         u.find("ERROR:404") != std::string::npos;
}

ObjectRef dialogFront() { return Services::get("DIALOG"); }

}  // namespace

// ---- text form ----

std::string cls_AppUpdateTag::iniText() {
  std::string out;
  out.reserve(512);
  // Inner quotes are not escaped; that works because tagUnquoted takes off just the outer pair.
  const auto quoted = [&](const char* key, const std::string& value) {
    out.append(key).append(" = \"").append(tagOneLine(value)).append("\"\r\n");
  };
  // The value goes out as it is, without tagOneLine, so this suits only texts that cannot hold a
  // line break: numbers, the date and "True".
  const auto bare = [&](const char* key, const std::string& value) {
    out.append(key).append(" = ").append(value).append("\r\n");
  };
  const auto number = [&](const char* key, int32_t value) { bare(key, std::to_string(value)); };
  // Lines are applied in order on reading, so the lines after ID have the last word on any field
  // that letID sets.
  quoted("ID", ID());
  quoted("TITLE", NAME);
  quoted("DESCRIPTION", DESCRIPTION);
  quoted("TEXT", TEXT);
  quoted("ICON", ICON);
  // Stands ahead of MAJOR, MINOR and REVISION, because letVERSION sets all three on reading and
  // the exact numbers must come last to win.
  quoted("VERSION", VERSION());
  number("MAJOR", MAJOR);
  number("MINOR", MINOR);
  number("REVISION", REVISION);
  number("BUILD", BUILD);
  number("FILESIZE", SIZE);
  number("NEEDCORE", NEEDCORE);
  number("NEEDINTERFACE", NEEDINTERFACE);
  quoted("UPDATEURL", UPDATEURL);
  quoted("DOWNLOADURL", DOWNLOADURL);
  quoted("TAGURL", TAGURL);
  // Unquoted, because readIniText hands the raw value to tagDate without taking quotes off.
  bare("DATETIME", datetime::formatInvariant(DATETIME));
  quoted("FILENAME", FILENAME);
  quoted("SOURCE", Source);
  // A missing line leaves its field untouched on reading, so leaving out PACKED or SIZEPACKED
  // relies on LOAD having called CLEAR. CRC, BUILDTERM and the four RELATED fields have no key
  // line in this form.
  if (PACKED) bare("PACKED", "True");
  if (SIZEPACKED > 0) number("SIZEPACKED", SIZEPACKED);
  quoted("USERNAME", USERNAME);
  quoted("PASSWORD", PASSWORD);
  return out;
}

void cls_AppUpdateTag::readIniText(std::string_view pContent) {
  size_t at = 0;
  while (at < pContent.size()) {
    const size_t nl = pContent.find('\n', at);
    std::string_view line = pContent.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
    // The position moves on before the line is judged, so each "continue" below still makes
    // progress. A last line without LF sets it to the end and finishes the loop.
    at = nl == std::string_view::npos ? pContent.size() : nl + 1;
    // Together with the search for LF this accepts both CR LF and plain LF files.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = tagTrimmed(line);
    if (line.empty() || line.front() == '\'' || line.front() == '#' || line.starts_with("//")) continue;
    // Only the first "=" divides, so a value keeps its own: TAGURL = "tag?id=7" gives the key
    // TAGURL and the value tag?id=7.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = tagTrimmed(line.substr(0, eq));
    const std::string_view value = tagTrimmed(line.substr(eq + 1));
    const auto text = [&] { return tagUnquoted(value); };
    // Works on the raw value, quotes included, and takes the leading digits: 12 KB gives 12.
    const auto number = [&] { return leadingNumber(std::string(value)); };
    // Keys must match in upper case; "Title" is skipped. NAME, DATE, SIZE, CORE and INTERFACE are
    // accepted as second spellings, while iniText writes TITLE, DATETIME, FILESIZE, NEEDCORE and
    // NEEDINTERFACE.
    if (key == "TITLE" || key == "NAME") NAME = text();
    else if (key == "ID") letID(text());
    else if (key == "TAGURL") TAGURL = text();
    else if (key == "MAJOR") MAJOR = number();
    else if (key == "MINOR") MINOR = number();
    else if (key == "REVISION") REVISION = number();
    else if (key == "VERSION") letVERSION(text());
    else if (key == "BUILD") BUILD = number();
    else if (key == "DATETIME" || key == "DATE") DATETIME = tagDate(Variant(std::string(value)));
    else if (key == "FILESIZE" || key == "SIZE") SIZE = number();
    else if (key == "UPDATEURL") UPDATEURL = text();
    else if (key == "DOWNLOADURL") DOWNLOADURL = text();
    else if (key == "CORE" || key == "NEEDCORE") NEEDCORE = number();
    else if (key == "INTERFACE" || key == "NEEDINTERFACE") NEEDINTERFACE = number();
    else if (key == "DESCRIPTION") DESCRIPTION = text();
    else if (key == "TEXT") TEXT = text();
    else if (key == "ICON") ICON = text();
    else if (key == "FILENAME") FILENAME = text();
    else if (key == "SOURCE") Source = text();
    else if (key == "PACKED") PACKED = mdl_Tools::hToBoolean(Variant(std::string(value)));
    else if (key == "SIZEPACKED") SIZEPACKED = number();
    else if (key == "USERNAME") USERNAME = text();
    else if (key == "PASSWORD") PASSWORD = text();
  }
}

// ---- files ----

bool cls_AppUpdateTag::LOAD(const std::string& pFile) {
  auto files = mdl_Global::hFile();
  if (!files->EXISTS(pFile)) return false;
  // The XML and key line readers set just what the file holds. Without this, a field absent from
  // the file would keep the value of the tag held before.
  CLEAR();
  const std::string ext = tagExtension(pFile);
  if (ext == "ZRV-UDT") {
    auto f = make<cls_File>();
    f->OPENURL(pFile, ID_FileOpen_Input, "", true, true);
    DATA()->READ(f);
    f->CLOSEURL();
  } else if (isProgramExtension(ext) || (ext.empty() && isRecordedProgram(pFile))) {
    // The greater of the file and the product version, compared major first.
    const auto part = [&](int32_t type) { return files->INFO(pFile, type).toLong(); };
    const int32_t file[] = {part(ID_FileInfo_FileVersionMajor), part(ID_FileInfo_FileVersionMinor),
                            part(ID_FileInfo_FileVersionRevision)};
    const int32_t product[] = {part(ID_FileInfo_ProductVersionMajor), part(ID_FileInfo_ProductVersionMinor),
                               part(ID_FileInfo_ProductVersionRevision)};
    bool productGreater = false;
    // The first differing part decides, and the three numbers are then taken from one side, never
    // mixed. File 2.1.9 against product 2.3.0 differs at minor, 3 is above 1, so 2.3.0 is taken.
    // With no difference the file version stays.
    for (int i = 0; i < 3; ++i) {
      if (file[i] != product[i]) {
        productGreater = product[i] > file[i];
        break;
      }
    }
    const int32_t* taken = productGreater ? product : file;
    MAJOR = taken[0];
    MINOR = taken[1];
    REVISION = taken[2];
    DATETIME = files->DATETIME(pFile, false);
    SIZE = files->SIZE(pFile);
    // A fixed build makes two program files tie on BUILD in COMPARE, leaving the decision to date
    // and size once the version numbers are equal. NEEDCORE comes from cls_CoreVersion, not from
    // the file.
    BUILD = 1;
    NEEDCORE = make<cls_CoreVersion>()->BUILD();
    PACKED = false;
    SIZEPACKED = 0;
    FILENAME = cls_StringURL::file(pFile);
    Source = pFile;
  } else if (ext == "XML") {
    auto element = make<cls_XMLTag>();
    // An error raised while parsing goes on to the caller here, whereas GETNEWTAG catches it.
    element->PARSE(files->READ(pFile, "", false));
    setXML(element);
  } else if (ext == "INI" || ext == "INF") {
    auto f = make<cls_File>();
    f->OPENURL(pFile, ID_FileOpen_Input, "", true, true);
    const std::string content = f->READALL();
    // Closed before the lines are applied, so a bad date or number raised by readIniText leaves no
    // file open.
    f->CLOSEURL();
    readIniText(content);
  } else {
    return false;
  }
  return true;
}

bool cls_AppUpdateTag::SAVE(const std::string& pFile) {
  const std::string ext = tagExtension(pFile);
  if (ext == "XML") return mdl_Global::hFile()->STORE(pFile, XMLDATA(), "", false);
  // Decided before the file is opened for output, so an unknown extension, or a program such as
  // ".exe", is refused without touching the file.
  if (ext != "ZRV-UDT" && ext != "INI" && ext != "INF") return false;
  auto f = make<cls_File>();
  f->OPENURL(pFile, ID_FileOpen_Output, "", true, false);
  try {
    if (ext == "ZRV-UDT") {
      DATA()->STORE(f);
    } else {
      std::string lines = iniText();
      f->STOREDIRECT(lines);
    }
  } catch (...) {
    // A failed write is discarded instead of closed normally, and the error goes on; the caller
    // gets either True or the exception.
    f->discard();
    throw;
  }
  f->CLOSEURL();
  return true;
}

void cls_AppUpdateTag::READAPP(const ObjectRef& pApp) {
  if (!pApp) raise(err::ObjectNotSet);
  // For this type, compared in any case, the tag stays unchanged.
  if (upper(pApp->typeName()) == "CLS_APP") return;
  const auto get = [&](const char* member) { return dispatch::get(pApp, member); };
  DESCRIPTION = get("FileDescription").toString();
  TEXT = get("LegalCopyright").toString();
  MAJOR = get("MAJOR").toLong();
  MINOR = get("MINOR").toLong();
  // TITLE is asked for only when ProductName is empty; when both are empty, NAME keeps its value.
  if (std::string product = get("ProductName").toString(); !product.empty()) {
    NAME = std::move(product);
  } else if (std::string title = get("TITLE").toString(); !title.empty()) {
    NAME = std::move(title);
  }
  REVISION = get("REVISION").toLong();
}

// ---- the update check ----

bool cls_AppUpdateTag::GETNEWTAG(const std::string& pURL) {
  BusyPointer busy;
  const std::string address = pURL.empty() ? TAGURL : pURL;
  if (address.empty()) {
    dispatch::invoke(dialogFront(), "ERRMSG",
                     "Es wurde f\xFC"
                     "r '" +
                         NAME + "' keine Update-Quelle angegeben!",
                     "");
    return false;
  }
  auto http = mdl_Global::hInternetHTTP();
  std::string text;
  for (int32_t attempt = 0; attempt < kTagFetchTries; ++attempt) {
    text = http->DOWNLOADPARTDIRECT(address, USERNAME, PASSWORD, false, nullptr, kTagFetchLimit, kTagFetchSeconds);
    if (looksLikeNotFound(text)) text.clear();
    if (!text.empty()) break;
    // The wait follows the last failed try too, so a check without any answer can take about 2 x
    // (10 + 1) = 22 seconds.
    mdl_Global::hTime()->WAIT(1.0, true);
  }
  if (text.empty()) return false;
  bool tagRead = false;
  try {
    auto element = make<cls_XMLTag>();
    element->PARSE(text);
    // Set before setXML, so a tag with an unreadable attribute still counts as read and NAME
    // decides the answer.
    tagRead = upper(element->NAME()) == "UPDATETAG";
    setXML(element);
  } catch (const Error&) {
    // What was read before a failing attribute stays; a page that is no tag reads nothing.
  }
  // NAME alone proves nothing, since setXML clears nothing and the name from before the call may
  // still stand; a page with another root element is refused through tagRead.
  return tagRead && !NAME.empty();
}

bool cls_AppUpdateTag::GETAVAILABLE(bool pShowInfo) {
  auto saved = make<cls_AppUpdateTag>();
  // GETNEWTAG writes into this very tag, so its state is copied first, both for the comparison and
  // for giving it back.
  saved->DATA()->COPY(selfAs<cls_AppUpdateTag>());
  // The tag is given back as it came in on every way out.
  struct Restore {
    cls_AppUpdateTag& tag;
    const Ref<cls_AppUpdateTag>& from;
    ~Restore() {
      // A destructor may run while another exception is under way, so a failing copy must not
      // throw out of it. The reference stays valid because "saved" is declared earlier and is
      // therefore destroyed later.
      try {
        tag.DATA()->COPY(from);
      } catch (...) {
      }
    }
  } restore{*this, saved};

  if (GETNEWTAG("")) {
    // The result is worked out before Restore runs, while this tag still holds the published
    // values. With 1.2 saved and 1.3 fetched, the saved tag is the older one and the answer is
    // True. An attribute the published tag lacks still has the saved value and so counts as equal.
    if (saved->COMPARE(self()) == ID_FileCompare_FirstIsOlder) return true;
    if (pShowInfo) {
      // The arguments after the text are passed by reference, so they need variables that live
      // through the call.
      int32_t buttons = kMessageOkOnly;
      std::string title = "Info";
      Variant icon;
      Variant args[] = {Variant(mdl_Tools::hLocalText("Es ist keine neue Version verf\xFC"
                                                      "gbar!",
                                                      "There is no newer version available!")),
                        Variant::ref(buttons), Variant::ref(title), Variant::ref(icon)};
      dispatch::call(dialogFront(), "MESSAGE", CallKind::Method, args);
    }
    return false;
  }
  // Reached when there was no address, no usable answer, no update tag in it, or a tag that left
  // NAME empty.
  if (pShowInfo) {
    const std::string question = mdl_Tools::hLocalText(
        "Es konnten keine Informationen \xFC"
        "ber Updates aus dem Internet empfangen werden! \xDC"
        "berpr\xFC"
        "fen Sie Ihre Internetverbindung. M\xF6"
        "chten Sie jetzt die Website des Herstellers besuchen um selbst nach Updates zu schauen?",
        "No information about updates could be retrieved. Please check your internet connection. Do you want to "
        "visit the manufacturer's website to check for updates?");
    const int32_t answer = dispatch::invoke(dialogFront(), "CONFIRM", question, "").toLong();
    // The page the tag had on entry: a fetched answer never chooses what the desktop opens.
    if (answer == kAnswerYes && !saved->UPDATEURL.empty()) make<cls_APIFile>()->EXECUTE(0, saved->UPDATEURL);
  }
  return false;
}

bool cls_AppUpdateTag::GETUPDATE(bool /*pAsk*/, int32_t pInterfaceBuild, const std::string& pInterfaceTagURL) {
  ObjectRef form = mdl_Dialog::hDialog("frm_DialogUpdate");
  // Set to False first, so True can come only from the window itself.
  dispatch::let(form, "OK", Variant(false));
  dispatch::set(form, "UPDATETAG", self());
  // With a build of 0 or less the window gets no INTERFACETAG from here.
  if (pInterfaceBuild > 0) {
    auto interfaceTag = make<cls_AppUpdateTag>();
    // Handed over while its fields are still unset: code run by this assignment sees BUILD 0. Both
    // fields are filled before SHOW.
    dispatch::set(form, "INTERFACETAG", interfaceTag);
    interfaceTag->BUILD = pInterfaceBuild;
    interfaceTag->TAGURL = pInterfaceTagURL;
  }
  dispatch::invoke(form, "SHOW", 1);
  // The answer is what OK holds once SHOW has returned.
  return dispatch::get(form, "OK").toBool();
}

bool cls_AppUpdateTag::GETUPDATEINTERFACE(const ObjectRef& pInterfaceTag) {
  ObjectRef form = mdl_Dialog::hDialog("frm_DialogUpdate");
  dispatch::let(form, "OK", Variant(false));
  dispatch::set(form, "UPDATETAG", self());
  // Unlike GETUPDATE, this assigns the caller's interface tag in every case, without testing its
  // build or whether it is set.
  dispatch::set(form, "INTERFACETAG", pInterfaceTag);
  dispatch::invoke(form, "SHOW", 1);
  return dispatch::get(form, "OK").toBool();
}

}  // namespace zrv::stavik
