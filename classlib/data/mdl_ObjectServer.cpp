// The object factory: a new, empty instance for the class name that a stream, package, registry
// value or copy stored beside an object's content.
//
// Names are "library.class". The factory knows three kinds:
// - the legacy property names ("WPU_PROPERTY.CLASS", "WPU_PROPERTYLIST.CLASS",
//   "WPU_PROPERTIES.CLASS"), which give a property or property list in direct mode;
// - this library's own persistent classes, under the current library name and the older names
//   ("ZRV_CORE", "ZRV_CORECOMPONENTS", "ZRV_CONTROLS", any "WPU_..."), looked up in a fixed table
//   of upper-case class names (some with a short alias) and made through the class registry;
// - every other name, which goes to the class registry with the name as received and, failing
//   that, to the host's callback on the thread's core (cls_CoreObjects).
//
// The names come from files and network messages, so the factory never lets them pick arbitrary
// code: it creates only classes that a library of the framework registered as creatable (loaded,
// or known to the component registration), never the per-thread instance of a global class, and
// outside its own table only data classes (tmp_Data), since every caller fills the new object
// through its companion. Anything else counts as "cannot create". A table entry whose class is not
// built into this library falls through to the later steps like any unknown name. The host
// callback may itself ask the factory; such nesting is cut off after a few levels.
#include "classlib/data/mdl_ObjectServer.h"

#include <string_view>
#include <unordered_map>

#include "classlib/Library.h"
#include "classlib/data/cls_CoreObjects.h"
#include "classlib/core/Interfaces.h"
#include "classlib/core/Services.h"
#include "classlib/data/cls_Property.h"
#include "classlib/data/cls_Propertylist.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace zrv::stavik::mdl_ObjectServer {
namespace {

// Upper-case class text (or alias) -> class name in this library.
struct TableEntry {
  std::string_view key;
  const char* className;
};
constexpr TableEntry kTable[] = {
    {"CLS_APPUPDATETAG", "cls_AppUpdateTag"},
    {"CLS_TABLE", "cls_Table"},
    {"CLS_TABLECELL", "cls_TableCell"},
    {"CLS_TERMELEMENT", "cls_TermElement"},
    {"CLS_TERMELEMENTS", "cls_TermElements"},
    {"CLS_XMLTAG", "cls_XMLTag"},
    {"CLS_XMLTAGS", "cls_XMLTags"},
    {"CLS_COLLECTIONVALUE", "cls_CollectionValue"},
    {"CLS_COLLECTIONVALUES", "cls_CollectionValues"},
    {"CLS_COLLECTIONVARIANT", "cls_CollectionVariant"},
    {"CLS_COLLECTIONBOOL", "cls_CollectionBool"},
    {"CLS_COLLECTIONDOUBLE", "cls_CollectionDouble"},
    {"CLS_REPORT", "cls_Report"},
    {"CLS_REPORTFIELD", "cls_ReportField"},
    {"CLS_REPORTFIELDS", "cls_ReportFields"},
    {"CLS_REPORTFILTER", "cls_ReportFilter"},
    {"CLS_REPORTFILTERS", "cls_ReportFilters"},
    {"CLS_REPORTVIEW", "cls_ReportView"},
    {"CLS_REPORTVIEWS", "cls_ReportViews"},
    {"CLS_DATABASE", "cls_Database"},
    {"CLS_PROPERTY", "cls_Property"},
    {"CLS_PROPERTYLIST", "cls_Propertylist"},
    {"CLS_ARCHIVEFILE", "cls_ArchiveFile"},
    {"CLS_ARCHIVEFILECHUNK", "cls_ArchiveFileChunk"},
    {"CLS_ARCHIVEHEADER", "cls_ArchiveHeader"},
    {"CLS_GRAPHICSPALETTE", "cls_GraphicsPalette"},
    {"CLS_MENU", "cls_Menu"},
    {"CLS_MATHMATRIX", "cls_MathMatrix"},
    {"CLS_MATRIX", "cls_MathMatrix"},
    {"CLS_MATHVECTOR", "cls_MathVector"},
    {"CLS_VECTOR", "cls_MathVector"},
    {"CLS_SCRIPT", "cls_Script"},
    {"CLS_SCRIPTVAR", "cls_ScriptVar"},
    {"CLS_SCRIPTVARSPACE", "cls_ScriptVarspace"},
    {"CLS_FLAG", "cls_Flag"},
    {"CLS_FLAGCONTAINER", "cls_FlagContainer"},
    {"CLS_FLAGS", "cls_Flags"},
    {"CLS_COLLECTION", "cls_Collection"},
    {"CLS_COLLECTIONINT", "cls_CollectionInt"},
    {"CLS_UDPCONFIG", "cls_UDPConfig"},
    {"CLS_TCPMESSAGE", "cls_TCPMessage"},
    {"CLS_TCPMESSAGES", "cls_TCPMessages"},
    {"CLS_TCPSERVERMSG", "cls_TCPServerMsg"},
    {"CLS_TCPSERVERMSGS", "cls_TCPServerMsgs"},
    {"CLS_PIMAPPOINTMENT", "cls_PIMAppointment"},
    {"CLS_PIMAPPOINTMENTS", "cls_PIMAppointments"},
    {"CLS_PIMCONTACT", "cls_PIMContact"},
    {"CLS_PIMCONTACTS", "cls_PIMContacts"},
    {"CLS_PIMMAIL", "cls_PIMMail"},
    {"CLS_PIMMAILBOX", "cls_PIMMailbox"},
    {"CLS_PIMORGANIZER", "cls_PIMOrganizer"},
    {"CLS_PIMREMINDER", "cls_PIMReminder"},
    {"CLS_PIMTASK", "cls_PIMTask"},
    {"CLS_PIMTASKS", "cls_PIMTasks"},
    {"CLS_RSCONTAINER", "cls_RSContainer"},
    {"CLS_CONTAINER", "cls_RSContainer"},
    {"CLS_RSCONTAINERS", "cls_RSContainers"},
    {"CLS_CONTAINERS", "cls_RSContainers"},
    {"CLS_RSGROUP", "cls_RSGroup"},
    {"CLS_GROUP", "cls_RSGroup"},
    {"CLS_RSGROUPS", "cls_RSGroups"},
    {"CLS_GROUPS", "cls_RSGroups"},
    {"CLS_RSRIGHT", "cls_RSRight"},
    {"CLS_RIGHT", "cls_RSRight"},
    {"CLS_RSRIGHTS", "cls_RSRights"},
    {"CLS_RIGHTS", "cls_RSRights"},
    {"CLS_RSRIGHTSET", "cls_RSRightSet"},
    {"CLS_RIGHTSET", "cls_RSRightSet"},
    {"CLS_RSRIGHTSETS", "cls_RSRightSets"},
    {"CLS_RIGHTSETS", "cls_RSRightSets"},
    {"CLS_RIGHTSYSTEM", "cls_RightSystem"},
    {"CLS_RSUSER", "cls_RSUser"},
    {"CLS_USER", "cls_RSUser"},
    {"CLS_RSUSERSTATIONS", "cls_RSUserStations"},
    {"CLS_RSUSERSTATION", "cls_RSUserStation"},
    {"CLS_RSUSERACCOUNT", "cls_RSUserAccount"},
    {"CLS_USERACCOUNT", "cls_RSUserAccount"},
    {"CLS_RSUSERINFO", "cls_RSUserInfo"},
    {"CLS_USERINFO", "cls_RSUserInfo"},
    {"CLS_RSUSERINFOCONTACT", "cls_RSUserInfoContact"},
    {"CLS_USERINFOCONTACT", "cls_RSUserInfoContact"},
    {"CLS_RSUSERS", "cls_RSUsers"},
    {"CLS_USERS", "cls_RSUsers"},
    {"CLS_RSUSERSTATS", "cls_RSUserStats"},
    {"CLS_USERSTATS", "cls_RSUserStats"},
    {"CLS_RSUSERTIMES", "cls_RSUserTimes"},
    {"CLS_USERTIMES", "cls_RSUserTimes"},
    {"CLS_RSUSERVALID", "cls_RSUserValid"},
    {"CLS_USERVALID", "cls_RSUserValid"},
    {"CLS_CMDBARBUTTONS", "cls_CmdBarButtons"},
    {"CLS_CMDBARBUTTON", "cls_CmdBarButton"},
    {"CLS_DIALOGUNIVERSAL", "cls_DialogUniversal"},
    {"CLS_DIALOGUNIVERSALGROUP", "cls_DialogUniversalGroup"},
    {"CLS_DIALOGUNIVERSALGROUPS", "cls_DialogUniversalGroups"},
    {"CLS_DIALOGUNIVERSALITEM", "cls_DialogUniversalItem"},
};

const std::unordered_map<std::string_view, const char*>& table() {
  static const auto* t = [] {
    auto* m = new std::unordered_map<std::string_view, const char*>();
    for (const TableEntry& e : kTable) m->emplace(e.key, e.className);
    return m;
  }();
  return *t;
}

bool isOwnLibrary(std::string_view upperLibrary) {
  return upperLibrary == "ZRV_STAVIK" || upperLibrary == "ZRV_CORE" || upperLibrary == "ZRV_CORECOMPONENTS" ||
         upperLibrary == "ZRV_CONTROLS" || upperLibrary.substr(0, 4) == "WPU_";
}

// A new instance of a class of this library by its name, or null when the class is not built
// (or not creatable).
ObjectRef createOwn(const char* className) {
  const ClassInfo* c = ClassRegistry::instance().find(std::string(kLibrary) + "." + className);
  if (c == nullptr || c->kind() != ClassKind::Creatable || !c->factory()) return nullptr;
  return c->factory()();
}

// The platform's creation by programmatic (or class) identifier, kept to registered, creatable
// data classes; everything else raises 429 as an unknown name does.
ObjectRef createRegistered(const std::string& name) {
  auto& registry = ClassRegistry::instance();
  const ClassInfo* c = registry.find(name);
  ObjectRef o;
  if (c == nullptr) {
    // Not loaded: the component registration may know a library that registers it.
    o = registry.create(name);  // raises 429 when nobody does
    c = registry.find(name);
    if (c == nullptr || c->kind() != ClassKind::Creatable) raise(err::CannotCreate);
  } else {
    if (c->kind() != ClassKind::Creatable || !c->factory()) raise(err::CannotCreate);
    o = c->factory()();
  }
  if (!as<tmp_Data>(o)) raise(err::CannotCreate);
  return o;
}

// Host callbacks that ask the factory again nest at most this deep.
constexpr int kMaxCallbackDepth = 4;
thread_local int tCallbackDepth = 0;

ObjectRef askHost(const std::string& pServer) {
  if (tCallbackDepth >= kMaxCallbackDepth) return nullptr;
  // The core service sits above the persistence layer; its OBJECTS part is reached by name.
  const ObjectRef core = Services::get("CORE");
  const Variant part = dispatch::call(core, "OBJECTS", CallKind::Get);
  auto objects = std::dynamic_pointer_cast<cls_CoreObjects>(part.isObject() ? part.objectRef() : nullptr);
  if (!objects) return nullptr;
  const ObjectRef host = objects->CALLBACK;
  if (!host) return nullptr;
  objects->NEWINSTANCE = nullptr;
  struct Depth {
    Depth() { ++tCallbackDepth; }
    ~Depth() { --tCallbackDepth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
  } depth;
  try {
    if (auto cb = as<tmp_Callback>(host)) {
      cb->CALLBACK(core, "CREATEOBJECT", Variant(pServer), Variant::missing(), nullptr);
    } else {
      Variant args[] = {Variant(core), Variant("CREATEOBJECT"), Variant(pServer), Variant::missing(),
                        Variant::nothing()};
      dispatch::call(host, "CALLBACK", CallKind::Method, args);
    }
  } catch (const std::exception&) {
    // A failing host is no answer; whatever it stored before failing still counts.
  }
  return objects->NEWINSTANCE;
}

}  // namespace

ObjectRef hCreateObject(const std::string& pServer) {
  const size_t point = pServer.find('.');
  if (point == std::string::npos) return createRegistered(pServer);  // errors reach the caller

  const std::string library = upper(std::string_view(pServer).substr(0, point));
  const std::string cls = upper(std::string_view(pServer).substr(point + 1));

  if (cls == "CLASS") {
    if (library == "WPU_PROPERTY") {
      auto p = make<cls_Property>();
      p->DIRECTMODE = true;
      return p;
    }
    if (library == "WPU_PROPERTYLIST" || library == "WPU_PROPERTIES") {
      auto l = make<cls_Propertylist>();
      l->DIRECTMODE = true;
      return l;
    }
  }

  try {
    if (isOwnLibrary(library)) {
      const auto& t = table();
      if (auto it = t.find(cls); it != t.end())
        if (ObjectRef o = createOwn(it->second)) return o;
    }
    return createRegistered(pServer);
  } catch (const std::exception&) {
    // From here on a step that fails is skipped.
  }
  try {
    return askHost(pServer);
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace zrv::stavik::mdl_ObjectServer
