// The path tools: parts of Windows paths and paths resolved against or related to others.
#include "classlib/tools/cls_StringURL.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zrv::stavik;

namespace {

using Url = cls_StringURL;

// One row of the table. All the part functions share this signature, so a single loop can run them
// through a pointer; the name serves only the failure message.
struct PartCase {
  std::string (*fn)(std::string_view);
  const char* name;
  const char* in;
  const char* expected;
};

// The last "\" divides folder from file name, and only a dot behind it starts a postfix: "a.b\c"
// has none, because its dot belongs to the folder. PATH keeps its closing "\", so PATH and FILE
// joined give the input again: "C:\a\" and "b.txt".
TEST(StringURL, Parts) {
  // Some results differ in their leading part. PATHFIRST drops a drive but keeps the "\" before
  // the folder, so "C:\pub\docs\x" gives "\pub". PATHEXCEPTLAST keeps a drive, "C:\pub\", but
  // without one it drops the leading "\" and gives "pub\". DRIVE wants a letter before the colon,
  // so "1:" is none.
  const PartCase cases[] = {
      {Url::path, "PATH", "\\a.txt", ""},
      {Url::path, "PATH", "OLD\\x.txt", "OLD\\"},
      {Url::path, "PATH", "C:\\x\\", "C:\\x\\"},
      {Url::path, "PATH", "C:\\a\\b.txt", "C:\\a\\"},
      {Url::path, "PATH", "a.txt", ""},
      {Url::path, "PATH", "a/b.txt", ""},  // "/" is no separator
      {Url::path, "PATH", "", ""},
      {Url::file, "FILE", "C:\\x\\", ""},
      {Url::file, "FILE", "C:\\a\\b.txt", "b.txt"},
      {Url::file, "FILE", "a/b", "a/b"},
      {Url::postfix, "POSTFIX", "a.b\\c", ""},
      {Url::postfix, "POSTFIX", "x.TXT", "TXT"},
      {Url::postfix, "POSTFIX", "a.b.txt", "txt"},
      {Url::postfix, "POSTFIX", "abc", ""},
      {Url::postfix, "POSTFIX", "C:\\a.b\\c.d", "d"},
      {Url::prefix, "PREFIX", "C:\\t\\ZRV_Tool.exe", "ZRV_Tool"},
      {Url::prefix, "PREFIX", "a.b.txt", "a.b"},
      {Url::prefix, "PREFIX", "C:\\a.b\\c", "c"},
      {Url::prefix, "PREFIX", "noext", "noext"},
      {Url::prefix, "PREFIX", "", ""},
      {Url::noPostfix, "NOPOSTFIX", "C:\\t\\x.exe", "C:\\t\\x"},
      {Url::noPostfix, "NOPOSTFIX", "C:\\a.b\\c", "C:\\a.b\\c"},
      {Url::noPostfix, "NOPOSTFIX", "a.b.txt", "a.b"},
      {Url::noPostfix, "NOPOSTFIX", "", ""},
      {Url::pathNorm, "PATHNORM", "", ""},
      {Url::pathNorm, "PATHNORM", "a", "a\\"},
      {Url::pathNorm, "PATHNORM", "a\\", "a\\"},
      {Url::pathPure, "PATHPURE", "\\a\\", "a"},
      {Url::pathPure, "PATHPURE", "\\\\a\\\\", "\\a\\"},  // one at each end only
      {Url::pathPure, "PATHPURE", "\\", ""},
      {Url::pathPure, "PATHPURE", "", ""},
      {Url::pathFirst, "PATHFIRST", "Lokal\\a\\b.txt", "Lokal"},
      {Url::pathFirst, "PATHFIRST", "\\pub\\docs\\x", "\\pub"},
      {Url::pathFirst, "PATHFIRST", "C:\\pub\\docs\\x", "\\pub"},
      {Url::pathFirst, "PATHFIRST", "domain\\computer", "domain"},
      {Url::pathFirst, "PATHFIRST", "a\\b\\", "a"},
      {Url::pathFirst, "PATHFIRST", "a.txt", ""},
      {Url::pathFirst, "PATHFIRST", "C:\\a.txt", ""},
      {Url::pathLast, "PATHLAST", "\\pub\\docs\\", "docs"},
      {Url::pathLast, "PATHLAST", "\\pub\\docs\\a.txt", "docs"},
      {Url::pathLast, "PATHLAST", "a.txt", ""},
      {Url::pathLast, "PATHLAST", "\\a.txt", ""},
      {Url::pathExceptLast, "PATHEXCEPTLAST", "\\pub\\docs\\", "pub\\"},
      {Url::pathExceptLast, "PATHEXCEPTLAST", "\\docs\\", ""},
      {Url::pathExceptLast, "PATHEXCEPTLAST", "C:\\pub\\docs\\a.txt", "C:\\pub\\"},
      {Url::drive, "DRIVE", "C:\\x", "C:"},
      {Url::drive, "DRIVE", "d:", "d:"},
      {Url::drive, "DRIVE", "\\x", ""},
      {Url::drive, "DRIVE", "1:\\x", ""},
      {Url::drive, "DRIVE", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.fn(c.in), c.expected) << c.name << "(\"" << c.in << "\")";
}

// The trace is applied to the base's folder segment by segment: ".." takes the last folder away, a
// name is added. From "C:\a\b\" the trace "..\c\..\d\" leads over "C:\a\", "C:\a\c\" and "C:\a\"
// to "C:\a\d\".
TEST(StringURL, Trace) {
  // In the row with four "..", two already reach "C:\" and the other two change nothing, so the
  // drive is never lost. A base without any folder has no such root: there ".." gives back the
  // base with its file name, while a plain name replaces it.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"C:\\a\\b\\", "..\\", "C:\\a\\"},
      {"C:\\a\\b\\", "x\\y\\", "C:\\a\\b\\x\\y\\"},
      {"C:\\a\\b\\f.txt", "x\\", "C:\\a\\b\\x\\"},  // against the base's folder
      {"C:\\a\\b\\", "x\\file.txt", "C:\\a\\b\\x\\"},  // a last segment without "\" is dropped
      {"C:\\a\\b\\", "\\x\\", "C:\\x\\"},             // a leading "\": the base drive's root
      {"C:\\a\\b\\", "D:", "D:\\"},                   // a drive alone: its root
      {"C:\\a\\b\\", "D:\\x\\", "D:\\x\\"},
      {"C:\\a\\b\\", "..\\..\\..\\..\\", "C:\\"},  // a root stays a root
      {"C:\\a\\b\\", "..\\c\\..\\d\\", "C:\\a\\d\\"},
      {"C:\\a\\b\\", "", "C:\\a\\b\\"},
      {"\\pub\\", "\\docs\\", "\\docs\\"},
      {"rel.txt", "..\\", "rel.txt"},  // nothing to go up from: the base unchanged
      {"rel.txt", "x\\", "x\\"},
  };
  cls_StringURL url;
  for (const auto& [base, trace, expected] : cases)
    EXPECT_EQ(url.TRACE(base, trace), expected) << "TRACE(\"" << base << "\", \"" << trace << "\")";
}

// The child's file name is dropped and the leading folders both paths share are cut. Each folder
// left in the parent gives one "..\", then the child's remaining folders follow. For
// "C:\p\x\f.txt" and "C:\p\y\" that leaves "y" and "x", so "..\x\". TRACE goes the other way: from
// "C:\p\y\" this leads to "C:\p\x\".
TEST(StringURL, Relation) {
  // Shared folders are compared without regard to case, but the result keeps the child's spelling.
  // No chain of "..\" leads to another drive, so there the result is an absolute path, which TRACE
  // accepts as well.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"C:\\p\\a\\b\\f.txt", "C:\\p\\", "a\\b\\"},
      {"C:\\p\\f.txt", "C:\\p\\", ""},
      {"C:\\p\\x\\f.txt", "C:\\p\\y\\", "..\\x\\"},
      {"C:\\a\\f.txt", "C:\\a\\b\\c\\", "..\\..\\"},
      {"C:\\P\\A\\f", "c:\\p\\", "A\\"},        // names without regard to case
      {"D:\\x\\f.txt", "C:\\x\\", "D:\\x\\"},  // other drive: the child's whole folder
      {"\\src\\bin\\app.dll", "\\src\\", "bin\\"},
  };
  cls_StringURL url;
  for (const auto& [child, parent, expected] : cases)
    EXPECT_EQ(url.RELATION(child, parent), expected) << "RELATION(\"" << child << "\", \"" << parent << "\")";
}

}  // namespace
