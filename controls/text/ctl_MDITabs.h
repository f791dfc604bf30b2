// The MDI tabs ("ZRV_Kavrin.ctl_MDITabs"): a strip with one tab per document window of an MDI
// form. A click on a tab activates its window, the cross on a tab unloads it, data dragged over
// a tab brings its window forward. The strip takes the document windows over: it moves each
// window's caption into its tab, removes the caption bar and keeps the window filling the client
// area below the strip.
//
// The strip sits on the MDI form (docked there) or on a document window tagged "MDITABS:TOP",
// which it keeps across the top of the client area. Windows choose by their Tag (exact):
// "MDITABS:NO" gets no tab and is left alone, "MDITABS:BORDER" gets a tab but keeps its caption,
// frame and place, any other window is restyled and fitted unless maximised.
//
// Windows are found in the window tree under the MDI client; a window is bound to its form
// through the host's global object (MDIGLOBAL), whose Forms collection is the only map from a
// handle to a form, so a window no form owns gets no tab. Nothing happens before the MDI form and
// the global object are known. The tabs live in CHILDREN (cls_MDITabsChildren).
//
// Re-entry: UPDATE and REDRAW do nothing while ADDCHILD works, and a REDRAW while one runs does
// nothing; both are reached again through the event processing of fitting and through the
// windows' own events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/chrome/ChromeFrame.h"
#include "controls/foundation/FaceRecord.h"
#include "controls/foundation/mdl_DrawButton.h"
#include "controls/text/cls_MDITabsChildren.h"
#include "platform/draw/StdFont.h"

namespace zrv::forms {
class MDIForm;
}

namespace zrv::kavrin {

class ctl_MDITabs : public ChromeControl {
  ZRV_OBJECT(ctl_MDITabs)
 public:
  ctl_MDITabs();

  ObjectRef MDIPARENT();
  // An MDI form, else 13; then UPDATE.
  void setMDIPARENT(const ObjectRef& pValue);
  ObjectRef MDIGLOBAL() const { return global_; }
  void setMDIGLOBAL(const ObjectRef& pValue) { global_ = pValue; }
  void UPDATE();
  ObjectRef ADDCHILD(const ObjectRef& pChild, bool pUpdate = true);
  void REDRAW();
  Ref<cls_MDITabsChildren> CHILDREN();
  void setCHILDREN(const Ref<cls_MDITabsChildren>& pValue) { children_ = pValue; }
  void ACTIVATERECENT();

  void UserControl_Initialize() override;
  void UserControl_Resize() override;
  void UserControl_Paint() override;
  void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_Terminate() override;

  // ---- state, for tests and benchmarks ----------------------------------------------------------
  const std::vector<LinkArea>& links() const { return links_; }
  int32_t activeHandle() const { return activeHandle_; }
  double stripHeight() const { return stripHeight_; }
  // The faces painted by the last REDRAW, in painting order: the link target and the rectangle.
  struct Painted {
    std::string Target;
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  };
  const std::vector<Painted>& painted() const { return painted_; }
  // How often the strip was painted.
  int32_t paints() const { return paints_; }
  // The form of a value (a handle, a name or the form) in the host's Forms; Nothing when none.
  ObjectRef hFindForm(const Variant& pValue);

 protected:
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override;
  void controlMouseMove(int16_t Button, int16_t Shift, float X, float Y) override;
  void drawFace() override;

 private:
  forms::MDIForm* parent();
  std::vector<int32_t> childWindows();
  void hFitChild(const ObjectRef& pForm);
  void focus(const ObjectRef& pForm);
  void dragOver(float X, float Y);
  bool minimised();

  std::weak_ptr<Object> mdiParent_;
  ObjectRef global_;
  Ref<cls_MDITabsChildren> children_;
  bool busy_ = false;
  bool drawing_ = false;
  int32_t activeHandle_ = 0;
  double stripHeight_ = 0;
  std::vector<LinkArea> links_;
  std::vector<LinkArea> faceLinks_;  // what the face captions hand back (plain captions: none)
  FaceRecord face_;
  Ref<draw::StdFont> font_;
  Ref<draw::StdFont> measureFont_;
  std::vector<Painted> painted_;
  int32_t paints_ = 0;
  ScopedConnection parentResize_;
  ScopedConnection stripActivate_;
  ScopedConnection dragOver_;
};

}  // namespace zrv::kavrin
