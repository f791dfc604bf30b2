/*
 * Finds the type of a file extension and that type's description in a shared-mime-info folder.
 * Nothing is read until typeOf() or comment() is first called; load() then settles on one data
 * folder and fills the extension map. comment() reads a type's XML file from that same folder and
 * keeps the result. Both parsers work on the text they are given and hold no state. Where nothing
 * is found the answer is an empty string, not an exception.
 */
#include "dialogs/files/MimeTypes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/Text.h"

namespace zrv::gorvan {

namespace {

// A file that cannot be opened reads the same as an empty one. load() relies on this to fall back
// from globs2 to globs.
std::string mimeRead(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A type name that stays inside the data folder ("text/plain", never "../x").
bool mimeSafeType(const std::string& type) {
  const size_t slash = type.find('/');
  // There must be exactly one slash, with text on both sides: "text/plain" passes, "/plain",
  // "text/" and "a/b/c" do not.
  if (slash == std::string::npos || slash == 0 || slash + 1 >= type.size() || type.find('/', slash + 1) != std::string::npos)
    return false;
  if (type.find("..") != std::string::npos) return false;
  for (const char ch : type)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == '\\') return false;
  return true;
}

// Decodes in a single pass, so a decoded character is not read again: "&amp;lt;" gives "&lt;" and
// not "<".
std::string mimeDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out.push_back(text[i]);
      continue;
    }
    const size_t end = text.find(';', i);
    // With no ";" within ten characters the "&" counts as plain text. An unknown name, such as
    // "&#228;", also stays as written.
    if (end == std::string_view::npos || end - i > 10) {
      out.push_back('&');
      continue;
    }
    const std::string_view name = text.substr(i + 1, end - i - 1);
    if (name == "amp") out.push_back('&');
    else if (name == "lt") out.push_back('<');
    else if (name == "gt") out.push_back('>');
    else if (name == "quot") out.push_back('"');
    else if (name == "apos") out.push_back('\'');
    else {
      out.push_back('&');
      continue;
    }
    i = end;
  }
  return out;
}

}  // namespace

MimeTypes::MimeTypes(std::string pFolder) : folder_(std::move(pFolder)) {}

std::unordered_map<std::string, std::string> MimeTypes::parseGlobs(std::string_view pText) {
  std::unordered_map<std::string, std::string> out;
  std::unordered_map<std::string, int> weights;
  size_t at = 0;
  while (at < pText.size()) {
    size_t end = pText.find('\n', at);
    if (end == std::string_view::npos) end = pText.size();
    std::string_view line = pText.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string_view> fields;
    for (size_t from = 0;;) {
      const size_t colon = line.find(':', from);
      fields.push_back(line.substr(from, colon == std::string_view::npos ? std::string_view::npos : colon - from));
      if (colon == std::string_view::npos) break;
      from = colon + 1;
    }
    int weight = 50;
    std::string_view type, glob;
    // The first field must be at most five digits, which keeps the number within an int. A fourth
    // field is ignored, and three fields without a leading number are passed over.
    if (fields.size() >= 3 && !fields[0].empty() && fields[0].find_first_not_of("0123456789") == std::string_view::npos &&
        fields[0].size() < 6) {
      weight = std::atoi(std::string(fields[0]).c_str());
      type = fields[1];
      glob = fields[2];
    } else if (fields.size() == 2) {
      type = fields[0];
      glob = fields[1];
    } else {
      continue;
    }
    if (glob.size() < 3 || glob.substr(0, 2) != "*." || type.empty()) continue;
    const std::string_view ext = glob.substr(2);
    // A further wildcard would match more than one extension, while dots are fine: "*.tar.gz" is
    // kept under "TAR.GZ".
    if (ext.find_first_of("*?[]") != std::string_view::npos) continue;
    const std::string key = upper(ext);
    const auto known = weights.find(key);
    // Equal weights keep the earlier line: after 50, another 50 is skipped and a 60 replaces it.
    if (known != weights.end() && known->second >= weight) continue;
    weights[key] = weight;
    out[key] = std::string(type);
  }
  return out;
}

std::string MimeTypes::parseComment(std::string_view pXml, std::string_view pLanguage) {
  size_t at = 0;
  while ((at = pXml.find("<comment", at)) != std::string_view::npos) {
    const size_t close = pXml.find('>', at);
    if (close == std::string_view::npos) return {};
    const std::string_view attributes = pXml.substr(at + 8, close - at - 8);
    at = close + 1;
    if (!attributes.empty() && attributes.front() != ' ' && attributes.front() != '\t') continue;  // <commentX>
    std::string language;
    const size_t lang = attributes.find("xml:lang=");
    // "xml:lang=" has nine characters, so the quote sits at +9 and the value starts at +10.
    // Without the attribute the language stays "", which is what an empty pLanguage matches.
    if (lang != std::string_view::npos && lang + 10 < attributes.size()) {
      const char quote = attributes[lang + 9];
      const size_t endQuote = attributes.find(quote, lang + 10);
      if (endQuote != std::string_view::npos) language = std::string(attributes.substr(lang + 10, endQuote - lang - 10));
    }
    if (language != pLanguage) continue;
    if (!attributes.empty() && attributes.back() == '/') return {};
    const size_t end = pXml.find("</comment>", at);
    if (end == std::string_view::npos) return {};
    return mimeDecode(pXml.substr(at, end - at));
  }
  return {};
}

void MimeTypes::load() {
  // Set before the search, so a machine without the data is not searched again on each call.
  loaded_ = true;
  std::vector<std::filesystem::path> candidates;
  if (!folder_.empty()) {
    candidates.emplace_back(folder_);
  } else {
    const char* home = std::getenv("XDG_DATA_HOME");
    const char* user = std::getenv("HOME");
    // The user's folder goes in first and therefore wins; the folders are not merged.
    if (home && *home) candidates.emplace_back(std::filesystem::path(home) / "mime");
    else if (user && *user) candidates.emplace_back(std::filesystem::path(user) / ".local/share/mime");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    for (size_t from = 0; from <= list.size();) {
      const size_t colon = list.find(':', from);
      const std::string dir = list.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
      if (!dir.empty()) candidates.emplace_back(std::filesystem::path(dir) / "mime");
      if (colon == std::string::npos) break;
      from = colon + 1;
    }
  }
  for (const auto& dir : candidates) {
    std::error_code ec;
    if (!std::filesystem::exists(dir / "globs2", ec) && !std::filesystem::exists(dir / "globs", ec)) continue;
    folder_ = dir.string();
    std::string text = mimeRead(dir / "globs2");
    if (text.empty()) text = mimeRead(dir / "globs");
    globs_ = parseGlobs(text);
    return;
  }
}

std::string MimeTypes::typeOf(const std::string& pExtension) {
  if (!loaded_) load();
  const auto found = globs_.find(upper(pExtension));
  return found == globs_.end() ? std::string() : found->second;
}

std::string MimeTypes::comment(const std::string& pType, bool pGerman) {
  if (!loaded_) load();
  if (!mimeSafeType(pType) || folder_.empty()) return {};
  const std::string key = pType + (pGerman ? "|de" : "|en");
  if (const auto found = comments_.find(key); found != comments_.end()) return found->second;
  const std::string xml = mimeRead(std::filesystem::path(folder_) / (pType + ".xml"));
  std::string text = pGerman ? parseComment(xml, "de") : std::string();
  if (text.empty()) text = parseComment(xml, "");
  text = fromUtf8(text);
  // An empty description is kept too, so a missing XML file is not looked for again.
  comments_[key] = text;
  return text;
}

}  // namespace zrv::gorvan
