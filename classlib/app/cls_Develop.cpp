/*
 * Finds the developer's code-base folder, first from stored settings and then by asking. CODEBASE
 * tries four settings in a fixed order and returns the first that names an existing directory.
 * Failing that, it loops over a notice, a folder choice and a confirmation, all late-bound calls
 * on the DIALOG service.
 */
#include "classlib/app/cls_Develop.h"

#include <sys/stat.h>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/app/cls_Core.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"

namespace zrv::stavik {

ZRV_CLASS(cls_Develop, kLibrary, ClassKind::NotCreatable, "") { c.method("CODEBASE", &cls_Develop::CODEBASE); }
ZRV_SERVICE("DEVELOP", cls_Develop);

namespace {
bool folderExists(const std::string& windowsPath) {
  // Settings hold Windows paths, so the path is mapped to the host's form before stat; an empty
  // mapping counts as no folder, and so does a plain file.
  const std::string host = path::toHost(windowsPath);
  struct stat st {};
  return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

std::string cls_Develop::CODEBASE() {
  std::string firstStored;
  for (reg::HKey hive : {reg::CurrentUser, reg::LocalMachine}) {
    for (const char* name : {"Basepath", "Codebase"}) {
      const std::string folder = cls_Core::setting(hive, "Settings", name);
      if (folder.empty()) continue;
      if (folderExists(folder)) return folder;
      // Remembers the first stored but missing folder, which the notice quotes and the folder
      // dialog receives as its second argument.
      if (firstStored.empty()) firstStored = folder;
    }
  }
  // Nothing usable stored: ask until a folder is chosen or the developer goes on without one.
  const ObjectRef dialog = Services::get("DIALOG");
  // The escape \xE4 is one byte and ends at the h, which is no hex digit; a letter from a to f
  // after it would be read as part of the escape.
  const std::string notice =
      firstStored.empty()
          ? std::string("Es ist kein Codebase-Ordner eingestellt.\r\n\r\nBitte w\xE4hlen Sie den Codebase-Ordner aus.")
          : "Der eingestellte Codebase-Ordner existiert nicht:\r\n" + firstStored +
                "\r\n\r\nBitte w\xE4hlen Sie den Codebase-Ordner aus.";
  while (true) {
    Variant message[] = {Variant(notice), Variant(int32_t{0}), Variant("Codebase"), Variant(std::string())};
    dispatch::call(dialog, "MESSAGE", CallKind::Method, message);
    Variant folder[] = {Variant("Codebase-Ordner ausw\xE4hlen"), Variant(firstStored)};
    const std::string chosen = dispatch::call(dialog, "FOLDER", CallKind::Method, folder).toString();
    // The choice is returned without being stored or checked here, so a later call starts from the
    // settings again.
    if (!chosen.empty()) return chosen;
    Variant question[] = {Variant("Wollen Sie ohne Codebase-Ordner fortfahren?"), Variant("Codebase")};
    // Only answer 6 leaves with an empty string; any other shows the notice again.
    if (dispatch::call(dialog, "CONFIRM", CallKind::Method, question).toLong() == 6) return std::string();
  }
}

namespace mdl_Global {
Ref<cls_Develop> hDevelop() { return Services::get<cls_Develop>("DEVELOP"); }
}  // namespace mdl_Global

}  // namespace zrv::stavik
