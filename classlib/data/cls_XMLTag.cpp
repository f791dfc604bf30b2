/*
 * Holds one tag of an XML tree and hands the work on whole trees (parsing, writing, copying,
 * storing, drawing, releasing) to XmlTree, passing itself as the starting tag. What stays here is
 * the tag's own state: links to parent and next tag, and the child and attribute lists made on
 * first use. Attributes live either packed or in a property list, and each access looks at the
 * list first. PATH and LEVEL climb the parent links through one shared walk that also detects
 * cycles.
 */
#include "classlib/data/cls_XMLTag.h"

#include <utility>

#include "classlib/Library.h"
#include "classlib/data/XmlTree.h"
#include "classlib/data/cls_XMLTags.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {

ZRV_CLASS(cls_XMLTag, kLibrary, ClassKind::Creatable, "") {
  c.propSet("PARENT", &cls_XMLTag::PARENT, &cls_XMLTag::setPARENT);
  c.prop("VALUE", &cls_XMLTag::VALUE, &cls_XMLTag::letVALUE);
  c.prop("SORT", &cls_XMLTag::SORT, &cls_XMLTag::letSORT);
  c.prop("NAME", &cls_XMLTag::NAME, &cls_XMLTag::letNAME);
  c.propSet("PROPERTIES", &cls_XMLTag::PROPERTIES, &cls_XMLTag::setPROPERTIES);
  c.propSet("TAGS", &cls_XMLTag::TAGS, &cls_XMLTag::setTAGS);
  c.propSet("DATA", &cls_XMLTag::DATA, ownedBy<cls_XMLTag>(&cls_XMLTag::setDATA));
  c.method("PARSE", &cls_XMLTag::PARSE, {"pContent"});
  c.method("PATH", &cls_XMLTag::PATH);
  c.method("LEVEL", &cls_XMLTag::LEVEL);
  c.method("TAGCOUNT", &cls_XMLTag::TAGCOUNT);
  c.method("TREE", &cls_XMLTag::TREE, {"pTreeViewObject", opt("pParentNode")});
  c.method("CONNECT", &cls_XMLTag::CONNECT, {opt("pNewParent")});
  c.method("INSPECT", &cls_XMLTag::INSPECT, {opt("pTitle", ""), opt("pFlags")});
  c.get("XMLDATA", &cls_XMLTag::XMLDATA,
        {opt("pInclueHeader", true), opt("pUseCR", true), opt("pUseIndentation", true)});
  c.propSet("NEXTTAG", &cls_XMLTag::NEXTTAG, &cls_XMLTag::setNEXTTAG);
  c.method("SKIPCOMMENTS", &cls_XMLTag::SKIPCOMMENTS);
  c.implements("tmp_Data");
}

namespace {

// Visits a tag and its ancestors, nearest first. Parent links are set by code too, so a cycle is
// possible: it is found (Brent's method: a checkpoint that moves at doubling distances) and
// raised instead of looping.
template <class F>
void walkUp(Ref<cls_XMLTag> t, F&& visit) {
  Ref<cls_XMLTag> checkpoint = t;
  uint64_t steps = 0, distance = 1;
  while (t) {
    visit(*t);
    t = t->PARENT();
    if (!t) break;
    if (t == checkpoint)
      raise(err::Framework, "XML.PARENT", "The parent links of the XML tags form a cycle.");
    // The checkpoint moves after 1 step, then after 2 more, then 4, so it ends up inside the cycle
    // with a distance long enough to go round it. With A and B as each other's parent it moves
    // from A to B after one step; the walk goes on to A and raises on meeting B again. By then A
    // has been visited twice, so a visitor's results are of use only when the walk returns
    // normally.
    if (++steps == distance) {
      checkpoint = t;
      distance *= 2;
      steps = 0;
    }
  }
}

// The inspector form of the dialog library; Nothing when the bridge could not make one (it has told
// the user already).
ObjectRef inspectorForm() { return mdl_Dialog::hDialog("frm_DialogXMLInspector"); }

}  // namespace

// XmlTree takes the children and the next tags apart first, because letting the members destroy
// each other would recurse once per level or chain link and could exhaust the stack.
cls_XMLTag::~cls_XMLTag() {
  if (ownsMore()) XmlTree::releaseOwned(*this);
}

Ref<cls_Propertylist> cls_XMLTag::PROPERTIES() {
  if (!properties_) {
    auto list = make<cls_Propertylist>();
    // The packed attributes are moved, not copied: from here on only the list is read, and changes
    // made through it are what attribute() sees.
    attributes_.moveTo(*list);
    properties_ = std::move(list);
  }
  return properties_;
}

void cls_XMLTag::setPROPERTIES(const Ref<cls_Propertylist>& pValue) {
  properties_ = pValue;
  // Without this, setting Nothing would bring the old parsed attributes back, since a null
  // properties_ means the packed ones count. The given list itself is kept, so its other holders
  // share later changes.
  attributes_.clear();
}

Variant cls_XMLTag::attribute(std::string_view name) const {
  // Once a list exists it alone decides: a name missing there gives Empty without a look at the
  // packed attributes.
  if (properties_) {
    const Variant* v = properties_->find(name);
    return v ? *v : Variant();
  }
  if (const auto v = attributes_.find(name)) return Variant(std::string(*v));
  return Variant();
}

Ref<cls_XMLTags> cls_XMLTag::TAGS() {
  if (!tags_) tags_ = make<cls_XMLTags>();
  return tags_;
}

void cls_XMLTag::setTAGS(const Ref<cls_XMLTags>& pValue) { tags_ = pValue; }

Variant cls_XMLTag::id() const { return data_ ? data_->ID() : Variant(); }

void cls_XMLTag::dataRead(const Ref<tmp_FileIO>& pFile) { XmlTree::readTag(selfAs<cls_XMLTag>(), pFile); }
void cls_XMLTag::dataStore(const Ref<tmp_FileIO>& pFile) { XmlTree::storeTag(selfAs<cls_XMLTag>(), pFile); }

void cls_XMLTag::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto other = std::dynamic_pointer_cast<cls_XMLTag>(objectOf(pOther));
  if (!other) raise(err::TypeMismatch);
  // The copy is exact and complete, so the companion's second pass through the package (which
  // would build the same tree again and trim blanks at the ends of values) is skipped.
  XmlTree::copyTag(*this, *other);
  pcDone = true;
}

void cls_XMLTag::dataPack(std::string& pcPackage) { pcPackage = XmlTree::packTag(selfAs<cls_XMLTag>()); }
void cls_XMLTag::dataUnpack(std::string& prPackage) { XmlTree::unpackTag(selfAs<cls_XMLTag>(), prPackage); }

int32_t cls_XMLTag::PARSE(const std::string& pContent) { return XmlTree::parse(selfAs<cls_XMLTag>(), pContent); }

std::string cls_XMLTag::PATH() const {
  // Collected from this tag upwards and joined in reverse: for c inside b inside a the names
  // arrive as c, b, a and the path reads "a\b\c\".
  std::vector<const std::string*> names;
  walkUp(std::const_pointer_cast<cls_XMLTag>(std::static_pointer_cast<const cls_XMLTag>(shared_from_this())),
         [&](const cls_XMLTag& t) { names.push_back(&t.name_); });
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    path += **it;
    path += '\\';
  }
  return path;
}

int32_t cls_XMLTag::LEVEL() const {
  int64_t level = 0;
  walkUp(std::const_pointer_cast<cls_XMLTag>(std::static_pointer_cast<const cls_XMLTag>(shared_from_this())),
         [&](const cls_XMLTag&) { ++level; });
  return level > INT32_MAX ? INT32_MAX : static_cast<int32_t>(level);
}

// Reads tags_ directly, because TAGS() would create an empty list just to count it.
int32_t cls_XMLTag::TAGCOUNT() const { return tags_ ? tags_->count() : 0; }

void cls_XMLTag::TREE(const ObjectRef& pTreeViewObject, const ObjectRef& pParentNode) {
  if (!pTreeViewObject) return;  // every step would fail, and failures are ignored
  XmlTree::draw(pTreeViewObject, {selfAs<cls_XMLTag>()}, pParentNode);
}

void cls_XMLTag::CONNECT(const Ref<cls_XMLTag>& pNewParent) { XmlTree::connect(selfAs<cls_XMLTag>(), pNewParent); }

void cls_XMLTag::INSPECT(const std::string& pTitle, const ObjectRef& /*pFlags*/) {
  const ObjectRef form = inspectorForm();
  if (!form) return;
  // The tag and title must be set before SHOW, since the modal call returns only after the dialog
  // is closed.
  dispatch::set(form, "XML", self());
  dispatch::let(form, "TITLE", Variant(pTitle));
  dispatch::invoke(form, "SHOW", int32_t{1});
}

std::string cls_XMLTag::XMLDATA(bool pInclueHeader, bool pUseCR, bool pUseIndentation) {
  return XmlTree::write(selfAs<cls_XMLTag>(), pInclueHeader, pUseCR, pUseIndentation);
}

void cls_XMLTag::setNEXTTAG(const Ref<cls_XMLTag>& pValue) {
  // Checked before anything changes, so a refused link leaves the old chain in place. With A
  // followed by B and B by C, giving A to C as its next tag walks A, B, C, meets this tag and
  // raises.
  for (const cls_XMLTag* t = pValue.get(); t; t = t->next_.get())
    if (t == this) raise(err::Framework, "XML.NEXTTAG", "A tag can't follow itself in the chain of next tags.");
  std::vector<Ref<cls_XMLTag>> old;
  if (next_) old.push_back(std::move(next_));
  next_ = pValue;
  // Released only after next_ holds the new tag. When B is cut out of A, B, C by giving C to A, C
  // belongs to the old chain as well, and the new reference keeps it alive.
  XmlTree::release(old);
}

Ref<cls_XMLTag> cls_XMLTag::SKIPCOMMENTS() {
  Ref<cls_XMLTag> t = selfAs<cls_XMLTag>();
  while (t->sort_ == ID_Tag_Comment && t->next_) t = t->next_;
  return t;
}

}  // namespace zrv::stavik
