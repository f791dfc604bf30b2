// The walks over XML tag trees behind cls_XMLTag and cls_XMLTags: scanning, writing, linking,
// drawing, copying, storing, reading and releasing.
//
// Each walk keeps its own stack instead of recursing, because documents and listings come from
// outside and may be very long (100,000 siblings) or deep: the depth a walk descends is counted and
// limited to cls_XMLTag::kMaxDepth, which also ends walks over trees that code linked into a cycle.
// The NEXTTAG chain is followed in a loop at the same depth. Internal to the two classes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "classlib/data/cls_XMLTag.h"
#include "classlib/data/cls_XMLTags.h"

namespace zrv::stavik {

struct XmlTree {
  // Scanner (XmlScanner.cpp): cls_XMLTag.PARSE.
  static int32_t parse(const Ref<cls_XMLTag>& top, std::string_view text);
  // Writer (XmlWriter.cpp): cls_XMLTag.XMLDATA.
  static std::string write(const Ref<cls_XMLTag>& top, bool header, bool cr, bool indent);

  // Sets tag's PARENT, links every descendant to its tag and each NEXTTAG below or after it to none.
  static void connect(const Ref<cls_XMLTag>& tag, const Ref<cls_XMLTag>& parent);
  // TREE of a run of tags, all below parentNode.
  static void draw(const ObjectRef& tree, const std::vector<Ref<cls_XMLTag>>& tags, const ObjectRef& parentNode);
  // Exact deep copies: fresh tags for every descendant and the NEXTTAG chain; source and target
  // may overlap (the copy is made first).
  static void copyTag(cls_XMLTag& target, const cls_XMLTag& source);
  static void copyList(cls_XMLTags& target, const cls_XMLTags& source);
  // The attributes of source into target (a copy): packed ones stay packed; a list that the
  // target hands out already stays the same list and takes them.
  static void copyAttributes(cls_XMLTag& target, const cls_XMLTag& source);
  static void setAttributes(cls_XMLTag& target, const Ref<cls_Propertylist>& list, const XmlAttributes& packed);
  // The tag's attributes as a list: its own, or a fresh one made from the packed attributes
  // (for records and packages, which are written from lists).
  static Ref<cls_Propertylist> attributeList(const cls_XMLTag& tag);
  // Stored records of a tag (with its chain) and of a list, written and read in one walk.
  static void storeTag(const Ref<cls_XMLTag>& tag, const Ref<tmp_FileIO>& file);
  static void storeList(const Ref<cls_XMLTags>& list, const Ref<tmp_FileIO>& file);
  static void readTag(const Ref<cls_XMLTag>& tag, const Ref<tmp_FileIO>& file);
  static void readList(const Ref<cls_XMLTags>& list, const Ref<tmp_FileIO>& file);
  // Packages of a tag (with its chain) and back.
  static std::string packTag(const Ref<cls_XMLTag>& tag);
  static void unpackTag(const Ref<cls_XMLTag>& tag, std::string_view package);
  // Releases tags that only the caller still holds, their descendants and chains, without recursion.
  static void release(std::vector<Ref<cls_XMLTag>>& pending);
  // The same for what a dying tag owns, and for the tags of a list (which it empties).
  static void releaseOwned(cls_XMLTag& dying);
  static void releaseList(std::vector<Ref<cls_XMLTag>>& items) {
    std::vector<Ref<cls_XMLTag>> pending;
    releaseList(items, pending);
    release(pending);
  }
  // Empties a list: its tags without children or next tag go at once, the others that only the
  // list holds are moved onto pending so that they come off it in list order.
  static void releaseList(std::vector<Ref<cls_XMLTag>>& items, std::vector<Ref<cls_XMLTag>>& pending);

  // The walks behind the four above; a walk starts at a tag or at a list.
  static void storeWalk(const Ref<cls_XMLTag>& tag, const Ref<cls_XMLTags>& list, const Ref<tmp_FileIO>& file);
  static void readWalk(const Ref<cls_XMLTag>& tag, const Ref<cls_XMLTags>& list, const Ref<tmp_FileIO>& file);

  class Scanner;
  class Writer;

  // 4000 "XML.DEPTH" for walks that would go deeper than kMaxDepth.
  [[noreturn]] static void tooDeep();
};

}  // namespace zrv::stavik
