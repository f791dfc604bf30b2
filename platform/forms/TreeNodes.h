// The tree-node surface that XML tags draw themselves into (cls_XMLTag.TREE, cls_XMLTags.TREE).
// It lives with the forms layer because the platform's tree view implements it and the platform
// cannot include the class library.
//
// The XML inspector shows a tag tree in a tree-view control. The tags need only one thing of it:
// add a node below a given node (or as a root) with a text and two image keys, and get something
// back that stands for the new node. Declaring that as a small interface keeps the tags free of
// any window code and lets tests and other front ends (a text dump, a web view) receive the same
// tree headless. A tree-view control of the forms layer implements it; an object that does not
// is driven late-bound the classic way, Nodes.Add(relative, 4, key, text, image, selected image).
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv {

class tmp_TreeNodes {
 public:
  virtual ~tmp_TreeNodes() = default;
  // Adds a node as the last child of pParentNode, or as a new root node when it is Nothing, and
  // returns an object that stands for the new node (handed back as pParentNode for its children).
  virtual ObjectRef ADDNODE(const ObjectRef& pParentNode, const std::string& pKey, const std::string& pText,
                            const std::string& pImage, const std::string& pSelectedImage) = 0;
};

}  // namespace zrv
