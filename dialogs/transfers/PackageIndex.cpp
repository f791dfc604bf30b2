/*
 * Turns the XML index of packages into entries that the download window can show and fetch. read()
 * parses the text, walks the root's children once, copies their attributes, drops the entries it
 * cannot accept and derives the local, companion and source names of the rest. A document that
 * fails to parse gives an invalid index, and an attribute that fails to convert gives an empty
 * text. split() and fits() stand apart from this: they compare version texts and keep no state.
 */
#include "dialogs/transfers/PackageIndex.h"

#include <cmath>
#include <exception>

#include "classlib/components/cls_AppUpdateTag.h"
#include "classlib/data/cls_XMLTag.h"
#include "classlib/data/cls_XMLTags.h"
#include "classlib/system/VersionInfo.h"
#include "dialogs/transfers/mdl_TransferText.h"
#include "platform/Text.h"

namespace zrv::gorvan::packageindex {

namespace {

// A missing attribute and one that cannot be turned into text both give an empty string, so read()
// can copy each field without a check of its own.
std::string text(const stavik::cls_XMLTag& tag, std::string_view name) {
  const Variant v = tag.attribute(name);
  if (v.isEmpty()) return std::string();
  try {
    return v.toString();
  } catch (const std::exception&) {
    return std::string();
  }
}

bool has(const stavik::cls_XMLTag& tag, std::string_view name) { return !tag.attribute(name).isEmpty(); }

// The usual leading-number reading, held to 32 bits.
int32_t number(const std::string& t) { return stavik::versioninfo::leadingNumber(t); }

}  // namespace

bool isAddress(std::string_view t) { return mdl_TransferText::hHasHttp(t); }

Index read(std::string_view pDocument, const Settings& s) {
  Index index;
  Ref<stavik::cls_XMLTag> root;
  try {
    auto first = make<stavik::cls_XMLTag>();
    // A document that ends inside its root is as unreadable as a malformed one.
    if (first->PARSE(std::string(pDocument)) == 0) return index;
    root = first->SKIPCOMMENTS();
  } catch (const std::exception&) {
    return index;
  }
  // A root without children still makes a valid index, just an empty one; callers tell it from an
  // unreadable document by this flag.
  index.valid = root != nullptr;
  if (!root || !root->tags()) return index;
  const auto& children = root->tags()->items();
  index.children = static_cast<int32_t>(children.size());
  auto reader = make<stavik::cls_AppUpdateTag>();
  const std::string ext = upper(s.baseExt);
  for (size_t i = 0; i < children.size(); ++i) {
    const Ref<stavik::cls_XMLTag>& c = children[i];
    if (!c) continue;
    const std::string kind = upper(c->NAME());
    if (kind != "FILE" && kind != "UPDATETAG") continue;
    Entry e;
    e.position = static_cast<int32_t>(i) + 1;
    e.updateTag = kind == "UPDATETAG";
    e.name = text(*c, "NAME");
    e.fileName = text(*c, "FILENAME");
    e.title = text(*c, "TITLE");
    e.version = text(*c, "VERSION");
    e.date = text(*c, "DATE");
    e.author = text(*c, "AUTHOR");
    e.description = text(*c, "DESCRIPTION");
    e.icon = text(*c, "ICON");
    e.text = text(*c, "TEXT");
    e.timeInfo = text(*c, "TIMEINFO");
    e.size = number(text(*c, "SIZE"));
    // The default for an entry without NEEDCORE: the installed build is never below itself, so
    // such an entry passes the core test.
    e.needCore = s.coreBuild;
    if (e.updateTag) {
      // Read as an update tag too, for what only such an entry carries.
      try {
        // One reader serves all entries, so it is cleared first to keep the values of an earlier
        // entry out of this one.
        reader->CLEAR();
        reader->setXML(c);
        if (has(*c, "NEEDCORE")) e.needCore = reader->NEEDCORE;
        if (has(*c, "NEEDINTERFACE")) e.needInterface = reader->NEEDINTERFACE;
        e.crc = reader->CRC;
      } catch (const std::exception&) {
        if (has(*c, "NEEDCORE")) e.needCore = number(text(*c, "NEEDCORE"));
        if (has(*c, "NEEDINTERFACE")) e.needInterface = number(text(*c, "NEEDINTERFACE"));
        e.crc = number(text(*c, "CRC"));
      }
    }
    // Accepted by the extension of either name.
    const bool accepted = (!e.fileName.empty() && upper(mdl_TransferText::hPostfix(e.fileName)) == ext) ||
                          upper(mdl_TransferText::hPostfix(e.name)) == ext;
    if (!accepted) continue;
    // Names that could lead out of the component folder or the source.
    const std::string local = e.shownFile();
    if (!mdl_TransferText::hIsPlainFileName(local)) continue;
    if (e.name.empty() || e.name.find(':') != std::string::npos || e.name.find("..") != std::string::npos) continue;
    e.localFile = s.baseLocal + local;
    // Example: FILENAME "Tool" is accepted through NAME "Tool.ocx" when baseExt is "ocx". With
    // baseLocal "C:\Comp\" the local file becomes "C:\Comp\Tool.ocx" and the companion
    // "C:\Comp\Tool.Inf".
    if (mdl_TransferText::hPostfix(local).empty()) e.localFile += "." + s.baseExt;
    e.companionFile = mdl_TransferText::hNoPostfix(e.localFile) + ".Inf";
    e.source = s.baseDownload + e.name;
    index.entries.push_back(std::move(e));
  }
  return index;
}

Version split(std::string_view v) {
  Version out;
  const auto leading = [](std::string_view t) { return std::trunc(mdl_TransferText::hReadWhole(t).value); };
  const size_t first = v.find('.');
  if (first == std::string_view::npos) {
    out.major = leading(v);
    return out;
  }
  out.major = leading(v.substr(0, first));
  const std::string_view rest = v.substr(first + 1);
  const size_t second = rest.find('.');
  if (second == std::string_view::npos) {
    out.minor = leading(rest);
    return out;
  }
  out.minor = leading(rest.substr(0, second));
  out.build = mdl_TransferText::hReadWhole(rest.substr(second + 1)).value;
  return out;
}

bool fits(std::string_view pVersion, std::string_view pBase) {
  const Version a = split(pVersion);
  const Version b = split(pBase);
  // The first part that differs decides: 2.1.9 fits 2.2.0 because 1 is below 2, and the builds are
  // not compared. Equal versions fit.
  if (a.major != b.major) return a.major < b.major;
  if (a.minor != b.minor) return a.minor < b.minor;
  return a.build <= b.build;
}

}  // namespace zrv::gorvan::packageindex
