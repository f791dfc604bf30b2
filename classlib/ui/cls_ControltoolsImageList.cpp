/*
 * Looks up an entry of an image list in two passes, by key and then by tag, and turns a failed
 * access into an empty result. The list is reached by member name through dispatch, so its type is
 * not needed here. EXISTS runs the same search as FIND and only tests the outcome.
 */
#include "classlib/ui/cls_ControltoolsImageList.h"

#include "classlib/Library.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_ControltoolsImageList, kLibrary, ClassKind::Creatable, "") {
  c.method("FIND", &cls_ControltoolsImageList::FIND,
           {"pList", opt("pKey", ""), opt("pTag", ""), opt("pCaseSensitive", false)});
  c.method("EXISTS", &cls_ControltoolsImageList::EXISTS,
           {"pList", opt("pKey", ""), opt("pTag", ""), opt("pCaseSensitive", false)});
}

namespace {

// Whether an image's tag matches. A tag that cannot be read as text matches nothing.
bool imageTagMatches(const Variant& tag, const std::string& wanted, bool caseSensitive) {
  // The exact comparison accepts only a tag that holds a string: a numeric tag 5 does not equal
  // "5" here, while the branch below converts it to text first.
  if (caseSensitive) return tag.isString() && tag.toString() == wanted;
  try {
    return upper(tag.toString()) == upper(wanted);
  } catch (const Error&) {
    return false;
  }
}

}  // namespace

ObjectRef cls_ControltoolsImageList::FIND(const ObjectRef& pList, const std::string& pKey, const std::string& pTag,
                                          bool pCaseSensitive) {
  if (!pList || (pKey.empty() && pTag.empty())) return nullptr;
  ObjectRef images;
  try {
    images = dispatch::get(pList, "ListImages").toObject();
  } catch (const Error&) {
    return nullptr;
  }
  if (!pKey.empty()) {
    try {
      std::vector<Variant> key{Variant(pKey)};
      if (ObjectRef image = dispatch::get(images, "Item", key).toObject()) return image;
    } catch (const Error&) {  // no image under that key: the tag decides
    }
  }
  if (pTag.empty()) return nullptr;
  // One guard spans the whole walk: an entry that cannot be read ends the search with no result,
  // and later entries are not tried.
  try {
    const int32_t count = dispatch::get(images, "Count").toLong();
    for (int32_t i = 1; i <= count; ++i) {
      std::vector<Variant> position{Variant(i)};
      const ObjectRef image = dispatch::get(images, "Item", position).toObject();
      if (imageTagMatches(dispatch::get(image, "Tag"), pTag, pCaseSensitive)) return image;
    }
  } catch (const Error&) {
  }
  return nullptr;
}

bool cls_ControltoolsImageList::EXISTS(const ObjectRef& pList, const std::string& pKey, const std::string& pTag,
                                       bool pCaseSensitive) {
  return FIND(pList, pKey, pTag, pCaseSensitive) != nullptr;
}

}  // namespace zrv::stavik
