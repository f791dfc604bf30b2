// Finds an image of an image list control ("MSComctlLib.ImageList") by its key or by its tag.
//
// FIND asks the list for the key first, with the list's own lookup (exact, case included); a key
// the list does not hold, or none given, passes on to the tag: the images are walked by position
// and the first whose tag matches is the answer, the tag compared exactly or, by default, both
// upper-cased as text. Blanks count in both. Nothing raises: a list that is no image list, Nothing,
// an empty list, or both key and tag empty give Nothing. No state; callers reach the shared
// instance as CONTROLTOOLS.IMAGELIST.
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_ControltoolsImageList : public Object {
  ZRV_OBJECT(cls_ControltoolsImageList)
 public:
  // The image found (an entry of the list's ListImages), or Nothing.
  ObjectRef FIND(const ObjectRef& pList, const std::string& pKey = "", const std::string& pTag = "",
                 bool pCaseSensitive = false);
  bool EXISTS(const ObjectRef& pList, const std::string& pKey = "", const std::string& pTag = "",
              bool pCaseSensitive = false);
};

}  // namespace zrv::stavik
