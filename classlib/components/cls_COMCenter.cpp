/*
 * Works out where a component store keeps its folders, creates them on disk, and hands out the
 * objects that operate on the store. FILL and FILLFLAT both run through fill, which stores the
 * root and extensions, lets the folder object derive its paths from the root, and then has it
 * create them. The four parts are independent of that path: whichever accessor is called first
 * makes them all through makeParts and gives each the centre as its parent. FOLDERS is not among
 * these parts, so it is null until a fill with default folders, or a client, supplies it.
 */
#include "classlib/components/cls_COMCenter.h"

#include "classlib/Library.h"
#include "classlib/components/cls_COMCache.h"
#include "classlib/components/cls_COMObjectTool.h"
#include "classlib/components/cls_COMObjects.h"
#include "classlib/components/cls_COMQueues.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/mdl_Tools.h"

namespace zrv::stavik {

ZRV_CLASS(cls_COMFolders, kLibrary, ClassKind::Creatable, "") {
  using C = cls_COMFolders;
  c.field("LEGACY", &C::LEGACY);
  c.field("INSTALL", &C::INSTALL);
  c.field("SETS", &C::SETS);
  c.field("CURRENT", &C::CURRENT);
  c.field("RESOURCE", &C::RESOURCE);
  c.field("REMOVE", &C::REMOVE);
  c.field("COMPAT", &C::COMPAT);
  c.field("TRASH", &C::TRASH);
  c.field("TOOLS", &C::TOOLS);
  c.field("APPS", &C::APPS);
  c.field("UPDATE", &C::UPDATE);
  c.method("FILL", &C::FILL, {"pPath"});
  c.method("CREATE", &C::CREATE);
  c.method("FILLFLAT", &C::FILLFLAT, {"pPath"});
}

ZRV_CLASS(cls_COMCenter, kLibrary, ClassKind::Creatable, "") {
  using C = cls_COMCenter;
  c.propSet("FOLDERS", &C::FOLDERS, &C::setFOLDERS);
  c.propSet("CACHE", &C::CACHE, &C::setCACHE);
  c.propSet("QUEUES", &C::QUEUES, &C::setQUEUES);
  c.propSet("OBJECTS", &C::OBJECTS, &C::setOBJECTS);
  c.propSet("OBJECTTOOL", &C::OBJECTTOOL, &C::setOBJECTTOOL);
  c.field("EXTENSION", &C::EXTENSION);
  c.field("INFOEXT", &C::INFOEXT);
  c.field("PATH", &C::PATH);
  c.field("DOREBOOT", &C::DOREBOOT);
  c.field("DOQUIT", &C::DOQUIT);
  // The optional values repeat the default arguments in the class declaration; change both
  // together, or callers by name and C++ callers get different extensions.
  c.method("FILL", &C::FILL,
           {"pPath", opt("pExtension", "WPU"), opt("pInfoExt", "ZRV-CDF"),
            opt("pInitDefaultFolders", true)});
  c.method("FILLFLAT", &C::FILLFLAT,
           {"pPath", opt("pExtension", "WPU"), opt("pInfoExt", "ZRV-CDF"),
            opt("pInitDefaultFolders", true)});
}

// ---- folders ----

std::string cls_COMFolders::rootOf(const std::string& pPath) {
  if (pPath.empty() || pPath.back() == '\\') return pPath;
  return pPath + "\\";
}

void cls_COMFolders::FILL(const std::string& pPath) {
  const std::string p = rootOf(pPath);
  // An empty root must give an empty path: the bare name "legacy\" would be a relative path, and
  // CREATE would make it below the current directory. With "C:\store", INSTALL becomes
  // "C:\store\queues\install\".
  auto below = [&p](const char* name) { return p.empty() ? std::string() : p + name; };
  LEGACY = below("legacy\\");
  INSTALL = below("queues\\install\\");
  SETS = below("Sets\\");
  CURRENT = below("coms\\installed\\");
  RESOURCE = below("Resource\\");
  REMOVE = below("queues\\remove\\");
  COMPAT = below("coms\\compat\\");
  TRASH = below("coms\\trash\\");
  // TOOLS comes from the tools module and not from p, so it does not move with the store's root.
  TOOLS = mdl_Tools::hCoreRootPath();
  APPS = below("apps\\");
  UPDATE = below("queues\\update\\");
}

void cls_COMFolders::FILLFLAT(const std::string& pPath) {
  const std::string p = rootOf(pPath);
  auto below = [&p](const char* name) { return p.empty() ? std::string() : p + name; };
  // Members without a place in the flat layout are emptied, so an object filled earlier by FILL
  // keeps no old paths and CREATE skips them.
  LEGACY.clear();
  INSTALL = below("install\\");
  SETS.clear();
  CURRENT = below("installed\\");
  RESOURCE.clear();
  REMOVE = below("remove\\");
  COMPAT.clear();
  TRASH = below("trash\\");
  TOOLS = mdl_Tools::hCoreRootPath();
  APPS.clear();
  UPDATE.clear();
}

void cls_COMFolders::CREATE() {
  const Ref<cls_FileTool> files = mdl_Global::hFile();
  for (const std::string* folder :
       {&LEGACY, &INSTALL, &SETS, &CURRENT, &RESOURCE, &REMOVE, &COMPAT, &TRASH, &TOOLS, &APPS, &UPDATE}) {
    if (folder->empty()) continue;
    // The try block sits inside the loop, so a folder that cannot be made does not keep the later
    // ones from being tried.
    try {
      files->MAKEDIR(*folder, false);
    } catch (...) {
    }
  }
}

// ---- centre ----

void cls_COMCenter::makeParts() {
  if (partsMade_) return;
  // Set before the parts are made, so a part that asks the centre for another part meanwhile does
  // not start a second round.
  partsMade_ = true;
  const Ref<cls_COMCenter> me = selfAs<cls_COMCenter>();
  cache_ = make<cls_COMCache>();
  cache_->setPARENT(me);
  queues_ = make<cls_COMQueues>();
  queues_->setPARENT(me);
  // Held in a typed local first, because objects_ is a plain ObjectRef and setPARENT is called on
  // the concrete class.
  const auto objects = make<cls_COMObjects>();
  objects->setPARENT(me);
  objects_ = objects;
  tool_ = make<cls_COMObjectTool>();
  tool_->setPARENT(me);
}

Ref<cls_COMCache> cls_COMCenter::CACHE() {
  makeParts();
  return cache_;
}
void cls_COMCenter::setCACHE(const Ref<cls_COMCache>& pValue) {
  // The parts are made before the assignment; otherwise the first later access would run makeParts
  // and overwrite the client's object. The object is stored as given, without setting its parent.
  // The other part setters follow the same order.
  makeParts();
  cache_ = pValue;
}
Ref<cls_COMQueues> cls_COMCenter::QUEUES() {
  makeParts();
  return queues_;
}
void cls_COMCenter::setQUEUES(const Ref<cls_COMQueues>& pValue) {
  makeParts();
  queues_ = pValue;
}
ObjectRef cls_COMCenter::OBJECTS() {
  makeParts();
  return objects_;
}
void cls_COMCenter::setOBJECTS(const ObjectRef& pValue) {
  makeParts();
  objects_ = pValue;
}
Ref<cls_COMObjectTool> cls_COMCenter::OBJECTTOOL() {
  makeParts();
  return tool_;
}
void cls_COMCenter::setOBJECTTOOL(const Ref<cls_COMObjectTool>& pValue) {
  makeParts();
  tool_ = pValue;
}

void cls_COMCenter::fill(bool flat, const std::string& pPath, const std::string& pExtension,
                         const std::string& pInfoExt, bool pInitDefaultFolders) {
  PATH = cls_COMFolders::rootOf(pPath);
  EXTENSION = pExtension;
  INFOEXT = pInfoExt;
  // Without default folders only the root and extensions change; folders_ stays as it was, null on
  // a new centre.
  if (!pInitDefaultFolders) return;
  // An existing folder object is refilled rather than replaced, so holders of a reference to it
  // see the new paths.
  if (!folders_) folders_ = make<cls_COMFolders>();
  if (flat)
    folders_->FILLFLAT(PATH);
  else
    folders_->FILL(PATH);
  folders_->CREATE();
}

void cls_COMCenter::FILL(const std::string& pPath, const std::string& pExtension, const std::string& pInfoExt,
                         bool pInitDefaultFolders) {
  fill(false, pPath, pExtension, pInfoExt, pInitDefaultFolders);
}

void cls_COMCenter::FILLFLAT(const std::string& pPath, const std::string& pExtension, const std::string& pInfoExt,
                             bool pInitDefaultFolders) {
  fill(true, pPath, pExtension, pInfoExt, pInitDefaultFolders);
}

}  // namespace zrv::stavik
