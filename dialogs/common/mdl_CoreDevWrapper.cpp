/*
 * Passes each request for a shared service straight on to the class library's mdl_Global, under
 * names the dialogs can use from their own namespace. Nothing is caught on the way, so an error
 * raised there reaches the calling form. In this library the icon rule fetches the resource
 * service this way, and the form translation the string and language services.
 */
#include "dialogs/common/mdl_CoreDevWrapper.h"

#include "classlib/app/cls_Application.h"
#include "classlib/app/cls_Core.h"
#include "classlib/app/cls_Time.h"
#include "classlib/internet/cls_Internet.h"
#include "classlib/menus/cls_MenuTool.h"
#include "classlib/menus/cls_Mouse.h"
#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/script/cls_Math.h"
#include "classlib/strings/cls_String.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/tools/cls_Language.h"
#include "classlib/ui/cls_ControlTools.h"
#include "classlib/ui/cls_ControlToolsListview.h"
#include "classlib/ui/cls_ControltoolsImageList.h"
#include "classlib/ui/cls_Dialog.h"

namespace zrv::gorvan::mdl_CoreDevWrapper {

namespace g = stavik::mdl_Global;

Ref<stavik::cls_Application> hApplication() { return g::hApplication(); }
Ref<stavik::cls_Core> hCore() { return g::hCore(); }
Ref<stavik::cls_Time> hTime() { return g::hTime(); }
Ref<stavik::cls_MenuTool> hMenu() { return g::hMenu(); }
Ref<stavik::cls_String> hString() { return g::hString(); }
Ref<stavik::cls_ControlTools> hCTools() { return g::hCTools(); }
Ref<stavik::cls_API> hAPI() { return g::hAPI(); }
Ref<stavik::cls_Math> hMath() { return g::hMath(); }
Ref<stavik::cls_Language> hLanguage() { return g::hLanguage(); }
// The target is spelled hdialog, with a small d, unlike its neighbours; C++ tells the two
// spellings apart.
Ref<stavik::cls_Dialog> hDialog() { return g::hdialog(); }
Ref<stavik::cls_Registry> hReg() { return g::hReg(); }
Ref<stavik::cls_Mouse> hMouse() { return g::hMouse(); }
Ref<stavik::cls_Resource> hResource() { return g::hResource(); }
Ref<stavik::cls_FileTool> hFile() { return g::hFile(); }
Ref<stavik::cls_Graphics> hGraphics() { return g::hGraphics(); }
// The control tools are dereferenced without a null test here and in the two accessors below,
// which relies on hCTools raising its error rather than handing out an empty reference.
Ref<stavik::cls_ControltoolsImageList> hImageList() { return g::hCTools()->IMAGELIST(); }
Ref<stavik::cls_ControlToolsListview> hListView() { return g::hCTools()->LISTVIEW(); }
Ref<stavik::cls_ControlToolsTextbox> hTextBox() { return g::hCTools()->TEXTBOX(); }
Ref<stavik::cls_Internet> hInternet() { return g::hInternet(); }

}  // namespace zrv::gorvan::mdl_CoreDevWrapper
