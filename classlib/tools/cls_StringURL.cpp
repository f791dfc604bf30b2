// The path tools; see cls_StringURL.h.
#include "classlib/tools/cls_StringURL.h"

#include <vector>

#include "classlib/Library.h"
#include "platform/Text.h"

namespace zrv::stavik {

// Takes Windows paths apart and builds new ones purely as text, keeping no state between calls.
// The upper-case members registered here forward to the static forms, which hold the logic. Most
// folder results rest on cutting at the last "\", so a folder has to end in "\" to count as one;
// without it, its last name is taken for a file name. Resolving and relating paths first reduce
// their inputs to folder and drive in this way and then work name by name.
ZRV_CLASS(cls_StringURL, kLibrary, ClassKind::NotCreatable, "") {
  c.method("PATH", &cls_StringURL::PATH, {"pExpression"});
  c.method("FILE", &cls_StringURL::FILE, {"pExpression"});
  c.method("POSTFIX", &cls_StringURL::POSTFIX, {"pExpression"});
  c.method("PREFIX", &cls_StringURL::PREFIX, {"pExpression"});
  c.method("NOPOSTFIX", &cls_StringURL::NOPOSTFIX, {"pExpression"});
  c.method("PATHNORM", &cls_StringURL::PATHNORM, {"pPath"});
  c.method("PATHPURE", &cls_StringURL::PATHPURE, {"pPath"});
  c.method("PATHFIRST", &cls_StringURL::PATHFIRST, {"pExpression"});
  c.method("PATHLAST", &cls_StringURL::PATHLAST, {"pExpression"});
  c.method("PATHEXCEPTLAST", &cls_StringURL::PATHEXCEPTLAST, {"pExpression"});
  c.method("DRIVE", &cls_StringURL::DRIVE, {"pExpression"});
  c.method("TRACE", &cls_StringURL::TRACE, {"pBasePath", "pTracePath"});
  c.method("RELATION", &cls_StringURL::RELATION, {"pChildPath", "pParentPath"});
}

std::string cls_StringURL::PATH(const std::string& pExpression) { return path(pExpression); }
std::string cls_StringURL::FILE(const std::string& pExpression) { return file(pExpression); }
std::string cls_StringURL::POSTFIX(const std::string& pExpression) { return postfix(pExpression); }
std::string cls_StringURL::PREFIX(const std::string& pExpression) { return prefix(pExpression); }
std::string cls_StringURL::NOPOSTFIX(const std::string& pExpression) { return noPostfix(pExpression); }
std::string cls_StringURL::PATHNORM(const std::string& pPath) { return pathNorm(pPath); }
std::string cls_StringURL::PATHPURE(const std::string& pPath) { return pathPure(pPath); }
std::string cls_StringURL::PATHFIRST(const std::string& pExpression) { return pathFirst(pExpression); }
std::string cls_StringURL::PATHLAST(const std::string& pExpression) { return pathLast(pExpression); }
std::string cls_StringURL::PATHEXCEPTLAST(const std::string& pExpression) { return pathExceptLast(pExpression); }
std::string cls_StringURL::DRIVE(const std::string& pExpression) { return drive(pExpression); }
std::string cls_StringURL::TRACE(const std::string& pBasePath, const std::string& pTracePath) {
  return trace(pBasePath, pTracePath);
}
std::string cls_StringURL::RELATION(const std::string& pChildPath, const std::string& pParentPath) {
  return relation(pChildPath, pParentPath);
}

namespace {

constexpr char kSep = '\\';
constexpr auto kNoPos = std::string_view::npos;

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The text before the last "\" (the folder part without its closing separator).
std::string_view folderPart(std::string_view x) {
  // The result is a view into the caller's text and must not outlive it. "\a" and "a" both give an
  // empty view, so callers can't tell the two apart.
  const size_t p = x.rfind(kSep);
  return p == kNoPos ? std::string_view() : x.substr(0, p);
}

// The names of a folder path ending in "\" (a leading "\" gives a first empty name).
std::vector<std::string_view> folderNames(std::string_view folder) {
  // The names are views into folder, so its text must outlive the vector. "\a\b\" gives "", "a"
  // and "b"; text behind the last "\" would be left out.
  std::vector<std::string_view> names;
  size_t start = 0;
  for (size_t p = folder.find(kSep); p != kNoPos; p = folder.find(kSep, start)) {
    names.push_back(folder.substr(start, p - start));
    start = p + 1;
  }
  return names;
}

}  // namespace

std::string cls_StringURL::path(std::string_view x) {
  // "C:\a\f.txt" gives "C:\a\". The separator is added only to a non-empty folder, so a plain file
  // name doesn't turn into a root path.
  const std::string_view before = folderPart(x);
  return before.empty() ? std::string() : std::string(before) + kSep;
}

std::string cls_StringURL::file(std::string_view x) {
  const size_t p = x.rfind(kSep);
  return std::string(p == kNoPos ? x : x.substr(p + 1));
}

std::string cls_StringURL::postfix(std::string_view x) {
  const size_t p = x.rfind('.');
  if (p == kNoPos) return std::string();
  // The last dot may belong to a folder: "C:\a.b\file" yields "b\file" here, and the "\" in it
  // shows that the file itself has no extension.
  const std::string_view ext = x.substr(p + 1);
  return ext.find(kSep) == kNoPos ? std::string(ext) : std::string();
}

std::string cls_StringURL::prefix(std::string_view x) {
  const size_t s = x.rfind(kSep);
  // The folder is cut off before the dot is searched, so dots in folder names don't matter. Only
  // the last dot counts: "a.tar.gz" gives "a.tar", and ".cfg" gives "".
  const std::string_view name = s == kNoPos ? x : x.substr(s + 1);
  const size_t p = name.rfind('.');
  return std::string(p == kNoPos ? name : name.substr(0, p));
}

std::string cls_StringURL::noPostfix(std::string_view x) { return path(x) + prefix(x); }

std::string cls_StringURL::pathNorm(std::string_view x) {
  // An empty path stays empty because adding "\" would turn "no folder" into a root.
  if (x.empty() || x.back() == kSep) return std::string(x);
  return std::string(x) + kSep;
}

std::string cls_StringURL::pathPure(std::string_view x) {
  // The closing separator goes first and emptiness is tested again, so a lone "\" becomes ""
  // without touching an empty view. Only one separator is taken at either end: "\\srv\" gives
  // "\srv".
  if (!x.empty() && x.back() == kSep) x.remove_suffix(1);
  if (!x.empty() && x.front() == kSep) x.remove_prefix(1);
  return std::string(x);
}

std::string cls_StringURL::pathFirst(std::string_view x) {
  std::string_view part = folderPart(x);
  // Skipping the drive leaves the separator behind it in front: "C:\a\b\f" becomes "\a\b" here and
  // gives "\a" in the end.
  if (const size_t colon = part.find(':'); colon != kNoPos) part.remove_prefix(colon + 1);
  // A leading "\" belongs to the name; the name ends at the next "\".
  const size_t end = part.find(kSep, part.empty() || part.front() != kSep ? 0 : 1);
  return std::string(end == kNoPos ? part : part.substr(0, end));
}

std::string cls_StringURL::pathLast(std::string_view x) {
  const std::string_view part = folderPart(x);
  // With a single level there is no further "\" and the whole folder part is the answer, so "C:\f"
  // gives "C:".
  const size_t p = part.rfind(kSep);
  return std::string(p == kNoPos ? part : part.substr(p + 1));
}

// The closing "\" has to go before the second cut, or that cut would find the same folder again:
// "C:\a\b\f" goes through "C:\a\b\" and "C:\a\b" to "C:\a\".
std::string cls_StringURL::pathExceptLast(std::string_view x) { return path(pathPure(path(x))); }

std::string cls_StringURL::drive(std::string_view x) {
  // The length test comes first because it guards both index reads. No "\" is needed after the
  // colon, so "C:f" also gives "C:".
  if (x.size() >= 2 && isDriveLetter(x[0]) && x[1] == ':') return std::string(x.substr(0, 2));
  return std::string();
}

std::string cls_StringURL::trace(std::string_view basePath, std::string_view tracePath) {
  // A bare "D:" has no "\" to end it, so the loop below would ignore it; it is answered here.
  if (tracePath.size() == 2 && isDriveLetter(tracePath[0]) && tracePath[1] == ':') return std::string(tracePath) + kSep;
  // A base without a closing "\" loses its last name here. From "C:\a\b\f.txt", the trace "..\c\"
  // leads to "C:\a\c\".
  std::string current = path(basePath);
  const std::string baseDrive = drive(basePath);
  const std::string baseRoot = baseDrive + kSep;
  // Segments are only used when a "\" ends them: the loop never sees a trailing file name.
  size_t start = 0;
  for (size_t p = tracePath.find(kSep); p != kNoPos; p = tracePath.find(kSep, start)) {
    const std::string_view segment = tracePath.substr(start, p - start);
    start = p + 1;
    // This test must stay first, since back() in the next one needs a non-empty segment. A doubled
    // "\" inside the trace also gives an empty segment and restarts at the root.
    if (segment.empty()) {
      current = baseRoot;
    } else if (segment.back() == ':') {
      current = std::string(segment) + kSep;
    } else if (segment == "..") {
      if (current.empty()) return std::string(basePath);
      // From here current is non-empty and ends in "\", which the other branches maintain, so the
      // subtraction can't wrap. For "C:\a\b\" the search finds position 4 and five characters
      // remain, "C:\a\".
      const std::string_view inner(current.data(), current.size() - 1);  // without the closing "\"
      const size_t up = inner.rfind(kSep);
      if (up != kNoPos)
        current.resize(up + 1);
      else if (!(inner.empty() || inner.back() == ':'))  // a relative single folder; roots stay
        current.clear();
    } else {
      current.append(segment);
      current.push_back(kSep);
    }
  }
  return current;
}

std::string cls_StringURL::relation(std::string_view childPath, std::string_view parentPath) {
  const std::string childFolder = path(childPath);
  const std::string parentFolder = path(parentPath);
  const std::string childDrive = drive(childFolder);
  // Two paths without a drive compare equal and go on; a drive on one side only counts as
  // different.
  if (!equalsNoCase(childDrive, drive(parentFolder))) return childFolder;
  // The views point into childFolder and parentFolder, so these must stay named locals. The
  // child's drive length fits the parent too, as the drives have just matched.
  const auto child = folderNames(std::string_view(childFolder).substr(childDrive.size()));
  const auto parent = folderNames(std::string_view(parentFolder).substr(childDrive.size()));
  // For the child folder "C:\a\b\" and the parent folder "C:\a\c\" the names "" and "a" are
  // shared, so one "..\" and "b\" follow: "..\b\". Equal folders give "".
  size_t shared = 0;
  while (shared < child.size() && shared < parent.size() && equalsNoCase(child[shared], parent[shared])) ++shared;
  std::string out;
  for (size_t i = shared; i < parent.size(); ++i) out += "..\\";
  for (size_t i = shared; i < child.size(); ++i) {
    out.append(child[i]);
    out.push_back(kSep);
  }
  return out;
}

}  // namespace zrv::stavik
