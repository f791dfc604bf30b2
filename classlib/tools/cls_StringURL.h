// The path tools (the URL member of the string services): folder, file name, extension and drive
// of a Windows path, and paths resolved against or related to other paths.
//
// Only "\" separates ("/" is an ordinary character) and nothing touches the file system: these
// are text operations on the framework's Windows paths, so they raise nothing. TRACE and RELATION
// build paths from whatever they are given; a caller that must stay inside a folder has to check
// the result itself.
#pragma once

#include <string>
#include <string_view>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_StringURL : public Object {
  ZRV_OBJECT(cls_StringURL)
 public:
  // The text before the last "\" plus one "\"; "" without "\" or when nothing stands before it.
  std::string PATH(const std::string& pExpression);
  // The text after the last "\" (the whole text without one).
  std::string FILE(const std::string& pExpression);
  // The text after the last "." without the dot; "" when there is none or it holds a "\".
  std::string POSTFIX(const std::string& pExpression);
  // The file name (FILE) before its last "." (the whole name without one).
  std::string PREFIX(const std::string& pExpression);
  // PATH followed by PREFIX.
  std::string NOPOSTFIX(const std::string& pExpression);
  // The path with a closing "\" ("" stays "").
  std::string PATHNORM(const std::string& pPath);
  // The path without one closing and then one leading "\".
  std::string PATHPURE(const std::string& pPath);
  // The first folder name of the folder part (a leading "\" kept).
  std::string PATHFIRST(const std::string& pExpression);
  // The last folder name of the folder part.
  std::string PATHLAST(const std::string& pExpression);
  // The parent folder: PATH(PATHPURE(PATH(x))).
  std::string PATHEXCEPTLAST(const std::string& pExpression);
  // The drive letter with its colon ("C:"), "" when the path has none.
  std::string DRIVE(const std::string& pExpression);
  // pTracePath resolved against the folder of pBasePath (see trace).
  std::string TRACE(const std::string& pBasePath, const std::string& pTracePath);
  // The child's folder relative to the parent's folder (see relation).
  std::string RELATION(const std::string& pChildPath, const std::string& pParentPath);

  // Direct forms of the members above.
  static std::string path(std::string_view x);
  static std::string file(std::string_view x);
  static std::string postfix(std::string_view x);
  static std::string prefix(std::string_view x);
  static std::string noPostfix(std::string_view x);
  static std::string pathNorm(std::string_view x);
  static std::string pathPure(std::string_view x);
  static std::string pathFirst(std::string_view x);
  static std::string pathLast(std::string_view x);
  static std::string pathExceptLast(std::string_view x);
  static std::string drive(std::string_view x);
  // A trace of a letter and ":" alone gives that drive's root. Otherwise the trace is read
  // segment by segment, using only segments that a "\" ends: a segment ending in ":" restarts at
  // that drive's root, ".." goes one folder up (a root stays a root), an empty segment (a leading
  // "\") goes to the root of the base's drive ("\" when the base has no drive) and any other
  // segment is appended. ".." with no folder left to leave gives the base path unchanged.
  static std::string trace(std::string_view basePath, std::string_view tracePath);
  // "..\" for every folder of the parent's folder that the child's folder does not share, then the
  // child's remaining folder names each followed by "\"; names compared without regard to case.
  // On different drives the child's whole folder path.
  static std::string relation(std::string_view childPath, std::string_view parentPath);
};

}  // namespace zrv::stavik
