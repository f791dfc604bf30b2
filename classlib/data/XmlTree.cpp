// Linking, drawing, copying, storing, reading, packing and releasing XML tag trees; see XmlTree.h.
#include "classlib/data/XmlTree.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/ThreadExit.h"
#include "platform/forms/TreeNodes.h"
#include "classlib/data/mdl_package.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace zrv::stavik {
namespace {

using TagRef = Ref<cls_XMLTag>;

// What a tag without attribute list stores and packs: the form of an empty list, made once.
const Ref<cls_Propertylist>& emptyProperties() {
  thread_local ThreadObject<Ref<cls_Propertylist>> empty;
  if (!*empty) *empty = make<cls_Propertylist>();
  return *empty;
}
const std::string& emptyPropertiesPackage() {
  thread_local const std::string package = emptyProperties()->DATA()->PACKAGE();
  return package;
}
const std::string& emptyTagsPackage() {
  thread_local const std::string package = make<cls_XMLTags>()->DATA()->PACKAGE();
  return package;
}

Ref<cls_Propertylist> listOf(const XmlAttributes& packed) {
  auto list = make<cls_Propertylist>();
  XmlAttributes copy = packed;
  copy.moveTo(*list);
  return list;
}

Ref<cls_Propertylist> copyOf(const Ref<cls_Propertylist>& list) {
  auto copy = make<cls_Propertylist>();
  copy->DATA()->COPY(list);
  return copy;
}

void checkDepth(int32_t depth) {
  if (depth > cls_XMLTag::kMaxDepth) XmlTree::tooDeep();
}

void storeOne(tmp_FileIO& file, Variant value) {
  Variant item[] = {std::move(value)};
  file.STORE(item);
}

// A fresh copy of a tag, its descendants and its NEXTTAG chain. Identifiers of tags are not
// copied (neither their record nor their package holds one); those of the lists are.
TagRef cloneTree(const cls_XMLTag& source) {
  struct Work {
    const cls_XMLTag* from;
    cls_XMLTag* to;
    int32_t depth;
  };
  TagRef root = make<cls_XMLTag>();
  std::vector<Work> work{{&source, root.get(), 1}};
  while (!work.empty()) {
    const Work w = work.back();
    work.pop_back();
    const cls_XMLTag& from = *w.from;
    cls_XMLTag& to = *w.to;
    to.letNAME(from.NAME());
    to.letVALUE(from.VALUE());
    to.letSORT(from.SORT());
    XmlTree::copyAttributes(to, from);
    if (const auto& list = from.tags()) {
      auto& copy = *to.TAGS();
      if (const Variant id = list->id(); !id.isEmpty()) copy.DATA()->letID(id);
      if (!list->items().empty()) checkDepth(w.depth + 1);
      const TagRef self = std::static_pointer_cast<cls_XMLTag>(to.shared_from_this());
      for (const auto& child : list->items()) {
        auto c = make<cls_XMLTag>();
        c->setPARENT(self);
        copy.append(c);
        work.push_back({child.get(), c.get(), w.depth + 1});
      }
    }
    if (const TagRef next = from.NEXTTAG()) {
      auto n = make<cls_XMLTag>();
      to.setNEXTTAG(n);
      work.push_back({next.get(), n.get(), w.depth});
    }
  }
  return root;
}

// The version test of a tag record: texts from "1.0" to "1.1".
bool readableTagVersion(const std::string& v) { return v >= "1.0" && v <= "1.1"; }

// Adds one node through the tree's own interface or, for a control without it, late-bound
// through Nodes.Add; any failure gives Nothing.
ObjectRef addNode(const ObjectRef& tree, const ObjectRef& parent, const std::string& text, const char* image,
                  const char* selectedImage) {
  try {
    if (auto nodes = std::dynamic_pointer_cast<tmp_TreeNodes>(tree))
      return nodes->ADDNODE(parent, "", text, image, selectedImage);
    ObjectRef nodes = dispatch::get(tree, "Nodes").toObject();
    Variant args[] = {parent ? Variant(parent) : Variant::missing(),
                      parent ? Variant(int32_t{4}) : Variant::missing(),
                      Variant::missing(),
                      Variant(text),
                      Variant(image),
                      Variant(selectedImage)};
    const Variant node = dispatch::call(nodes, "Add", CallKind::Method, args);
    return node.isObject() ? node.objectRef() : nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

void XmlTree::tooDeep() {
  raise(err::Framework, "XML.DEPTH",
        "The XML tree is nested more than " + std::to_string(cls_XMLTag::kMaxDepth) + " levels deep.");
}

void XmlTree::connect(const TagRef& tag, const TagRef& parent) {
  tag->parent_ = parent;
  std::vector<std::pair<cls_XMLTag*, int32_t>> work{{tag.get(), 1}};
  while (!work.empty()) {
    auto [t, depth] = work.back();
    work.pop_back();
    if (t->tags_ && !t->tags_->items_.empty()) {
      checkDepth(depth + 1);
      const TagRef self = std::static_pointer_cast<cls_XMLTag>(t->shared_from_this());
      // Each child is visited once: only those with something below or after them are walked
      // again, so a long list of leaves is not brought back from memory a second time.
      for (const auto& child : t->tags_->items_) {
        child->parent_ = self;
        if ((child->tags_ && !child->tags_->items_.empty()) || child->next_) work.emplace_back(child.get(), depth + 1);
      }
    }
    if (t->next_) {
      t->next_->parent_.reset();
      work.emplace_back(t->next_.get(), depth);
    }
  }
}

void XmlTree::draw(const ObjectRef& tree, const std::vector<TagRef>& tags, const ObjectRef& parentNode) {
  struct Work {
    TagRef tag;
    ObjectRef parentNode;
    int32_t depth;
  };
  std::vector<Work> work;
  for (auto it = tags.rbegin(); it != tags.rend(); ++it) work.push_back({*it, parentNode, 1});
  while (!work.empty()) {
    Work w = std::move(work.back());
    work.pop_back();
    const cls_XMLTag& tag = *w.tag;
    ObjectRef node = addNode(tree, w.parentNode, tag.name_, "tag.closed", "tag.open");
    if (tag.properties_) {
      for (const auto& p : tag.properties_->items()) {
        std::string text;
        try {
          text = p->NAME() + " = " + p->value().toString();
        } catch (const std::exception&) {
          continue;  // a value without text form: this step fails quietly
        }
        addNode(tree, node, text, "property", "property");
      }
    }
    tag.attributes_.forEach([&](std::string_view name, std::string_view value) {
      std::string text;
      text.append(name).append(" = ").append(value);
      addNode(tree, node, text, "property", "property");
    });
    if (tag.next_) work.push_back({tag.next_, nullptr, w.depth});
    if (tag.tags_ && w.depth < cls_XMLTag::kMaxDepth) {
      const auto& items = tag.tags_->items_;
      for (auto it = items.rbegin(); it != items.rend(); ++it) work.push_back({*it, node, w.depth + 1});
    }
  }
}

Ref<cls_Propertylist> XmlTree::attributeList(const cls_XMLTag& tag) {
  if (tag.properties_) return tag.properties_;
  if (tag.attributes_.empty()) return emptyProperties();
  return listOf(tag.attributes_);
}

void XmlTree::copyAttributes(cls_XMLTag& target, const cls_XMLTag& source) {
  setAttributes(target, source.properties_ ? copyOf(source.properties_) : nullptr, source.attributes_);
}

void XmlTree::setAttributes(cls_XMLTag& target, const Ref<cls_Propertylist>& list, const XmlAttributes& packed) {
  if (target.properties_) {
    // A list that the target hands out already stays its list and takes the new attributes.
    target.properties_->DATA()->COPY(list ? list : listOf(packed));
  } else if (list) {
    target.properties_ = list;
    target.attributes_.clear();
  } else {
    target.attributes_ = packed;
  }
}

void XmlTree::copyTag(cls_XMLTag& target, const cls_XMLTag& source) {
  // Copies first, then assignment, so a tag may be copied from its own descendant or ancestor.
  std::string name = source.name_, value = source.value_;
  const int32_t sort = source.sort_;
  const Ref<cls_Propertylist> props = source.properties_ ? copyOf(source.properties_) : nullptr;
  const XmlAttributes packed = source.attributes_;
  std::vector<TagRef> children;
  Variant listId;
  if (source.tags_) {
    listId = source.tags_->id();
    children.reserve(source.tags_->items_.size());
    for (const auto& child : source.tags_->items_) children.push_back(cloneTree(*child));
  }
  TagRef next = source.next_ ? cloneTree(*source.next_) : nullptr;

  target.name_ = std::move(name);
  target.value_ = std::move(value);
  target.sort_ = sort;
  setAttributes(target, props, packed);
  if (source.tags_ || target.tags_) {
    cls_XMLTags& list = *target.TAGS();
    if (list.data_ || !listId.isEmpty()) list.DATA()->letID(listId);
    list.clearItems();
    const TagRef self = std::static_pointer_cast<cls_XMLTag>(target.shared_from_this());
    for (auto& c : children) c->parent_ = self;
    list.items_ = std::move(children);
  }
  std::vector<TagRef> old;
  if (target.next_) old.push_back(std::move(target.next_));
  target.next_ = std::move(next);
  release(old);
}

void XmlTree::copyList(cls_XMLTags& target, const cls_XMLTags& source) {
  const Variant id = source.id();
  std::vector<TagRef> copies;
  copies.reserve(source.items_.size());
  for (const auto& tag : source.items_) copies.push_back(cloneTree(*tag));
  if (target.data_ || !id.isEmpty()) target.DATA()->letID(id);
  target.clearItems();
  target.items_ = std::move(copies);
}

// ---- stored records ------------------------------------------------------------------------
//
// Tag, version "1.1": version, VALUE, SORT (Long), NAME, the PROPERTIES record, the TAGS record,
// next-tag flag (Integer 0/1), the NEXTTAG record when the flag is 1.
// List, version "1.0": version, DATA.ID, has-items (Boolean), and when True the count (Long) and
// each tag's record.

void XmlTree::storeTag(const TagRef& tag, const Ref<tmp_FileIO>& file) { storeWalk(tag, nullptr, file); }
void XmlTree::storeList(const Ref<cls_XMLTags>& list, const Ref<tmp_FileIO>& file) { storeWalk(nullptr, list, file); }
void XmlTree::readTag(const TagRef& tag, const Ref<tmp_FileIO>& file) { readWalk(tag, nullptr, file); }
void XmlTree::readList(const Ref<cls_XMLTags>& list, const Ref<tmp_FileIO>& file) { readWalk(nullptr, list, file); }

void XmlTree::storeWalk(const TagRef& tag, const Ref<cls_XMLTags>& list, const Ref<tmp_FileIO>& file) {
  enum class Step { Tag, List, TagTail };
  struct Work {
    Step step;
    TagRef tag;              // Tag, TagTail; for List the owning tag (may be null)
    Ref<cls_XMLTags> list;   // List (null: an empty list that was never created)
    int32_t depth;
  };
  std::vector<Work> work;
  if (tag)
    work.push_back({Step::Tag, tag, nullptr, 1});
  else
    work.push_back({Step::List, nullptr, list, 0});
  tmp_FileIO& f = *file;
  while (!work.empty()) {
    Work w = std::move(work.back());
    work.pop_back();
    switch (w.step) {
      case Step::Tag: {
        const cls_XMLTag& t = *w.tag;
        storeOne(f, Variant("1.1"));
        storeOne(f, Variant(t.value_));
        storeOne(f, Variant(t.sort_));
        storeOne(f, Variant(t.name_));
        attributeList(t)->DATA()->STORE(file);
        Ref<cls_XMLTags> children = t.tags_;
        work.push_back({Step::TagTail, w.tag, nullptr, w.depth});
        work.push_back({Step::List, w.tag, std::move(children), w.depth});
        break;
      }
      case Step::List: {
        const int32_t n = w.list ? w.list->count() : 0;
        storeOne(f, Variant("1.0"));
        storeOne(f, w.list ? w.list->id() : Variant());
        storeOne(f, Variant(n > 0));
        if (n > 0) {
          storeOne(f, Variant(n));
          checkDepth(w.depth + 1);
          const auto& items = w.list->items_;
          for (auto it = items.rbegin(); it != items.rend(); ++it) work.push_back({Step::Tag, *it, nullptr, w.depth + 1});
        }
        break;
      }
      case Step::TagTail: {
        const TagRef next = w.tag->next_;
        storeOne(f, Variant(next ? int16_t{1} : int16_t{0}));
        if (next) work.push_back({Step::Tag, next, nullptr, w.depth});
        break;
      }
    }
  }
}

void XmlTree::readWalk(const TagRef& tag, const Ref<cls_XMLTags>& list, const Ref<tmp_FileIO>& file) {
  enum class Step { Tag, List, Children, TagTail };
  struct Work {
    Step step;
    TagRef tag;             // Tag, TagTail; for List and Children the owning tag (may be null)
    Ref<cls_XMLTags> list;  // List, Children
    int32_t depth;
    int32_t left = 0;       // Children: tags still to read
    bool chained = false;   // TagTail: the record has the next-tag flag
  };
  std::vector<Work> work;
  if (tag)
    work.push_back({Step::Tag, tag, nullptr, 1});
  else
    work.push_back({Step::List, nullptr, list, 0});
  tmp_FileIO& f = *file;
  while (!work.empty()) {
    Work w = std::move(work.back());
    work.pop_back();
    switch (w.step) {
      case Step::Tag: {
        cls_XMLTag& t = *w.tag;
        const std::string version = f.READFNC().toString();
        if (!readableTagVersion(version)) break;  // unknown version: the tag stays as it was
        std::string value = f.READFNC().toString();
        const int32_t sort = f.READFNC().toLong();
        std::string name = f.READFNC().toString();
        t.value_ = std::move(value);
        t.sort_ = sort;
        t.name_ = std::move(name);
        t.PROPERTIES()->DATA()->READ(file);
        work.push_back({Step::TagTail, w.tag, nullptr, w.depth, 0, version >= "1.1"});
        work.push_back({Step::List, w.tag, t.TAGS(), w.depth});
        break;
      }
      case Step::List: {
        cls_XMLTags& l = *w.list;
        l.clearItems();
        if (upper(f.READFNC().toString()) != "1.0") break;  // unknown version: the list stays empty
        const Variant id = f.READFNC();
        if (l.data_ || !id.isEmpty()) l.DATA()->letID(id);
        if (!f.READFNC().toBool()) break;
        const int32_t n = f.READFNC().toLong();
        if (n > 0) {
          checkDepth(w.depth + 1);
          work.push_back({Step::Children, w.tag, w.list, w.depth, n});
        }
        break;
      }
      case Step::Children: {
        // One tag at a time, and only while the stream has items: a damaged count cannot make
        // the reader create tags the stream does not hold.
        if (w.left <= 0 || f.ENDOFFILE()) break;
        auto child = make<cls_XMLTag>();
        if (w.tag) child->parent_ = w.tag;
        w.list->items_.push_back(child);
        work.push_back({Step::Children, w.tag, w.list, w.depth, w.left - 1});
        work.push_back({Step::Tag, std::move(child), nullptr, w.depth + 1});
        break;
      }
      case Step::TagTail: {
        cls_XMLTag& t = *w.tag;
        std::vector<TagRef> old;
        if (t.next_) old.push_back(std::move(t.next_));
        if (w.chained && f.READFNC().toLong() != 0) {
          t.next_ = make<cls_XMLTag>();
          work.push_back({Step::Tag, t.next_, nullptr, w.depth});
        }
        release(old);
        break;
      }
    }
  }
}

// ---- packages ------------------------------------------------------------------------------
//
// Tag: PACK(VALUE, SORT, NAME, PROPERTIES package, TAGS package[, NEXTTAG package]). Each tag of
// the chain holds the package of the next one, so the chain is packed from its end and unpacked
// from its start in a loop. Children travel inside the TAGS package as objects, which the package
// format nests (and limits) itself.

std::string XmlTree::packTag(const TagRef& tag) {
  std::vector<cls_XMLTag*> chain;
  for (cls_XMLTag* t = tag.get(); t; t = t->next_.get()) chain.push_back(t);
  std::string package;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const cls_XMLTag& t = **it;
    std::string props = t.properties_ || !t.attributes_.empty() ? attributeList(t)->DATA()->PACKAGE()
                                                                 : emptyPropertiesPackage();
    std::string tags = t.tags_ ? t.tags_->DATA()->PACKAGE() : emptyTagsPackage();
    if (t.next_) {
      Variant items[] = {Variant(t.value_), Variant(t.sort_), Variant(t.name_), Variant(std::move(props)),
                         Variant(std::move(tags)), Variant(std::move(package))};
      package = mdl_package::pack(items);
    } else {
      Variant items[] = {Variant(t.value_), Variant(t.sort_), Variant(t.name_), Variant(std::move(props)),
                         Variant(std::move(tags))};
      package = mdl_package::pack(items);
    }
  }
  return package;
}

void XmlTree::unpackTag(const TagRef& tag, std::string_view package) {
  std::string text(package);
  cls_XMLTag* t = tag.get();
  for (;;) {
    // Values the package lacks leave VALUE, SORT and NAME as they were.
    std::string props, tags, next;
    Variant targets[] = {Variant::ref(t->value_), Variant::ref(t->sort_), Variant::ref(t->name_),
                         Variant::ref(props),      Variant::ref(tags),     Variant::ref(next)};
    mdl_package::unpack(text, targets);
    t->PROPERTIES()->DATA()->letPACKAGE(props);
    t->TAGS()->DATA()->letPACKAGE(tags);
    std::vector<TagRef> old;
    if (t->next_) old.push_back(std::move(t->next_));
    release(old);
    if (next.empty()) break;
    t->next_ = make<cls_XMLTag>();
    t = t->next_.get();
    text = std::move(next);
  }
  connect(tag, tag->parent_.get());
}

// ---- release -------------------------------------------------------------------------------

void XmlTree::releaseOwned(cls_XMLTag& dying) {
  std::vector<TagRef> pending;
  if (dying.next_) pending.push_back(std::move(dying.next_));
  if (dying.tags_ && dying.tags_.use_count() == 1) releaseList(dying.tags_->items_, pending);
  release(pending);
}

void XmlTree::releaseList(std::vector<TagRef>& items, std::vector<TagRef>& pending) {
  // Most tags of a document have neither children nor a next tag: they go with the list, in
  // document order (the order in which the scanner allocated them, so that a long list is walked
  // through memory front to back), as their destructors release nothing further. The others,
  // when nobody else holds them, are moved onto pending so that they come off it in list order.
  // The list is empty before any tag goes, and each tag is looked at once: it goes, or it is
  // kept for pending, while it is at hand.
  std::vector<TagRef> dying, more;
  dying.swap(items);
  for (TagRef& t : dying) {
    if (t && t->ownsMore() && t.use_count() == 1)
      more.push_back(std::move(t));
    else
      t.reset();
  }
  pending.insert(pending.end(), std::make_move_iterator(more.rbegin()), std::make_move_iterator(more.rend()));
}

void XmlTree::release(std::vector<TagRef>& pending) {
  // A tag that only this walk holds gives up its children and next tag before it goes, so its
  // destructor has nothing left to release recursively.
  while (!pending.empty()) {
    TagRef t = std::move(pending.back());
    pending.pop_back();
    if (!t || t.use_count() != 1) continue;
    if (t->next_) pending.push_back(std::move(t->next_));
    if (t->tags_ && t->tags_.use_count() == 1) releaseList(t->tags_->items_, pending);
  }
}

}  // namespace zrv::stavik
