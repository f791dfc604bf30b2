// The component centre: one component store on disk, and the objects that work on it.
//
// A store is a tree of folders below one root path. Installed components lie in the folder of
// installed components beside their description files; queue folders hold components waiting to be
// installed or removed; a compatibility folder keeps a copy of every installed component and the
// trash the last replaced version of each. Two layouts exist: the full one (FILL) with every
// folder, and the flat one (FILLFLAT), whose root itself holds the wanted components and which
// has only the install and remove queues, the installed folder and the trash below it.
//
// The centre holds the store's root, the two file extensions, the folder paths (cls_COMFolders)
// and its four parts: the cache, the queues, the operations and the object tool. Each part reaches
// the store only through its centre (PARENT, a weak link: the centre owns its parts). The parts
// are made together, in the order CACHE, QUEUES, OBJECTS, OBJECTTOOL, when the centre is first
// asked for any of them. The operations object (cls_COMObjects) is the one the component windows
// hand their selection to.
//
// Folder paths are joined as texts; FILL and FILLFLAT add the final "\" a root path lacks, so
// no folder is ever made beside the store. An empty root gives empty folder paths and creates
// nothing.
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_COMCache;
class cls_COMQueues;
class cls_COMObjectTool;

class cls_COMFolders : public Object {
  ZRV_OBJECT(cls_COMFolders)
 public:
  std::string LEGACY;
  std::string INSTALL;
  std::string SETS;
  std::string CURRENT;
  std::string RESOURCE;
  std::string REMOVE;
  std::string COMPAT;
  std::string TRASH;
  std::string TOOLS;
  std::string APPS;
  std::string UPDATE;

  // The full layout below pPath.
  void FILL(const std::string& pPath);
  // Makes every folder named (each missing level); failures are not raised, and an empty member
  // makes nothing.
  void CREATE();
  // The flat layout below pPath.
  void FILLFLAT(const std::string& pPath);

  // A root path with its final "\" ("" stays "").
  static std::string rootOf(const std::string& pPath);
};

class cls_COMCenter : public Object {
  ZRV_OBJECT(cls_COMCenter)
 public:
  Ref<cls_COMFolders> FOLDERS() const { return folders_; }
  void setFOLDERS(const Ref<cls_COMFolders>& pValue) { folders_ = pValue; }
  Ref<cls_COMCache> CACHE();
  void setCACHE(const Ref<cls_COMCache>& pValue);
  Ref<cls_COMQueues> QUEUES();
  void setQUEUES(const Ref<cls_COMQueues>& pValue);
  // A cls_COMObjects unless a client set another object; the windows reach it by member name.
  ObjectRef OBJECTS();
  void setOBJECTS(const ObjectRef& pValue);
  Ref<cls_COMObjectTool> OBJECTTOOL();
  void setOBJECTTOOL(const Ref<cls_COMObjectTool>& pValue);
  std::string EXTENSION;
  std::string INFOEXT;
  std::string PATH;
  bool DOREBOOT = false;
  bool DOQUIT = false;

  void FILL(const std::string& pPath, const std::string& pExtension = "WPU", const std::string& pInfoExt = "ZRV-CDF",
            bool pInitDefaultFolders = true);
  void FILLFLAT(const std::string& pPath, const std::string& pExtension = "WPU",
                const std::string& pInfoExt = "ZRV-CDF", bool pInitDefaultFolders = true);

 private:
  void makeParts();
  void fill(bool flat, const std::string& pPath, const std::string& pExtension, const std::string& pInfoExt,
            bool pInitDefaultFolders);

  bool partsMade_ = false;
  Ref<cls_COMFolders> folders_;
  Ref<cls_COMCache> cache_;
  Ref<cls_COMQueues> queues_;
  ObjectRef objects_;
  Ref<cls_COMObjectTool> tool_;
};

}  // namespace zrv::stavik
