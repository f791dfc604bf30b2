// The dialog library's typed way to the class library's shared services: one accessor per
// service, each asking the calling thread's global object anew (nothing is kept here), so a form
// always works with the service set of its own thread. A service that cannot be handed out raises
// its error (4000 "GLOBAL.<NAME>") to the caller.
#pragma once

#include "platform/Declare.h"

namespace zrv::stavik {
class cls_Application;
class cls_Core;
class cls_Time;
class cls_MenuTool;
class cls_String;
class cls_ControlTools;
class cls_API;
class cls_Math;
class cls_Language;
class cls_Dialog;
class cls_Registry;
class cls_Mouse;
class cls_Resource;
class cls_FileTool;
class cls_Graphics;
class cls_ControltoolsImageList;
class cls_ControlToolsListview;
class cls_ControlToolsTextbox;
class cls_Internet;
}  // namespace zrv::stavik

namespace zrv::gorvan::mdl_CoreDevWrapper {

Ref<stavik::cls_Application> hApplication();
Ref<stavik::cls_Core> hCore();
Ref<stavik::cls_Time> hTime();
Ref<stavik::cls_MenuTool> hMenu();
Ref<stavik::cls_String> hString();            // ESTRING
Ref<stavik::cls_ControlTools> hCTools();      // CONTROLTOOLS
Ref<stavik::cls_API> hAPI();
Ref<stavik::cls_Math> hMath();                // EMATH
Ref<stavik::cls_Language> hLanguage();
Ref<stavik::cls_Dialog> hDialog();
Ref<stavik::cls_Registry> hReg();             // REG (the same object as REGISTRY)
Ref<stavik::cls_Mouse> hMouse();
Ref<stavik::cls_Resource> hResource();
Ref<stavik::cls_FileTool> hFile();
Ref<stavik::cls_Graphics> hGraphics();
// The parts of the control tools: CONTROLTOOLS read first, then its part, both anew each call.
Ref<stavik::cls_ControltoolsImageList> hImageList();
Ref<stavik::cls_ControlToolsListview> hListView();
Ref<stavik::cls_ControlToolsTextbox> hTextBox();
Ref<stavik::cls_Internet> hInternet();

}  // namespace zrv::gorvan::mdl_CoreDevWrapper
