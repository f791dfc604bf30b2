/*
 * Decides which listed files are newer, downloads them into a private run folder, checks them and
 * puts them into their target folders. fetch works in a fixed order: download, unpack, checksum,
 * signature, file time. install then copies each file, or stages it as ".rpl" beside a target it
 * cannot access, adding a RunOnce value for components; applyPending completes those later.
 * Failures go through fail, which traces the text and hands it to onError. The run folder lives as
 * long as the engine, so fetched paths must be used before it is destroyed.
 */
#include "update/UpdateEngine.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "classlib/components/cls_AppUpdateTag.h"
#include "classlib/components/cls_COMObjectTool.h"
#include "classlib/core/Signature.h"
#include "classlib/data/cls_XMLTag.h"
#include "classlib/data/cls_XMLTags.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/SzddPack.h"
#include "classlib/tools/cls_StringCode.h"
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/Object.h"
#include "platform/PathMap.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/TempFile.h"
#include "platform/Text.h"

namespace zrv::pellor {

namespace fs = std::filesystem;
using stavik::cls_FileTool;

namespace {

const int32_t kMachine = static_cast<int32_t>(reg::LocalMachine);
// Rounds of unpacking before a file counts as broken: real files are packed once or twice.
constexpr int kMaxUnpackRounds = 8;

std::string lastPart(std::string_view path) {
  const size_t cut = path.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// Looks for the dot in the last path part only, so a dot in a folder name does not count:
// "v1.2/readme" has no extension, "x.zrv-arc" gives "ZRV-ARC".
std::string extensionUpper(std::string_view name) {
  const std::string file = lastPart(name);
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? std::string() : zrv::upper(file.substr(dot + 1));
}

std::string readFile(const std::string& hostFile) {
  std::ifstream in(hostFile, std::ios::binary);
  if (!in) raise(err::Framework, "UPDATE", "Cannot read " + hostFile);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool writeFile(const std::string& hostFile, std::string_view data) {
  std::ofstream out(hostFile, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  // Write errors can stay hidden in the stream's buffer until it is flushed, so the result is
  // taken only afterwards; a failed open also ends up here as false.
  return static_cast<bool>(out.flush());
}

// libcurl aborts the transfer when this callback returns anything but 0. The first argument is the
// engine that fetchText passed as XFERINFODATA.
int onProgress(void* engine, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  const auto& report = static_cast<UpdateEngine*>(engine)->onReceived;
  if (report) report(static_cast<double>(received));
  return 0;
}

size_t onBody(char* data, size_t size, size_t count, void* sink) {
  static_cast<std::string*>(sink)->append(data, size * count);
  return size * count;
}

std::string attr(const Ref<stavik::cls_XMLTag>& tag, std::string_view name) {
  const Variant v = tag->attribute(name);
  return v.isEmpty() ? std::string() : v.toString();
}

std::string stampText(Date d) {
  const datetime::Parts p = datetime::toParts(d);
  char out[32];
  std::snprintf(out, sizeof out, "%02d.%02d.%04d - %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute, p.second);
  return out;
}

// What was received beside what the listing promised, for the details after a checksum failure.
std::string crcDetails(const std::string& file, size_t size, uint16_t sum, const ListingEntry& entry) {
  auto tool = make<cls_FileTool>();
  std::string listedDate;
  try {
    listedDate = entry.date.empty() ? std::string() : stampText(stavik::cls_AppUpdateTag::tagDate(Variant(entry.date)));
  } catch (const Error&) {
    listedDate = entry.date;
  }
  double listedSize = 0;
  if (!entry.size.empty() && entry.size.find_first_not_of("0123456789") == std::string::npos && entry.size.size() < 16)
    listedSize = std::stod(entry.size);
  // The literals are single-byte text, which the default trace converts with toUtf8. They are
  // split after some escapes because a hex escape swallows the hex digits that follow it: the "e"
  // after \xDF would become part of the number.
  return "Heruntergeladen:\r\nGr\xF6\xDF" "e: " + tool->SIZEFORMAT(static_cast<double>(size)) + "\r\nCRC: " +
         std::to_string(sum) + "\r\nDatum/Zeit: " + stampText(tool->DATETIME(path::toWindows(file))) +
         "\r\n\r\nRemote: \r\nGr\xF6\xDF" "e: " + tool->SIZEFORMAT(listedSize) + "\r\nCRC: " + entry.crc +
         "\r\nDatum/Zeit: " + listedDate;
}

}  // namespace

// Walks the name part by part, with both separators counting on any host. "sub/a.dll" passes,
// while "../a.dll", "c:a.dll", "sub//a.dll" and "sub/" fail, the last two through an empty part.
bool isSafeSource(std::string_view src) {
  if (src.empty() || src.front() == '\\' || src.front() == '/') return false;
  for (const char c : src) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || c == '"' || c == ':' || c == '*' || c == '?' || c == '<' || c == '>' || c == '|') return false;
  }
  size_t start = 0;
  while (start <= src.size()) {
    size_t end = src.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = src.size();
    const std::string_view part = src.substr(start, end - start);
    if (part == ".." || part.empty()) return false;
    start = end + 1;
  }
  return true;
}

std::vector<ListingEntry> readListing(const std::string& text) {
  auto root = make<stavik::cls_XMLTag>();
  root->PARSE(text);
  // A declaration before the root is a tag of its own, linked to the next.
  const Ref<stavik::cls_XMLTag> tag = root->SKIPCOMMENTS();
  std::vector<ListingEntry> entries;
  const auto& children = tag->tags();
  if (!children) return entries;
  for (int32_t i = 1; i <= children->count(); ++i) {
    Ref<stavik::cls_XMLTag> child = children->ITEM(Variant(i));
    if (!child || child->NAME() != "FILE") continue;
    ListingEntry e{attr(child, "SRC"),  attr(child, "PRODUCTVERSION"), attr(child, "DATE"), attr(child, "SIZE"),
                   attr(child, "SIZEPACKED"), attr(child, "CRC"), attr(child, "TIMEINFO")};
    if (isSafeSource(e.src)) entries.push_back(std::move(e));
  }
  return entries;
}

uint16_t crc(std::string_view data) { return stavik::cls_StringCode::crc16(data); }

uint16_t fileCrc(const std::string& hostFile) { return crc(readFile(hostFile)); }

// Replaces the last character and keeps any folder part, so fetch can use it for the remote path
// as well as the local name. An empty name gives "_" instead of an underflowing length.
std::string packedName(std::string_view name) {
  if (name.empty()) return "_";
  return std::string(name.substr(0, name.size() - 1)) + "_";
}

// Programs go to the core folder when their name holds "ZRV_" anywhere, in either case, and to the
// system folder otherwise: "zrv_a.exe" is Core, "a.exe" is System. Extensions not named here, "SO"
// among them, end in Core.
Target route(std::string_view fileName) {
  const std::string ext = extensionUpper(fileName);
  const std::string file = lastPart(fileName);
  if (ext == "EXE") {
    const std::string prefix = zrv::upper(file.substr(0, file.size() - 4));
    return prefix.find("ZRV_") != std::string::npos ? Target::Core : Target::System;
  }
  if (ext == "ZRV-ARC" || ext == "ICO") return Target::Resource;
  if (ext == "DLL" || ext == "OCX" || ext == "TLB") return Target::System;
  return Target::Core;
}

bool isNewer(const std::string& version, Date time, double size, const std::string& localFile) {
  std::error_code ec;
  if (!fs::is_regular_file(localFile, ec)) return true;
  auto tool = make<cls_FileTool>();
  const std::string windows = path::toWindows(localFile);
  // Stays empty when INFO raises; the versions then cannot decide, and isNewerBy goes on to date
  // and size.
  std::string localVersion;
  try {
    localVersion = tool->INFO(windows, 10).toString();
  } catch (const Error&) {
  }
  return isNewerBy(tool->VERSION2LONG(version), tool->VERSION2LONG(localVersion), time, tool->DATETIME(windows), size,
                   static_cast<double>(fs::file_size(localFile, ec)));
}

// Versions decide only when both are usable and differ: offered 7 against local 5 is newer
// whatever the dates. Otherwise, with an offered time of 45000, a local 44998.5 is older (44999 >
// 44998.5), a local 45001.5 is newer, and a local 44999.5 lies within the slack, where only a
// larger offered size counts as newer.
bool isNewerBy(int32_t offered, int32_t local, Date time, Date localDate, double size, double localSize) {
  if (offered > 1 && local > 0 && local != offered) return local < offered;
  if (time.serial - 1 > localDate.serial) return true;
  if (time.serial + 1 < localDate.serial) return false;
  return localSize < size;
}

UpdateEngine::UpdateEngine(EngineFolders folders) : folders_(std::move(folders)) {
  trace = [](const std::string& line) { std::printf("%s\n", zrv::toUtf8(line).c_str()); std::fflush(stdout); };
}

// Also removes what failed fetches left behind, since fetch does not delete the unpacked file when
// a check fails. The error code overload keeps file system errors from throwing in the destructor.
UpdateEngine::~UpdateEngine() {
  if (!runFolder_.empty()) {
    std::error_code ec;
    fs::remove_all(runFolder_, ec);
  }
}

std::string UpdateEngine::folderOf(std::string_view fileName) const {
  switch (route(fileName)) {
    case Target::System: return folders_.system;
    case Target::Resource: return folders_.resource;
    case Target::Core: break;
  }
  return folders_.core;
}

const std::string& UpdateEngine::runFolder() {
  if (runFolder_.empty()) runFolder_ = temp::createFolder("zrv-update-").host;
  return runFolder_;
}

void UpdateEngine::say(const std::string& line) {
  if (trace) trace(line);
}

// Always yields false, so a caller can write return fail(...). The text is already traced here,
// which is why the update run passes traced = true when it reports the engine's last message.
bool UpdateEngine::fail(const std::string& message) {
  say(message);
  if (onError) onError(message);
  return false;
}

bool UpdateEngine::download(const std::string& url, const std::string& localFile, const std::string& user,
                            const std::string& password) {
  std::string body;
  return fetchText(url, body, user, password) && writeFile(localFile, body);
}

bool UpdateEngine::fetchText(const std::string& url, std::string& body, const std::string& user,
                             const std::string& password) {
  body.clear();
  const std::string address = url.find("://") == std::string::npos ? "http://" + url : url;
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
  // Ends a transfer that stays below 1 byte per second for 10 seconds. No limit on the total time
  // is set, so a large file over a slow line can still finish.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 10L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (!user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
  }
  if (onReceived) {
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  // libcurl reports a 404 as a completed transfer unless told otherwise, so the HTTP status is
  // tested as well.
  return code == CURLE_OK && status < 400;
}

// Returns a path only after checksum and signature both held. Entries with the same last part
// share one path in the run folder, whatever folder their SRC names.
std::string UpdateEngine::fetch(const std::string& base, const ListingEntry& entry) {
  details.clear();
  const std::string name = lastPart(entry.src);
  const std::string folder = runFolder();
  const std::string file = folder + name;
  const std::string packed = folder + packedName(name);
  // "Sub\Name.dll" becomes base/corert/sub/name.dl_: the server path is lower case, packed and
  // uses forward slashes, while the local name keeps its case.
  std::string remote = base + "/corert/" + zrv::lower(packedName(entry.src));
  std::replace(remote.begin(), remote.end(), '\\', '/');
  say("Lade " + entry.src + " herunter...");
  std::error_code ec;
  fs::remove(packed, ec);
  if (!download(remote, packed)) {
    fail("Download der Datei '" + base + "/corert/" + entry.src +
         "' fehlgeschlagen. \xDC" "berpr\xFC" "fen Sie Ihre Internetverbindung!");
    return {};
  }
  say("Entpacke " + entry.src + "...");
  const std::string unpackFailed = "Die Datei '" + packed +
                                   "' kann nicht entpackt werden! M\xF6glicherweise ist die Datei besch\xE4" "digt oder der "
                                   "Download wurde unterbrochen.";
  try {
    std::string data = readFile(packed);
    int rounds = 0;
    // Packing can be nested, so this unpacks until the data no longer looks packed; a ninth round
    // is refused, which ends data that would go on without end.
    while (stavik::szdd::isPacked(data)) {
      if (++rounds > kMaxUnpackRounds) {
        fail(unpackFailed);
        return {};
      }
      data = stavik::szdd::unpack(data);
    }
    // Must come before the write: for a name that already ends in "_" the packed and unpacked
    // paths are the same.
    fs::remove(packed, ec);
    if (!writeFile(file, data)) {
      fail(unpackFailed);
      return {};
    }
    say("\xDC" "berpr\xFC" "fe Checksumme von " + entry.src);
    const uint16_t sum = checksum(data, checksumBar);
    const std::string listed = entry.crc;
    const bool numeric = !listed.empty() && listed.find_first_not_of("0123456789") == std::string::npos &&
                         listed.size() <= 10;
    // Compares numbers, not text, so "0123" matches 123. Up to ten digits fit a long long, so
    // stoll cannot overflow; an empty or non-numeric CRC fails.
    if (!numeric || std::stoll(listed) != sum) {
      details = crcDetails(file, data.size(), sum, entry);
      fail("Die Datei '" + entry.src + "' ist inkonsistent (CRC=" + std::to_string(sum) +
           "). Dies ist m\xF6glicherweise auf eine schlechte Verbindungsqualit\xE4t oder andere St\xF6rungen w\xE4hrend des "
           "Downloads zur\xFC" "ckzuf\xFChren.");
      return {};
    }
  } catch (const Error&) {
    fail(unpackFailed);
    return {};
  }
  say("\xDC" "berpr\xFC" "fe Signatur von " + entry.src);
  const std::string signature = file + ".minisig";
  fs::remove(signature, ec);
  // The signature belongs to the unpacked file, so its address uses the full name and not the
  // packed one: name.dll.minisig.
  std::string signatureUrl = base + "/corert/" + zrv::lower(entry.src) + ".minisig";
  std::replace(signatureUrl.begin(), signatureUrl.end(), '\\', '/');
  if (!download(signatureUrl, signature)) {
    fail("Die Datei '" + entry.src + "' ist nicht signiert und wird nicht installiert.");
    return {};
  }
  const stavik::signature::Result check = stavik::signature::checkFile(file);
  if (!check.valid()) {
    fail("Die Signatur der Datei '" + entry.src + "' ist ung\xFCltig und sie wird nicht installiert. (" + check.reason +
         ")");
    return {};
  }
  // Comes last, when the file is already accepted; an error from letTIMEINFO is ignored and does
  // not reject it.
  if (!entry.timeInfo.empty()) {
    try {
      make<cls_FileTool>()->letTIMEINFO(path::toWindows(file), entry.timeInfo);
    } catch (const Error&) {
    }
  }
  return file;
}

std::string UpdateEngine::regsvr32() const { return stavik::cls_COMObjectTool::hEnsureRegsvr32(); }

// applyPending accepts only a command of exactly this shape, through isOwnRunOnceCommand, so both
// must change together.
std::string UpdateEngine::registerCommand(const std::string& target) const {
  return "\"" + regsvr32() + "\" /s \"" + target + "\"";
}

bool UpdateEngine::registerNow(const std::string& target) {
  const std::string tool = regsvr32();
  if (tool.empty()) return fail("Die Datei '" + lastPart(target) + "' kann nicht registriert werden: kein Registrierungsprogramm.");
  say("Registriere " + lastPart(target) + "...");
  try {
    Process p = Process::start({tool, "/s", target});
    const std::optional<int> code = p.waitFor(std::chrono::seconds(30));
    // 4: no registration entry point, a plain native library.
    if (!code) return fail("Die Registrierung der Datei '" + lastPart(target) + "' antwortet nicht.");
    if (*code != 0 && *code != 4)
      return fail("Die Datei '" + lastPart(target) + "' konnte nicht registriert werden (Code " + std::to_string(*code) +
                  ").");
    return true;
  } catch (const Error&) {
    return fail("Die Datei '" + lastPart(target) + "' konnte nicht registriert werden.");
  }
}

// Works file by file and stops at the first failure; files copied before it stay installed.
// restart is set but never cleared here, so the caller can pass one flag through several calls.
bool UpdateEngine::install(const std::vector<std::string>& files, const std::string& folder, bool& restart) {
  auto tool = make<cls_FileTool>();
  auto registry = make<stavik::cls_RegistryRead>();
  for (const std::string& entry : files) {
    if (entry.empty()) continue;
    const std::string name = lastPart(entry);
    const std::string target = folder + name;
    const std::string ext = extensionUpper(name);
    const bool component = ext == "DLL" || ext == "OCX" || ext == "SO";
    say("\xDC" "berpr\xFC" "fe Version von " + name + "...");
    std::error_code ec;
    const bool exists = fs::exists(target, ec);
    if (exists && !tool->UPDATE(path::toWindows(entry), path::toWindows(target))) continue;
    // The comma expression traces the access test only when there is a target to test. A missing
    // or accessible target is copied directly.
    if (!exists || (say("\xDC" "berpr\xFC" "fe Zugriff auf " + name + "..."), tool->ACCESS(path::toWindows(target)))) {
      say("Kopiere Datei " + name + "...");
      if (!cls_FileTool::copyFile(path::toWindows(entry), path::toWindows(target)))
        return fail("Die Datei '" + name +
                    "' kann nicht installiert werden. M\xF6glicherweise fehlen Ihnen die n\xF6tigen Schreibrechte oder der "
                    "Datentr\xE4ger ist voll.");
      if (component && !registerNow(target)) return false;
      continue;
    }
    restart = true;
    say("Kopiere Datei " + name + "...");
    // The suffix is what applyPending looks for; it strips these four characters to get the target
    // back.
    if (!cls_FileTool::copyFile(path::toWindows(entry), path::toWindows(target + ".rpl")))
      return fail("Die Datei '" + name +
                  "' kann nicht zum sp\xE4teren Ersetzen vorbereitet werden. M\xF6glicherweise fehlen Ihnen die n\xF6tigen "
                  "Schreibrechte auf das System-Verzeichnis!");
    say("Vorbereite von " + name + " f\xFCr sp\xE4tere Ersetzen...");
    if (component) {
      say("Registrierungs-Eintrag f\xFCr " + name + "...");
      // The next free number: values of other runs stay.
      int n = 1;
      while (registry->EXISTS(kMachine, std::string(kRunOnceKey) + "\\" + kRunOncePrefix + std::to_string(n))) ++n;
      // Stores the command for the final target, not the ".rpl" file, because applyPending renames
      // before it registers.
      if (!make<stavik::cls_RegistryStore>()->STRINGVAL(
              kMachine, std::string(kRunOnceKey) + "\\" + kRunOncePrefix + std::to_string(n), registerCommand(target)))
        return fail("Der Registrierungs-Eintrag f\xFCr die Datei '" + name + "' kann nicht geschrieben werden.");
    }
  }
  return true;
}

}  // namespace zrv::pellor
