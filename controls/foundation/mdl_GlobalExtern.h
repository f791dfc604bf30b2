// The control library keeps no service objects of its own: each accessor hands out the calling
// thread's shared instance of a main-library service (the same object sys_Global answers, made on
// first use and kept with the thread's objects). Nothing is cached here, so a control never holds
// a service longer than the thread's set does.
//
// The one object of the control library's own is its event queue: a cls_SharedEvents of the main
// library, one per thread, made on first use, separate from the main library's queue so that the
// controls' redraws and hover checks never wait behind the main library's timed entries.
#pragma once

#include "platform/Object.h"

namespace zrv::stavik {
class cls_API;
class cls_ControlTools;
class cls_Core;
class cls_Dialog;
class cls_FileTool;
class cls_Graphics;
class cls_Internet;
class cls_Language;
class cls_MenuTool;
class cls_Mouse;
class cls_Registry;
class cls_Resource;
class cls_SharedEvents;
class cls_String;
class cls_Time;
}  // namespace zrv::stavik

namespace zrv::kavrin::mdl_GlobalExtern {

// Each passes on any error raised while the service is made.
Ref<stavik::cls_Core> hCore();
Ref<stavik::cls_Time> hTime();
Ref<stavik::cls_MenuTool> hMenu();
Ref<stavik::cls_String> hString();
Ref<stavik::cls_Internet> hInternet();
Ref<stavik::cls_ControlTools> hCTools();
Ref<stavik::cls_API> hAPI();
Ref<stavik::cls_Language> hLanguage();
Ref<stavik::cls_Dialog> hDialog();
Ref<stavik::cls_Registry> hReg();
Ref<stavik::cls_Mouse> hMouse();
Ref<stavik::cls_Resource> hResource();
Ref<stavik::cls_FileTool> hFile();
Ref<stavik::cls_Graphics> hGraphics();
// The RGB value of a system colour index, through the graphics service's colour object.
int32_t hSystemColor(int32_t index);

// The control library's event queue of the calling thread.
Ref<stavik::cls_SharedEvents> hSharedEvents();

}  // namespace zrv::kavrin::mdl_GlobalExtern
