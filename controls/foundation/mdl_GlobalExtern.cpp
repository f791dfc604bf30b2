/*
 * Answers the service accessors by asking Services for an object under a fixed text key, so the
 * key and the class in one line must belong together. hSystemColor goes one step further and reads
 * a colour through the object hGraphics returns. The event queue takes another path: hSharedEvents
 * makes it here and keeps it in a thread_local holder, so each thread sees its own queue and no
 * lock guards it.
 */
#include "controls/foundation/mdl_GlobalExtern.h"

#include "classlib/app/cls_Core.h"
#include "classlib/app/cls_Time.h"
#include "classlib/core/Services.h"
#include "classlib/internet/cls_Internet.h"
#include "classlib/menus/cls_MenuTool.h"
#include "classlib/menus/cls_Mouse.h"
#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/strings/cls_String.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_SharedEvents.h"
#include "classlib/tools/cls_Language.h"
#include "classlib/ui/cls_ControlTools.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/ThreadExit.h"

namespace zrv::kavrin::mdl_GlobalExtern {

using stavik::Services;

Ref<stavik::cls_Core> hCore() { return Services::get<stavik::cls_Core>("CORE"); }
Ref<stavik::cls_Time> hTime() { return Services::get<stavik::cls_Time>("TIME"); }
Ref<stavik::cls_MenuTool> hMenu() { return Services::get<stavik::cls_MenuTool>("MENU"); }
// The key is ESTRING, so a lookup spelled after the accessor's name would ask for something else.
Ref<stavik::cls_String> hString() { return Services::get<stavik::cls_String>("ESTRING"); }
Ref<stavik::cls_Internet> hInternet() { return Services::get<stavik::cls_Internet>("INTERNET"); }
Ref<stavik::cls_ControlTools> hCTools() { return Services::get<stavik::cls_ControlTools>("CONTROLTOOLS"); }
Ref<stavik::cls_API> hAPI() { return Services::get<stavik::cls_API>("API"); }
Ref<stavik::cls_Language> hLanguage() { return Services::get<stavik::cls_Language>("LANGUAGE"); }
Ref<stavik::cls_Dialog> hDialog() { return Services::get<stavik::cls_Dialog>("DIALOG"); }
Ref<stavik::cls_Registry> hReg() { return Services::get<stavik::cls_Registry>("REG"); }
Ref<stavik::cls_Mouse> hMouse() { return Services::get<stavik::cls_Mouse>("MOUSE"); }
Ref<stavik::cls_Resource> hResource() { return Services::get<stavik::cls_Resource>("RESOURCE"); }
Ref<stavik::cls_FileTool> hFile() { return Services::get<stavik::cls_FileTool>("FILE"); }
Ref<stavik::cls_Graphics> hGraphics() { return Services::get<stavik::cls_Graphics>("GRAPHICS"); }
int32_t hSystemColor(int32_t index) { return hGraphics()->COLOR()->SYSTEM(index); }

namespace {
// The Ref starts out empty, and that empty state tells hSharedEvents that this thread has no queue
// yet.
struct QueueHolder {
  Ref<stavik::cls_SharedEvents> queue;
};
thread_local ThreadObject<QueueHolder> tQueue;
}  // namespace

Ref<stavik::cls_SharedEvents> hSharedEvents() {
  QueueHolder& h = tQueue.get();
  // If make raises, the Ref stays empty and the next call on this thread tries again.
  if (!h.queue) h.queue = make<stavik::cls_SharedEvents>();
  return h.queue;
}

}  // namespace zrv::kavrin::mdl_GlobalExtern
