// One element of an XML tree in memory, with the library's own small XML scanner (PARSE) and
// writer (XMLDATA).
//
// Update tags, update listings and component package indexes travel as XML texts; programs build
// and read them as trees of cls_XMLTag: a name, a kind (SORT), a text value, the attributes as a
// cls_Propertylist, the children as a cls_XMLTags, a back link to the parent and, for the tags at
// the top of a parsed document (declaration, empty elements, root), a link to the next one. The
// scanner knows elements, attributes, text and "<?...?>" declarations; it passes over comments,
// a document type and, inside elements, processing instructions, and knows nothing of CDATA or
// namespaces. Names and attribute values are decoded through the internet service's HTML2TEXT;
// element text is kept as written, without blanks and line breaks.
//
// Documents come from the network, so nothing here recurses over the tree: parsing, writing,
// copying, storing, drawing and releasing walk it with explicit stacks, and nesting deeper than
// kMaxDepth levels is refused with an error of its own ("XML.PARSE" "Can't parse XML file.
// Nesting too deep" when parsing, "XML.DEPTH" elsewhere). XMLDATA writes "&", "<", ">" and the
// double quote in names and attribute values as entities, which PARSE decodes, so every value
// comes back as it was set; element text is written as it is.
//
// Ownership: a tag owns its PROPERTIES, its TAGS (and through them its children) and its NEXTTAG;
// PARENT is a weak link that reads Nothing once the parent is gone. Companions (DATA) and the
// attribute and child lists are created on first use. Parsed attributes stay packed
// (XmlAttributes) until PROPERTIES is asked for; then they become the list's property objects,
// and from there on the list is what the tag holds. The tags and child lists PARSE makes share
// memory chunks of the parse (XmlArena); each stays a shared object like any other, and a chunk
// goes when the last tag made in it does. Stored record and package: docs/FORMATS.md ("XML").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "classlib/data/DataOwner.h"
#include "classlib/data/XmlAttributes.h"
#include "classlib/data/cls_Propertylist.h"

namespace zrv::stavik {

class cls_XMLTags;
struct XmlTree;

enum enm_XMLTagSort : int32_t {
  ID_Tag_Normal = 0,   // an element with content and a closing tag
  ID_Tag_Closed = 1,   // an empty-element tag ("<a/>")
  ID_Tag_Comment = 2,  // a declaration ("<?xml ...?>"), never written
};

class cls_XMLTag : public Object, public DataOwner {
  ZRV_OBJECT(cls_XMLTag)
 public:
  // Deepest nesting of elements that parsing, writing, copying and storing follow.
  static constexpr int32_t kMaxDepth = 1000;

  cls_XMLTag() = default;
  ~cls_XMLTag() override;

  Ref<cls_XMLTag> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_XMLTag>& pValue) { parent_ = pValue; }
  const std::string& VALUE() const noexcept { return value_; }
  void letVALUE(const std::string& pValue) { value_ = pValue; }
  int32_t SORT() const noexcept { return sort_; }
  void letSORT(int32_t pValue) { sort_ = pValue; }
  const std::string& NAME() const noexcept { return name_; }
  void letNAME(const std::string& pValue) { name_ = pValue; }
  // Created on first access, holding the attributes parsed so far.
  Ref<cls_Propertylist> PROPERTIES();
  void setPROPERTIES(const Ref<cls_Propertylist>& pValue);
  Ref<cls_XMLTags> TAGS();
  void setTAGS(const Ref<cls_XMLTags>& pValue);
  // DATA (get, set): the persistence companion, created on first access (DataOwner).

  // Reads XML text into this tag: the 1-based position just after the ">" that ends the element,
  // or 0 when the text ends inside its content. Raises 4000 "XML.PARSE" for malformed text; what
  // was read before the error stays.
  int32_t PARSE(const std::string& pContent);
  // The names from the top-level ancestor down to this tag, each followed by "\".
  std::string PATH() const;
  // 1 without parent, else the parent's LEVEL + 1.
  int32_t LEVEL() const;
  int32_t TAGCOUNT() const;
  // Adds the tag, its attributes, its descendants and its NEXTTAG to a tree (tmp_TreeNodes, or
  // late-bound Nodes.Add); failures of the tree are ignored.
  void TREE(const ObjectRef& pTreeViewObject, const ObjectRef& pParentNode = nullptr);
  // Sets PARENT, links every descendant to its tag and NEXTTAG (and its chain) to none.
  void CONNECT(const Ref<cls_XMLTag>& pNewParent = nullptr);
  // Opens the XML inspector dialog of the dialog library on this tag, modally; when the dialog
  // bridge makes no form it returns without showing anything (pFlags is ignored).
  void INSPECT(const std::string& pTitle = "", const ObjectRef& pFlags = nullptr);
  std::string XMLDATA(bool pInclueHeader = true, bool pUseCR = true, bool pUseIndentation = true);
  Ref<cls_XMLTag> NEXTTAG() const { return next_; }
  // Raises 4000 "XML.NEXTTAG" when the new chain would lead back to this tag.
  void setNEXTTAG(const Ref<cls_XMLTag>& pValue);
  // The first tag of the NEXTTAG chain from this one whose SORT is not 2; the last one when all are.
  Ref<cls_XMLTag> SKIPCOMMENTS();

  // C++ callers: DATA.ID without creating the companion (Empty while there is none), an
  // attribute's value without creating the attribute list (Empty when there is none), and the
  // child list without creating it (null while never used).
  Variant id() const;
  Variant attribute(std::string_view name) const;
  const Ref<cls_XMLTags>& tags() const noexcept { return tags_; }
  // A name or attribute value as XMLDATA writes it ("&", "<", ">" and the double quote as
  // entities), for writers of their own XML texts that PARSE must read back unchanged.
  static std::string escaped(std::string_view pText);

 private:
  friend struct XmlTree;
  // Whether the tag holds children or a next tag, which are released without recursion before
  // it goes.
  bool ownsMore() const noexcept { return next_ || tags_; }
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override { pcNewInstance = make<cls_XMLTag>(); }

  std::string name_;
  std::string value_;
  int32_t sort_ = ID_Tag_Normal;
  WeakLink<cls_XMLTag> parent_;
  Ref<cls_Propertylist> properties_;
  XmlAttributes attributes_;  // packed while properties_ is null
  Ref<cls_XMLTags> tags_;
  Ref<cls_XMLTag> next_;
};

}  // namespace zrv::stavik
