/*
 * Builds an XML listing of the files in a folder and, on request, writes description templates
 * beside them and packed copies into a target folder. DIRECTORY checks both folders, gathers and
 * thins out the names, then clears, loads and fills one tag object for each file and adds its XML
 * to the listing. Small helpers read the flags, report folder errors and move the progress
 * display. Messages run between the steps, so other code of the program can run while a listing is
 * being made.
 */
#include "classlib/components/cls_XMLTools.h"

#include <string>
#include <vector>

#include "classlib/Library.h"
#include "classlib/app/cls_Process.h"
#include "classlib/components/cls_AppUpdateTag.h"
#include "classlib/core/Services.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/cls_Propertylist.h"
#include "classlib/data/cls_XMLTags.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/SzddPack.h"
#include "classlib/tools/cls_StringURL.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_XMLTools, kLibrary, ClassKind::Creatable, "") {
  c.method("DIRECTORY", &cls_XMLTools::DIRECTORY,
           {"pSourceDir", opt("pTargetDir", ""), opt("pPattern", "*.*"), opt("pIncludeSubdirectories", false),
            opt("pPackFiles", false), opt("pExcludePackedFiles", false), opt("pShowErrors", true),
            opt("pRaiseErrors", false), opt("pProcess"), opt("pFlags")});
}

namespace {

// A name of the parameter block's MORE list counts only when its value is True.
bool listingFlag(const ObjectRef& flags, const char* name) {
  if (!flags) return false;
  // An Error from any of these calls counts as a flag that is off, so a block without a usable
  // MORE list does not stop the listing.
  try {
    const ObjectRef more = dispatch::get(flags, "MORE").toObject();
    if (!more) return false;
    Variant arg(name);
    if (!dispatch::call(more, "EXISTS", CallKind::Method, std::span<Variant>(&arg, 1)).toBool()) return false;
    const Variant value = dispatch::get(more, "PROPERTY", std::span<Variant>(&arg, 1));
    // A Boolean counts as it is, everything else by its text in any case: the text "true" switches
    // the flag on, the text "1" does not.
    return value.type() == VarType::Boolean ? value.toBool() : upper(value.toString()) == "TRUE";
  } catch (const Error&) {
    return false;
  }
}

// The two switches are independent: with both set the message comes first and the error is raised
// afterwards.
void listingFolderError(bool show, bool raiseIt, const std::string& which, const std::string& folder,
                        const char* description) {
  if (show)
    dispatch::invoke(Services::get("DIALOG"), "ERRMSG",
                     "Sie m\xFCssen einen g\xFCltigen " + which + "-Ordner w\xE4hlen! Der Ordner '" + folder +
                         "' existiert nicht oder nicht mehr!",
                     "");
  if (raiseIt) raise(err::Framework, "XMLTOOLS.DIRECTORY", description);
}

// A negative value or maximum leaves that part of the display as it is, so 0 can still be set.
void listingProgress(const Ref<cls_Process>& process, const std::string& text, double value = -1, double max = -1) {
  if (!process) return;
  auto level = process->LEVEL(-1);
  level->TEXT = text;
  if (max >= 0) level->MAX = max;
  if (value >= 0) level->VALUE = value;
  level->UPDATE();
}

void listingYield() { EventLoop::current().yield(); }

std::string listingSideFile(const std::string& file, const char* ext) {
  return cls_StringURL::noPostfix(file) + ext;
}

void writeDescriptionTemplate(const std::string& name, const std::string& version) {
  auto f = make<cls_File>();
  f->OPENURL(name, ID_FileOpen_Output, "", true, false);
  std::string lines = "TITLE = \r\nDESCRIPTION = \r\nVERSION = " + version +
                      "\r\nINTERFACE = \r\nAUTHOR =\r\nCOPYRIGHT =\r\nTEXT =\r\n";
  // A failed write ends in discard() instead of CLOSEURL, and the error goes on to the caller.
  try {
    f->STOREDIRECT(lines);
  } catch (...) {
    f->discard();
    throw;
  }
  f->CLOSEURL();
}

}  // namespace

Ref<cls_XMLTag> cls_XMLTools::DIRECTORY(const std::string& pSourceDir, const std::string& pTargetDir,
                                        const std::string& pPattern, bool pIncludeSubdirectories, bool pPackFiles,
                                        bool pExcludePackedFiles, bool pShowErrors, bool pRaiseErrors,
                                        const Ref<cls_Process>& pProcess, const ObjectRef& pFlags) {
  auto files = mdl_Global::hFile();
  const std::string target = pTargetDir.empty() ? pSourceDir : pTargetDir;
  if (pSourceDir.empty() || !files->ISPATH(pSourceDir)) {
    listingFolderError(pShowErrors, pRaiseErrors, "Quell", pSourceDir, "Source folder invalid");
    return nullptr;
  }
  if (target.empty() || !files->ISPATH(target)) {
    listingFolderError(pShowErrors, pRaiseErrors, "Ziel", target, "Target folder invalid");
    return nullptr;
  }
  const bool createInf = listingFlag(pFlags, "CREATEINF");
  const bool extractVersion = listingFlag(pFlags, "EXTRACTVERSION");
  const bool extractCrc = listingFlag(pFlags, "EXTRACTCRC");

  listingProgress(pProcess, "Durchsuche Quell-Ordner...");
  std::vector<std::string> entries;
  // The pattern is appended to the folder as it stands, so the path must end in its separator:
  // "C:\src" and "*.*" would join to "C:\src*.*".
  if (auto found = files->CONTENT(pSourceDir + (pPattern.empty() ? "*.*" : pPattern), false, pIncludeSubdirectories,
                                  true, nullptr))
    entries = found->items();
  if (pExcludePackedFiles) {
    listingProgress(pProcess, "Entferne gepackte Dateien aus Auswahl...");
    // A removed entry's place is taken by the last one, which is looked at next.
    for (size_t i = 0; i < entries.size();) {
      const std::string ext = upper(cls_StringURL::postfix(entries[i]));
      if (ext == "ZIP" || ext == "ARJ" || (!ext.empty() && ext.back() == '_')) {
        // With a.zip, b.dll, c.zip the first slot takes c.zip, which is tested and removed in
        // turn, and then b.dll, which stays. The order of the entries is therefore not kept.
        entries[i] = std::move(entries.back());
        entries.pop_back();
      } else {
        ++i;
      }
    }
  }

  auto listing = make<cls_XMLTag>();
  listing->letNAME("directory");
  listing->PROPERTIES()->add("source", Variant(pSourceDir));
  listingProgress(pProcess, "Erstelle XML-Listing", -1, static_cast<double>(entries.size()));
  listingYield();

  auto tag = make<cls_AppUpdateTag>();
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& file = entries[i];
    const std::string ext = upper(cls_StringURL::postfix(file));
    // These are the side files of other entries; without the skip, templates written by an earlier
    // run would be listed themselves.
    if (ext == "XML" || ext == "INF") continue;
    const std::string name = cls_StringURL::file(file);
    listingProgress(pProcess, "Datei " + name, static_cast<double>(i + 1));
    listingYield();

    // The tag is shared by all files, so values of the previous one must go first.
    tag->CLEAR();
    tag->LOAD(file);
    if (const std::string prepared = listingSideFile(file, ".xml"); files->EXISTS(prepared)) tag->LOAD(prepared);
    if (createInf) {
      const std::string inf = listingSideFile(file, ".inf");
      // An existing description is never overwritten. EXTRACTVERSION matters only here, so it has
      // no effect without CREATEINF.
      if (!files->EXISTS(inf))
        writeDescriptionTemplate(inf, extractVersion ? files->INFO(file, ID_FileInfo_ProductVersion).toString() : "");
    }
    if (extractCrc) tag->CRC = files->CRC(file);
    if (pPackFiles) {
      listingProgress(pProcess, "Packe " + name);
      listingYield();
      const std::string folder = target + cls_StringURL::relation(file, pSourceDir);
      files->MAKEDIR(folder, false);
      // The last character of the name gives way to "_" and is handed to the packer: "tool.dll" is
      // stored as "tool.dl_" with 'l' passed along. The tests for an empty name keep size() - 1
      // from wrapping round.
      const std::string packed = folder + name.substr(0, name.empty() ? 0 : name.size() - 1) + "_";
      const std::string bytes = files->READBINARY(file, true);
      files->STOREBINARY(packed, szdd::pack(bytes, name.empty() ? '\0' : name.back(), listingYield), true);
      tag->PACKED = true;
      tag->SIZEPACKED = files->SIZE(packed);
    }
    // Set after both loads, so these names win over whatever a prepared tag brought.
    tag->Source = name;
    tag->FILENAME = name;
    // Credentials of a prepared tag never reach the published listing.
    tag->USERNAME.clear();
    tag->PASSWORD.clear();
    listing->TAGS()->add(tag->XML());
  }
  return listing;
}

}  // namespace zrv::stavik
